#include <gtest/gtest.h>

#include "engine/data/file_access.h"
#include "engine/render/gles2/egl_gl.h"
#include "tests/engine/render/scene_fixture.h"
#include "ui/skeleton/skeleton_data_cache.h"
#include "ui/skeleton/skeleton_sprite.h"

namespace {

const unsigned kRed = 0xFF0000FF;
const unsigned kGreen = 0x00FF00FF;
const unsigned kBlack = 0x000000FF;
const unsigned kBlue = 0x0000FFFF;

// The pair fixture on a real GL: "back" (red, keyed at x 4, 20, 36 on
// frames 0, 15, 30), "front" (green, at x 8) overlapping it at frame 0, and
// "empty", whose image does not exist.
class SkeletonPixels : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto gl = eng::EglGl::create(64, 32, &error);
        if (!gl) GTEST_SKIP() << "no EGL context: " << error;
        m_dir = rtest::scratchDir();
        rtest::solidImage(8, 8, kRed)->saveToFile(m_dir + "red.png");
        rtest::solidImage(8, 8, kGreen)->saveToFile(m_dir + "green.png");
        eng::Bytes pair =
            eng::FileAccess::shared().readFile(std::string(GAME_SOURCE_DIR) + "/tests/ui/skeleton/data/pair.sdp");
        ASSERT_FALSE(pair.empty());
        ASSERT_TRUE(eng::FileAccess::writeFile(m_dir + "pair.sdp", pair.data(), pair.size()));
        ASSERT_TRUE(m_rig.start(std::move(gl)));
        m_rig.frame();
        m_sprite = CSkeletonSprite::create();
        m_sprite->InitWithSkeletonParts("pair.sdp", nullptr);
        ASSERT_EQ(m_sprite->GetChildNodeNum(), 3u);
        m_rig.scene()->addChild(m_sprite);
        m_sprite->PlayAction(true, false, -1);
        m_rig.frame();
        m_sprite->PlayAction(false, false, -1);  // held: frames come from SetCurrActionFrame
    }
    void TearDown() override {
        m_rig.stop();
        CSkeletonDataCache::purgeSharedCache();
    }
    unsigned at(int x, int y) {
        auto img = m_rig.readFrame();
        return rtest::pixel(*img, x, img->getHeight() - 1 - y);
    }
    void showFrame(float frame) {
        m_sprite->SetCurrActionFrame(frame);
        m_rig.frame();
    }

    rtest::StageRig m_rig;
    std::string m_dir;
    CSkeletonSprite* m_sprite = nullptr;
};

TEST_F(SkeletonPixels, PartsDrawInPartListOrder) {
    showFrame(0);
    EXPECT_TRUE(rtest::near(at(6, 8), kRed)) << std::hex << at(6, 8);
    EXPECT_TRUE(rtest::near(at(10, 8), kGreen)) << "the later part covers: " << std::hex << at(10, 8);
    EXPECT_TRUE(rtest::near(at(14, 8), kGreen)) << std::hex << at(14, 8);
    m_sprite->ChangeDrawList(0, 1);
    showFrame(0);
    EXPECT_TRUE(rtest::near(at(10, 8), kRed)) << "swapped: " << std::hex << at(10, 8);
    EXPECT_TRUE(rtest::near(at(14, 8), kGreen)) << std::hex << at(14, 8);
}

// Lifted above a later sibling that covers it, the skeleton draws its parts
// again in the top pass, in part-list order (not the tree's), and of its
// parts only the lifted ones; with partial redraw on as well.
TEST_F(SkeletonPixels, LiftedPartsDrawInPartListOrderAboveTheScene) {
    m_rig.attachView();
    eng::Sprite* cover = m_rig.sprite(m_rig.texture(32, 16, kBlue), 0, 0, 1);
    cover->setAnchorPoint(eng::Point(0, 0));
    m_sprite->ChangeDrawList(0, 1);  // front (green) first, back (red) last
    showFrame(0);
    EXPECT_TRUE(rtest::near(at(10, 8), kBlue)) << "not lifted: covered " << std::hex << at(10, 8);

    m_sprite->setEnableTop(true);
    for (bool partly : {false, true}) {
        SCOPED_TRACE(partly);
        m_rig.stage().setPartlyDrawEnabled(partly);
        showFrame(0);
        EXPECT_TRUE(rtest::near(at(6, 8), kRed)) << std::hex << at(6, 8);
        EXPECT_TRUE(rtest::near(at(10, 8), kRed)) << "the last in the list covers: " << std::hex << at(10, 8);
        EXPECT_TRUE(rtest::near(at(14, 8), kGreen)) << std::hex << at(14, 8);
        EXPECT_TRUE(rtest::near(at(20, 8), kBlue)) << std::hex << at(20, 8);
    }

    m_rig.stage().setPartlyDrawEnabled(false);
    m_sprite->setEnableTop(false);
    m_sprite->GetChildNodeByTag(1)->setEnableTop(true);  // the green part alone
    showFrame(0);
    EXPECT_TRUE(rtest::near(at(6, 8), kBlue)) << "an unlifted part stays covered: " << std::hex << at(6, 8);
    EXPECT_TRUE(rtest::near(at(10, 8), kGreen)) << std::hex << at(10, 8);
}

TEST_F(SkeletonPixels, PartStandsAtItsKeyedPositions) {
    struct Case {
        float frame;
        int redX;    // a pixel inside the red part
        int emptyX;  // where it was not
    } cases[] = {{0, 6, 24}, {15, 24, 40}, {30, 42, 24}};
    for (const Case& c : cases) {
        showFrame(c.frame);
        EXPECT_TRUE(rtest::near(at(c.redX, 8), kRed)) << c.frame << " " << std::hex << at(c.redX, 8);
        EXPECT_TRUE(rtest::near(at(c.emptyX, 8), kBlack)) << c.frame << " " << std::hex << at(c.emptyX, 8);
    }
}

TEST_F(SkeletonPixels, PartWithoutAnImageDrawsNothing) {
    showFrame(0);
    eng::Node* empty = m_sprite->GetChildNodeByTag(2);
    ASSERT_NE(empty, nullptr);
    EXPECT_FLOAT_EQ(empty->position().x, 48);
    for (int x = 44; x < 64; ++x)
        for (int y = 16; y < 32; ++y) ASSERT_TRUE(rtest::near(at(x, y), kBlack)) << x << "," << y;
}

}  // namespace
