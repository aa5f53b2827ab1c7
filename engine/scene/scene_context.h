// What the scene graph needs from the stage that runs it, seen from below.
//
// Nodes schedule updates, run actions, draw and size themselves against the
// stage of the running engine, but the scene library sits under the stage.
// The stage implements this interface and the engine installs the stage of
// the current engine here; nodes reach their frame facilities only through
// `SceneContext::current()`. Main thread only.
#pragma once

#include <string>

#include "engine/base/geometry.h"

namespace eng {

class ActionRunner;
class CCDelayTimeManager;
class FrameRenderer;
class FrameScheduler;
class InputEntry;
class Renderer;

class SceneContext {
public:
    virtual ~SceneContext();

    // The scheduler that runs node updates and selectors.
    virtual FrameScheduler& scheduler() = 0;
    // The runner that steps node actions.
    virtual ActionRunner& actionRunner() = 0;
    // The frame steps of the drawing backend; null draws nothing.
    virtual FrameRenderer* frameRenderer() = 0;
    // The graphics core nodes draw with (textures, programs, the draw log);
    // null without one.
    virtual Renderer* graphics() = 0;
    // The window size in points, which new scenes and layers take.
    virtual Size windowSize() const = 0;

    // Touch and text input (null without).
    virtual InputEntry* input() { return nullptr; }
    // Partial redraw: whether it is on, the dirty rectangles (world points)
    // and whether a box meets one of them. Off, and nothing kept, by default.
    virtual bool partlyDrawEnabled() const { return false; }
    virtual void addDirtyRect(const Rect& /*rect*/, int /*life*/) {}
    virtual bool isIntersectWithDirtyRect(const Rect& /*rect*/) const { return false; }
    // Runs a script text in the game's interpreter (nothing without one).
    virtual void runScript(const std::string& /*source*/) {}
    // Calls a script handler (a reference into the interpreter) with one
    // number (nothing without one).
    virtual void callScriptHandler(int /*handler*/, int /*arg*/) {}
    // The delay timer (null without).
    virtual CCDelayTimeManager* delayTimer() { return nullptr; }

    // The installed context. Without one (no engine was built) this raises
    // the assertion box and stops the program: a node has nothing to run on.
    static SceneContext& current();
    static bool installed();
    // Installs `context` (not owned; null clears).
    static void install(SceneContext* context);
};

}  // namespace eng
