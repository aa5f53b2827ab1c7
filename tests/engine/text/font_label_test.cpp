/*
 * Checks how a font label turns its text and style into a texture, mostly with fixed-metric glyphs
 * on a recording GL, so sizes and rebuild counts can be predicted exactly. The fixture starts a
 * stage rig, switches the engine to the fake glyphs and keeps a pointer to them for forcing
 * failures. The last test draws through a real EGL context instead and inspects the pixels of the
 * finished frame.
 */
#include <gtest/gtest.h>

#include "engine/render/gles2/egl_gl.h"
#include "engine/render/headless/recording_gl.h"
#include "engine/scene/font_label.h"
#include "engine/testing/captures.h"
#include "engine/text/headless/fake_glyphs.h"
#include "tests/engine/render/scene_fixture.h"

namespace {

using eng::Color3B;
using eng::FontLabel;
using eng::Size;
using eng::TextHAlign;
using eng::TextVAlign;

// Labels on the recording backend with the fixed-metric glyphs.
class FontLabels : public ::testing::Test {
protected:
    // The rig has to start first, since the glyphs are set on the engine that is current
    // afterwards. A failed ASSERT here keeps the test body from running, but TearDown still runs.
    void SetUp() override {
        rtest::scratchDir();
        ASSERT_TRUE(m_rig.start(std::make_unique<eng::RecordingGl>(64, 32)));
        ASSERT_TRUE(eng::engine().setGlyphs("fake"));
        m_fake = dynamic_cast<eng::FakeGlyphs*>(&eng::engine().glyphs());
        ASSERT_NE(m_fake, nullptr);
    }
    void TearDown() override { m_rig.stop(); }
    rtest::StageRig m_rig;
    // Borrowed from the engine's glyphs, so not to be used once the rig has stopped.
    eng::FakeGlyphs* m_fake = nullptr;
};

// The texture is the text drawn at the label's size; what the renderer is
// handed is in pixels, with the outline colour packed as 0xRRGGBB.
TEST_F(FontLabels, TextureComesFromTheGlyphsInPixels) {
    FontLabel* l = FontLabel::create("abc", "Arial", 12);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->texture(), nullptr);
    // Three glyphs of 6 pixels by one line of 14. Points and pixels agree until the scale factor
    // changes below.
    EXPECT_EQ(l->texture()->pixelsWide(), 18);
    EXPECT_EQ(l->texture()->pixelsHigh(), 14);
    EXPECT_FLOAT_EQ(l->contentSize().width, 18);
    EXPECT_TRUE(l->texture()->hasPremultipliedAlpha());

    // Set before the label is made, so all its lengths are doubled for the renderer: size 10 to
    // 20, box 40 x 20 to 80 x 40, stroke 1.5 to 3.
    m_rig.renderer().setContentScaleFactor(2);
    FontLabel* big = FontLabel::create("ab", Size(40, 20), TextHAlign::LEFT, TextVAlign::BOTTOM, "Arial", 10);
    big->setLineStroke(1.5f, Color3B{0x12, 0x34, 0x56});
    // Read after the stroke is set, so the spec is that of the rebuild which includes the outline.
    const eng::FontSpec& f = big->lastFont();
    EXPECT_EQ(f.name, "Arial");
    EXPECT_FLOAT_EQ(f.size, 20);
    EXPECT_EQ(f.width, 80);
    EXPECT_EQ(f.height, 40);
    EXPECT_FLOAT_EQ(f.strokeWidth, 3);
    EXPECT_EQ(f.strokeColor, 0x123456u);
    EXPECT_EQ(f.fillColor, 0xFFFFFFu);
    EXPECT_EQ(f.hAlign, TextHAlign::LEFT);
    EXPECT_EQ(f.vAlign, TextVAlign::BOTTOM);
    EXPECT_FLOAT_EQ(big->contentSize().width, 40) << "points, not pixels";
}

// Every change draws again, a repeated value does not; the outline keeps its
// width for a negative one but takes the colour; the shadow is inert.
TEST_F(FontLabels, ChangesRebuildAndTheShadowIsInert) {
    FontLabel* l = FontLabel::create("a", "Arial", 12);
    int builds = l->textureBuilds();
    struct Step {
        const char* name;
        std::function<void()> run;
        bool rebuilds;
    };
    // The steps build on one another: "same text" proves something only because the step before it
    // already set "ab".
    const Step steps[] = {
        {"text", [&] { l->setString("ab"); }, true},
        {"same text", [&] { l->setString("ab"); }, false},
        {"font", [&] { l->setFontName("Other"); }, true},
        {"size", [&] { l->setFontSize(14); }, true},
        {"dimensions", [&] { l->setDimensions(Size(50, 20)); }, true},
        {"alignment", [&] { l->setHorizontalAlignment(TextHAlign::RIGHT); }, true},
        {"vertical alignment", [&] { l->setVerticalAlignment(TextVAlign::CENTER); }, true},
        {"outline",
         [&] {
             // Width and colour change together yet cost a single rebuild.
             l->setLineStroke(2, Color3B{1, 2, 3});
         },
         true},
        {"shadow",
         [&] {
             l->setShadow(3, Color3B{9, 9, 9}, 1, 45);
         },
         false},
    };
    for (const Step& s : steps) {
        s.run();
        EXPECT_EQ(l->textureBuilds(), builds + (s.rebuilds ? 1 : 0)) << s.name;
        // The baseline moves on after each step, so one wrong count does not make the following
        // steps fail too.
        builds = l->textureBuilds();
    }
    // The angle is read back with its sign turned, while the width of 3 passed in is not taken
    // over.
    EXPECT_FLOAT_EQ(l->getShadowAngle(), -45);
    EXPECT_FLOAT_EQ(l->m_shadowWidth, 0);
    EXPECT_EQ(l->m_shadowType, -1);
    l->setLineStroke(-1, Color3B{7, 8, 9});
    EXPECT_FLOAT_EQ(l->m_outlineWidth, 2);
    EXPECT_EQ(l->m_outlineColor.r, 7);

    FontLabel* empty = FontLabel::create("", "Arial", 12);
    // Counted after creation, so the check holds whether or not making an empty label counts as a
    // build.
    const int emptyBuilds = empty->textureBuilds();
    empty->setLineStroke(4, Color3B{});
    EXPECT_EQ(empty->textureBuilds(), emptyBuilds) << "no text, nothing to draw again";
    EXPECT_EQ(empty->texture(), nullptr);
}

// Text the glyphs cannot draw leaves the label without a texture, and says so.
TEST_F(FontLabels, AFailedRenderLeavesNoTexture) {
    // The capture must exist before the label does, because the message is logged during create.
    eng::testing::LogCapture log;
    m_fake->forceFailure(true);
    FontLabel* l = FontLabel::create("abc", "Arial", 12);
    // A failed render does not fail the creation: the caller gets a label that merely lacks a
    // texture.
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->texture(), nullptr);
    EXPECT_TRUE(log.contains("cannot be drawn"));
    m_fake->forceFailure(false);
    // A different string is needed, as repeating the same one would not draw again. Four glyphs of
    // 6 make 24.
    l->setString("abcd");
    ASSERT_NE(l->texture(), nullptr);
    EXPECT_EQ(l->texture()->pixelsWide(), 24);
}

// Real pixels through FreeType: every lit pixel of the label lies inside its
// box on screen.
TEST(FontLabelPixels, LitPixelsLieInsideTheBox) {
    std::string error;
    auto gl = eng::EglGl::create(128, 64, &error);
    // Machines without EGL skip the test and show the reason in the message.
    if (!gl) GTEST_SKIP() << "no EGL context: " << error;
    rtest::scratchDir();
    rtest::StageRig rig;
    ASSERT_TRUE(rig.start(std::move(gl)));
    FontLabel* l = FontLabel::create("Hello", "Arial", 20);
    ASSERT_NE(l, nullptr);
    // The middle of the 128 x 64 surface, leaving room around the text for stray pixels to show
    // up.
    l->setPosition(64, 32);
    rig.scene()->addChild(l);
    rig.frame();
    const eng::Rect box = l->boundingBox();
    auto img = rig.readFrame();
    int inside = 0, outside = 0;
    for (int row = 0; row < img->getHeight(); ++row)
        for (int x = 0; x < img->getWidth(); ++x) {
            // Ignores the background and the faintest edge pixels; red alone is enough because the
            // text is white.
            if (img->pixelAt(x, row)[0] < 32) continue;
            // Image rows count down from the top while the box has y pointing up, so row 0 becomes
            // y 63 and row 63 becomes y 0.
            const float y = static_cast<float>(img->getHeight() - 1 - row);
            // One pixel of slack on each side absorbs rounding at the edges.
            const bool in = x >= box.origin.x - 1 && x <= box.origin.x + box.size.width + 1 && y >= box.origin.y - 1 &&
                            y <= box.origin.y + box.size.height + 1;
            (in ? inside : outside)++;
        }
    // Without a minimum, a blank frame would pass, since it has no pixels outside the box either.
    EXPECT_GT(inside, 40);
    EXPECT_EQ(outside, 0);
    rig.stop();
}

}  // namespace
