/*
 * Converts text between UTF-8, UTF-16 and GBK with free functions that keep no state. utf16ToUtf8
 * joins surrogate pairs itself and leaves each other unit to unitToUtf8, while GBK goes through
 * the engine's codec.
 */
#include "ui/label_nodes/text_codec.h"

#include "core/resources/codec/method.h"
#include "engine/text/glyph_renderer.h"

namespace textcodec {

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    for (char32_t c : eng::decodeUtf8(text)) {
        // Code points beyond 16 bits are split into a surrogate pair: 0x1F600 less 0x10000 is
        // 0xF600, giving 0xD83D and 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

// One 16-bit unit needs at most three bytes; 0x4E2D becomes E4 B8 AD. A surrogate on its own also
// takes the three-byte branch.
std::string unitToUtf8(std::uint16_t u) {
    std::string out;
    if (u < 0x80) {
        out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (u >> 6)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (u >> 12)));
        out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
    return out;
}

std::string utf16ToUtf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        // The bound is checked before the next unit is read, so a high surrogate at the end of the
        // text counts as a single unit.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            const char32_t c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            // Skips the low half, which has already been used.
            ++i;
        } else {
            out += unitToUtf8(u);
        }
    }
    return out;
}

std::string gbkToUtf8(const std::string& gbk) {
    std::string out;
    eng::CMethod::mbcs_to_utf8(gbk, out);
    return out;
}

}  // namespace textcodec
