// Partial redraw on the recording backend: which rectangles are stencilled,
// what is drawn and whether the frame is swapped, read from the draw log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/headless/recording_gl.h"
#include "engine/testing/captures.h"
#include "scene_fixture.h"

namespace {

using eng::DrawLog;
using eng::Rect;

struct Fill {
    int x, y, w, h;
    bool operator==(const Fill& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
std::ostream& operator<<(std::ostream& os, const Fill& f) {
    return os << "(" << f.x << "," << f.y << " " << f.w << "x" << f.h << ")";
}

std::vector<Fill> fills(const DrawLog& log) {
    std::vector<Fill> out;
    for (const DrawLog::Entry& e : log.entries())
        if (e.kind == DrawLog::Kind::STENCIL_FILL) out.push_back({e.box[0], e.box[1], e.box[2], e.box[3]});
    return out;
}

class PartialRedraw : public ::testing::Test {
protected:
    void SetUp() override {
        auto gl = std::make_unique<eng::RecordingGl>(200, 100);
        m_gl = gl.get();
        ASSERT_TRUE(rig.start(std::move(gl)));
        rig.attachView();
        rig.renderer().drawLog().setEnabled(true);
        rig.frame();
    }
    // Steps frames until one draws nothing.
    void settle() {
        for (int i = 0; i < 5; ++i) {
            auto swaps = rig.renderer().swapCount();
            rig.frame();
            if (rig.renderer().swapCount() == swaps) break;
        }
        rig.renderer().drawLog().clear();
    }
    DrawLog& log() { return rig.renderer().drawLog(); }

    rtest::StageRig rig;
    eng::RecordingGl* m_gl = nullptr;
};

TEST_F(PartialRedraw, AMoveDirtiesOldAndNewPlaceForTwoFramesThenNothingIsDrawn) {
    rig.stage().setPartlyDrawEnabled(true);
    eng::Sprite* s = rig.sprite(rig.texture(20, 10, 0xFF0000FF), 0, 0, 0, 7);
    s->setAnchorPoint(eng::Point(0, 0));
    settle();

    s->setPosition(100, 0);
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        const auto swaps = rig.renderer().swapCount();
        log().clear();
        rig.frame();
        EXPECT_EQ(fills(log()), (std::vector<Fill>{{0, 0, 20, 10}, {100, 0, 20, 10}}));
        EXPECT_EQ(log().names(DrawLog::Kind::DRAW), std::vector<std::string>{"7"});
        EXPECT_EQ(rig.renderer().swapCount(), swaps + 1);
    }
    // A quiet frame draws and swaps nothing.
    const auto swaps = rig.renderer().swapCount();
    const unsigned drawn = rig.stage().drawnFrames();
    log().clear();
    rig.frame();
    EXPECT_TRUE(log().entries().empty());
    EXPECT_EQ(rig.renderer().swapCount(), swaps);
    EXPECT_EQ(rig.stage().drawnFrames(), drawn);

    // With partial redraw off every frame is drawn whole.
    rig.stage().setPartlyDrawEnabled(false);
    EXPECT_TRUE(rig.stage().dirtyRects().empty());
    rig.frame();
    rig.frame();
    EXPECT_EQ(rig.renderer().swapCount(), swaps + 2);
    EXPECT_TRUE(fills(log()).empty());
}

TEST_F(PartialRedraw, VisibilityZOrderAndColourForceTheirBox) {
    rig.stage().setPartlyDrawEnabled(true);
    eng::Sprite* s = rig.sprite(rig.texture(10, 10, 0xFF0000FF), 30, 30, 0, 1);
    settle();
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"hidden", [&] { s->setVisible(false); }},
        {"shown", [&] { s->setVisible(true); }},
        {"reordered", [&] { rig.scene()->reorderChild(s, 3); }},
        {"coloured",
         [&] {
             s->setColor(eng::Color3B{1, 2, 3});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        rig.frame();
        EXPECT_EQ(fills(log()), (std::vector<Fill>{{25, 25, 10, 10}}));
        settle();
    }
    // An unchanged setter value marks nothing.
    s->setAnchorPoint(s->anchorPoint());
    s->setContentSize(s->contentSize());
    rig.frame();
    EXPECT_TRUE(fills(log()).empty());
}

TEST_F(PartialRedraw, StencilStepsComeBeforeTheSceneAndTheSwitchNeedsTheExtension) {
    m_gl->clearCalls();
    rig.stage().setPartlyDrawEnabled(true);
    rig.frame();
    auto callTexts = [&] {
        std::vector<std::string> out;
        for (const auto& c : m_gl->calls()) out.push_back(c.name + "(" + c.args);
        return out;
    };
    std::vector<std::string> calls = callTexts();
    auto at = [&](const std::string& prefix) {
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].rfind(prefix, 0) == 0) return static_cast<long>(i);
        return -1L;
    };
    // The switch dirties the whole window: more than the masked share, so
    // the frame is drawn whole, without the stencil.
    ASSERT_GE(at("clearStencil(0"), 0);
    EXPECT_GE(at("clear(0x4000"), 0);
    EXPECT_EQ(at("clear(0x0400"), -1);
    EXPECT_GE(at("disable(0x0B90"), 0);
    EXPECT_TRUE(fills(log()).empty());
    settle();

    // A small dirty rectangle is masked.
    rig.stage().addDirtyRect(Rect(10, 20, 30, 40), 2);
    m_gl->clearCalls();
    rig.frame();
    calls = callTexts();
    ASSERT_GE(at("enable(0x0B90"), 0);  // the stencil test
    EXPECT_GE(at("clear(0x0400"), 0);   // only the stencil buffer is cleared
    EXPECT_EQ(at("clear(0x4000"), -1);
    EXPECT_EQ(at("clear(0x4400"), -1);
    EXPECT_LT(at("enable(0x0B90"), at("stencilFunc(0x0207, 1"));          // always, 1
    EXPECT_LT(at("stencilFunc(0x0207, 1"), at("stencilFunc(0x0202, 1"));  // then equal, 1
    EXPECT_EQ(fills(log()), (std::vector<Fill>{{10, 20, 30, 40}}));
    // Half the window or less is masked, more is drawn whole.
    settle();
    rig.stage().addDirtyRect(Rect(0, 0, 100, 100), 1);
    rig.frame();
    EXPECT_EQ(fills(log()), (std::vector<Fill>{{0, 0, 100, 100}}));
    settle();
    rig.stage().addDirtyRect(Rect(0, 0, 101, 100), 1);
    rig.frame();
    EXPECT_TRUE(fills(log()).empty());

    // A GL error pending as the stencil steps start is logged and drawing
    // goes on.
    {
        eng::testing::LogCapture logs;
        rig.stage().addDirtyRect(Rect(1, 1, 5, 5), 2);
        m_gl->pushError(GL_INVALID_OPERATION);
        log().clear();
        rig.frame();
        EXPECT_TRUE(logs.contains("OpenGL error 0x0502 in "));
        EXPECT_TRUE(logs.contains(" drawDirtyRects 1386"));
        EXPECT_FALSE(fills(log()).empty());
    }

    // Switching off turns the stencil test off and frees every slot.
    m_gl->clearCalls();
    rig.stage().setPartlyDrawEnabled(false);
    calls = callTexts();
    EXPECT_GE(at("disable(0x0B90"), 0);

    // Without the packed depth-stencil extension the switch stays off.
    m_gl->setExtensions("GL_OES_texture_npot");
    eng::testing::LogCapture logs;
    rig.stage().setPartlyDrawEnabled(true);
    EXPECT_FALSE(rig.stage().partlyDrawEnabled());
    EXPECT_TRUE(rig.stage().dirtyRects().empty());
    EXPECT_TRUE(
        logs.contains("Sorry. Your device does NOT support stencil buffer required by partly draw "
                      "technique. Partly draw can not be enabled."));
}

TEST_F(PartialRedraw, TopPassDrawsLiftedNodesAndTheirAncestorsAgain) {
    eng::Texture* t = rig.texture(4, 4, 0x00FF00FF);
    eng::Sprite* parent = rig.sprite(t, 20, 20, 0, 1);
    eng::Sprite* lifted = eng::Sprite::createWithTexture(t);
    lifted->setTag(2);
    parent->addChild(lifted);
    eng::Sprite* sibling = eng::Sprite::createWithTexture(t);
    sibling->setTag(3);
    parent->addChild(sibling, 1);
    rig.sprite(t, 50, 50, 5, 4);  // drawn after the parent in the normal pass
    lifted->setEnableTop(true);
    EXPECT_TRUE(parent->isTopEnabled());
    EXPECT_TRUE(rig.scene()->isTopEnabled());
    EXPECT_FALSE(sibling->isTopEnabled());
    log().clear();
    rig.frame();
    // The top pass runs with partial redraw off too; it draws the lifted node
    // and its ancestors' own draw, after the whole scene.
    EXPECT_EQ(log().names(DrawLog::Kind::DRAW), (std::vector<std::string>{"1", "2", "3", "4", "1", "2"}));
    lifted->setEnableTop(false);
    log().clear();
    rig.frame();
    EXPECT_EQ(log().names(DrawLog::Kind::DRAW), (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST_F(PartialRedraw, LiftedNodeAddsItsTopBoxes) {
    rig.stage().setPartlyDrawEnabled(true);
    eng::Sprite* s = rig.sprite(rig.texture(10, 10, 0xFF0000FF), 5, 5, 0, 1);
    settle();
    s->setEnableTop(true);
    s->setPosition(55, 5);
    EXPECT_TRUE(s->topTravelMarked());
    rig.frame();
    // The normal pass: old and new box; the top pass: the new box again (the
    // first top box is empty and adds nothing); all merge where they meet.
    EXPECT_EQ(fills(log()), (std::vector<Fill>{{0, 0, 10, 10}, {50, 0, 10, 10}}));
    EXPECT_FALSE(s->topTravelMarked());
}

// The slot bookkeeping, without drawing.
TEST_F(PartialRedraw, DirtySlotsMergeCascadeAndOverflow) {
    struct Case {
        const char* name;
        std::vector<std::pair<Rect, int>> added;
        std::vector<std::pair<Rect, int>> slots;
    };
    std::vector<std::pair<Rect, int>> ten;
    for (int i = 0; i < 10; ++i) ten.push_back({Rect(i * 20.0f, 0, 10, 10), 2});
    auto elevenIn = ten;
    elevenIn.push_back({Rect(195, 0, 10, 10), 2});
    auto elevenOut = ten;
    elevenOut[9] = {Rect(180, 0, 25, 10), 2};
    auto otherLife = ten;
    otherLife.push_back({Rect(195, 0, 10, 10), 1});
    const Case cases[] = {
        {"overlap adding less than its own area merges",
         {{Rect(0, 0, 10, 10), 2}, {Rect(2, 0, 10, 10), 2}},
         {{Rect(0, 0, 12, 10), 2}}},
        {"a corner overlap adding more stays apart",
         {{Rect(0, 0, 10, 10), 2}, {Rect(9, 9, 10, 10), 2}},
         {{Rect(0, 0, 10, 10), 2}, {Rect(9, 9, 10, 10), 2}}},
        {"different lives never merge while slots are free",
         {{Rect(0, 0, 10, 10), 2}, {Rect(2, 0, 10, 10), 1}},
         {{Rect(0, 0, 10, 10), 2}, {Rect(2, 0, 10, 10), 1}}},
        {"merges cascade",
         {{Rect(0, 0, 10, 10), 2}, {Rect(20, 0, 10, 10), 2}, {Rect(5, 0, 20, 10), 2}},
         {{Rect(0, 0, 30, 10), 2}}},
        {"zero width, zero height and negative sizes are ignored",
         {{Rect(0, 0, 0, 10), 2}, {Rect(0, 0, 10, 0), 2}, {Rect(0, 0, -5, 10), 2}},
         {}},
        {"an eleventh disjoint rectangle joins the slot it enlarges least", elevenIn, elevenOut},
        {"with no slot of its life it joins the least enlarged one, taking the larger life", otherLife, elevenOut},
    };
    rig.stage().setPartlyDrawEnabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.stage().setPartlyDrawEnabled(false);  // frees every slot
        for (const auto& a : c.added) rig.stage().addDirtyRect(a.first, a.second);
        std::vector<std::pair<Rect, int>> got;
        for (const eng::DirtyRect& d : rig.stage().dirtyRects()) got.push_back({d.rect, d.life});
        ASSERT_EQ(got.size(), c.slots.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.slots[i].first) << i;
            EXPECT_EQ(got[i].second, c.slots[i].second) << i;
        }
    }
    // Queries on the last state.
    EXPECT_TRUE(rig.stage().isIntersectWithDirtyRect(Rect(185, 5, 1, 1)));
    EXPECT_FALSE(rig.stage().isIntersectWithDirtyRect(Rect(12, 12, 5, 5)));
    EXPECT_EQ(rig.stage().findNearestDirtyRect(Rect(41, 0, 2, 2), true, false), 2);
    EXPECT_EQ(rig.stage().findNearestDirtyRect(Rect(500, 500, 1, 1), false, true), -1);
}

TEST_F(PartialRedraw, ASceneChangeInAQuietFrameStillHappens) {
    rig.stage().setPartlyDrawEnabled(true);
    settle();
    eng::Scene* next = eng::Scene::create();
    eng::Sprite* s = eng::Sprite::createWithTexture(rig.texture(10, 10, 0xFF0000FF));
    s->setTag(9);
    next->addChild(s);
    rig.stage().replaceScene(next);
    rig.frame();  // quiet: nothing drawn, but the new scene is running
    EXPECT_EQ(rig.stage().runningScene(), next);
    rig.frame();  // its entry dirtied its nodes
    EXPECT_EQ(log().names(DrawLog::Kind::DRAW), std::vector<std::string>{"9"});
}

}  // namespace
