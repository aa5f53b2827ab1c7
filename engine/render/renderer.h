// The graphics core: the GL view, the matrix stack, the GL state cache and
// the stores of textures, sprite frames and programs.
//
// One Renderer owns one GlApi (a real EGL context or the recording backend).
// It is made current for the thread that draws; textures and programs reach
// GL through `Renderer::current()`.
//
// View: the frame size is the surface in pixels; the design size is the
// coordinate space the game draws in (points), mapped onto the whole frame by
// an orthographic projection with the origin at the bottom left. The content
// scale factor is what callers multiply point boxes by for the scissor.
//
// State cache: the program in use, the blend function, the enabled vertex
// attributes and the texture bound on each unit are remembered so repeated
// requests make no GL call. Anything that changes GL state behind the cache
// (or a new context) must call `invalidateStateCache`.
//
// Lost context: `restoreContext` re-initialises the draw primitives,
// invalidates the state cache, rebuilds the programs and uploads every live
// texture again, in that order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/draw_log.h"
#include "engine/render/frame_store.h"
#include "engine/render/gl_api.h"
#include "engine/render/matrix.h"
#include "engine/render/program_store.h"
#include "engine/render/texture_store.h"

namespace eng {

class Image;

struct Color4B {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
};

// One vertex of a quad as the default programs read it: position, colour,
// texture coordinate.
struct QuadVertex {
    float x = 0, y = 0, z = 0;
    Color4B color;
    float u = 0, v = 0;
};

// Four corners: top left, bottom left, top right, bottom right.
struct Quad {
    QuadVertex tl, bl, tr, br;
};

class Renderer {
public:
    enum VertexAttribFlags : unsigned {
        ATTRIB_FLAG_NONE = 0,
        ATTRIB_FLAG_POSITION = 1,
        ATTRIB_FLAG_COLOR = 2,
        ATTRIB_FLAG_TEXCOORDS = 4,
        ATTRIB_FLAG_POS_COLOR_TEX = 7
    };

    explicit Renderer(std::unique_ptr<GlApi> gl);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    static Renderer* current();
    void makeCurrent();

    // Builds the default programs and sets the GL defaults; false when the
    // default programs cannot be built.
    bool init();

    GlApi& gl() { return *m_gl; }
    // Changes with every new GL context, so GL names of an earlier one are
    // recognised as stale.
    unsigned contextId() const { return m_contextId; }

    // --- view -----------------------------------------------------------
    void setFrameSize(int width, int height);
    int frameWidth() const { return m_frameW; }
    int frameHeight() const { return m_frameH; }
    void setDesignSize(float width, float height);
    float designWidth() const { return m_designW; }
    float designHeight() const { return m_designH; }
    void setContentScaleFactor(float k) { m_contentScale = k > 0 ? k : 1.0f; }
    float contentScaleFactor() const { return m_contentScale; }
    const Mat4& projection() const { return m_projection; }
    // Viewport, projection, blending and clear colour as every frame expects.
    void setGlDefaults();

    // --- matrix stack ---------------------------------------------------
    void pushMatrix();
    // Popping the last matrix is refused (logged) and leaves identity.
    void popMatrix();
    void loadIdentity();
    void multMatrix(const Mat4& m);
    // multMatrix(Mat4::affine(a, b, c, d, tx, ty)), at the cost of the 2D part.
    void multAffine(float a, float b, float c, float d, float tx, float ty) {
        m_stack.back() = m_stack.back().timesAffine(a, b, c, d, tx, ty);
    }
    // pushMatrix() then multAffine(...), writing the new top once.
    void pushAffine(float a, float b, float c, float d, float tx, float ty) {
        const Mat4 top = m_stack.back().timesAffine(a, b, c, d, tx, ty);
        m_stack.push_back(top);
    }
    void loadMatrix(const Mat4& m);
    const Mat4& modelView() const { return m_stack.back(); }
    Mat4 mvp() const { return m_projection * m_stack.back(); }
    std::size_t matrixDepth() const { return m_stack.size(); }

    // --- state cache ----------------------------------------------------
    void useProgram(GLuint program);
    void blendFunc(GLenum src, GLenum dst);
    void enableVertexAttribs(unsigned flags);
    // Binds `texture` on unit `unit` (0-based); 0 unbinds.
    void bindTexture2D(int unit, GLuint texture);
    // Forgets a texture name that is being deleted.
    void forgetTexture(GLuint texture);
    void invalidateStateCache();
    GLuint cachedProgram() const { return m_program; }
    GLuint cachedTexture(int unit) const;

    // Logs "OpenGL error 0x%04X in %s %s %d\n" for a pending GL error and
    // returns it (GL_NO_ERROR when none).
    GLenum checkGlError(const char* file, const char* func, int line);

    // --- drawing --------------------------------------------------------
    void clear(bool color, bool stencil);
    void setClearColor(const Color4F& c);
    // Draws `count` quads with the program in use (its built-ins are set by
    // the caller) and `texture` on unit 0 (0 for none).
    void drawQuads(const Quad* quads, int count, GLuint texture);
    // Fills an axis-aligned rectangle (points, current matrix) with a solid
    // colour through the position-colour program.
    void fillRect(float x, float y, float w, float h, const Color4F& c);
    // Fills a rectangle with opaque black under blend (one, zero): clears the
    // pixels and, with the stencil test on, writes the stencil reference.
    void fillStencilRect(float x, float y, float w, float h);

    // Scissor box in pixels (callers truncate and scale as they need).
    void enableScissor(int x, int y, int w, int h);
    void disableScissor();
    bool scissorEnabled() const { return m_scissor; }
    // Nested clipping: a pushed box is intersected with the box in force (if
    // any) and enabled; popping restores the enclosing box, or switches the
    // test off when none encloses it.
    void pushScissor(int x, int y, int w, int h);
    void popScissor();
    std::size_t scissorDepth() const { return m_scissorStack.size(); }
    void enableStencilTest(bool on);
    void stencilFunc(GLenum func, GLint ref, GLuint mask);
    void stencilOp(GLenum fail, GLenum zfail, GLenum zpass);
    void setClearStencil(GLint value);
    bool hasExtension(const std::string& name);

    void swapBuffers();
    std::uint64_t swapCount() const { return m_swaps; }
    // Wall time spent in the backend's swaps, summed: a swap waits for the
    // frame's drawing to finish, so this is the frame's wait on the GL.
    double swapSeconds() const { return m_swapSeconds; }

    // Reads the whole frame into an image, row 0 at the top.
    bool readFrame(Image& out);
    bool saveScreenshot(const std::string& path);

    // --- context loss ---------------------------------------------------
    // Puts a new GL backend in place of a lost one (the old names are gone).
    void replaceGl(std::unique_ptr<GlApi> gl);
    // The renderer-initialisation path after a context loss. Returns the
    // number of textures that could not be rebuilt.
    int restoreContext();

    TextureStore& textures() { return *m_textures; }
    FrameStore& frames() { return *m_frames; }
    ProgramStore& programs() { return *m_programs; }
    DrawLog& drawLog() { return m_drawLog; }

private:
    void initPrimitives();
    void updateProjection();

    std::unique_ptr<GlApi> m_gl;
    unsigned m_contextId;
    int m_frameW = 0, m_frameH = 0;
    float m_designW = 0, m_designH = 0;
    float m_contentScale = 1.0f;
    Mat4 m_projection;
    std::vector<Mat4> m_stack;

    GLuint m_program = 0;
    bool m_programKnown = false;
    GLenum m_blendSrc = 0, m_blendDst = 0;
    bool m_blendKnown = false;
    unsigned m_attribs = 0;
    bool m_attribsKnown = false;
    static const int UNITS = 8;
    GLuint m_bound[UNITS] = {};
    bool m_boundKnown[UNITS] = {};
    int m_activeUnit = -1;
    bool m_scissor = false;
    struct ScissorBox {
        int x, y, w, h;
    };
    std::vector<ScissorBox> m_scissorStack;
    std::uint64_t m_swaps = 0;
    double m_swapSeconds = 0;

    std::vector<GLushort> m_indices;

    std::unique_ptr<TextureStore> m_textures;
    std::unique_ptr<FrameStore> m_frames;
    std::unique_ptr<ProgramStore> m_programs;
    DrawLog m_drawLog;
};

}  // namespace eng
