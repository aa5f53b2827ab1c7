/*
 * Passes each call of the interface straight to the GL function of the same name, on whatever
 * context is current in the calling thread. No state, cache or error check sits between the two,
 * so a context has to be current before the first call, and GL errors stay pending in the driver
 * until getError() fetches them. Only the two info logs, getString() and shaderSource() do more
 * than forward: they turn C strings and lengths into std::string or back.
 */
#include "engine/render/gles2/gles2_calls.h"

#include <GLES2/gl2.h>

#include <vector>

namespace eng {

void Gles2Calls::activeTexture(GLenum unit) { glActiveTexture(unit); }
void Gles2Calls::attachShader(GLuint program, GLuint shader) { glAttachShader(program, shader); }
// The binding counts from the next linkProgram() on; a program that is already linked keeps its
// attribute slots until it is linked again.
void Gles2Calls::bindAttribLocation(GLuint program, GLuint index, const char* name) {
    glBindAttribLocation(program, index, name);
}
void Gles2Calls::bindTexture(GLenum target, GLuint texture) { glBindTexture(target, texture); }
void Gles2Calls::blendFunc(GLenum src, GLenum dst) { glBlendFunc(src, dst); }
void Gles2Calls::clear(GLbitfield mask) { glClear(mask); }
void Gles2Calls::clearColor(float r, float g, float b, float a) { glClearColor(r, g, b, a); }
void Gles2Calls::clearStencil(GLint s) { glClearStencil(s); }
void Gles2Calls::colorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) { glColorMask(r, g, b, a); }
void Gles2Calls::compileShader(GLuint shader) { glCompileShader(shader); }
GLuint Gles2Calls::createProgram() { return glCreateProgram(); }
GLuint Gles2Calls::createShader(GLenum type) { return glCreateShader(type); }
void Gles2Calls::deleteProgram(GLuint program) { glDeleteProgram(program); }
void Gles2Calls::deleteShader(GLuint shader) { glDeleteShader(shader); }
void Gles2Calls::deleteTextures(GLsizei n, const GLuint* textures) { glDeleteTextures(n, textures); }
void Gles2Calls::disable(GLenum cap) { glDisable(cap); }
void Gles2Calls::disableVertexAttribArray(GLuint index) { glDisableVertexAttribArray(index); }
void Gles2Calls::drawArrays(GLenum mode, GLint first, GLsizei count) { glDrawArrays(mode, first, count); }
// With a buffer bound to GL_ELEMENT_ARRAY_BUFFER, GL takes indices as a byte offset into it; with
// none bound it is a client address.
void Gles2Calls::drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    glDrawElements(mode, count, type, indices);
}
void Gles2Calls::enable(GLenum cap) { glEnable(cap); }
void Gles2Calls::enableVertexAttribArray(GLuint index) { glEnableVertexAttribArray(index); }
void Gles2Calls::genTextures(GLsizei n, GLuint* textures) { glGenTextures(n, textures); }
GLenum Gles2Calls::getError() { return glGetError(); }
void Gles2Calls::getIntegerv(GLenum pname, GLint* data) { glGetIntegerv(pname, data); }
void Gles2Calls::getProgramiv(GLuint program, GLenum pname, GLint* value) { glGetProgramiv(program, pname, value); }
// Asks for the length first and then fetches the text. A program GL does not know leaves len at
// its initial 0, so the result is empty and the error waits for getError().
std::string Gles2Calls::getProgramInfoLog(GLuint program) {
    GLint len = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
    if (len <= 0) return {};
    // The reported length already counts the closing NUL: a log of 20 characters gives 21 and a
    // buffer of 22. The spare zeroed byte keeps the text terminated even if all len bytes are
    // filled.
    std::vector<char> buf(static_cast<size_t>(len) + 1, '\0');
    glGetProgramInfoLog(program, len, nullptr, buf.data());
    // The string is built up to the first NUL, so the unused tail of the buffer is not carried
    // along.
    return buf.data();
}
void Gles2Calls::getShaderiv(GLuint shader, GLenum pname, GLint* value) { glGetShaderiv(shader, pname, value); }
std::string Gles2Calls::getShaderInfoLog(GLuint shader) {
    GLint len = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    // GL reports 0 when the shader has no log, and then there is nothing to fetch.
    if (len <= 0) return {};
    std::vector<char> buf(static_cast<size_t>(len) + 1, '\0');
    glGetShaderInfoLog(shader, len, nullptr, buf.data());
    return buf.data();
}
std::string Gles2Calls::getString(GLenum name) {
    // glGetString gives null on an error such as an unknown name. Building a std::string from null
    // is undefined, hence the switch to an empty text.
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}
GLint Gles2Calls::getUniformLocation(GLuint program, const char* name) { return glGetUniformLocation(program, name); }
void Gles2Calls::linkProgram(GLuint program) { glLinkProgram(program); }
void Gles2Calls::pixelStorei(GLenum pname, GLint param) { glPixelStorei(pname, param); }
void Gles2Calls::readPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels) {
    glReadPixels(x, y, w, h, format, type, pixels);
}
void Gles2Calls::scissor(GLint x, GLint y, GLsizei w, GLsizei h) { glScissor(x, y, w, h); }
void Gles2Calls::shaderSource(GLuint shader, const std::string& source) {
    const char* text = source.c_str();
    // With an explicit length GL does not search for a closing NUL. It copies the text during the
    // call, so source need not outlive it.
    GLint len = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &len);
}
void Gles2Calls::stencilFunc(GLenum func, GLint ref, GLuint mask) { glStencilFunc(func, ref, mask); }
void Gles2Calls::stencilMask(GLuint mask) { glStencilMask(mask); }
void Gles2Calls::stencilOp(GLenum fail, GLenum zfail, GLenum zpass) { glStencilOp(fail, zfail, zpass); }
void Gles2Calls::texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border,
                            GLenum format, GLenum type, const void* pixels) {
    glTexImage2D(target, level, internalFormat, w, h, border, format, type, pixels);
}
void Gles2Calls::texParameteri(GLenum target, GLenum pname, GLint param) { glTexParameteri(target, pname, param); }
void Gles2Calls::uniform1i(GLint loc, GLint v0) { glUniform1i(loc, v0); }
void Gles2Calls::uniform2i(GLint loc, GLint v0, GLint v1) { glUniform2i(loc, v0, v1); }
void Gles2Calls::uniform3i(GLint loc, GLint v0, GLint v1, GLint v2) { glUniform3i(loc, v0, v1, v2); }
void Gles2Calls::uniform4i(GLint loc, GLint v0, GLint v1, GLint v2, GLint v3) { glUniform4i(loc, v0, v1, v2, v3); }
void Gles2Calls::uniform1f(GLint loc, GLfloat v0) { glUniform1f(loc, v0); }
void Gles2Calls::uniform2f(GLint loc, GLfloat v0, GLfloat v1) { glUniform2f(loc, v0, v1); }
void Gles2Calls::uniform3f(GLint loc, GLfloat v0, GLfloat v1, GLfloat v2) { glUniform3f(loc, v0, v1, v2); }
void Gles2Calls::uniform4f(GLint loc, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) {
    glUniform4f(loc, v0, v1, v2, v3);
}
void Gles2Calls::uniformMatrix4fv(GLint loc, GLsizei count, GLboolean transpose, const GLfloat* value) {
    glUniformMatrix4fv(loc, count, transpose, value);
}
void Gles2Calls::useProgram(GLuint program) { glUseProgram(program); }
void Gles2Calls::vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                     const void* pointer) {
    // Only the address is stored here. When no array buffer is bound, the vertices are read at
    // draw time, so the caller's memory must live until the draw.
    glVertexAttribPointer(index, size, type, normalized, stride, pointer);
}
void Gles2Calls::viewport(GLint x, GLint y, GLsizei w, GLsizei h) { glViewport(x, y, w, h); }
void Gles2Calls::genFramebuffers(GLsizei n, GLuint* f) { glGenFramebuffers(n, f); }
void Gles2Calls::deleteFramebuffers(GLsizei n, const GLuint* f) { glDeleteFramebuffers(n, f); }
void Gles2Calls::bindFramebuffer(GLenum target, GLuint f) { glBindFramebuffer(target, f); }
void Gles2Calls::framebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level) {
    glFramebufferTexture2D(target, attachment, textarget, texture, level);
}
GLenum Gles2Calls::checkFramebufferStatus(GLenum target) { return glCheckFramebufferStatus(target); }
void Gles2Calls::genRenderbuffers(GLsizei n, GLuint* r) { glGenRenderbuffers(n, r); }
void Gles2Calls::deleteRenderbuffers(GLsizei n, const GLuint* r) { glDeleteRenderbuffers(n, r); }
void Gles2Calls::bindRenderbuffer(GLenum target, GLuint r) { glBindRenderbuffer(target, r); }
void Gles2Calls::renderbufferStorage(GLenum target, GLenum format, GLsizei w, GLsizei h) {
    glRenderbufferStorage(target, format, w, h);
}
void Gles2Calls::framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbtarget, GLuint r) {
    glFramebufferRenderbuffer(target, attachment, rbtarget, r);
}

}  // namespace eng
