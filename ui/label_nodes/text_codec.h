// Text conversions of the dynamic-font labels. Their text is UTF-16 code
// units: a character outside the basic plane is two units, each its own
// (empty) glyph, which keeps glyph counting the same everywhere.
#pragma once

#include <cstdint>
#include <string>

namespace textcodec {

// Malformed bytes become U+FFFD, one per byte.
std::u16string utf8ToUtf16(const std::string& text);
// A lone surrogate is written as its three-byte form.
std::string utf16ToUtf8(const std::u16string& text);
std::string unitToUtf8(std::uint16_t unit);
// GBK bytes to UTF-8; what cannot be converted is dropped.
std::string gbkToUtf8(const std::string& gbk);

}  // namespace textcodec
