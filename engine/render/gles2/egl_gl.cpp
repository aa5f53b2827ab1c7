#include "engine/render/gles2/egl_gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <vector>

namespace eng {

namespace {

std::string eglErrorText(const char* step) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04X)", step, static_cast<unsigned>(eglGetError()));
    return buf;
}

}  // namespace

std::unique_ptr<EglGl> EglGl::create(int width, int height, std::string* error) {
    auto fail = [error](const std::string& why) -> std::unique_ptr<EglGl> {
        if (error) *error = why;
        return nullptr;
    };
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return fail("invalid frame size");

    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return fail("eglGetPlatformDisplayEXT is not available");
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) return fail(eglErrorText("eglGetPlatformDisplayEXT"));
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) return fail(eglErrorText("eglInitialize"));

    std::unique_ptr<EglGl> gl(new EglGl());
    gl->m_display = display;  // from here on the destructor terminates the display

    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_ES2_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_DEPTH_SIZE,
                                    24,
                                    EGL_STENCIL_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1)
        return fail("no EGL config with RGBA8, depth 24, stencil 8 and pbuffer support");
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail(eglErrorText("eglBindAPI"));
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) return fail(eglErrorText("eglCreateContext"));
    gl->m_context = context;
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttribs);
    if (surface == EGL_NO_SURFACE) return fail(eglErrorText("eglCreatePbufferSurface"));
    gl->m_surface = surface;
    if (!eglMakeCurrent(display, surface, surface, context)) return fail(eglErrorText("eglMakeCurrent"));
    gl->m_width = width;
    gl->m_height = height;
    return gl;
}

EglGl::~EglGl() {
    if (!m_display) return;
    // Only let go of the context when it is ours: a replacement context may
    // already be current.
    if (m_context && eglGetCurrentContext() == m_context)
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_surface) eglDestroySurface(m_display, m_surface);
    if (m_context) eglDestroyContext(m_display, m_context);
    // The display is shared by every context of the process; terminating it
    // here would pull it from under another live EglGl, so it stays open.
}

void EglGl::swapBuffers() {
    eglSwapBuffers(m_display, m_surface);
    // The surface is a pbuffer: its swap shows nothing and waits for nothing.
    // Waiting here for the frame's drawing keeps frame times honest (the
    // rasteriser would otherwise run behind, frames queued up).
    glFinish();
}

}  // namespace eng
