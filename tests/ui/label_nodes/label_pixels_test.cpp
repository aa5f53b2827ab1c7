#include "engine/render/gles2/egl_gl.h"
#include "engine/text/freetype/freetype_glyphs.h"
#include "tests/ui/label_nodes/label_fixture.h"

namespace {

constexpr int W = 160, H = 64;

// Labels drawn for real: EGL on the software rasteriser, glyphs from FreeType.
class LabelPixels : public ltest::LabelRig {
protected:
    std::unique_ptr<eng::GlApi> makeGl() override {
        std::string error;
        auto gl = eng::EglGl::create(W, H, &error);
        EXPECT_TRUE(gl) << "no EGL context: " << error;
        return gl;
    }
    const char* glyphs() const override { return "freetype"; }

    struct Ink {
        int count = 0;
        double x = 0, y = 0;  // mean position, y up
        int outside = 0;      // beyond the box (with 2 pixels of slack)
    };
    // Pixels for which `pick(r, g, b)` holds, with y counted upwards.
    template <class Pick>
    Ink ink(const eng::Image& img, const eng::Rect& box, Pick pick) const {
        Ink k;
        for (int row = 0; row < img.getHeight(); ++row)
            for (int x = 0; x < img.getWidth(); ++x) {
                const unsigned char* p = img.pixelAt(x, row);
                if (!pick(p[0], p[1], p[2])) continue;
                const int y = img.getHeight() - 1 - row;
                ++k.count;
                k.x += x;
                k.y += y;
                if (x < box.origin.x - 2 || x > box.origin.x + box.size.width + 2 || y < box.origin.y - 2 ||
                    y > box.origin.y + box.size.height + 2)
                    ++k.outside;
            }
        if (k.count) {
            k.x /= k.count;
            k.y /= k.count;
        }
        return k;
    }
};

// Chinese and Latin text: the Chinese glyphs come from the CJK face, every
// lit pixel lies in the label's box, a colour range paints its glyphs red,
// and after a lost context the same frame is drawn again.
TEST_F(LabelPixels, ChineseTextColourRangeAndContextLoss) {
    auto* ft = dynamic_cast<eng::FreeTypeGlyphs*>(&eng::engine().glyphs());
    ASSERT_NE(ft, nullptr);
    unsigned index = 0;
    ASSERT_EQ(ft->faceFileFor("Arial", U'\u4E2D', &index), eng::FreeTypeGlyphs::CJK_FALLBACK_FONT);
    EXPECT_NE(index, 0u);

    CCLabelDynBMFont* l = label("\xE4\xB8\xAD\xE6\x96\x87 ab", 24);  // "中文 ab"
    l->setPosition(10, 20);
    l->setColorRanges({{0, 2, {255, 0, 0}}});
    m_rig.frame();
    const eng::Rect box = l->boundingBox();
    ASSERT_GT(box.size.width, 60);

    // The CJK glyph's cell has coverage.
    const CCDynBMFontConf::FontDef* zhong = l->fontConf()->glyphs().at(u'\u4E2D').get();
    const eng::Image& page = *l->fontConf()->page(zhong->page)->image;
    int covered = 0;
    for (int y = 0; y < zhong->rect.size.height; ++y)
        for (int x = 0; x < zhong->rect.size.width; ++x)
            covered += page.pixelAt(static_cast<int>(zhong->rect.origin.x) + x,
                                    static_cast<int>(zhong->rect.origin.y) + y)[3] > 128;
    EXPECT_GT(covered, 40);

    eng::Ref<eng::Image> before = m_rig.readFrame();
    const Ink lit = ink(*before, box, [](int r, int g, int b) { return r > 32 || g > 32 || b > 32; });
    EXPECT_GT(lit.count, 100);
    EXPECT_EQ(lit.outside, 0);
    const Ink red = ink(*before, box, [](int r, int g, int b) { return r > 128 && g < 40 && b < 40; });
    const Ink white = ink(*before, box, [](int r, int g, int b) { return r > 128 && g > 128 && b > 128; });
    EXPECT_GT(red.count, 60) << "the Chinese glyphs are red";
    EXPECT_GT(white.count, 10) << "the Latin ones keep the label colour";
    EXPECT_LT(red.x, white.x) << "red on the left, where the range is";

    std::string error;
    auto fresh = eng::EglGl::create(W, H, &error);
    ASSERT_TRUE(fresh) << error;
    m_rig.renderer().replaceGl(std::move(fresh));
    m_rig.stageRenderer().restoreContext();
    m_rig.frame();
    eng::Ref<eng::Image> after = m_rig.readFrame();
    int differing = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) differing += !rtest::near(rtest::pixel(*before, x, y), rtest::pixel(*after, x, y));
    EXPECT_EQ(differing, 0);
}

// Shadows fall right of and below their glyphs.
TEST_F(LabelPixels, ShadowsFallRightAndBelow) {
    CCLabelDynBMFont* l = label("HI", 28);
    l->setPosition(40, 16);
    l->setShadowWidth(3);
    l->setShadowColor({0, 0, 255});
    m_rig.frame();
    eng::Ref<eng::Image> img = m_rig.readFrame();
    eng::Rect box = l->boundingBox();
    box.size.width += 4;
    box.origin.y -= 4;
    box.size.height += 4;
    const Ink glyph = ink(*img, box, [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; });
    const Ink shadow = ink(*img, box, [](int r, int g, int b) { return b > 60 && r < 40 && g < 40; });
    ASSERT_GT(glyph.count, 40);
    ASSERT_GT(shadow.count, 20);
    EXPECT_EQ(glyph.outside + shadow.outside, 0);
    EXPECT_GT(shadow.x, glyph.x + 0.5);
    EXPECT_LT(shadow.y, glyph.y - 0.5);
}

}  // namespace
