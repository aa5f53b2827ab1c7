/*
 * Turns draw requests into GL calls, with a state cache in between that drops requests GL already
 * satisfies. The constructor sets up the view, the matrix stack, the index table and the stores;
 * init() then needs a live context to build programs and set the GL defaults. Drawing goes through
 * the cached setters, then to client-memory vertex arrays, and ends in swapBuffers(). After a
 * context loss, replaceGl() must come before restoreContext(), which refills the new context. A
 * global pointer names the current renderer, through which other classes reach GL.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>

#include "engine/base/diagnostics.h"
#include "engine/render/image.h"

namespace eng {

namespace {
Renderer* g_current = nullptr;
// Counts up for each renderer built and each backend replaced, so a new context gets a new id.
unsigned g_nextContext = 1;
// Quads per draw call: the 16-bit index buffer addresses 65536 vertices.
const int MAX_QUADS_PER_DRAW = 16384;
}  // namespace

Renderer::Renderer(std::unique_ptr<GlApi> gl) : m_gl(std::move(gl)), m_contextId(g_nextContext++) {
    // The stack holds at least one matrix from here on; the other matrix methods call back()
    // without checking.
    m_stack.push_back(Mat4::identity());
    m_projection = Mat4::identity();
    m_frameW = m_gl->surfaceWidth();
    m_frameH = m_gl->surfaceHeight();
    // Until setDesignSize() is called, one design point equals one surface pixel.
    m_designW = static_cast<float>(m_frameW);
    m_designH = static_cast<float>(m_frameH);
    m_textures = std::make_unique<TextureStore>();
    // The frame store holds on to the texture store passed here, so it is created after it and
    // destroyed before it.
    m_frames = std::make_unique<FrameStore>(*m_textures);
    m_programs = std::make_unique<ProgramStore>();
    updateProjection();
    initPrimitives();
    // Only the first renderer becomes current by being built; a later one needs makeCurrent() or
    // init().
    if (!g_current) g_current = this;
}

Renderer::~Renderer() {
    Renderer* previous = g_current;
    g_current = this;  // stores release their GL objects in this context
    m_frames.reset();
    m_textures.reset();
    m_programs.reset();
    // Another renderer that was current before the destructor ran becomes current again; if it was
    // this one, nothing is current.
    g_current = previous == this ? nullptr : previous;
}

Renderer* Renderer::current() { return g_current; }

void Renderer::makeCurrent() { g_current = this; }

bool Renderer::init() {
    makeCurrent();
    bool ok = m_programs->loadDefaultPrograms();
    setGlDefaults();
    // Partial redraw needs the stencil buffer; say at start-up whether it can.
    logLine("[render] stencil buffer for partial redraw: %s",
            hasExtension("GL_OES_packed_depth_stencil") ? "supported" : "not supported");
    return ok;
}

// With a design size of 480 by 320, the point (480, 320) lands on clip position (1, 1) and (0, 0)
// on (-1, -1). Depth 0 lies midway between the planes.
void Renderer::updateProjection() {
    float w = m_designW > 0 ? m_designW : 1.0f;
    float h = m_designH > 0 ? m_designH : 1.0f;
    m_projection = Mat4::ortho(0, w, 0, h, -1024.0f, 1024.0f);
}

// Changes pixels only: the projection keeps the design size, so the same points stretch over the
// new frame. Sizes of zero or less are ignored.
void Renderer::setFrameSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    m_frameW = width;
    m_frameH = height;
    m_gl->viewport(0, 0, width, height);
}

void Renderer::setDesignSize(float width, float height) {
    if (width <= 0 || height <= 0) return;
    m_designW = width;
    m_designH = height;
    updateProjection();
}

void Renderer::setGlDefaults() {
    // Forgetting the cache first makes the blendFunc() below reach GL even if the cached pair is
    // already the same.
    invalidateStateCache();
    m_gl->viewport(0, 0, m_frameW, m_frameH);
    m_gl->enable(GL_BLEND);
    // A source factor of one expects colours already multiplied by their alpha.
    blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_gl->disable(GL_DEPTH_TEST);
    m_gl->disable(GL_SCISSOR_TEST);
    m_scissor = false;
    m_gl->clearColor(0, 0, 0, 1);
}

void Renderer::pushMatrix() { m_stack.push_back(m_stack.back()); }

void Renderer::popMatrix() {
    // The last matrix is reset rather than removed, which keeps the stack from becoming empty.
    if (m_stack.size() <= 1) {
        logLine("[render] Matrix stack underflow: pop without push.");
        m_stack.back() = Mat4::identity();
        return;
    }
    m_stack.pop_back();
}

void Renderer::loadIdentity() { m_stack.back() = Mat4::identity(); }
// The new matrix goes on the right, so it acts on points before the transforms already on the
// stack, as a child's local transform must.
void Renderer::multMatrix(const Mat4& m) { m_stack.back() = m_stack.back() * m; }
void Renderer::loadMatrix(const Mat4& m) { m_stack.back() = m; }

void Renderer::useProgram(GLuint program) {
    if (m_programKnown && m_program == program) return;
    m_gl->useProgram(program);
    m_program = program;
    m_programKnown = true;
}

// The pair (one, zero) simply overwrites the target, so blending is switched off instead. Any
// other pair switches it on again, because the previous pair may have been that one.
void Renderer::blendFunc(GLenum src, GLenum dst) {
    if (m_blendKnown && m_blendSrc == src && m_blendDst == dst) return;
    if (src == GL_ONE && dst == GL_ZERO) {
        m_gl->disable(GL_BLEND);
    } else {
        m_gl->enable(GL_BLEND);
        m_gl->blendFunc(src, dst);
    }
    m_blendSrc = src;
    m_blendDst = dst;
    m_blendKnown = true;
}

void Renderer::enableVertexAttribs(unsigned flags) {
    // Masks rather than per-bit bools: gcc 12 at -O2 folded the bool
    // comparison into a test of the old bit alone, so an array that had to be
    // switched on stayed off in optimised builds.
    const unsigned want = flags & 7u;
    // Only differing bits cause calls: going from 3 to 7 gives 3 ^ 7 = 4, so just array 2 is
    // enabled. With an unknown state all three are set.
    const unsigned change = m_attribsKnown ? (want ^ m_attribs) : 7u;
    for (GLuint bit = 0; bit < 3; ++bit) {
        const unsigned mask = 1u << bit;
        if (!(change & mask)) continue;
        if (want & mask)
            m_gl->enableVertexAttribArray(bit);
        else
            m_gl->disableVertexAttribArray(bit);
    }
    m_attribs = want;
    m_attribsKnown = true;
}

// The active unit changes only when a bind is really needed; after a cache hit, GL's active unit
// may be a different one.
void Renderer::bindTexture2D(int unit, GLuint texture) {
    if (unit < 0 || unit >= UNITS) return;
    if (m_boundKnown[unit] && m_bound[unit] == texture) return;
    if (m_activeUnit != unit) {
        m_gl->activeTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        m_activeUnit = unit;
    }
    m_gl->bindTexture(GL_TEXTURE_2D, texture);
    m_bound[unit] = texture;
    m_boundKnown[unit] = true;
}

// GL may hand out a deleted name again. Without this, a new texture with that name would look
// already bound and its bind would be skipped.
void Renderer::forgetTexture(GLuint texture) {
    for (int u = 0; u < UNITS; ++u)
        if (m_bound[u] == texture) m_boundKnown[u] = false;
}

// Returns 0 for an unbound unit, an unknown binding and a unit out of range alike.
GLuint Renderer::cachedTexture(int unit) const {
    return unit >= 0 && unit < UNITS && m_boundKnown[unit] ? m_bound[unit] : 0;
}

void Renderer::invalidateStateCache() {
    m_programKnown = false;
    m_program = 0;
    m_blendKnown = false;
    m_attribsKnown = false;
    for (int u = 0; u < UNITS; ++u) {
        m_boundKnown[u] = false;
        m_bound[u] = 0;
    }
    // No unit matches -1, so the next bind selects its unit explicitly.
    m_activeUnit = -1;
}

GLenum Renderer::checkGlError(const char* file, const char* func, int line) {
    GLenum err = m_gl->getError();
    if (err != GL_NO_ERROR)
        logLine("OpenGL error 0x%04X in %s %s %d\n", static_cast<unsigned>(err), file ? file : "", func ? func : "",
                line);
    return err;
}

void Renderer::clear(bool color, bool stencil) {
    GLbitfield mask = (color ? GL_COLOR_BUFFER_BIT : 0u) | (stencil ? GL_STENCIL_BUFFER_BIT : 0u);
    if (mask) m_gl->clear(mask);
}

void Renderer::setClearColor(const Color4F& c) { m_gl->clearColor(c.r, c.g, c.b, c.a); }

// Fills the index table in memory without any GL call. Quad 1 has base 4 and gets 4, 5, 6, 6, 5,
// 7; the last quad ends at 65535, the largest value a GLushort holds.
void Renderer::initPrimitives() {
    m_indices.resize(static_cast<size_t>(MAX_QUADS_PER_DRAW) * 6);
    for (int i = 0; i < MAX_QUADS_PER_DRAW; ++i) {
        GLushort base = static_cast<GLushort>(i * 4);
        GLushort* q = &m_indices[static_cast<size_t>(i) * 6];
        // tl, bl, tr and tr, bl, br (vertex order of Quad)
        q[0] = base;
        q[1] = static_cast<GLushort>(base + 1);
        q[2] = static_cast<GLushort>(base + 2);
        q[3] = static_cast<GLushort>(base + 2);
        q[4] = static_cast<GLushort>(base + 1);
        q[5] = static_cast<GLushort>(base + 3);
    }
}

void Renderer::drawQuads(const Quad* quads, int count, GLuint texture) {
    if (!quads || count <= 0) return;
    bindTexture2D(0, texture);
    enableVertexAttribs(ATTRIB_FLAG_POS_COLOR_TEX);
    // Large batches are split: 20000 quads become draws of 16384 and 3616. The attribute pointers
    // move to the first quad of each part, so the indices can start from 0 again.
    for (int first = 0; first < count; first += MAX_QUADS_PER_DRAW) {
        int n = std::min(MAX_QUADS_PER_DRAW, count - first);
        const unsigned char* base = reinterpret_cast<const unsigned char*>(quads + first);
        const GLsizei stride = sizeof(QuadVertex);
        m_gl->vertexAttribPointer(GlProgram::ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, stride,
                                  base + offsetof(QuadVertex, x));
        // Normalised, so a colour byte of 255 reaches the shader as 1.0.
        m_gl->vertexAttribPointer(GlProgram::ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                  base + offsetof(QuadVertex, color));
        m_gl->vertexAttribPointer(GlProgram::ATTRIB_TEXCOORD, 2, GL_FLOAT, GL_FALSE, stride,
                                  base + offsetof(QuadVertex, u));
        m_gl->drawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_SHORT, m_indices.data());
    }
}

void Renderer::fillRect(float x, float y, float w, float h, const Color4F& c) {
    GlProgram* p = m_programs->programForKey(ProgramStore::POSITION_COLOR);
    if (!p) return;
    // The program must be in use before its uniforms are set, since GL writes uniforms to the
    // program in use.
    p->use();
    p->setUniformsForBuiltins();
    // Strip order: the two corners at y, then the two at y + h. GL fills in z = 0 and w = 1 for
    // two-component positions.
    const float pos[8] = {x, y, x + w, y, x, y + h, x + w, y + h};
    const float col[16] = {c.r, c.g, c.b, c.a, c.r, c.g, c.b, c.a, c.r, c.g, c.b, c.a, c.r, c.g, c.b, c.a};
    enableVertexAttribs(ATTRIB_FLAG_POSITION | ATTRIB_FLAG_COLOR);
    m_gl->vertexAttribPointer(GlProgram::ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, pos);
    m_gl->vertexAttribPointer(GlProgram::ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, col);
    m_gl->drawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void Renderer::fillStencilRect(float x, float y, float w, float h) {
    // This blend setting stays in force afterwards, so whoever draws next must choose its own.
    blendFunc(GL_ONE, GL_ZERO);
    fillRect(x, y, w, h, Color4F{0, 0, 0, 1});
    m_drawLog.add(DrawLog::Kind::STENCIL_FILL, "", static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                  static_cast<int>(h));
}

void Renderer::enableScissor(int x, int y, int w, int h) {
    if (!m_scissor) m_gl->enable(GL_SCISSOR_TEST);
    m_scissor = true;
    // GL rejects negative sizes with an error, so they become 0, which clips everything.
    m_gl->scissor(x, y, w < 0 ? 0 : w, h < 0 ? 0 : h);
    m_drawLog.add(DrawLog::Kind::SCISSOR_ON, "", x, y, w, h);
}

void Renderer::disableScissor() {
    m_gl->disable(GL_SCISSOR_TEST);
    m_scissor = false;
    m_drawLog.add(DrawLog::Kind::SCISSOR_OFF);
}

// Pushing (80, 50, 50, 20) inside (0, 0, 100, 100) gives x from 80 to min(130, 100), so the box in
// force is (80, 50, 20, 20). Boxes that do not overlap end with a zero width or height and clip
// everything.
void Renderer::pushScissor(int x, int y, int w, int h) {
    ScissorBox b{x, y, w < 0 ? 0 : w, h < 0 ? 0 : h};
    if (!m_scissorStack.empty()) {
        const ScissorBox& o = m_scissorStack.back();
        const int x0 = std::max(b.x, o.x), y0 = std::max(b.y, o.y);
        const int x1 = std::min(b.x + b.w, o.x + o.w), y1 = std::min(b.y + b.h, o.y + o.h);
        b = ScissorBox{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    // The intersected box is stored, so the top entry already accounts for every enclosing box.
    m_scissorStack.push_back(b);
    enableScissor(b.x, b.y, b.w, b.h);
}

void Renderer::popScissor() {
    if (m_scissorStack.empty()) return;
    m_scissorStack.pop_back();
    if (m_scissorStack.empty()) {
        disableScissor();
        return;
    }
    const ScissorBox& o = m_scissorStack.back();
    enableScissor(o.x, o.y, o.w, o.h);
}

void Renderer::enableStencilTest(bool on) {
    if (on)
        m_gl->enable(GL_STENCIL_TEST);
    else
        m_gl->disable(GL_STENCIL_TEST);
}

void Renderer::stencilFunc(GLenum func, GLint ref, GLuint mask) { m_gl->stencilFunc(func, ref, mask); }
void Renderer::stencilOp(GLenum fail, GLenum zfail, GLenum zpass) { m_gl->stencilOp(fail, zfail, zpass); }
void Renderer::setClearStencil(GLint value) { m_gl->clearStencil(value); }

bool Renderer::hasExtension(const std::string& name) {
    if (name.empty()) return false;
    // The added spaces make the search match whole names only, not the beginning of a longer
    // extension name.
    std::string all = " " + m_gl->getString(GL_EXTENSIONS) + " ";
    return all.find(" " + name + " ") != std::string::npos;
}

void Renderer::swapBuffers() {
    // A steady clock keeps the sum right when the system time is changed.
    const auto start = std::chrono::steady_clock::now();
    m_gl->swapBuffers();
    m_swapSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++m_swaps;
    m_drawLog.add(DrawLog::Kind::SWAP);
}

// Call it before swapBuffers(): the back buffer's content is not guaranteed after a swap.
bool Renderer::readFrame(Image& out) {
    int w = m_frameW, h = m_frameH;
    if (w <= 0 || h <= 0) return false;
    size_t rowBytes = static_cast<size_t>(w) * 4;
    std::vector<unsigned char> px(rowBytes * static_cast<size_t>(h));
    m_gl->pixelStorei(GL_PACK_ALIGNMENT, 1);
    m_gl->readPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL rows start at the bottom; images start at the top.
    std::vector<unsigned char> flipped(px.size());
    // In a frame 3 rows high, image row 0 is copied from GL row 2.
    for (int y = 0; y < h; ++y)
        std::memcpy(&flipped[static_cast<size_t>(y) * rowBytes], &px[static_cast<size_t>(h - 1 - y) * rowBytes],
                    rowBytes);
    return out.initWithRawData(flipped.data(), w, h, true);
}

bool Renderer::saveScreenshot(const std::string& path) {
    Ref<Image> image = Ref<Image>::adopt(new Image());
    if (!readFrame(*image)) return false;
    return image->saveToFile(path);
}

// Swaps the backend and takes over its surface size, but rebuilds nothing: programs and textures
// keep names of the old context until restoreContext() runs. A null backend leaves everything as
// it was.
void Renderer::replaceGl(std::unique_ptr<GlApi> gl) {
    if (!gl) return;
    m_gl = std::move(gl);
    m_contextId = g_nextContext++;
    m_frameW = m_gl->surfaceWidth();
    m_frameH = m_gl->surfaceHeight();
    invalidateStateCache();
}

int Renderer::restoreContext() {
    // Comes first because the rebuilding below reaches GL through current().
    makeCurrent();
    initPrimitives();
    invalidateStateCache();
    // Every program of the store is rebuilt, not only the defaults: a program
    // a game loaded from files would otherwise keep a name of the lost context.
    m_programs->reloadAll();
    int failed = TextureRegistry::reloadAll();
    // Runs last so that the cache is dropped once more after the uploads. The count returned
    // covers textures only; program failures are just logged.
    setGlDefaults();
    return failed;
}

}  // namespace eng
