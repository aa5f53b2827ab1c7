/*
 * Finds a sprite frame for an image name, loading the sprite sheet that holds it when needed. A
 * look-up tries the frames already in the store first, then the sheet named by the texture set
 * manager, and last the image as a file of its own. Loading a sheet reads its property list, loads
 * its texture and adds its frames to the store, so the look-up is simply repeated afterwards.
 * Textures listed for nearest filtering get that setting on both routes.
 */
#include "core/resources/paths/sprite_frame_lookup.h"

#include <cstdio>

#include "core/resources/paths/res_file_access.h"
#include "core/resources/paths/res_path_manager.h"
#include "core/resources/paths/sax_reader.h"
#include "core/resources/paths/texture_set_manager.h"
#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"
#include "engine/render/frame_store.h"
#include "engine/render/texture_store.h"

namespace {

// A null texture or a name not listed for nearest filtering changes nothing, so the texture keeps
// the parameters it had.
void applyFilter(eng::Texture* tex, const std::string& name) {
    if (!tex || !CCTextrueSetManager::sharedManager()->IsTextureFilterNearest(name.c_str())) return;
    eng::TexParams p;
    p.minFilter = GL_NEAREST;
    p.magFilter = GL_NEAREST;
    p.wrapS = GL_CLAMP_TO_EDGE;
    p.wrapT = GL_CLAMP_TO_EDGE;
    tex->setParams(p);
}

// "{{x,y},{w,h}}" or "{a,b}": the numbers in order.
std::vector<float> numbers(const std::string& s) {
    // Any character that cannot be part of a number ends the current one, so braces, commas and
    // spaces all separate: "{{2,4},{30,40}}" gives 2, 4, 30, 40.
    std::vector<float> out;
    std::string cur;
    for (char c : s) {
        if ((c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'e' || c == '+') {
            cur += c;
        } else if (!cur.empty()) {
            out.push_back(std::strtof(cur.c_str(), nullptr));
            cur.clear();
        }
    }
    // Text that ends in a digit, with no closing brace, still has its last number pending here.
    if (!cur.empty()) out.push_back(std::strtof(cur.c_str(), nullptr));
    return out;
}

// The first key wins when both are present, even with an empty value. A missing property gives
// empty text, which the callers read as 0, no numbers or false.
std::string prop(const std::map<std::string, std::string>& p, const char* a, const char* b = nullptr) {
    auto it = p.find(a);
    if (it != p.end()) return it->second;
    if (b) {
        it = p.find(b);
        if (it != p.end()) return it->second;
    }
    return {};
}

}  // namespace

bool loadSheetFrames(eng::FrameStore& frames, eng::TextureStore& textures, const std::string& sheet) {
    eng::FileAccess& fa = eng::FileAccess::shared();
    eng::Bytes data;
    if (!fa.readFile(sheet, "rb", false, data) || data.empty()) return false;
    resxml::SheetInfo info;
    if (!resxml::readSheet(data.data(), data.size(), info)) return false;
    // Checked before the texture is loaded. A sheet that states no format has 0 here and takes the
    // separate-keys branch below.
    if (info.format > 3) {
        eng::assertBox(__FILE__, "loadSheetFrames", __LINE__);
        return false;
    }
    std::string folder;
    ResFileAccess::getFileNameWithoutPath(sheet, &folder);
    // The texture name is taken relative to the sheet's own folder.
    eng::Texture* tex = textures.load(folder + info.textureFileName);
    if (!tex) return false;
    applyFilter(tex, info.textureFileName);
    for (std::size_t i = 0; i < info.frames.size(); ++i) {
        const auto& p = info.properties[i];
        eng::FrameRect r;
        bool rotated = false;
        float ox = 0, oy = 0, sw = 0, sh = 0;
        if (info.format == 0) {
            r = {std::strtof(prop(p, "x").c_str(), nullptr), std::strtof(prop(p, "y").c_str(), nullptr),
                 std::strtof(prop(p, "width").c_str(), nullptr), std::strtof(prop(p, "height").c_str(), nullptr)};
            ox = std::strtof(prop(p, "offsetX").c_str(), nullptr);
            oy = std::strtof(prop(p, "offsetY").c_str(), nullptr);
            sw = std::strtof(prop(p, "originalWidth").c_str(), nullptr);
            sh = std::strtof(prop(p, "originalHeight").c_str(), nullptr);
        } else {
            std::vector<float> rect = numbers(prop(p, "frame", "textureRect"));
            // A frame without a full rectangle is skipped; the rest still load and the result
            // stays true.
            if (rect.size() < 4) continue;
            r = {rect[0], rect[1], rect[2], rect[3]};
            // The sheet reader turns boolean elements into the text "true" or "false".
            rotated = prop(p, "rotated", "textureRotated") == "true";
            std::vector<float> off = numbers(prop(p, "offset", "spriteOffset"));
            if (off.size() >= 2) ox = off[0], oy = off[1];
            std::vector<float> size = numbers(prop(p, "sourceSize", "spriteSourceSize"));
            if (size.size() >= 2) sw = size[0], sh = size[1];
        }
        auto frame = eng::Ref<eng::SpriteFrame>::adopt(new eng::SpriteFrame(tex, r, rotated));
        frame->setOffset(ox, oy);
        // Without both sizes above zero, the frame keeps the original size its constructor gave
        // it.
        if (sw > 0 && sh > 0) frame->setOriginalSize(sw, sh);
        frames.add(info.frames[i], frame.get());
    }
    return true;
}

eng::SpriteFrame* spriteFrameByFile(eng::FrameStore& frames, eng::TextureStore& textures, const std::string& name) {
    if (name.empty()) return nullptr;
    CCTextrueSetManager* sets = CCTextrueSetManager::sharedManager();
    if (CCResPathManager::sharedManager()->IsInited()) {
        const std::string bare = ResFileAccess::getFileNameWithoutPath(name);
        if (eng::SpriteFrame* f = frames.find(bare)) return f;
        const std::string sheet = sets->GetTextrueSet(bare.c_str());
        if (!sheet.empty() && loadSheetFrames(frames, textures, sheet)) {
            // The sheet may load and still lack this frame; the look-up then falls through to the
            // plain image.
            if (eng::SpriteFrame* f = frames.find(bare)) return f;
        }
    } else if (eng::SpriteFrame* f = frames.find(name)) {
        return f;
    }
    // The full name is used here, path included, not the bare one.
    eng::SpriteFrame* f = frames.frameForImage(name);
    if (f) applyFilter(f->texture(), name);
    return f;
}
