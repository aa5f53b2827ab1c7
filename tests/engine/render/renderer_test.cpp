#include <gtest/gtest.h>

#include "engine/testing/captures.h"
#include "render_fixture.h"

namespace {

using eng::DrawLog;
using eng::Mat4;
using eng::Quad;

using RendererRecording = rtest::RecordingTest;

Quad quadAt(float x, float y, float w, float h) {
    Quad q;
    q.bl.x = x;
    q.bl.y = y;
    q.br.x = x + w;
    q.br.y = y;
    q.tl.x = x;
    q.tl.y = y + h;
    q.tr.x = x + w;
    q.tr.y = y + h;
    return q;
}

// The bind cache is per texture unit: binding unit 0 after unit 1 must not
// make the renderer think unit 1 changed (shader sprites bind units 1-3 and
// then the sprite's own texture on unit 0).
TEST_F(RendererRecording, TextureBindCacheIsPerUnit) {
    m_renderer->bindTexture2D(1, 7);
    m_renderer->bindTexture2D(0, 9);
    m_gl->clearCalls();
    m_renderer->bindTexture2D(1, 7);
    m_renderer->bindTexture2D(0, 9);
    EXPECT_EQ(m_gl->countCalls("bindTexture"), 0);
    EXPECT_EQ(m_gl->boundTexture(1), 7u);
    EXPECT_EQ(m_gl->boundTexture(0), 9u);

    m_renderer->bindTexture2D(1, 0);
    EXPECT_EQ(m_gl->boundTexture(1), 0u);
    EXPECT_EQ(m_gl->boundTexture(0), 9u);

    // After an invalidate every request reaches GL again.
    m_renderer->invalidateStateCache();
    m_gl->clearCalls();
    m_renderer->bindTexture2D(0, 9);
    m_renderer->useProgram(m_gl->currentProgram());
    EXPECT_EQ(m_gl->countCalls("bindTexture"), 1);
    EXPECT_EQ(m_gl->countCalls("useProgram"), 1);
}

// Vertex arrays follow each draw's needs, and only the arrays that change
// reach GL: a texture coordinate array left off after a flat fill makes every
// later sprite sample one texel.
TEST_F(RendererRecording, VertexArraysFollowEachRequest) {
    using R = eng::Renderer;
    const unsigned steps[] = {R::ATTRIB_FLAG_POS_COLOR_TEX, R::ATTRIB_FLAG_POSITION | R::ATTRIB_FLAG_COLOR,
                              R::ATTRIB_FLAG_POS_COLOR_TEX, R::ATTRIB_FLAG_POSITION | R::ATTRIB_FLAG_TEXCOORDS,
                              R::ATTRIB_FLAG_NONE,          R::ATTRIB_FLAG_POS_COLOR_TEX,
                              R::ATTRIB_FLAG_POS_COLOR_TEX};
    unsigned previous = 0;
    bool first = true;
    for (unsigned flags : steps) {
        m_gl->clearCalls();
        m_renderer->enableVertexAttribs(flags);
        int changed = 0;
        for (GLuint bit = 0; bit < 3; ++bit) {
            EXPECT_EQ(m_gl->attribEnabled(bit), ((flags >> bit) & 1u) != 0) << "flags " << flags << " array " << bit;
            if (((flags ^ previous) >> bit) & 1u) ++changed;
        }
        if (!first) {
            EXPECT_EQ(m_gl->countCalls("enableVertexAttribArray") + m_gl->countCalls("disableVertexAttribArray"),
                      changed)
                << "flags " << flags;
        }
        previous = flags;
        first = false;
    }
    // After an invalidate every array is set again.
    m_renderer->invalidateStateCache();
    m_gl->clearCalls();
    m_renderer->enableVertexAttribs(R::ATTRIB_FLAG_POS_COLOR_TEX);
    EXPECT_EQ(m_gl->countCalls("enableVertexAttribArray"), 3);
}

// Program and blend state are cached; blend (one, zero) means blending off.
TEST_F(RendererRecording, ProgramAndBlendAreCached) {
    GLuint pc = m_renderer->programs().programForKey(eng::ProgramStore::POSITION_COLOR)->programId();
    m_renderer->useProgram(pc);
    m_gl->clearCalls();
    m_renderer->useProgram(pc);
    m_renderer->blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the default
    EXPECT_EQ(m_gl->calls().size(), 0u);
    m_renderer->blendFunc(GL_ONE, GL_ZERO);
    EXPECT_FALSE(m_gl->isEnabled(GL_BLEND));
    m_renderer->blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(m_gl->isEnabled(GL_BLEND));
    EXPECT_EQ(m_gl->blendSrc(), GLenum(GL_SRC_ALPHA));
}

// The projection maps the design rectangle onto the whole frame, origin at
// the bottom left; pushes and pops nest and an extra pop is harmless.
TEST_F(RendererRecording, ProjectionAndMatrixStack) {
    m_renderer->setDesignSize(320, 160);
    float x = 0, y = 0;
    m_renderer->mvp().apply(0, 0, &x, &y);
    EXPECT_FLOAT_EQ(x, -1.0f);
    EXPECT_FLOAT_EQ(y, -1.0f);
    m_renderer->mvp().apply(320, 160, &x, &y);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 1.0f);

    m_renderer->pushMatrix();
    m_renderer->multMatrix(Mat4::translation(160, 0, 0));
    m_renderer->pushMatrix();
    m_renderer->multMatrix(Mat4::translation(0, 80, 0));
    m_renderer->mvp().apply(0, 0, &x, &y);
    EXPECT_FLOAT_EQ(x, 0.0f);
    EXPECT_FLOAT_EQ(y, 0.0f);
    m_renderer->popMatrix();
    m_renderer->popMatrix();
    EXPECT_EQ(m_renderer->matrixDepth(), 1u);

    eng::testing::LogCapture log;
    m_renderer->popMatrix();
    EXPECT_EQ(m_renderer->matrixDepth(), 1u);
    EXPECT_TRUE(log.contains("underflow"));
}

// The affine shortcut of the matrix stack gives what the full 4x4 product
// with Mat4::affine gives, on a stack top that is a general matrix (a
// projection times a transform chain), for pushes and in-place products.
TEST_F(RendererRecording, AffineProductsMatchTheFullProduct) {
    struct Affine {
        float a, b, c, d, tx, ty;
    };
    const Affine transforms[] = {
        {1, 0, 0, 1, 0, 0},
        {0.5f, 0, 0, 2, 10, -7.25f},
        {0.8660254f, -0.5f, 0.5f, 0.8660254f, 568, 320},
        {1.01f, 0.17f, -0.33f, 0.97f, -3.5f, 1e4f},
        {0, 0, 0, 0, 1, 1},
    };
    Mat4 top = Mat4::ortho(0, 1136, 0, 640, -1024, 1024) * Mat4::translation(3, 4, 5);
    top.m[3] = 0.001f;  // a perspective row, so no entry of the top is trivially zero
    top.m[7] = -0.002f;
    for (const Affine& t : transforms) {
        SCOPED_TRACE(t.a);
        const Mat4 expected = top * Mat4::affine(t.a, t.b, t.c, t.d, t.tx, t.ty);
        m_renderer->loadMatrix(top);
        m_renderer->pushAffine(t.a, t.b, t.c, t.d, t.tx, t.ty);
        const Mat4 pushed = m_renderer->modelView();
        m_renderer->popMatrix();
        m_renderer->multAffine(t.a, t.b, t.c, t.d, t.tx, t.ty);
        const Mat4 multiplied = m_renderer->modelView();
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(pushed.m[i], expected.m[i]) << i;
            EXPECT_EQ(multiplied.m[i], expected.m[i]) << i;
        }
        top = expected;
    }
    EXPECT_EQ(m_renderer->matrixDepth(), 1u);
}

// GL errors are logged in the engine's fixed wording and returned.
TEST_F(RendererRecording, CheckGlErrorLogsFixedText) {
    eng::testing::LogCapture log;
    EXPECT_EQ(m_renderer->checkGlError("stage.cpp", "drawDirtyRects", 1386), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(log.lines().empty());
    m_gl->pushError(GL_INVALID_OPERATION);
    EXPECT_EQ(m_renderer->checkGlError("stage.cpp", "drawDirtyRects", 1386), GLenum(GL_INVALID_OPERATION));
    EXPECT_TRUE(log.contains("OpenGL error 0x0502 in stage.cpp drawDirtyRects 1386"));
}

// Quads are drawn in call order with the texture given for each call, and
// more quads than one 16-bit index buffer holds are split, not truncated.
TEST_F(RendererRecording, QuadsDrawInOrderAndSplitLargeBatches) {
    m_renderer->programs().programForKey(eng::ProgramStore::POSITION_TEXTURE_COLOR)->use();
    Quad a = quadAt(0, 0, 4, 4), b = quadAt(10, 0, 4, 4);
    m_gl->clearCalls();
    m_renderer->drawQuads(&a, 1, 5);
    m_renderer->drawQuads(&b, 1, 6);
    ASSERT_EQ(m_gl->draws().size(), 2u);
    EXPECT_EQ(m_gl->draws()[0].texture0, 5u);
    EXPECT_EQ(m_gl->draws()[1].texture0, 6u);
    EXPECT_FLOAT_EQ(m_gl->draws()[1].positions[0], 10.0f);

    std::vector<Quad> many(20000, a);
    m_gl->clearCalls();
    m_renderer->drawQuads(many.data(), static_cast<int>(many.size()), 5);
    ASSERT_EQ(m_gl->draws().size(), 2u);
    EXPECT_EQ(m_gl->draws()[0].count + m_gl->draws()[1].count, 20000 * 6);
    m_renderer->drawQuads(nullptr, 3, 5);
    m_renderer->drawQuads(&a, 0, 5);
    EXPECT_EQ(m_gl->draws().size(), 2u);
}

// Scissor and stencil steps reach GL and the draw log with their boxes.
TEST_F(RendererRecording, ScissorStencilAndSwapAreLogged) {
    m_renderer->drawLog().setEnabled(true);
    m_renderer->enableScissor(3, 4, 20, 10);
    EXPECT_TRUE(m_gl->isEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(m_gl->scissorBox()[2], 20);
    m_renderer->disableScissor();
    EXPECT_FALSE(m_gl->isEnabled(GL_SCISSOR_TEST));

    m_renderer->enableStencilTest(true);
    m_renderer->stencilFunc(GL_ALWAYS, 1, 0xFF);
    m_renderer->stencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    m_gl->clearCalls();
    m_renderer->fillStencilRect(0, 0, 8, 8);
    ASSERT_EQ(m_gl->draws().size(), 1u);
    EXPECT_FALSE(m_gl->draws()[0].blend);  // (one, zero)
    m_renderer->swapBuffers();

    const auto& e = m_renderer->drawLog().entries();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].kind, DrawLog::Kind::SCISSOR_ON);
    EXPECT_EQ(e[0].box[0], 3);
    EXPECT_EQ(e[0].box[3], 10);
    EXPECT_EQ(e[1].kind, DrawLog::Kind::SCISSOR_OFF);
    EXPECT_EQ(e[2].kind, DrawLog::Kind::STENCIL_FILL);
    EXPECT_EQ(e[3].kind, DrawLog::Kind::SWAP);
    EXPECT_EQ(m_gl->swapCount(), 1);
}

// A long run on the recording backend keeps a bounded log, newest last.
TEST_F(RendererRecording, CallLogStaysBounded) {
    for (std::size_t i = 0; i < eng::RecordingGl::MAX_LOG + 10; ++i) m_gl->clearStencil(static_cast<GLint>(i));
    EXPECT_LE(m_gl->calls().size(), eng::RecordingGl::MAX_LOG);
    EXPECT_EQ(m_gl->calls().back().args, std::to_string(eng::RecordingGl::MAX_LOG + 9));
}

// The extension test matches whole names only.
TEST_F(RendererRecording, ExtensionLookupMatchesWholeNames) {
    m_gl->setExtensions("GL_OES_packed_depth_stencil_x GL_EXT_other");
    EXPECT_FALSE(m_renderer->hasExtension("GL_OES_packed_depth_stencil"));
    m_gl->setExtensions("GL_EXT_other GL_OES_packed_depth_stencil");
    EXPECT_TRUE(m_renderer->hasExtension("GL_OES_packed_depth_stencil"));
    EXPECT_FALSE(m_renderer->hasExtension(""));
}

}  // namespace

#include "engine/render/gl_backend.h"

namespace {

// Backends by name: unknown names and bad sizes give null with a reason;
// "egl" with fallback always gives a backend (EGL or recording).
TEST(GlBackend, ChosenByName) {
    std::string error;
    auto rec = eng::makeGlBackend("recording", 8, 8, false, &error);
    ASSERT_TRUE(rec);
    EXPECT_STREQ(rec->backendName(), "recording");
    EXPECT_FALSE(eng::makeGlBackend("vulkan", 8, 8, true, &error));
    EXPECT_NE(error.find("vulkan"), std::string::npos);
    EXPECT_FALSE(eng::makeGlBackend("recording", 0, 8, true, &error));
    auto any = eng::makeGlBackend("egl", 8, 8, true, &error);
    ASSERT_TRUE(any);
    EXPECT_EQ(any->surfaceWidth(), 8);
}

// A backend a library above registers is found by its name and listed in
// the error for an unknown one; when it cannot start it never falls back,
// fallback or not, and says why.
TEST(GlBackend, RegisteredBackendsNeverFallBack) {
    bool open = true;
    eng::registerGlBackend("screen", [&open](int w, int h, std::string* why) -> std::unique_ptr<eng::GlApi> {
        if (open) return std::make_unique<eng::RecordingGl>(w, h);
        *why = "no display";
        return nullptr;
    });
    std::string error;
    auto gl = eng::makeGlBackend("screen", 12, 6, false, &error);
    ASSERT_TRUE(gl);
    EXPECT_EQ(gl->surfaceHeight(), 6);
    open = false;
    EXPECT_FALSE(eng::makeGlBackend("screen", 12, 6, true, &error));
    EXPECT_EQ(error, "no display");
    EXPECT_FALSE(eng::makeGlBackend("paper", 12, 6, true, &error));
    EXPECT_NE(error.find("screen"), std::string::npos) << error;
    // The built-in names cannot be taken over.
    eng::registerGlBackend("recording", [](int, int, std::string*) { return std::unique_ptr<eng::GlApi>(); });
    EXPECT_TRUE(eng::makeGlBackend("recording", 12, 6, false, &error));
}

}  // namespace
