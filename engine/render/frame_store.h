// The sprite-frame cache: frames by name.
//
// Frames are added by name (sheets, or the game's own loaders) or made for a
// whole image file (`frameForImage`: the file's texture from the texture
// store, one frame covering it, kept under the file name). The store holds
// one reference per frame; `dropUnused` removes the frames nobody else holds.
//
// The look-up by file (`frameByFile`, what a sprite made from a file uses) is
// a hook the game installs: it finds frames inside its sprite sheets. Without
// the hook a file is a whole image.
#pragma once

#include <functional>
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
    // The frame for a file name through the installed look-up; null when the
    // file cannot be found or loaded.
    SpriteFrame* frameByFile(const std::string& file);

    using FileLookup = std::function<SpriteFrame*(FrameStore& frames, TextureStore& textures, const std::string& file)>;
    // Process-wide; an empty function restores the whole-image look-up.
    static void setFileLookup(FileLookup lookup);
    void remove(const std::string& name);
    int dropUnused();
    void removeAll() { m_frames.clear(); }
    std::size_t count() const { return m_frames.size(); }

private:
    TextureStore& m_textures;
    std::map<std::string, Ref<SpriteFrame>> m_frames;
};

}  // namespace eng
