// Text drawn into pictures: the one door through which labels and glyph
// pages get their pixels.
//
// A renderer turns UTF-8 text and a font description into a white image with
// premultiplied alpha (coverage in alpha, RGB equal to it), so that the quad
// colour of whoever draws it gives the text its colour. With zero dimensions
// the image is sized to the text: width the summed advances of the widest
// line rounded up, height one line's ascender plus descender per line. With
// a width the text wraps at spaces (inside a word when the word alone is too
// wide) and each line is aligned in the box; with a height the block is
// aligned vertically and cut to it.
//
// Two renderers exist: `FreeTypeGlyphs` draws real fonts, `FakeGlyphs` has
// fixed metrics so layout tests do not depend on a font file. They are
// chosen by name ("freetype", "fake").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class FileAccess;

enum class TextHAlign { LEFT, CENTER, RIGHT };
enum class TextVAlign { TOP, CENTER, BOTTOM };

struct FontSpec {
    std::string name;  // a ".ttf"/".otf" resource, or a family name
    float size = 12;   // pixel size
    int width = 0;     // 0: fit the text
    int height = 0;    // 0: fit the text
    TextHAlign hAlign = TextHAlign::CENTER;
    TextVAlign vAlign = TextVAlign::TOP;
    float strokeWidth = 0;                 // outline, in pixels; 0 for none
    std::uint32_t strokeColor = 0xFFFFFF;  // 0xRRGGBB
    std::uint32_t fillColor = 0xFFFFFF;    // 0xRRGGBB
};

// RGBA, 8 bits per channel, premultiplied, rows top to bottom.
struct GlyphImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    // The 4 bytes of pixel (x, y); null outside.
    const unsigned char* pixelAt(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

class GlyphRenderer {
public:
    // Sides a rendered text may take: a larger result is refused rather
    // than allocated.
    static constexpr int MAX_SIDE = 8192;

    virtual ~GlyphRenderer();
    virtual const char* name() const = 0;
    // Renders `utf8`. False, with `out` left empty, when the font cannot be
    // had or the text cannot be drawn (the caller logs what failed). Empty
    // text gives an empty image and true only when dimensions are given.
    virtual bool render(const std::string& utf8, const FontSpec& spec, GlyphImage& out) = 0;

    // The renderer text is drawn with: the current engine's, installed by it;
    // null while no engine lives.
    static GlyphRenderer* current();
    static void installCurrent(GlyphRenderer* renderer);
};

// "freetype" or "fake"; null for any other name. FreeType reads font files
// through `files`, or the file access in use when null.
std::unique_ptr<GlyphRenderer> createGlyphRenderer(const std::string& name, FileAccess* files = nullptr);

// Code points of UTF-8 text; a malformed sequence gives U+FFFD per byte.
std::vector<char32_t> decodeUtf8(const std::string& text);

// The shared line layout both renderers use: measures with `advance`,
// breaks lines at '\n' and, with a width, wraps; returns the lines as
// ranges of code points with their widths (in pixels, not yet rounded).
struct TextLine {
    std::size_t begin = 0;
    std::size_t end = 0;  // exclusive
    double width = 0;
};
template <class Advance>
std::vector<TextLine> layoutLines(const std::vector<char32_t>& text, int maxWidth, Advance advance);

}  // namespace eng

#include "engine/text/glyph_layout.inl"
