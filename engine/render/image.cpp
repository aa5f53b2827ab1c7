/*
 * Turns PNG or JPEG bytes into 8-bit RGBA pixels, builds images from raw pixels, blank buffers or
 * rendered text, and encodes them back to PNG. Loading by name reads the whole file, picks a
 * decoder by signature, decodes into a temporary result, and swaps it into the image only after
 * the codec and the size check both succeed, so a failed decode keeps the previous picture. The
 * codecs report fatal errors by jumping back to a setjmp point in the decode or encode function,
 * which frees the codec state and returns false.
 */
#include "engine/render/image.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"

#ifdef GAME_HAVE_JPEG
extern "C" {
#include <jpeglib.h>
}
#endif

namespace eng {

namespace {

// Decoder results live outside the functions that call setjmp, so a longjmp
// out of the codec skips no destructor and clobbers no local.
struct DecodeOut {
    std::vector<unsigned char> pixels;
    // Row starts inside `pixels` for libpng to write through, so `pixels` must not be resized once
    // these are set.
    std::vector<unsigned char*> rows;
    std::vector<unsigned char> line;
    unsigned width = 0, height = 0;
    bool alpha = false;
    // Stays empty when the codec gave no message; the log line then says "bad size" instead.
    char error[200] = {0};
};

// Read cursor over the caller's bytes, which are not copied and must outlive the decode. `pos`
// never exceeds `size`.
struct PngReader {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

void pngRead(png_structp png, png_bytep out, png_size_t len) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    // Comparing with the remaining length avoids the overflow that `pos + len` could have. With
    // size 100 and pos 96, a request for 8 bytes exceeds the 4 left and aborts the decode.
    if (len > r->size - r->pos) png_error(png, "truncated data");
    std::memcpy(out, r->data + r->pos, len);
    r->pos += len;
}

// libpng requires that its error handler does not return, so this stores the message, cut to fit
// the buffer, and jumps to the setjmp in pngDecode.
void pngError(png_structp png, png_const_charp msg) {
    auto* out = static_cast<DecodeOut*>(png_get_error_ptr(png));
    std::snprintf(out->error, sizeof out->error, "%s", msg ? msg : "png error");
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

bool pngDecode(const unsigned char* data, std::size_t size, DecodeOut* out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, out, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngReader reader{data, size, 0};
    // Errors raised below land here with a nonzero result. `png` and `info` are assigned before
    // this point and not changed until they are destroyed, so their values are still defined after
    // the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, pngRead);
    // The 16-bit guard runs before any allocation.
    png_set_user_limits(png, Image::MAX_SIDE, Image::MAX_SIDE);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    // The side limit alone would let through 10000 x 10000, which is 100,000,000 pixels against a
    // cap of 67,108,864. png_error jumps to the cleanup branch above.
    if (static_cast<std::size_t>(w) * h > Image::MAX_PIXELS) png_error(png, "image has too many pixels");
    // Transparency can also come from a tRNS chunk, for example in a palette image, so the colour
    // type alone is not enough.
    out->alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    // The transforms from here on bring every PNG layout to 8-bit RGBA. A 4-bit grey value of 5
    // expands to 85, is copied to three channels and gets alpha 255, giving 85, 85, 85, 255. The
    // filler is added only where no alpha channel exists.
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the requested transforms to `info`; before this call the row size would still
    // describe the stored layout.
    png_read_update_info(png, info);
    // The buffer below is laid out at exactly 4 bytes per pixel, so any other row size would make
    // libpng write across row boundaries.
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 4) png_error(png, "unexpected row size");
    out->width = w;
    out->height = h;
    out->pixels.assign(static_cast<std::size_t>(w) * h * 4, 0);
    out->rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) out->rows[y] = out->pixels.data() + static_cast<std::size_t>(y) * w * 4;
    png_read_image(png, out->rows.data());
    // Reads the chunks after the pixels, so a file cut off before its end chunk fails even though
    // all rows were decoded.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Scales each colour by its alpha, rounding to nearest: colour 200 at alpha 128 gives (25600 +
// 127) / 255 = 100. Running it twice would darken the picture, so it belongs to decoding only.
void premultiply(std::vector<unsigned char>& px) {
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        unsigned a = px[i + 3];
        for (int c = 0; c < 3; ++c) px[i + c] = static_cast<unsigned char>((px[i + c] * a + 127) / 255);
    }
}

#ifdef GAME_HAVE_JPEG
// `mgr` must stay the first member: libjpeg only hands back a pointer to it, and jpegErrorExit
// casts that pointer to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    DecodeOut* out;
};

// Replaces libjpeg's default handler, which would end the process.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    char msg[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, msg);
    std::snprintf(err->out->error, sizeof err->out->error, "%s", msg);
    std::longjmp(err->jump, 1);
}

// Drops warnings and trace messages; decoding continues after a warning.
void jpegSilent(j_common_ptr, int) {}

bool jpegDecode(const unsigned char* data, std::size_t size, DecodeOut* out) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    err.out = out;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilent;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width > static_cast<unsigned>(Image::MAX_SIDE) ||
        cinfo.image_height > static_cast<unsigned>(Image::MAX_SIDE)) {
        std::snprintf(out->error, sizeof out->error, "image larger than %d pixels", Image::MAX_SIDE);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (static_cast<std::size_t>(cinfo.image_width) * cinfo.image_height > Image::MAX_PIXELS) {
        std::snprintf(out->error, sizeof out->error, "image has too many pixels");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Must be set after the header is read, which picks a default, and before decompression
    // starts.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out->width = cinfo.output_width;
    out->height = cinfo.output_height;
    out->alpha = false;
    // Filling with 0xFF sets alpha to opaque in advance, since the loop below writes only the
    // three colour bytes of each pixel.
    out->pixels.assign(static_cast<std::size_t>(out->width) * out->height * 4, 0xFF);
    out->line.resize(static_cast<std::size_t>(out->width) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        unsigned y = cinfo.output_scanline;
        JSAMPROW row = out->line.data();
        jpeg_read_scanlines(&cinfo, &row, 1);
        unsigned char* dst = out->pixels.data() + static_cast<std::size_t>(y) * out->width * 4;
        for (unsigned x = 0; x < out->width; ++x) {
            dst[x * 4 + 0] = out->line[x * 3 + 0];
            dst[x * 4 + 1] = out->line[x * 3 + 1];
            dst[x * 4 + 2] = out->line[x * 3 + 2];
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}
#endif

// Appends each block libpng produces to the vector registered as its io pointer.
void pngWrite(png_structp png, png_bytep data, png_size_t len) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + len);
}

// Nothing to flush for a vector, but passing null would select libpng's default flush, which
// treats the io pointer as a FILE.
void pngFlush(png_structp) {}

// Owned by the caller of pngEncode, so a jump out of libpng does not skip the destructor of
// `rows`.
struct EncodeState {
    std::vector<const unsigned char*> rows;
    char error[200] = {0};
};

void pngEncodeError(png_structp png, png_const_charp msg) {
    auto* st = static_cast<EncodeState*>(png_get_error_ptr(png));
    std::snprintf(st->error, sizeof st->error, "%s", msg ? msg : "png error");
    png_longjmp(png, 1);
}

bool pngEncode(const unsigned char* px, int w, int h, std::vector<unsigned char>* out, EncodeState* st) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, st, pngEncodeError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, pngWrite, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    st->rows.resize(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) st->rows[static_cast<std::size_t>(y)] = px + static_cast<std::size_t>(y) * w * 4;
    // The cast only satisfies libpng's signature; writing does not modify the rows.
    png_write_image(png, const_cast<png_bytepp>(st->rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// Lengths are tested before the bytes, so null or very short input gives UNKNOWN. Only the start
// is examined; damage further on is left for the decoder to report.
Image::Format Image::detectFormat(const unsigned char* data, std::size_t size) {
    static const unsigned char pngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data && size >= 8 && std::memcmp(data, pngSig, 8) == 0) return Format::PNG;
    if (data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return Format::JPEG;
    return Format::UNKNOWN;
}

// Checks come before the narrowing casts, since 65537 would otherwise be stored as 1. A size of
// 65535 x 1024 passes, while 65535 x 1025 exceeds MAX_PIXELS. Members change only on success, and
// the caller must then supply a matching pixel buffer.
bool Image::setSize(int width, int height) {
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) return false;
    if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > MAX_PIXELS) return false;
    m_width = static_cast<std::uint16_t>(width);
    m_height = static_cast<std::uint16_t>(height);
    return true;
}

bool Image::initWithFile(const std::string& name) {
    FileAccess& fa = FileAccess::shared();
    std::string path = fa.fullPath(name);
    Bytes bytes;
    // An empty file counts as unreadable.
    if (!fa.readFile(path, "rb", false, bytes) || bytes.empty()) {
        logLine("[render] Failed to load image '%s': cannot read file.", name.c_str());
        return false;
    }
    // The decoder has already logged the reason; this second line adds the file name.
    if (!initWithData(bytes.data(), bytes.size())) {
        logLine("[render] Failed to load image '%s': cannot decode it.", name.c_str());
        return false;
    }
    return true;
}

bool Image::initWithData(const unsigned char* data, std::size_t size) {
    switch (detectFormat(data, size)) {
        case Format::PNG: return decodePng(data, size);
        case Format::JPEG: return decodeJpeg(data, size);
        default: logLine("[render] Failed to decode image: unknown format."); return false;
    }
}

bool Image::decodePng(const unsigned char* data, std::size_t size) {
    DecodeOut out;
    if (!pngDecode(data, size, &out) || !setSize(static_cast<int>(out.width), static_cast<int>(out.height))) {
        logLine("[render] Failed to decode PNG: %s.", out.error[0] ? out.error : "bad size");
        return false;
    }
    m_bits = 8;
    m_hasAlpha = out.alpha;
    // Opaque pictures are marked as not premultiplied, as both forms are identical at alpha 255.
    m_premultiplied = out.alpha;
    if (out.alpha) premultiply(out.pixels);
    m_data.swap(out.pixels);
    return true;
}

bool Image::decodeJpeg(const unsigned char* data, std::size_t size) {
#ifdef GAME_HAVE_JPEG
    DecodeOut out;
    if (!jpegDecode(data, size, &out) || !setSize(static_cast<int>(out.width), static_cast<int>(out.height))) {
        logLine("[render] Failed to decode JPEG: %s.", out.error[0] ? out.error : "bad size");
        return false;
    }
    m_bits = 8;
    m_hasAlpha = false;
    m_premultiplied = false;
    m_data.swap(out.pixels);
    return true;
#else
    (void)data;
    (void)size;
    logLine("[render] Failed to decode JPEG: this build has no JPEG decoder.");
    return false;
#endif
}

// `rgba` must hold width * height * 4 bytes. The image is marked as having alpha without
// inspecting the pixels.
bool Image::initWithRawData(const unsigned char* rgba, int width, int height, bool premultiplied) {
    if (!rgba || !setSize(width, height)) return false;
    std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    m_data.assign(rgba, rgba + bytes);
    m_bits = 8;
    m_hasAlpha = true;
    m_premultiplied = premultiplied;
    return true;
}

// The buffer takes 4 bytes per pixel whatever `bitsPerComponent` is, but fillWithColor and
// encodePng refuse an image whose value is not 8.
bool Image::createManual(int width, int height, int bitsPerComponent) {
    if (!setSize(width, height)) return false;
    m_bits = bitsPerComponent;
    m_hasAlpha = true;
    m_premultiplied = false;
    m_data.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    return true;
}

bool Image::fillWithColor(unsigned value, int x, int y, int w, int h) {
    // A negative origin would write before the pixel buffer; it is refused.
    if (m_bits != 8 || m_data.empty() || x < 0 || y < 0) return false;
    // In an image 100 wide, x = 90 and w = 20 leave 10 columns. An origin past the edge gives a
    // negative width, refused below.
    w = std::min(w, static_cast<int>(m_width) - x);
    h = std::min(h, static_cast<int>(m_height) - y);
    if (w <= 0 || h <= 0) return false;
    // The one byte goes to all four channels, alpha included: 0x80 writes 128, 128, 128, 128.
    unsigned char byte = static_cast<unsigned char>(value & 0xFF);
    for (int row = 0; row < h; ++row) {
        std::size_t off = (static_cast<std::size_t>(y + row) * m_width + static_cast<std::size_t>(x)) * 4;
        std::memset(m_data.data() + off, byte, static_cast<std::size_t>(w) * 4);
    }
    return true;
}

// Overwrites the destination pixels, alpha included, without blending. Both images must have the
// same bit depth.
bool Image::fillWithImage(const Image* src, int x, int y) {
    if (!src || src->m_bits != m_bits || m_data.empty() || src->m_data.empty() || x < 0 || y < 0) return false;
    int w = std::min(static_cast<int>(src->m_width), static_cast<int>(m_width) - x);
    int h = std::min(static_cast<int>(src->m_height), static_cast<int>(m_height) - y);
    if (w <= 0 || h <= 0) return false;
    for (int row = 0; row < h; ++row) {
        // Steps by the full source width, not the cut `w`, so columns that do not fit are skipped
        // on each row.
        const unsigned char* from = src->m_data.data() + static_cast<std::size_t>(row) * src->m_width * 4;
        unsigned char* to =
            m_data.data() + (static_cast<std::size_t>(y + row) * m_width + static_cast<std::size_t>(x)) * 4;
        std::memcpy(to, from, static_cast<std::size_t>(w) * 4);
    }
    // The flags cover the whole image, so sources assembled into one image need to share the same
    // alpha form.
    m_hasAlpha = src->m_hasAlpha;
    m_premultiplied = src->m_premultiplied;
    return true;
}

// The pointer refers to the image's own buffer and goes stale once the pixels are replaced.
const unsigned char* Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_data.empty()) return nullptr;
    return m_data.data() + (static_cast<std::size_t>(y) * m_width + static_cast<std::size_t>(x)) * 4;
}

bool Image::encodePng(std::vector<unsigned char>& out) const {
    out.clear();
    if (m_data.empty() || m_bits != 8) return false;
    // PNG stores straight alpha; premultiplied pixels are divided back so a
    // saved picture does not come out darker where it is translucent.
    std::vector<unsigned char> straight;
    const unsigned char* px = m_data.data();
    if (m_premultiplied) {
        straight = m_data;
        for (std::size_t i = 0; i + 3 < straight.size(); i += 4) {
            unsigned a = straight[i + 3];
            // Alpha 0 would divide by zero, and at 255 the colour is already straight.
            if (a == 0 || a == 255) continue;
            // Rounds to nearest: 100 at alpha 128 becomes (25500 + 64) / 128 = 199, so a colour of
            // 200 that was premultiplied may come back one off. The clamp handles a colour larger
            // than its alpha, such as 200 at 100, which would give 510.
            for (int c = 0; c < 3; ++c)
                straight[i + c] = static_cast<unsigned char>(std::min(255u, (straight[i + c] * 255u + a / 2) / a));
        }
        px = straight.data();
    }
    EncodeState st;
    if (!pngEncode(px, m_width, m_height, &out, &st)) {
        logLine("[render] Failed to encode PNG: %s.", st.error[0] ? st.error : "libpng error");
        out.clear();
        return false;
    }
    return true;
}

bool Image::saveToFile(const std::string& path) const {
    std::vector<unsigned char> png;
    // Encoding finishes in memory first, so a failed encode does not touch the file.
    if (!encodePng(png)) return false;
    if (!FileAccess::writeFile(path, png.data(), png.size())) {
        logLine("[render] Failed to save image '%s': cannot write file.", path.c_str());
        return false;
    }
    return true;
}

bool Image::initWithString(const std::string& text, const FontSpec& font) {
    GlyphRenderer* glyphs = GlyphRenderer::current();
    GlyphImage drawn;
    // Unlike a failed decode, this failure discards the previous picture, so old text does not
    // remain.
    if (!glyphs || !glyphs->render(text, font, drawn)) {
        m_width = m_height = 0;
        m_data.clear();
        return false;
    }
    return initWithRawData(drawn.rgba.data(), drawn.width, drawn.height, true);
}

}  // namespace eng
