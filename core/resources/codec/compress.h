// Interchangeable buffer compressors, chosen by number.
//
// A cipher of the crypt module owns at most one compressor and runs it before
// enciphering and after deciphering. Numbers: 1 QuickLZ, 2 LZMA, 3 LZO1X-1,
// 4 zlib, 5 bzip2. Every operation takes the output capacity in `outLen` and
// leaves the bytes produced there; it returns 1 on success and 0 when the
// library fails, the output does not fit or the input is damaged. A refused
// input never makes a compressor write past the output buffer.
#pragma once

#include <cstddef>

class QVCompress {
public:
    virtual ~QVCompress() = default;
    virtual void init() {}
    // Output bound for `inLen` input bytes (the input itself is not read).
    virtual std::size_t getMaxCompressBufferSize(const unsigned char* in, std::size_t inLen) = 0;
    virtual int compressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen) = 0;
    virtual int decompressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out,
                                 std::size_t* outLen) = 0;
};

// QuickLZ 1.5.0 level 1 block (header included); bound n + 400.
class QVQlzCompress : public QVCompress {
public:
    std::size_t getMaxCompressBufferSize(const unsigned char* in, std::size_t inLen) override;
    int compressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen) override;
    int decompressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen) override;
};

// 5 LZMA property bytes (dictionary 65536), then the raw stream without end
// mark; bound n + n/3 + 133. The decoder needs the exact plain size as the
// capacity, since the stream carries no end mark.
class QVLzmaCompress : public QVCompress {
public:
    std::size_t getMaxCompressBufferSize(const unsigned char* in, std::size_t inLen) override;
    int compressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen) override;
    int decompressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen) override;
};

// LZO1X-1 stream, then the input length as 4 little-endian bytes; bound
// n + n/16 + 71. The work area is one process-wide block shared by all
// instances (used from one thread at a time, like the crypt module).
class QVLzoCompress : public QVCompress {
public:
    void init() override;
    std::size_t getMaxCompressBufferSize(const unsigned char* in, std::size_t inLen) override;
    int compressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen) override;
    int decompressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen) override;

private:
    bool m_ready = false;
};

// zlib stream of zlib's compress(); bound compressBound(n).
class QVZlibCompress : public QVCompress {
public:
    std::size_t getMaxCompressBufferSize(const unsigned char* in, std::size_t inLen) override;
    int compressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen) override;
    int decompressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen) override;
};

// bzip2 stream (block size 9); bound n + n/100 + 600, bzip2's own.
class QVBz2Compress : public QVCompress {
public:
    std::size_t getMaxCompressBufferSize(const unsigned char* in, std::size_t inLen) override;
    int compressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen) override;
    int decompressBuffer(const unsigned char* in, std::size_t inLen, unsigned char* out, std::size_t* outLen) override;
};

// Creates compressor `number` (1..5) and calls its init; null for any other
// number (no compressor). The caller owns the result.
QVCompress* createCompressAlgorithm(int number);
