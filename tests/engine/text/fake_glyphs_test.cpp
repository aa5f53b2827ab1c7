/*
 * Follows text from bytes to pixels: UTF-8 is decoded to code points, the code points are split
 * into lines, and the fake renderer turns text plus a font spec into an RGBA image. Expected sizes
 * and pixels are worked out by hand from the fake's fixed metrics, so changing those metrics
 * breaks the numbers here. No engine is built, and a forced failure or glyph side stays inside its
 * test because the fake is a local object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/file_access.h"
#include "engine/text/glyph_renderer.h"
#include "engine/text/headless/fake_glyphs.h"

namespace {

using eng::FakeGlyphs;
using eng::FontSpec;
using eng::GlyphImage;
using eng::TextHAlign;
using eng::TextVAlign;

// A width or height left at 0 leaves that side to be sized by the text, and a width of 0 also
// means no wrapping. Fields not set here, the alignments among them, keep the FontSpec defaults.
FontSpec spec(float size, int w = 0, int h = 0) {
    FontSpec s;
    s.name = "Arial";
    s.size = size;
    s.width = w;
    s.height = h;
    return s;
}

// Malformed UTF-8 never loses the rest of the text: each bad byte becomes
// one replacement character.
TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<char32_t> expect;
    };
    // The expected count follows the bad bytes, not the sequence they seem to form: the surrogate
    // ED A0 80 would be U+D800 and gives three replacements, F4 90 80 80 would be U+110000 and
    // gives four. The lone continuation literal is split in two because a hex escape would
    // otherwise take the following b as another digit.
    const Case cases[] = {
        {"ascii", "Ab", {U'A', U'b'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE4\xB8\xAD", {0x4E2D}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"lone continuation",
         "a\x80"
         "b",
         {U'a', 0xFFFD, U'b'}},
        {"cut at the end", "\xE4\xB8", {0xFFFD, 0xFFFD}},
        {"overlong", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"past the last plane", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    };
    for (const auto& c : cases) EXPECT_EQ(eng::decodeUtf8(c.text), c.expect) << c.name;
}

// Line breaking: line feeds always break; with a width, lines break at the
// last space that fits (the space dropped), inside a word only when the word
// alone is too wide, and a wrapped line never starts with spaces.
TEST(TextLayout, BreaksAtLineFeedsAndWrapsAtSpaces) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    // With every character 1 wide, the width is a character count. In "aa bb cc" at 6, "aa bb"
    // takes 5 and the next word would reach 8, so the line breaks at the second space. At 3, all
    // three spaces of "ab   cd" vanish at the break. A closing line feed still opens an empty
    // line, and empty text is one empty line, not none.
    const Case cases[] = {
        {"abc", 0, {"abc"}},
        {"a\nbc", 0, {"a", "bc"}},
        {"a\n", 0, {"a", ""}},
        {"", 0, {""}},
        {"aa bb", 5, {"aa bb"}},
        {"aa bb", 4, {"aa", "bb"}},
        {"aa bb cc", 6, {"aa bb", "cc"}},
        {"abcdef", 4, {"abcd", "ef"}},
        {"ab   cd", 3, {"ab", "cd"}},
        {"a\nbb cc", 3, {"a", "bb", "cc"}},
        {"x", 0, {"x"}},
    };
    for (const auto& c : cases) {
        const auto cps = eng::decodeUtf8(c.text);
        const auto lines = eng::layoutLines(cps, c.width, [](char32_t) { return 1.0; });
        std::vector<std::string> got;
        for (const auto& l : lines) {
            std::string s;
            // begin and end index code points, with end excluded. The narrowing to char loses
            // nothing since the cases are plain ASCII.
            for (std::size_t i = l.begin; i < l.end; ++i) s += static_cast<char>(cps[i]);
            got.push_back(s);
            // The line's width must leave out the spaces dropped at a break, or it would exceed
            // the number of characters kept.
            EXPECT_DOUBLE_EQ(l.width, static_cast<double>(l.end - l.begin)) << c.text;
        }
        EXPECT_EQ(got, c.lines) << '"' << c.text << "\" width " << c.width;
    }
}

// The fixed metrics that layout tests compute with.
TEST(FakeGlyphs, SizesFollowTheFixedMetrics) {
    struct Case {
        const char* name;
        std::string text;
        FontSpec font;
        int w, h;
    };
    const Case cases[] = {
        {"ascii", "abc", spec(12), 18, 14},
        {"odd size rounds half up", "ab", spec(13), 14, 15},
        {"wide characters",
         "\xE4\xB8\xAD"
         "a",
         spec(12), 18, 14},
        {"two lines", "a\nbb", spec(12), 12, 28},
        {"dimensions win", "a", spec(12, 40, 30), 40, 30},
        {"wrapped to the width", "aa aa", spec(12, 12), 12, 28},
    };
    FakeGlyphs fake;
    for (const auto& c : cases) {
        GlyphImage img;
        ASSERT_TRUE(fake.render(c.text, c.font, img)) << c.name;
        EXPECT_EQ(img.width, c.w) << c.name;
        EXPECT_EQ(img.height, c.h) << c.name;
        // Four bytes per pixel with no row padding; the cast comes first so the product is
        // computed as size_t.
        EXPECT_EQ(img.rgba.size(), static_cast<std::size_t>(c.w) * c.h * 4) << c.name;
    }
}

// Glyphs are white boxes with premultiplied alpha, inset by a pixel, placed
// by the alignment; spaces draw nothing.
TEST(FakeGlyphs, DrawsWhitePremultipliedBoxesWhereTheAlignmentPutsThem) {
    FakeGlyphs fake;
    GlyphImage img;
    ASSERT_TRUE(fake.render("a b", spec(12), img));  // 18 x 14, glyphs of 6
    const unsigned char lit[4] = {255, 255, 255, 255};
    EXPECT_EQ(img.pixelAt(0, 0)[3], 0);
    // All four channels are compared here; the other probes read alpha alone, at index 3.
    EXPECT_EQ(std::vector<unsigned char>(img.pixelAt(1, 1), img.pixelAt(1, 1) + 4),
              std::vector<unsigned char>(lit, lit + 4));
    EXPECT_EQ(img.pixelAt(4, 12)[3], 255);
    EXPECT_EQ(img.pixelAt(5, 5)[3], 0) << "the inset between glyphs";
    EXPECT_EQ(img.pixelAt(8, 5)[3], 0) << "a space draws nothing";
    // The third cell starts at 2 x 6 = 12, so its first lit column is 13: the space keeps its full
    // advance.
    EXPECT_EQ(img.pixelAt(13, 5)[3], 255);
    EXPECT_EQ(img.pixelAt(1, 13)[3], 0) << "the bottom row is the inset";

    FontSpec right = spec(12, 30, 20);
    right.hAlign = TextHAlign::RIGHT;
    right.vAlign = TextVAlign::BOTTOM;
    ASSERT_TRUE(fake.render("a", right, img));
    // The glyph cell starts at x 30 - 6 = 24 and y 20 - 14 = 6, and the one-pixel inset moves the
    // first lit pixel to (25, 7). Row 5 lies above the cell.
    EXPECT_EQ(img.pixelAt(24, 6)[3], 0) << "left of the inset";
    EXPECT_EQ(img.pixelAt(25, 7)[3], 255) << "right and bottom aligned";
    EXPECT_EQ(img.pixelAt(25, 5)[3], 0);

    FontSpec centred = spec(12, 30, 20);
    // hAlign keeps its default, which the expected x shows to be centred.
    centred.vAlign = TextVAlign::CENTER;
    ASSERT_TRUE(fake.render("a", centred, img));
    EXPECT_EQ(img.pixelAt(13, 4)[3], 255);  // x (30-6)/2 = 12 + 1, y (20-14)/2 = 3 + 1
    EXPECT_EQ(img.pixelAt(12, 4)[3], 0);
}

// A test can make rendering fail or glyphs any size; empty text without
// dimensions has nothing to size the image by.
TEST(FakeGlyphs, ForcedFailuresAndSidesAndEmptyText) {
    FakeGlyphs fake;
    GlyphImage img;
    fake.forceFailure(true);
    EXPECT_FALSE(fake.render("a", spec(12), img));
    EXPECT_TRUE(img.rgba.empty());
    fake.forceFailure(false);
    // Each glyph becomes a 300 pixel square whatever the font size, so two of them make 600 x 300.
    fake.forceGlyphSide(300);
    ASSERT_TRUE(fake.render("ab", spec(12), img));
    EXPECT_EQ(img.width, 600);
    EXPECT_EQ(img.height, 300);
    // Taken back to 0 so that the refusals below come from the empty text and the zero font size,
    // not from a forced side.
    fake.forceGlyphSide(0);
    EXPECT_FALSE(fake.render("", spec(12), img));
    EXPECT_TRUE(fake.render("", spec(12, 10, 10), img));
    EXPECT_EQ(img.width, 10);
    EXPECT_FALSE(fake.render("a", spec(0), img)) << "a size of 0 draws nothing";
    // Two glyphs of 5000 would need an image 10000 wide.
    fake.forceGlyphSide(5000);
    EXPECT_FALSE(fake.render("ab", spec(12), img)) << "past the largest side";
}

// A renderer reports the name it was created by, and an unknown name yields null instead of a
// fallback, so callers have to check the result.
TEST(GlyphRenderer, ChosenByName) {
    eng::FileAccess files;
    EXPECT_STREQ(eng::createGlyphRenderer("fake", &files)->name(), "fake");
    EXPECT_STREQ(eng::createGlyphRenderer("freetype")->name(), "freetype");
    EXPECT_EQ(eng::createGlyphRenderer("bitmap", &files), nullptr);
}

}  // namespace
