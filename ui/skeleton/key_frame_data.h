// The in-memory model of a keyframe skeleton animation.
//
// A skeleton is a named list of nodes; each node is one sprite part with a
// tag, a parent tag, a kind, a track of transform keys and, per skin name, a
// track of image keys. Every track is kept sorted by frame with no two keys
// on one frame. Playback asks for the pair of keys around a fractional frame
// and blends them. Names and image names are GBK text in memory; the file
// reader and writer convert at the file boundary. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/object.h"
#include "engine/base/ref_vec.h"
#include "engine/render/sprite_frame.h"

class CSpriteKeyFrameData;

class CKeyFrameBase : public eng::Object {
public:
    explicit CKeyFrameBase(std::uint32_t frame = 0) : frame(frame) {}
    // The key's position; the base has none and leaves `out` alone.
    virtual bool GetPosition(eng::Point& /*out*/) const { return false; }

    std::uint32_t frame;
};

class CKeyFrameData : public CKeyFrameBase {
public:
    explicit CKeyFrameData(std::uint32_t frame = 0) : CKeyFrameBase(frame) {}
    bool GetPosition(eng::Point& out) const override {
        out = position;
        return true;
    }
    // Every value but the frame number.
    void Copy(const CKeyFrameData& other);
    // The blend of a and b at `frame`; the anchor and the frame number of
    // this key stay.
    void Lerp(const CKeyFrameData& a, const CKeyFrameData& b, float frame);
    // Mirrors about the node's centre.
    void FlipSelf(const CSpriteKeyFrameData& node, bool vertical, bool horizontal);

    eng::Point position;
    float rotation = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float skewX = 0;
    float skewY = 0;
    std::uint8_t red = 255, green = 255, blue = 255;
    std::uint8_t opacity = 255;
    bool visible = true;
    // Filled only when the key holds a node's saved state.
    eng::Point anchorPoint;
};

class CKeyFrameAnimation : public CKeyFrameBase {
public:
    explicit CKeyFrameAnimation(std::uint32_t frame = 0) : CKeyFrameBase(frame) {}
    void SetSpriteFrame(eng::SpriteFrame* frame) { m_spriteFrame = eng::Ref<eng::SpriteFrame>(frame); }
    eng::SpriteFrame* GetSpriteFrame() const { return m_spriteFrame.get(); }
    void Copy(const CKeyFrameAnimation& other) {
        imageName = other.imageName;
        SetSpriteFrame(other.GetSpriteFrame());
    }

    std::string imageName;

private:
    eng::Ref<eng::SpriteFrame> m_spriteFrame;
};

// One skin's image track, shared (retained) by the actions that show it.
class CKeyFrameAnimationArray : public eng::Object {
public:
    eng::RefVec<CKeyFrameAnimation> keys;
};

using KeyFrameDataTrack = eng::RefVec<CKeyFrameData>;
using KeyFrameAnimTrack = eng::RefVec<CKeyFrameAnimation>;

// The general track operations over any sorted track of keys.
namespace keytrack {
// Inserts in frame order; false for null or a frame already used.
template <class T>
bool InsertKeyFrame(eng::RefVec<T>& track, T* key);
template <class T>
bool RemoveKeyFrame(eng::RefVec<T>& track, std::uint32_t frame);
template <class T>
T* GetKeyFrame(const eng::RefVec<T>& track, std::uint32_t frame);
template <class T>
T* GetKeyFrameByIndex(const eng::RefVec<T>& track, std::size_t index) {
    return track.at(index);
}
// Moves a key to another frame; false when from == to, nothing is at
// `from` or something is at `to` already.
template <class T>
bool ChangeKeyFrame(eng::RefVec<T>& track, std::uint32_t from, std::uint32_t to);
}  // namespace keytrack

class CSpriteKeyFrameData : public eng::Object {
public:
    // --- transform track
    bool InsertKeyFrameData(CKeyFrameData* key) { return keytrack::InsertKeyFrame(keyFrames, key); }
    bool RemoveKeyFrameData(std::uint32_t frame) { return keytrack::RemoveKeyFrame(keyFrames, frame); }
    CKeyFrameData* GetKeyFrameData(std::uint32_t frame) const { return keytrack::GetKeyFrame(keyFrames, frame); }
    CKeyFrameData* GetKeyFrameDataByIndex(std::size_t i) const { return keyFrames.at(i); }
    bool ChangeKeyFrameData(std::uint32_t from, std::uint32_t to) {
        return keytrack::ChangeKeyFrame(keyFrames, from, to);
    }
    CKeyFrameData* CreateKeyFrameData(std::uint32_t frame);
    std::size_t GetKeyFrameDataNum() const { return keyFrames.count(); }
    // The two keys to blend at `frame`; false without keys.
    bool GetKeyFrameData(float frame, CKeyFrameData*& before, CKeyFrameData*& after) const;

    // --- skin tracks (null, 0 or false when the skin has no track)
    bool InsertKeyFrameAnimation(const std::string& skin, CKeyFrameAnimation* key);
    bool RemoveKeyFrameAnimation(const std::string& skin, std::uint32_t frame);
    CKeyFrameAnimation* GetKeyFrameAnimationByFrame(const std::string& skin, std::uint32_t frame) const;
    CKeyFrameAnimation* GetKeyFrameAnimationByIndex(const std::string& skin, std::size_t index) const;
    bool ChangeKeyFrameAnimation(const std::string& skin, std::uint32_t from, std::uint32_t to);
    CKeyFrameAnimationArray* CreateKeyFrameAnimationArray(const std::string& skin);
    CKeyFrameAnimationArray* GetKeyFrameAnimationArray(const std::string& skin) const;
    CKeyFrameAnimationArray* GetKeyFrameAnimationArray(const char* skin) const {
        return skin ? GetKeyFrameAnimationArray(std::string(skin)) : nullptr;
    }
    std::size_t GetKeyFrameAnimationNum(const std::string& skin) const;
    CKeyFrameAnimation* CreateKeyFrameAnimation(const char* skin, std::uint32_t frame);
    // The image key in effect at `frame`: an image holds from its frame to
    // the next one's, and the first also covers the frames before it.
    static CKeyFrameAnimation* GetKeyFrameAnimation(const CKeyFrameAnimationArray* track, std::uint32_t frame);

    void SetFrameRate(int rate) { frameRate = rate == 0 ? 1 : rate; }
    int GetFrameRate() const { return frameRate == 0 ? 1 : frameRate; }
    float GetTicksPerFrame() const { return frameRate == 0 ? 1.0f : 1.0f / static_cast<float>(frameRate); }
    // The centre is the average key position (0, 0 without keys).
    void BuildCenter();
    void initSkeletonAnimationFrameCapacity(std::size_t count);
    void initKeyAnimationFrameCapacity(std::size_t /*count*/) {}
    void AddChildNodeTag(int tag) { childTags.push_back(tag); }
    void RemoveAllChildNodeTag() { childTags.clear(); }
    void ReleaseAnimSpriteFrame();

    std::string name;
    int tag = -1;
    int parentTag = -1;
    int type = 0;  // 0 plain, 1 mask, 2 scene distortion, 3 heat distortion
    std::uint32_t totalFrames = 1;
    int frameRate = 30;
    eng::Point anchorPoint;
    eng::Point centerPoint;
    KeyFrameDataTrack keyFrames;
    std::map<std::string, eng::Ref<CKeyFrameAnimationArray>> skins;
    std::vector<int> childTags;
    std::string textureUnit;
    float uSpeed = 1.0f;
    float vSpeed = 1.0f;
    float speed = 0.2f;
    float speedX = 0.3f;
    float speedY = 0.3f;
    float intensity = 3.0f;
    int steps = 8;
    float frequency = 4.0f;
    int angle = 7;
    float delta = 20.0f;
    float intence = 400.0f;
    float emboss = 0.3f;
};

class CSkeletonKeyFrameData : public eng::Object {
public:
    void initCapacity(std::size_t count);
    std::size_t GetSpriteKeyFrameDataNum() const { return nodes.count(); }
    CSpriteKeyFrameData* GetSpriteKeyFrameDataByIndex(std::size_t index) const { return nodes.at(index); }
    long GetSpriteKeyFrameDataIndexByTag(int tag) const;
    CSpriteKeyFrameData* GetSpriteKeyFrameDataByTag(int tag) const;
    CSpriteKeyFrameData* GetSpriteKeyFrameDataByName(const char* name) const;
    void RemoveSpriteKeyFrameDataByTag(int tag);
    void RemoveSpriteKeyFrameDataByIndex(std::size_t index) { nodes.removeAt(index); }
    // Moves one node to a new place in the list (and so the drawing order).
    void ChangeSpriteOrder(int tag, std::size_t newIndex);
    void ChangeSpriteOrderByIndex(std::size_t index, std::size_t newIndex);
    void SetFrameRate(int rate) { frameRate = rate == 0 ? 1 : rate; }
    // The node with `tag`, or a new one appended; -1 hands out a tag above
    // every tag of this skeleton.
    CSpriteKeyFrameData* CreateSpriteKeyFrameData(int tag);
    void BuildSkeletonCenter();
    void ReleaseKeyFrameRes();
    // Root tags and child tags from the parent tags.
    void RefreshNodeTierInfo();

    std::string name;
    std::uint32_t totalFrames = 0;
    int frameRate = 1;
    eng::RefVec<CSpriteKeyFrameData> nodes;
    std::vector<int> rootTags;
};

namespace skeleton_testing {
// The process-wide tag counter, for tests.
int TagCounter();
void SetTagCounter(int value);
}  // namespace skeleton_testing
