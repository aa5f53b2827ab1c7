/*
 * Caches textures by string key and fills the cache either at once or through a loader thread.
 * Lookups by file turn the name into a full path first, while addImage uses its key exactly as
 * given. Background loading decodes on the loader thread, then posts a closure to the main queue
 * that creates and stores the texture and runs the callback. That closure shares the m_alive flag
 * with the store and checks it before touching a member, because it can outlive the store.
 */
#include "engine/render/texture_store.h"

#include "engine/base/diagnostics.h"
#include "engine/base/main_queue.h"
#include "engine/data/file_access.h"
#include "engine/render/image.h"

namespace eng {

TextureStore::TextureStore() : m_alive(std::make_shared<bool>(true)) {}

TextureStore::~TextureStore() { *m_alive = false; }

Texture* TextureStore::find(const std::string& file) {
    auto it = m_textures.find(FileAccess::shared().fullPath(file));
    return it == m_textures.end() ? nullptr : it->second.get();
}

Texture* TextureStore::load(const std::string& file) {
    if (file.empty()) return nullptr;
    std::string path = FileAccess::shared().fullPath(file);
    auto it = m_textures.find(path);
    if (it != m_textures.end()) return it->second.get();
    Ref<Image> image = Ref<Image>::adopt(new Image());
    if (!image->initWithFile(path)) return nullptr;
    Ref<Texture> tex = Ref<Texture>::adopt(new Texture());
    // Set before initWithImage, so the texture relies on the file for reloads and does not retain
    // the decoded image.
    tex->setSourceFile(path);
    if (!tex->initWithImage(image.get())) {
        logLine("[render] Failed to load texture '%s': no GL context.", file.c_str());
        return nullptr;
    }
    m_textures[path] = tex;
    return tex.get();
}

// An existing entry wins and the new image is then ignored.
Texture* TextureStore::addImage(Image* image, const std::string& key) {
    auto it = m_textures.find(key);
    if (it != m_textures.end()) return it->second.get();
    Ref<Texture> tex = Ref<Texture>::adopt(new Texture());
    if (!tex->initWithImage(image)) return nullptr;
    m_textures[key] = tex;
    return tex.get();
}

void TextureStore::remove(Texture* texture) {
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it)
        if (it->second.get() == texture) {
            m_textures.erase(it);
            return;
        }
}

void TextureStore::removeByKey(const std::string& file) { m_textures.erase(FileAccess::shared().fullPath(file)); }

int TextureStore::dropUnused() {
    int dropped = 0;
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A count of 1 is the map's own reference, so nobody else holds the texture.
        if (it->second->refCount() == 1) {
            it = m_textures.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

void TextureStore::removeAll() { m_textures.clear(); }

void TextureStore::loadAsync(const std::string& file, Object* target, AsyncDone done) {
    std::string path = FileAccess::shared().fullPath(file);
    // The closure carries a plain pointer, so this reference keeps the target alive until deliver
    // releases it after the callback.
    if (target) target->retain();
    std::shared_ptr<bool> alive = m_alive;
    // Delivery on the main thread: make the texture (or reuse the loaded one)
    // and call back, then drop the target's reference.
    auto deliver = [this, alive, path, target, done](Image* image) {
        Texture* tex = nullptr;
        if (*alive) {
            // The cache is checked again at delivery: of two overlapping loads of one file, the
            // second reuses the texture the first one stored.
            auto it = m_textures.find(path);
            if (it != m_textures.end()) {
                tex = it->second.get();
            } else if (image) {
                Ref<Texture> t = Ref<Texture>::adopt(new Texture());
                t->setSourceFile(path);
                if (t->initWithImage(image)) {
                    m_textures[path] = t;
                    tex = t.get();
                }
            }
        }
        // When the store is gone the callback is skipped, but both references are still dropped.
        if (done && *alive) done(target, tex);
        if (image) image->release();
        if (target) target->release();
    };
    bool started = ThreadLauncher::start([path, deliver]() {
        // The creating reference travels with the plain pointer to deliver, which releases it.
        Image* image = new Image();
        if (!image->initWithFile(path)) {
            image->release();
            image = nullptr;
        }
        MainQueue::shared().post([deliver, image]() { deliver(image); });
    });
    if (!started) {
        logLine("[render] Failed to load texture '%s' in the background: no loader thread.", file.c_str());
        // The same route with a null image still releases the target, and still hands out a
        // texture cached under the path meanwhile.
        MainQueue::shared().post([deliver]() { deliver(nullptr); });
    }
}

}  // namespace eng
