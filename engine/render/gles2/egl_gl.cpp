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

void EglGl::activeTexture(GLenum unit) { glActiveTexture(unit); }
void EglGl::attachShader(GLuint program, GLuint shader) { glAttachShader(program, shader); }
void EglGl::bindAttribLocation(GLuint program, GLuint index, const char* name) {
    glBindAttribLocation(program, index, name);
}
void EglGl::bindTexture(GLenum target, GLuint texture) { glBindTexture(target, texture); }
void EglGl::blendFunc(GLenum src, GLenum dst) { glBlendFunc(src, dst); }
void EglGl::clear(GLbitfield mask) { glClear(mask); }
void EglGl::clearColor(float r, float g, float b, float a) { glClearColor(r, g, b, a); }
void EglGl::clearStencil(GLint s) { glClearStencil(s); }
void EglGl::colorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) { glColorMask(r, g, b, a); }
void EglGl::compileShader(GLuint shader) { glCompileShader(shader); }
GLuint EglGl::createProgram() { return glCreateProgram(); }
GLuint EglGl::createShader(GLenum type) { return glCreateShader(type); }
void EglGl::deleteProgram(GLuint program) { glDeleteProgram(program); }
void EglGl::deleteShader(GLuint shader) { glDeleteShader(shader); }
void EglGl::deleteTextures(GLsizei n, const GLuint* textures) { glDeleteTextures(n, textures); }
void EglGl::disable(GLenum cap) { glDisable(cap); }
void EglGl::disableVertexAttribArray(GLuint index) { glDisableVertexAttribArray(index); }
void EglGl::drawArrays(GLenum mode, GLint first, GLsizei count) { glDrawArrays(mode, first, count); }
void EglGl::drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    glDrawElements(mode, count, type, indices);
}
void EglGl::enable(GLenum cap) { glEnable(cap); }
void EglGl::enableVertexAttribArray(GLuint index) { glEnableVertexAttribArray(index); }
void EglGl::genTextures(GLsizei n, GLuint* textures) { glGenTextures(n, textures); }
GLenum EglGl::getError() { return glGetError(); }
void EglGl::getIntegerv(GLenum pname, GLint* data) { glGetIntegerv(pname, data); }
void EglGl::getProgramiv(GLuint program, GLenum pname, GLint* value) { glGetProgramiv(program, pname, value); }
std::string EglGl::getProgramInfoLog(GLuint program) {
    GLint len = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
    if (len <= 0) return {};
    std::vector<char> buf(static_cast<size_t>(len) + 1, '\0');
    glGetProgramInfoLog(program, len, nullptr, buf.data());
    return buf.data();
}
void EglGl::getShaderiv(GLuint shader, GLenum pname, GLint* value) { glGetShaderiv(shader, pname, value); }
std::string EglGl::getShaderInfoLog(GLuint shader) {
    GLint len = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    if (len <= 0) return {};
    std::vector<char> buf(static_cast<size_t>(len) + 1, '\0');
    glGetShaderInfoLog(shader, len, nullptr, buf.data());
    return buf.data();
}
std::string EglGl::getString(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}
GLint EglGl::getUniformLocation(GLuint program, const char* name) { return glGetUniformLocation(program, name); }
void EglGl::linkProgram(GLuint program) { glLinkProgram(program); }
void EglGl::pixelStorei(GLenum pname, GLint param) { glPixelStorei(pname, param); }
void EglGl::readPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels) {
    glReadPixels(x, y, w, h, format, type, pixels);
}
void EglGl::scissor(GLint x, GLint y, GLsizei w, GLsizei h) { glScissor(x, y, w, h); }
void EglGl::shaderSource(GLuint shader, const std::string& source) {
    const char* text = source.c_str();
    GLint len = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &len);
}
void EglGl::stencilFunc(GLenum func, GLint ref, GLuint mask) { glStencilFunc(func, ref, mask); }
void EglGl::stencilMask(GLuint mask) { glStencilMask(mask); }
void EglGl::stencilOp(GLenum fail, GLenum zfail, GLenum zpass) { glStencilOp(fail, zfail, zpass); }
void EglGl::texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border,
                       GLenum format, GLenum type, const void* pixels) {
    glTexImage2D(target, level, internalFormat, w, h, border, format, type, pixels);
}
void EglGl::texParameteri(GLenum target, GLenum pname, GLint param) { glTexParameteri(target, pname, param); }
void EglGl::uniform1i(GLint loc, GLint v0) { glUniform1i(loc, v0); }
void EglGl::uniform2i(GLint loc, GLint v0, GLint v1) { glUniform2i(loc, v0, v1); }
void EglGl::uniform3i(GLint loc, GLint v0, GLint v1, GLint v2) { glUniform3i(loc, v0, v1, v2); }
void EglGl::uniform4i(GLint loc, GLint v0, GLint v1, GLint v2, GLint v3) { glUniform4i(loc, v0, v1, v2, v3); }
void EglGl::uniform1f(GLint loc, GLfloat v0) { glUniform1f(loc, v0); }
void EglGl::uniform2f(GLint loc, GLfloat v0, GLfloat v1) { glUniform2f(loc, v0, v1); }
void EglGl::uniform3f(GLint loc, GLfloat v0, GLfloat v1, GLfloat v2) { glUniform3f(loc, v0, v1, v2); }
void EglGl::uniform4f(GLint loc, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) { glUniform4f(loc, v0, v1, v2, v3); }
void EglGl::uniformMatrix4fv(GLint loc, GLsizei count, GLboolean transpose, const GLfloat* value) {
    glUniformMatrix4fv(loc, count, transpose, value);
}
void EglGl::useProgram(GLuint program) { glUseProgram(program); }
void EglGl::vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                const void* pointer) {
    glVertexAttribPointer(index, size, type, normalized, stride, pointer);
}
void EglGl::viewport(GLint x, GLint y, GLsizei w, GLsizei h) { glViewport(x, y, w, h); }
void EglGl::genFramebuffers(GLsizei n, GLuint* f) { glGenFramebuffers(n, f); }
void EglGl::deleteFramebuffers(GLsizei n, const GLuint* f) { glDeleteFramebuffers(n, f); }
void EglGl::bindFramebuffer(GLenum target, GLuint f) { glBindFramebuffer(target, f); }
void EglGl::framebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level) {
    glFramebufferTexture2D(target, attachment, textarget, texture, level);
}
GLenum EglGl::checkFramebufferStatus(GLenum target) { return glCheckFramebufferStatus(target); }
void EglGl::genRenderbuffers(GLsizei n, GLuint* r) { glGenRenderbuffers(n, r); }
void EglGl::deleteRenderbuffers(GLsizei n, const GLuint* r) { glDeleteRenderbuffers(n, r); }
void EglGl::bindRenderbuffer(GLenum target, GLuint r) { glBindRenderbuffer(target, r); }
void EglGl::renderbufferStorage(GLenum target, GLenum format, GLsizei w, GLsizei h) {
    glRenderbufferStorage(target, format, w, h);
}
void EglGl::framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbtarget, GLuint r) {
    glFramebufferRenderbuffer(target, attachment, rbtarget, r);
}

}  // namespace eng
