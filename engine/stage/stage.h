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

#include <functional>
#include <memory>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/object.h"
#include "engine/loop/frame_scheduler.h"
#include "engine/scene/scene_context.h"

namespace eng {

class ActionRunner;
class Clock;
class FrameRenderer;
class KeyValueStore;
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
    void setPartlyDrawEnabled(bool on) { m_partlyDrawEnabled = on; }
    bool partlyDrawEnabled() const { return m_partlyDrawEnabled; }
    // Records a region to redraw; rectangles without area are ignored.
    void addDirtyRect(const Rect& rect, int life);
    const std::vector<DirtyRect>& dirtyRects() const { return m_dirtyRects; }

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
    void applyNextScene();
    void teardown();
    std::vector<std::function<void()>> m_purgeHooks;
    void runHooks(TeardownPoint point);

    Clock& m_clock;
    KeyValueStore* m_userDefaults;
    FrameScheduler m_scheduler;
    Ref<ActionRunner> m_runner;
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
    std::vector<DirtyRect> m_dirtyRects;

    bool m_looping = false;
    bool m_endPending = false;
    bool m_ended = false;
    double m_lastFrameTime = 0;
    unsigned m_drawnFrames = 0;
    std::vector<std::pair<TeardownPoint, std::function<void()>>> m_hooks;
};

}  // namespace eng
