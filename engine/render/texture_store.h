// The texture cache: one texture per image file, by full path.
//
// `load` resolves the name with the file utilities' full-path conversion, so
// "a.png" and its full path share one entry. The store holds one reference to
// each texture: `dropUnused` removes the entries nobody else holds (count 1).
// `loadAsync` decodes on a loader thread (started through ThreadLauncher) and
// makes the texture on the main thread through MainQueue, then calls the
// callback with the target, which stays retained until then.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/base/object.h"
#include "engine/render/texture.h"

namespace eng {

class TextureStore {
public:
    TextureStore();
    ~TextureStore();

    // The texture for an image file, loaded on first use; null when the file
    // cannot be read or decoded (with a log line).
    Texture* load(const std::string& file);
    // An already loaded texture, or null.
    Texture* find(const std::string& file);
    // Adds an image under a key (an in-memory picture); replaces nothing.
    Texture* addImage(Image* image, const std::string& key);
    void remove(Texture* texture);
    void removeByKey(const std::string& file);
    // Drops the textures only the store holds; returns how many went.
    int dropUnused();
    void removeAll();
    std::size_t count() const { return m_textures.size(); }

    // Callback receives the target and the texture (null on failure).
    using AsyncDone = std::function<void(Object* target, Texture* texture)>;
    void loadAsync(const std::string& file, Object* target, AsyncDone done);

private:
    std::map<std::string, Ref<Texture>> m_textures;
    // Shared with loader callbacks, so a store that dies first is noticed.
    std::shared_ptr<bool> m_alive;
};

}  // namespace eng
