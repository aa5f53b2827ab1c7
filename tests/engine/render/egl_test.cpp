#include <gtest/gtest.h>

#include "engine/testing/captures.h"
#include "render_fixture.h"

namespace {

using eng::Quad;
using eng::Ref;
using eng::Texture;
using rtest::pixel;

using RealGl = rtest::EglTest;

const unsigned kBlack = 0x000000FF;

Quad texturedQuad(float x, float y, float w, float h) {
    Quad q;
    q.bl.x = x;
    q.bl.y = y;
    q.bl.u = 0;
    q.bl.v = 1;
    q.br.x = x + w;
    q.br.y = y;
    q.br.u = 1;
    q.br.v = 1;
    q.tl.x = x;
    q.tl.y = y + h;
    q.tl.u = 0;
    q.tl.v = 0;
    q.tr.x = x + w;
    q.tr.y = y + h;
    q.tr.u = 1;
    q.tr.v = 0;
    return q;
}

void drawTexture(eng::Renderer& r, Texture* t, float x, float y, float w, float h) {
    eng::GlProgram* p = r.programs().programForKey(eng::ProgramStore::POSITION_TEXTURE_COLOR);
    p->use();
    p->setUniformsForBuiltins();
    Quad q = texturedQuad(x, y, w, h);
    r.drawQuads(&q, 1, t->name());
}

// Counts pixels of the frame equal (within 2) to `rgba` inside and outside
// the box [x0, x1) x [y0, y1) in design coordinates (origin bottom left).
struct Coverage {
    int inside = 0, outside = 0;
};
Coverage coverage(const eng::Image& img, unsigned rgba, int x0, int y0, int x1, int y1) {
    Coverage c;
    for (int row = 0; row < img.getHeight(); ++row)
        for (int x = 0; x < img.getWidth(); ++x) {
            int y = img.getHeight() - 1 - row;
            bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
            if (rtest::near(pixel(img, x, row), rgba)) (in ? c.inside : c.outside)++;
        }
    return c;
}

// The real driver compiles and links every default program, with the
// engine's attribute locations.
TEST_F(RealGl, DefaultProgramsBuildOnGles) {
    const char* keys[] = {eng::ProgramStore::POSITION_COLOR, eng::ProgramStore::POSITION_TEXTURE,
                          eng::ProgramStore::POSITION_TEXTURE_COLOR,
                          eng::ProgramStore::POSITION_TEXTURE_COLOR_ALPHA_TEST};
    for (const char* key : keys) {
        eng::GlProgram* p = m_renderer->programs().programForKey(key);
        ASSERT_NE(p, nullptr) << key;
        EXPECT_TRUE(p->isLinked()) << key;
        EXPECT_NE(p->mvpLocation(), -1) << key;
        EXPECT_EQ(p->uniformLocation("no_such_uniform"), -1);
    }
    EXPECT_EQ(m_renderer->checkGlError(__FILE__, __func__, __LINE__), GLenum(GL_NO_ERROR));
}

// A textured quad lands exactly on its box in design coordinates, with the
// texture's own colour, and nothing outside it is touched.
TEST_F(RealGl, QuadLandsOnItsPixels) {
    Ref<Texture> t = Ref<Texture>::adopt(new Texture());
    ASSERT_TRUE(t->initWithImage(rtest::solidImage(4, 4, 0xFF2010FF).get()));
    m_renderer->clear(true, false);
    drawTexture(*m_renderer, t.get(), 8, 4, 16, 8);
    Ref<eng::Image> img = frame();
    Coverage c = coverage(*img, 0xFF2010FF, 8, 4, 24, 12);
    EXPECT_EQ(c.inside, 16 * 8);
    EXPECT_EQ(c.outside, 0);
    EXPECT_EQ(pixel(*img, 0, 0), kBlack);
}

// Pixels outside the scissor box stay untouched; inside it the quad draws.
TEST_F(RealGl, ScissorCutsAtTheBox) {
    Ref<Texture> t = Ref<Texture>::adopt(new Texture());
    ASSERT_TRUE(t->initWithImage(rtest::solidImage(2, 2, 0x00FF00FF).get()));
    m_renderer->clear(true, false);
    m_renderer->enableScissor(10, 5, 6, 4);
    drawTexture(*m_renderer, t.get(), 0, 0, 64, 32);
    m_renderer->disableScissor();
    Coverage c = coverage(*frame(), 0x00FF00FF, 10, 5, 16, 9);
    EXPECT_EQ(c.inside, 6 * 4);
    EXPECT_EQ(c.outside, 0);
}

// A texture reloaded after a (simulated) lost context draws the same
// pixels: the old context is destroyed, a new one made, and the
// renderer-initialisation path rebuilds programs and textures.
TEST_F(RealGl, TextureReloadedAfterContextLossDrawsTheSame) {
    Ref<eng::Image> pic = rtest::solidImage(4, 4, 0x3060C0FF);
    pic->mutableData()[0] = 0xFF;  // top-left texel differs
    ASSERT_TRUE(rtest::writePng(m_dir + "pic.png", *pic));
    Texture* t = m_renderer->textures().load("pic.png");
    ASSERT_NE(t, nullptr);
    eng::TexParams nearest;
    nearest.minFilter = nearest.magFilter = GL_NEAREST;
    t->setParams(nearest);
    m_renderer->clear(true, false);
    drawTexture(*m_renderer, t, 0, 0, 16, 16);
    Ref<eng::Image> before = frame();

    std::string error;
    auto lost = eng::EglGl::create(W, H, &error);
    ASSERT_TRUE(lost) << error;
    m_renderer->replaceGl(std::move(lost));
    EXPECT_EQ(m_renderer->restoreContext(), 0);
    m_renderer->clear(true, false);
    drawTexture(*m_renderer, t, 0, 0, 16, 16);
    Ref<eng::Image> after = frame();

    int differing = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) differing += !rtest::near(pixel(*before, x, y), pixel(*after, x, y));
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(pixel(*after, 0, H - 16), 0xFF60C0FFu);  // the odd texel, nearest-filtered
}

// Screenshots are the frame with row 0 at the top, written as PNG.
TEST_F(RealGl, ScreenshotMatchesTheFrame) {
    m_renderer->setClearColor(eng::Color4F{0, 0, 1, 1});
    m_renderer->clear(true, false);
    Ref<Texture> t = Ref<Texture>::adopt(new Texture());
    ASSERT_TRUE(t->initWithImage(rtest::solidImage(1, 1, 0xFF0000FF).get()));
    drawTexture(*m_renderer, t.get(), 0, 24, 8, 8);  // top-left corner on screen
    ASSERT_TRUE(m_renderer->saveScreenshot(m_dir + "shot.png"));
    Ref<eng::Image> shot = Ref<eng::Image>::adopt(new eng::Image());
    ASSERT_TRUE(shot->initWithFile(m_dir + "shot.png"));
    EXPECT_EQ(shot->getWidth(), W);
    EXPECT_EQ(pixel(*shot, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(pixel(*shot, 0, H - 1), 0x0000FFFFu);
}

// The alpha-test program discards texels at or below the threshold (the
// default 0), so transparent texels leave the frame as it was.
TEST_F(RealGl, AlphaTestDiscardsTransparentTexels) {
    Ref<eng::Image> img = rtest::solidImage(2, 1, 0xFFFFFFFF);
    img->mutableData()[4 + 3] = 0;  // right texel fully transparent
    Ref<Texture> t = Ref<Texture>::adopt(new Texture());
    ASSERT_TRUE(t->initWithImage(img.get()));
    eng::TexParams nearest;
    nearest.minFilter = nearest.magFilter = GL_NEAREST;
    t->setParams(nearest);
    m_renderer->setClearColor(eng::Color4F{0, 0, 1, 1});
    m_renderer->clear(true, false);
    m_renderer->blendFunc(GL_ONE, GL_ZERO);
    eng::GlProgram* p = m_renderer->programs().programForKey(eng::ProgramStore::POSITION_TEXTURE_COLOR_ALPHA_TEST);
    p->use();
    p->setUniformsForBuiltins();
    Quad q = texturedQuad(0, 0, 64, 32);
    m_renderer->drawQuads(&q, 1, t->name());
    Ref<eng::Image> f = frame();
    EXPECT_EQ(pixel(*f, 10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(*f, 50, 10), 0x0000FFFFu);
}

}  // namespace
