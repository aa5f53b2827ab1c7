// The application: the game's entry into the engine's loop.
//
// The game derives from App and overrides the launch, background and
// foreground callbacks and the destructor. There is one application per
// process; `surfaceCreated` makes it when the platform first hands over a
// drawing surface, and only restores the graphics on later surfaces.
#pragma once

#include <functional>

namespace eng {

class App {
public:
    App();
    virtual ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The application of the process, or null.
    static App* shared();

    // Runs the launch callback, once per application; later calls do nothing
    // and return the first result.
    bool run();
    bool launched() const { return m_launched; }

    virtual bool launch() = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;

private:
    bool m_launched = false;
    bool m_launchResult = false;
};

// The renderer's surface-creation step. When the stage has no view yet: the
// shared view takes the surface size, `makeApp` builds the application and it
// runs (launch). When the stage already has a view (the graphics context was
// lost and the surface made again): the renderer restores its resources,
// "event_come_to_foreground" is posted with no object and the default GL
// values are set again; nothing is launched a second time.
void surfaceCreated(int width, int height, const std::function<App*()>& makeApp);

// The platform's pause and resume: the followed touch is cancelled (its end
// may never come), then the application's callback runs.
void applicationDidEnterBackground();
void applicationWillEnterForeground();

extern const char* const NOTICE_COME_TO_FOREGROUND;

}  // namespace eng
