/*
 * Runs the game frame by frame from mainLoopStep, which drains queued work, then either tears the
 * stage down or draws. Requests made in between are only recorded: a new scene waits in m_next and
 * end() sets a flag, so both take effect at a fixed place in a later step. With partial redraw on,
 * areas marked dirty collect in m_slots; drawScene takes them all, draws within them, and puts
 * back those with life left. The scheduler, action runner and delay timer are tied together by raw
 * pointers, so they are unscheduled or cleared before their owners let go.
 */
#include "engine/stage/stage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/diagnostics.h"
#include "engine/base/main_queue.h"
#include "engine/data/key_value_store.h"
#include "engine/loop/clock.h"
#include "engine/loop/frame_renderer.h"
#include "engine/loop/view.h"
#include "engine/render/renderer.h"
#include "engine/scene/action/action_runner.h"
#include "engine/scene/scene.h"
#include "engine/script/lua_runtime.h"
#include "engine/stage/engine.h"

namespace eng {

Stage::Stage(Clock& clock, KeyValueStore* userDefaults)
    : m_clock(clock), m_userDefaults(userDefaults), m_runner(Ref<ActionRunner>::adopt(new ActionRunner())) {
    ActionRunner* runner = m_runner.get();
    // The callback holds a plain pointer. m_runner keeps the object alive, and shutdown() clears
    // the scheduler before the members are destroyed.
    m_scheduler.scheduleUpdate(runner, FrameScheduler::SYSTEM_PRIORITY, false,
                               [runner](float dt) { runner->update(dt); });
    m_delayTimer = Ref<CCDelayTimeManager>::adopt(new CCDelayTimeManager());
    scheduleDelayTimer();
    m_startSeconds = static_cast<int>(std::floor(m_clock.monotonic()));
    // Turns a view point (pixels, y down) into points with y up. With a frame 640 high and scale
    // 2, (100, 40) becomes (50, 300). Scale and frame are read at each call, so later changes
    // apply.
    m_input.setViewToGl([this](const Point& view) {
        const float k = m_contentScale > 0 ? m_contentScale : 1.0f;
        return Point(view.x / k, (frameSize().height - view.y) / k);
    });
}

void Stage::scheduleDelayTimer() {
    CCDelayTimeManager* timer = m_delayTimer.get();
    m_scheduler.scheduleUpdate(timer, FrameScheduler::SYSTEM_PRIORITY, false, [timer](float dt) { timer->update(dt); });
}

void Stage::setDelayTimeManager(CCDelayTimeManager* manager) {
    if (!manager || manager == m_delayTimer.get()) return;
    // The scheduler entry is keyed by the old timer's address and its callback uses that pointer,
    // so it has to go before the reference is replaced.
    m_scheduler.unscheduleUpdate(m_delayTimer.get());
    m_delayTimer = Ref<CCDelayTimeManager>(manager);
    scheduleDelayTimer();
}

void Stage::runScript(const std::string& source) {
    Engine* e = Engine::current();
    if (e && e->script() && !source.empty()) e->script()->runString(source.c_str());
}

void Stage::callScriptHandler(int handler, int arg) {
    Engine* e = Engine::current();
    // Handler 0 means no handler. Without a current engine or an interpreter the call is dropped
    // silently.
    if (e && e->script() && handler) e->script()->callHandler(handler, arg);
}

// Both times are floored before the subtraction, so this counts second boundaries crossed: made at
// 10.9 and asked at 11.1, it gives 1.
int Stage::getTotalRunTime() const { return static_cast<int>(std::floor(m_clock.monotonic())) - m_startSeconds; }

void Stage::setNotificationNode(Node* node) {
    // Setting the same node again must not make it exit and lose its state through cleanup.
    if (node == m_notification.get()) return;
    if (m_notification) {
        m_notification->onExit();
        m_notification->cleanup();
    }
    m_notification = Ref<Node>(node);
    if (m_notification) m_notification->onEnter();
}

Node* Stage::notificationNode() const { return m_notification.get(); }

Stage::~Stage() { shutdown(); }

Renderer* Stage::graphics() { return Renderer::current(); }

// Scenes and nodes leave first, while the scheduler and runner still exist for their exit code to
// use; only then are those two emptied. A repeated call, such as the destructor's after an
// explicit one, finds the references null and sends no second exit.
void Stage::shutdown() {
    m_input.dropAll();
    if (m_delayTimer) m_delayTimer->removeAllDelegates();
    if (m_notification) {
        m_notification->onExit();
        m_notification->cleanup();
        m_notification.reset();
    }
    if (m_running) {
        m_running->onExit();
        m_running->cleanup();
    }
    m_running.reset();
    m_next.reset();
    m_scheduler.clear();
    m_runner->clear();
}

Size Stage::frameSize() const { return m_view ? m_view->frameSize() : Size(); }

Size Stage::windowSize() const {
    Size f = frameSize();
    return Size(f.width / m_contentScale, f.height / m_contentScale);
}

void Stage::setContentScale(float scale) {
    // Zero, negative and NaN scales are ignored, which keeps the divisor in windowSize() positive.
    if (scale > 0) m_contentScale = scale;
}

bool Stage::enableHighResolution(bool on) {
    m_highResolution = false;
    return !on;
}

// ---------------------------------------------------------------- partial redraw

namespace {
float area(const Rect& r) { return r.size.width * r.size.height; }
// The smallest rectangle holding both, gap included: (0, 0, 10, 10) and (20, 0, 10, 10) give (0,
// 0, 30, 10), area 300 against 200 for the two.
Rect merged(const Rect& a, const Rect& b) {
    const float x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    const float x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}
Point centre(const Rect& r) { return Point(r.minX() + r.size.width / 2, r.minY() + r.size.height / 2); }
}  // namespace

void Stage::setPartlyDrawEnabled(bool on) {
    if (on && m_renderer && !m_renderer->supportsStencil()) {
        logLine(
            "Sorry. Your device does NOT support stencil buffer required by partly draw technique. Partly draw "
            "can not be enabled.");
        return;
    }
    m_partlyDrawEnabled = on;
    if (m_renderer) m_renderer->partialRedrawSwitched(on);
    if (on) {
        // The whole window stays dirty for two drawn frames. Without a view its size is zero and
        // addDirtyRect ignores it.
        addDirtyRect(Rect(Point(0, 0), windowSize()), 2);
    } else {
        for (DirtyRect& d : m_slots) d = DirtyRect{};
    }
}

// Free slots are skipped and a tie goes to the lower index. The life argument matters only with
// sameLifeOnly.
int Stage::findMinAddedArea(const Rect& rect, float& added, bool intersectingOnly, bool sameLifeOnly, int life) const {
    added = std::numeric_limits<float>::infinity();
    int best = -1;
    for (int i = 0; i < DIRTY_SLOTS; ++i) {
        const DirtyRect& d = m_slots[static_cast<std::size_t>(i)];
        if (d.life == 0) continue;
        if (sameLifeOnly && d.life != life) continue;
        if (intersectingOnly && !d.rect.intersects(rect)) continue;
        const float a = area(merged(d.rect, rect)) - area(d.rect);
        if (a < added) {
            added = a;
            best = i;
        }
    }
    return best;
}

// Each pass of the loop either returns or empties one slot, so merging ends after a bounded number
// of rounds.
void Stage::addDirtyRect(const Rect& rect, int life) {
    Rect r = rect;
    for (;;) {
        // Written as a negated comparison so that a NaN size is rejected too.
        if (!(r.size.width > 0) || !(r.size.height > 0)) return;
        float added = 0;
        int slot = findMinAddedArea(r, added, true, true, life);
        // A merge must cost less than the rectangle itself. Against a slot (0, 0, 10, 10), adding
        // (5, 0, 10, 10) grows it by 50, under 100, so they merge; adding (9, 9, 10, 10) would
        // grow it by 261, so they stay apart.
        if (slot >= 0 && added < area(r)) {
            DirtyRect& d = m_slots[static_cast<std::size_t>(slot)];
            r = merged(d.rect, r);
            // The slot is emptied before the next round; otherwise the merged rectangle would meet
            // its own old part, at a growth of 0, again and again.
            d = DirtyRect{};
            continue;  // the merged one may now meet another slot
        }
        for (DirtyRect& d : m_slots)
            if (d.life == 0) {
                d.rect = r;
                d.life = life;
                return;
            }
        // All slots are taken, so overlap is no longer required. Slots of equal life are
        // preferred, then those of any life.
        slot = findMinAddedArea(r, added, false, true, life);
        if (slot < 0) slot = findMinAddedArea(r, added, false, false, life);
        DirtyRect& d = m_slots[static_cast<std::size_t>(slot)];
        r = merged(d.rect, r);
        // The longer life wins, so neither part is redrawn for fewer frames than it asked for.
        life = std::max(life, d.life);
        d = DirtyRect{};
    }
}

// Bypasses the merging: whatever slot 0 held is dropped, and a rectangle without area is stored as
// well.
void Stage::setDirtyRect(const Rect& rect) { m_slots[0] = DirtyRect{rect, 2}; }

bool Stage::isIntersectWithDirtyRect(const Rect& rect) const {
    for (const DirtyRect& d : m_slots)
        if (d.life != 0 && d.rect.intersects(rect)) return true;
    return false;
}

int Stage::findNearestDirtyRect(const Rect& rect, bool lifeTwoOnly, bool intersectingOnly) const {
    int best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    const Point c = centre(rect);
    for (int i = 0; i < DIRTY_SLOTS; ++i) {
        const DirtyRect& d = m_slots[static_cast<std::size_t>(i)];
        if (d.life == 0 || (lifeTwoOnly && d.life != 2) || (intersectingOnly && !d.rect.intersects(rect))) continue;
        const Point o = centre(d.rect);
        // Squared distances order the same way as real ones, so no root is needed.
        const float dist = (o.x - c.x) * (o.x - c.x) + (o.y - c.y) * (o.y - c.y);
        if (dist < bestDistance) {
            bestDistance = dist;
            best = i;
        }
    }
    return best;
}

std::vector<DirtyRect> Stage::dirtyRects() const {
    std::vector<DirtyRect> out;
    for (const DirtyRect& d : m_slots)
        if (d.life != 0) out.push_back(d);
    return out;
}

void Stage::travelScene() {
    if (m_running) {
        m_running->travel();
        m_running->travelTop();
    }
    if (m_notification) m_notification->travel();
}

void Stage::startScene(Scene* scene) {
    if (!scene) return;
    m_next = Ref<Scene>(scene);
    startLoop();
}

void Stage::replaceScene(Scene* scene) {
    if (!scene) return;
    // A second request before the next frame replaces the first, whose scene is then not entered.
    m_next = Ref<Scene>(scene);
}

void Stage::startLoop() {
    // Once torn down, the stage cannot be started again.
    if (m_ended) return;
    m_looping = true;
    // The time spent stopped is not handed to the next frame.
    m_lastFrameTime = m_clock.monotonic();
}

void Stage::stopLoop() { m_looping = false; }

void Stage::end() {
    // Only a flag is set, so a scene's own callback can ask for the end without the scene being
    // released while it runs.
    if (!m_ended) m_endPending = true;
}

void Stage::addTeardownHook(TeardownPoint point, std::function<void()> hook) {
    if (hook) m_hooks.emplace_back(point, std::move(hook));
}

// A hook added for the point now running is not called in this pass, but one added for a later
// point is.
void Stage::runHooks(TeardownPoint point) {
    auto hooks = m_hooks;  // a hook may add another
    for (auto& h : hooks)
        if (h.first == point) h.second();
}

void Stage::mainLoopStep() {
    MainQueue::shared().drain();
    // A pending end is honoured even while the loop is stopped.
    if (m_endPending) {
        m_endPending = false;
        teardown();
    } else if (m_looping) {
        drawScene();
    }
    ReleasePool::drainCurrent();
}

// Needs a non-null m_next, which the callers check, because the new scene is entered without a
// test.
void Stage::applyNextScene() {
    Ref<Scene> next = m_next;
    // Cleared before the exit and enter calls, so a scene change requested from within them is
    // kept for a later frame.
    m_next.reset();
    if (next.get() == m_running.get()) return;
    if (m_running) {
        m_running->onExit();
        m_running->cleanup();
    }
    m_running = next;
    m_running->onEnter();
}

void Stage::drawScene() {
    double now = m_clock.monotonic();
    double dt = now - m_lastFrameTime;
    m_lastFrameTime = now;
    if (dt < 0) dt = 0;
    m_scheduler.update(static_cast<float>(dt));
    const bool partly = m_partlyDrawEnabled;
    // The travel pass runs before the slots are taken, so what it marks is drawn in this frame.
    if (partly) travelScene();

    std::array<DirtyRect, DIRTY_SLOTS> drawn{};
    std::vector<Rect> rects;
    if (partly) {
        drawn = m_slots;
        // Emptied before drawing starts: areas marked from here on, for instance by a scene being
        // entered, belong to the next frame.
        for (DirtyRect& d : m_slots) d = DirtyRect{};
        for (const DirtyRect& d : drawn)
            if (d.life != 0) rects.push_back(d.rect);
        if (rects.empty()) {
            // A quiet frame draws and swaps nothing; a scene change asked for
            // meanwhile still happens, so its entry marks the next frame.
            if (m_next) applyNextScene();
            return;
        }
    }

    // Masking costs a pass over the stencil and a test per pixel drawn:
    // past a share of the window it costs more than it saves, and the frame
    // is drawn whole (the dirty rectangles are kept as for any frame).
    const bool masked = partly && dirtyShare(rects) <= PARTIAL_REDRAW_SHARE;
    if (m_renderer) {
        m_renderer->beginFrame();
        // A masked frame clears only the stencil and leaves the colours outside the rectangles
        // alone; a whole frame clears only colour.
        m_renderer->clearBuffers(!masked, masked);
    }
    if (m_next) applyNextScene();
    if (m_renderer) m_renderer->pushMatrix();
    if (m_renderer && masked) m_renderer->drawDirtyRects(rects);
    // An earlier masked frame may have left the stencil test on, which would clip this one.
    if (m_renderer && partly && !masked) m_renderer->drawWholeFrame();
    if (m_running) {
        m_running->visit();
        m_running->visitTop();
    }
    if (m_notification) m_notification->visit();
    if (m_renderer) m_renderer->popMatrix();
    ++m_drawnFrames;
    if (m_renderer) m_renderer->swapBuffers();

    if (partly) {
        // Counts down the frame just drawn: life 2 becomes 1 and returns for another frame, life 1
        // becomes 0 and is dropped.
        for (DirtyRect& d : drawn) {
            if (d.life > 0 && --d.life == 0) d.rect = Rect();
        }
        for (const DirtyRect& d : drawn)
            if (d.life > 0) readdOldDirtyRect(d.rect, d.life);
    }
}

// The rectangles' summed area over the window's (overlaps count twice, so
// the share errs towards the whole frame).
float Stage::dirtyShare(const std::vector<Rect>& rects) const {
    const Size w = windowSize();
    const float whole = w.width * w.height;
    // Without a window area the share is 0, which avoids the division.
    if (!(whole > 0)) return 0;
    float sum = 0;
    // In a 480 by 320 window, two rectangles of 240 by 160 sum to 76800 of 153600, a share of 0.5,
    // which still counts as masked.
    for (const Rect& r : rects) sum += r.size.width * r.size.height;
    return sum / whole;
}

void Stage::addPurgeCachesHook(std::function<void()> hook) {
    if (hook) m_purgeHooks.push_back(std::move(hook));
}

void Stage::purgeCachedData() {
    // A hook may add another; only the ones there at the start run.
    const auto hooks = m_purgeHooks;
    for (const auto& h : hooks) h();
}

// Scenes and the notification node leave before the caches are purged, so their exit code can
// still use cached data. Schedules and actions are left for shutdown().
void Stage::teardown() {
    m_looping = false;
    if (m_running) {
        m_running->onExit();
        m_running->cleanup();
    }
    m_running.reset();
    m_next.reset();
    if (m_notification) {
        m_notification->onExit();
        m_notification->cleanup();
        m_notification.reset();
    }
    m_input.dropAll();
    // Right after the routers, the delay timer forgets its delegates.
    if (m_delayTimer) m_delayTimer->removeAllDelegates();
    runHooks(TeardownPoint::AFTER_TOUCH_HANDLERS_DROPPED);
    // The engine's configuration and caches are purged here.
    purgeCachedData();
    runHooks(TeardownPoint::AFTER_CONFIGURATION_PURGED);
    if (m_userDefaults) m_userDefaults->purge();
    runHooks(TeardownPoint::BEFORE_VIEW_ENDS);
    if (m_renderer) m_renderer->invalidateStateCache();
    // Set before the view ends, so a startLoop() or end() called from there has no effect.
    m_ended = true;
    if (View* v = m_view) {
        // Detached first, so code reached from the view's end() finds a stage without a view.
        m_view = nullptr;
        v->end();
    }
}

}  // namespace eng
