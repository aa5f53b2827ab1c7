// Feeds a decompressor hostile streams: the input as it is, and a valid
// stream of the input with one byte changed. Any write past the output shows
// under the sanitizers; a valid stream that does not round-trip aborts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/resources/codec/compress.h"
#include "engine/base/diagnostics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (eng::setLogSink([](const std::string&) {}), true);
    (void)quiet;
    static std::unique_ptr<QVCompress> c(createCompressAlgorithm(FUZZ_COMPRESSOR));
    if (size < 3) return 0;
    // Raw: the first two bytes choose the capacity.
    const std::size_t capacity = (std::size_t(data[0]) << 8 | data[1]) % 8192;
    std::vector<unsigned char> out(capacity);
    std::size_t n = capacity;
    if (c->decompressBuffer(data + 2, size - 2, out.data(), &n) && n > capacity) std::abort();

    // Valid stream with one byte changed at a position the input chooses.
    std::vector<unsigned char> packed(c->getMaxCompressBufferSize(data, size));
    std::size_t pn = packed.size();
    if (!c->compressBuffer(data, size, packed.data(), &pn)) std::abort();
    packed.resize(pn);
    std::vector<unsigned char> back(size);
    std::size_t bn = size;
    if (!c->decompressBuffer(packed.data(), pn, back.data(), &bn) || bn != size ||
        std::memcmp(back.data(), data, size) != 0)
        std::abort();
    const std::size_t at = (std::size_t(data[size - 1]) << 8 | data[size - 2]) % pn;
    packed[at] ^= static_cast<unsigned char>(data[size / 2] | 1);
    bn = size;
    if (c->decompressBuffer(packed.data(), pn, back.data(), &bn) && bn > size) std::abort();
    return 0;
}
