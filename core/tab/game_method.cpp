/*
 * Turns names into letter keys, filters digits and counts substrings. GetAlphanumericFront decodes
 * UTF-8 one character at a time, sized by sequenceLength, and sends codes above 255 through
 * _pinyinFirstLetter, which indexes a letter table covering one contiguous code range. No state is
 * kept between calls, and null texts give an empty string or 0.
 */
#include "core/tab/game_method.h"

#include <cstring>

#include "core/tab/pinyin_initials.h"

namespace {

// Bytes of a UTF-8 sequence by its lead byte (a stray continuation byte and
// 0xFE/0xFF count as one).
int sequenceLength(unsigned char lead) {
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    if (lead < 0xFC) return 5;
    if (lead < 0xFE) return 6;
    return 1;
}

}  // namespace

char CGameMethod::_matchHanzi(unsigned short code) {
    if (code >= kPinyinFirstCode && code <= kPinyinLastCode) return kPinyinInitials[code - kPinyinFirstCode];
    return '#';
}

char CGameMethod::_pinyinFirstLetter(unsigned short code) {
    if (code >= kPinyinFirstCode && code <= kPinyinLastCode) return kPinyinInitials[code - kPinyinFirstCode];
    if (code >= 'A' && code <= 'Z') return static_cast<char>(code - 'A' + 'a');
    if ((code >= 'a' && code <= 'z') || (code >= '0' && code <= '9')) return static_cast<char>(code);
    return '#';
}

std::string CGameMethod::GetAlphanumericFront(const char* text) {
    std::string out;
    if (!text) return out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        int n = sequenceLength(*p);
        // Indexed by sequence length, the mask strips the length bits from the lead byte. For E4
        // B8 80 the length is 3: E4 & 0F gives 4, adding B8 gives 0x138, and adding 80 gives
        // 0x4E00.
        static const unsigned char kLeadMask[7] = {0, 0xFF, 0x1F, 0x0F, 0x07, 0x03, 0x01};
        unsigned long code = n == 1 ? *p : (*p & kLeadMask[n]);
        for (int k = 1; k < n; ++k) {
            if (p[k] == 0) return out;  // cut short: never read past the end
            code = (code << 6) | (p[k] & 0x3F);
        }
        p += n;
        // Codes 128 to 255 go out as one raw byte, so the result is not necessarily valid UTF-8.
        if (code <= 255)
            out += static_cast<char>(code);
        else
            out += _pinyinFirstLetter(static_cast<unsigned short>(code & 0xFFFF));
    }
    return out;
}

std::string CGameMethod::GetPureNumericString(const char* text) {
    std::string out;
    if (!text) return out;
    for (const char* p = text; *p; ++p)
        if (*p >= '0' && *p <= '9') out += *p;
    return out;
}

int CGameMethod::GetKeyCountByString(const char* text, const char* key) {
    if (!text || !key || !*key) return 0;
    std::size_t keyLength = std::strlen(key);
    int count = 0;
    // The search resumes after the whole match, so "aa" counts once in "aaa".
    for (const char* p = std::strstr(text, key); p; p = std::strstr(p + keyLength, key)) ++count;
    return count;
}

double CGameMethod::GetSelfLongitude() { return 0.0; }
double CGameMethod::GetSelfLatitude() { return 0.0; }
double CGameMethod::DistanceBetweenOrderBy(double, double, double, double) { return 0.0; }
