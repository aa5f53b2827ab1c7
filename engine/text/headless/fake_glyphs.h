// A text renderer with fixed metrics, for tests and layout probes: an ASCII
// character is ceil(size / 2) pixels wide, any other character `size`, and a
// line is size + 2 high. Each visible glyph is a solid box inset by one pixel
// in the fill colour, so drawn text can be found in pixels. A test can make
// every render fail, or every glyph a given (oversized) square.
#pragma once

#include "engine/text/glyph_renderer.h"

namespace eng {

class FakeGlyphs : public GlyphRenderer {
public:
    const char* name() const override { return "fake"; }
    bool render(const std::string& utf8, const FontSpec& spec, GlyphImage& out) override;

    void forceFailure(bool fail) { m_fail = fail; }
    // Every glyph becomes a `side` x `side` square (0 restores the metrics).
    void forceGlyphSide(int side) { m_side = side; }

    // The metrics, for tests that compute expected sizes.
    double advance(char32_t c, float size) const;
    int lineHeight(float size) const;
    int renders() const { return m_renders; }

private:
    bool m_fail = false;
    int m_side = 0;
    int m_renders = 0;
};

}  // namespace eng
