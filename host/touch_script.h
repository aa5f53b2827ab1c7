// The scripted player: the touch script's steps that wait for the game
// instead of naming a frame. They run in file order, beside the script's
// frame lines (host/input_tools.h):
//   wait window NAME SECONDS        until the window whose "ui" script is NAME shows
//   wait event NAME[=ARG] SECONDS   until the event NAME (with ARG as its first
//                                   argument) is delivered
//   tap WINDOW NODE                 a touch down on the middle of the widget NODE
//                                   of the shown window WINDOW, up a frame later
//                                   (once the widget is built and no awaited
//                                   reply blocks the touches)
//   tap WINDOW LIST ROW NODE        the same on the widget NODE of row ROW (0 for
//                                   the first, as the scripts count) of the list
//                                   widget LIST of WINDOW; the row must be in
//                                   the list's view (the player does not scroll)
//   type TEXT                       TEXT (the rest of the line) is typed
// Seconds are game time. A wait for an event counts the events delivered
// since the last tap or typing (or the start), each one answering one wait;
// a wait that runs out, or a tap on a window not shown, a widget it lacks, a
// row past the list's end or out of its view, ends the run (exit 1) with a
// line naming the step. Nothing typed is printed.
//
// WindowShots: with --shot-windows, a PNG of each window at its first drawn
// frame after a show, named after its "ui" script ("DemoMain.png", then
// "DemoMain_2.png" for the second show...); with --shot-on EVENT[=ARG], one
// of the frame an event is delivered in ("EVENT.png", "EVENT_2.png"...).
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class CUINode;
namespace eng {
class InputEntry;
}

// The scripts of the windows shown now, in row order.
std::vector<std::string> shownWindowScripts();

class ScriptedPlayer {
public:
    // True for a line that belongs to the player (the touch script skips it).
    static bool isStep(const std::string& line);
    bool load(const std::string& text, std::string& error);
    bool active() const { return !m_steps.empty(); }
    // The stage's content scale: view pixels per point.
    void setScale(float scale) { m_scale = scale; }
    bool finished() const { return m_next >= m_steps.size(); }
    void eventDelivered(const std::string& name, const std::vector<std::string>& args);
    // Before frame `frame` (game time `now`): runs the steps that can run.
    // False once a step failed; `failure()` then says which and why.
    bool frameBoundary(long frame, double now, eng::InputEntry& input);
    const std::string& failure() const { return m_failure; }

private:
    struct Step {
        int line = 0;
        std::string what;  // "window", "event", "tap", "type"
        std::string name;  // window, event or tapped window
        std::string arg;   // event argument (when hasArg) or tapped widget
        std::string list;  // the list widget whose row is tapped (or empty)
        int row = -1;      // the tapped row of `list`
        bool hasArg = false;
        double seconds = 0;
        std::string text;  // typed
    };
    bool fail(const Step& s, const std::string& why);
    bool tapPoint(const Step& s, float& x, float& y);
    // The tapped widget (and the list whose row holds it), or null after fail().
    CUINode* findWidget(const Step& s, CUINode** list = nullptr);

    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    double m_stepStart = -1;  // game time the current wait began
    bool m_pressed = false;   // the current tap's finger is down
    float m_tapX = 0, m_tapY = 0;
    struct Seen {
        std::string name;
        std::string first;
        bool hasFirst;
    };
    std::vector<Seen> m_events;
    std::size_t m_eventCursor = 0;
    std::string m_failure;
    float m_scale = 1.0f;
};

class WindowShots {
public:
    using Saver = std::function<bool(const std::string& path)>;
    void setFolder(const std::string& folder) { m_folder = folder; }
    void addEvent(const std::string& eventAndArg) { m_events.push_back(eventAndArg); }
    bool active() const { return !m_folder.empty() || !m_events.empty(); }
    void setEventFolder(const std::string& folder) { m_eventFolder = folder; }
    void eventDelivered(const std::string& name, const std::vector<std::string>& args);
    // After frame `frame` was drawn: the windows shown since the last frame
    // and the events asked for are saved. Returns the paths saved.
    std::vector<std::string> afterFrame(long frame, const Saver& save);

private:
    std::string nextName(const std::string& base);
    std::string m_folder;
    std::string m_eventFolder;
    std::vector<std::string> m_events;
    std::vector<std::string> m_pendingEvents;
    std::set<std::string> m_shown;
    std::map<std::string, int> m_taken;
};
