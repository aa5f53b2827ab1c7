/*
 * Resolves names to sprite frames through one map that holds both added frames and whole-image
 * ones. A look-up by file goes to the process-wide hook when one is set, otherwise to the map and
 * then to the texture store. The pointers handed out are borrowed: they stay valid only while the
 * map or another holder keeps a reference.
 */
#include "engine/render/frame_store.h"

#include "engine/render/texture_store.h"

namespace eng {

void FrameStore::add(const std::string& name, SpriteFrame* frame) {
    if (name.empty() || !frame) return;
    m_frames[name] = frame;
}

SpriteFrame* FrameStore::find(const std::string& name) const {
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second.get();
}

SpriteFrame* FrameStore::frameForImage(const std::string& file) {
    if (file.empty()) return nullptr;
    if (SpriteFrame* f = find(file)) return f;
    Texture* tex = m_textures.load(file);
    if (!tex) return nullptr;
    Ref<SpriteFrame> frame =
        Ref<SpriteFrame>::adopt(new SpriteFrame(tex, FrameRect{0, 0, tex->contentWidth(), tex->contentHeight()}));
    m_frames[file] = frame;
    return frame.get();
}

namespace {
FrameStore::FileLookup& fileLookup() {
    static FrameStore::FileLookup lookup;
    return lookup;
}
}  // namespace

void FrameStore::setFileLookup(FileLookup lookup) { fileLookup() = std::move(lookup); }

SpriteFrame* FrameStore::frameByFile(const std::string& file) {
    if (const FileLookup& lookup = fileLookup()) return lookup(*this, m_textures, file);
    return frameForImage(file);
}

void FrameStore::remove(const std::string& name) { m_frames.erase(name); }

int FrameStore::dropUnused() {
    int dropped = 0;
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        // A count of one means the map's own reference is the last. Erasing returns the next
        // position, so only the other branch advances the iterator.
        if (it->second->refCount() == 1) {
            it = m_frames.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

}  // namespace eng
