/*
 * Checks skeleton key frame data in memory: blending and mirroring keys, finding the keys around a
 * frame, keeping tracks in frame order, frame rates, and a skeleton's node list with its tags and
 * hierarchy. Small keys from one helper make the expected values easy to work out by hand. Absent
 * or refused items show up as false, null or -1, and the tests check those results beside the
 * successful ones. The tag counter is shared between skeletons, so the node test sets it before
 * creating nodes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ui/skeleton/key_frame_data.h"

namespace {

// Derives several fields from x, so one number predicts them: x = 10 gives position (10, -10) and
// scaleX 11. The negated y exposes swapped axes. adopt takes over the reference that new created,
// so the returned Ref is the sole owner.
eng::Ref<CKeyFrameData> key(std::uint32_t frame, float x, float rot = 0, std::uint8_t opacity = 255) {
    auto k = eng::Ref<CKeyFrameData>::adopt(new CKeyFrameData(frame));
    k->position = eng::Point(x, -x);
    k->rotation = rot;
    k->scaleX = 1 + x;
    k->opacity = opacity;
    k->red = opacity;
    return k;
}

std::vector<std::uint32_t> framesOf(const KeyFrameDataTrack& t) {
    std::vector<std::uint32_t> out;
    for (const auto& k : t) out.push_back(k->frame);
    return out;
}

TEST(KeyFrameBlend, LerpTable) {
    // Frame 15 lies (15 - 10) / (20 - 10) = 0.5 of the way from a to b, so x is 5, rotation 45 and
    // scaleX 1 + 0.5 * 10 = 6.
    auto a = key(10, 0, 0, 255);
    auto b = key(20, 10, 90, 0);
    // The two keys must differ in this flag for the test to show which one a blend takes it from.
    a->visible = false;
    struct Case {
        float frame;
        float x, rot, scaleX;
        int opacity;
    } cases[] = {
        {15, 5, 45, 6, 127},  // midpoint; 127.5 truncated
        {25, 10, 90, 11, 0},  // past b: a copy of b
        {5, 0, 0, 1, 255},    // before a: a copy of a
        {10, 0, 0, 1, 255},   // on a
        {20, 10, 90, 11, 0},  // on b
    };
    for (const Case& c : cases) {
        // Frame 77 and the anchor (3, 4) occur in neither key, so an overwrite by Lerp would show.
        CKeyFrameData out(77);
        out.anchorPoint = eng::Point(3, 4);
        out.Lerp(*a, *b, c.frame);
        EXPECT_FLOAT_EQ(out.position.x, c.x) << c.frame;
        EXPECT_FLOAT_EQ(out.position.y, -c.x) << c.frame;
        EXPECT_FLOAT_EQ(out.rotation, c.rot) << c.frame;
        EXPECT_FLOAT_EQ(out.scaleX, c.scaleX) << c.frame;
        EXPECT_EQ(out.opacity, c.opacity) << c.frame;
        EXPECT_EQ(out.frame, 77u) << "the frame number stays";
        // Strictly between the keys only, because on or beyond either one Lerp copies a key
        // instead of blending.
        if (c.frame > 10 && c.frame < 20) {
            EXPECT_FALSE(out.visible) << "visible is a's";
            EXPECT_EQ(out.anchorPoint.x, 3) << "a blend leaves the anchor";
        }
    }
    // Keys on one frame: a copy of the first.
    auto c = key(10, 50);
    // Both keys sit on frame 10, so the gap that the blend fraction divides by is 0. The result
    // keeps x = 0 from the first key, not 50 from the second.
    CKeyFrameData out;
    out.Lerp(*a, *c, 10);
    EXPECT_FLOAT_EQ(out.position.x, 0);
}

// A flip replaces a coordinate by the node's centre value minus it: x becomes 40 - 10 = 30 and y
// becomes 8 - 2 = 6. The horizontal flip negates skewX and the vertical one skewY. Rotation is
// negated by either flip and, as the last row shows, once and not twice by both.
TEST(KeyFrameBlend, FlipMirrorsAboutTheNodeCentre) {
    CSpriteKeyFrameData node;
    node.centerPoint = eng::Point(40, 8);
    struct Case {
        bool v, h;
        float x, y, rot, skewX, skewY;
    } cases[] = {
        {false, false, 10, 2, 30, 5, 6},
        {false, true, 30, 2, -30, -5, 6},
        {true, false, 10, 6, -30, 5, -6},
        {true, true, 30, 6, -30, -5, -6},
    };
    for (const Case& c : cases) {
        // FlipSelf changes the key in place, so each case starts from a fresh one.
        CKeyFrameData k;
        k.position = eng::Point(10, 2);
        k.rotation = 30;
        k.skewX = 5;
        k.skewY = 6;
        k.FlipSelf(node, c.v, c.h);
        EXPECT_FLOAT_EQ(k.position.x, c.x);
        EXPECT_FLOAT_EQ(k.position.y, c.y);
        EXPECT_FLOAT_EQ(k.rotation, c.rot);
        EXPECT_FLOAT_EQ(k.skewX, c.skewX);
        EXPECT_FLOAT_EQ(k.skewY, c.skewY);
    }
}

TEST(KeyFrameLookups, PairAroundAFrame) {
    CSpriteKeyFrameData node;
    CKeyFrameData* b = nullptr;
    CKeyFrameData* a = nullptr;
    EXPECT_FALSE(node.GetKeyFrameData(3.0f, b, a));
    // The temporary Ref dies at the end of the statement, so the node has to hold its own
    // reference to the key. Frames go in out of order to show that insertion sorts them.
    for (std::uint32_t f : {20u, 0u, 10u}) ASSERT_TRUE(node.InsertKeyFrameData(key(f, 0).get()));
    EXPECT_EQ(framesOf(node.keyFrames), (std::vector<std::uint32_t>{0, 10, 20}));
    // The second key is the first one at or after the frame, and the first is its predecessor:
    // frame 10 gives 0 and 10, not 10 and 20. Where there is no neighbour, before the first key or
    // after the last, both results are the same key.
    struct Case {
        float frame;
        std::uint32_t before, after;
    } cases[] = {{10, 0, 10}, {10.5f, 10, 20}, {-1, 0, 0}, {30, 20, 20}, {0, 0, 0}, {20, 20, 20}, {3, 0, 10}};
    for (const Case& c : cases) {
        ASSERT_TRUE(node.GetKeyFrameData(c.frame, b, a));
        EXPECT_EQ(b->frame, c.before) << c.frame;
        EXPECT_EQ(a->frame, c.after) << c.frame;
    }
}

TEST(KeyFrameLookups, ImageInEffect) {
    EXPECT_EQ(CSpriteKeyFrameData::GetKeyFrameAnimation(nullptr, 0), nullptr);
    CSpriteKeyFrameData node;
    CKeyFrameAnimationArray* skin = node.CreateKeyFrameAnimationArray("hero");
    EXPECT_EQ(CSpriteKeyFrameData::GetKeyFrameAnimation(skin, 0), nullptr);
    // The later key is created first, so the lookups below depend on the track being sorted.
    node.CreateKeyFrameAnimation("hero", 15)->imageName = "b";
    node.CreateKeyFrameAnimation("hero", 5)->imageName = "a";
    EXPECT_EQ(node.CreateKeyFrameAnimation("other", 5), nullptr) << "no track for that skin";
    EXPECT_EQ(node.CreateKeyFrameAnimation(nullptr, 5), nullptr);
    // The key in effect is the last one at or before the frame: 14 still shows "a" and 15 switches
    // to "b". Frame 0 lies before the first key and gets that key rather than null.
    struct Case {
        std::uint32_t frame;
        const char* image;
    } cases[] = {{0, "a"}, {5, "a"}, {14, "a"}, {15, "b"}, {40, "b"}};
    for (const Case& c : cases) {
        CKeyFrameAnimation* k = CSpriteKeyFrameData::GetKeyFrameAnimation(skin, c.frame);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->imageName, c.image) << c.frame;
    }
    EXPECT_EQ(node.GetKeyFrameAnimationNum("hero"), 2u);
    EXPECT_EQ(node.GetKeyFrameAnimationNum("none"), 0u);
    // The cast gives the null a definite type, so the call takes a skin name.
    EXPECT_EQ(node.GetKeyFrameAnimationArray(static_cast<const char*>(nullptr)), nullptr);
}

TEST(KeyFrameTracks, InsertRemoveAndMoveKeepFrameOrder) {
    CSpriteKeyFrameData node;
    EXPECT_FALSE(node.InsertKeyFrameData(nullptr));
    for (std::uint32_t f : {5u, 1u, 9u, 3u}) ASSERT_TRUE(node.InsertKeyFrameData(key(f, 0).get()));
    EXPECT_FALSE(node.InsertKeyFrameData(key(3, 1).get())) << "a used frame";
    EXPECT_EQ(framesOf(node.keyFrames), (std::vector<std::uint32_t>{1, 3, 5, 9}));
    EXPECT_FALSE(node.ChangeKeyFrameData(3, 9)) << "onto a used frame";
    EXPECT_FALSE(node.ChangeKeyFrameData(4, 7)) << "nothing at from";
    EXPECT_FALSE(node.ChangeKeyFrameData(5, 5));
    // Moving a key re-sorts the track: 1, 3, 5, 9 becomes 3, 5, 7, 9. The refused moves above left
    // it unchanged.
    EXPECT_TRUE(node.ChangeKeyFrameData(1, 7));
    EXPECT_EQ(framesOf(node.keyFrames), (std::vector<std::uint32_t>{3, 5, 7, 9}));
    EXPECT_TRUE(node.RemoveKeyFrameData(5));
    EXPECT_FALSE(node.RemoveKeyFrameData(5));
    EXPECT_EQ(framesOf(node.keyFrames), (std::vector<std::uint32_t>{3, 7, 9}));
    // Three keys remain, so index 3 is the first one past the end.
    EXPECT_EQ(node.GetKeyFrameDataByIndex(3), nullptr);
    // Creating on a used frame returns the key already there, whereas a free frame, as on the next
    // line, gets a new key with scale 1.
    EXPECT_EQ(node.CreateKeyFrameData(7), node.GetKeyFrameData(7u));
    EXPECT_EQ(node.CreateKeyFrameData(0)->scaleX, 1.0f);
    EXPECT_EQ(framesOf(node.keyFrames), (std::vector<std::uint32_t>{0, 3, 7, 9}));

    // The skin forms give false and null without a track for the skin.
    auto img = eng::Ref<CKeyFrameAnimation>::adopt(new CKeyFrameAnimation(2));
    EXPECT_FALSE(node.InsertKeyFrameAnimation("s", img.get()));
    EXPECT_FALSE(node.ChangeKeyFrameAnimation("s", 2, 3));
    node.CreateKeyFrameAnimationArray("s");
    EXPECT_TRUE(node.InsertKeyFrameAnimation("s", img.get()));
    EXPECT_TRUE(node.ChangeKeyFrameAnimation("s", 2, 4));
    // The same object is found at the new frame, so a move changes the key itself and does not
    // replace it with a copy.
    EXPECT_EQ(node.GetKeyFrameAnimationByFrame("s", 4), img.get());
    EXPECT_EQ(node.GetKeyFrameAnimationByIndex("s", 1), nullptr);
    EXPECT_TRUE(node.RemoveKeyFrameAnimation("s", 4));
}

TEST(KeyFrameRates, ZeroIsStoredAsOne) {
    CSpriteKeyFrameData node;
    // Ticks per frame is 1 / rate, so 25 gives 0.04 and a rate of 0 would have no usable result.
    // The setter and the getters each guard against it.
    node.SetFrameRate(0);
    EXPECT_EQ(node.frameRate, 1);
    EXPECT_FLOAT_EQ(node.GetTicksPerFrame(), 1.0f);
    node.frameRate = 0;  // written directly: still read as 1
    EXPECT_EQ(node.GetFrameRate(), 1);
    EXPECT_FLOAT_EQ(node.GetTicksPerFrame(), 1.0f);
    node.SetFrameRate(25);
    EXPECT_FLOAT_EQ(node.GetTicksPerFrame(), 0.04f);
    CSkeletonKeyFrameData s;
    s.SetFrameRate(0);
    EXPECT_EQ(s.frameRate, 1);
}

TEST(SkeletonNodes, TagsOrderAndHierarchy) {
    // With the counter at -1 the first automatic tag is 0, whatever earlier tests created.
    skeleton_testing::SetTagCounter(-1);
    CSkeletonKeyFrameData s;
    EXPECT_EQ(s.CreateSpriteKeyFrameData(-1)->tag, 0) << "first creation on an empty skeleton";
    CSkeletonKeyFrameData t;
    t.CreateSpriteKeyFrameData(3)->parentTag = -1;
    t.CreateSpriteKeyFrameData(7)->parentTag = 3;
    EXPECT_EQ(t.CreateSpriteKeyFrameData(7), t.GetSpriteKeyFrameDataByTag(7)) << "an existing tag is the result";
    CSpriteKeyFrameData* fresh = t.CreateSpriteKeyFrameData(-1);
    // The new tag must lie above 7, the highest in use, or it could collide with an existing node.
    // Its exact value is left open.
    EXPECT_GE(fresh->tag, 8);
    fresh->parentTag = 3;
    t.CreateSpriteKeyFrameData(20)->parentTag = 99;  // names no node
    t.GetSpriteKeyFrameDataByTag(7)->name = "arm";

    // The second round shows that a rebuild starts from empty lists; appending to the old ones
    // would list node 7 twice. Node 20, whose parent does not exist, is neither a root nor a
    // child.
    for (int round = 0; round < 2; ++round) {
        t.RefreshNodeTierInfo();
        EXPECT_EQ(t.rootTags, (std::vector<int>{3}));
        EXPECT_EQ(t.GetSpriteKeyFrameDataByTag(3)->childTags, (std::vector<int>{7, fresh->tag}));
        EXPECT_TRUE(t.GetSpriteKeyFrameDataByTag(20)->childTags.empty());
    }
    EXPECT_EQ(t.GetSpriteKeyFrameDataByName("arm"), t.GetSpriteKeyFrameDataByTag(7));
    EXPECT_EQ(t.GetSpriteKeyFrameDataByName(nullptr), nullptr);
    EXPECT_EQ(t.GetSpriteKeyFrameDataIndexByTag(5), -1);

    // Reordering: tags in list order.
    auto order = [&] {
        std::vector<int> out;
        for (const auto& n : t.nodes) out.push_back(n->tag);
        return out;
    };
    const int f = fresh->tag;
    // Takes a tag and a target index. The moved node leaves its place and the others keep their
    // relative order.
    t.ChangeSpriteOrder(20, 0);
    EXPECT_EQ(order(), (std::vector<int>{20, 3, 7, f}));
    t.ChangeSpriteOrder(3, 4);  // not below the count: nothing
    t.ChangeSpriteOrder(55, 0);
    EXPECT_EQ(order(), (std::vector<int>{20, 3, 7, f}));
    // Takes two indexes instead: the node at 0, tag 20, goes to the last place.
    t.ChangeSpriteOrderByIndex(0, 3);
    EXPECT_EQ(order(), (std::vector<int>{3, 7, f, 20}));
    t.RemoveSpriteKeyFrameDataByTag(7);
    // Three nodes are left, so index 9 is out of range and the call changes nothing.
    t.RemoveSpriteKeyFrameDataByIndex(9);
    EXPECT_EQ(order(), (std::vector<int>{3, f, 20}));
}

TEST(SkeletonNodes, CentresAndFrameRelease) {
    CSpriteKeyFrameData node;
    // Without keys the centre stays at 0. Keys at x 10 and 30 then put it at 20, and at -20 for y.
    node.BuildCenter();
    EXPECT_EQ(node.centerPoint.x, 0);
    node.InsertKeyFrameData(key(0, 10).get());
    node.InsertKeyFrameData(key(5, 30).get());
    node.BuildCenter();
    EXPECT_FLOAT_EQ(node.centerPoint.x, 20);
    EXPECT_FLOAT_EQ(node.centerPoint.y, -20);

    auto tex = eng::Ref<eng::Texture>::adopt(new eng::Texture());
    auto frame = eng::Ref<eng::SpriteFrame>::adopt(new eng::SpriteFrame(tex.get(), eng::FrameRect{0, 0, 1, 1}));
    node.CreateKeyFrameAnimationArray("s");
    node.CreateKeyFrameAnimation("s", 0)->SetSpriteFrame(frame.get());
    // One reference is the local Ref's and the other the key's. Releasing drops the key's share
    // but keeps the key itself in the track with a null frame.
    EXPECT_EQ(frame->refCount(), 2);
    node.ReleaseAnimSpriteFrame();
    EXPECT_EQ(frame->refCount(), 1);
    EXPECT_EQ(node.GetKeyFrameAnimationByFrame("s", 0)->GetSpriteFrame(), nullptr);
}

}  // namespace
