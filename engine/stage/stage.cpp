#include "engine/stage/stage.h"

#include "engine/base/main_queue.h"
#include "engine/data/key_value_store.h"
#include "engine/loop/clock.h"
#include "engine/loop/frame_renderer.h"
#include "engine/loop/view.h"
#include "engine/render/renderer.h"
#include "engine/scene/action/action_runner.h"
#include "engine/scene/scene.h"

namespace eng {

Stage::Stage(Clock& clock, KeyValueStore* userDefaults)
    : m_clock(clock), m_userDefaults(userDefaults), m_runner(Ref<ActionRunner>::adopt(new ActionRunner())) {
    ActionRunner* runner = m_runner.get();
    m_scheduler.scheduleUpdate(runner, FrameScheduler::SYSTEM_PRIORITY, false,
                               [runner](float dt) { runner->update(dt); });
}

Stage::~Stage() { shutdown(); }

Renderer* Stage::graphics() { return Renderer::current(); }

void Stage::shutdown() {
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
    if (scale > 0) m_contentScale = scale;
}

bool Stage::enableHighResolution(bool on) {
    m_highResolution = false;
    return !on;
}

void Stage::addDirtyRect(const Rect& rect, int life) {
    if (rect.size.width <= 0 || rect.size.height <= 0) return;
    m_dirtyRects.push_back(DirtyRect{rect, life});
}

void Stage::startScene(Scene* scene) {
    if (!scene) return;
    m_next = Ref<Scene>(scene);
    startLoop();
}

void Stage::replaceScene(Scene* scene) {
    if (!scene) return;
    m_next = Ref<Scene>(scene);
}

void Stage::startLoop() {
    if (m_ended) return;
    m_looping = true;
    // The time spent stopped is not handed to the next frame.
    m_lastFrameTime = m_clock.monotonic();
}

void Stage::stopLoop() { m_looping = false; }

void Stage::end() {
    if (!m_ended) m_endPending = true;
}

void Stage::addTeardownHook(TeardownPoint point, std::function<void()> hook) {
    if (hook) m_hooks.emplace_back(point, std::move(hook));
}

void Stage::runHooks(TeardownPoint point) {
    auto hooks = m_hooks;  // a hook may add another
    for (auto& h : hooks)
        if (h.first == point) h.second();
}

void Stage::mainLoopStep() {
    MainQueue::shared().drain();
    if (m_endPending) {
        m_endPending = false;
        teardown();
    } else if (m_looping) {
        drawScene();
    }
    ReleasePool::drainCurrent();
}

void Stage::applyNextScene() {
    Ref<Scene> next = m_next;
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

    if (m_renderer) m_renderer->beginFrame();
    if (m_next) applyNextScene();
    if (m_renderer) m_renderer->pushMatrix();
    if (m_running) m_running->visit();
    if (m_renderer) m_renderer->popMatrix();
    ++m_drawnFrames;
    if (m_renderer) m_renderer->swapBuffers();
}

void Stage::addPurgeCachesHook(std::function<void()> hook) {
    if (hook) m_purgeHooks.push_back(std::move(hook));
}

void Stage::purgeCachedData() {
    // A hook may add another; only the ones there at the start run.
    const auto hooks = m_purgeHooks;
    for (const auto& h : hooks) h();
}

void Stage::teardown() {
    m_looping = false;
    if (m_running) {
        m_running->onExit();
        m_running->cleanup();
    }
    m_running.reset();
    m_next.reset();
    // The touch and text-input routers drop their handlers here.
    runHooks(TeardownPoint::AFTER_TOUCH_HANDLERS_DROPPED);
    // The engine's configuration and caches are purged here.
    purgeCachedData();
    runHooks(TeardownPoint::AFTER_CONFIGURATION_PURGED);
    if (m_userDefaults) m_userDefaults->purge();
    runHooks(TeardownPoint::BEFORE_VIEW_ENDS);
    if (m_renderer) m_renderer->invalidateStateCache();
    m_ended = true;
    if (View* v = m_view) {
        m_view = nullptr;
        v->end();
    }
}

}  // namespace eng
