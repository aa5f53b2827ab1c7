// Decoded pictures in memory: RGBA, 8 bits per channel, rows top to bottom.
//
// Images come from PNG or JPEG data (read through the file utilities), from
// raw pixels (a frame read back from GL), or are made blank in memory and
// filled, which is how glyph pages are assembled. Width and height are 16-bit
// like the stored fields the game reads; anything larger is refused, and byte
// sizes are always computed in size_t. Decoded PNGs with alpha are
// premultiplied (the engine draws with premultiplied alpha by default); the
// flag says which form the pixels are in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/text/glyph_renderer.h"

namespace eng {

class Image : public Object {
public:
    enum class Format { UNKNOWN, PNG, JPEG };
    static constexpr int MAX_SIDE = 65535;
    // Pixels an image may hold (256 MB of RGBA): a picture header claiming
    // more is refused before anything is allocated, so a hostile file cannot
    // exhaust memory.
    static constexpr std::size_t MAX_PIXELS = std::size_t(8192) * 8192;

    Image() = default;

    // Reads `name` through FileAccess (full-path conversion, whole-file read)
    // and decodes it. False with a log line when it cannot be read or decoded.
    bool initWithFile(const std::string& name);
    // Decodes PNG or JPEG bytes (told apart by their signature).
    bool initWithData(const unsigned char* data, std::size_t size);
    // Text drawn by the current glyph renderer: white, premultiplied, sized
    // to the text unless the font gives dimensions. False (image left empty)
    // without a renderer or when the text cannot be drawn.
    bool initWithString(const std::string& text, const FontSpec& font);
    // Copies `width` x `height` RGBA pixels, rows top to bottom.
    bool initWithRawData(const unsigned char* rgba, int width, int height, bool premultiplied);

    // A blank image: transparent black, has alpha, not premultiplied. False
    // for a non-positive or oversized side, or more than MAX_PIXELS.
    bool createManual(int width, int height, int bitsPerComponent);
    // Sets every byte of the w x h rectangle at (x, y), cut to the image, to
    // the low byte of `value`. Only for 8-bit images.
    bool fillWithColor(unsigned value, int x, int y, int w, int h);
    // Copies `src` to (x, y), cut to this image; takes over its alpha flags.
    bool fillWithImage(const Image* src, int x, int y);

    // Writes a PNG file (RGBA) at a full path.
    bool saveToFile(const std::string& path) const;
    // The PNG encoding of the image (straight alpha, as PNG stores it).
    bool encodePng(std::vector<unsigned char>& out) const;

    virtual int getWidth() const { return m_width; }
    virtual int getHeight() const { return m_height; }
    virtual int getBitsPerComponent() const { return m_bits; }
    const unsigned char* data() const { return m_data.empty() ? nullptr : m_data.data(); }
    unsigned char* mutableData() { return m_data.empty() ? nullptr : m_data.data(); }
    std::size_t dataSize() const { return m_data.size(); }
    bool hasAlpha() const { return m_hasAlpha; }
    bool isPremultiplied() const { return m_premultiplied; }
    // The 4 bytes of pixel (x, y), row 0 at the top; null outside the image.
    const unsigned char* pixelAt(int x, int y) const;

    static Format detectFormat(const unsigned char* data, std::size_t size);

private:
    bool decodePng(const unsigned char* data, std::size_t size);
    bool decodeJpeg(const unsigned char* data, std::size_t size);
    bool setSize(int width, int height);

    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    int m_bits = 8;
    std::vector<unsigned char> m_data;
    bool m_hasAlpha = false;
    bool m_premultiplied = false;
};

}  // namespace eng
