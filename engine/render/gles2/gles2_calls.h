// Every GL call of the interface forwarded to the system's OpenGL ES 2.0
// library, for the backends that draw for real. They differ only in how the
// context and its surface come to be and in what a swap does.
#pragma once

#include <string>

#include "engine/render/gl_api.h"

namespace eng {

// Base for backends with a real context. It implements the GL calls but leaves backendName(), the
// surface size and swapBuffers() to the subclass, as EglGl does. It holds no data of its own and
// does not check for a context: the subclass has to make one current before these methods run.
class Gles2Calls : public GlApi {
public:
    void activeTexture(GLenum unit) override;
    void attachShader(GLuint program, GLuint shader) override;
    void bindAttribLocation(GLuint program, GLuint index, const char* name) override;
    void bindTexture(GLenum target, GLuint texture) override;
    void blendFunc(GLenum src, GLenum dst) override;
    void clear(GLbitfield mask) override;
    void clearColor(float r, float g, float b, float a) override;
    void clearStencil(GLint s) override;
    void colorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) override;
    void compileShader(GLuint shader) override;
    GLuint createProgram() override;
    GLuint createShader(GLenum type) override;
    void deleteProgram(GLuint program) override;
    void deleteShader(GLuint shader) override;
    void deleteTextures(GLsizei n, const GLuint* textures) override;
    void disable(GLenum cap) override;
    void disableVertexAttribArray(GLuint index) override;
    void drawArrays(GLenum mode, GLint first, GLsizei count) override;
    void drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) override;
    void enable(GLenum cap) override;
    void enableVertexAttribArray(GLuint index) override;
    void genTextures(GLsizei n, GLuint* textures) override;
    // Returns one pending error and clears it. Several can be pending, so call it until it gives
    // GL_NO_ERROR to empty them.
    GLenum getError() override;
    // data must have room for all values of pname: GL_VIEWPORT and GL_SCISSOR_BOX write four,
    // GL_CURRENT_PROGRAM one.
    void getIntegerv(GLenum pname, GLint* data) override;
    void getProgramiv(GLuint program, GLenum pname, GLint* value) override;
    std::string getProgramInfoLog(GLuint program) override;
    void getShaderiv(GLuint shader, GLenum pname, GLint* value) override;
    std::string getShaderInfoLog(GLuint shader) override;
    std::string getString(GLenum name) override;
    // Gives -1 for a name that is not an active uniform, also for one the linker dropped as
    // unused; the uniform calls ignore that location silently. Ask again after a relink, since
    // locations may change.
    GLint getUniformLocation(GLuint program, const char* name) override;
    void linkProgram(GLuint program) override;
    void pixelStorei(GLenum pname, GLint param) override;
    // Rows run from the bottom up and start on GL_PACK_ALIGNMENT, 4 by default: a row of three RGB
    // pixels is 9 bytes, but the next one begins at byte 12.
    void readPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels) override;
    void scissor(GLint x, GLint y, GLsizei w, GLsizei h) override;
    void shaderSource(GLuint shader, const std::string& source) override;
    void stencilFunc(GLenum func, GLint ref, GLuint mask) override;
    void stencilMask(GLuint mask) override;
    void stencilOp(GLenum fail, GLenum zfail, GLenum zpass) override;
    // ES 2.0 wants internalFormat equal to format and a border of 0. Null pixels only reserve the
    // storage and leave its content undefined.
    void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border, GLenum format,
                    GLenum type, const void* pixels) override;
    void texParameteri(GLenum target, GLenum pname, GLint param) override;
    // The uniform calls write to the program in use, so useProgram() comes first. The values stay
    // with that program until they are set again or it is relinked.
    void uniform1i(GLint loc, GLint v0) override;
    void uniform2i(GLint loc, GLint v0, GLint v1) override;
    void uniform3i(GLint loc, GLint v0, GLint v1, GLint v2) override;
    void uniform4i(GLint loc, GLint v0, GLint v1, GLint v2, GLint v3) override;
    void uniform1f(GLint loc, GLfloat v0) override;
    void uniform2f(GLint loc, GLfloat v0, GLfloat v1) override;
    void uniform3f(GLint loc, GLfloat v0, GLfloat v1, GLfloat v2) override;
    void uniform4f(GLint loc, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) override;
    // ES 2.0 accepts only GL_FALSE for transpose, so value holds column-major matrices of 16
    // floats each.
    void uniformMatrix4fv(GLint loc, GLsizei count, GLboolean transpose, const GLfloat* value) override;
    void useProgram(GLuint program) override;
    void vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                             const void* pointer) override;
    void viewport(GLint x, GLint y, GLsizei w, GLsizei h) override;
    void genFramebuffers(GLsizei n, GLuint* framebuffers) override;
    void deleteFramebuffers(GLsizei n, const GLuint* framebuffers) override;
    void bindFramebuffer(GLenum target, GLuint framebuffer) override;
    void framebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level) override;
    // Ask once the attachments are in place; drawing to an incomplete framebuffer raises
    // GL_INVALID_FRAMEBUFFER_OPERATION.
    GLenum checkFramebufferStatus(GLenum target) override;
    void genRenderbuffers(GLsizei n, GLuint* renderbuffers) override;
    void deleteRenderbuffers(GLsizei n, const GLuint* renderbuffers) override;
    void bindRenderbuffer(GLenum target, GLuint renderbuffer) override;
    void renderbufferStorage(GLenum target, GLenum format, GLsizei w, GLsizei h) override;
    void framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbtarget, GLuint renderbuffer) override;
};

}  // namespace eng
