// Helpers shared by the network tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/codec.h"

namespace nettest {

// "00 06 00 01" -> bytes (spaces ignored).
inline std::string hex(const char* text) {
    std::string out;
    int nibble = -1;
    for (const char* p = text; *p; ++p) {
        int v;
        if (*p >= '0' && *p <= '9') v = *p - '0';
        else if (*p >= 'a' && *p <= 'f') v = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F') v = *p - 'A' + 10;
        else continue;
        if (nibble < 0) nibble = v;
        else {
            out.push_back(static_cast<char>(nibble << 4 | v));
            nibble = -1;
        }
    }
    return out;
}

inline std::string toHex(const std::string& bytes) {
    static const char d[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

// Fills every field of a body with values that differ from the defaults.
// `full` fills lists to capacity and texts to 511 characters.
void fillSample(const net::RecordDesc& desc, void* body, unsigned seed, bool full);

}  // namespace nettest
