/*
 * Packs and unpacks whole memory buffers through five compression libraries behind one interface,
 * with a factory that picks one by number and prepares it. A caller asks for the output bound,
 * allocates that much, compresses, and later unpacks into a buffer whose capacity it passes in.
 * Arguments are checked before the library is called, and a static dummy byte takes the place of a
 * null pointer for empty data. `outLen` is written only on success, so after a 0 it still holds
 * the capacity. Only LZO keeps state: a ready flag per object and one shared work area.
 */
#include "core/resources/codec/compress.h"

#include <bzlib.h>
#include <lzo/lzo1x.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "core/resources/codec/quicklz.h"
#include "engine/base/diagnostics.h"

extern "C" {
#include "LzmaDec.h"
#include "LzmaEnc.h"
}

// ---- QuickLZ ----

std::size_t QVQlzCompress::getMaxCompressBufferSize(const unsigned char*, std::size_t inLen) {
    return qlz::maxCompressedSize(inLen);
}

int QVQlzCompress::compressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen) {
    // The compressor is not told the capacity, so the full worst-case bound is demanded up front,
    // even if the data would shrink far below it.
    if (!outLen || !out || (inLen && !in) || *outLen < qlz::maxCompressedSize(inLen)) return 0;
    std::size_t r = qlz::compress(in, inLen, out);
    if (r == 0) return 0;
    *outLen = r;
    return 1;
}

int QVQlzCompress::decompressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out,
                                    std::size_t* outLen) {
    if (!outLen || (inLen && !in)) return 0;
    // Success is told by `ok` and not by the count, so a block that unpacks to 0 bytes is not
    // taken for a failure. A null `out` counts as capacity 0.
    bool ok = false;
    std::size_t n = qlz::decompress(in, inLen, out, out ? *outLen : 0, &ok);
    if (!ok) return 0;
    *outLen = n;
    return 1;
}

// ---- LZMA ----

namespace {

void* lzmaAlloc(void*, size_t size) { return std::malloc(size); }
void lzmaFree(void*, void* address) { std::free(address); }
// The SDK takes its memory functions as a table; the first argument of each is the table itself,
// which is not needed here.
ISzAlloc gLzmaAlloc = {lzmaAlloc, lzmaFree};

constexpr std::size_t kLzmaProps = LZMA_PROPS_SIZE;  // 5
// Bytes in and out per decoder call: large, since each call has a fixed cost.
constexpr std::size_t kLzmaPiece = 1u << 18;

}  // namespace

// For 300 bytes this gives 300 + 100 + 133 = 533. The encoder respects its capacity, so
// compressBuffer also accepts a smaller buffer and fails only if the result does not fit.
std::size_t QVLzmaCompress::getMaxCompressBufferSize(const unsigned char*, std::size_t inLen) {
    return inLen + inLen / 3 + 133;
}

int QVLzmaCompress::compressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out,
                                   std::size_t* outLen) {
    if (!outLen || !out || (inLen && !in) || *outLen < kLzmaProps) return 0;
    CLzmaEncProps props;
    // Init fills in the defaults and so must come before the fields set below, or it would
    // overwrite them.
    LzmaEncProps_Init(&props);
    props.level = 5;
    props.dictSize = 65536;
    props.writeEndMark = 0;
    props.numThreads = 1;
    // The first 5 bytes of `out` are kept for the properties: with a capacity of 105 the stream
    // may take 100.
    SizeT destLen = *outLen - kLzmaProps;
    SizeT propsSize = kLzmaProps;
    static const unsigned char kEmpty = 0;
    SRes res = LzmaEncode(out + kLzmaProps, &destLen, inLen ? in : &kEmpty, inLen, &props, out, &propsSize, 0, nullptr,
                          &gLzmaAlloc, &gLzmaAlloc);
    if (res != SZ_OK || propsSize != kLzmaProps) return 0;
    *outLen = destLen + kLzmaProps;
    return 1;
}

int QVLzmaCompress::decompressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out,
                                     std::size_t* outLen) {
    if (!outLen || !in || inLen < kLzmaProps) return 0;
    const std::size_t capacity = out ? *outLen : 0;
    // With no room for output nothing is decoded, and the call succeeds with 0 bytes; plain data
    // of length 0 takes this path.
    if (capacity == 0) {
        *outLen = 0;
        return 1;
    }
    // The output holds the whole plain data, so it serves as the decoder's
    // dictionary: the dictionary size in the (untrusted) properties then
    // allocates nothing, and no reference can reach outside the output.
    CLzmaDec dec;
    // Clears the decoder's pointers, which the allocation below would otherwise try to free as an
    // earlier block.
    LzmaDec_Construct(&dec);
    if (LzmaDec_AllocateProbs(&dec, in, kLzmaProps, &gLzmaAlloc) != SZ_OK) return 0;
    dec.dic = out;
    dec.dicBufSize = capacity;
    // Resets the decoding state and sets dicPos to 0, so from here dicPos is the count of plain
    // bytes written to `out`.
    LzmaDec_Init(&dec);
    std::size_t inPos = kLzmaProps;
    bool failed = false;
    while (inPos < inLen && dec.dicPos < capacity) {
        SizeT inPiece = std::min(kLzmaPiece, inLen - inPos);
        // The limit is a position in `out`, not a count. With a capacity of 600000 and enough
        // input the limits are 262144, 524288 and 600000.
        const std::size_t limit = std::min(capacity, dec.dicPos + kLzmaPiece);
        // Only the last limit demands that the stream end there. Asking for it at an earlier limit
        // would reject a sound stream, while leaving it out at the last would accept one that has
        // more data than the capacity.
        ELzmaFinishMode mode = limit == capacity ? LZMA_FINISH_END : LZMA_FINISH_ANY;
        const std::size_t before = dec.dicPos;
        ELzmaStatus status;
        SRes res = LzmaDec_DecodeToDic(&dec, limit, in + inPos, &inPiece, mode, &status);
        // The call has replaced `inPiece` by the number of bytes it really consumed, which can be
        // less than was offered.
        inPos += inPiece;
        // Leaves the loop instead of returning, so that the probability table is still freed
        // below.
        if (res != SZ_OK) {
            failed = true;
            break;
        }
        if (status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_MAYBE_FINISHED_WITHOUT_MARK) break;
        // A call that neither reads nor writes would repeat forever; stopping here leaves the
        // output short and the size test then refuses it.
        if (inPiece == 0 && dec.dicPos == before) break;
    }
    const std::size_t produced = dec.dicPos;
    LzmaDec_FreeProbs(&dec, &gLzmaAlloc);
    // Without an end mark the stream is only whole when it fills the capacity.
    if (failed || produced != capacity) return 0;
    *outLen = produced;
    return 1;
}

// ---- LZO ----

namespace {
// One work area for every LZO compressor; lzo1x_1 asks for LZO1X_1_MEM_COMPRESS bytes.
std::vector<unsigned char>& lzoWork() {
    // Allocated at the first compression and kept until the program ends; decompression needs no
    // work area.
    static std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    return work;
}
}  // namespace

void QVLzoCompress::init() {
    // The library must be initialised before its other calls. If that fails, `m_ready` stays false
    // and both buffer operations return 0.
    if (lzo_init() != LZO_E_OK) {
        eng::logLine("internal error - lzo_init() failed !!!");
        eng::logLine(
            "(this usually indicates a compiler bug - try recompiling\nwithout optimizations, and enable '-DLZO_DEBUG' "
            "for diagnostics)");
        return;
    }
    m_ready = true;
}

std::size_t QVLzoCompress::getMaxCompressBufferSize(const unsigned char*, std::size_t inLen) {
    // LZO's own worst case is n + n/16 + 67; the other 4 bytes are for the length at the end. For
    // 1600 bytes: 1600 + 100 + 71 = 1771.
    return inLen + inLen / 16 + 71;
}

int QVLzoCompress::compressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen) {
    if (!m_ready || !outLen || !out || (inLen && !in) || inLen > 0xffffffffULL) return 0;
    // lzo1x_1_compress does not check the space in `out`, so this test is what keeps it inside the
    // buffer. The 32-bit limit on the input comes from the stored length.
    if (*outLen < getMaxCompressBufferSize(in, inLen)) return 0;
    static const unsigned char kEmpty = 0;
    lzo_uint produced = 0;
    int r = lzo1x_1_compress(inLen ? in : &kEmpty, inLen, out, &produced, lzoWork().data());
    if (r != LZO_E_OK) {
        eng::logLine("internal error - compression failed: %d", r);
        return 0;
    }
    const uint32_t n = static_cast<uint32_t>(inLen);
    // Low byte first on any host: a length of 300 (0x12C) is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) out[produced + i] = static_cast<unsigned char>(n >> (8 * i));
    *outLen = produced + 4;
    eng::logLine("compressed %d bytes into %d bytes", static_cast<int>(inLen), static_cast<int>(*outLen));
    return 1;
}

int QVLzoCompress::decompressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out,
                                    std::size_t* outLen) {
    if (!m_ready || !outLen || !in || inLen < 4) return 0;
    const unsigned char* t = in + inLen - 4;
    const uint32_t stated = uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24;
    const std::size_t capacity = out ? *outLen : 0;
    // Refused before the decoder runs, so `out` is still untouched.
    if (stated > capacity) {
        eng::logLine("internal error - decompression failed: %d", LZO_E_OUTPUT_OVERRUN);
        return 0;
    }
    // Holds the capacity on the way in and the count written on the way out; the safe decoder
    // stops at the capacity.
    lzo_uint produced = capacity;
    static unsigned char kSink = 0;
    // The dummy byte is passed only with a capacity of 0, so nothing is written to it.
    int r = lzo1x_decompress_safe(in, inLen - 4, out ? out : &kSink, &produced, nullptr);
    if (r != LZO_E_OK || produced != stated) {
        // When the decoder succeeds but the length differs, `r` says OK, so a general error code
        // is logged instead.
        eng::logLine("internal error - decompression failed: %d", r != LZO_E_OK ? r : LZO_E_ERROR);
        return 0;
    }
    *outLen = produced;
    eng::logLine("decompressed %d bytes back into %d bytes", static_cast<int>(inLen), static_cast<int>(produced));
    return 1;
}

// ---- zlib ----

std::size_t QVZlibCompress::getMaxCompressBufferSize(const unsigned char*, std::size_t inLen) {
    return compressBound(static_cast<uLong>(inLen));
}

int QVZlibCompress::compressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out,
                                   std::size_t* outLen) {
    if (!outLen || !out || (inLen && !in)) return 0;
    uLongf dest = static_cast<uLongf>(*outLen);
    static const unsigned char kEmpty = 0;
    // zlib checks the capacity itself and reports a lack of space, so no bound is tested
    // beforehand.
    if (compress(out, &dest, inLen ? in : &kEmpty, static_cast<uLong>(inLen)) != Z_OK) return 0;
    *outLen = dest;
    return 1;
}

int QVZlibCompress::decompressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out,
                                     std::size_t* outLen) {
    if (!outLen || !in) return 0;
    static unsigned char kSink = 0;
    uLongf dest = static_cast<uLongf>(out ? *outLen : 0);
    // The capacity may exceed the plain size, unlike for LZMA. A null `out` can succeed only for a
    // stream of empty data.
    if (uncompress(out ? out : &kSink, &dest, in, static_cast<uLong>(inLen)) != Z_OK) return 0;
    *outLen = dest;
    return 1;
}

// ---- bzip2 ----

std::size_t QVBz2Compress::getMaxCompressBufferSize(const unsigned char*, std::size_t inLen) {
    return inLen + inLen / 100 + 600;
}

int QVBz2Compress::compressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen) {
    if (!outLen || !out || (inLen && !in) || inLen > std::numeric_limits<unsigned>::max() ||
        *outLen > std::numeric_limits<unsigned>::max())
        return 0;
    unsigned dest = static_cast<unsigned>(*outLen);
    static char kEmpty = 0;
    // The library takes a non-const source pointer but only reads from it.
    char* src = inLen ? reinterpret_cast<char*>(const_cast<unsigned char*>(in)) : &kEmpty;
    if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out), &dest, src, static_cast<unsigned>(inLen), 9, 0, 0) !=
        BZ_OK)
        return 0;
    *outLen = dest;
    return 1;
}

int QVBz2Compress::decompressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out,
                                    std::size_t* outLen) {
    if (!outLen || !in || inLen > std::numeric_limits<unsigned>::max()) return 0;
    static char kSink = 0;
    std::size_t capacity = out ? *outLen : 0;
    // bzip2 counts in unsigned, so a larger capacity is cut to what it can express; compression
    // refuses such a capacity instead.
    if (capacity > std::numeric_limits<unsigned>::max()) capacity = std::numeric_limits<unsigned>::max();
    unsigned dest = static_cast<unsigned>(capacity);
    if (BZ2_bzBuffToBuffDecompress(out ? reinterpret_cast<char*>(out) : &kSink, &dest,
                                   reinterpret_cast<char*>(const_cast<unsigned char*>(in)),
                                   static_cast<unsigned>(inLen), 0, 0) != BZ_OK)
        return 0;
    *outLen = dest;
    return 1;
}

QVCompress* createCompressAlgorithm(int number) {
    QVCompress* c = nullptr;
    switch (number) {
        case 1: c = new QVQlzCompress(); break;
        case 2: c = new QVLzmaCompress(); break;
        case 3: c = new QVLzoCompress(); break;
        case 4: c = new QVZlibCompress(); break;
        case 5: c = new QVBz2Compress(); break;
        default: return nullptr;
    }
    // Only LZO does anything here. Its failure is not reported: the object is still returned and
    // then refuses every buffer.
    c->init();
    return c;
}
