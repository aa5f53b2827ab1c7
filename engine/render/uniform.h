// Named uniform values that write themselves into a program.
//
// A uniform object belongs to whoever made it (a shader sprite) and is not
// reference counted. Its location is looked up on the first write and kept;
// a name the program lacks stays at -1 and is looked up again on every
// write, which then does nothing (GL ignores location -1). The values are
// public: owners write them directly.
#pragma once

#include <type_traits>

#include <GLES2/gl2.h>

#include "engine/render/gl_program.h"

namespace eng {

class CCUniform {
public:
    explicit CCUniform(const char* uniformName) : name(uniformName) {}
    virtual ~CCUniform() = default;
    CCUniform(const CCUniform&) = delete;
    CCUniform& operator=(const CCUniform&) = delete;

    // Finds the location while it is -1; true when it is known.
    bool getLocationFromProgram(GlProgram* program) {
        if (location == -1 && program) location = program->uniformLocation(name);
        return location != -1;
    }
    virtual void setToProgram(GlProgram* program) = 0;

    const char* name;  // not owned: a text that lives for the whole run
    GLint location = -1;
};

// One uniform kind: N values of T, written with the matching program call.
template <class T, int N>
class CCUniformValues : public CCUniform {
public:
    explicit CCUniformValues(const char* uniformName) : CCUniform(uniformName) {}
    template <class... V>
    CCUniformValues(const char* uniformName, V... values) : CCUniform(uniformName), v{static_cast<T>(values)...} {}

    void setToProgram(GlProgram* program) override {
        getLocationFromProgram(program);
        if (!program) return;
        if constexpr (std::is_same_v<T, GLint>) {
            if constexpr (N == 1) program->setUniformLocationWith1i(location, v[0]);
            if constexpr (N == 2) program->setUniformLocationWith2i(location, v[0], v[1]);
            if constexpr (N == 3) program->setUniformLocationWith3i(location, v[0], v[1], v[2]);
            if constexpr (N == 4) program->setUniformLocationWith4i(location, v[0], v[1], v[2], v[3]);
        } else {
            if constexpr (N == 1) program->setUniformLocationWith1f(location, v[0]);
            if constexpr (N == 2) program->setUniformLocationWith2f(location, v[0], v[1]);
            if constexpr (N == 3) program->setUniformLocationWith3f(location, v[0], v[1], v[2]);
            if constexpr (N == 4) program->setUniformLocationWith4f(location, v[0], v[1], v[2], v[3]);
        }
    }

    T v[N] = {};
};

using CCUniform1i = CCUniformValues<GLint, 1>;
using CCUniform2i = CCUniformValues<GLint, 2>;
using CCUniform3i = CCUniformValues<GLint, 3>;
using CCUniform4i = CCUniformValues<GLint, 4>;
using CCUniform1f = CCUniformValues<GLfloat, 1>;
using CCUniform2f = CCUniformValues<GLfloat, 2>;
using CCUniform3f = CCUniformValues<GLfloat, 3>;
using CCUniform4f = CCUniformValues<GLfloat, 4>;

}  // namespace eng
