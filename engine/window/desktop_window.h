// A desktop window the game draws in, through OpenGL ES 2.0 (EGL under X11).
//
// The game draws a frame of the design size. While the window has that
// size (and its buffer the frame buffer's colour, depth and stencil, and
// keeps its contents over a swap) the game draws straight into the window
// and a swap only presents it;
// otherwise it draws into an off-screen buffer, as it would on the pbuffer,
// and each swap scales that frame into the window with one textured quad,
// keeping its aspect (black bars fill the rest). So the frame the game sees
// never changes size, screenshots read the game's frame, and the window can
// take any size.
//
// `pumpEvents` turns the window's queued events into the device's:
//   - the left mouse button down / moved / up: a touch (id 0) begin / move /
//     end; touch-screen fingers: touches of their own ids (from 1);
//   - typed text (committed compositions too): inserted text; Backspace:
//     delete-backward; Enter: an inserted "\n", as a device keyboard's enter;
//   - Escape and F1: the device's back and menu keys;
//   - minimised or hidden / restored or shown: background / foreground, once
//     each; a new window size: `resized`; the close button: `closed`.
// Places are window pixels turned into frame pixels (y down); a press on a
// black bar is not a touch. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/base/geometry.h"
#include "engine/input/keypad.h"
#include "engine/input/touch.h"
#include "engine/render/gles2/gles2_calls.h"

namespace eng {

class InputEntry;

struct WindowListener {
    std::function<void()> background;
    std::function<void()> foreground;
    std::function<void(int width, int height)> resized;  // window pixels
    std::function<void()> closed;
    // A back or menu key, and how many handlers it reached.
    std::function<void(KeypadKey key, int reached)> key;
};

class DesktopWindow : public Gles2Calls {
public:
    // Opens a window of the frame size titled `title`. Null, with `error`
    // saying why, when there is no display or no ES 2.0 context to be had.
    static std::unique_ptr<DesktopWindow> open(const std::string& title, int frameWidth, int frameHeight,
                                               std::string* error);
    ~DesktopWindow() override;

    const char* backendName() const override { return "window"; }
    int surfaceWidth() const override { return m_frameW; }
    int surfaceHeight() const override { return m_frameH; }
    void swapBuffers() override;
    // Shows the game's last frame again (a swap without a new frame).
    void present();

    // Handles every queued event; with `waitMs` > 0 first waits up to that
    // long for one. Returns the number of events handled.
    int pumpEvents(InputEntry& input, const WindowListener& listener, int waitMs = 0);

    // The window's own size in pixels, and the X11 window id (0 elsewhere).
    int windowWidth() const { return m_winW; }
    int windowHeight() const { return m_winH; }
    unsigned long nativeId() const { return m_nativeId; }
    bool inBackground() const { return m_background; }
    // A window pixel as a frame pixel; false on the bars beside the frame.
    bool toFrame(float windowX, float windowY, Point& frame) const;

private:
    DesktopWindow() = default;
    bool makeFrameBuffer(std::string* error);
    bool makeBlitProgram(std::string* error);
    void fit(int windowWidth, int windowHeight);
    static bool windowHoldsTheFrame();
    void retarget();
    // The frame buffer scaled into the window; shown opaque unless
    // `keepAlpha`.
    void blitFrame(bool keepAlpha = false);
    void touch(InputEntry& input, TouchPhase phase, int id, float windowX, float windowY);

    void* m_window = nullptr;   // SDL_Window
    void* m_context = nullptr;  // SDL_GLContext
    unsigned long m_nativeId = 0;
    int m_frameW = 0, m_frameH = 0;
    int m_winW = 0, m_winH = 0;
    // The frame's place in the window (window pixels, y down).
    int m_viewX = 0, m_viewY = 0, m_viewW = 0, m_viewH = 0;
    unsigned m_fbo = 0, m_colour = 0, m_depthStencil = 0;
    unsigned m_blit = 0;
    int m_opaqueSlot = -1;
    // The game draws into the window's own buffer (at the design size, when
    // that buffer can hold the frame) instead of the frame buffer.
    bool m_canDrawDirect = false;
    bool m_direct = false;
    bool m_mouseDown = false;
    bool m_background = false;
    std::map<long long, int> m_fingers;  // SDL finger id -> touch id
    int m_nextFinger = 1;
};

// Makes "window" a name `makeGlBackend` knows, opening a DesktopWindow
// titled `title`.
void registerWindowBackend(const std::string& title);

}  // namespace eng
