// The image widget's progress modes and the engine's radial progress timer
// on the real GL path.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/gles2/egl_gl.h"
#include "engine/scene/progress_node.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/ui/windows/ui_fixture.h"
#include "ui/widgets/ui_texture.h"

namespace {

const int kW = 200, kH = 100;
// Each colour keeps its first image byte in the top eight bits, so the fill loop shifts by 24, 16,
// 8 and 0; 0x0000FFFF becomes the bytes 0, 0, 255, 255.
const unsigned kStripe[4] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFF00FF};

class UITexturePixels : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto gl = eng::EglGl::create(kW, kH, &error);
        ASSERT_TRUE(gl) << "no EGL context: " << error;
        ASSERT_TRUE(m_stage.start(std::move(gl)));
        m_stage.rig().frame();
        // 100 x 20, four stripes of 25 in four colours.
        eng::Ref<eng::Image> img = rtest::solidImage(100, 20, 0);
        unsigned char* p = img->mutableData();
        // Whole-number division picks the stripe: columns 50 to 74 give 2, and 99 gives 3, the
        // last valid index.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 100; ++x)
                for (int k = 0; k < 4; ++k)
                    p[(y * 100 + x) * 4 + k] = static_cast<unsigned char>(kStripe[x / 25] >> (24 - 8 * k));
        img->saveToFile(m_stage.dir() + "stripes.png");
        m_window = CUIInterface::create();
        m_window->SetDesignSize(eng::Size(kW, kH));
        m_stage.scene()->addChild(m_window);
    }
    // Takes y counted up from the bottom, as the widgets are placed, and turns it into the image's
    // row; y = 50 reads row 49 of 100.
    unsigned at(const eng::Image& img, int x, int y) { return rtest::pixel(img, x, kH - 1 - y); }
    uitest::UIStage m_stage;
    CUIInterface* m_window = nullptr;
};

// Mode 0 at 0.5 shows the first and the last quarter side by side; mode 1 at
// 0.25 the first quarter only.
TEST_F(UITexturePixels, ProgressModesShowTheirColumns) {
    struct Case {
        int type;
        float p;
        int columns;  // quarters shown, from the left
        unsigned colour[2];
    };
    // At 0.5 mode 0 has 50 of the 100 columns to show, 25 from each end, so the second quarter on
    // screen carries the last stripe.
    const Case cases[] = {{0, 0.5f, 2, {kStripe[0], kStripe[3]}}, {1, 0.25f, 1, {kStripe[0], 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto* t =
            static_cast<CUITexture*>(uitest::addWidget(m_window, UI_NODE_TEXTURE, -1, eng::Rect(50, 40, 100, 20)));
        t->SetTextrue("stripes.png", true, false);
        t->SetProgressType(c.type);
        t->SetProgress(c.p);
        m_stage.rig().frame();
        eng::Ref<eng::Image> img = m_stage.rig().readFrame();
        const unsigned bg = at(*img, 2, 2);
        for (int q = 0; q < 4; ++q) {
            const unsigned want = q < c.columns ? c.colour[q] : bg;
            // The samples fall at x = 62, 87, 112 and 137, about halfway into each quarter and at
            // half the widget's height, clear of any blending at the edges.
            EXPECT_TRUE(rtest::near(at(*img, 50 + q * 25 + 12, 50), want)) << "quarter " << q;
        }
        // The next case uses the same rectangle, so a widget left here would still show in the
        // frame it reads.
        m_window->RemoveUINode(t->tag(), false);
    }
}

// A radial timer at 25 % fills the top-right quadrant of its sprite.
TEST_F(UITexturePixels, RadialProgressFillsOneQuadrant) {
    eng::Ref<eng::Image> white = rtest::solidImage(40, 40, 0xFFFFFFFF);
    white->saveToFile(m_stage.dir() + "white.png");
    eng::Sprite* s = eng::Sprite::create("white.png");
    ASSERT_NE(s, nullptr);
    eng::ProgressNode* p = eng::ProgressNode::create(s);
    p->setPosition(100, 50);
    p->setPercentage(25);
    m_stage.scene()->addChild(p);
    m_stage.rig().frame();
    eng::Ref<eng::Image> img = m_stage.rig().readFrame();
    const unsigned bg = at(*img, 2, 2);
    // The four samples lie 10 px from (100, 50) on both axes, one in each 20 x 20 quadrant.
    EXPECT_TRUE(rtest::near(at(*img, 110, 60), 0xFFFFFFFF));
    for (auto [x, y] : {std::pair{90, 60}, {90, 40}, {110, 40}})
        EXPECT_TRUE(rtest::near(at(*img, x, y), bg)) << x << "," << y;
}

}  // namespace
