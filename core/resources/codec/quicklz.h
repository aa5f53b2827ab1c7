// QuickLZ 1.5.0 block compression, level 1, without a streaming buffer.
//
// A block is a header followed by the data. The first header byte holds the
// flags: bit 0 set when the data is compressed (clear: stored as it is),
// bit 1 set for the long header (4-byte sizes, 9 bytes in all) instead of the
// short one (1-byte sizes, 3 bytes), bits 2-3 the level (1) and bit 6 always
// set. The sizes that follow are the whole block size (header included), then
// the decompressed size, little-endian. Inputs up to 215 bytes take the short
// header, larger ones the long header.
//
// Decompression is memory-safe: every size read from the block is checked
// against the input and the output capacity, and every back reference against
// the bytes already produced. A damaged block is refused (0), never followed
// past a buffer.
#pragma once

#include <cstddef>

namespace qlz {

// Worst-case block size for n input bytes (stored block plus slack).
inline std::size_t maxCompressedSize(std::size_t n) { return n + 400; }

// Compresses `size` bytes into `dst` (at least maxCompressedSize(size)
// bytes). Returns the block size, header included.
std::size_t compress(const void* src, std::size_t size, void* dst);

// Decompresses the block in `src` (`srcLen` bytes available) into `dst`
// (`capacity` bytes). Returns the decompressed size, or 0 when the block is
// damaged or does not fit; `ok` tells a valid empty block from a refusal.
// Both empty forms decode to nothing: the 3-byte stored block compress()
// writes for empty input, and an empty source (srcLen 0), which is what other
// tools write for it.
std::size_t decompress(const void* src, std::size_t srcLen, void* dst, std::size_t capacity, bool* ok);

}  // namespace qlz

// The published query and header readers. The header readers read at most
// the header itself; callers give them at least 9 bytes, or at least the
// 3 bytes of a short header.
extern "C" {
int qlz_get_setting(int setting);
std::size_t qlz_size_header(const char* source);
std::size_t qlz_size_compressed(const char* source);
std::size_t qlz_size_decompressed(const char* source);
}
