// A GL shader program: two sources, attributes bound by name before the
// link, uniform locations and values.
//
// The engine's vertex attributes are "a_position" (0), "a_color" (1) and
// "a_texCoord" (2). Built-in uniforms, set by `setUniformsForBuiltins`, are
// "u_mvp" (projection x model-view, from the current renderer) and the
// sampler "u_texture" (unit 0). A fragment source without a precision
// statement gets "precision mediump float;" so desktop-style sources compile
// on GLES. An absent uniform has location -1 and writing it does nothing.
// Values are cached per location, so writing the same value twice makes one
// GL call; the cache is dropped whenever the program is rebuilt.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "engine/base/object.h"

namespace eng {

class GlProgram : public Object {
public:
    enum Attribute : GLuint { ATTRIB_POSITION = 0, ATTRIB_COLOR = 1, ATTRIB_TEXCOORD = 2 };
    static const char* const ATTRIB_NAME_POSITION;  // "a_position"
    static const char* const ATTRIB_NAME_COLOR;     // "a_color"
    static const char* const ATTRIB_NAME_TEXCOORD;  // "a_texCoord"
    static const char* const UNIFORM_MVP;           // "u_mvp"
    static const char* const UNIFORM_SAMPLER;       // "u_texture"

    GlProgram() = default;
    ~GlProgram() override;

    // Compiles both shaders into a new program (not linked yet). False, with
    // the compiler's log, when either fails.
    bool initWithSources(const std::string& vertex, const std::string& fragment);
    // Reads both sources through the file utilities, then as above.
    bool initWithFiles(const std::string& vertexFile, const std::string& fragmentFile);
    void bindAttribute(const char* name, GLuint index);
    // Links; the shaders are released afterwards. False with the link log.
    bool link();
    // Looks up the built-in uniform locations again.
    void updateUniforms();
    // Compiles, binds and links again from the kept sources (after a lost
    // context). Locations and the value cache start afresh.
    bool reload();

    void use();
    void setUniformsForBuiltins();
    GLint uniformLocation(const char* name) const;
    GLuint programId() const { return m_program; }
    bool isLinked() const { return m_linked; }
    GLint mvpLocation() const { return m_mvpLocation; }

    void setUniformLocationWith1i(GLint loc, GLint v0);
    void setUniformLocationWith2i(GLint loc, GLint v0, GLint v1);
    void setUniformLocationWith3i(GLint loc, GLint v0, GLint v1, GLint v2);
    void setUniformLocationWith4i(GLint loc, GLint v0, GLint v1, GLint v2, GLint v3);
    void setUniformLocationWith1f(GLint loc, GLfloat v0);
    void setUniformLocationWith2f(GLint loc, GLfloat v0, GLfloat v1);
    void setUniformLocationWith3f(GLint loc, GLfloat v0, GLfloat v1, GLfloat v2);
    void setUniformLocationWith4f(GLint loc, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3);
    void setUniformLocationWithMatrix4fv(GLint loc, const GLfloat* matrix, GLsizei count);

    // The fragment source as handed to GL (with the precision statement).
    static std::string withPrecision(const std::string& fragment);

private:
    bool compile(GLuint* shader, GLenum type, const std::string& source);
    // True when the value differs from the cached one (and stores it).
    bool changed(GLint loc, const std::vector<float>& v);
    void releaseShaders();

    GLuint m_program = 0;
    GLuint m_vertex = 0;
    GLuint m_fragment = 0;
    unsigned m_context = 0;
    bool m_linked = false;
    GLint m_mvpLocation = -1;
    GLint m_samplerLocation = -1;
    std::string m_vertexSource;
    std::string m_fragmentSource;
    std::vector<std::pair<std::string, GLuint>> m_attributes;
    std::map<GLint, std::vector<float>> m_values;
};

}  // namespace eng
