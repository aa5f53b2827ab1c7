/*
 * Replays touches and typed text from scripts, and records what happens to a tab-separated file.
 * TouchScript and TypeScript parse a whole text in load() and then send the lines of a given frame
 * to the input entry from frameBoundary(). TouchLayer receives touches from the router, writes
 * them to a Capture and draws a square where the finger is down.
 */
#include "host/input_tools.h"

#include <climits>
#include <cstdlib>
#include <sstream>

#include "engine/base/diagnostics.h"
#include "engine/input/input_entry.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_context.h"
#include "engine/stage/app.h"
#include "host/touch_script.h"

// ---------------------------------------------------------------- TouchScript

bool TouchScript::load(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    std::vector<Line> lines;
    while (std::getline(in, raw)) {
        ++number;
        // The scripted player's steps may stand in the same text; they are passed over but still
        // counted, so messages keep the file's line numbers.
        if (ScriptedPlayer::isStep(raw)) continue;  // the player's (host/touch_script.h)
        const std::size_t hash = raw.find('#');
        if (hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        Line l;
        std::string frame;
        if (!(words >> frame)) continue;  // blank
        char* end = nullptr;
        l.frame = std::strtol(frame.c_str(), &end, 10);
        // The whole word must be a number, so "12x" is refused, and the action is read only if the
        // frame was good.
        bool ok = end && *end == '\0' && l.frame >= 1 && static_cast<bool>(words >> l.what);
        if (ok && (l.what == "begin" || l.what == "move" || l.what == "end" || l.what == "cancel")) {
            ok = static_cast<bool>(words >> l.id >> l.x >> l.y);
        } else if (ok) {
            ok = l.what == "background" || l.what == "foreground";
        }
        std::string extra;
        // Anything left after the expected words refuses the line, so a background line with
        // coordinates is an error.
        if (!ok || (words >> extra)) {
            error = "line " + std::to_string(number) +
                    ": want 'FRAME begin|move|end|cancel ID X Y' or 'FRAME background|foreground'";
            return false;
        }
        lines.push_back(l);
    }
    // Replaced only once every line has passed, so a failed load leaves the earlier script in
    // place.
    m_lines = std::move(lines);
    return true;
}

void TouchScript::frameBoundary(long frame, eng::InputEntry& input) {
    for (const Line& l : m_lines) {
        if (l.frame != frame) continue;
        if (l.what == "background")
            eng::applicationDidEnterBackground();
        else if (l.what == "foreground")
            eng::applicationWillEnterForeground();
        else {
            const eng::TouchPhase phase = l.what == "begin"  ? eng::TouchPhase::BEGAN
                                          : l.what == "move" ? eng::TouchPhase::MOVED
                                          : l.what == "end"  ? eng::TouchPhase::ENDED
                                                             : eng::TouchPhase::CANCELLED;
            input.touch(phase, l.id, l.x, l.y);
        }
    }
}

// ---------------------------------------------------------------- TypeScript

bool TypeScript::load(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    std::vector<Line> lines;
    while (std::getline(in, raw)) {
        ++number;
        // Files with Windows line ends would otherwise type a stray carriage return.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::size_t first = raw.find_first_not_of(" \t");
        // A '#' starts a comment only at the start of a line; further on it is part of the text to
        // type.
        if (first == std::string::npos || raw[first] == '#') continue;
        Line l;
        char* end = nullptr;
        l.frame = std::strtol(raw.c_str() + first, &end, 10);
        bool ok = end && end != raw.c_str() + first && (*end == ' ' || *end == '\t') && l.frame >= 1;
        if (ok) {
            // Exactly one separator is skipped after the frame, and one space after "text", so
            // further spaces are typed: "5 text  hi" with two spaces gives " hi". Two spaces after
            // the frame leave the action empty and refuse the line.
            std::string rest(end + 1);
            const std::size_t space = rest.find(' ');
            l.what = rest.substr(0, space);
            if (l.what == "text" && space != std::string::npos)
                l.text = rest.substr(space + 1);
            else
                ok = (l.what == "backspace" || l.what == "enter") &&
                     rest.find_first_not_of(" \t", l.what.size()) == std::string::npos;
        }
        if (!ok) {
            error =
                "line " + std::to_string(number) + ": want 'FRAME text UTF-8...', 'FRAME backspace' or 'FRAME enter'";
            return false;
        }
        lines.push_back(l);
    }
    m_lines = std::move(lines);
    return true;
}

void TypeScript::frameBoundary(long frame, eng::InputEntry& input) {
    for (const Line& l : m_lines) {
        if (l.frame != frame) continue;
        // Enter has no call of its own and is sent as a typed newline.
        if (l.what == "text")
            input.insertText(l.text);
        else if (l.what == "backspace")
            input.deleteBackward();
        else
            input.insertText("\n");
    }
}

// ---------------------------------------------------------------- Capture

Capture::~Capture() { close(); }

bool Capture::open(const std::string& path) {
    // Releases a file opened before. If the new one can't be opened, m_file is null and write()
    // does nothing.
    close();
    m_file = std::fopen(path.c_str(), "w");
    return m_file != nullptr;
}

void Capture::close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

namespace {
// Keeps a record on one line with its columns intact. Secrets are taken out before the escaping,
// since a secret holding a tab or newline would no longer match afterwards.
std::string field(const std::string& text) {
    std::string clean;
    for (char c : eng::withoutSecrets(text)) {
        if (c == '\t')
            clean += "\\t";
        else if (c == '\n')
            clean += "\\n";
        else if (c != '\r')
            clean += c;
    }
    return clean;
}
}  // namespace

void Capture::write(const char* kind, const std::string& text) {
    if (!m_file) return;
    std::fprintf(m_file, "%ld\t%s\t%s\n", m_frame, kind, field(text).c_str());
    std::fflush(m_file);
}

void Capture::write(const char* kind, const std::string& first, const std::string& second) {
    if (!m_file) return;
    std::fprintf(m_file, "%ld\t%s\t%s\t%s\n", m_frame, kind, field(first).c_str(), field(second).c_str());
    std::fflush(m_file);
}

// ---------------------------------------------------------------- TouchLayer

TouchLayer* TouchLayer::create(Capture* capture) {
    // The layer keeps the capture's pointer and writes through it at each touch, so the capture
    // must outlive it.
    auto* l = new TouchLayer(capture);
    l->setTouchEnabled(true);
    l->autorelease();
    return l;
}

void TouchLayer::registerWithRouter() {
    if (eng::TouchRouter* r = router()) r->addTargeted(this, INT_MIN, true);
}

void TouchLayer::note(const char* phase, const eng::Touch& touch) {
    if (!m_capture) return;
    char text[96];
    // Records the view's coordinates, while the marker is placed by touch.location.
    std::snprintf(text, sizeof text, "%s %d %g %g", phase, touch.id, static_cast<double>(touch.viewLocation.x),
                  static_cast<double>(touch.viewLocation.y));
    m_capture->write("TOUCH", text);
}

// Under partial redraw the marker's old and new squares are redrawn.
void TouchLayer::moveMarker(bool down, const eng::Point& at) {
    eng::SceneContext& stage = eng::SceneContext::current();
    // The old square has to be marked before m_at is overwritten, or it would stay on screen. For
    // a marker at (100, 50) the square starts at (92, 42) and is 16 wide.
    if (stage.partlyDrawEnabled() && m_down) stage.addDirtyRect(eng::Rect(m_at.x - 8, m_at.y - 8, 16, 16), 2);
    m_down = down;
    m_at = at;
    if (stage.partlyDrawEnabled() && m_down) stage.addDirtyRect(eng::Rect(m_at.x - 8, m_at.y - 8, 16, 16), 2);
}

bool TouchLayer::touchBegan(eng::Touch& touch) {
    note("begin", touch);
    moveMarker(true, touch.location);
    return true;
}

void TouchLayer::touchMoved(eng::Touch& touch) {
    note("move", touch);
    moveMarker(true, touch.location);
}

void TouchLayer::touchEnded(eng::Touch& touch) {
    note("end", touch);
    // With down false only the old square is marked for redraw, and draw() then leaves it empty.
    moveMarker(false, touch.location);
}

void TouchLayer::touchCancelled(eng::Touch& touch) {
    note("cancel", touch);
    moveMarker(false, touch.location);
}

void TouchLayer::draw() {
    eng::Renderer* r = eng::Renderer::current();
    if (!r || !m_down) return;
    // Replaces the pixels below instead of blending with them. The square's offset and size must
    // match those in moveMarker(), or partial redraw would leave traces.
    r->blendFunc(GL_ONE, GL_ZERO);
    r->fillRect(m_at.x - 8, m_at.y - 8, 16, 16, eng::Color4F{1, 0, 1, 1});
}
