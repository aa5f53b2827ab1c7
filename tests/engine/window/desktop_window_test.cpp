// The desktop window on a virtual display: SDL events in, the device's
// touches, text, keys and lifecycle out; the frame scaled into the window;
// the GL state the engine caches left as it was by each swap.
#include <gtest/gtest.h>

#include <SDL.h>

#include <GLES2/gl2.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_entry.h"
#include "engine/window/desktop_window.h"
#include "engine/testing/xvfb_display.h"

// Under the address sanitizer: the display driver and the desktop-bus
// library SDL loads keep allocations to the end of the process, and the
// driver's are lost from view once SDL unloads it, so no suppression can
// name them. Memory errors are still caught; leak checks stay with the
// headless suites.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

struct Recorder : eng::TouchHandler, eng::TextInputClient, eng::KeypadHandler {
    std::vector<std::string> log;
    void note(const char* what, const eng::Touch& t) {
        log.push_back(std::string(what) + " " + std::to_string(t.id) + " " +
                      std::to_string(static_cast<int>(t.location.x)) + "," +
                      std::to_string(static_cast<int>(t.location.y)));
    }
    bool touchBegan(eng::Touch& t) override {
        note("began", t);
        return true;
    }
    void touchMoved(eng::Touch& t) override { note("moved", t); }
    void touchEnded(eng::Touch& t) override { note("ended", t); }
    void touchCancelled(eng::Touch& t) override { note("cancelled", t); }
    bool canAttachWithIME() override { return true; }
    void insertText(const std::string& text) override { log.push_back("insert " + text); }
    void deleteBackward() override { log.push_back("delete"); }
    void onBackKey() override { log.push_back("back key"); }
    void onMenuKey() override { log.push_back("menu key"); }
};

class DesktopWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
        std::string error;
        window = eng::DesktopWindow::open("test", 200, 100, &error);
        ASSERT_TRUE(window) << error;
        input.touches().addTargeted(&recorder, 0, true);
        input.text().add(&recorder);
        ASSERT_TRUE(input.text().attach(&recorder));
        input.addKeypadHandler(&recorder);
        listener.background = [this] { recorder.log.push_back("background"); };
        listener.foreground = [this] { recorder.log.push_back("foreground"); };
        listener.closed = [this] { recorder.log.push_back("closed"); };
        listener.resized = [this](int w, int h) {
            recorder.log.push_back("resized " + std::to_string(w) + "x" + std::to_string(h));
        };
        listener.key = [this](eng::KeypadKey k, int reached) {
            recorder.log.push_back(std::string(k == eng::KeypadKey::BACK ? "back" : "menu") + " reached " +
                                   std::to_string(reached));
        };
        pump();  // the window's own start-up events
        recorder.log.clear();
    }
    void TearDown() override {
        input.dropAll();
        window.reset();
    }
    void pump() {
        SDL_PumpEvents();
        window->pumpEvents(input, listener);
    }
    static Uint32 windowId() { return SDL_GetWindowID(SDL_GL_GetCurrentWindow()); }
    static void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = windowId();
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = windowId();
            e.button.which = which;
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    static void key(SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = windowId();
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&e);
    }
    static void windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId();
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    static void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }

    XvfbDisplay xvfb;
    std::unique_ptr<eng::DesktopWindow> window;
    eng::InputEntry input;
    Recorder recorder;
    eng::WindowListener listener;
};

TEST_F(DesktopWindowTest, OpensAtTheFrameSizeOnTheDisplay) {
    EXPECT_STREQ(window->backendName(), "window");
    EXPECT_EQ(window->surfaceWidth(), 200);
    EXPECT_EQ(window->surfaceHeight(), 100);
    EXPECT_EQ(window->windowWidth(), 200);
    EXPECT_EQ(window->windowHeight(), 100);
    EXPECT_NE(window->nativeId(), 0u);
    // The context is ES 2.0 or a later ES.
    EXPECT_NE(window->getString(GL_VERSION).find("OpenGL ES"), std::string::npos) << window->getString(GL_VERSION);
}

// The left button is the one finger; other buttons, moves with the button
// up and mouse events SDL made from touches are nobody's touch. Fingers keep
// ids of their own, so one held finger shuts the others out as on a device.
TEST_F(DesktopWindowTest, MouseAndFingersBecomeTouches) {
    mouse(SDL_MOUSEMOTION, 5, 5);  // hovering
    mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT);
    mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    mouse(SDL_MOUSEMOTION, 30, 40);
    mouse(SDL_MOUSEBUTTONDOWN, 30, 40, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    mouse(SDL_MOUSEBUTTONUP, 50, 60);
    mouse(SDL_MOUSEMOTION, 70, 80);
    finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f);
    finger(SDL_FINGERDOWN, 78, 0.1f, 0.1f);  // a second finger meanwhile: ignored
    finger(SDL_FINGERMOTION, 77, 0.25f, 0.75f);
    finger(SDL_FINGERUP, 77, 0.25f, 0.75f);
    pump();
    // Points are GL points of the default entry (unconverted view pixels).
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"began 0 10,20", "moved 0 30,40", "ended 0 50,60",
                                                      "began 1 100,50", "moved 1 50,75", "ended 1 50,75"}));
}

TEST_F(DesktopWindowTest, TypingEditsTheAttachedFieldAndEscapeF1AreBackAndMenu) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = windowId();
    SDL_strlcpy(text.text.text, "h\xc3\xa9", sizeof text.text.text);
    SDL_PushEvent(&text);
    key(SDLK_BACKSPACE);
    key(SDLK_RETURN);
    key(SDLK_KP_ENTER);
    key(SDLK_ESCAPE);
    key(SDLK_ESCAPE, true);  // held down: one back key
    key(SDLK_F1);
    key(SDLK_a);  // letters arrive as text, not as keys
    pump();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"insert h\xc3\xa9", "delete", "insert \n", "insert \n",
                                                      "back key", "back reached 1", "menu key", "menu reached 1"}));
    recorder.log.clear();
    input.removeKeypadHandler(&recorder);
    key(SDLK_ESCAPE);
    pump();
    EXPECT_EQ(recorder.log, std::vector<std::string>{"back reached 0"});
}

// Minimised and hidden both mean background, restored and shown both mean
// foreground, each once; a press held when the window went away does not
// come back as a move.
TEST_F(DesktopWindowTest, MinimiseAndRestoreAreBackgroundAndForegroundOnce) {
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    windowEvent(SDL_WINDOWEVENT_RESTORED);  // already in front: nothing
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_HIDDEN);
    mouse(SDL_MOUSEMOTION, 20, 20);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    windowEvent(SDL_WINDOWEVENT_SHOWN);
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    pump();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"began 0 10,10", "background", "foreground", "closed"}));
    EXPECT_FALSE(window->inBackground());
}

// A window of another shape shows the whole frame, centred; places map back
// into the frame and a press on a bar is no touch.
TEST_F(DesktopWindowTest, ResizedWindowLetterboxesTheFrameAndMapsPlacesBack) {
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 400, 400);
    for (int i = 0; i < 100 && window->windowWidth() != 400; ++i) {
        SDL_Delay(10);
        pump();
    }
    ASSERT_EQ(window->windowWidth(), 400);
    ASSERT_EQ(window->windowHeight(), 400);
    EXPECT_EQ(recorder.log, std::vector<std::string>{"resized 400x400"});
    EXPECT_EQ(window->surfaceWidth(), 200);  // the game's frame keeps its size
    struct Case {
        float x, y;
        bool inside;
        float fx, fy;
    };
    // The 200x100 frame shows as 400x200 at y 100..300.
    for (const Case& c : {Case{0, 100, true, 0, 0}, Case{200, 200, true, 100, 50}, Case{399, 299, true, 199.5f, 99.5f},
                          Case{200, 50, false, 100, 0}, Case{200, 350, false, 100, 99}}) {
        eng::Point p;
        EXPECT_EQ(window->toFrame(c.x, c.y, p), c.inside) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(p.x, c.fx) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(p.y, c.fy) << c.x << "," << c.y;
    }
    recorder.log.clear();
    mouse(SDL_MOUSEBUTTONDOWN, 200, 50);  // on the bar
    mouse(SDL_MOUSEBUTTONUP, 200, 50);
    mouse(SDL_MOUSEBUTTONDOWN, 200, 200);
    mouse(SDL_MOUSEMOTION, 200, 380);  // dragged onto the bar: held at the edge
    mouse(SDL_MOUSEBUTTONUP, 200, 380);
    pump();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"began 0 100,50", "moved 0 100,99", "ended 0 100,99"}));
}

// The swap draws with its own program and state; the engine caches what it
// bound, so everything must be as it was afterwards, and the game keeps
// drawing into its frame and reading it back (screenshots).
TEST_F(DesktopWindowTest, SwapLeavesTheEngineStateAndTheFrameAsTheyWere) {
    eng::GlApi& gl = *window;
    GLuint texture = 0;
    gl.genTextures(1, &texture);
    gl.activeTexture(GL_TEXTURE0);
    gl.bindTexture(GL_TEXTURE_2D, texture);
    gl.activeTexture(GL_TEXTURE1);
    gl.enable(GL_BLEND);
    gl.enable(GL_SCISSOR_TEST);
    gl.scissor(0, 0, 200, 100);
    gl.viewport(3, 4, 150, 90);
    gl.clearColor(0.0f, 0.0f, 1.0f, 1.0f);
    gl.clear(GL_COLOR_BUFFER_BIT);
    static const GLfloat verts[8] = {};
    gl.enableVertexAttribArray(1);
    gl.vertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, verts);
    GLint frameBuffer = 0;
    gl.getIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);

    gl.swapBuffers();

    GLint v = 0;
    gl.getIntegerv(GL_FRAMEBUFFER_BINDING, &v);
    EXPECT_EQ(v, frameBuffer);
    gl.getIntegerv(GL_ACTIVE_TEXTURE, &v);
    EXPECT_EQ(v, GL_TEXTURE1);
    gl.activeTexture(GL_TEXTURE0);
    gl.getIntegerv(GL_TEXTURE_BINDING_2D, &v);
    EXPECT_EQ(static_cast<GLuint>(v), texture);
    gl.getIntegerv(GL_CURRENT_PROGRAM, &v);
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLint viewport[4] = {};
    gl.getIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{3, 4, 150, 90}));
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &v);
    EXPECT_EQ(v, 1);
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &v);
    EXPECT_EQ(v, 0);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[2], 1.0f);
    EXPECT_EQ(clear[0], 0.0f);

    unsigned char pixel[4] = {};
    gl.readPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(std::vector<int>(pixel, pixel + 4), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(gl.getError(), static_cast<GLenum>(GL_NO_ERROR));
    gl.deleteTextures(1, &texture);
}

// Neither a display that is not there nor none at all (where SDL would
// settle for an off-screen driver) gives a window.
TEST(DesktopWindowOpen, WithoutADisplaySaysSo) {
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    for (const char* display : {":65000", ""}) {
        if (*display)
            setenv("DISPLAY", display, 1);
        else
            unsetenv("DISPLAY");
        std::string error;
        EXPECT_FALSE(eng::DesktopWindow::open("test", 200, 100, &error)) << display;
        EXPECT_NE(error.find("no display"), std::string::npos) << error;
    }
}

}  // namespace
