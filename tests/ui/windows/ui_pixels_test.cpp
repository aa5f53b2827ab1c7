#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/gles2/egl_gl.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/ui/windows/ui_fixture.h"
#include "ui/widgets/ui_texture.h"

namespace {

using uitest::addWidget;

const int kW = 270, kH = 160;

// Windows on the real GL path: widgets land on their docked pixels under a
// scaled root, and clipping nests.
class UIPixels : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto gl = eng::EglGl::create(kW, kH, &error);
        ASSERT_TRUE(gl) << "no EGL context: " << error;
        ASSERT_TRUE(m_stage.start(std::move(gl)));
        m_stage.rig().frame();  // the stage's first frame, before any texture is made
    }
    // The colour at design point (x, y), y up.
    unsigned at(const eng::Image& img, float x, float y) {
        return rtest::pixel(img, static_cast<int>(std::lround(x)), kH - 1 - static_cast<int>(std::lround(y)));
    }
    CUIInterface* windowUnder(float scale) {
        eng::Layer* root = eng::Layer::create();
        root->setScale(scale);
        root->setAnchorPoint(eng::Point(0, 0));
        root->setPosition(0, 0);
        m_stage.scene()->addChild(root);
        CUIInterface* w = CUIInterface::create();
        w->SetDesignSize(eng::Size(160, 95));
        root->addChild(w);
        return w;
    }
    uitest::UIStage m_stage;
};

TEST_F(UIPixels, WidgetsAtTheirDockedPixelsAtTwoRootScales) {
    for (float k : {1.0f, 1.6875f}) {
        SCOPED_TRACE(k);
        m_stage.scene()->removeAllChildren(true);
        CUIInterface* w = windowUnder(k);
        rtest::solidImage(8, 4, 0xC03020FF)->saveToFile(m_stage.dir() + "red.png");
        static_cast<CUITexture*>(addWidget(w, UI_NODE_TEXTURE, -1, eng::Rect(10, 20, 40, 20)))
            ->SetTextrue("red.png", true, false);
        rtest::solidImage(4, 4, 0x2040C0FF)->saveToFile(m_stage.dir() + "blue.png");
        static_cast<CUITexture*>(addWidget(w, UI_NODE_TEXTURE, -1, eng::Rect(100, 60, 20, 20), UI_ANCHOR_CENTER))
            ->SetTextrue("blue.png", true, false);
        m_stage.rig().frame();
        eng::Ref<eng::Image> img = m_stage.rig().readFrame();
        const unsigned bg = at(*img, kW - 2, kH - 2);
        const unsigned texture = at(*img, 30 * k, 30 * k);
        const unsigned text = at(*img, 100 * k, 60 * k);
        EXPECT_NE(texture, bg);
        EXPECT_NE(text, bg);
        EXPECT_NE(texture, text);
        struct Box {
            float x0, y0, x1, y1;
            unsigned colour;
        } boxes[] = {{10, 20, 50, 40, texture}, {90, 50, 110, 70, text}};
        for (const Box& b : boxes) {
            const float x0 = b.x0 * k, y0 = b.y0 * k, x1 = b.x1 * k, y1 = b.y1 * k;
            for (auto [x, y] : {std::pair{x0 + 2, y0 + 2}, {x1 - 2, y0 + 2}, {x0 + 2, y1 - 2}, {x1 - 2, y1 - 2}})
                EXPECT_TRUE(rtest::near(at(*img, x, y), b.colour)) << "inside " << x << "," << y;
            for (auto [x, y] : {std::pair{x0 - 2, y0 + 2}, {x1 + 2, y0 + 2}, {x0 + 2, y0 - 2}, {x1 - 2, y1 + 2}})
                EXPECT_TRUE(rtest::near(at(*img, x, y), bg)) << "outside " << x << "," << y;
        }
    }
}

TEST_F(UIPixels, AnInnerClipKeepsTheOuterInForce) {
    CUIInterface* w = windowUnder(1.0f);
    // Images fill their boxes: the outer one, the inner one, a child of the
    // inner one reaching past both clips and a later child of the outer one.
    auto image = [&](const char* name, unsigned rgba, int parent, const eng::Rect& r) {
        rtest::solidImage(8, 8, rgba)->saveToFile(m_stage.dir() + name);
        auto* t = static_cast<CUITexture*>(addWidget(w, UI_NODE_TEXTURE, parent, r));
        t->SetTextrue(name, true, false);
        return t;
    };
    CUINode* outer = image("outer.png", 0x806040FF, -1, eng::Rect(0, 0, 100, 100));
    CUINode* inner = image("inner.png", 0x204080FF, outer->tag(), eng::Rect(20, 20, 30, 30));
    image("child.png", 0xC0C020FF, inner->tag(), eng::Rect(0, 0, 100, 100));
    image("late.png", 0x3080C0FF, outer->tag(), eng::Rect(60, 0, 140, 150));  // drawn after the inner clip
    m_stage.rig().frame();  // entering switches clipping off; switch it on now
    outer->SetViewCut(true);
    inner->SetViewCut(true);
    m_stage.rig().frame();
    eng::Ref<eng::Image> img = m_stage.rig().readFrame();
    const unsigned bg = at(*img, kW - 2, kH - 2);
    const unsigned outerColour = at(*img, 10, 10);
    const unsigned innerChild = at(*img, 30, 30);
    const unsigned late = at(*img, 80, 30);
    EXPECT_NE(outerColour, bg);
    EXPECT_NE(innerChild, outerColour);
    EXPECT_NE(late, outerColour);
    EXPECT_TRUE(rtest::near(at(*img, 55, 30), outerColour));  // the inner child stops at the inner box
    EXPECT_TRUE(rtest::near(at(*img, 30, 55), outerColour));
    EXPECT_TRUE(rtest::near(at(*img, 150, 120), bg));  // the later child stops at the outer box
    EXPECT_TRUE(rtest::near(at(*img, 80, 105), bg));
    EXPECT_TRUE(rtest::near(at(*img, 98, 30), late));
    EXPECT_EQ(eng::Renderer::current()->scissorDepth(), 0u);
    EXPECT_FALSE(eng::Renderer::current()->scissorEnabled());
}

}  // namespace
