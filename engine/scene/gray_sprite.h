// A grey copy of a sprite's picture, baked into a new texture.
#pragma once

namespace eng {

class Sprite;

// Draws the sprite into an offscreen target of its content size (whole
// pixels), greys every pixel read back, grey = (0.3·B + 0.4·G) + 0.2·R in
// double precision, truncated (the weights add up to 0.9: white greys to
// 229), alpha kept, and shows the new texture whole on the sprite for good.
// The sprite is drawn at the target's origin one point to a pixel, whatever
// its position and anchor (both restored). Nothing without a sprite, a
// renderer or a size.
void SetGraySprite(Sprite* sprite);

}  // namespace eng
