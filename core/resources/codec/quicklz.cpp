// QuickLZ level 1, written from the published 1.5.0 algorithm.
//
// Compressed data is a sequence of groups: a 32-bit control word whose low
// bits, oldest first, say for each following item whether it is a literal
// byte (0) or a back reference (1), with bit 31 as the end marker of the word.
// A back reference names a slot of a 4096-entry hash table of 3-byte
// prefixes; both sides keep that table in step, so the reference carries no
// offset. Matches end at least 4 bytes before the end of the block and the
// last 10 bytes are never the start of a match, which is what the
// decompressor relies on to finish with a plain literal tail.
//
// The table holds absolute positions (position + 1, 0 for an empty slot), the
// 32-bit / portable form of the algorithm, so a match may refer back to
// byte 0. The 64-bit x86 build of the published code keeps offsets relative
// to the source instead and never matches against byte 0, so its output
// depends on the platform it ran on; ours must not, since stored data and
// other tools compare these bytes. Blocks of either form decode here.
#include "core/resources/codec/quicklz.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace qlz {
namespace {

constexpr int kHashValues = 4096;
constexpr std::size_t kCwordLen = 4;
constexpr std::size_t kMinOffset = 2;
constexpr std::size_t kUnconditionalMatchLen = 6;
constexpr std::size_t kUncompressedEnd = 4;

struct CompressEntry {
    uint32_t cache;
    uint32_t offset;  // position + 1; 0 for an empty slot
};

struct CompressState {
    CompressEntry hash[kHashValues];
    std::size_t streamCounter;
};

struct DecompressState {
    uint32_t offset[kHashValues];  // position + 1; 0 for an empty slot
    std::size_t streamCounter;
};

inline uint32_t read32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint32_t read24(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }
inline void writeN(uint32_t v, unsigned char* p, int n) {
    for (int i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline uint32_t hashOf(uint32_t i) { return ((i >> 12) ^ i) & (kHashValues - 1); }

// Compresses into dst; returns 0 when the data does not compress well enough
// (the caller then stores it).
std::size_t compressCore(const unsigned char* src, std::size_t size, unsigned char* dst, CompressState& st) {
    const std::size_t lastByte = size - 1;
    // The last position where a match may start (signed: small inputs have none).
    const long long lastMatchStart = static_cast<long long>(lastByte) - kUnconditionalMatchLen - kUncompressedEnd;
    std::size_t s = 0;
    std::size_t cwordPos = 0;
    std::size_t d = kCwordLen;
    uint32_t cword = 1U << 31;
    uint32_t fetch = 0;
    unsigned lits = 0;

    if (static_cast<long long>(s) <= lastMatchStart) fetch = read24(src + s);

    while (static_cast<long long>(s) <= lastMatchStart) {
        if ((cword & 1) == 1) {
            if (s > (size >> 1) && d > s - (s >> 5)) return 0;
            writeN((cword >> 1) | (1U << 31), dst + cwordPos, 4);
            cwordPos = d;
            d += kCwordLen;
            cword = 1U << 31;
            fetch = read24(src + s);
        }
        uint32_t hash = hashOf(fetch);
        uint32_t cached = fetch ^ st.hash[hash].cache;
        st.hash[hash].cache = fetch;
        uint32_t oRaw = st.hash[hash].offset;
        st.hash[hash].offset = static_cast<uint32_t>(s + 1);
        bool have = oRaw != 0;
        std::size_t o = have ? oRaw - 1 : 0;
        // A slot that points at the byte just before is a run. It is taken
        // only inside a run of at least seven equal bytes, three behind this
        // position and three ahead (src[s-3] .. src[s+3]); a shorter run stays
        // literal. That is where the published algorithm draws the line, and
        // a looser test gives other bytes than its compressor for the same
        // input. s <= lastMatchStart keeps src[s+3] inside the block.
        bool runCase = have && s == o + 1 && lits >= 3 && s > 3 && std::memcmp(src + s - 3, src + s - 2, 6) == 0;
        if (cached == 0 && have && (s - o > kMinOffset || runCase)) {
            hash <<= 4;
            cword = (cword >> 1) | (1U << 31);
            if (src[o + 3] != src[s + 3]) {
                writeN((3 - 2) | hash, dst + d, 2);
                s += 3;
                d += 2;
            } else {
                const std::size_t oldS = s;
                s += 4;
                if (src[o + (s - oldS)] == src[s]) {
                    s++;
                    if (src[o + (s - oldS)] == src[s]) {
                        std::size_t q = lastByte - kUncompressedEnd - (s - 5) + 1;
                        std::size_t remaining = q > 255 ? 255 : q;
                        s++;
                        while (src[o + (s - oldS)] == src[s] && (s - oldS) < remaining) s++;
                    }
                }
                std::size_t matchLen = s - oldS;
                if (matchLen < 18) {
                    writeN(static_cast<uint32_t>(matchLen - 2) | hash, dst + d, 2);
                    d += 2;
                } else {
                    writeN(static_cast<uint32_t>(matchLen << 16) | hash, dst + d, 3);
                    d += 3;
                }
            }
            fetch = read24(src + s);
            lits = 0;
        } else {
            lits++;
            dst[d++] = src[s++];
            cword >>= 1;
            fetch = ((fetch >> 8) & 0xffff) | (uint32_t(src[s + 2]) << 16);
        }
    }
    while (s <= lastByte) {
        if ((cword & 1) == 1) {
            writeN((cword >> 1) | (1U << 31), dst + cwordPos, 4);
            cwordPos = d;
            d += kCwordLen;
            cword = 1U << 31;
        }
        if (s + 3 <= lastByte) {
            uint32_t f = read24(src + s);
            uint32_t h = hashOf(f);
            st.hash[h].offset = static_cast<uint32_t>(s + 1);
            st.hash[h].cache = f;
        }
        dst[d++] = src[s++];
        cword >>= 1;
    }
    while ((cword & 1) != 1) cword >>= 1;
    writeN((cword >> 1) | (1U << 31), dst + cwordPos, 4);
    // The header readers take 9 bytes, so a block is never shorter.
    if (d < 9) {
        std::memset(dst + d, 0, 9 - d);
        d = 9;
    }
    return d;
}

// Decompresses `size` bytes from the data part [src, src+srcLen).
bool decompressCore(const unsigned char* src, std::size_t srcLen, unsigned char* dst, std::size_t size,
                    DecompressState& st) {
    if (size == 0) return true;
    const std::size_t lastDst = size - 1;
    const long long lastMatchStart = static_cast<long long>(lastDst) - kUnconditionalMatchLen - kUncompressedEnd;
    std::size_t s = 0;
    std::size_t d = 0;
    uint32_t cword = 1;
    long long lastHashed = -1;

    auto updateHashUpto = [&](long long max) {
        while (lastHashed < max) {
            ++lastHashed;
            std::size_t p = static_cast<std::size_t>(lastHashed);
            st.offset[hashOf(read24(dst + p))] = static_cast<uint32_t>(p + 1);
        }
    };

    for (;;) {
        if (cword == 1) {
            if (s + kCwordLen > srcLen) return false;
            cword = read32(src + s);
            s += kCwordLen;
        }
        if (s + 4 > srcLen) return false;
        uint32_t fetch = read32(src + s);
        if ((cword & 1) == 1) {
            cword >>= 1;
            uint32_t hash = (fetch >> 4) & 0xfff;
            uint32_t oRaw = st.offset[hash];
            std::size_t matchLen;
            if ((fetch & 0xf) != 0) {
                matchLen = (fetch & 0xf) + 2;
                s += 2;
            } else {
                matchLen = (fetch >> 16) & 0xff;
                s += 3;
            }
            // The source of a back reference lies at least 3 bytes behind.
            if (oRaw == 0 || d < kMinOffset + 1 || oRaw - 1 > d - kMinOffset - 1) return false;
            std::size_t o = oRaw - 1;
            if (static_cast<long long>(matchLen) > static_cast<long long>(lastDst) - static_cast<long long>(d) -
                                                       static_cast<long long>(kUncompressedEnd) + 1)
                return false;
            for (std::size_t i = 0; i < matchLen; ++i) dst[d + i] = dst[o + i];
            d += matchLen;
            updateHashUpto(static_cast<long long>(d - matchLen));
            lastHashed = static_cast<long long>(d) - 1;
        } else {
            if (static_cast<long long>(d) < lastMatchStart) {
                static const unsigned char kBitLut[16] = {4, 0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, 0};
                unsigned n = kBitLut[cword & 0xf];
                std::memcpy(dst + d, src + s, 4);
                cword >>= n;
                d += n;
                s += n;
                updateHashUpto(static_cast<long long>(d) - 3);
            } else {
                while (d <= lastDst) {
                    if (cword == 1) {
                        s += kCwordLen;
                        cword = 1U << 31;
                    }
                    if (s >= srcLen) return false;
                    dst[d++] = src[s++];
                    cword >>= 1;
                }
                return true;
            }
        }
    }
}

}  // namespace

std::size_t compress(const void* source, std::size_t size, void* destination) {
    const unsigned char* src = static_cast<const unsigned char*>(source);
    unsigned char* dst = static_cast<unsigned char*>(destination);
    if (size > 0xffffffffULL - 400) return 0;
    const std::size_t base = size < 216 ? 3 : 9;
    std::size_t r = 0;
    std::size_t compressed = 0;
    if (size > 0) {
        std::vector<CompressState> state(1);
        std::memset(state.data(), 0, sizeof(CompressState));
        r = compressCore(src, size, dst + base, state[0]);
    }
    if (r == 0) {
        if (size > 0) std::memcpy(dst + base, src, size);
        r = size + base;
        compressed = 0;
    } else {
        r += base;
        compressed = 1;
    }
    if (base == 3) {
        dst[0] = static_cast<unsigned char>(compressed);
        dst[1] = static_cast<unsigned char>(r);
        dst[2] = static_cast<unsigned char>(size);
    } else {
        dst[0] = static_cast<unsigned char>(2 | compressed);
        writeN(static_cast<uint32_t>(r), dst + 1, 4);
        writeN(static_cast<uint32_t>(size), dst + 5, 4);
    }
    dst[0] |= 1 << 2;  // level 1
    dst[0] |= 1 << 6;  // always set; no streaming buffer (bits 4-5 zero)
    return r;
}

std::size_t decompress(const void* source, std::size_t srcLen, void* destination, std::size_t capacity, bool* ok) {
    const unsigned char* src = static_cast<const unsigned char*>(source);
    if (ok) *ok = false;
    // An empty source is an empty block: the published compressor writes
    // nothing at all for empty input (ours writes a 3-byte stored block).
    if (srcLen == 0) {
        if (ok) *ok = true;
        return 0;
    }
    if (srcLen < 3) return 0;
    const std::size_t header = (src[0] & 2) ? 9 : 3;
    if (srcLen < header) return 0;
    const char* h = reinterpret_cast<const char*>(src);
    const std::size_t total = qlz_size_compressed(h);
    const std::size_t size = qlz_size_decompressed(h);
    if (total < header || total > srcLen || size > capacity) return 0;
    unsigned char* dst = static_cast<unsigned char*>(destination);
    if ((src[0] & 1) == 1) {
        std::vector<DecompressState> state(1);
        std::memset(state.data(), 0, sizeof(DecompressState));
        if (!decompressCore(src + header, total - header, dst, size, state[0])) return 0;
    } else {
        if (total != header + size) return 0;
        if (size > 0) std::memcpy(dst, src + header, size);
    }
    if (ok) *ok = true;
    return size;
}

}  // namespace qlz

extern "C" {

int qlz_get_setting(int setting) {
    switch (setting) {
        case 0: return 1;
        case 1: return static_cast<int>(sizeof(qlz::CompressState));
        case 2: return static_cast<int>(sizeof(qlz::DecompressState));
        case 3: return 0;
        case 6: return 1;
        case 7: return 1;
        case 8: return 5;
        case 9: return 0;
        default: return -1;
    }
}

std::size_t qlz_size_header(const char* source) { return (static_cast<unsigned char>(source[0]) & 2) ? 9 : 3; }

std::size_t qlz_size_compressed(const char* source) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(source);
    if (s[0] & 2) return qlz::read32(s + 1);
    return s[1];
}

std::size_t qlz_size_decompressed(const char* source) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(source);
    if (s[0] & 2) return qlz::read32(s + 5);
    return s[2];
}

}  // extern "C"
