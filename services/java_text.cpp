/*
 * Turns a text of uncertain encoding into modified UTF-8. JavaText tries whole readings first,
 * UTF-8 and then GBK, and replaces single bytes only when both fail. sequenceAt alone decides what
 * a valid sequence is, for the check and for the rewriting, so the two cannot disagree.
 */
#include "services/java_text.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace {

// Length of the valid UTF-8 sequence at `i`, 0 when it is not one.
std::size_t sequenceAt(const std::string& s, std::size_t i, unsigned& cp) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t n;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    // C0 and C1 are left out because they could only begin overlong forms of ASCII; F5 and above
    // would exceed U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4, cp = c & 0x07;
    else
        return 0;
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Refuses overlong forms, values past U+10FFFF and surrogate halves: E0 80 80 decodes to 0,
    // below 0x800, and ED A0 80 to U+D800.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

bool validUtf8(const std::string& s) {
    unsigned cp = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = sequenceAt(s, i, cp);
        if (!n) return false;
        i += n;
    }
    return true;
}

// Strict GBK to UTF-8; false when any byte does not convert.
bool fromGbk(const std::string& in, std::string& out) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::vector<char> buf(in.size() * 3 + 4);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = buf.data();
    std::size_t dstLeft = buf.size();
    const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // iconv also returns -1 for a character cut off at the end, so half a double byte refuses the
    // whole text.
    if (r == static_cast<std::size_t>(-1) || srcLeft != 0) return false;
    out.assign(buf.data(), buf.size() - dstLeft);
    return true;
}

// Writes the three-byte form without checking the value, as the surrogate halves written through
// it are no valid UTF-8.
void put3(std::string& out, unsigned cp) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

// Standard UTF-8 (valid) into the form Java strings are made from.
std::string toModified(const std::string& s, bool replaceBad) {
    std::string out;
    unsigned cp = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = sequenceAt(s, i, cp);
        if (!n) {
            if (replaceBad) put3(out, 0xFFFD);
            // Skips one byte only, so that a valid sequence right behind the bad byte is still
            // found.
            ++i;
            continue;
        }
        if (cp == 0) {
            out += "\xC0\x80";
        } else if (n == 4) {
            // U+1F600 gives v = 0xF600 and so the halves D83D and DE00, six bytes in place of
            // four.
            const unsigned v = cp - 0x10000;
            put3(out, 0xD800 | (v >> 10));
            put3(out, 0xDC00 | (v & 0x3FF));
        } else {
            out.append(s, i, n);
        }
        i += n;
    }
    return out;
}

}  // namespace

std::string JavaText(const std::string& text) {
    // UTF-8 comes first because its rules are strict; many UTF-8 texts would also convert from
    // GBK, but to wrong characters.
    if (validUtf8(text)) return toModified(text, false);
    std::string converted;
    if (fromGbk(text, converted) && validUtf8(converted)) return toModified(converted, false);
    return toModified(text, true);
}
