/*
 * Drives the game from a text script as a player would, and takes pictures when windows appear or
 * chosen events arrive. The script becomes a list of steps; at each frame boundary the player
 * works through them until one has to wait, and a step that cannot be met stores a message and
 * returns false. Delivered events are kept in a log with a cursor, which is how a wait tells new
 * events from those already passed. The picture side compares the shown windows after a frame with
 * those of the frame before. Both sides identify a window by its script name.
 */
#include "host/touch_script.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/input/input_entry.h"
#include "engine/scene/scene_context.h"
#include "ui/interface/ui_interface.h"
#include "ui/ui_window_manager.h"
#include "ui/widgets/ui_list.h"
#include "ui/widgets/ui_node.h"

namespace {

// The player's finger: apart from the ids frame lines are likely to use.
constexpr int kPlayerTouchId = 90;
// The longest a tap waits for its widget to be built or for a pending reply to end, on the same
// clock as the now passed to frameBoundary.
constexpr double kReplyWaitSeconds = 60;

// Splits at the first "=", so "buy=a=b" gives "buy" and "a=b". The result tells "buy=" (an empty
// argument is demanded) from "buy" (the argument does not matter), though arg is empty in both.
bool splitEvent(const std::string& spec, std::string& name, std::string& arg) {
    const std::size_t eq = spec.find('=');
    name = spec.substr(0, eq);
    arg = eq == std::string::npos ? std::string() : spec.substr(eq + 1);
    return eq != std::string::npos;
}

// Just the first argument is compared. A spec with "=" cannot match an event that came without
// arguments.
bool matches(const std::string& spec, const std::string& name, const std::vector<std::string>& args) {
    std::string want, arg;
    const bool hasArg = splitEvent(spec, want, arg);
    return want == name && (!hasArg || (!args.empty() && args[0] == arg));
}

// The widget, or one of the widgets it sits in, waits for its deferred update.
bool isBuilding(const eng::Node* node) {
    // Parents that are not CUINode are stepped over, not taken as the end of the chain.
    for (; node; node = node->parent())
        if (const auto* w = dynamic_cast<const CUINode*>(node); w && w->IsUpdatePending()) return true;
    return false;
}

// A row number: digits only, as the scripts count rows (from 0).
bool parseRow(const std::string& word, int& out) {
    // The limit of six digits keeps std::stoi within int, so it cannot throw here. Signs are
    // refused too: "12" passes, "-1" and "+1" do not.
    if (word.empty() || word.size() > 6 || word.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoi(word);
    return true;
}

// The list clips its rows and takes only touches inside its rectangle: a
// row scrolled away cannot be tapped, and the player does not scroll.
bool inView(const CUINode* list, const eng::Point& world) {
    // Only the size of the rectangle is used, since the point is first brought into the list's own
    // space, where the view starts at 0,0. The test is on one point, so a partly clipped row still
    // counts while that point is inside.
    const eng::Size& view = list->GetLayoutRect().size;
    return eng::Rect(0, 0, view.width, view.height).containsPoint(list->convertToNodeSpace(world));
}

// The middle of the widget's layout rectangle, in world points.
eng::Point middleOf(const CUINode* node) {
    eng::Rect r = node->GetLayoutRect();
    // A centre-anchored rectangle has its centre as origin, so it is moved to the corner first.
    // With origin (50, 40) and size 20 x 10 the corner is (40, 35) and the middle (50, 40); with
    // another anchor the same numbers give (60, 45). The origin is in the parent's space, hence
    // the parent's conversion below.
    if (node->GetAnchorType() == UI_ANCHOR_CENTER) {
        r.origin.x -= r.size.width / 2;
        r.origin.y -= r.size.height / 2;
    }
    const eng::Point middle(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
    const eng::Node* parent = node->parent();
    return parent ? parent->convertToWorldSpace(middle) : middle;
}

// The whole word must be a number above 0 and at most 3600. "1.5" passes; "1.5s", "0" and "inf"
// fail, and so does "nan", as its comparisons are false.
bool parseSeconds(const std::string& word, double& out) {
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    return end && end != word.c_str() && *end == '\0' && out > 0 && out <= 3600;
}

}  // namespace

// Without a window manager the list is empty, so a wait for a window simply goes on instead of
// failing.
std::vector<std::string> shownWindowScripts() {
    std::vector<std::string> scripts;
    CUIWindowManager* m = CUIWindowManager::existing();
    if (!m) return scripts;
    for (int tag : m->GetShownTags())
        if (const sUIWindowState* s = m->GetUIWindowState(tag)) scripts.push_back(s->script);
    return scripts;
}

// ---------------------------------------------------------------- ScriptedPlayer

bool ScriptedPlayer::isStep(const std::string& line) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    return first == "wait" || first == "tap" || first == "type";
}

// Parses into a local list and replaces the steps only when the whole text is good; after an error
// the former steps are still there. Line numbers count skipped lines too, so messages match the
// text as written.
bool ScriptedPlayer::load(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    std::vector<Step> steps;
    while (std::getline(in, raw)) {
        ++number;
        // Without this a text with CRLF line ends would type the carriage return as well.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (!isStep(raw)) continue;
        Step s;
        s.line = number;
        const std::size_t first = raw.find_first_not_of(" \t");
        // Needs the space after the verb. A bare "type" falls through to the general parse, where
        // no branch takes it, and ends in the general error.
        if (raw.compare(first, 5, "type ") == 0) {
            // Everything after the one space is typed, "#" included.
            s.what = "type";
            s.text = raw.substr(first + 5);
            if (s.text.empty()) {
                error = "line " + std::to_string(number) + ": 'type' wants a text";
                return false;
            }
            steps.push_back(s);
            continue;
        }
        std::string body = raw;
        const std::size_t hash = body.find('#');
        if (hash != std::string::npos) body.erase(hash);
        std::istringstream words(body);
        std::string verb, kind, a, b, extra;
        words >> verb;
        bool ok = false;
        if (verb == "wait") {
            // The read of extra has to fail: a further word makes the line an error. A name or
            // argument therefore cannot contain spaces.
            ok = static_cast<bool>(words >> kind >> a >> b) && !(words >> extra) && parseSeconds(b, s.seconds) &&
                 (kind == "window" || kind == "event");
            if (ok) {
                s.what = kind;
                if (kind == "event")
                    s.hasArg = splitEvent(a, s.name, s.arg);
                else
                    s.name = a;
                // Refuses a spec such as "=5", which splits into an empty name.
                ok = !s.name.empty();
            }
        } else if (verb == "tap") {
            // WINDOW NODE, or WINDOW LIST ROW NODE for a widget of a list's row.
            std::vector<std::string> w;
            // Reading stops at five words, enough to tell that there are too many. Two or four are
            // valid; one, three or five leave ok false.
            for (std::string word; w.size() < 5 && words >> word;) w.push_back(word);
            s.what = "tap";
            if (w.size() == 2) {
                ok = true;
                s.name = w[0];
                s.arg = w[1];
            } else if (w.size() == 4) {
                ok = parseRow(w[2], s.row);
                s.name = w[0];
                s.list = w[1];
                s.arg = w[3];
            }
        }
        if (!ok) {
            error = "line " + std::to_string(number) +
                    ": want 'wait window NAME SECONDS', 'wait event NAME[=ARG] SECONDS', 'tap WINDOW NODE', "
                    "'tap WINDOW LIST ROW NODE' or 'type TEXT' (SECONDS above 0, at most 3600, ROW from 0)";
            return false;
        }
        steps.push_back(s);
    }
    m_steps = std::move(steps);
    m_next = 0;
    return true;
}

void ScriptedPlayer::eventDelivered(const std::string& name, const std::vector<std::string>& args) {
    if (finished()) return;
    // The flag keeps an event with an empty first argument apart from one with no arguments, which
    // "NAME=" must distinguish.
    m_events.push_back(Seen{name, args.empty() ? std::string() : args[0], !args.empty()});
}

bool ScriptedPlayer::fail(const Step& s, const std::string& why) {
    const std::string row = s.list.empty() ? std::string() : s.list + " " + std::to_string(s.row) + " ";
    std::string what = s.what == "tap"      ? "tap " + s.name + " " + row + s.arg
                       : s.what == "window" ? "wait window " + s.name
                       : s.what == "event"  ? "wait event " + s.name + (s.hasArg ? "=" + s.arg : "")
                                            : "type";
    m_failure = "line " + std::to_string(s.line) + ": " + what + ": " + why;
    return false;
}

// A null result means the failure message is already set, so callers just return. listOut is
// written for row taps alone; callers start it at null and use that to tell the two forms apart.
CUINode* ScriptedPlayer::findWidget(const Step& s, CUINode** listOut) {
    CUIWindowManager* m = CUIWindowManager::existing();
    CUIInterface* window = nullptr;
    if (m)
        for (int tag : m->GetShownTags()) {
            const sUIWindowState* st = m->GetUIWindowState(tag);
            // The loop does not stop at a match: if several shown windows share the script, the
            // last one in the tag order is used.
            if (st && st->script == s.name) window = m->GetUIInterfaceByTag(tag);
        }
    if (!window) {
        fail(s, "the window is not shown");
        return nullptr;
    }
    if (s.list.empty()) {
        CUINode* node = window->GetUINodeByName(s.arg);
        if (!node) fail(s, "the window has no widget of that name");
        return node;
    }
    auto* list = dynamic_cast<CUIList*>(window->GetUINodeByName(s.list));
    if (!list) {
        fail(s, "the window has no list of that name");
        return nullptr;
    }
    const int rows = list->GetItemNum(-1);
    // Rows count from 0, so a list of 3 accepts 0 to 2 and row 3 fails at once, without waiting
    // for the list to grow.
    if (s.row >= rows) {
        fail(s, "the list has " + std::to_string(rows) + (rows == 1 ? " row" : " rows"));
        return nullptr;
    }
    // A shared list loads its rows as the scripts ask.
    CUIInterface* item = list->GetItem(s.row, -1);
    if (!item) {
        fail(s, "the row is not loaded");
        return nullptr;
    }
    CUINode* node = item->GetUINodeByName(s.arg);
    if (!node) fail(s, "the row has no widget of that name");
    if (listOut) *listOut = list;
    return node;
}

// The middle of the widget, in view pixels.
bool ScriptedPlayer::tapPoint(const Step& s, float& x, float& y) {
    CUINode* list = nullptr;
    CUINode* node = findWidget(s, &list);
    if (!node) return false;
    const eng::Point middle = middleOf(node);
    if (list && !inView(list, middle)) return fail(s, "the row is out of the list's view");
    // World points have y going up and view pixels have it going down, hence the flip before
    // scaling. With a window height of 640, scale 2 and middle (100, 600), the touch is at (200,
    // 80). A scale that is not above 0 counts as 1.
    const float k = m_scale > 0 ? m_scale : 1.0f;
    x = middle.x * k;
    y = (eng::SceneContext::current().windowSize().height - middle.y) * k;
    return true;
}

// Returns true while the script can go on, also when it is done, and false once a step has failed.
// Steps that complete fall through to the next in the same call; a return of true without moving
// m_next means the same step is tried again at the next boundary.
bool ScriptedPlayer::frameBoundary(long, double now, eng::InputEntry& input) {
    while (m_next < m_steps.size()) {
        const Step& s = m_steps[m_next];
        if (s.what == "tap") {
            if (!m_pressed) {
                // While the game awaits a reply every touch is refused; a
                // player waits for it to come (bounded by the reply's own
                // time-out, which shows a prompt).
                // A widget shown with deferred updates is built (and takes
                // touches) at a later frame.
                const UIWindowHooks& hooks = CUIWindowManager::hooks();
                CUINode* list = nullptr;
                CUINode* node = findWidget(s, &list);
                // A missing window or widget fails the tap immediately, so a script has to wait
                // for a window before tapping in it.
                if (!node) return false;
                // A row out of view is never built: no use waiting for it.
                if (list && !inView(list, middleOf(node))) return fail(s, "the row is out of the list's view");
                if (isBuilding(node) || (hooks.isAckWaiting && hooks.isAckWaiting())) {
                    // A negative m_stepStart means the step's clock is not running. It starts when
                    // the step is first held up and is reset when the wait ends, so the next step
                    // gets its full time.
                    if (m_stepStart < 0) m_stepStart = now;
                    if (now - m_stepStart > kReplyWaitSeconds)
                        return fail(s, "the widget was not ready to take a touch");
                    return true;
                }
                m_stepStart = -1;
                // The point is kept in members because the release must use it again, even if the
                // widget has moved or gone by then.
                if (!tapPoint(s, m_tapX, m_tapY)) return false;
                input.touch(eng::TouchPhase::BEGAN, kPlayerTouchId, m_tapX, m_tapY);
                m_pressed = true;
                // Leaves the finger down for a frame; the release comes at the next boundary,
                // without looking the widget up again.
                return true;
            }
            input.touch(eng::TouchPhase::ENDED, kPlayerTouchId, m_tapX, m_tapY);
            m_pressed = false;
            // A later "wait event" starts from here, so an event logged before the tap cannot
            // satisfy it.
            m_eventCursor = m_events.size();
        } else if (s.what == "type") {
            input.insertText(s.text);
            m_eventCursor = m_events.size();
        } else {
            if (m_stepStart < 0) m_stepStart = now;
            bool met = false;
            if (s.what == "window") {
                for (const std::string& w : shownWindowScripts()) met = met || w == s.name;
            } else {
                // The cursor also moves past the match and past events that do not match. After A,
                // B a wait for B leaves it behind both, so a following wait for A needs a new A,
                // and two waits for B need two of them.
                for (; !met && m_eventCursor < m_events.size(); ++m_eventCursor) {
                    const Seen& e = m_events[m_eventCursor];
                    met = e.name == s.name && (!s.hasArg || (e.hasFirst && e.first == s.arg));
                }
            }
            if (!met) {
                // Checked after the condition, so one met at the last moment still passes. The
                // small margin keeps rounding in the clock from ending a wait at exactly its
                // limit.
                if (now - m_stepStart > s.seconds + 1e-9) {
                    char why[64];
                    std::snprintf(why, sizeof why, "not met within %g s", s.seconds);
                    return fail(s, why);
                }
                return true;
            }
            m_stepStart = -1;
        }
        ++m_next;
    }
    return true;
}

// ---------------------------------------------------------------- WindowShots

void WindowShots::eventDelivered(const std::string& name, const std::vector<std::string>& args) {
    // Matches are queued, as the picture is taken in afterFrame. One event can queue several
    // specs, and a spec that matches twice in a frame gives two pictures.
    for (const std::string& spec : m_events)
        if (matches(spec, name, args)) m_pendingEvents.push_back(spec);
}

// Counts by the name before its characters are replaced. "bag/main" gives "bag_main.png" first and
// "bag_main_2.png" the next time.
std::string WindowShots::nextName(const std::string& base) {
    const int n = ++m_taken[base];
    std::string name = base;
    for (char& c : name)
        if (c == '/' || c == '=' || c == ' ') c = '_';
    return n == 1 ? name + ".png" : name + "_" + std::to_string(n) + ".png";
}

// A window is pictured on the frame it appears, not while it stays. It is pictured again after a
// frame in which it was not shown; closing and reopening between two calls goes unnoticed.
std::vector<std::string> WindowShots::afterFrame(long frame, const Saver& save) {
    std::set<std::string> now;
    for (const std::string& w : shownWindowScripts()) now.insert(w);
    std::vector<std::string> paths;
    if (!m_folder.empty())
        for (const std::string& w : now)
            if (!m_shown.count(w)) paths.push_back(m_folder + "/" + nextName(w));
    // Updated even without a window folder, and before saving, so a failed save is not tried again
    // on the next frame.
    m_shown = now;
    for (const std::string& spec : m_pendingEvents) paths.push_back(m_eventFolder + "/" + nextName(spec));
    m_pendingEvents.clear();
    std::vector<std::string> saved;
    for (const std::string& path : paths) {
        // A failed save is reported and left out of the result, and the remaining pictures are
        // still attempted.
        if (save(path)) {
            std::printf("game_host: frame %ld saved to %s\n", frame, path.c_str());
            saved.push_back(path);
        } else {
            std::fprintf(stderr, "game_host: could not save %s (frame %ld)\n", path.c_str(), frame);
        }
    }
    // Whoever plays along (a window run's clicks) waits for these lines.
    if (!paths.empty()) std::fflush(stdout);
    return saved;
}
