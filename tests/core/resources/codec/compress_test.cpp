#include "core/resources/codec/compress.h"

#include <gtest/gtest.h>
#include <lzma.h>
#include <lzo/lzo1x.h>
#include <zlib.h>

#include <memory>
#include <string>

#include "core/resources/codec/quicklz.h"
#include "engine/testing/captures.h"
#include "test_data.h"

using testdata::Bytes;

namespace {

std::unique_ptr<QVCompress> make(int n) { return std::unique_ptr<QVCompress>(createCompressAlgorithm(n)); }

Bytes compressWith(QVCompress& c, const Bytes& in) {
    Bytes out(c.getMaxCompressBufferSize(in.data(), in.size()));
    std::size_t n = out.size();
    EXPECT_EQ(c.compressBuffer(in.data(), in.size(), out.data(), &n), 1);
    out.resize(n);
    return out;
}

// Decompresses into a buffer with a guard zone; fails the test when the
// compressor wrote past the capacity it was given.
int decompressGuarded(QVCompress& c, const Bytes& in, std::size_t capacity, Bytes* out) {
    Bytes buf(capacity + 64, 0xA5);
    std::size_t n = capacity;
    int r = c.decompressBuffer(in.data(), in.size(), buf.data(), &n);
    for (std::size_t i = capacity; i < buf.size(); ++i) {
        EXPECT_EQ(buf[i], 0xA5) << "write past capacity at " << i;
    }
    if (r && out) out->assign(buf.begin(), buf.begin() + static_cast<long>(n));
    return r;
}

}  // namespace

// Guards against a compressor that loses or alters data: every compressor
// number round-trips empty, tiny, header-boundary and large inputs, random
// and repetitive.
TEST(Compress, EveryCompressorRoundTrips) {
    eng::testing::LogCapture quiet;
    const std::size_t sizes[] = {0, 1, 3, 10, 11, 12, 215, 216, 1000, 100000};
    for (int number = 1; number <= 5; ++number) {
        auto c = make(number);
        ASSERT_TRUE(c) << number;
        for (std::size_t size : sizes) {
            for (int kind = 0; kind < 2; ++kind) {
                Bytes in = kind ? testdata::repetitive(size) : testdata::randomBytes(size, static_cast<uint32_t>(size));
                Bytes packed = compressWith(*c, in);
                ASSERT_LE(packed.size(), c->getMaxCompressBufferSize(in.data(), in.size()));
                Bytes back;
                ASSERT_EQ(decompressGuarded(*c, packed, in.size(), &back), 1)
                    << number << " size " << size << " kind " << kind;
                EXPECT_EQ(back, in) << number << " size " << size << " kind " << kind;
                if (kind == 1 && size >= 1000) {
                    EXPECT_LT(packed.size(), in.size() / 2) << number;
                }
            }
        }
    }
}

// Guards the QuickLZ header rule (3-byte header up to 215 bytes, 9 above),
// the stored form of incompressible data and the published settings.
TEST(Compress, QuickLzHeadersAndSettings) {
    QVQlzCompress q;
    struct Case {
        std::size_t size;
        bool random;
        std::size_t header;
        bool compressed;
    } cases[] = {{215, false, 3, true},
                 {216, false, 9, true},
                 {215, true, 3, false},
                 {5000, true, 9, false},
                 {5000, false, 9, true}};
    for (const Case& k : cases) {
        Bytes in = k.random ? testdata::randomBytes(k.size) : testdata::repetitive(k.size);
        Bytes out = compressWith(q, in);
        const char* h = reinterpret_cast<const char*>(out.data());
        EXPECT_EQ(qlz_size_header(h), k.header) << k.size;
        EXPECT_EQ(qlz_size_decompressed(h), k.size);
        EXPECT_EQ(qlz_size_compressed(h), out.size());
        EXPECT_EQ((out[0] & 1) != 0, k.compressed) << k.size;
        EXPECT_EQ(out[0] & 0x4C, 0x44);  // level 1, bit 6 set, long-header bit as chosen
        if (!k.compressed) {
            EXPECT_EQ(out.size(), k.size + k.header);
        }
    }
    const int settings[][2] = {{0, 1}, {3, 0}, {6, 1}, {7, 1}, {8, 5}, {9, 0}, {4, -1}, {5, -1}, {10, -1}, {-1, -1}};
    for (auto& s : settings) EXPECT_EQ(qlz_get_setting(s[0]), s[1]) << s[0];
    EXPECT_GT(qlz_get_setting(1), 0);
    EXPECT_GT(qlz_get_setting(2), 0);
}

namespace {

std::string hexOf(const std::string& text) {
    return testdata::toHex(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

}  // namespace

// Guards the exact level-1 bytes that other tools produce and expect, at the
// one place where a near miss still round-trips: when a run of equal bytes
// becomes a back reference. The expected blocks are written out by hand:
// header 45 <block size> <plain size> (compressed, level 1, short header);
// a control word, little-endian, with bit 31 set and bit k set when item k is
// a back reference; then the items, a literal byte each, or a reference.
// "ccc" hashes to slot 0x555 ((0x636363 >> 12 ^ 0x636363) & 0xfff), so a
// reference of length n is the 2-byte word 0x5550 | (n - 2): 52 55 for 4
// bytes, 53 55 for 5. A run is taken only where seven equal bytes surround
// the position (three behind, three ahead), after at least three literals and
// past position 3, and never in the last 10 bytes of a block.
TEST(Compress, QuickLzRunsGiveThePublishedBytes) {
    const std::string head = "0123456789", tail = "pqrstuvwxyz", after = "0123456789AB";
    auto c = [](std::size_t n) { return std::string(n, 'c'); };
    struct Case {
        const char* what;
        std::string in;
        std::string expected;
    } cases[] = {
        // Run at the start: the only candidate with seven equal bytes around
        // it is position 3 for 7 c, which a run may not use; 8 c allow
        // position 4 (4 literals, then a 4-byte reference, item 4).
        {"start 5", c(5) + after,
         "451811"
         "00000080" +
             hexOf(c(5) + after)},
        {"start 6", c(6) + after,
         "451912"
         "00000080" +
             hexOf(c(6) + after)},
        {"start 7", c(7) + after,
         "451a13"
         "00000080" +
             hexOf(c(7) + after)},
        {"start 8", c(8) + after,
         "451914"
         "10000080" +
             hexOf(c(4)) + "5255" + hexOf(after)},
        // Run at 10..: 6 c stay literal (a test of six equal bytes would take
        // 13..15 as a 3-byte reference); 7 c give 13 literals and a 4-byte
        // reference at 13 (item 13), 8 c a 5-byte one.
        {"middle 5", head + c(5) + tail,
         "45211a"
         "00000080" +
             hexOf(head + c(5) + tail)},
        {"middle 6", head + c(6) + tail,
         "45221b"
         "00000080" +
             hexOf(head + c(6) + tail)},
        {"middle 7", head + c(7) + tail,
         "45211c"
         "00200080" +
             hexOf(head + c(3)) + "5255" + hexOf(tail)},
        {"middle 8", head + c(8) + tail,
         "45211d"
         "00200080" +
             hexOf(head + c(3)) + "5355" + hexOf(tail)},
        // Run closing the block: inside the literal tail whatever its length.
        {"end 5", head + c(5),
         "45160f"
         "00000080" +
             hexOf(head + c(5))},
        {"end 6", head + c(6),
         "451710"
         "00000080" +
             hexOf(head + c(6))},
        {"end 7", head + c(7),
         "451811"
         "00000080" +
             hexOf(head + c(7))},
        {"end 8", head + c(8),
         "451912"
         "00000080" +
             hexOf(head + c(8))},
        // Reference at 13 in a 24-byte block: the last position a match may
        // start (24 - 11); in 23 bytes it is one too late.
        {"last start 7", head + c(7) + "pqrstuv",
         "451d18"
         "00200080" +
             hexOf(head + c(3)) + "5255" + hexOf("pqrstuv")},
        {"last start 8", head + c(8) + "pqrstu",
         "451c18"
         "00200080" +
             hexOf(head + c(3)) + "5355" + hexOf("pqrstu")},
        {"one too late 7", head + c(7) + "pqrstu",
         "451e17"
         "00000080" +
             hexOf(head + c(7) + "pqrstu")},
        // 34 literals: 31 items fill the first control word, a second one
        // carries the last 3.
        {"34 bytes, 6 c", head + c(6) + "pqrstuvwxyzABCDEFG",
         "452d22"
         "00000080" +
             hexOf(head + c(6) + "pqrstuvwxyzABCD") + "00000080" + hexOf("EFG")},
        // 13 literals, a reference, 17 literals fill the first word; "G" is
        // item 0 of the second.
        {"35 bytes, 7 c", head + c(7) + "pqrstuvwxyzABCDEFG",
         "452c23"
         "00200080" +
             hexOf(head + c(3)) + "5255" + hexOf("pqrstuvwxyzABCDEF") + "00000080" + hexOf("G")},
    };
    QVQlzCompress q;
    for (const Case& k : cases) {
        Bytes in(k.in.begin(), k.in.end());
        Bytes out = compressWith(q, in);
        EXPECT_EQ(testdata::toHex(out.data(), out.size()), k.expected) << k.what;
        Bytes back;
        ASSERT_EQ(decompressGuarded(q, testdata::fromHex(k.expected), in.size(), &back), 1) << k.what;
        EXPECT_EQ(back, in) << k.what;
    }
}

// Guards the empty block in both forms: ours (a 3-byte stored block) and
// the empty source other tools write; sources of 1 or 2 bytes are damage.
TEST(Compress, QuickLzEmptyBlocks) {
    QVQlzCompress q;
    Bytes none;
    Bytes out = compressWith(q, none);
    EXPECT_EQ(testdata::toHex(out.data(), out.size()), "440300");
    struct Case {
        const char* what;
        Bytes block;
        int result;
    } cases[] = {{"stored block", testdata::fromHex("440300"), 1},
                 {"empty source", Bytes(), 1},
                 {"1 byte", testdata::fromHex("44"), 0},
                 {"2 bytes", testdata::fromHex("4403"), 0}};
    for (const Case& k : cases) {
        Bytes back(1, 0xEE);
        EXPECT_EQ(decompressGuarded(q, k.block, 0, &back), k.result) << k.what;
        if (k.result) {
            EXPECT_TRUE(back.empty()) << k.what;
        }
    }
    unsigned char sink = 0;
    std::size_t n = 0;
    EXPECT_EQ(q.decompressBuffer(nullptr, 0, &sink, &n), 1);
    EXPECT_EQ(n, 0u);
}

// Guards against trusting sizes read from the data: damaged blocks and
// streams of every compressor are refused (0) without writing past the
// output, and a failed library call is not reported as success.
TEST(Compress, DamagedInputIsRefused) {
    eng::testing::LogCapture quiet;
    Bytes plain = testdata::repetitive(3000);
    for (int number = 1; number <= 5; ++number) {
        auto c = make(number);
        Bytes packed = compressWith(*c, plain);
        // Output too small for the data.
        EXPECT_EQ(decompressGuarded(*c, packed, plain.size() - 1, nullptr), 0) << number;
        // Truncated input.
        Bytes cut(packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2));
        EXPECT_EQ(decompressGuarded(*c, cut, plain.size(), nullptr), 0) << number;
        // Garbage (LZMA carries no check, so random data may decode).
        if (number == 2) continue;
        Bytes junk = testdata::randomBytes(packed.size(), 99);
        junk[0] = packed[0];
        EXPECT_EQ(decompressGuarded(*c, junk, plain.size(), nullptr), 0) << number;
    }
    // QuickLZ headers that claim more than the input or the output hold.
    QVQlzCompress q;
    Bytes block = compressWith(q, plain);
    Bytes big = block;
    big[5] = 0xFF, big[6] = 0xFF, big[7] = 0xFF;  // decompressed size
    EXPECT_EQ(decompressGuarded(q, big, plain.size(), nullptr), 0);
    Bytes longer = block;
    longer[1] = static_cast<unsigned char>(longer[1] + 1);  // block size beyond the input
    EXPECT_EQ(decompressGuarded(q, longer, plain.size(), nullptr), 0);
    // LZO trailer that disagrees with the stream.
    QVLzoCompress lzo;
    lzo.init();
    Bytes l = compressWith(lzo, plain);
    l[l.size() - 4] ^= 1;
    EXPECT_EQ(decompressGuarded(lzo, l, plain.size() + 10, nullptr), 0);
    // zlib output that does not fit is a failure, not success.
    QVZlibCompress z;
    Bytes small(8);
    std::size_t n = small.size();
    EXPECT_EQ(z.compressBuffer(plain.data(), plain.size(), small.data(), &n), 0);
}

// Guards the stream formats others read: LZMA begins with the properties of
// a 65536-byte dictionary, LZO ends with the input length, and numbers
// outside 1..5 give no compressor.
TEST(Compress, StreamFramingAndNumbers) {
    eng::testing::LogCapture quiet;
    Bytes in = testdata::repetitive(777);
    QVLzmaCompress lz;
    Bytes a = compressWith(lz, in);
    EXPECT_EQ(testdata::toHex(a.data(), 5), "5d00000100");
    QVLzoCompress lzo;
    lzo.init();
    Bytes b = compressWith(lzo, in);
    EXPECT_EQ(testdata::toHex(b.data() + b.size() - 4, 4), "09030000");
    for (int n : {0, 6, -1, 100}) EXPECT_EQ(createCompressAlgorithm(n), nullptr) << n;
    EXPECT_EQ(lz.getMaxCompressBufferSize(nullptr, 300), 300u + 100 + 133);
    EXPECT_EQ(lzo.getMaxCompressBufferSize(nullptr, 320), 320u + 20 + 71);
    QVQlzCompress q;
    EXPECT_EQ(q.getMaxCompressBufferSize(nullptr, 10), 410u);
}

// Guards interoperability: our LZMA, LZO and zlib streams decode with the
// reference libraries' own decoders, and their encoders' output decodes here.
TEST(Compress, InteropWithReferenceLibraries) {
    eng::testing::LogCapture quiet;
    Bytes in = testdata::repetitive(50000);
    in.insert(in.end(), 3000, 0x42);

    // LZMA: ours, framed as an .lzma file, through xz's library.
    {
        QVLzmaCompress ours;
        Bytes s = compressWith(ours, in);
        Bytes file(s.begin(), s.begin() + 5);
        uint64_t size = in.size();
        for (int i = 0; i < 8; ++i) file.push_back(static_cast<unsigned char>(size >> (8 * i)));
        file.insert(file.end(), s.begin() + 5, s.end());
        lzma_stream st = LZMA_STREAM_INIT;
        ASSERT_EQ(lzma_alone_decoder(&st, UINT64_MAX), LZMA_OK);
        Bytes out(in.size() + 16);
        st.next_in = file.data();
        st.avail_in = file.size();
        st.next_out = out.data();
        st.avail_out = out.size();
        lzma_ret r = lzma_code(&st, LZMA_FINISH);
        EXPECT_EQ(r, LZMA_STREAM_END);
        out.resize(out.size() - st.avail_out);
        lzma_end(&st);
        EXPECT_EQ(out, in);

        // Theirs (with an end mark) decodes here when framed as ours.
        lzma_options_lzma opt;
        lzma_lzma_preset(&opt, 5);
        opt.dict_size = 65536;
        lzma_stream enc = LZMA_STREAM_INIT;
        ASSERT_EQ(lzma_alone_encoder(&enc, &opt), LZMA_OK);
        Bytes theirs(in.size() * 2 + 1000);
        enc.next_in = in.data();
        enc.avail_in = in.size();
        enc.next_out = theirs.data();
        enc.avail_out = theirs.size();
        ASSERT_EQ(lzma_code(&enc, LZMA_FINISH), LZMA_STREAM_END);
        theirs.resize(theirs.size() - enc.avail_out);
        lzma_end(&enc);
        Bytes framed(theirs.begin(), theirs.begin() + 5);
        framed.insert(framed.end(), theirs.begin() + 13, theirs.end());
        Bytes back;
        ASSERT_EQ(decompressGuarded(ours, framed, in.size(), &back), 1);
        EXPECT_EQ(back, in);
    }
    // LZO: ours through the library's safe decoder; the library's best
    // compressor (same stream format) decodes here.
    {
        QVLzoCompress ours;
        ours.init();
        Bytes s = compressWith(ours, in);
        Bytes out(in.size());
        lzo_uint n = out.size();
        ASSERT_EQ(lzo1x_decompress_safe(s.data(), s.size() - 4, out.data(), &n, nullptr), LZO_E_OK);
        out.resize(n);
        EXPECT_EQ(out, in);
        std::vector<unsigned char> wrk(LZO1X_999_MEM_COMPRESS);
        Bytes theirs(in.size() + in.size() / 16 + 71);
        lzo_uint tn = 0;
        ASSERT_EQ(lzo1x_999_compress(in.data(), in.size(), theirs.data(), &tn, wrk.data()), LZO_E_OK);
        theirs.resize(tn);
        for (int i = 0; i < 4; ++i) theirs.push_back(static_cast<unsigned char>(in.size() >> (8 * i)));
        Bytes back;
        ASSERT_EQ(decompressGuarded(ours, theirs, in.size(), &back), 1);
        EXPECT_EQ(back, in);
    }
    // zlib: ours through the streaming inflater; a level-9 deflate stream here.
    {
        QVZlibCompress ours;
        Bytes s = compressWith(ours, in);
        z_stream zs{};
        ASSERT_EQ(inflateInit(&zs), Z_OK);
        Bytes out(in.size());
        zs.next_in = s.data();
        zs.avail_in = static_cast<uInt>(s.size());
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
        inflateEnd(&zs);
        EXPECT_EQ(out, in);
        Bytes theirs(compressBound(static_cast<uLong>(in.size())));
        uLongf tn = theirs.size();
        ASSERT_EQ(compress2(theirs.data(), &tn, in.data(), static_cast<uLong>(in.size()), 9), Z_OK);
        theirs.resize(tn);
        Bytes back;
        ASSERT_EQ(decompressGuarded(ours, theirs, in.size(), &back), 1);
        EXPECT_EQ(back, in);
    }
}
