/*
 * Plays the part of a GL driver without drawing: calls are logged as a name plus printed
 * arguments, and enough state is kept to answer queries. Shaders, programs and textures live in
 * maps keyed by id; bindings, capabilities and vertex pointers are plain members that later calls
 * read. The draw calls meet in recordDraw(), which copies the state of that moment into a Draw, so
 * tests of the output can look at positions, blending and scissor without pixels. Errors go into a
 * queue that getError() empties. As on GL, shaders must be compiled before linking, and linking
 * comes before uniform lookups.
 */
#include "engine/render/headless/recording_gl.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace eng {

namespace {

// Prints numbers for the log with "%g", so whole values show no decimals: {1, 0.5} becomes "1,
// 0.5". Six significant digits are kept.
std::string join(std::initializer_list<double> v) {
    std::string out;
    char buf[32];
    for (double d : v) {
        if (!out.empty()) out += ", ";
        std::snprintf(buf, sizeof buf, "%g", d);
        out += buf;
    }
    return out;
}

std::string hex(unsigned v) {
    char buf[16];
    // Pads to at least four digits and lets wider values grow: GL_BLEND gives 0x0BE2, a full
    // 32-bit mask 0xFFFFFFFF, which still fits the buffer.
    std::snprintf(buf, sizeof buf, "0x%04X", v);
    return buf;
}

// Names declared "uniform <type> <name>[N];" in a GLSL source, in order.
std::vector<std::string> uniformNames(const std::string& src) {
    // Plain text search, no GLSL parser. For "uniform mediump vec4 u_color[4];" the declaration is
    // cut at '[' and the last identifier left is u_color.
    std::vector<std::string> names;
    size_t pos = 0;
    while ((pos = src.find("uniform", pos)) != std::string::npos) {
        // Keeps identifiers that merely end in the keyword, such as my_uniform, from counting; the
        // whitespace test below does the same for longer words such as uniforms.
        bool wordStart = pos == 0 || !(std::isalnum(static_cast<unsigned char>(src[pos - 1])) || src[pos - 1] == '_');
        // Steps over the seven letters of the keyword before any continue, otherwise the next find
        // would hit the same place forever.
        pos += 7;
        if (!wordStart || pos >= src.size() || !std::isspace(static_cast<unsigned char>(src[pos]))) continue;
        // skip precision qualifier and type: take the last identifier before ';'
        size_t end = src.find(';', pos);
        // Without a closing ';' there is no complete declaration here or further on, so the search
        // ends with what was found.
        if (end == std::string::npos) break;
        std::string decl = src.substr(pos, end - pos);
        size_t bracket = decl.find('[');
        if (bracket != std::string::npos) decl.resize(bracket);
        while (!decl.empty() && std::isspace(static_cast<unsigned char>(decl.back()))) decl.pop_back();
        size_t start = decl.size();
        // Walks back over identifier characters; start stops behind the space before the name. If
        // nothing was passed, start equals the size and no name is added.
        while (start > 0 && (std::isalnum(static_cast<unsigned char>(decl[start - 1])) || decl[start - 1] == '_'))
            --start;
        if (start < decl.size()) names.push_back(decl.substr(start));
        pos = end;
    }
    return names;
}

}  // namespace

// Viewport and scissor box begin at the full surface size, as GL sets them when a context first
// becomes current.
RecordingGl::RecordingGl(int width, int height) : m_width(width), m_height(height) {
    m_viewport[2] = width;
    m_viewport[3] = height;
    m_scissorBox[2] = width;
    m_scissorBox[3] = height;
}

void RecordingGl::log(const char* name, const std::string& args) {
    // A full log loses its older half in one go, so the costly erase at the front is rare.
    // callNames() and countCalls() therefore see only the calls still kept.
    if (m_calls.size() >= MAX_LOG) m_calls.erase(m_calls.begin(), m_calls.begin() + static_cast<long>(MAX_LOG / 2));
    m_calls.push_back({name, args});
}

std::vector<std::string> RecordingGl::callNames() const {
    std::vector<std::string> out;
    out.reserve(m_calls.size());
    for (const Call& c : m_calls) out.push_back(c.name);
    return out;
}

int RecordingGl::countCalls(const std::string& name) const {
    int n = 0;
    for (const Call& c : m_calls) n += c.name == name;
    return n;
}

// An out-of-range unit answers 0, the same as a unit with nothing bound.
GLuint RecordingGl::boundTexture(int unit) const { return unit >= 0 && unit < UNITS ? m_bound[unit] : 0; }

// The pointer leads into m_programs, so it must not be kept across deleteProgram() of that id.
// Null means the id is unknown.
const RecordingGl::Program* RecordingGl::program(GLuint id) const {
    auto it = m_programs.find(id);
    return it == m_programs.end() ? nullptr : &it->second;
}

// Goes from name to location and from location to value. Empty means an unknown program, an
// unknown name or a uniform not set since the last link; integer uniforms come back as floats.
std::vector<float> RecordingGl::uniformValue(GLuint program, const std::string& name) const {
    const Program* p = this->program(program);
    if (!p) return {};
    auto u = p->uniforms.find(name);
    if (u == p->uniforms.end()) return {};
    auto v = p->values.find(u->second);
    return v == p->values.end() ? std::vector<float>{} : v->second;
}

// 0 stands for an unknown texture as well as for a parameter that was not set; GL's own defaults
// are not filled in.
int RecordingGl::texParameter(GLuint texture, GLenum pname) const {
    auto it = m_textures.find(texture);
    if (it == m_textures.end()) return 0;
    auto p = it->second.params.find(pname);
    return p == it->second.params.end() ? 0 : p->second;
}

int RecordingGl::textureWidth(GLuint texture) const {
    auto it = m_textures.find(texture);
    return it == m_textures.end() ? 0 : it->second.width;
}

void RecordingGl::swapBuffers() {
    ++m_swaps;
    log("swapBuffers", "");
}

void RecordingGl::activeTexture(GLenum unit) {
    // Logged before the check, so rejected calls appear in the log too. A bad unit leaves the
    // active one as it was.
    log("activeTexture", hex(unit));
    if (unit >= GL_TEXTURE0 && unit < GL_TEXTURE0 + UNITS)
        m_activeUnit = unit - GL_TEXTURE0;
    else
        m_errors.push_back(GL_INVALID_ENUM);
}

void RecordingGl::attachShader(GLuint program, GLuint shader) {
    log("attachShader", join({double(program), double(shader)}));
    auto it = m_programs.find(program);
    // Both ids must exist, otherwise the error is queued and the program stays unchanged. Compile
    // state does not matter yet; linkProgram() looks at it.
    if (it == m_programs.end() || !m_shaders.count(shader)) {
        m_errors.push_back(GL_INVALID_VALUE);
        return;
    }
    it->second.shaders.push_back(shader);
}

void RecordingGl::bindAttribLocation(GLuint program, GLuint index, const char* name) {
    log("bindAttribLocation", join({double(program), double(index)}) + ", " + (name ? name : ""));
    auto it = m_programs.find(program);
    if (it == m_programs.end() || !name) {
        m_errors.push_back(GL_INVALID_VALUE);
        return;
    }
    // A second binding of the same name replaces the first. linkProgram() neither reads nor clears
    // these entries.
    it->second.attributes[name] = index;
}

void RecordingGl::bindTexture(GLenum target, GLuint texture) {
    log("bindTexture", hex(target) + ", " + std::to_string(texture));
    // There is one slot per unit whatever the target is, since target is only logged. 0 unbinds.
    m_bound[m_activeUnit] = texture;
    // GL lets a program bind a name that genTextures() did not hand out, so the record is created
    // on first use.
    if (texture && !m_textures.count(texture)) m_textures[texture];
}

void RecordingGl::blendFunc(GLenum src, GLenum dst) {
    log("blendFunc", hex(src) + ", " + hex(dst));
    m_blendSrc = src;
    m_blendDst = dst;
}

void RecordingGl::clear(GLbitfield mask) { log("clear", hex(mask)); }
void RecordingGl::clearColor(float r, float g, float b, float a) { log("clearColor", join({r, g, b, a})); }
void RecordingGl::clearStencil(GLint s) { log("clearStencil", std::to_string(s)); }
void RecordingGl::colorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    log("colorMask", join({double(r), double(g), double(b), double(a)}));
}

void RecordingGl::compileShader(GLuint shader) {
    log("compileShader", std::to_string(shader));
    auto it = m_shaders.find(shader);
    if (it == m_shaders.end()) {
        m_errors.push_back(GL_INVALID_VALUE);
        return;
    }
    // The source is not examined: m_failCompile alone decides the outcome, which lets a failed
    // compile be produced on demand.
    it->second.compiled = !m_failCompile;
}

GLuint RecordingGl::createProgram() {
    // Programs, shaders and textures draw from one counter, so an id names one object among the
    // three kinds and mixing them up shows as an unknown id.
    GLuint id = m_nextName++;
    log("createProgram", std::to_string(id));
    m_programs[id];
    return id;
}

GLuint RecordingGl::createShader(GLenum type) {
    GLuint id = m_nextName++;
    log("createShader", hex(type));
    m_shaders[id].type = type;
    return id;
}

void RecordingGl::deleteProgram(GLuint program) {
    log("deleteProgram", std::to_string(program));
    m_programs.erase(program);
    // The erased program must not stay current, or later uniform calls and draws would refer to an
    // id that is gone.
    if (m_program == program) m_program = 0;
}

void RecordingGl::deleteShader(GLuint shader) {
    log("deleteShader", std::to_string(shader));
    // Attached shaders stay readable until their program goes, as on GL.
    for (auto& p : m_programs)
        for (GLuint s : p.second.shaders)
            if (s == shader) return;
    m_shaders.erase(shader);
}

void RecordingGl::deleteTextures(GLsizei n, const GLuint* textures) {
    log("deleteTextures", std::to_string(n));
    for (GLsizei i = 0; i < n; ++i) {
        m_textures.erase(textures[i]);
        // A deleted texture is unbound from each unit it sits on, not just the active one, so
        // later draws do not record a dead id.
        for (GLuint& b : m_bound)
            if (b == textures[i]) b = 0;
    }
}

void RecordingGl::disable(GLenum cap) {
    log("disable", hex(cap));
    m_caps.erase(cap);
}

void RecordingGl::disableVertexAttribArray(GLuint index) {
    log("disableVertexAttribArray", std::to_string(index));
    // Eight attribute slots are kept; for a higher index the call is logged and changes nothing.
    if (index < 8) m_attribs[index].enabled = false;
}

// Takes the snapshot for both draw calls. Values are copied, so later state changes leave a
// recorded draw as it was; indices lists the vertices whose positions are wanted.
void RecordingGl::recordDraw(GLenum mode, GLsizei count, const std::vector<int>& indices) {
    Draw d;
    d.mode = mode;
    d.count = count;
    d.program = m_program;
    d.texture0 = m_bound[0];
    d.blend = isEnabled(GL_BLEND);
    d.blendSrc = m_blendSrc;
    d.blendDst = m_blendDst;
    d.scissor = isEnabled(GL_SCISSOR_TEST);
    std::memcpy(d.scissorBox, m_scissorBox, sizeof d.scissorBox);
    const Attrib& a = m_attribs[0];
    // Positions are taken from attribute 0 only, and only if it is enabled and holds floats with
    // at least x and y. Otherwise the draw is recorded with no positions.
    if (a.enabled && a.pointer && a.type == GL_FLOAT && a.size >= 2) {
        // Stride 0 means tightly packed. With size 2 that is 8 bytes, so vertex 3 is read at byte
        // 24.
        GLsizei stride = a.stride ? a.stride : static_cast<GLsizei>(a.size * sizeof(float));
        const unsigned char* base = static_cast<const unsigned char*>(a.pointer);
        for (int i : indices) {
            // The caller's vertex memory is read here, at the draw, so the pointer given to
            // vertexAttribPointer() must still be valid and not be a buffer offset.
            const float* v = reinterpret_cast<const float*>(base + static_cast<size_t>(i) * stride);
            d.positions.push_back(v[0]);
            d.positions.push_back(v[1]);
        }
    }
    // Stays empty if the current program has no u_mvp or it was not set.
    d.mvp = uniformValue(m_program, "u_mvp");
    // Draws carry vertex data, so far fewer are kept than log entries; at the limit of MAX_LOG /
    // 100 the oldest MAX_LOG / 200 go.
    if (m_draws.size() >= MAX_LOG / 100)
        m_draws.erase(m_draws.begin(), m_draws.begin() + static_cast<long>(MAX_LOG / 200));
    m_draws.push_back(std::move(d));
}

void RecordingGl::drawArrays(GLenum mode, GLint first, GLsizei count) {
    log("drawArrays", hex(mode) + ", " + std::to_string(first) + ", " + std::to_string(count));
    std::vector<int> idx;
    // Spells the range out as indices so that both draw calls share recordDraw(): first 4 with
    // count 3 gives 4, 5, 6.
    for (GLsizei i = 0; i < count; ++i) idx.push_back(first + i);
    recordDraw(mode, count, idx);
}

void RecordingGl::drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    log("drawElements", hex(mode) + ", " + std::to_string(count));
    std::vector<int> idx;
    // Only 16-bit indices from client memory are followed. With null or another type the draw is
    // still recorded with its count, but without positions.
    if (indices && type == GL_UNSIGNED_SHORT) {
        const GLushort* s = static_cast<const GLushort*>(indices);
        for (GLsizei i = 0; i < count; ++i) idx.push_back(s[i]);
    }
    recordDraw(mode, count, idx);
}

void RecordingGl::enable(GLenum cap) {
    log("enable", hex(cap));
    m_caps.insert(cap);
}

void RecordingGl::enableVertexAttribArray(GLuint index) {
    log("enableVertexAttribArray", std::to_string(index));
    if (index < 8) m_attribs[index].enabled = true;
}

void RecordingGl::genTextures(GLsizei n, GLuint* textures) {
    log("genTextures", std::to_string(n));
    for (GLsizei i = 0; i < n; ++i) {
        textures[i] = m_nextName++;
        // Creates the record at once, so a fresh texture is known and reports width 0 until
        // texImage2D().
        m_textures[textures[i]];
    }
}

// Oldest error first, one per call. Each failure is queued separately, so two bad calls need two
// reads before GL_NO_ERROR comes back.
GLenum RecordingGl::getError() {
    if (m_errors.empty()) return GL_NO_ERROR;
    GLenum e = m_errors.front();
    m_errors.erase(m_errors.begin());
    return e;
}

void RecordingGl::getIntegerv(GLenum pname, GLint* data) {
    switch (pname) {
        case GL_CURRENT_PROGRAM: data[0] = static_cast<GLint>(m_program); break;
        case GL_TEXTURE_BINDING_2D: data[0] = static_cast<GLint>(m_bound[m_activeUnit]); break;
        case GL_ACTIVE_TEXTURE: data[0] = static_cast<GLint>(GL_TEXTURE0 + m_activeUnit); break;
        // The two boxes write four integers, the other cases one, so data must be sized for the
        // name asked.
        case GL_SCISSOR_BOX: std::memcpy(data, m_scissorBox, sizeof m_scissorBox); break;
        case GL_VIEWPORT: std::memcpy(data, m_viewport, sizeof m_viewport); break;
        case GL_FRAMEBUFFER_BINDING: data[0] = static_cast<GLint>(m_framebuffer); break;
        case GL_STENCIL_BITS: data[0] = 8; break;
        case GL_MAX_TEXTURE_SIZE: data[0] = 4096; break;
        // Names not listed read as 0 instead of leaving the caller's variable unset.
        default: data[0] = 0; break;
    }
}

void RecordingGl::getProgramiv(GLuint program, GLenum pname, GLint* value) {
    const Program* p = this->program(program);
    // An unknown program counts as not linked. Other names, GL_INFO_LOG_LENGTH among them, give 0;
    // the text comes from getProgramInfoLog() directly.
    if (pname == GL_LINK_STATUS)
        *value = p && p->linked ? GL_TRUE : GL_FALSE;
    else
        *value = 0;
}

std::string RecordingGl::getProgramInfoLog(GLuint program) {
    const Program* p = this->program(program);
    return p && !p->linked ? "link failed (recording backend)" : "";
}

void RecordingGl::getShaderiv(GLuint shader, GLenum pname, GLint* value) {
    auto it = m_shaders.find(shader);
    if (pname == GL_COMPILE_STATUS)
        *value = it != m_shaders.end() && it->second.compiled ? GL_TRUE : GL_FALSE;
    else
        *value = 0;
}

std::string RecordingGl::getShaderInfoLog(GLuint shader) {
    auto it = m_shaders.find(shader);
    // The text also appears for a shader that was not compiled yet; an unknown id gives an empty
    // one.
    return it != m_shaders.end() && !it->second.compiled ? "compile failed (recording backend)" : "";
}

std::string RecordingGl::getString(GLenum name) {
    switch (name) {
        case GL_VENDOR: return "game";
        case GL_RENDERER: return "recording";
        case GL_VERSION: return "OpenGL ES 2.0 recording";
        case GL_EXTENSIONS: return m_extensions;
        default: return "";
    }
}

GLint RecordingGl::getUniformLocation(GLuint program, const char* name) {
    log("getUniformLocation", std::to_string(program) + ", " + (name ? name : ""));
    const Program* p = this->program(program);
    // Locations exist only after a successful link, so an unlinked program answers -1 for any
    // name.
    if (!p || !name || !p->linked) return -1;
    auto it = p->uniforms.find(name);
    return it == p->uniforms.end() ? -1 : it->second;
}

// Builds the uniform table from the shader sources. The link succeeds when m_failLink is off, each
// attached shader is compiled, and both a vertex and a fragment shader are among them.
void RecordingGl::linkProgram(GLuint program) {
    log("linkProgram", std::to_string(program));
    auto it = m_programs.find(program);
    if (it == m_programs.end()) {
        m_errors.push_back(GL_INVALID_VALUE);
        return;
    }
    Program& p = it->second;
    bool ok = !m_failLink;
    bool vertex = false, fragment = false;
    // A relink starts over: old locations and values are dropped, so uniforms have to be looked up
    // and set again.
    p.uniforms.clear();
    p.values.clear();
    GLint next = 0;
    for (GLuint s : p.shaders) {
        auto sh = m_shaders.find(s);
        if (sh == m_shaders.end() || !sh->second.compiled) {
            ok = false;
            // The remaining shaders are still scanned after a failure; getUniformLocation() hides
            // their names because linked ends up false.
            continue;
        }
        vertex |= sh->second.type == GL_VERTEX_SHADER;
        fragment |= sh->second.type == GL_FRAGMENT_SHADER;
        // A uniform declared in both shaders shares one location. With u_mvp in the first and
        // u_mvp, u_tex in the second, u_mvp gets 0 and u_tex 1.
        for (const std::string& n : uniformNames(sh->second.source))
            if (!p.uniforms.count(n)) p.uniforms[n] = next++;
    }
    p.linked = ok && vertex && fragment;
}

void RecordingGl::pixelStorei(GLenum pname, GLint param) {
    log("pixelStorei", hex(pname) + ", " + std::to_string(param));
}

void RecordingGl::readPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void* pixels) {
    log("readPixels", join({double(x), double(y), double(w), double(h)}));
    (void)format;
    (void)type;
    // Nothing was drawn, so the answer is zeros at 4 bytes a pixel whatever the format: 2 x 3
    // pixels clear 24 bytes, which the buffer must hold.
    if (pixels && w > 0 && h > 0) std::memset(pixels, 0, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
}

void RecordingGl::scissor(GLint x, GLint y, GLsizei w, GLsizei h) {
    // The box is stored whether or not the scissor test is on; recordDraw() notes both.
    log("scissor", join({double(x), double(y), double(w), double(h)}));
    m_scissorBox[0] = x;
    m_scissorBox[1] = y;
    m_scissorBox[2] = w;
    m_scissorBox[3] = h;
}

void RecordingGl::shaderSource(GLuint shader, const std::string& source) {
    log("shaderSource", std::to_string(shader));
    auto it = m_shaders.find(shader);
    // The text is kept for linkProgram(), which reads the uniforms from it. The log holds only the
    // id.
    if (it != m_shaders.end()) it->second.source = source;
}

void RecordingGl::stencilFunc(GLenum func, GLint ref, GLuint mask) {
    log("stencilFunc", hex(func) + ", " + std::to_string(ref) + ", " + hex(mask));
    m_stencilFunc = func;
    m_stencilRef = ref;
}

void RecordingGl::stencilMask(GLuint mask) { log("stencilMask", hex(mask)); }

void RecordingGl::stencilOp(GLenum fail, GLenum zfail, GLenum zpass) {
    log("stencilOp", hex(fail) + ", " + hex(zfail) + ", " + hex(zpass));
    // Of the three actions only the one for passing both tests is kept; the others appear just in
    // the log.
    m_stencilPass = zpass;
}

void RecordingGl::texImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border,
                             GLenum format, GLenum type, const void* pixels) {
    log("texImage2D", hex(target) + ", " + std::to_string(w) + ", " + std::to_string(h));
    (void)level;
    (void)internalFormat;
    (void)border;
    (void)format;
    (void)type;
    (void)pixels;
    // The upload goes to the texture on the active unit. Only its size is stored and pixels is not
    // read, so null is fine.
    GLuint t = m_bound[m_activeUnit];
    if (!t) {
        m_errors.push_back(GL_INVALID_OPERATION);
        return;
    }
    m_textures[t].width = w;
    m_textures[t].height = h;
}

void RecordingGl::texParameteri(GLenum target, GLenum pname, GLint param) {
    log("texParameteri", hex(target) + ", " + hex(pname) + ", " + hex(static_cast<unsigned>(param)));
    // Parameters belong to the texture, not to the unit, so they stay with it when it is bound
    // elsewhere; texParameter() reads them back.
    GLuint t = m_bound[m_activeUnit];
    if (!t) {
        m_errors.push_back(GL_INVALID_OPERATION);
        return;
    }
    m_textures[t].params[pname] = param;
}

// Common end of the uniform calls: stores the value under its location in the program in use, so
// useProgram() must come first. The location is not checked against the uniform table.
void RecordingGl::setUniform(GLint loc, std::vector<float> v) {
    // Location -1 is silently ignored, as GL does.
    if (loc == -1) return;
    auto it = m_programs.find(m_program);
    if (it == m_programs.end()) {
        m_errors.push_back(GL_INVALID_OPERATION);
        return;
    }
    it->second.values[loc] = std::move(v);
}

void RecordingGl::uniform1i(GLint loc, GLint v0) {
    log("uniform1i", join({double(loc), double(v0)}));
    // Integers are stored as floats to share one value type; a sampler set to unit 1 reads back as
    // 1.0. Whole numbers are exact up to 2^24.
    setUniform(loc, {float(v0)});
}
void RecordingGl::uniform2i(GLint loc, GLint v0, GLint v1) {
    log("uniform2i", join({double(loc), double(v0), double(v1)}));
    setUniform(loc, {float(v0), float(v1)});
}
void RecordingGl::uniform3i(GLint loc, GLint v0, GLint v1, GLint v2) {
    log("uniform3i", join({double(loc), double(v0), double(v1), double(v2)}));
    setUniform(loc, {float(v0), float(v1), float(v2)});
}
void RecordingGl::uniform4i(GLint loc, GLint v0, GLint v1, GLint v2, GLint v3) {
    log("uniform4i", join({double(loc), double(v0), double(v1), double(v2), double(v3)}));
    setUniform(loc, {float(v0), float(v1), float(v2), float(v3)});
}
void RecordingGl::uniform1f(GLint loc, GLfloat v0) {
    log("uniform1f", join({double(loc), v0}));
    setUniform(loc, {v0});
}
void RecordingGl::uniform2f(GLint loc, GLfloat v0, GLfloat v1) {
    log("uniform2f", join({double(loc), v0, v1}));
    setUniform(loc, {v0, v1});
}
void RecordingGl::uniform3f(GLint loc, GLfloat v0, GLfloat v1, GLfloat v2) {
    log("uniform3f", join({double(loc), v0, v1, v2}));
    setUniform(loc, {v0, v1, v2});
}
void RecordingGl::uniform4f(GLint loc, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) {
    log("uniform4f", join({double(loc), v0, v1, v2, v3}));
    setUniform(loc, {v0, v1, v2, v3});
}
void RecordingGl::uniformMatrix4fv(GLint loc, GLsizei count, GLboolean transpose, const GLfloat* value) {
    log("uniformMatrix4fv", join({double(loc), double(count)}));
    (void)transpose;
    if (count < 1 || !value) return;
    // Copies 16 floats per matrix, so count 2 stores 32 in a row and value may be freed
    // afterwards. They are kept in the order given.
    setUniform(loc, std::vector<float>(value, value + 16 * count));
}

void RecordingGl::useProgram(GLuint program) {
    log("useProgram", std::to_string(program));
    // 0 is allowed and means no program. An unknown id leaves the previous one in use.
    if (program && !m_programs.count(program)) {
        m_errors.push_back(GL_INVALID_VALUE);
        return;
    }
    m_program = program;
}

void RecordingGl::vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                      const void* pointer) {
    log("vertexAttribPointer", join({double(index), double(size), double(stride)}));
    (void)normalized;
    if (index >= 8) {
        m_errors.push_back(GL_INVALID_VALUE);
        return;
    }
    m_attribs[index].size = size;
    m_attribs[index].type = type;
    m_attribs[index].stride = stride;
    // Only the address is remembered; recordDraw() follows it later. Enabling is separate, so the
    // order of this call and enableVertexAttribArray() does not matter.
    m_attribs[index].pointer = pointer;
}

void RecordingGl::viewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    log("viewport", join({double(x), double(y), double(w), double(h)}));
    // Kept so that getIntegerv() can hand the box back to code that saves and restores it.
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = w;
    m_viewport[3] = h;
}

void RecordingGl::genFramebuffers(GLsizei n, GLuint* f) {
    // Framebuffers and renderbuffers share this counter, apart from the one for textures, so a
    // number may occur in both series.
    for (GLsizei i = 0; i < n; ++i) f[i] = m_nextObject++;
    log("genFramebuffers", std::to_string(n));
}
void RecordingGl::deleteFramebuffers(GLsizei n, const GLuint* f) {
    for (GLsizei i = 0; i < n; ++i)
        if (f[i] == m_framebuffer) m_framebuffer = 0;
    log("deleteFramebuffers", std::to_string(n));
}
void RecordingGl::bindFramebuffer(GLenum target, GLuint f) {
    m_framebuffer = f;
    log("bindFramebuffer", hex(target) + ", " + std::to_string(f));
}
void RecordingGl::framebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture,
                                       GLint level) {
    // Attachments are logged but not stored, so they have no effect on the reported framebuffer
    // status.
    log("framebufferTexture2D", hex(target) + ", " + hex(attachment) + ", " + hex(textarget) + ", " +
                                    std::to_string(texture) + ", " + std::to_string(level));
}
GLenum RecordingGl::checkFramebufferStatus(GLenum target) {
    log("checkFramebufferStatus", hex(target));
    // The answer is the preset m_fbStatus, so an incomplete framebuffer can be simulated whatever
    // is attached.
    return m_fbStatus;
}
void RecordingGl::genRenderbuffers(GLsizei n, GLuint* r) {
    for (GLsizei i = 0; i < n; ++i) r[i] = m_nextObject++;
    log("genRenderbuffers", std::to_string(n));
}
void RecordingGl::deleteRenderbuffers(GLsizei n, const GLuint*) { log("deleteRenderbuffers", std::to_string(n)); }
void RecordingGl::bindRenderbuffer(GLenum target, GLuint r) {
    // Unlike framebuffers, the bound renderbuffer is not tracked; the log is the only trace of it.
    log("bindRenderbuffer", hex(target) + ", " + std::to_string(r));
}
void RecordingGl::renderbufferStorage(GLenum target, GLenum format, GLsizei w, GLsizei h) {
    log("renderbufferStorage", hex(target) + ", " + hex(format) + ", " + std::to_string(w) + ", " + std::to_string(h));
}
void RecordingGl::framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum rbtarget, GLuint r) {
    log("framebufferRenderbuffer",
        hex(target) + ", " + hex(attachment) + ", " + hex(rbtarget) + ", " + std::to_string(r));
}

}  // namespace eng
