/*
 * Builds shader programs and writes their uniforms through a cache of last values. The order is
 * sources, attribute bindings, link, then updateUniforms, because bindings take effect at the link
 * and locations exist only after it. Each program remembers the id of the context that made it,
 * and deletion, linking and location look-ups compare that id with the current renderer's before
 * they touch GL names. Sources and bindings are kept so that reload can repeat the whole sequence.
 */
#include "engine/render/gl_program.h"

#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"
#include "engine/render/renderer.h"

namespace eng {

const char* const GlProgram::ATTRIB_NAME_POSITION = "a_position";
const char* const GlProgram::ATTRIB_NAME_COLOR = "a_color";
const char* const GlProgram::ATTRIB_NAME_TEXCOORD = "a_texCoord";
const char* const GlProgram::UNIFORM_MVP = "u_mvp";
const char* const GlProgram::UNIFORM_SAMPLER = "u_texture";

namespace {

// An empty file counts as a failure, just like one that cannot be read.
bool readSource(const std::string& name, std::string& out) {
    FileAccess& fa = FileAccess::shared();
    Bytes bytes;
    if (!fa.readFile(fa.fullPath(name), "rb", false, bytes) || bytes.empty()) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace

GlProgram::~GlProgram() {
    Renderer* r = Renderer::current();
    // GL names are plain numbers, and another context may use the same number for a different
    // program, so deletion happens only in the context that made this one.
    if (r && r->contextId() == m_context) {
        releaseShaders();
        if (m_program) {
            // GL may give a deleted name to a later program. Dropping the renderer's cache first
            // keeps that newcomer from being taken for the program already in use.
            if (r->cachedProgram() == m_program) r->invalidateStateCache();
            r->gl().deleteProgram(m_program);
        }
    }
}

// The test is a plain text search: the word "precision" anywhere in the source, even in a comment,
// leaves it unchanged.
std::string GlProgram::withPrecision(const std::string& fragment) {
    if (fragment.find("precision") != std::string::npos) return fragment;
    const std::string statement = "precision mediump float;\n";
    // "#version" must stay the first line.
    size_t start = fragment.find_first_not_of(" \t\r\n");
    // For "#version 100\nvoid main() {}" the line break is at index 12, so the first 13 characters
    // stay in front, the statement follows and the rest comes after it.
    if (start != std::string::npos && fragment.compare(start, 8, "#version") == 0) {
        size_t eol = fragment.find('\n', start);
        if (eol == std::string::npos) return fragment + "\n" + statement;
        return fragment.substr(0, eol + 1) + statement + fragment.substr(eol + 1);
    }
    return statement + fragment;
}

// Needs a current renderer, which initWithSources checks beforehand. On failure the name is reset
// to 0, so releaseShaders does not delete it a second time.
bool GlProgram::compile(GLuint* shader, GLenum type, const std::string& source) {
    GlApi& gl = Renderer::current()->gl();
    *shader = gl.createShader(type);
    gl.shaderSource(*shader, source);
    gl.compileShader(*shader);
    GLint ok = GL_FALSE;
    gl.getShaderiv(*shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        logLine("[render] Failed to compile %s shader: %s", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
                gl.getShaderInfoLog(*shader).c_str());
        gl.deleteShader(*shader);
        *shader = 0;
        return false;
    }
    return true;
}

void GlProgram::releaseShaders() {
    Renderer* r = Renderer::current();
    // Without the owning context the names are only forgotten, not deleted.
    if (!r || r->contextId() != m_context) {
        m_vertex = m_fragment = 0;
        return;
    }
    if (m_vertex) r->gl().deleteShader(m_vertex);
    if (m_fragment) r->gl().deleteShader(m_fragment);
    m_vertex = m_fragment = 0;
}

bool GlProgram::initWithSources(const std::string& vertex, const std::string& fragment) {
    Renderer* r = Renderer::current();
    if (!r) {
        logLine("[render] Failed to build shader program: no GL context.");
        return false;
    }
    // Stored before compiling, so reload can try the same sources again even after a failed build.
    m_vertexSource = vertex;
    m_fragmentSource = fragment;
    GlApi& gl = r->gl();
    m_context = r->contextId();
    m_linked = false;
    // A new program starts with its own uniform values and locations; old cache entries would
    // suppress writes it needs.
    m_values.clear();
    m_program = gl.createProgram();
    if (!compile(&m_vertex, GL_VERTEX_SHADER, vertex) ||
        !compile(&m_fragment, GL_FRAGMENT_SHADER, withPrecision(fragment))) {
        // Covers a vertex shader that compiled before the fragment shader failed. With m_program
        // back at 0, link and the uniform setters do nothing.
        releaseShaders();
        gl.deleteProgram(m_program);
        m_program = 0;
        return false;
    }
    gl.attachShader(m_program, m_vertex);
    gl.attachShader(m_program, m_fragment);
    return true;
}

bool GlProgram::initWithFiles(const std::string& vertexFile, const std::string& fragmentFile) {
    std::string v, f;
    if (!readSource(vertexFile, v)) {
        logLine("[render] Failed to load shader '%s': cannot read file.", vertexFile.c_str());
        return false;
    }
    if (!readSource(fragmentFile, f)) {
        logLine("[render] Failed to load shader '%s': cannot read file.", fragmentFile.c_str());
        return false;
    }
    return initWithSources(v, f);
}

// Binding a name again replaces its index. Without a program the binding is only recorded, and it
// is reload, not initWithSources, that replays the record. On a linked program a new index waits
// for the next link.
void GlProgram::bindAttribute(const char* name, GLuint index) {
    if (!name) return;
    bool known = false;
    for (auto& a : m_attributes)
        if (a.first == name) {
            a.second = index;
            known = true;
        }
    if (!known) m_attributes.emplace_back(name, index);
    Renderer* r = Renderer::current();
    if (m_program && r && r->contextId() == m_context) r->gl().bindAttribLocation(m_program, index, name);
}

bool GlProgram::link() {
    Renderer* r = Renderer::current();
    if (!m_program || !r || r->contextId() != m_context) return false;
    GlApi& gl = r->gl();
    gl.linkProgram(m_program);
    // The shaders are still attached, so GL only marks them for deletion and frees them along with
    // the program; the linked result does not depend on these names.
    releaseShaders();
    GLint ok = GL_FALSE;
    gl.getProgramiv(m_program, GL_LINK_STATUS, &ok);
    m_linked = ok == GL_TRUE;
    if (!m_linked)
        logLine("[render] Failed to link shader program %u: %s", m_program, gl.getProgramInfoLog(m_program).c_str());
    return m_linked;
}

void GlProgram::updateUniforms() {
    m_mvpLocation = uniformLocation(UNIFORM_MVP);
    m_samplerLocation = uniformLocation(UNIFORM_SAMPLER);
    // A sampler uniform holds a texture unit index, not a texture name, so 0 selects GL_TEXTURE0.
    if (m_samplerLocation != -1) {
        use();
        setUniformLocationWith1i(m_samplerLocation, 0);
    }
}

bool GlProgram::reload() {
    // No vertex source means there is nothing to rebuild from.
    if (m_vertexSource.empty()) return false;
    Renderer* r = Renderer::current();
    if (r && r->contextId() == m_context && m_program) {
        if (r->cachedProgram() == m_program) r->invalidateStateCache();
        releaseShaders();
        r->gl().deleteProgram(m_program);
    }
    m_program = 0;
    // Copies, because initWithSources and bindAttribute write to the members these values come
    // from.
    std::vector<std::pair<std::string, GLuint>> attributes = m_attributes;
    std::string v = m_vertexSource, f = m_fragmentSource;
    if (!initWithSources(v, f)) return false;
    for (auto& a : attributes) bindAttribute(a.first.c_str(), a.second);
    if (!link()) return false;
    updateUniforms();
    return true;
}

void GlProgram::use() {
    if (Renderer* r = Renderer::current()) r->useProgram(m_program);
}

// Sends only the matrix, since the sampler keeps the unit set by updateUniforms. An unchanged
// matrix costs a comparison and no GL call.
void GlProgram::setUniformsForBuiltins() {
    Renderer* r = Renderer::current();
    if (!r || m_mvpLocation == -1) return;
    Mat4 mvp = r->mvp();
    setUniformLocationWithMatrix4fv(m_mvpLocation, mvp.m, 1);
}

GLint GlProgram::uniformLocation(const char* name) const {
    Renderer* r = Renderer::current();
    if (!name || !m_program || !r || r->contextId() != m_context) return -1;
    return r->gl().getUniformLocation(m_program, name);
}

// The value is stored before GL receives it, so a caller that gets true must go on to write it.
// Writing 0.5 twice to location 3 stores {0.5} and returns true, then finds it equal and returns
// false. Uniform values belong to the program object, so the cache stays valid while other
// programs are in use.
bool GlProgram::changed(GLint loc, const std::vector<float>& v) {
    if (loc == -1 || !m_program) return false;
    auto it = m_values.find(loc);
    if (it != m_values.end() && it->second == v) return false;
    m_values[loc] = v;
    return true;
}

// GL writes uniforms into the program in use, so each setter makes this
// program current first (a cached no-op when it already is); the value then
// lands where the cache says it is.
#define GAME_UNIFORM_SETTER(CALL, ...)            \
    do {                                          \
        if (!changed(loc, {__VA_ARGS__})) return; \
        if (Renderer* r = Renderer::current()) {  \
            r->useProgram(m_program);             \
            r->gl().CALL;                         \
        }                                         \
    } while (0)

// Integers become floats only for the cache comparison; GL receives the original integers. The
// return inside the macro leaves the setter itself.
void GlProgram::setUniformLocationWith1i(GLint loc, GLint v0) { GAME_UNIFORM_SETTER(uniform1i(loc, v0), float(v0)); }
void GlProgram::setUniformLocationWith2i(GLint loc, GLint v0, GLint v1) {
    GAME_UNIFORM_SETTER(uniform2i(loc, v0, v1), float(v0), float(v1));
}
void GlProgram::setUniformLocationWith3i(GLint loc, GLint v0, GLint v1, GLint v2) {
    GAME_UNIFORM_SETTER(uniform3i(loc, v0, v1, v2), float(v0), float(v1), float(v2));
}
void GlProgram::setUniformLocationWith4i(GLint loc, GLint v0, GLint v1, GLint v2, GLint v3) {
    GAME_UNIFORM_SETTER(uniform4i(loc, v0, v1, v2, v3), float(v0), float(v1), float(v2), float(v3));
}
void GlProgram::setUniformLocationWith1f(GLint loc, GLfloat v0) { GAME_UNIFORM_SETTER(uniform1f(loc, v0), v0); }
void GlProgram::setUniformLocationWith2f(GLint loc, GLfloat v0, GLfloat v1) {
    GAME_UNIFORM_SETTER(uniform2f(loc, v0, v1), v0, v1);
}
void GlProgram::setUniformLocationWith3f(GLint loc, GLfloat v0, GLfloat v1, GLfloat v2) {
    GAME_UNIFORM_SETTER(uniform3f(loc, v0, v1, v2), v0, v1, v2);
}
void GlProgram::setUniformLocationWith4f(GLint loc, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) {
    GAME_UNIFORM_SETTER(uniform4f(loc, v0, v1, v2, v3), v0, v1, v2, v3);
}

#undef GAME_UNIFORM_SETTER

void GlProgram::setUniformLocationWithMatrix4fv(GLint loc, const GLfloat* matrix, GLsizei count) {
    if (!matrix || count < 1) return;
    // Each matrix is 16 floats, so a count of 2 caches 32 values under the one location.
    std::vector<float> v(matrix, matrix + 16 * count);
    if (!changed(loc, v)) return;
    if (Renderer* r = Renderer::current()) {
        r->useProgram(m_program);
        // GLES 2 accepts only GL_FALSE for transpose, so the matrix must already be in
        // column-major order.
        r->gl().uniformMatrix4fv(loc, count, GL_FALSE, matrix);
    }
}

}  // namespace eng
