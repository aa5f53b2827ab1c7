// Partial redraw, the top pass and offscreen targets on real pixels.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/gles2/egl_gl.h"
#include "engine/scene/offscreen_target.h"
#include "scene_fixture.h"

namespace {

const unsigned kRed = 0xFF0000FF;
const unsigned kGreen = 0x00FF00FF;
const unsigned kBlue = 0x0000FFFF;

class RedrawPixels : public ::testing::Test {
protected:
    static constexpr int W = 64, H = 32;
    void SetUp() override {
        std::string error;
        auto gl = eng::EglGl::create(W, H, &error);
        if (!gl) GTEST_SKIP() << "no EGL context: " << error;
        rtest::scratchDir();
        ASSERT_TRUE(m_rig.start(std::move(gl)));
        m_rig.attachView();
    }
    // The pixel at design (x, y), y up.
    unsigned at(const eng::Image& img, int x, int y) { return rtest::pixel(img, x, H - 1 - y); }
    eng::Sprite* placed(eng::Texture* t, float x, float y, int z = 0) {
        eng::Sprite* s = m_rig.sprite(t, x, y, z);
        s->setAnchorPoint(eng::Point(0, 0));
        return s;
    }
    rtest::StageRig m_rig;
};

// A texture changed behind the scene's back (no mark) shows only where a
// dirty rectangle makes the frame redraw it.
TEST_F(RedrawPixels, AnUnmarkedTextureChangeShowsOnlyInsideDirtyRectangles) {
    m_rig.stage().setPartlyDrawEnabled(true);
    eng::Texture* backdrop = m_rig.texture(W, H, kRed);
    placed(backdrop, 0, 0);
    eng::Sprite* mover = placed(m_rig.texture(4, 4, kBlue), 2, 2, 1);
    for (int i = 0; i < 3; ++i) m_rig.frame();
    ASSERT_TRUE(rtest::near(at(*m_rig.readFrame(), 40, 20), kRed));

    backdrop->updateWithImage(rtest::solidImage(W, H, kGreen).get(), GL_NEAREST);
    mover->setPosition(50, 2);
    m_rig.frame();
    auto img = m_rig.readFrame();
    EXPECT_TRUE(rtest::near(at(*img, 3, 3), kGreen));  // the mover's old place
    EXPECT_TRUE(rtest::near(at(*img, 51, 3), kBlue));  // its new place
    EXPECT_TRUE(rtest::near(at(*img, 30, 20), kRed));  // untouched: stale
    EXPECT_TRUE(rtest::near(at(*img, 10, 3), kRed));

    // Off, the next frame is drawn whole.
    m_rig.stage().setPartlyDrawEnabled(false);
    m_rig.frame();
    EXPECT_TRUE(rtest::near(at(*m_rig.readFrame(), 30, 20), kGreen));
}

TEST_F(RedrawPixels, ALiftedNodeCoversALaterSibling) {
    eng::Sprite* low = placed(m_rig.texture(20, 20, kRed), 0, 0, 0);
    placed(m_rig.texture(20, 20, kBlue), 10, 5, 1);
    m_rig.frame();
    EXPECT_TRUE(rtest::near(at(*m_rig.readFrame(), 15, 10), kBlue));
    low->setEnableTop(true);
    for (bool partly : {false, true}) {
        SCOPED_TRACE(partly);
        m_rig.stage().setPartlyDrawEnabled(partly);
        m_rig.frame();
        auto img = m_rig.readFrame();
        EXPECT_TRUE(rtest::near(at(*img, 15, 10), kRed));
        EXPECT_TRUE(rtest::near(at(*img, 25, 20), kBlue));
    }
}

TEST_F(RedrawPixels, AnOffscreenReadbackEqualsTheScreen) {
    placed(m_rig.texture(20, 10, kRed), 4, 2);
    placed(m_rig.texture(8, 16, kGreen), 40, 12, 1);
    m_rig.frame();
    auto screen = m_rig.readFrame();

    eng::OffscreenTarget* target = eng::OffscreenTarget::create(W, H);
    ASSERT_NE(target, nullptr);
    target->beginWithClear(eng::Color4F{0, 0, 0, 1});
    EXPECT_EQ(eng::OffscreenTarget::current(), target);
    EXPECT_TRUE(target->isBegun());
    m_rig.renderer().pushMatrix();
    m_rig.scene()->visit();
    m_rig.renderer().popMatrix();
    target->end();
    EXPECT_EQ(eng::OffscreenTarget::current(), nullptr);
    auto off = eng::Ref<eng::Image>::adopt(new eng::Image());
    ASSERT_TRUE(target->readPixels(*off));
    int differ = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (!rtest::near(rtest::pixel(*off, x, y), rtest::pixel(*screen, x, y))) ++differ;
    EXPECT_EQ(differ, 0);
    EXPECT_TRUE(rtest::near(rtest::pixel(*off, 5, H - 1 - 3), kRed));  // row 0 at the top
}

// A target that keeps to the dirty rectangles changes only inside them, and
// nodes that meet none of them are not drawn into it.
TEST_F(RedrawPixels, AnOffscreenTargetUsingDirtyRectsChangesOnlyTheDirtyPart) {
    m_rig.stage().setPartlyDrawEnabled(true);
    eng::Sprite* wide = placed(m_rig.texture(W, H, kRed), 0, 0);
    eng::Sprite* far = placed(m_rig.texture(4, 4, kGreen), 50, 24, 1);
    m_rig.frame();
    eng::Ref<eng::OffscreenTarget> target(eng::OffscreenTarget::create(W, H));  // lives across frames
    ASSERT_NE(target.get(), nullptr);
    target->beginWithClear(eng::Color4F{0, 0, 1, 1});
    target->end();

    m_rig.stage().setPartlyDrawEnabled(false);  // frees the slots
    m_rig.stage().setPartlyDrawEnabled(true);
    m_rig.frame();
    m_rig.frame();  // the switch's full-window rectangle drawn out
    m_rig.stage().addDirtyRect(eng::Rect(8, 8, 10, 10), 2);
    target->setUsingDirtyRect(true);
    target->begin();
    m_rig.stageRenderer().clearBuffers(false, true);
    m_rig.stageRenderer().drawDirtyRects({eng::Rect(8, 8, 10, 10)});
    EXPECT_TRUE(wide->canDraw());
    EXPECT_FALSE(far->canDraw());  // meets no dirty rectangle
    m_rig.renderer().pushMatrix();
    m_rig.scene()->visit();
    m_rig.renderer().popMatrix();
    target->end();
    EXPECT_TRUE(far->canDraw());  // outside a target the rule does not apply
    auto off = eng::Ref<eng::Image>::adopt(new eng::Image());
    ASSERT_TRUE(target->readPixels(*off));
    EXPECT_TRUE(rtest::near(at(*off, 12, 12), kRed));
    EXPECT_TRUE(rtest::near(at(*off, 30, 20), kBlue));
    EXPECT_TRUE(rtest::near(at(*off, 2, 2), kBlue));
}

}  // namespace
