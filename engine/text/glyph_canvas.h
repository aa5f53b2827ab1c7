// The picture a renderer draws into: premultiplied RGBA, coverage blended
// "over" what is already there (so a fill lands on its outline).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/text/glyph_renderer.h"

namespace eng {
namespace glyphs {

inline bool allocate(GlyphImage& out, int width, int height) {
    out = GlyphImage{};
    if (width <= 0 || height <= 0 || width > GlyphRenderer::MAX_SIDE || height > GlyphRenderer::MAX_SIDE) return false;
    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return true;
}

// Blends `coverage` (0..255) of colour `rgb` over pixel (x, y); outside
// pixels are ignored, so glyphs cut at the box edge simply stop there.
inline void blend(GlyphImage& img, int x, int y, unsigned coverage, std::uint32_t rgb) {
    if (coverage == 0 || x < 0 || y < 0 || x >= img.width || y >= img.height) return;
    unsigned char* p = img.rgba.data() + (static_cast<std::size_t>(y) * img.width + x) * 4;
    const unsigned src[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
    const unsigned inv = 255 - coverage;
    for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>((src[c] * coverage + p[c] * inv + 127) / 255);
    p[3] = static_cast<unsigned char>(coverage + (p[3] * inv + 127) / 255);
}

// Where a line of `lineWidth` starts in a box of `boxWidth`.
inline int alignX(TextHAlign a, int boxWidth, double lineWidth) {
    const int w = static_cast<int>(std::ceil(lineWidth));
    switch (a) {
        case TextHAlign::LEFT: return 0;
        case TextHAlign::RIGHT: return boxWidth - w;
        case TextHAlign::CENTER: break;
    }
    return (boxWidth - w) / 2;
}

// Where a block of `blockHeight` starts in a box of `boxHeight`.
inline int alignY(TextVAlign a, int boxHeight, int blockHeight) {
    switch (a) {
        case TextVAlign::TOP: return 0;
        case TextVAlign::BOTTOM: return boxHeight - blockHeight;
        case TextVAlign::CENTER: break;
    }
    return (boxHeight - blockHeight) / 2;
}

// The image size for `lines` of `lineHeight`: the dimensions where given,
// else the widest line rounded up and the lines stacked, plus `pad` on each side.
inline void boxSize(const FontSpec& spec, const std::vector<TextLine>& lines, int lineHeight, int pad, int& w, int& h) {
    double widest = 0;
    for (const auto& l : lines) widest = std::max(widest, l.width);
    w = spec.width > 0 ? spec.width : static_cast<int>(std::ceil(widest)) + 2 * pad;
    h = spec.height > 0 ? spec.height : static_cast<int>(lines.size()) * lineHeight + 2 * pad;
}

}  // namespace glyphs
}  // namespace eng
