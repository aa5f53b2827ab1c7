// The sprite-frame cache: frames by name.
//
// Frames are added by name (sheets, or the game's own loaders) or made for a
// whole image file (`frameForImage`: the file's texture from the texture
// store, one frame covering it, kept under the file name). The store holds
// one reference per frame; `dropUnused` removes the frames nobody else holds.
#pragma once

#include <map>
#include <string>

#include "engine/render/sprite_frame.h"

namespace eng {

class TextureStore;

class FrameStore {
public:
    explicit FrameStore(TextureStore& textures) : m_textures(textures) {}

    void add(const std::string& name, SpriteFrame* frame);
    SpriteFrame* find(const std::string& name) const;
    // The whole-image frame for an image file, loading the texture on first
    // use; null when the image cannot be loaded.
    SpriteFrame* frameForImage(const std::string& file);
    void remove(const std::string& name);
    int dropUnused();
    void removeAll() { m_frames.clear(); }
    std::size_t count() const { return m_frames.size(); }

private:
    TextureStore& m_textures;
    std::map<std::string, Ref<SpriteFrame>> m_frames;
};

}  // namespace eng
