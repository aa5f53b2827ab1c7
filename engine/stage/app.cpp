/*
 * Ties the platform's surface, pause and resume events to the shared application and the engine's
 * stage. The first App constructed claims the shared pointer, which the event functions read back
 * through App::shared(). surfaceCreated launches or restores graphics depending on whether the
 * stage has a view. An engine must exist before these events arrive, since each handler starts by
 * reaching for it.
 */
#include "engine/stage/app.h"

#include "engine/base/diagnostics.h"
#include "engine/base/object.h"
#include "engine/loop/frame_renderer.h"
#include "engine/stage/engine.h"

namespace eng {

const char* const NOTICE_COME_TO_FOREGROUND = "event_come_to_foreground";

namespace {
App* g_app = nullptr;
}

App::App() {
    if (g_app)
        logLine("[stage] A second application object was made; the first stays the shared one.");
    else
        g_app = this;
}

App::~App() {
    if (g_app == this) g_app = nullptr;
}

App* App::shared() { return g_app; }

bool App::run() {
    if (m_launched) return m_launchResult;
    // Set before launch(), so a nested run() returns false instead of launching again.
    m_launched = true;
    m_launchResult = launch();
    // What the launch made and autoreleased is settled before the first frame.
    ReleasePool::drainCurrent();
    return m_launchResult;
}

void surfaceCreated(int width, int height, const std::function<App*()>& makeApp) {
    Engine& e = engine();
    Stage& stage = e.stage();
    if (!stage.hasView()) {
        e.sharedView().setFrameSize(static_cast<float>(width < 0 ? 0 : width),
                                    static_cast<float>(height < 0 ? 0 : height));
        App* app = App::shared();
        if (!app && makeApp) app = makeApp();
        if (!app) {
            logLine("[stage] No application object to launch.");
            return;
        }
        // If the launch left the stage without a view, the next surface comes through here again
        // and run() just returns the stored result.
        if (!app->run()) logLine("[stage] The application's launch reported a failure.");
        return;
    }
    FrameRenderer* r = stage.renderer();
    if (r) r->restoreContext();
    e.notices().post(NOTICE_COME_TO_FOREGROUND, nullptr);
    if (r) r->setDefaultValues();
}

void applicationDidEnterBackground() {
    engine().stage().enterBackground();
    if (App* app = App::shared()) app->enterBackground();
}

void applicationWillEnterForeground() {
    engine().stage().enterForeground();
    if (App* app = App::shared()) app->enterForeground();
}

}  // namespace eng
