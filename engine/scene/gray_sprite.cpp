/*
 * Renders a sprite offscreen, greys the pixels on the CPU and gives the sprite the result as its
 * new texture. It needs a current renderer, as the drawing happens inside the call. If the
 * drawing, the reading back or the new texture fails, the sprite keeps its old picture.
 */
#include "engine/scene/gray_sprite.h"

#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/offscreen_target.h"
#include "engine/scene/sprite.h"

namespace eng {

void SetGraySprite(Sprite* sprite) {
    Renderer* r = Renderer::current();
    if (!sprite || !r) return;
    const int w = static_cast<int>(sprite->contentSize().width);
    const int h = static_cast<int>(sprite->contentSize().height);
    // The sizes were cut to whole numbers, so a side shorter than one point counts as 0 and ends
    // the call.
    if (w <= 0 || h <= 0) return;
    const Point anchor = sprite->anchorPoint();
    const Point position = sprite->position();
    sprite->setAnchorPoint(Point(0, 0));
    sprite->setPosition(0, 0);

    Ref<OffscreenTarget> target(OffscreenTarget::create(w, h));
    auto image = Ref<Image>::adopt(new Image());
    bool read = false;
    if (target) {
        target->beginWithClear(Color4F{0, 0, 0, 0});
        // The target shows the whole design space; scale it so one point of
        // the sprite lands on one pixel.
        r->pushMatrix();
        r->loadIdentity();
        // With a design space of 960 by 640 and a sprite of 96 by 64, both factors are 10, so the
        // sprite fills the target.
        r->multAffine(r->designWidth() / static_cast<float>(w), 0, 0, r->designHeight() / static_cast<float>(h), 0, 0);
        sprite->visit();
        r->popMatrix();
        target->end();
        read = target->readPixels(*image);
    }
    // Restored before the checks below, so a failed read does not leave the sprite moved to the
    // origin.
    sprite->setPosition(position.x, position.y);
    sprite->setAnchorPoint(anchor);
    if (!read || image->getWidth() <= 0 || image->getHeight() <= 0 || !image->mutableData()) return;

    unsigned char* p = image->mutableData();
    const std::size_t pixels =
        static_cast<std::size_t>(image->getWidth()) * static_cast<std::size_t>(image->getHeight());
    for (std::size_t i = 0; i < pixels; ++i, p += 4) {
        // Bytes 103, 50 and 200 give 60 + 20 + 20.6 = 100.6, stored as 100. The fourth byte,
        // alpha, is not written.
        const double grey = (0.3 * p[2] + 0.4 * p[1]) + 0.2 * p[0];
        p[0] = p[1] = p[2] = static_cast<unsigned char>(grey);
    }
    auto texture = Ref<Texture>::adopt(new Texture());
    if (!texture->initWithImage(image.get())) return;
    sprite->initWithTexture(texture.get(), Rect(0, 0, texture->contentWidth(), texture->contentHeight()));
}

}  // namespace eng
