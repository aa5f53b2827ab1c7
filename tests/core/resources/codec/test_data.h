// Shared inputs for the codec tests.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace testdata {

using Bytes = std::vector<unsigned char>;

// The fixed default seed makes the bytes repeat from run to run, since the output sequence of
// mt19937 is set by the standard. Each byte is the low 8 bits of one draw.
inline Bytes randomBytes(std::size_t n, uint32_t seed = 7) {
    std::mt19937 gen(seed);
    Bytes b(n);
    for (auto& c : b) c = static_cast<unsigned char>(gen());
    return b;
}

// Text-like data that compresses well.
inline Bytes repetitive(std::size_t n) {
    static const std::string kText = "card attack 120 defence 80; card attack 95 defence 60; ";
    Bytes b(n);
    // Integer division skips two of every seven characters: i = 0 to 5 reads positions 0, 1, 2, 4,
    // 5, 7, wrapping at the end of the text.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(kText[(i * 7 / 5) % kText.size()]);
    return b;
}

inline Bytes fromHex(const std::string& hex) {
    Bytes b;
    // An odd last digit is dropped: "abc" gives the single byte 0xAB.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        b.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return b;
}

inline std::string toHex(const unsigned char* p, std::size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}

}  // namespace testdata
