// The sprite-frame cache's look-up by file name, through the texture sets:
// a frame asked for by file is found by its bare name among the loaded
// frames, else its sheet (from the texture-set manager) is loaded and the
// frame looked up again, else the file is loaded as an image of its own with
// one frame covering it. Textures on the nearest-filter list get nearest
// filtering and clamp-to-edge wrapping.
#pragma once

#include <string>

namespace eng {
class FrameStore;
class SpriteFrame;
class TextureStore;
}  // namespace eng

// Null for an empty name or a file that cannot be loaded.
eng::SpriteFrame* spriteFrameByFile(eng::FrameStore& frames, eng::TextureStore& textures, const std::string& name);

// Adds every frame of the sheet `sheet` (its texture from the sheet's
// metadata "textureFileName", beside the sheet); false when the sheet cannot
// be read, its format is above 3 (the assertion box) or its texture is
// missing.
bool loadSheetFrames(eng::FrameStore& frames, eng::TextureStore& textures, const std::string& sheet);
