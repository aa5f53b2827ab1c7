// The note pads drawn for real (EGL on the software rasteriser, the
// fixed-metric glyphs, each a solid box): a note pad keeps its lines inside
// its box and paints a markup range in its colour, its side bar shortens
// while the log is pulled past its start, the marquee strip clips a notice
// wider than itself, and a fading notice keeps its range colour.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/gles2/egl_gl.h"
#include "engine/stage/engine.h"
#include "engine/testing/captures.h"
#include "engine/testing/frame_pump.h"
#include "engine/testing/input_injector.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/ui/windows/ui_fixture.h"
#include "ui/label_nodes/dyn_bm_font_conf.h"
#include "ui/widgets/ui_note_pads.h"

namespace {

const int kW = 240, kH = 160;

class NotePadPixels : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto gl = eng::EglGl::create(kW, kH, &error);
        ASSERT_TRUE(gl) << "no EGL context: " << error;
        ASSERT_TRUE(m_stage.start(std::move(gl)));
        m_stage.rig().attachView();
        ASSERT_TRUE(eng::engine().setGlyphs("fake"));
        m_stage.rig().frame();
        m_window = CUIInterface::create();
        m_window->SetDesignSize(eng::Size(kW, kH));
        m_stage.scene()->addChild(m_window);
    }
    void TearDown() override {
        m_stage.scene()->removeAllChildren(true);
        eng::ReleasePool::drainCurrent();
        eng::testing::LogCapture log;
        EXPECT_FALSE(dumpFontRectRefCounts(true));
        removeDynBMFontConfCache();
    }
    template <class W>
    W* add(int type, const eng::Rect& rect) {
        auto* w = static_cast<W*>(uitest::addWidget(m_window, type, -1, rect));
        w->InitNode(true);
        return w;
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) eng::testing::FramePump(m_stage.rig().engine()).step(1.0 / 32.0);
    }
    eng::Ref<eng::Image> frame() {
        step();
        return m_stage.rig().readFrame();
    }
    // The colour at design point (x, y), y up.
    static unsigned at(const eng::Image& img, int x, int y) { return rtest::pixel(img, x, kH - 1 - y); }
    static int red(unsigned c) { return static_cast<int>(c >> 24); }
    static int green(unsigned c) { return static_cast<int>((c >> 16) & 0xff); }
    static int blue(unsigned c) { return static_cast<int>((c >> 8) & 0xff); }
    static bool lit(unsigned c) { return red(c) + green(c) + blue(c) > 60; }
    // Lit pixels in the rectangle [x0, x1) x [y0, y1) (design points).
    static int litIn(const eng::Image& img, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, kH); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, kW); ++x) n += lit(at(img, x, y));
        return n;
    }
    static int redIn(const eng::Image& img, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const unsigned c = at(img, x, y);
                n += red(c) > 100 && green(c) < 40 && blue(c) < 40;
            }
        return n;
    }

    uitest::UIStage m_stage;
    CUIInterface* m_window = nullptr;
};

TEST_F(NotePadPixels, LinesStayInTheBoxAndARangeIsRed) {
    auto* pad = add<CUINotePad>(UI_NODE_NOTE_PAD, eng::Rect(40, 40, 120, 60));
    pad->SetFontSize(10);
    pad->SetTextAlignment(0);
    for (int i = 0; i < 12; ++i) pad->AddNewNote("#cFF0000rrrr#E wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww", true);
    ASSERT_GT(pad->GetTotalLineHeight(), 60);
    eng::Ref<eng::Image> img = frame();
    EXPECT_GT(litIn(*img, 40, 40, 160, 100), 500);
    EXPECT_GT(redIn(*img, 40, 40, 160, 100), 100);
    // Nothing outside the pad's box: the long lines and the lines above
    // and below are clipped.
    EXPECT_EQ(litIn(*img, 0, 0, kW, 38), 0);
    EXPECT_EQ(litIn(*img, 0, 102, kW, kH), 0);
    EXPECT_EQ(litIn(*img, 162, 0, kW, kH), 0);
    EXPECT_EQ(eng::Renderer::current()->scissorDepth(), 0u);
}

TEST_F(NotePadPixels, SideBarShortensWhilePulledPastTheStart) {
    rtest::solidImage(4, 16, 0x20E040FF)->saveToFile(m_stage.dir() + "bar.png");
    auto* pad = add<CUINotePad>(UI_NODE_NOTE_PAD, eng::Rect(40, 40, 120, 60));
    pad->SetSideBarFile("bar.png", true);
    pad->SetFontSize(10);
    pad->SetOverDragEnable(true);
    pad->SetPushAlignment(PUSH_ALIGN_UP);
    for (int i = 0; i < 12; ++i) pad->AddNewNote("line", true);
    pad->UpdateUISize();
    auto barLength = [&](const eng::Image& img) {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 150; x < kW; ++x) {
                const unsigned c = at(img, x, y);
                if (green(c) > 150 && red(c) < 80) {
                    ++n;
                    break;
                }
            }
        return n;
    };
    step(2);
    const int resting = barLength(*frame());
    ASSERT_GT(resting, 5);
    EXPECT_LT(resting, 60);  // a fraction of the 60-point track
    // Drag the log past its start.
    eng::testing::TouchInjector touches(m_stage.rig().engine());
    ASSERT_TRUE(touches.begin(1, 100, kH - 70));
    for (int i = 1; i <= 10; ++i) {
        touches.move(1, 100, kH - 70 - 4.0f * i);
        step();
    }
    const int pulled = barLength(*frame());
    EXPECT_LT(pulled, resting);
    EXPECT_GT(pulled, 0);
    touches.end(1, 100, kH - 110);
}

TEST_F(NotePadPixels, MarqueeClipsAWideNoticeAndAFadingOneKeepsItsRed) {
    auto* strip = add<CUIFloatPad>(UI_NODE_FLOAT_PAD, eng::Rect(40, 100, 100, 20));
    strip->SetFontSize(16);
    strip->SetFloatSpeed(5);  // a fade of 0.38 s
    strip->AddNewNote("#cFF0000rrrrrrrrrr#Ewwwwwwwwwwwwwwwwwwwwwwwwwwwwww", true);
    // Half way through the fade: the range is a dimmer red, still red.
    CCLabelDynBMFont* a = strip->GetFloatLayer()->labelA();
    step(7);
    ASSERT_GT(a->getOpacity(), 40);
    ASSERT_LT(a->getOpacity(), 220);
    eng::Ref<eng::Image> img = frame();
    int dimRed = 0;
    for (int y = 100; y < 120; ++y)
        for (int x = 40; x < 140; ++x) {
            const unsigned c = at(*img, x, y);
            dimRed += red(c) > 30 && red(c) < 240 && green(c) * 3 < red(c) && blue(c) * 3 < red(c);
        }
    EXPECT_GT(dimRed, 20);
    // At rest the notice runs past the strip's right edge, drawn only inside.
    step(40);
    img = frame();
    EXPECT_EQ(a->getOpacity(), 255);
    EXPECT_GT(redIn(*img, 40, 100, 140, 120), 50);
    EXPECT_GT(litIn(*img, 40, 100, 140, 120), 300);
    EXPECT_EQ(litIn(*img, 142, 0, kW, kH), 0);
    EXPECT_EQ(litIn(*img, 0, 0, kW, 98), 0);
    EXPECT_EQ(litIn(*img, 0, 0, 38, kH), 0);
}

}  // namespace
