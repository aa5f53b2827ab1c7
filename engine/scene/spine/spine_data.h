// Skeleton animation data in the JSON-and-atlas form the animation tools
// export, read into plain tables.
//
// Only what the animator draws is read: bones (name, parent, length, x, y,
// rotation, scaleX, scaleY), slots (name, bone, color, attachment), skins
// of region attachments (x, y, rotation, scaleX, scaleY, width, height and
// the region's "name" when it differs from the attachment's), and
// animations of bone rotate/translate/scale keys and slot attachment/color
// keys, each key linear or "stepped" (a curve of any other form plays
// linearly). Everything else in a file is skipped.
//
// The readers bound what they take and refuse a file rather than guess:
// more than MAX_BONES bones or slots, more than MAX_KEYS keys in a
// timeline, a bone whose parent is unknown or comes later in the list (so
// no cycle can be built), a slot on an unknown bone, a key without a time.
// Each failure gives BAD_INPUT and one reason for the caller's log line.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/result.h"

namespace eng {

struct SpineBoneData {
    std::string name;
    int parent = -1;  // index of an earlier bone, or -1 for a root
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct SpineColor {
    float r = 1, g = 1, b = 1, a = 1;
};

struct SpineSlotData {
    std::string name;
    int bone = 0;
    SpineColor color;
    std::string attachment;  // the setup attachment, empty for none
};

struct SpineRegionAttachment {
    std::string region;  // the atlas region it shows
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
};

// Slot index -> attachment name -> attachment.
struct SpineSkin {
    std::string name;
    std::map<int, std::map<std::string, SpineRegionAttachment>> attachments;
    const SpineRegionAttachment* find(int slot, const std::string& name) const;
};

struct SpineKey {
    float time = 0;
    float v[4] = {0, 0, 0, 0};  // angle; x, y; or r, g, b, a
    bool stepped = false;
    std::string name;  // an attachment key's attachment (empty: none)
};

struct SpineTimeline {
    enum Kind { ROTATE, TRANSLATE, SCALE, ATTACHMENT, COLOR };
    Kind kind = ROTATE;
    int target = 0;              // a bone for the first three kinds, else a slot
    std::vector<SpineKey> keys;  // in time order
};

struct SpineAnimation {
    std::string name;
    float duration = 0;  // the time of the last key of any timeline
    std::vector<SpineTimeline> timelines;
};

struct SpineSkeletonData {
    static constexpr std::size_t MAX_BONES = 4096;  // also the cap on slots
    static constexpr std::size_t MAX_KEYS = 65536;  // per timeline

    std::vector<SpineBoneData> bones;
    std::vector<SpineSlotData> slots;
    std::vector<SpineSkin> skins;  // "default" (when present) among them
    std::vector<SpineAnimation> animations;
    // Bone and slot indices by name (the first of a name), kept by the reader.
    std::unordered_map<std::string, int> boneIndex, slotIndex;

    int findBone(const std::string& name) const;
    int findSlot(const std::string& name) const;
    const SpineSkin* findSkin(const std::string& name) const;
    const SpineAnimation* findAnimation(const std::string& name) const;
};

// Reads a skeleton file's text; lengths and positions are multiplied by
// `scale`. On failure `out` is left empty and `reason` says why.
Result readSpineSkeleton(const char* text, std::size_t size, float scale, SpineSkeletonData& out,
                         std::string* reason = nullptr);

struct SpineAtlasRegion {
    std::string name;
    int page = 0;
    int x = 0, y = 0, width = 0, height = 0;  // in the page, unrotated size
    int origWidth = 0, origHeight = 0, offsetX = 0, offsetY = 0;
    bool rotated = false;  // stored turned a quarter in the page
};

struct SpineAtlasPage {
    std::string image;  // as the atlas names it, relative to the atlas
    int width = 0, height = 0;
    bool nearest = false;  // "filter: Nearest,...": sampled without blending
};

struct SpineAtlas {
    std::vector<SpineAtlasPage> pages;
    std::vector<SpineAtlasRegion> regions;
    const SpineAtlasRegion* find(const std::string& name) const;
};

// Reads an atlas text: a page begins with its image name, followed by its
// "size" (and other settings, skipped); each region is a name followed by
// indented "rotate", "xy", "size", "orig", "offset" lines. Page names are
// returned as written; the caller decides whether it may open them.
Result readSpineAtlas(const char* text, std::size_t size, SpineAtlas& out, std::string* reason = nullptr);

}  // namespace eng
