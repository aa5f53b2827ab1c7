// Text helpers of the request builders and reply handlers.
#pragma once

#include <algorithm>
#include <string>

#include "core/resources/codec/method.h"
#include "net/codec.h"

namespace player {

inline std::string toUtf8(const std::string& gbk) {
    std::string out;
    eng::CMethod::mbcs_to_utf8(gbk, out);
    return out;
}

// The longest prefix of at most `limit` bytes that ends on a UTF-8
// character boundary.
inline std::string cutUtf8(const std::string& text, std::size_t limit) {
    std::size_t n = std::min(text.size(), limit);
    if (n < text.size()) {
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    return text.substr(0, n);
}

// A UTF-8 text into a message text, cut before a character that would not
// fit whole.
inline void copyUtf8(xstring& field, const std::string& text) {
    field.copy_from(cutUtf8(text, xstring::kMaxLength).c_str());
}

}  // namespace player
