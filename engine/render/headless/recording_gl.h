// A GL backend that draws nothing and remembers everything.
//
// RecordingGl hands out texture, shader and program names, keeps the state a
// test wants to query (current program, the texture bound on each unit,
// uniform values per program, blend, scissor, stencil, enabled capabilities)
// and logs every call by name in order. Uniform locations come from the
// `uniform` declarations of the attached shader sources, so a name that the
// shaders do not declare reads -1 as on a real driver. Tests can make
// compiles or links fail, queue GL errors and set the extension string.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/render/gl_api.h"

namespace eng {

class RecordingGl : public GlApi {
public:
    struct Call {
        std::string name;  // entry point without "gl", e.g. "bindTexture"
        std::string args;  // the arguments as text, comma separated
    };
    // One draw call with the state it used.
    struct Draw {
        GLenum mode = 0;
        GLsizei count = 0;
        GLuint program = 0;
        GLuint texture0 = 0;  // texture on unit 0
        GLenum blendSrc = 0, blendDst = 0;
        bool blend = false;
        bool scissor = false;
        GLint scissorBox[4] = {0, 0, 0, 0};
        // Positions of the drawn vertices (attribute 0, x and y), in drawing
        // order, when attribute 0 is an enabled client float array.
        std::vector<float> positions;
        std::vector<float> mvp;  // the program's "u_mvp" value at the draw, if any
    };
    struct Program {
        std::vector<GLuint> shaders;
        std::map<std::string, GLuint> attributes;  // bound before the link
        std::map<std::string, GLint> uniforms;     // name -> location (after link)
        std::map<GLint, std::vector<float>> values;
        bool linked = false;
    };

    RecordingGl(int width = 1136, int height = 640);

    // The call and draw logs keep at most this many entries; past it the
    // older half is dropped, so a long headless run does not grow without end.
    static constexpr std::size_t MAX_LOG = 200000;

    // Test controls.
    void setExtensions(const std::string& ext) { m_extensions = ext; }
    // The framebuffer status the next checks answer (complete by default).
    void setFramebufferStatus(GLenum status) { m_fbStatus = status; }
    GLuint boundFramebuffer() const { return m_framebuffer; }
    void setFailCompile(bool fail) { m_failCompile = fail; }
    void setFailLink(bool fail) { m_failLink = fail; }
    void pushError(GLenum err) { m_errors.push_back(err); }

    // Queries.
    const std::vector<Call>& calls() const { return m_calls; }
    std::vector<std::string> callNames() const;
    int countCalls(const std::string& name) const;
    void clearCalls() {
        m_calls.clear();
        m_draws.clear();
    }
    const std::vector<Draw>& draws() const { return m_draws; }
    GLuint currentProgram() const { return m_program; }
    GLuint boundTexture(int unit) const;
    bool attribEnabled(GLuint index) const { return index < 8 && m_attribs[index].enabled; }
    int activeUnit() const { return static_cast<int>(m_activeUnit); }
    bool isEnabled(GLenum cap) const { return m_caps.count(cap) != 0; }
    GLenum blendSrc() const { return m_blendSrc; }
    GLenum blendDst() const { return m_blendDst; }
    const GLint* scissorBox() const { return m_scissorBox; }
    GLenum stencilFuncValue() const { return m_stencilFunc; }
    GLint stencilRef() const { return m_stencilRef; }
    GLenum stencilPassOp() const { return m_stencilPass; }
    const Program* program(GLuint id) const;
    // The value last written to `name` in `program`; empty when never set.
    std::vector<float> uniformValue(GLuint program, const std::string& name) const;
    int liveTextures() const { return static_cast<int>(m_textures.size()); }
    int texParameter(GLuint texture, GLenum pname) const;
    int textureWidth(GLuint texture) const;
    int swapCount() const { return m_swaps; }

    const char* backendName() const override { return "recording"; }
    int surfaceWidth() const override { return m_width; }
    int surfaceHeight() const override { return m_height; }
    void swapBuffers() override;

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
    GLenum getError() override;
    void getIntegerv(GLenum pname, GLint* data) override;
    void getProgramiv(GLuint program, GLenum pname, GLint* value) override;
    std::string getProgramInfoLog(GLuint program) override;
    void getShaderiv(GLuint shader, GLenum pname, GLint* value) override;
    std::string getShaderInfoLog(GLuint shader) override;
    std::string getString(GLenum name) override;
    GLint getUniformLocation(GLuint program, const char* name) override;
    void linkProgram(GLuint program) override;
    void pixelStorei(GLenum pname, GLint param) override;
    void readPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels) override;
    void scissor(GLint x, GLint y, GLsizei w, GLsizei h) override;
    void shaderSource(GLuint shader, const std::string& source) override;
    void stencilFunc(GLenum func, GLint ref, GLuint mask) override;
    void stencilMask(GLuint mask) override;
    void stencilOp(GLenum fail, GLenum zfail, GLenum zpass) override;
    void texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border, GLenum format,
                    GLenum type, const void* pixels) override;
    void texParameteri(GLenum target, GLenum pname, GLint param) override;
    void uniform1i(GLint loc, GLint v0) override;
    void uniform2i(GLint loc, GLint v0, GLint v1) override;
    void uniform3i(GLint loc, GLint v0, GLint v1, GLint v2) override;
    void uniform4i(GLint loc, GLint v0, GLint v1, GLint v2, GLint v3) override;
    void uniform1f(GLint loc, GLfloat v0) override;
    void uniform2f(GLint loc, GLfloat v0, GLfloat v1) override;
    void uniform3f(GLint loc, GLfloat v0, GLfloat v1, GLfloat v2) override;
    void uniform4f(GLint loc, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) override;
    void uniformMatrix4fv(GLint loc, GLsizei count, GLboolean transpose, const GLfloat* value) override;
    void useProgram(GLuint program) override;
    void vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                             const void* pointer) override;
    void viewport(GLint x, GLint y, GLsizei w, GLsizei h) override;
    void genFramebuffers(GLsizei n, GLuint* framebuffers) override;
    void deleteFramebuffers(GLsizei n, const GLuint* framebuffers) override;
    void bindFramebuffer(GLenum target, GLuint framebuffer) override;
    void framebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level) override;
    GLenum checkFramebufferStatus(GLenum target) override;
    void genRenderbuffers(GLsizei n, GLuint* renderbuffers) override;
    void deleteRenderbuffers(GLsizei n, const GLuint* renderbuffers) override;
    void bindRenderbuffer(GLenum target, GLuint renderbuffer) override;
    void renderbufferStorage(GLenum target, GLenum format, GLsizei w, GLsizei h) override;
    void framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbtarget, GLuint renderbuffer) override;

private:
    struct Shader {
        GLenum type = 0;
        std::string source;
        bool compiled = false;
    };
    struct TextureState {
        int width = 0, height = 0;
        std::map<GLenum, int> params;
    };
    struct Attrib {
        bool enabled = false;
        GLint size = 0;
        GLenum type = 0;
        GLsizei stride = 0;
        const void* pointer = nullptr;
    };
    static const int UNITS = 8;

    void log(const char* name, const std::string& args);
    void setUniform(GLint loc, std::vector<float> v);
    void recordDraw(GLenum mode, GLsizei count, const std::vector<int>& indices);

    int m_width, m_height;
    std::vector<Call> m_calls;
    GLenum m_fbStatus = GL_FRAMEBUFFER_COMPLETE;
    GLuint m_framebuffer = 0;
    GLuint m_nextObject = 1000;
    std::vector<Draw> m_draws;
    std::vector<GLenum> m_errors;
    std::string m_extensions = "GL_OES_packed_depth_stencil GL_OES_texture_npot";
    bool m_failCompile = false;
    bool m_failLink = false;
    GLuint m_nextName = 1;
    std::map<GLuint, Shader> m_shaders;
    std::map<GLuint, Program> m_programs;
    std::map<GLuint, TextureState> m_textures;
    GLuint m_program = 0;
    GLenum m_activeUnit = 0;
    GLuint m_bound[UNITS] = {};
    Attrib m_attribs[8];
    std::set<GLenum> m_caps;
    GLenum m_blendSrc = GL_ONE, m_blendDst = GL_ZERO;
    GLint m_scissorBox[4] = {0, 0, 0, 0};
    GLint m_viewport[4] = {0, 0, 0, 0};
    GLenum m_stencilFunc = GL_ALWAYS, m_stencilPass = GL_KEEP;
    GLint m_stencilRef = 0;
    int m_swaps = 0;
};

}  // namespace eng
