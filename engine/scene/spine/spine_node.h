// A skeleton animation on screen: one skeleton file and its atlas, played
// on numbered tracks and drawn as one textured quad per slot.
//
// Each frame the pose starts from the setup pose; every track then applies
// its current animation at its own time (later tracks over earlier ones):
// keys are interpolated linearly, a "stepped" key holds until the next one,
// and before a timeline's first key the setup value stays. Bone world
// transforms are then computed parent first, and the slots are drawn in
// their file order with the region their attachment names, looked up in the
// chosen skin and then in "default". Regions missing from the atlas draw
// nothing (logged once per name).
//
// A track plays one entry and keeps a queue: `setAnimation` replaces both,
// `addAnimation` queues after the last entry. A queued entry starts once
// the entry before it has played `delay` seconds; a delay of 0 or less
// counts from that entry's end (its duration plus the delay). A one-shot
// entry past its end holds its last pose; a looping one wraps.
//
// Files are read on every `createWithFile` (nothing is cached): the
// skeleton through the bounded JSON parse, the atlas pages through the
// texture store, from the atlas file's folder. A page name that leaves the
// resource folders refuses the atlas.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/scene/node.h"
#include "engine/scene/spine/spine_data.h"

namespace eng {

class Texture;

struct SpineTrackEntry {
    std::string animation;
    bool loop = false;
    float delay = 0;    // when it starts, on the clock of the entry before it
    float time = 0;     // how long it has played
    float endTime = 0;  // the animation's duration
};

// A bone's world transform: x' = a·x + b·y + worldX, y' = c·x + d·y + worldY.
struct SpineBonePose {
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
    float worldRotation() const;
};

struct SpineSlotPose {
    SpineColor color;
    std::string attachment;
};

class SpineNode : public Node {
public:
    static constexpr int MAX_TRACKS = 16;

    // An autoreleased node, or null when either file is missing, unreadable
    // or invalid (with a log line saying which and why).
    static SpineNode* createWithFile(const std::string& jsonFile, const std::string& atlasFile, float scale);
    // From data already read; `textures` hold one per atlas page (null
    // entries draw nothing).
    static SpineNode* createWithData(SpineSkeletonData data, SpineAtlas atlas, std::vector<Ref<Texture>> textures);
    ~SpineNode() override;

    // The entry now playing on `track`, or null for an unknown animation or
    // a track outside 0..MAX_TRACKS-1 (the track is left as it was).
    const SpineTrackEntry* setAnimation(int track, const std::string& name, bool loop);
    const SpineTrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay);
    void clearTracks();
    // The entry playing on `track`, or null.
    const SpineTrackEntry* current(int track) const;
    std::size_t queued(int track) const;
    // False (the skin unchanged) for an unknown name.
    bool setSkin(const std::string& name);
    const std::string& skinName() const { return m_skin; }

    // Advances every track by `dt` and poses the skeleton.
    void advance(float dt);
    // Poses the skeleton from the tracks' current times (no advance).
    void pose();

    const SpineSkeletonData& data() const { return m_data; }
    const SpineAtlas& atlas() const { return m_atlas; }
    const SpineBonePose& bone(int i) const { return m_bones[static_cast<std::size_t>(i)]; }
    const SpineSlotPose& slot(int i) const { return m_slots[static_cast<std::size_t>(i)]; }
    // The quads the next draw sends, in slot order, and their textures.
    const std::vector<Quad>& quads() const { return m_quads; }
    const std::vector<Texture*>& quadTextures() const { return m_quadTextures; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw() override;

private:
    struct Track {
        std::unique_ptr<SpineTrackEntry> current;
        std::vector<std::unique_ptr<SpineTrackEntry>> queue;
    };
    SpineNode() = default;
    std::unique_ptr<SpineTrackEntry> makeEntry(const std::string& name, bool loop, float delay) const;
    void apply(const SpineAnimation& anim, float time);
    void buildQuads();

    SpineSkeletonData m_data;
    SpineAtlas m_atlas;
    std::vector<Ref<Texture>> m_pages;
    std::vector<SpineBonePose> m_bones;
    std::vector<SpineSlotPose> m_slots;
    Track m_tracks[MAX_TRACKS];
    std::string m_skin;
    std::vector<Quad> m_quads;
    std::vector<Texture*> m_quadTextures;
    std::vector<std::string> m_missingLogged;
};

}  // namespace eng
