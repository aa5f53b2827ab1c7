// Text from outside (typed, pasted, read from a record) made into valid
// UTF-8 that our own files can hold.
#pragma once

#include <cstddef>
#include <string>

namespace eng {

enum class TextClean {
    TYPED,  // typed text: C0 control characters other than the newline are dropped
    XML,    // text for an XML file: characters XML 1.0 forbids become U+FFFD
};

// `text` as valid UTF-8: each byte that does not begin a well-formed sequence
// (a stray continuation byte, a cut-short, overlong or surrogate sequence, a
// value past U+10FFFF) becomes U+FFFD, then the mode's rule applies.
std::string cleanUtf8(const char* text, std::size_t size, TextClean mode);
inline std::string cleanUtf8(const std::string& text, TextClean mode) {
    return cleanUtf8(text.data(), text.size(), mode);
}

}  // namespace eng
