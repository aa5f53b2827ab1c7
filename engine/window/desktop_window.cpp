#include "engine/window/desktop_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/diagnostics.h"
#include "engine/input/input_entry.h"
#include "engine/render/gl_backend.h"

namespace eng {

namespace {

SDL_Window* sdlWindow(void* w) { return static_cast<SDL_Window*>(w); }

const char* const kBlitVertex =
    "#version 100\n"
    "attribute vec2 a_position;\n"
    "attribute vec2 a_texCoord;\n"
    "varying vec2 v_texCoord;\n"
    "void main() { v_texCoord = a_texCoord; gl_Position = vec4(a_position, 0.0, 1.0); }\n";
const char* const kBlitFragment =
    "#version 100\n"
    "precision mediump float;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_frame;\n"
    "uniform float u_opaque;\n"
    "void main() {\n"
    "    vec4 c = texture2D(u_frame, v_texCoord);\n"
    "    gl_FragColor = vec4(c.rgb, max(c.a, u_opaque));\n"
    "}\n";

// Attribute slots of the blit; the engine binds position to 0 and the
// texture coordinates to 2, and the blit keeps to the same slots.
constexpr GLuint kPositionSlot = 0;
constexpr GLuint kTexCoordSlot = 2;

GLuint compile(GLenum type, const char* text, std::string* error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        if (error) *error = std::string("the window's blit shader did not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// What the blit changes, put back afterwards, so the engine's own state
// caches (bound program, textures, blend, scissor) stay true.
struct SavedState {
    GLint program = 0, activeUnit = 0, texture0 = 0, viewport[4] = {};
    GLboolean blend = GL_FALSE, scissor = GL_FALSE, stencil = GL_FALSE, depth = GL_FALSE, cull = GL_FALSE;
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLfloat clear[4] = {};
    GLint arrayBuffer = 0;
    struct Attrib {
        GLint enabled = 0, size = 4, type = GL_FLOAT, normalized = 0, stride = 0;
        void* pointer = nullptr;
    } attribs[3];

    void save() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture0);
        glGetIntegerv(GL_VIEWPORT, viewport);
        blend = glIsEnabled(GL_BLEND);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
        stencil = glIsEnabled(GL_STENCIL_TEST);
        depth = glIsEnabled(GL_DEPTH_TEST);
        cull = glIsEnabled(GL_CULL_FACE);
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        for (GLuint i = 0; i < 3; ++i) {
            Attrib& a = attribs[i];
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &a.enabled);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_TYPE, &a.type);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &a.normalized);
            glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
            glGetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &a.pointer);
        }
    }

    static void setEnabled(GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); }

    void restore() {
        for (GLuint i = 0; i < 3; ++i) {
            const Attrib& a = attribs[i];
            glVertexAttribPointer(i, a.size, static_cast<GLenum>(a.type), static_cast<GLboolean>(a.normalized),
                                  a.stride, a.pointer);
            a.enabled ? glEnableVertexAttribArray(i) : glDisableVertexAttribArray(i);
        }
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
        setEnabled(GL_BLEND, blend);
        setEnabled(GL_SCISSOR_TEST, scissor);
        setEnabled(GL_STENCIL_TEST, stencil);
        setEnabled(GL_DEPTH_TEST, depth);
        setEnabled(GL_CULL_FACE, cull);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture0));
        glActiveTexture(static_cast<GLenum>(activeUnit));
        glUseProgram(static_cast<GLuint>(program));
    }
};

}  // namespace

std::unique_ptr<DesktopWindow> DesktopWindow::open(const std::string& title, int frameWidth, int frameHeight,
                                                   std::string* error) {
    auto fail = [error](const std::string& why) -> std::unique_ptr<DesktopWindow> {
        if (error) *error = why;
        return nullptr;
    };
    if (frameWidth <= 0 || frameHeight <= 0 || frameWidth > 16384 || frameHeight > 16384)
        return fail("invalid frame size");
    // ES 2.0 under X11 comes through EGL, as on the device.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // The host handles Ctrl-C itself; the close button is the window's quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A press that focuses the window is a touch too, as on a touch screen.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Touches come as touches, and mouse events as touches by the host.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // With an X display named, the X11 driver is the one to use (a Wayland
    // desktop serves it too); left to choose, SDL at times settled for an
    // off-screen driver although the display was there. SDL_VIDEODRIVER in
    // the environment still decides.
    const char* x11 = std::getenv("DISPLAY");
    if (x11 && *x11) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no display: ") + SDL_GetError());
    // Without a desktop SDL would settle for a driver that shows nothing
    // (off-screen, a bare console); a window nobody sees is no window.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (name != "x11" && name != "wayland") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return fail("no display (no X11 or Wayland desktop; SDL offered '" + name + "')");
    }

    std::unique_ptr<DesktopWindow> w(new DesktopWindow());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // What the game's frame is drawn with (as the frame buffer and the
    // headless pbuffer have it), asked of the window's own buffer too: with
    // it the game draws straight into the window at the design size. A
    // display that has no such buffer still gives a window, which shows the
    // frame through the copy.
    const auto askFor = [](int alpha, int depth, int stencil) {
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, alpha);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencil);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    };
    askFor(8, 24, 8);
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN;
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, frameWidth,
                                          frameHeight, flags);
    // A window whose pixels carry alpha would be blended with the desktop
    // behind it by a compositor; the game's frame is opaque on the screen.
    if (window && SDL_ISPIXELFORMAT_ALPHA(SDL_GetWindowPixelFormat(window))) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    if (!window) {
        askFor(0, 0, 0);
        window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, frameWidth,
                                  frameHeight, flags);
    }
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    // SDL keeps the requests for whatever GL window comes next; none of
    // this window's should outlive it.
    SDL_GL_ResetAttributes();
    if (!window) return fail(std::string("the window did not open: ") + SDL_GetError());
    w->m_window = window;
    if (!context) return fail(std::string("no OpenGL ES 2.0 context for the window: ") + SDL_GetError());
    w->m_context = context;
    if (SDL_GL_MakeCurrent(window, context) != 0) return fail(std::string("SDL_GL_MakeCurrent: ") + SDL_GetError());
    // Frames are paced by the program to the game's interval, not by the
    // display's refresh.
    SDL_GL_SetSwapInterval(0);

    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        w->m_nativeId = static_cast<unsigned long>(info.info.x11.window);

    w->m_frameW = frameWidth;
    w->m_frameH = frameHeight;
    if (!w->makeFrameBuffer(error) || !w->makeBlitProgram(error)) return nullptr;
    w->m_canDrawDirect = w->windowHoldsTheFrame();
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window, &ww, &wh);
    w->fit(ww, wh);
    w->retarget();
    return w;
}

// Whether the window's own buffer can stand in for the frame buffer: the
// same colour, depth and stencil (the frame's pixels must not change with
// where it is drawn), and contents kept from one swap to the next (partial
// redraw draws over the last frame, screenshots read the frame after its
// swap, and a frame is shown again without being drawn again). Asked of the
// granted buffer, not of the request: a driver may give less.
bool DesktopWindow::windowHoldsTheFrame() {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint red = 0, green = 0, blue = 0, alpha = 0, depth = 0, stencil = 0;
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (red != 8 || green != 8 || blue != 8 || alpha != 8 || depth < 24 || stencil < 8) return false;
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return false;
    // Refused (EGL_BAD_MATCH) by a buffer that cannot keep its contents.
    if (eglSurfaceAttrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) != EGL_TRUE) return false;
    EGLint behaviour = 0;
    return eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) == EGL_TRUE &&
           behaviour == EGL_BUFFER_PRESERVED;
}

// At the design size the game draws straight into the window; at any other
// size into the frame buffer, scaled into the window at each swap. A switch
// carries the last frame over, so a partial redraw after it still draws
// over a whole frame.
void DesktopWindow::retarget() {
    const bool direct = m_canDrawDirect && m_winW == m_frameW && m_winH == m_frameH;
    if (direct == m_direct) return;
    if (direct) {
        // The frame goes on as the window's, its alpha too (screenshots
        // read it).
        blitFrame(true);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        // The window's buffer holds the last frame at its lower left.
        GLint texture = 0, unit = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, m_colour);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, m_frameW, m_frameH);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glActiveTexture(static_cast<GLenum>(unit));
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    }
    m_direct = direct;
}

DesktopWindow::~DesktopWindow() {
    if (m_context) {
        SDL_GL_MakeCurrent(sdlWindow(m_window), static_cast<SDL_GLContext>(m_context));
        if (m_blit) glDeleteProgram(m_blit);
        if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
        if (m_colour) glDeleteTextures(1, &m_colour);
        if (m_depthStencil) glDeleteRenderbuffers(1, &m_depthStencil);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    }
    if (m_window) SDL_DestroyWindow(sdlWindow(m_window));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last SDL user shuts SDL down, its desktop-bus connection too.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool DesktopWindow::makeFrameBuffer(std::string* error) {
    glGenTextures(1, &m_colour);
    glBindTexture(GL_TEXTURE_2D, m_colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_frameW, m_frameH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &m_depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, m_frameW, m_frameH);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthStencil);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        if (error) *error = "the window's frame buffer (RGBA8, depth 24, stencil 8) is not complete";
        return false;
    }
    glViewport(0, 0, m_frameW, m_frameH);
    return true;
}

bool DesktopWindow::makeBlitProgram(std::string* error) {
    GLuint vs = compile(GL_VERTEX_SHADER, kBlitVertex, error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, kBlitFragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    m_blit = glCreateProgram();
    glAttachShader(m_blit, vs);
    glAttachShader(m_blit, fs);
    glBindAttribLocation(m_blit, kPositionSlot, "a_position");
    glBindAttribLocation(m_blit, kTexCoordSlot, "a_texCoord");
    glLinkProgram(m_blit);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(m_blit, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (error) *error = "the window's blit program did not link";
        return false;
    }
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(m_blit);
    glUniform1i(glGetUniformLocation(m_blit, "u_frame"), 0);
    m_opaqueSlot = glGetUniformLocation(m_blit, "u_opaque");
    glUseProgram(static_cast<GLuint>(previous));
    return true;
}

void DesktopWindow::fit(int windowWidth, int windowHeight) {
    m_winW = std::max(1, windowWidth);
    m_winH = std::max(1, windowHeight);
    const double k = std::min(static_cast<double>(m_winW) / m_frameW, static_cast<double>(m_winH) / m_frameH);
    m_viewW = std::max(1, static_cast<int>(std::lround(m_frameW * k)));
    m_viewH = std::max(1, static_cast<int>(std::lround(m_frameH * k)));
    m_viewX = (m_winW - m_viewW) / 2;
    m_viewY = (m_winH - m_viewH) / 2;
}

bool DesktopWindow::toFrame(float windowX, float windowY, Point& frame) const {
    const float x =
        (windowX - static_cast<float>(m_viewX)) * static_cast<float>(m_frameW) / static_cast<float>(m_viewW);
    const float y =
        (windowY - static_cast<float>(m_viewY)) * static_cast<float>(m_frameH) / static_cast<float>(m_viewH);
    const bool inside = x >= 0 && y >= 0 && x < static_cast<float>(m_frameW) && y < static_cast<float>(m_frameH);
    // A drag off the frame stays on its edge.
    frame = inside ? Point(x, y)
                   : Point(std::clamp(x, 0.0f, static_cast<float>(m_frameW - 1)),
                           std::clamp(y, 0.0f, static_cast<float>(m_frameH - 1)));
    return inside;
}

void DesktopWindow::swapBuffers() { present(); }

void DesktopWindow::present() {
    // Drawn in place: the swap alone shows it.
    if (!m_direct) blitFrame();
    SDL_GL_SwapWindow(sdlWindow(m_window));
}

// The frame buffer's picture scaled into the window's buffer, with the GL
// state as it was afterwards.
void DesktopWindow::blitFrame(bool keepAlpha) {
    // The frame's drawing may have bound another frame buffer (a render
    // texture) and put it back; what is bound now is the game's frame.
    GLint frameBuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
    SavedState saved;
    saved.save();

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, m_winW, m_winH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL counts rows from the bottom.
    glViewport(m_viewX, m_winH - m_viewY - m_viewH, m_viewW, m_viewH);
    glUseProgram(m_blit);
    glUniform1f(m_opaqueSlot, keepAlpha ? 0.0f : 1.0f);
    glBindTexture(GL_TEXTURE_2D, m_colour);
    const bool oneToOne = m_viewW == m_frameW && m_viewH == m_frameH;
    const GLint filter = oneToOne ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    static const GLfloat positions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    static const GLfloat texCoords[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableVertexAttribArray(1);
    glEnableVertexAttribArray(kPositionSlot);
    glEnableVertexAttribArray(kTexCoordSlot);
    glVertexAttribPointer(kPositionSlot, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(kTexCoordSlot, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer ? static_cast<GLuint>(frameBuffer) : m_fbo);
    saved.restore();
}

void DesktopWindow::touch(InputEntry& input, TouchPhase phase, int id, float windowX, float windowY) {
    Point at;
    const bool inside = toFrame(windowX, windowY, at);
    if (phase == TouchPhase::BEGAN && !inside) return;
    input.touch(phase, id, at.x, at.y);
}

int DesktopWindow::pumpEvents(InputEntry& input, const WindowListener& listener, int waitMs) {
    SDL_Event e;
    int handled = 0;
    bool have = waitMs > 0 ? SDL_WaitEventTimeout(&e, waitMs) != 0 : SDL_PollEvent(&e) != 0;
    for (; have; have = SDL_PollEvent(&e) != 0) {
        ++handled;
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || m_mouseDown) break;
                m_mouseDown = true;
                touch(input, TouchPhase::BEGAN, 0, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) break;
                touch(input, TouchPhase::MOVED, 0, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !m_mouseDown) break;
                m_mouseDown = false;
                touch(input, TouchPhase::ENDED, 0, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const long long finger = static_cast<long long>(e.tfinger.fingerId);
                auto it = m_fingers.find(finger);
                if (e.type == SDL_FINGERDOWN) {
                    if (it != m_fingers.end()) break;
                    it = m_fingers.emplace(finger, m_nextFinger++).first;
                    if (m_nextFinger > 1000000) m_nextFinger = 1;
                } else if (it == m_fingers.end()) {
                    break;
                }
                const int id = it->second;
                const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::BEGAN
                                         : e.type == SDL_FINGERUP ? TouchPhase::ENDED
                                                                  : TouchPhase::MOVED;
                if (e.type == SDL_FINGERUP) m_fingers.erase(it);
                touch(input, phase, id, e.tfinger.x * static_cast<float>(m_winW),
                      e.tfinger.y * static_cast<float>(m_winH));
                break;
            }
            case SDL_TEXTINPUT: input.insertText(e.text.text); break;
            case SDL_KEYDOWN:
                switch (e.key.keysym.sym) {
                    case SDLK_BACKSPACE: input.deleteBackward(); break;
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER: input.insertText("\n"); break;
                    case SDLK_ESCAPE:
                    case SDLK_F1: {
                        if (e.key.repeat) break;
                        const KeypadKey key = e.key.keysym.sym == SDLK_ESCAPE ? KeypadKey::BACK : KeypadKey::MENU;
                        const int reached = input.keypadKey(key);
                        if (listener.key) listener.key(key, reached);
                        break;
                    }
                    default: break;
                }
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        if (m_background) break;
                        m_background = true;
                        m_mouseDown = false;
                        m_fingers.clear();
                        if (listener.background) listener.background();
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        if (!m_background) break;
                        m_background = false;
                        if (listener.foreground) listener.foreground();
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        int w = 0, h = 0;
                        SDL_GL_GetDrawableSize(sdlWindow(m_window), &w, &h);
                        if (w == m_winW && h == m_winH) break;
                        fit(w, h);
                        retarget();
                        present();  // the last frame at once, in the new shape
                        if (listener.resized) listener.resized(m_winW, m_winH);
                        break;
                    }
                    case SDL_WINDOWEVENT_EXPOSED:
                        // While the frames stand still (background, held) the window
                        // still shows the last one.
                        present();
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        if (listener.closed) listener.closed();
                        break;
                    default: break;
                }
                break;
            case SDL_QUIT:
                if (listener.closed) listener.closed();
                break;
            default: break;
        }
    }
    return handled;
}

void registerWindowBackend(const std::string& title) {
    registerGlBackend("window", [title](int width, int height, std::string* error) -> std::unique_ptr<GlApi> {
        return DesktopWindow::open(title, width, height, error);
    });
}

}  // namespace eng
