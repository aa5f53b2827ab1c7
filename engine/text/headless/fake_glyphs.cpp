/*
 * Lays out text with computed widths and fills a box for each visible character, using the same
 * layout and canvas helpers as the FreeType renderer. Output depends on the text, the spec and the
 * two forced settings, not on fonts.
 */
#include "engine/text/headless/fake_glyphs.h"

#include <cmath>

#include "engine/text/glyph_canvas.h"

namespace eng {

// At size 13 an ASCII character is 7 wide and any other 13.
double FakeGlyphs::advance(char32_t c, float size) const {
    if (m_side > 0) return m_side;
    return c < 0x80 ? std::ceil(size / 2.0) : std::ceil(size);
}

int FakeGlyphs::lineHeight(float size) const {
    if (m_side > 0) return m_side;
    return static_cast<int>(std::ceil(size)) + 2;
}

bool FakeGlyphs::render(const std::string& utf8, const FontSpec& spec, GlyphImage& out) {
    // Counted before the checks, so failed renders count too.
    ++m_renders;
    out = GlyphImage{};
    if (m_fail || spec.size <= 0) return false;
    const std::vector<char32_t> text = decodeUtf8(utf8);
    const auto lines = layoutLines(text, spec.width, [&](char32_t c) { return advance(c, spec.size); });
    const int lh = lineHeight(spec.size);
    int w = 0;
    int h = 0;
    // The pad is 0 because outlines are not drawn.
    glyphs::boxSize(spec, lines, lh, 0, w, h);
    if (!glyphs::allocate(out, w, h)) return false;
    int y = glyphs::alignY(spec.vAlign, h, static_cast<int>(lines.size()) * lh);
    for (const auto& line : lines) {
        double x = glyphs::alignX(spec.hAlign, w, line.width);
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const double a = advance(text[i], spec.size);
            if (text[i] != U' ' && text[i] != U'\t') {
                const int x0 = static_cast<int>(x) + 1;
                // Keeps the box at least one pixel wide: an advance of 1 at x = 0 gives columns 1
                // to 2, exclusive.
                const int x1 = std::max(x0 + 1, static_cast<int>(x + a) - 1);
                for (int py = y + 1; py < y + lh - 1; ++py)
                    for (int px = x0; px < x1; ++px) glyphs::blend(out, px, py, 255, spec.fillColor);
            }
            x += a;
        }
        y += lh;
    }
    return true;
}

}  // namespace eng
