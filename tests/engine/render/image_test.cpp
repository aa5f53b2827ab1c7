#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#if __has_include(<jpeglib.h>)
extern "C" {
#include <jpeglib.h>
}
#endif

#include "engine/testing/captures.h"
#include "render_fixture.h"

namespace {

using eng::Image;
using eng::Ref;

std::vector<unsigned char> pngOf(const Image& img) {
    std::vector<unsigned char> out;
    EXPECT_TRUE(img.encodePng(out));
    return out;
}

uint32_t crc32(const unsigned char* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

void be32(std::vector<unsigned char>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<unsigned char>(x >> s));
}

// A PNG that is only a signature and an IHDR chunk with a valid CRC.
std::vector<unsigned char> pngHeaderOnly(uint32_t w, uint32_t h) {
    std::vector<unsigned char> v = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    be32(v, 13);
    size_t typeAt = v.size();
    for (char c : {'I', 'H', 'D', 'R'}) v.push_back(static_cast<unsigned char>(c));
    be32(v, w);
    be32(v, h);
    for (unsigned char c : {8, 6, 0, 0, 0}) v.push_back(c);
    be32(v, crc32(&v[typeAt], 17));
    return v;
}

// Encoding then decoding must give the same opaque pixels, rows in order
// (a flipped or shifted row would show as a wrong corner).
TEST(Image, PngRoundTripKeepsOpaquePixels) {
    Ref<Image> img = rtest::solidImage(3, 2, 0x102030FF);
    unsigned char* p = img->mutableData();
    p[0] = 0xFF;                    // (0,0) red channel
    p[(1 * 3 + 2) * 4 + 2] = 0x7F;  // (2,1) blue channel
    std::vector<unsigned char> png = pngOf(*img);
    Ref<Image> back = Ref<Image>::adopt(new Image());
    ASSERT_TRUE(back->initWithData(png.data(), png.size()));
    EXPECT_EQ(back->getWidth(), 3);
    EXPECT_EQ(back->getHeight(), 2);
    EXPECT_EQ(rtest::pixel(*back, 0, 0), 0xFF2030FFu);
    EXPECT_EQ(rtest::pixel(*back, 2, 1), 0x10207FFFu);
    EXPECT_EQ(rtest::pixel(*back, 1, 1), 0x102030FFu);
}

// A decoded PNG with alpha is premultiplied and says so; the engine blends
// with (one, one-minus-source-alpha), so straight alpha would draw too bright.
TEST(Image, PngWithAlphaIsPremultiplied) {
    Ref<Image> img = rtest::solidImage(1, 1, 0xFF804080);
    std::vector<unsigned char> png = pngOf(*img);
    Ref<Image> back = Ref<Image>::adopt(new Image());
    ASSERT_TRUE(back->initWithData(png.data(), png.size()));
    EXPECT_TRUE(back->hasAlpha());
    EXPECT_TRUE(back->isPremultiplied());
    EXPECT_TRUE(rtest::near(rtest::pixel(*back, 0, 0), 0x80402080u, 1));
}

// Saving a premultiplied image writes straight alpha, so decode, save and
// decode again gives the same pixels instead of darkening translucent ones.
TEST(Image, PremultipliedImageSurvivesSaveAndLoad) {
    std::vector<unsigned char> png = pngOf(*rtest::solidImage(2, 1, 0xC8643280));
    Ref<Image> first = Ref<Image>::adopt(new Image());
    ASSERT_TRUE(first->initWithData(png.data(), png.size()));
    std::vector<unsigned char> again = pngOf(*first);
    Ref<Image> second = Ref<Image>::adopt(new Image());
    ASSERT_TRUE(second->initWithData(again.data(), again.size()));
    EXPECT_TRUE(rtest::near(rtest::pixel(*second, 1, 0), rtest::pixel(*first, 1, 0), 1));
}

#if __has_include(<jpeglib.h>)
// A JPEG decodes to opaque RGBA of its size (colours within the lossy
// codec's error on a flat picture).
TEST(Image, JpegDecodesToOpaqueRgba) {
    const int w = 16, h = 8;
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = 200;
        rgb[i + 1] = 40;
        rgb[i + 2] = 90;
    }
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = &rgb[static_cast<size_t>(c.next_scanline) * w * 3];
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Ref<Image> img = Ref<Image>::adopt(new Image());
    bool ok = img->initWithData(buf, size);
    free(buf);
    ASSERT_TRUE(ok);
    EXPECT_EQ(img->getWidth(), w);
    EXPECT_EQ(img->getHeight(), h);
    EXPECT_FALSE(img->hasAlpha());
    EXPECT_TRUE(rtest::near(rtest::pixel(*img, 5, 5), 0xC8285AFFu, 4));
}
#endif

// Malformed picture data gets a clear failure and an empty image, never a
// crash or a half-filled buffer.
TEST(Image, MalformedDataIsRefused) {
    Ref<Image> good = rtest::solidImage(4, 4, 0x11223344);
    std::vector<unsigned char> png = pngOf(*good);
    std::vector<unsigned char> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    std::vector<unsigned char> corrupt = png;
    for (size_t i = 40; i < corrupt.size() && i < 60; ++i) corrupt[i] ^= 0x5A;
    const std::vector<unsigned char> jpegJunk = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00};
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty", {}},
        {"unknown signature", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
        {"truncated png", truncated},
        {"corrupt png body", corrupt},
        {"png wider than 65535", pngHeaderOnly(70000, 1)},
        {"png of zero size", pngHeaderOnly(0, 0)},
        {"png claiming 65535x65535", pngHeaderOnly(65535, 65535)},
        {"broken jpeg", jpegJunk},
    };
    eng::testing::LogCapture log;
    for (const Case& c : cases) {
        Ref<Image> img = Ref<Image>::adopt(new Image());
        EXPECT_FALSE(img->initWithData(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(img->data(), nullptr) << c.what;
        EXPECT_EQ(img->getWidth(), 0) << c.what;
    }
}

// Images load through the file utilities by resource-relative name; a
// missing file is a logged failure.
TEST(Image, LoadsThroughFileAccess) {
    std::string dir = rtest::scratchDir();
    ASSERT_TRUE(rtest::writePng(dir + "pic.png", *rtest::solidImage(2, 2, 0x00FF00FF)));
    Ref<Image> img = Ref<Image>::adopt(new Image());
    ASSERT_TRUE(img->initWithFile("pic.png"));
    EXPECT_EQ(rtest::pixel(*img, 1, 1), 0x00FF00FFu);

    eng::testing::LogCapture log;
    Ref<Image> missing = Ref<Image>::adopt(new Image());
    EXPECT_FALSE(missing->initWithFile("nope.png"));
    EXPECT_TRUE(log.contains("nope.png"));
}

// Blank images: sizes outside 1..65535, or more pixels than an image may
// hold (which would exhaust memory), are refused; a valid one is
// transparent black, has alpha and is not premultiplied.
TEST(Image, CreateManualChecksSize) {
    struct Case {
        int w, h;
        bool ok;
    } cases[] = {{0, 4, false},         {4, -1, false},   {65536, 1, false}, {1, 70000, false},
                 {65535, 65535, false}, {65535, 1, true}, {3, 2, true}};
    for (const Case& c : cases) {
        Ref<Image> img = Ref<Image>::adopt(new Image());
        EXPECT_EQ(img->createManual(c.w, c.h, 8), c.ok) << c.w << "x" << c.h;
        if (!c.ok) continue;
        EXPECT_EQ(img->getWidth(), c.w);
        EXPECT_EQ(img->dataSize(), size_t(c.w) * size_t(c.h) * 4);
        EXPECT_TRUE(img->hasAlpha());
        EXPECT_FALSE(img->isPremultiplied());
        EXPECT_EQ(rtest::pixel(*img, c.w - 1, c.h - 1), 0u);
    }
}

// Fills are cut to the image; a fill reaching past the edge must not write
// outside the buffer, and a negative origin is refused.
TEST(Image, FillWithColorClipsToImage) {
    struct Case {
        int x, y, w, h;
        bool ok;
        int setCount;  // pixels that end up 0xFF
    } cases[] = {
        {1, 1, 2, 2, true, 4},  {3, 2, 10, 10, true, 1}, {2, 0, 10, 1, true, 2},  {4, 0, 1, 1, false, 0},
        {0, 0, 0, 3, false, 0}, {-1, 0, 2, 2, false, 0}, {0, -2, 2, 2, false, 0},
    };
    for (const Case& c : cases) {
        Ref<Image> img = Ref<Image>::adopt(new Image());
        ASSERT_TRUE(img->createManual(4, 3, 8));
        EXPECT_EQ(img->fillWithColor(0x1FF, c.x, c.y, c.w, c.h), c.ok) << c.x << "," << c.y;
        int set = 0;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) set += rtest::pixel(*img, x, y) == 0xFFFFFFFFu;
        EXPECT_EQ(set, c.setCount) << c.x << "," << c.y;
    }
    Ref<Image> sixteen = Ref<Image>::adopt(new Image());
    ASSERT_TRUE(sixteen->createManual(2, 2, 16));
    EXPECT_FALSE(sixteen->fillWithColor(0xFF, 0, 0, 1, 1));
}

// Copies land at (x, y), are cut at the destination's edge, refuse mixed
// bit depths and hand over the source's alpha flags.
TEST(Image, FillWithImageCopiesAndClips) {
    Ref<Image> dst = Ref<Image>::adopt(new Image());
    ASSERT_TRUE(dst->createManual(4, 4, 8));
    Ref<Image> src = rtest::solidImage(3, 3, 0xAABBCCDD);
    ASSERT_TRUE(dst->fillWithImage(src.get(), 2, 2));
    EXPECT_EQ(rtest::pixel(*dst, 2, 2), 0xAABBCCDDu);
    EXPECT_EQ(rtest::pixel(*dst, 3, 3), 0xAABBCCDDu);
    EXPECT_EQ(rtest::pixel(*dst, 1, 2), 0u);
    EXPECT_EQ(rtest::pixel(*dst, 2, 1), 0u);

    std::vector<unsigned char> png = pngOf(*rtest::solidImage(1, 1, 0xFFFFFF80));
    Ref<Image> premul = Ref<Image>::adopt(new Image());
    ASSERT_TRUE(premul->initWithData(png.data(), png.size()));
    ASSERT_TRUE(dst->fillWithImage(premul.get(), 0, 0));
    EXPECT_TRUE(dst->isPremultiplied());

    Ref<Image> sixteen = Ref<Image>::adopt(new Image());
    ASSERT_TRUE(sixteen->createManual(1, 1, 16));
    EXPECT_FALSE(dst->fillWithImage(sixteen.get(), 0, 0));
    EXPECT_FALSE(dst->fillWithImage(nullptr, 0, 0));
    EXPECT_FALSE(dst->fillWithImage(src.get(), 4, 0));
    EXPECT_FALSE(dst->fillWithImage(src.get(), -1, 0));
}

}  // namespace
