#include <gtest/gtest.h>

#include "engine/render/gles2/egl_gl.h"
#include "scene_fixture.h"

namespace {

using eng::Point;
using eng::Sprite;
using rtest::Box;
using rtest::coverageOf;

const unsigned kRed = 0xFF0000FF;
const unsigned kGreen = 0x00FF00FF;

class SpritePixels : public ::testing::Test {
protected:
    static constexpr int W = 64, H = 32;
    void SetUp() override {
        std::string error;
        auto gl = eng::EglGl::create(W, H, &error);
        if (!gl) GTEST_SKIP() << "no EGL context: " << error;
        rtest::scratchDir();
        ASSERT_TRUE(m_rig.start(std::move(gl)));
    }
    rtest::StageRig m_rig;
};

// A sprite lands where its position and anchor put it: the anchor point of
// the content sits on the position.
TEST_F(SpritePixels, PositionAndAnchorPlaceTheSprite) {
    struct Case {
        float x, y, ax, ay;
        Box box;
    } cases[] = {
        {20, 10, 0.0f, 0.0f, {20, 10, 28, 18}},
        {20, 10, 0.5f, 0.5f, {16, 6, 24, 14}},
        {20, 10, 1.0f, 1.0f, {12, 2, 20, 10}},
        {60, 28, 0.0f, 0.0f, {60, 28, 64, 32}},  // cut at the frame's edge
    };
    eng::Texture* red = m_rig.texture(8, 8, kRed);
    for (const Case& c : cases) {
        Sprite* s = m_rig.sprite(red, c.x, c.y);
        s->setAnchorPoint(Point(c.ax, c.ay));
        m_rig.frame();
        rtest::Coverage cov = coverageOf(*m_rig.readFrame(), kRed, c.box);
        EXPECT_EQ(cov.inside, (c.box.x1 - c.box.x0) * (c.box.y1 - c.box.y0)) << c.x << "," << c.ax;
        EXPECT_EQ(cov.outside, 0) << c.x << "," << c.ax;
        s->removeFromParent();
    }
}

// Higher z draws on top, equal z keeps arrival order, and an invisible
// sprite (or one under an invisible parent) draws nothing.
TEST_F(SpritePixels, ZOrderAndVisibilityDecideWhatIsOnTop) {
    eng::Texture* red = m_rig.texture(8, 8, kRed);
    eng::Texture* green = m_rig.texture(8, 8, kGreen);
    Sprite* r = m_rig.sprite(red, 20, 16, 1);
    Sprite* g = m_rig.sprite(green, 20, 16, 0);
    m_rig.frame();
    EXPECT_EQ(rtest::pixel(*m_rig.readFrame(), 20, 15), kRed);

    m_rig.scene()->reorderChild(g, 2);
    m_rig.frame();
    EXPECT_EQ(rtest::pixel(*m_rig.readFrame(), 20, 15), kGreen);

    m_rig.scene()->reorderChild(r, 2);  // equal z: the later arrival wins
    m_rig.frame();
    EXPECT_EQ(rtest::pixel(*m_rig.readFrame(), 20, 15), kRed);

    r->setVisible(false);
    m_rig.frame();
    EXPECT_EQ(rtest::pixel(*m_rig.readFrame(), 20, 15), kGreen);

    eng::Node* holder = eng::Node::create();
    g->retain();
    g->removeFromParent(false);
    holder->addChild(g);
    g->release();
    m_rig.scene()->addChild(holder);
    holder->setVisible(false);
    m_rig.frame();
    EXPECT_EQ(rtest::pixel(*m_rig.readFrame(), 20, 15), 0x000000FFu);
}

// Rotation and scale turn the content box as expected around the anchor.
TEST_F(SpritePixels, RotatedAndScaledSpritesCoverTheirBox) {
    struct Case {
        float rotation, sx, sy;
        Box box;
    } cases[] = {
        {90, 1, 1, {30, 8, 34, 24}},     // 16x4 stood on end around (32, 16)
        {0, 0.5f, 2, {28, 12, 36, 20}},  // 8x8 after scale
        {180, 1, 1, {24, 14, 40, 18}},
    };
    eng::Texture* red = m_rig.texture(16, 4, kRed);
    for (const Case& c : cases) {
        Sprite* s = m_rig.sprite(red, 32, 16);
        s->setRotation(c.rotation);
        s->setScaleX(c.sx);
        s->setScaleY(c.sy);
        m_rig.frame();
        rtest::Coverage cov = coverageOf(*m_rig.readFrame(), kRed, c.box);
        EXPECT_EQ(cov.inside, (c.box.x1 - c.box.x0) * (c.box.y1 - c.box.y0)) << c.rotation << " " << c.sx;
        EXPECT_EQ(cov.outside, 0) << c.rotation << " " << c.sx;
        s->removeFromParent();
    }
}

// A flipped sprite mirrors its texture: the left texel shows on the right.
TEST_F(SpritePixels, FlipMirrorsTheTexture) {
    eng::Texture* t = m_rig.texture(2, 1, kRed);
    {
        auto img = rtest::solidImage(2, 1, kRed);
        img->mutableData()[4] = 0x00;
        img->mutableData()[5] = 0xFF;  // right texel green
        t->updateWithImage(img.get(), GL_NEAREST);
    }
    Sprite* s = m_rig.sprite(t, 0, 0);
    s->setAnchorPoint(Point(0, 0));
    s->setScale(8);
    m_rig.frame();
    EXPECT_EQ(rtest::pixel(*m_rig.readFrame(), 2, H - 2), kRed);
    s->setFlipX(true);
    m_rig.frame();
    EXPECT_EQ(rtest::pixel(*m_rig.readFrame(), 2, H - 2), kGreen);
    EXPECT_EQ(rtest::pixel(*m_rig.readFrame(), 14, H - 2), kRed);
}

// After a lost context the stage's renderer hook rebuilds everything and
// the same scene draws the same frame.
TEST_F(SpritePixels, SceneDrawsTheSameAfterContextLoss) {
    ASSERT_TRUE(
        rtest::writePng(eng::FileAccess::shared().resourceRoot() + "/a.png", *rtest::solidImage(8, 8, 0x2040C0FF)));
    Sprite* s = Sprite::create("a.png");
    ASSERT_NE(s, nullptr);
    s->setPosition(10, 10);
    s->setRotation(30);
    m_rig.scene()->addChild(s);
    m_rig.frame();
    eng::Ref<eng::Image> before = m_rig.readFrame();

    std::string error;
    auto fresh = eng::EglGl::create(W, H, &error);
    ASSERT_TRUE(fresh) << error;
    m_rig.renderer().replaceGl(std::move(fresh));
    m_rig.stageRenderer().restoreContext();
    m_rig.frame();
    eng::Ref<eng::Image> after = m_rig.readFrame();
    int differing = 0, lit = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            differing += !rtest::near(rtest::pixel(*before, x, y), rtest::pixel(*after, x, y));
            lit += rtest::pixel(*after, x, y) != 0x000000FFu;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 40);
}

// The start logo of the bundled demo data, drawn whole at the centre and
// saved as a screenshot, matches the image file.
TEST(LogoScreenshot, SavedFrameMatchesTheLogo) {
    std::string demo = rtest::sourceDir() + "/demo/";
    eng::Ref<eng::Image> logo = eng::Ref<eng::Image>::adopt(new eng::Image());
    ASSERT_TRUE(logo->initWithFile(demo + "logo.png"));
    const int w = logo->getWidth() + 32, h = logo->getHeight() + 16;
    std::string error;
    auto gl = eng::EglGl::create(w, h, &error);
    if (!gl) GTEST_SKIP() << "no EGL context: " << error;
    std::string dir = rtest::scratchDir();
    rtest::StageRig rig;
    ASSERT_TRUE(rig.start(std::move(gl)));
    eng::FileAccess::shared().setResourceRoot(demo);
    Sprite* s = Sprite::create("logo.png");
    ASSERT_NE(s, nullptr);
    s->setPosition(w / 2.0f, h / 2.0f);
    rig.scene()->addChild(s);
    rig.frame();
    ASSERT_TRUE(rig.renderer().saveScreenshot(dir + "logo_shot.png"));

    eng::Ref<eng::Image> shot = eng::Ref<eng::Image>::adopt(new eng::Image());
    ASSERT_TRUE(shot->initWithFile(dir + "logo_shot.png"));
    int bad = 0;
    for (int y = 0; y < logo->getHeight(); ++y)
        for (int x = 0; x < logo->getWidth(); ++x)
            bad += !rtest::near(rtest::pixel(*shot, x + 16, y + 8), rtest::pixel(*logo, x, y));
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(rtest::pixel(*shot, 0, 0), 0x000000FFu);
}

}  // namespace
