#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/data/file_access.h"
#include "engine/text/freetype/freetype_glyphs.h"

namespace {

using eng::FontSpec;
using eng::FreeTypeGlyphs;
using eng::GlyphImage;

const char* kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// A resource folder holding the monospaced face under a game name, and a
// family map naming it.
class FreeTypeGlyphsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/glyphs_test_XXXXXX";
        m_dir = mkdtemp(tmpl);
        std::ifstream in(kMono, std::ios::binary);
        std::ofstream out(m_dir + "/mono.ttf", std::ios::binary);
        out << in.rdbuf();
        std::ofstream map(m_dir + "/fonts.map");
        map << "# family = file\nCode = mono.ttf\nBroken = missing.ttf\nNoSuffix = mono\n";
        m_files.setResourceRoot(m_dir);
    }
    void TearDown() override { std::system(("rm -rf " + m_dir).c_str()); }

    // The summed advances of `text` in `file` at `size`, read straight from
    // FreeType, so the renderer is checked against the face itself.
    static double advances(const char* file, const std::string& text, float size) {
        FT_Library lib;
        FT_Face face;
        EXPECT_EQ(FT_Init_FreeType(&lib), 0);
        EXPECT_EQ(FT_New_Face(lib, file, 0, &face), 0);
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72);
        double sum = 0;
        for (unsigned char c : text) {
            FT_Load_Char(face, c, FT_LOAD_DEFAULT);
            sum += face->glyph->advance.x / 64.0;
        }
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
        return sum;
    }

    static FontSpec font(const std::string& name, float size, int w = 0) {
        FontSpec s;
        s.name = name;
        s.size = size;
        s.width = w;
        return s;
    }

    std::string m_dir;
    eng::FileAccess m_files;
};

// One line measures the summed advances rounded up by ascender plus
// descender; the text is white with premultiplied alpha.
TEST_F(FreeTypeGlyphsTest, SingleLineSizeComesFromTheFaceMetrics) {
    FreeTypeGlyphs ft(&m_files);
    struct Case {
        const char* font;
        const char* file;
        const char* text;
        float size;
    };
    const Case cases[] = {
        {"Arial", FreeTypeGlyphs::FALLBACK_FONT, "Hello, world", 20},
        {"DejaVu Sans", FreeTypeGlyphs::FALLBACK_FONT, "gjpqy", 13.5f},
        {"mono.ttf", kMono, "Hello", 16},
    };
    for (const auto& c : cases) {
        FreeTypeGlyphs::LineMetrics m;
        ASSERT_TRUE(ft.lineMetrics(c.font, c.size, m)) << c.font;
        GlyphImage img;
        ASSERT_TRUE(ft.render(c.text, font(c.font, c.size), img)) << c.font;
        EXPECT_EQ(img.width, static_cast<int>(std::ceil(advances(c.file, c.text, c.size)))) << c.font;
        EXPECT_EQ(img.height, static_cast<int>(std::ceil(m.ascender + m.descender))) << c.font;
        int lit = 0;
        for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
            const unsigned char* p = &img.rgba[i];
            ASSERT_TRUE(p[0] == p[3] && p[1] == p[3] && p[2] == p[3]) << c.font << " pixel " << i / 4;
            lit += p[3] > 128;
        }
        EXPECT_GT(lit, 20) << c.font;
    }
}

// "Arial", unknown families and unreadable font files all draw with the
// fallback face; a family map entry names a resource font.
TEST_F(FreeTypeGlyphsTest, FamiliesResolveThroughTheMapWithAFallback) {
    FreeTypeGlyphs ft(&m_files);
    EXPECT_EQ(ft.resolve("Arial"), FreeTypeGlyphs::FALLBACK_FONT);
    EXPECT_EQ(ft.resolve("Code"), FreeTypeGlyphs::FALLBACK_FONT) << "no map yet";
    ASSERT_TRUE(ft.setFamilyMap("fonts.map"));
    EXPECT_EQ(ft.resolve("Code"), "mono.ttf");
    EXPECT_EQ(ft.resolve("NoSuffix"), FreeTypeGlyphs::FALLBACK_FONT) << "a map entry must name a font file";
    EXPECT_EQ(ft.resolve("Nobody"), FreeTypeGlyphs::FALLBACK_FONT);

    GlyphImage fallback, arial, broken, code;
    ASSERT_TRUE(ft.render("Wim", font(FreeTypeGlyphs::FALLBACK_FONT, 18), fallback));
    ASSERT_TRUE(ft.render("Wim", font("Arial", 18), arial));
    ASSERT_TRUE(ft.render("Wim", font("Broken", 18), broken));
    ASSERT_TRUE(ft.render("Wim", font("Code", 18), code));
    EXPECT_EQ(arial.rgba, fallback.rgba);
    EXPECT_EQ(broken.rgba, fallback.rgba);
    EXPECT_EQ(code.width, static_cast<int>(std::ceil(advances(kMono, "Wim", 18))));
    EXPECT_NE(code.width, fallback.width);
    EXPECT_FALSE(ft.setFamilyMap("absent.map"));
}

// With a width the text wraps into several lines, none drawn past the box.
TEST_F(FreeTypeGlyphsTest, WrapsToTheWidth) {
    FreeTypeGlyphs ft(&m_files);
    FreeTypeGlyphs::LineMetrics m;
    ASSERT_TRUE(ft.lineMetrics("Arial", 16, m));
    const int lineHeight = static_cast<int>(std::ceil(m.ascender + m.descender));
    GlyphImage img;
    FontSpec s = font("Arial", 16, 60);
    s.hAlign = eng::TextHAlign::LEFT;
    ASSERT_TRUE(ft.render("one two three four", s, img));
    EXPECT_EQ(img.width, 60);
    EXPECT_GE(img.height, 3 * lineHeight);
    EXPECT_EQ(img.height % lineHeight, 0);
    // Every line has ink.
    for (int line = 0; line < img.height / lineHeight; ++line) {
        int lit = 0;
        for (int y = line * lineHeight; y < (line + 1) * lineHeight; ++y)
            for (int x = 0; x < img.width; ++x) lit += img.pixelAt(x, y)[3] > 0;
        EXPECT_GT(lit, 0) << "line " << line;
    }
}

// An outline grows the image by its width on each side and draws in its own
// colour around the white fill.
TEST_F(FreeTypeGlyphsTest, OutlineDrawsInItsColourAroundTheFill) {
    FreeTypeGlyphs ft(&m_files);
    GlyphImage plain, outlined;
    ASSERT_TRUE(ft.render("O", font("Arial", 32), plain));
    FontSpec s = font("Arial", 32);
    s.strokeWidth = 2;
    s.strokeColor = 0xFF0000;
    ASSERT_TRUE(ft.render("O", s, outlined));
    EXPECT_EQ(outlined.width, plain.width + 4);
    EXPECT_EQ(outlined.height, plain.height + 4);
    int red = 0, white = 0;
    for (std::size_t i = 0; i < outlined.rgba.size(); i += 4) {
        const unsigned char* p = &outlined.rgba[i];
        if (p[3] == 255 && p[0] == 255 && p[1] == 0) ++red;
        if (p[3] == 255 && p[1] == 255) ++white;
    }
    EXPECT_GT(red, 10);
    EXPECT_GT(white, 10);
}

// One code point's advance in face 0 of a system font file.
double advanceOf(const char* file, char32_t c, float size) {
    FT_Library lib;
    FT_Face face;
    EXPECT_EQ(FT_Init_FreeType(&lib), 0);
    EXPECT_EQ(FT_New_Face(lib, file, 0, &face), 0) << file << " must be installed";
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72);
    FT_Load_Char(face, c, FT_LOAD_DEFAULT);
    const double a = face->glyph->advance.x / 64.0;
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return a;
}

// Each character comes from the first face that has it: the named one, then
// DejaVu Sans, then the CJK face, so Chinese text draws whatever font a
// layout names. A ".ttc" resource draws with its first face.
TEST_F(FreeTypeGlyphsTest, CharactersFallBackFaceByFace) {
    {
        std::ifstream in(FreeTypeGlyphs::CJK_FALLBACK_FONT, std::ios::binary);
        ASSERT_TRUE(in) << "the CJK font package is part of the install";
        std::ofstream out(m_dir + "/cjk.ttc", std::ios::binary);
        out << in.rdbuf();
    }
    FreeTypeGlyphs ft(&m_files);
    ASSERT_TRUE(ft.setFamilyMap("fonts.map"));
    struct Case {
        const char* font;
        char32_t c;
        std::string file;
    };
    const Case cases[] = {
        {"Code", U'A', "mono.ttf"},
        {"Code", U'\u4E2D', FreeTypeGlyphs::CJK_FALLBACK_FONT},
        {"Arial", U'A', FreeTypeGlyphs::FALLBACK_FONT},
        {"Arial", U'\u6587', FreeTypeGlyphs::CJK_FALLBACK_FONT},
        {"cjk.ttc", U'A', "cjk.ttc"},
        {"cjk.ttc", U'\u4E2D', "cjk.ttc"},
    };
    for (const auto& c : cases) {
        unsigned index = 0;
        EXPECT_EQ(ft.faceFileFor(c.font, c.c, &index), c.file) << c.font << " U+" << std::hex << unsigned(c.c);
        EXPECT_NE(index, 0u) << c.font;
    }
    // A character no face has is the named face's missing-glyph box.
    unsigned index = 1;
    EXPECT_EQ(ft.faceFileFor("Code", U'\U000E0100', &index), "mono.ttf");
    EXPECT_EQ(index, 0u);

    // Mixed text measures each glyph in its own face, and the Chinese one has ink.
    GlyphImage img;
    ASSERT_TRUE(ft.render("A\xE4\xB8\xAD", font("Code", 20), img));
    const double want = advanceOf(kMono, U'A', 20) + advanceOf(FreeTypeGlyphs::CJK_FALLBACK_FONT, U'\u4E2D', 20);
    EXPECT_EQ(img.width, static_cast<int>(std::ceil(want)));
    const int monoWidth = static_cast<int>(advanceOf(kMono, U'A', 20));
    int lit = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = monoWidth + 1; x < img.width; ++x) lit += img.pixelAt(x, y)[3] > 128;
    EXPECT_GT(lit, 30) << "the Chinese glyph is drawn, not an empty box";
}

}  // namespace
