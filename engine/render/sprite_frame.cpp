/*
 * Builds sprite frames from a texture and a rectangle, whose size also becomes the original size.
 */
#include "engine/render/sprite_frame.h"

namespace eng {

SpriteFrame::SpriteFrame(Texture* texture, const FrameRect& rect, bool rotated)
    : m_texture(texture), m_rect(rect), m_rotated(rotated), m_originalW(rect.w), m_originalH(rect.h) {}

SpriteFrame* SpriteFrame::createWhole(Texture* texture) {
    if (!texture) return nullptr;
    FrameRect r{0, 0, texture->contentWidth(), texture->contentHeight()};
    auto* f = new SpriteFrame(texture, r);
    // The caller owns no reference and must retain the frame to keep it.
    f->autorelease();
    return f;
}

}  // namespace eng
