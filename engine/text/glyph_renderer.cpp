/*
 * Holds the parts the renderers share: the current renderer, creation by name and UTF-8 decoding.
 * Decoding never fails as a whole, so layout gets code points even from malformed text.
 */
#include "engine/text/glyph_renderer.h"

#include "engine/text/freetype/freetype_glyphs.h"
#include "engine/text/headless/fake_glyphs.h"

namespace eng {

GlyphRenderer::~GlyphRenderer() = default;

namespace {
GlyphRenderer* g_current = nullptr;
}

GlyphRenderer* GlyphRenderer::current() { return g_current; }
// Stores the pointer without owning it: the previous renderer is not freed, and whoever installs
// one must replace or clear it before destroying it.
void GlyphRenderer::installCurrent(GlyphRenderer* renderer) { g_current = renderer; }

std::unique_ptr<GlyphRenderer> createGlyphRenderer(const std::string& name, FileAccess* files) {
    if (name == "freetype") return std::make_unique<FreeTypeGlyphs>(files);
    if (name == "fake") return std::make_unique<FakeGlyphs>();
    return nullptr;
}

// After a malformed sequence it moves on by one byte and tries again, so good text behind it
// survives: E2 82 41 gives U+FFFD, U+FFFD, 'A'.
std::vector<char32_t> decodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; ok && k <= extra; ++k) {
            // Catches text that ends inside a sequence, before the byte is read.
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past the last plane are
        // malformed too.
        static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // kMin is indexed by the number of extra bytes: C0 80 decodes to 0, below 0x80, and is
        // refused.
        if (ok && (cp < kMin[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace eng
