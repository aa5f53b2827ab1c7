// A sprite frame: a rectangle of a texture, in points, with the size the
// picture had before trimming.
#pragma once

#include "engine/base/object.h"
#include "engine/render/texture.h"

namespace eng {

struct FrameRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const FrameRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

class SpriteFrame : public Object {
public:
    // A frame over `rect` of `texture` (retained); the original size is the
    // rect's size, the offset zero.
    SpriteFrame(Texture* texture, const FrameRect& rect, bool rotated = false);
    // A frame covering the whole texture.
    static SpriteFrame* createWhole(Texture* texture);

    Texture* texture() const { return m_texture.get(); }
    const FrameRect& rect() const { return m_rect; }
    bool rotated() const { return m_rotated; }
    float offsetX() const { return m_offsetX; }
    float offsetY() const { return m_offsetY; }
    float originalWidth() const { return m_originalW; }
    float originalHeight() const { return m_originalH; }
    void setOffset(float x, float y) {
        m_offsetX = x;
        m_offsetY = y;
    }
    void setOriginalSize(float w, float h) {
        m_originalW = w;
        m_originalH = h;
    }

private:
    Ref<Texture> m_texture;
    FrameRect m_rect;
    bool m_rotated = false;
    float m_offsetX = 0, m_offsetY = 0;
    float m_originalW = 0, m_originalH = 0;
};

}  // namespace eng
