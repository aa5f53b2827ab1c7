// The OpenGL ES 2.0 calls the engine makes, behind one interface.
//
// Everything that draws goes through a GlApi: the real backend (EglGl, a
// headless EGL context on the software rasteriser) or the recording backend
// (RecordingGl, no pixels: it hands out names, keeps the queryable state and
// logs every call). The method names follow the GL entry points without the
// "gl" prefix, with the same arguments and GL's own enum values, so code
// written against it reads like ordinary GL code.
#pragma once

#include <GLES2/gl2.h>

#include <string>

namespace eng {

class GlApi {
public:
    virtual ~GlApi() = default;

    // Backend name for logs and the host's choice ("egl", "recording").
    virtual const char* backendName() const = 0;
    // Frame (surface) size in pixels.
    virtual int surfaceWidth() const = 0;
    virtual int surfaceHeight() const = 0;
    // Presents the frame; a no-op for off-screen surfaces.
    virtual void swapBuffers() = 0;

    virtual void activeTexture(GLenum unit) = 0;
    virtual void attachShader(GLuint program, GLuint shader) = 0;
    virtual void bindAttribLocation(GLuint program, GLuint index, const char* name) = 0;
    virtual void bindTexture(GLenum target, GLuint texture) = 0;
    virtual void blendFunc(GLenum src, GLenum dst) = 0;
    virtual void clear(GLbitfield mask) = 0;
    virtual void clearColor(float r, float g, float b, float a) = 0;
    virtual void clearStencil(GLint s) = 0;
    virtual void colorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) = 0;
    virtual void compileShader(GLuint shader) = 0;
    virtual GLuint createProgram() = 0;
    virtual GLuint createShader(GLenum type) = 0;
    virtual void deleteProgram(GLuint program) = 0;
    virtual void deleteShader(GLuint shader) = 0;
    virtual void deleteTextures(GLsizei n, const GLuint* textures) = 0;
    virtual void disable(GLenum cap) = 0;
    virtual void disableVertexAttribArray(GLuint index) = 0;
    virtual void drawArrays(GLenum mode, GLint first, GLsizei count) = 0;
    virtual void drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) = 0;
    virtual void enable(GLenum cap) = 0;
    virtual void enableVertexAttribArray(GLuint index) = 0;
    virtual void genTextures(GLsizei n, GLuint* textures) = 0;
    virtual GLenum getError() = 0;
    virtual void getIntegerv(GLenum pname, GLint* data) = 0;
    virtual void getProgramiv(GLuint program, GLenum pname, GLint* value) = 0;
    virtual std::string getProgramInfoLog(GLuint program) = 0;
    virtual void getShaderiv(GLuint shader, GLenum pname, GLint* value) = 0;
    virtual std::string getShaderInfoLog(GLuint shader) = 0;
    // GL_VENDOR, GL_RENDERER, GL_VERSION, GL_EXTENSIONS; never null.
    virtual std::string getString(GLenum name) = 0;
    virtual GLint getUniformLocation(GLuint program, const char* name) = 0;
    virtual void linkProgram(GLuint program) = 0;
    virtual void pixelStorei(GLenum pname, GLint param) = 0;
    virtual void readPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels) = 0;
    virtual void scissor(GLint x, GLint y, GLsizei w, GLsizei h) = 0;
    virtual void shaderSource(GLuint shader, const std::string& source) = 0;
    virtual void stencilFunc(GLenum func, GLint ref, GLuint mask) = 0;
    virtual void stencilMask(GLuint mask) = 0;
    virtual void stencilOp(GLenum fail, GLenum zfail, GLenum zpass) = 0;
    virtual void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border,
                            GLenum format, GLenum type, const void* pixels) = 0;
    virtual void texParameteri(GLenum target, GLenum pname, GLint param) = 0;
    virtual void uniform1i(GLint loc, GLint v0) = 0;
    virtual void uniform2i(GLint loc, GLint v0, GLint v1) = 0;
    virtual void uniform3i(GLint loc, GLint v0, GLint v1, GLint v2) = 0;
    virtual void uniform4i(GLint loc, GLint v0, GLint v1, GLint v2, GLint v3) = 0;
    virtual void uniform1f(GLint loc, GLfloat v0) = 0;
    virtual void uniform2f(GLint loc, GLfloat v0, GLfloat v1) = 0;
    virtual void uniform3f(GLint loc, GLfloat v0, GLfloat v1, GLfloat v2) = 0;
    virtual void uniform4f(GLint loc, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) = 0;
    virtual void uniformMatrix4fv(GLint loc, GLsizei count, GLboolean transpose, const GLfloat* value) = 0;
    virtual void useProgram(GLuint program) = 0;
    virtual void vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                     const void* pointer) = 0;
    virtual void viewport(GLint x, GLint y, GLsizei w, GLsizei h) = 0;

    // Framebuffer objects, for offscreen targets.
    virtual void genFramebuffers(GLsizei n, GLuint* framebuffers) = 0;
    virtual void deleteFramebuffers(GLsizei n, const GLuint* framebuffers) = 0;
    virtual void bindFramebuffer(GLenum target, GLuint framebuffer) = 0;
    virtual void framebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture,
                                      GLint level) = 0;
    virtual GLenum checkFramebufferStatus(GLenum target) = 0;
    virtual void genRenderbuffers(GLsizei n, GLuint* renderbuffers) = 0;
    virtual void deleteRenderbuffers(GLsizei n, const GLuint* renderbuffers) = 0;
    virtual void bindRenderbuffer(GLenum target, GLuint renderbuffer) = 0;
    virtual void renderbufferStorage(GLenum target, GLenum format, GLsizei w, GLsizei h) = 0;
    virtual void framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbtarget, GLuint renderbuffer) = 0;
};

}  // namespace eng
