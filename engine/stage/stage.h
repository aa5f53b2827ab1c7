// The stage (the game's "director"): the frame driver, the running scene and
// the display settings.
//
// One frame (`mainLoopStep`):
//   1. the main-thread queue is drained (results from worker threads);
//   2. a pending `end()` tears the stage down, otherwise, while the loop runs,
//      `drawScene()`: the scheduler runs with the time since the last frame,
//      a scene change is applied, the running scene is visited (drawn through
//      the plugged-in renderer, if any) and the buffers are swapped;
//   3. the release pool is drained, so what a frame made lives until it ends.
// While the loop is stopped (background) only the two drains run.
//
// Teardown runs the game's hooks at three points, in this order: after the
// touch handlers are dropped, after the configuration and caches are purged,
// and right before the view ends.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/object.h"
#include "engine/input/input_entry.h"
#include "engine/loop/frame_scheduler.h"
#include "engine/scene/delay_time_manager.h"
#include "engine/scene/scene_context.h"

namespace eng {

class ActionRunner;
class Clock;
class FrameRenderer;
class KeyValueStore;
class Node;
class Scene;
class View;

struct DirtyRect {
    Rect rect;
    int life = 0;
};

class Stage : public SceneContext {
public:
    Stage(Clock& clock, KeyValueStore* userDefaults);
    ~Stage() override;
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    // Leaves the running scene and drops every schedule and action; the
    // engine calls it while the stage is still reachable.
    void shutdown();

    // --- view and sizes
    void setView(View* view) { m_view = view; }
    View* view() const { return m_view; }
    bool hasView() const { return m_view != nullptr; }
    // The view's frame size in pixels (zero without a view).
    Size frameSize() const;
    // The window size in points: the frame size over the content scale.
    Size windowSize() const override;
    // A point of the GL convention (origin bottom left, in points) in the
    // UI convention scripts and devices speak: origin top left.
    Point convertToUI(const Point& gl) const { return Point(gl.x, windowSize().height - gl.y); }
    void setContentScale(float scale);
    float contentScale() const { return m_contentScale; }

    // --- settings
    void setAnimationInterval(double seconds) { m_interval = seconds; }
    double animationInterval() const { return m_interval; }
    void setDisplayStats(bool on) { m_displayStats = on; }
    bool displayStats() const { return m_displayStats; }
    // High-resolution mode; there is no high-resolution surface here, so
    // switching it on reports false and keeps it off.
    bool enableHighResolution(bool on);
    bool highResolution() const { return m_highResolution; }
    void setDelayUpdateDefault(bool on) { m_delayUpdateDefault = on; }
    bool delayUpdateDefault() const { return m_delayUpdateDefault; }
    // Partial redraw: only the dirty rectangles of a frame are drawn, through
    // the stencil buffer, and a frame without any is neither drawn nor
    // swapped. Switching on needs the stencil extension (else a log line and
    // no change) and dirties the whole window; switching off frees every
    // slot.
    void setPartlyDrawEnabled(bool on);
    bool partlyDrawEnabled() const override { return m_partlyDrawEnabled; }
    bool getPartlyDrawEnabled() const { return m_partlyDrawEnabled; }

    // The dirty rectangles: 10 slots, each drawn for `life` more frames (0:
    // free). A new rectangle merges into the overlapping slot of the same
    // life it enlarges least, when that adds less than its own area (and the
    // merged one is added again, so merges cascade); else it takes a free
    // slot; with none free, it merges into the slot it enlarges least.
    // Rectangles without area are ignored.
    static constexpr int DIRTY_SLOTS = 10;
    // Past this share of the window the dirty rectangles are drawn as one
    // whole frame.
    static constexpr float PARTIAL_REDRAW_SHARE = 0.5f;
    void addDirtyRect(const Rect& rect, int life) override;
    void readdOldDirtyRect(const Rect& rect, int life) { addDirtyRect(rect, life); }
    // Slot 0 becomes `rect` with life 2.
    void setDirtyRect(const Rect& rect);
    bool isIntersectWithDirtyRect(const Rect& rect) const override;
    // The slot (of life 2 only, meeting `rect` only, as asked) whose centre is
    // nearest to rect's; -1 when none.
    int findNearestDirtyRect(const Rect& rect, bool lifeTwoOnly, bool intersectingOnly) const;
    // The slot whose merge with `rect` adds the least area (hand back in
    // `added`, +inf when none); -1 when none qualifies.
    int findMinAddedArea(const Rect& rect, float& added, bool intersectingOnly, bool sameLifeOnly, int life) const;
    const std::array<DirtyRect, DIRTY_SLOTS>& dirtySlots() const { return m_slots; }
    // The occupied slots, in slot order.
    std::vector<DirtyRect> dirtyRects() const;
    // The share of the window the rectangles cover (summed areas).
    float dirtyShare(const std::vector<Rect>& rects) const;
    // The travel pass over the running scene (and its top pass) and the
    // notification node.
    void travelScene();

    // Whole seconds since the stage was made, on the monotonic clock.
    int getTotalRunTime() const;
    int startSeconds() const { return m_startSeconds; }

    // A node drawn over every scene (after the top pass), entered while set.
    void setNotificationNode(Node* node);
    Node* notificationNode() const;

    // --- input
    InputEntry* input() override { return &m_input; }
    InputEntry& inputEntry() { return m_input; }
    // Going to the background and back cancel the followed touch.
    void enterBackground() { m_input.cancelFollowedTouch(); }
    void enterForeground() { m_input.cancelFollowedTouch(); }

    // --- the delay timer (runs right after the action runner)
    CCDelayTimeManager* getDelayTimeManager() const { return m_delayTimer.get(); }
    CCDelayTimeManager* delayTimer() override { return m_delayTimer.get(); }
    // Through the engine's interpreter, as every script text of the scene.
    void runScript(const std::string& source) override;
    void callScriptHandler(int handler, int arg) override;
    // Retains the new one (null keeps the old).
    void setDelayTimeManager(CCDelayTimeManager* manager);

    // --- scenes
    // The first scene: becomes the running scene at the next frame, and the
    // loop starts.
    void startScene(Scene* scene);
    // Replaces the running scene at the next frame.
    void replaceScene(Scene* scene);
    Scene* runningScene() const { return m_running.get(); }

    // --- loop
    void startLoop();
    void stopLoop();
    bool isLooping() const { return m_looping; }
    // Asks for teardown at the next frame.
    void end();
    bool ended() const { return m_ended; }
    void mainLoopStep();
    unsigned drawnFrames() const { return m_drawnFrames; }

    enum class TeardownPoint { AFTER_TOUCH_HANDLERS_DROPPED, AFTER_CONFIGURATION_PURGED, BEFORE_VIEW_ENDS };
    void addTeardownHook(TeardownPoint point, std::function<void()> hook);
    // The purge of cached data (on a memory warning, and in the teardown):
    // each hook drops one cache the game keeps, in the order added.
    void addPurgeCachesHook(std::function<void()> hook);
    void purgeCachedData();

    // --- facilities
    FrameScheduler& scheduler() override { return m_scheduler; }
    ActionRunner& actionRunner() override { return *m_runner; }
    // Not owned; null draws nothing.
    void setRenderer(FrameRenderer* renderer) { m_renderer = renderer; }
    FrameRenderer* renderer() const { return m_renderer; }

    // --- the scene graph's view of the stage
    FrameRenderer* frameRenderer() override { return m_renderer; }
    // The graphics core made current for drawing.
    Renderer* graphics() override;

private:
    void drawScene();
    void scheduleDelayTimer();
    void applyNextScene();
    void teardown();
    std::vector<std::function<void()>> m_purgeHooks;
    void runHooks(TeardownPoint point);

    Clock& m_clock;
    KeyValueStore* m_userDefaults;
    FrameScheduler m_scheduler;
    Ref<ActionRunner> m_runner;
    Ref<CCDelayTimeManager> m_delayTimer;
    InputEntry m_input;
    Ref<Node> m_notification;
    int m_startSeconds = 0;
    FrameRenderer* m_renderer = nullptr;
    View* m_view = nullptr;
    Ref<Scene> m_running;
    Ref<Scene> m_next;

    double m_interval = 1.0 / 60.0;
    float m_contentScale = 1.0f;
    bool m_displayStats = false;
    bool m_highResolution = false;
    bool m_delayUpdateDefault = false;
    bool m_partlyDrawEnabled = false;
    std::array<DirtyRect, DIRTY_SLOTS> m_slots{};

    bool m_looping = false;
    bool m_endPending = false;
    bool m_ended = false;
    double m_lastFrameTime = 0;
    unsigned m_drawnFrames = 0;
    std::vector<std::pair<TeardownPoint, std::function<void()>>> m_hooks;
};

}  // namespace eng
