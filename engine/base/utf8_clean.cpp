/*
 * Copies text code point by code point, replacing malformed bytes and applying the mode's rule to
 * control characters. A strict decoder reports each sequence's length, and the copy loop moves on
 * by it.
 */
#include "engine/base/utf8_clean.h"

namespace eng {

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";

// The length of the well-formed sequence at `s` (at most `left` bytes) and
// its code point, or 0 when none starts there.
std::size_t sequence(const unsigned char* s, std::size_t left, char32_t& cp) {
    const unsigned char c = s[0];
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    std::size_t n = 0;
    char32_t lowest = 0;
    // C0 and C1 are left out because they could only begin overlong forms.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
        lowest = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
        lowest = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (left < n) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((s[k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[k] & 0x3F);
    }
    // The bit pattern alone is not enough: E0 80 80 decodes to 0, below the 0x800 minimum for
    // three bytes, and ED A0 80 decodes to the surrogate D800.
    if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::string cleanUtf8(const char* text, std::size_t size, TextClean mode) {
    std::string out;
    if (!text) return out;
    out.reserve(size);
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < size) {
        char32_t cp = 0;
        const std::size_t n = sequence(s + i, size - i, cp);
        if (n == 0) {
            out += kReplacement;
            // Only one byte is skipped, so valid text right after a broken sequence survives: E2
            // 82 41 gives two replacements, then "A".
            ++i;
            continue;
        }
        if (mode == TextClean::TYPED && cp < 0x20 && cp != '\n') {
            // dropped
        } else if (mode == TextClean::XML &&
                   ((cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') || cp == 0xFFFE || cp == 0xFFFF)) {
            out += kReplacement;
        } else {
            out.append(text + i, n);
        }
        i += n;
    }
    return out;
}

}  // namespace eng
