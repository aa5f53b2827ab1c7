/*
 * Implements sorted key tracks and the nodes and skeletons built on them. The keytrack templates
 * keep frames ascending and unique, and the lookups lean on that order: GetKeyFrameData picks the
 * two keys around a time and Lerp mixes them into a third key, while image tracks step from key to
 * key without blending. Nodes refer to each other by tag number, so RefreshNodeTierInfo has to run
 * again after nodes or parent tags change. Automatic tags come from one counter shared by all
 * skeletons.
 */
#include "ui/skeleton/key_frame_data.h"

#include <cstring>

namespace {
// Starts at -1 because CreateSpriteKeyFrameData increments before use, which makes 0 the first tag
// it can hand out.
int g_tagCounter = -1;

// Equal ends return `a` itself, with no arithmetic. Otherwise the mix is linear: 10 and 20 at
// ratio 0.25 give 12.5.
float blend(float a, float b, float ratio) { return a == b ? a : a + (b - a) * ratio; }
// The cast drops the fraction instead of rounding, so 0 and 255 at ratio 0.5 give 127. Lerp calls
// this only with a ratio between 0 and 1, which keeps the result inside a byte.
std::uint8_t blendByte(std::uint8_t a, std::uint8_t b, float ratio) {
    return static_cast<std::uint8_t>(blend(static_cast<float>(a), static_cast<float>(b), ratio));
}
}  // namespace

namespace skeleton_testing {
int TagCounter() { return g_tagCounter; }
void SetTagCounter(int value) { g_tagCounter = value; }
}  // namespace skeleton_testing

// ---------------------------------------------------------------- keys

void CKeyFrameData::Copy(const CKeyFrameData& o) {
    rotation = o.rotation;
    scaleX = o.scaleX;
    scaleY = o.scaleY;
    skewX = o.skewX;
    skewY = o.skewY;
    position = o.position;
    red = o.red;
    green = o.green;
    blue = o.blue;
    opacity = o.opacity;
    visible = o.visible;
    anchorPoint = o.anchorPoint;
}

void CKeyFrameData::Lerp(const CKeyFrameData& a, const CKeyFrameData& b, float f) {
    // GetKeyFrameData returns the same key twice before the first and after the last frame; this
    // case also keeps the division below from dividing by zero.
    if (a.frame == b.frame) {
        Copy(a);
        return;
    }
    // Each frame is converted before subtracting, since unsigned frame numbers would wrap if `b`
    // came before `a`. With keys at 10 and 20, f = 12.5 gives 0.25.
    const float ratio = (f - static_cast<float>(a.frame)) / (static_cast<float>(b.frame) - static_cast<float>(a.frame));
    if (ratio <= 0) {
        Copy(a);
        return;
    }
    if (ratio >= 1) {
        Copy(b);
        return;
    }
    rotation = blend(a.rotation, b.rotation, ratio);
    scaleX = blend(a.scaleX, b.scaleX, ratio);
    scaleY = blend(a.scaleY, b.scaleY, ratio);
    skewX = blend(a.skewX, b.skewX, ratio);
    skewY = blend(a.skewY, b.skewY, ratio);
    position.x = blend(a.position.x, b.position.x, ratio);
    position.y = blend(a.position.y, b.position.y, ratio);
    red = blendByte(a.red, b.red, ratio);
    green = blendByte(a.green, b.green, ratio);
    blue = blendByte(a.blue, b.blue, ratio);
    opacity = blendByte(a.opacity, b.opacity, ratio);
    // Visibility cannot be mixed: the earlier key's value holds until the ratio reaches 1, where
    // the copy above takes over the later key's.
    visible = a.visible;
}

void CKeyFrameData::FlipSelf(const CSpriteKeyFrameData& node, bool vertical, bool horizontal) {
    if (!vertical && !horizontal) return;
    rotation = -rotation;
    if (horizontal) {
        skewX = -skewX;
        position.x = node.centerPoint.x - position.x;
    }
    if (vertical) {
        skewY = -skewY;
        position.y = node.centerPoint.y - position.y;
    }
}

// ---------------------------------------------------------------- tracks

namespace keytrack {

template <class T>
bool InsertKeyFrame(eng::RefVec<T>& track, T* key) {
    if (!key) return false;
    if (track.empty()) {
        track.add(key);
        return true;
    }
    // Searching from the back places a key later than all others on the first step. Inserting
    // frame 15 into 0, 10, 20 passes 20, stops at 10 (index 1) and inserts at index 2.
    for (std::size_t i = track.count(); i-- > 0;) {
        T* k = track.at(i);
        if (!k) continue;
        // Because frames ascend, a duplicate is met before any smaller frame, so one backward pass
        // both finds the place and rules out a clash.
        if (k->frame == key->frame) return false;
        if (k->frame < key->frame) {
            track.insert(i + 1, key);
            return true;
        }
    }
    // No key has a smaller frame, so the new one becomes the first.
    track.insert(0, key);
    return true;
}

template <class T>
bool RemoveKeyFrame(eng::RefVec<T>& track, std::uint32_t frame) {
    for (std::size_t i = 0; i < track.count(); ++i)
        if (track.at(i)->frame == frame) {
            track.removeAt(i);
            return true;
        }
    return false;
}

template <class T>
T* GetKeyFrame(const eng::RefVec<T>& track, std::uint32_t frame) {
    for (const eng::Ref<T>& k : track)
        if (k->frame == frame) return k.get();
    return nullptr;
}

template <class T>
bool ChangeKeyFrame(eng::RefVec<T>& track, std::uint32_t from, std::uint32_t to) {
    if (from == to) return false;
    T* key = GetKeyFrame(track, from);
    if (!key || GetKeyFrame(track, to)) return false;
    // The track may own the last reference; without this hold, removing the key could destroy it
    // before it is put back.
    eng::Ref<T> hold(key);
    // The key leaves the track before its frame changes, so the sorted order is not broken in
    // between and the insertion compares it only with the other keys.
    track.remove(key);
    key->frame = to;
    return InsertKeyFrame(track, key);
}

// The template bodies live in this source file, so other files can link only against the
// instantiations listed here. A new key type needs its own four lines.
template bool InsertKeyFrame(eng::RefVec<CKeyFrameData>&, CKeyFrameData*);
template bool InsertKeyFrame(eng::RefVec<CKeyFrameAnimation>&, CKeyFrameAnimation*);
template bool RemoveKeyFrame(eng::RefVec<CKeyFrameData>&, std::uint32_t);
template bool RemoveKeyFrame(eng::RefVec<CKeyFrameAnimation>&, std::uint32_t);
template CKeyFrameData* GetKeyFrame(const eng::RefVec<CKeyFrameData>&, std::uint32_t);
template CKeyFrameAnimation* GetKeyFrame(const eng::RefVec<CKeyFrameAnimation>&, std::uint32_t);
template bool ChangeKeyFrame(eng::RefVec<CKeyFrameData>&, std::uint32_t, std::uint32_t);
template bool ChangeKeyFrame(eng::RefVec<CKeyFrameAnimation>&, std::uint32_t, std::uint32_t);

}  // namespace keytrack

// ---------------------------------------------------------------- node

CKeyFrameData* CSpriteKeyFrameData::CreateKeyFrameData(std::uint32_t frame) {
    // An existing key comes back with its values untouched, so asking twice for one frame does not
    // reset it.
    if (CKeyFrameData* k = GetKeyFrameData(frame)) return k;
    // The local reference ends with the function; after that the track keeps the key alive, and
    // the returned pointer is borrowed from it.
    auto key = eng::Ref<CKeyFrameData>::adopt(new CKeyFrameData(frame));
    InsertKeyFrameData(key.get());
    return key.get();
}

// Times outside the track clamp to its nearest end. With keys at 0, 10 and 20, time 12.5 gives 10
// and 20, and time 25 gives 20 twice. Time 10 gives the pair 0 and 10, for which Lerp computes
// ratio 1 and copies the second.
bool CSpriteKeyFrameData::GetKeyFrameData(float frame, CKeyFrameData*& before, CKeyFrameData*& after) const {
    const std::size_t n = keyFrames.count();
    if (n == 0) return false;
    CKeyFrameData* first = keyFrames.at(0);
    CKeyFrameData* last = keyFrames.at(n - 1);
    if (frame <= static_cast<float>(first->frame)) {
        before = after = first;
        return true;
    }
    if (frame >= static_cast<float>(last->frame)) {
        before = after = last;
        return true;
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        CKeyFrameData* a = keyFrames.at(i);
        CKeyFrameData* b = keyFrames.at(i + 1);
        if (static_cast<float>(a->frame) <= frame && frame <= static_cast<float>(b->frame)) {
            before = a;
            after = b;
            return true;
        }
    }
    // With ascending frames an ordinary time has matched by now. A NaN time fails each comparison
    // and ends here, on the last key.
    before = after = last;
    return true;
}

CKeyFrameAnimationArray* CSpriteKeyFrameData::CreateKeyFrameAnimationArray(const std::string& skin) {
    // The map's operator makes an empty slot for a new skin, filled on the next line. A known skin
    // returns its present track, keys included.
    auto& slot = skins[skin];
    if (!slot) slot = eng::Ref<CKeyFrameAnimationArray>::adopt(new CKeyFrameAnimationArray());
    return slot.get();
}

CKeyFrameAnimationArray* CSpriteKeyFrameData::GetKeyFrameAnimationArray(const std::string& skin) const {
    auto it = skins.find(skin);
    return it == skins.end() ? nullptr : it->second.get();
}

std::size_t CSpriteKeyFrameData::GetKeyFrameAnimationNum(const std::string& skin) const {
    const CKeyFrameAnimationArray* a = GetKeyFrameAnimationArray(skin);
    return a ? a->keys.count() : 0;
}

bool CSpriteKeyFrameData::InsertKeyFrameAnimation(const std::string& skin, CKeyFrameAnimation* key) {
    CKeyFrameAnimationArray* a = GetKeyFrameAnimationArray(skin);
    return a && keytrack::InsertKeyFrame(a->keys, key);
}

bool CSpriteKeyFrameData::RemoveKeyFrameAnimation(const std::string& skin, std::uint32_t frame) {
    CKeyFrameAnimationArray* a = GetKeyFrameAnimationArray(skin);
    return a && keytrack::RemoveKeyFrame(a->keys, frame);
}

CKeyFrameAnimation* CSpriteKeyFrameData::GetKeyFrameAnimationByFrame(const std::string& skin,
                                                                     std::uint32_t frame) const {
    CKeyFrameAnimationArray* a = GetKeyFrameAnimationArray(skin);
    return a ? keytrack::GetKeyFrame(a->keys, frame) : nullptr;
}

CKeyFrameAnimation* CSpriteKeyFrameData::GetKeyFrameAnimationByIndex(const std::string& skin, std::size_t index) const {
    CKeyFrameAnimationArray* a = GetKeyFrameAnimationArray(skin);
    return a ? a->keys.at(index) : nullptr;
}

bool CSpriteKeyFrameData::ChangeKeyFrameAnimation(const std::string& skin, std::uint32_t from, std::uint32_t to) {
    CKeyFrameAnimationArray* a = GetKeyFrameAnimationArray(skin);
    return a && keytrack::ChangeKeyFrame(a->keys, from, to);
}

// Adds a key only to a track that already exists; CreateKeyFrameAnimationArray must have made the
// skin's track first.
CKeyFrameAnimation* CSpriteKeyFrameData::CreateKeyFrameAnimation(const char* skin, std::uint32_t frame) {
    if (!skin) return nullptr;
    CKeyFrameAnimationArray* a = GetKeyFrameAnimationArray(std::string(skin));
    if (!a) return nullptr;
    if (CKeyFrameAnimation* k = keytrack::GetKeyFrame(a->keys, frame)) return k;
    auto key = eng::Ref<CKeyFrameAnimation>::adopt(new CKeyFrameAnimation(frame));
    keytrack::InsertKeyFrame(a->keys, key.get());
    return key.get();
}

// With keys at 5, 9 and 12, frame 2 gives the key at 5, frame 8 also gives 5, frame 9 gives 9, and
// frame 40 gives 12.
CKeyFrameAnimation* CSpriteKeyFrameData::GetKeyFrameAnimation(const CKeyFrameAnimationArray* track,
                                                              std::uint32_t frame) {
    if (!track || track->keys.empty()) return nullptr;
    const std::size_t n = track->keys.count();
    for (std::size_t i = 0; i < n; ++i) {
        CKeyFrameAnimation* key = track->keys.at(i);
        // The last key holds for all later frames. Testing this before reading `next` also keeps
        // the index in range for a track with one key.
        if (i + 1 == n) return key;
        CKeyFrameAnimation* next = track->keys.at(i + 1);
        if (i == 0 && frame < key->frame) return key;
        if (key->frame <= frame && frame < next->frame) return key;
    }
    return track->keys.at(n - 1);
}

void CSpriteKeyFrameData::BuildCenter() {
    // Reset first, so a node whose keys were all removed does not keep its former centre. Keys at
    // (0, 0) and (10, 20) give (5, 10).
    centerPoint = eng::Point(0, 0);
    float sx = 0, sy = 0;
    int count = 0;
    for (const eng::Ref<CKeyFrameData>& k : keyFrames) {
        eng::Point p;
        if (!k->GetPosition(p)) continue;
        sx += p.x;
        sy += p.y;
        ++count;
    }
    if (count > 0) centerPoint = eng::Point(sx / static_cast<float>(count), sy / static_cast<float>(count));
}

// Despite the name, nothing is reserved: the effect is to empty the transform track, so a node
// being read starts without old keys.
void CSpriteKeyFrameData::initSkeletonAnimationFrameCapacity(std::size_t /*count*/) { keyFrames.clear(); }

// Drops the sprite frame references but leaves the keys and their image names, from which the
// images can be found again.
void CSpriteKeyFrameData::ReleaseAnimSpriteFrame() {
    for (auto& [skin, track] : skins)
        for (const eng::Ref<CKeyFrameAnimation>& k : track->keys) k->SetSpriteFrame(nullptr);
}

// ---------------------------------------------------------------- skeleton

void CSkeletonKeyFrameData::initCapacity(std::size_t /*count*/) { nodes.clear(); }

long CSkeletonKeyFrameData::GetSpriteKeyFrameDataIndexByTag(int tag) const {
    for (std::size_t i = 0; i < nodes.count(); ++i)
        if (nodes.at(i)->tag == tag) return static_cast<long>(i);
    return -1;
}

CSpriteKeyFrameData* CSkeletonKeyFrameData::GetSpriteKeyFrameDataByTag(int tag) const {
    long i = GetSpriteKeyFrameDataIndexByTag(tag);
    return i < 0 ? nullptr : nodes.at(static_cast<std::size_t>(i));
}

CSpriteKeyFrameData* CSkeletonKeyFrameData::GetSpriteKeyFrameDataByName(const char* name) const {
    if (!name) return nullptr;
    for (const eng::Ref<CSpriteKeyFrameData>& n : nodes)
        if (n->name == name) return n.get();
    return nullptr;
}

void CSkeletonKeyFrameData::RemoveSpriteKeyFrameDataByTag(int tag) {
    long i = GetSpriteKeyFrameDataIndexByTag(tag);
    if (i >= 0) nodes.removeAt(static_cast<std::size_t>(i));
}

void CSkeletonKeyFrameData::ChangeSpriteOrderByIndex(std::size_t index, std::size_t newIndex) {
    if (newIndex >= nodes.count() || index >= nodes.count() || index == newIndex) return;
    // Keeps the node alive while it is in neither place.
    eng::Ref<CSpriteKeyFrameData> hold(nodes.at(index));
    nodes.removeAt(index);
    // `newIndex` counts in the list after the removal, so the node ends up exactly there: moving
    // index 0 to 2 in A B C D gives B C A D.
    nodes.insert(newIndex, hold.get());
}

void CSkeletonKeyFrameData::ChangeSpriteOrder(int tag, std::size_t newIndex) {
    long i = GetSpriteKeyFrameDataIndexByTag(tag);
    if (i >= 0) ChangeSpriteOrderByIndex(static_cast<std::size_t>(i), newIndex);
}

CSpriteKeyFrameData* CSkeletonKeyFrameData::CreateSpriteKeyFrameData(int tag) {
    if (CSpriteKeyFrameData* n = GetSpriteKeyFrameDataByTag(tag)) return n;
    // The counter advances for explicit tags too, so automatic tags need not be consecutive. If it
    // reaches 5 and the skeleton already has tags 3 and 7, the loop below raises it to 8.
    ++g_tagCounter;
    int useTag = tag;
    if (tag == -1) {
        for (const eng::Ref<CSpriteKeyFrameData>& n : nodes)
            if (g_tagCounter <= n->tag) g_tagCounter = n->tag + 1;
        useTag = g_tagCounter;
    }
    auto node = eng::Ref<CSpriteKeyFrameData>::adopt(new CSpriteKeyFrameData());
    node->tag = useTag;
    nodes.add(node.get());
    return node.get();
}

void CSkeletonKeyFrameData::BuildSkeletonCenter() {
    for (const eng::Ref<CSpriteKeyFrameData>& n : nodes) n->BuildCenter();
}

void CSkeletonKeyFrameData::ReleaseKeyFrameRes() {
    for (const eng::Ref<CSpriteKeyFrameData>& n : nodes) n->ReleaseAnimSpriteFrame();
}

void CSkeletonKeyFrameData::RefreshNodeTierInfo() {
    rootTags.clear();
    // All child lists are emptied before any is filled. Clearing inside the second loop would wipe
    // children that an earlier node had already added to a parent later in the list.
    for (const eng::Ref<CSpriteKeyFrameData>& n : nodes) n->RemoveAllChildNodeTag();
    for (const eng::Ref<CSpriteKeyFrameData>& n : nodes) {
        // A parent tag of -1 marks a root. A node whose parent tag matches no node goes into
        // neither list.
        if (n->parentTag == -1) rootTags.push_back(n->tag);
        if (CSpriteKeyFrameData* p = GetSpriteKeyFrameDataByTag(n->parentTag)) p->AddChildNodeTag(n->tag);
    }
}
