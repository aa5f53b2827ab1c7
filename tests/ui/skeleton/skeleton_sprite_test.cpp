/*
 * Plays skeleton data without a real GL context and checks the poses that come out. Key frames of
 * a node feed a node action, the stage's action runner steps it once per pumped frame, and the
 * action writes position, scale, opacity and picture to its target sprite. The tests climb from a
 * single action on a plain sprite through the skeleton sprite, which runs one action per part, to
 * the widget that wraps it. The scene must already be running before actions are pumped, and the
 * first step of an action counts as no time, so most tests pump one frame more than they measure.
 */
#include <gtest/gtest.h>

#include "engine/render/headless/recording_gl.h"
#include "engine/scene/action/action_runner.h"
#include "engine/stage/engine.h"
#include "engine/testing/captures.h"
#include "tests/engine/render/scene_fixture.h"
#include "ui/skeleton/skeleton_data_cache.h"
#include "ui/skeleton/skeleton_node_action.h"
#include "ui/skeleton/skeleton_sprite.h"

namespace {

// Tests that load a skeleton by its bare file name make this the resource root first.
const std::string kData = std::string(GAME_SOURCE_DIR) + "/tests/ui/skeleton/data/";

// A node of 30 frames at 30 per second whose x equals the frame number
// (keys at 0 and 30), y 0.
eng::Ref<CSpriteKeyFrameData> linearNode() {
    auto n = eng::Ref<CSpriteKeyFrameData>::adopt(new CSpriteKeyFrameData());
    n->tag = 1;
    n->totalFrames = 30;
    // 30 frames at this rate last one second, so 0.5 s of elapsed time stands at frame 15 and,
    // with the keys below, at x 15.
    n->SetFrameRate(30);
    n->CreateKeyFrameData(0)->position = eng::Point(0, 0);
    n->CreateKeyFrameData(30)->position = eng::Point(30, 0);
    return n;
}

// Sets up a stage on a recording GL with one plain sprite as the target for single actions. Tests
// of whole skeletons add their own sprites to the same scene.
class SkeletonPlay : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = rtest::scratchDir();
        // The images are 8 pixels wide, which the world box test at the end relies on.
        rtest::solidImage(8, 8, 0xFF0000FF)->saveToFile(m_dir + "red.png");
        rtest::solidImage(8, 8, 0x00FF00FF)->saveToFile(m_dir + "green.png");
        rtest::solidImage(8, 8, 0x0000FFFF)->saveToFile(m_dir + "blue.png");
        rtest::solidImage(8, 8, 0xFFFFFFFF)->saveToFile(m_dir + "white.png");
        ASSERT_TRUE(m_rig.start(std::make_unique<eng::RecordingGl>(64, 32)));
        m_target = eng::Sprite::create();
        // Lies off the positions the tests key, so a target that was not posed cannot pass by
        // chance.
        m_target->setPosition(99, 99);
        m_rig.scene()->addChild(m_target);
        m_rig.frame();  // the scene is running from here on
    }
    // The stage stops first, so that no frame can run on skeleton data once the shared cache is
    // purged.
    void TearDown() override {
        m_rig.stop();
        CSkeletonDataCache::purgeSharedCache();
        CSkeletonDataSerializerImpl::purgeSharedImpl();
    }
    void pump(int frames, double dt) { eng::testing::FramePump(*eng::Engine::current()).run(frames, dt); }
    eng::ActionRunner& runner() { return eng::Engine::current()->stage().actionRunner(); }
    // Starts a one-second action on the target. The pointer is not owned by the caller: a test
    // that looks at the action after the runner may have dropped it has to hold a Ref.
    CSkeletonNodeAction* run(CSpriteKeyFrameData* node, bool loop) {
        CSkeletonNodeAction* a = CSkeletonNodeAction::create(1.0f, node, loop);
        m_target->runAction(a);
        return a;
    }

    rtest::StageRig m_rig;
    std::string m_dir;
    eng::Sprite* m_target = nullptr;
};

// The frame pump delivers each step's time; the first step counts as 0.
TEST_F(SkeletonPlay, TimingTable) {
    auto node = linearNode();
    // The rows can be followed by hand. Fifteen steps of 0.1 s pass the end and stay at 1.0 s,
    // frame 30. Twenty-five steps with loop are 2.5 s, less two wraps of one second, so 0.5 s and
    // frame 15. In the last row step 10 reaches the end, and the check after step 11 removes the
    // action.
    struct Case {
        const char* what;
        bool loop, finishClean;
        int maxTimes;
        int steps;  // of 0.1 s after the first
        float frame, elapsed;
        int times;
        bool stillRunning;
    } cases[] = {
        {"one second, no loop, 1.5 s", false, false, 0, 15, 30, 1.0f, 0, true},
        {"loop, 2.5 s: two wraps", true, false, 0, 25, 15, 0.5f, 2, true},
        {"half way", false, false, 0, 5, 15, 0.5f, 0, true},
        {"loop, finish clean, max times 1: done after the first wrap", true, true, 1, 12, 0, 0, 1, false},
        {"finish clean, no loop: removed one check after the end", false, true, 0, 11, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Held because the runner lets go of the action in the last two rows, and timesDone() is
        // still read afterwards.
        eng::Ref<CSkeletonNodeAction> a(run(node.get(), c.loop));
        a->SetFinishClean(c.finishClean);
        a->setMaxTimes(c.maxTimes);
        // One frame more than the row says, for the first step that counts as 0.
        pump(1 + c.steps, 0.1);
        EXPECT_EQ(runner().findByTag(CSkeletonNodeAction::ACTION_TAG, m_target) == a.get(), c.stillRunning);
        // A finished action is not asked for its pose, so the frame and elapsed columns of the
        // last two rows are not compared.
        if (c.stillRunning) {
            EXPECT_NEAR(a->currentFrame(), c.frame, 1e-3);
            EXPECT_NEAR(a->elapsed(), c.elapsed, 1e-4);
            EXPECT_NEAR(m_target->position().x, c.frame, 1e-3);
        }
        EXPECT_EQ(a->timesDone(), c.times);
        // The rows share one target; an action left running would be found by tag in the next row
        // and would pose the sprite too.
        runner().removeAllActionsFromTarget(m_target);
    }
}

// The finished test, checked by hand: false on the check at which elapsed
// first reaches the duration, true on the next.
TEST_F(SkeletonPlay, FinishingComesOneCheckLate) {
    auto node = linearNode();
    auto a = eng::Ref<CSkeletonNodeAction>::adopt(new CSkeletonNodeAction());
    a->initWithKeyFrameData(1.0f, node.get(), false);
    a->SetFinishClean(true);
    // Driven by hand without the runner, so that the test decides how often isDone() is asked.
    a->start(m_target);
    a->step(0);
    for (int i = 0; i < 9; ++i) {
        a->step(0.1f);
        EXPECT_FALSE(a->isDone());
    }
    // Nine steps have brought elapsed to about 0.9. The small surplus makes sure that the sum of
    // floats reaches 1.0 in spite of rounding.
    a->step(0.1f + 1e-4f);  // elapsed reaches the duration
    // No step lies between these two calls, yet the answers differ: asking changes the state of
    // the action. Code that polls isDone() more than once per step would end the action earlier.
    EXPECT_FALSE(a->isDone());
    EXPECT_TRUE(a->isDone());
    a->stop();
    // No node: done at once.
    auto empty = eng::Ref<CSkeletonNodeAction>::adopt(new CSkeletonNodeAction());
    EXPECT_TRUE(empty->isDone());
}

TEST_F(SkeletonPlay, FirstStepPosesFrameZero) {
    auto node = linearNode();
    // With this key, frame 0 is told apart from a later one: had the first 0.1 s counted, the
    // action would stand at frame 3 with x 5 + 25 * 3 / 30 = 7.5.
    node->GetKeyFrameData(0u)->position = eng::Point(5, 6);
    node->GetKeyFrameData(0u)->opacity = 100;
    run(node.get(), false);
    pump(1, 0.1);
    EXPECT_FLOAT_EQ(m_target->position().x, 5);
    EXPECT_FLOAT_EQ(m_target->position().y, 6);
    EXPECT_EQ(m_target->getOpacity(), 100);
}

TEST_F(SkeletonPlay, SkinSwitchesAtItsFrame) {
    auto node = linearNode();
    eng::Texture* red = m_rig.texture(8, 8, 0xFF0000FF);
    eng::Texture* green = m_rig.texture(4, 4, 0x00FF00FF);
    auto f0 = eng::Ref<eng::SpriteFrame>::adopt(eng::SpriteFrame::createWhole(red));
    // adopt takes the pointer without adding a reference, so this one makes up for the reference
    // that f0 gives back at its end. Frames made with new need no such step.
    f0->retain();
    auto f1 = eng::Ref<eng::SpriteFrame>::adopt(eng::SpriteFrame::createWhole(green));
    f1->retain();
    node->CreateKeyFrameAnimationArray("s");
    node->CreateKeyFrameAnimation("s", 0)->SetSpriteFrame(f0.get());
    node->CreateKeyFrameAnimation("s", 10)->SetSpriteFrame(f1.get());
    node->CreateKeyFrameAnimation("s", 20);  // no image: the picture goes
    CSkeletonNodeAction* a = run(node.get(), false);
    // Chooses the skin "s" before the first step, so that the first pose already finds its
    // picture.
    a->SetPartName("s");
    pump(1, 0.1);
    struct Case {
        float frame;
        // The last case goes back from 20 to 5 and checks that a picture that was taken away
        // returns when the frame is set backwards.
        eng::Texture* texture;
    } cases[] = {{0, red}, {9.99f, red}, {10, green}, {19.5f, green}, {20, nullptr}, {5, red}};
    for (const Case& c : cases) {
        // Poses the target at once; no frame is pumped between setting the frame and checking it.
        a->SetCurrFrame(c.frame);
        EXPECT_EQ(m_target->texture(), c.texture) << c.frame;
        if (!c.texture) {
            EXPECT_EQ(m_target->textureRect().size.width, 0) << c.frame;
        }
    }
}

// The flipped x is the centre's x less the keyed one: 40 - 10 = 30. Rotation and skewX change
// their sign.
TEST_F(SkeletonPlay, FlipMirrorsAboutTheCentre) {
    auto node = eng::Ref<CSpriteKeyFrameData>::adopt(new CSpriteKeyFrameData());
    node->totalFrames = 30;
    node->SetFrameRate(30);
    CKeyFrameData* k = node->CreateKeyFrameData(0);
    k->position = eng::Point(10, 0);
    k->rotation = 20;
    k->skewX = 3;
    node->centerPoint = eng::Point(40, 0);
    CSkeletonNodeAction* a = run(node.get(), false);
    // Set before the first step, so the very first pose is already mirrored.
    a->setFlipHorizontal(true);
    pump(1, 0.1);
    EXPECT_FLOAT_EQ(m_target->position().x, 30);
    EXPECT_FLOAT_EQ(m_target->rotation(), -20);
    EXPECT_FLOAT_EQ(m_target->skewX(), -3);
}

// Relative mode adds the keyed pose to what the target had at the start. Position gives 100 + 10 =
// 110. Scale adds the difference from 1, so 2 + (1.5 - 1) = 2.5 and not the product 3.
TEST_F(SkeletonPlay, RelativeModeAddsAndRestores) {
    auto node = eng::Ref<CSpriteKeyFrameData>::adopt(new CSpriteKeyFrameData());
    node->totalFrames = 30;
    node->SetFrameRate(30);
    // Node and target share this anchor, so applying it cannot shift the sprite and blur the sums
    // below.
    node->anchorPoint = eng::Point(0, 0);
    CKeyFrameData* k = node->CreateKeyFrameData(0);
    k->position = eng::Point(10, 0);
    k->scaleX = k->scaleY = 1.5f;
    m_target->setAnchorPoint(eng::Point(0, 0));
    m_target->setPosition(100, 50);
    m_target->setScale(2);
    CSkeletonNodeAction* a = run(node.get(), false);
    a->setRelativeMode(true);
    // The start saw relative mode off; restart it as a relative action would.
    runner().removeAllActionsFromTarget(m_target);
    auto rel = eng::Ref<CSkeletonNodeAction>::adopt(new CSkeletonNodeAction());
    rel->initWithKeyFrameData(1.0f, node.get(), false);
    // Must come before runAction, because the values to add to and to restore are taken when the
    // action starts.
    rel->setRelativeMode(true);
    rel->SetFinishClean(true);
    m_target->runAction(rel.get());
    // Two steps, so the sum is applied twice. It is built from the starting values each time;
    // otherwise x would be at 120 by now.
    pump(2, 0.1);
    EXPECT_FLOAT_EQ(m_target->position().x, 110);
    EXPECT_FLOAT_EQ(m_target->position().y, 50);
    EXPECT_FLOAT_EQ(m_target->scaleX(), 2.5f);
    // Removed after 0.1 s of its second, in the middle of play: the target still gets back its
    // starting position and scale.
    runner().removeAction(rel.get());
    EXPECT_FLOAT_EQ(m_target->position().x, 100);
    EXPECT_FLOAT_EQ(m_target->position().y, 50);
    EXPECT_FLOAT_EQ(m_target->scaleX(), 2);
}

// Relative actions from a file and a node name flip about the centre the
// cache built, whatever loaded the file first.
TEST_F(SkeletonPlay, RelativeActionFromFileUsesCachedCentres) {
    eng::FileAccess::shared().setResourceRoot(kData);
    // Made from a file and a node name, the action turns relative mode on by itself, and its
    // duration follows from the data: 30 frames at 30 per second are 1 s.
    eng::Ref<CSkeletonNodeAction> a(CSkeletonNodeAction::create("hero.sdp", "body", false));
    ASSERT_NE(a->node(), nullptr);
    EXPECT_TRUE(a->relativeMode());
    EXPECT_FLOAT_EQ(a->node()->centerPoint.x, 15);
    EXPECT_FLOAT_EQ(a->duration(), 1.0f);
    // An unknown node name still gives an action, but one without a node, which is done at once.
    // Callers have to check node() and not the pointer.
    eng::Ref<CSkeletonNodeAction> none(CSkeletonNodeAction::create("hero.sdp", "nobody", false));
    EXPECT_EQ(none->node(), nullptr);
    EXPECT_TRUE(none->isDone());
}

TEST_F(SkeletonPlay, PlayBeforeAndAfterEnteringTheScene) {
    eng::FileAccess::shared().setResourceRoot(kData);
    eng::Ref<CSkeletonSprite> s(CSkeletonSprite::create());
    s->InitWithSkeletonParts("pair.sdp", nullptr);
    ASSERT_EQ(s->GetChildNodeNum(), 3u);
    // The first argument plays, the second stops, and with both false the sprite pauses. Outside a
    // scene the wish to play is merely remembered: playing() is true while no part has an action
    // in the runner. Entering the scene starts them.
    s->PlayAction(true, false, -1);
    EXPECT_TRUE(s->playing());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(runner().findByTag(CSkeletonNodeAction::ACTION_TAG, s->GetChildNodeByIndex(i)), nullptr);
    m_rig.scene()->addChild(s.get());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(runner().findByTag(CSkeletonNodeAction::ACTION_TAG, s->GetChildNodeByIndex(i)), nullptr);
    pump(1 + 3, 0.17);  // frame 15.3
    EXPECT_EQ(s->GetCurrActionFrame(), 15);
    // Three counted steps of 0.17 s are 0.51 s, or frame 15.3. The part is keyed at x 20 on frame
    // 15 and 36 on frame 30, so it has gone 0.3 of a frame at 16 / 15 per frame: 20.32.
    // GetCurrActionFrame gives the whole frame, 15.
    EXPECT_NEAR(s->GetChildNodeByTag(0)->position().x, 20 + 0.3f * 16 / 15, 0.01);

    // Pausing keeps the frame; playing again resumes where it was.
    s->PlayAction(false, false, -1);
    pump(5, 0.1);
    EXPECT_EQ(s->GetCurrActionFrame(), 15);
    s->PlayAction(true, false, 1);
    auto* a = dynamic_cast<CSkeletonNodeAction*>(
        runner().findByTag(CSkeletonNodeAction::ACTION_TAG, s->GetChildNodeByIndex(0)));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->maxTimes(), 1);
    // Leaving and entering again plays with max times -1 (kept as it is).
    s->removeFromParent(false);
    m_rig.scene()->addChild(s.get());
    EXPECT_EQ(a->maxTimes(), -1);
    // Stopping removes the actions.
    s->PlayAction(false, true, -1);
    EXPECT_EQ(runner().findByTag(CSkeletonNodeAction::ACTION_TAG, s->GetChildNodeByIndex(0)), nullptr);
    EXPECT_FLOAT_EQ(s->GetActionMaxTime(), 1.0f);
    s->removeFromParent(true);
}

TEST_F(SkeletonPlay, PartsByTypeHierarchyAndShaderPartsWithoutProgram) {
    eng::FileAccess::shared().setResourceRoot(kData);
    eng::testing::BoxCapture boxes;
    CSkeletonSprite* s = CSkeletonSprite::create();
    s->InitWithSkeletonParts("hero.sdp", nullptr);
    ASSERT_EQ(s->GetChildNodeNum(), 3u);
    EXPECT_EQ(s->GetChildNodeByIndex(0)->parent(), s);
    EXPECT_EQ(s->GetChildNodeByIndex(1)->parent(), s->GetChildNodeByIndex(0));
    EXPECT_EQ(s->GetChildNodeByIndex(2)->parent(), s->GetChildNodeByIndex(0));
    // The class of a part follows from its type in the data: type 1 for the head and type 3 for
    // the glow.
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(s->GetChildNodeByIndex(1))->TypeName(), "CCMaskSprite");
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(s->GetChildNodeByIndex(2))->TypeName(), "CCHeatDisturbSprite");
    // Skin numbers start at 1 here, and a number past the end gives an empty name.
    EXPECT_EQ(s->GetSkinName(1), "hero");
    EXPECT_EQ(s->GetSkinName(7), "");
    // The same file again changes nothing.
    eng::Node* first = s->GetChildNodeByIndex(0);
    s->InitWithSkeletonParts("hero.sdp", nullptr);
    EXPECT_EQ(s->GetChildNodeByIndex(0), first);
    // No shader files here: a shader part shows the box once and draws
    // nothing (the head is keyed invisible, so only the glow part draws).
    m_rig.scene()->addChild(s);
    s->PlayAction(true, false, -1);
    pump(4, 0.05);
    // Four frames were drawn, yet the box came up a single time and not once per frame.
    EXPECT_EQ(boxes.count(), 1u);
    // An empty name drops the skeleton and its parts.
    s->InitWithSkeletonParts("", nullptr);
    EXPECT_EQ(s->GetChildNodeNum(), 0u);
    EXPECT_EQ(s->childCount(), 0u);
    EXPECT_EQ(s->skeleton(), nullptr);
}

TEST_F(SkeletonPlay, ParentLoopsHangUnderTheSkeletonLoggedOnce) {
    eng::FileAccess::shared().setResourceRoot(kData);
    eng::testing::LogCapture log;
    CSkeletonSprite* s = CSkeletonSprite::create();
    s->InitWithSkeletonParts("parent_cycle.sdp", nullptr);
    ASSERT_EQ(s->GetChildNodeNum(), 3u);
    int logged = 0;
    // Each line that holds the word adds 1, so the total is the number of such messages.
    for (const std::string& l : log.lines()) logged += l.find("loops") != std::string::npos;
    EXPECT_EQ(logged, 1);
    // Every part reaches the skeleton sprite through its parents.
    for (std::size_t i = 0; i < 3; ++i) {
        eng::Node* p = s->GetChildNodeByIndex(i);
        // Bounds the walk: if a loop were left among the parents, following them would not end.
        // Three parts cannot make a proper chain of ten.
        int depth = 0;
        while (p && p != s && depth < 10) p = p->parent(), ++depth;
        EXPECT_EQ(p, s) << i;
    }
    m_rig.scene()->addChild(s);
    s->PlayAction(true, false, -1);
    // Drawing goes down from parent to child, so a loop left in the tree would show here.
    pump(3, 0.05);  // draws without running away
}

TEST_F(SkeletonPlay, EditingOperations) {
    eng::FileAccess::shared().setResourceRoot(kData);
    CSkeletonSprite* s = CSkeletonSprite::create();
    s->InitWithSkeletonParts("hero.sdp", nullptr);
    m_rig.scene()->addChild(s);
    eng::Node* body = s->GetChildNodeByTag(0);
    eng::Node* head = s->GetChildNodeByTag(1);
    // The first argument is the tag of the part and the second that of its new parent, where -1
    // means the skeleton sprite itself. An unknown part gives false.
    EXPECT_FALSE(s->InsertSperiteByTag(42, -1));
    EXPECT_TRUE(s->InsertSperiteByTag(0, 1)) << "under its own child: refused, goes under the skeleton";
    EXPECT_EQ(body->parent(), s);
    EXPECT_TRUE(s->InsertSperiteByTag(1, -1));
    EXPECT_EQ(head->parent(), s);
    // Takes positions in the part list, not tags. The part with tag 0 now stands at index 2 while
    // its parent stays as it was, so draw order and tree are independent.
    s->ChangeDrawList(0, 2);
    EXPECT_EQ(s->GetChildNodeByIndex(2), body);
    EXPECT_EQ(s->GetChildNodeIndexByTag(0), 2);
    s->ChangeDrawList(0, 5);  // past the end: nothing
    EXPECT_EQ(s->GetChildNodeByIndex(2), body);

    // Deleting a part moves its children under the skeleton; the part
    // lives until then.
    EXPECT_TRUE(s->InsertSperiteByTag(1, 0));
    // Keeps body alive past its deletion, so its parent and reference count can still be read.
    eng::Ref<eng::Node> watch(body);
    s->DeleteSpriteNode(0);
    EXPECT_EQ(s->GetChildNodeByTag(0), nullptr);
    EXPECT_EQ(head->parent(), s);
    EXPECT_EQ(body->parent(), nullptr);
    pump(1, 0.05);  // the runner lets go of stopped targets after its pass
    // The one reference left is watch, so neither the tree, the part list nor the runner still
    // holds the deleted part.
    EXPECT_EQ(watch->refCount(), 1);

    // The last argument is the tag of the parent, here head. In the call below the second
    // argument, 9, is no type a part can be made for, and null comes back.
    eng::Sprite* made = s->CreateSpriteNode(30, 0, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parent(), head);
    EXPECT_EQ(s->CreateSpriteNode(31, 9, -1), nullptr);
    s->UpdateChildTransform(s);
}

}  // namespace

#include "ui/layout/ui_data.h"
#include "ui/widgets/ui_skeleton.h"

namespace {

// Takes the widget through its life: filled from a record, created, played, stripped of its
// resources, built again and copied back into a record.
TEST_F(SkeletonPlay, WidgetFromARecordFreedAndRecreated) {
    eng::FileAccess::shared().setResourceRoot(kData);
    auto record = eng::Ref<CUIBaseData>::adopt(new CUIData_Skeleton());
    record->SetString(UIA_SkeletonFile, "pair.sdp");
    CUINode* made = CreateUINodeOfType(UI_NODE_SKELETON);
    auto* w = dynamic_cast<CUISkeleton*>(made);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetType(), 5);
    // The order counts: the record supplies the file name, CreateNode makes the sprite, and
    // InitNode(true) loads the skeleton into it. With false, as further down, the name is stored
    // and the sprite stays without parts until ReCreateRes.
    w->InitData(record.get());
    w->CreateNode();
    w->InitNode(true);
    ASSERT_NE(w->GetSkeletonSprite(), nullptr);
    EXPECT_EQ(w->GetSkeletonSprite()->GetChildNodeNum(), 3u);
    EXPECT_FLOAT_EQ(w->GetActionMaxTime(), 1.0f);
    m_rig.scene()->addChild(w);
    w->SetActionLoop(true);
    w->PlayAction(false);
    pump(1 + 3, 0.17);
    EXPECT_EQ(w->GetSkeletonSprite()->GetCurrActionFrame(), 15);

    // Drops the parts but keeps the sprite and the file name, which is what lets ReCreateRes load
    // the same skeleton again.
    w->FreeRes();
    EXPECT_EQ(w->GetSkeletonSprite()->GetChildNodeNum(), 0u);
    EXPECT_EQ(w->GetSkeletonFile(), "pair.sdp");
    w->ReCreateRes();
    EXPECT_EQ(w->GetSkeletonSprite()->GetChildNodeNum(), 3u);
    w->ResetAction(false, true);
    pump(1, 0.1);
    // Back at the first frame: the reset threw away frame 15, and the new start counts its first
    // step as 0.
    EXPECT_EQ(w->GetSkeletonSprite()->GetCurrActionFrame(), 0);

    auto out = eng::Ref<CUIBaseData>::adopt(new CUIData_Skeleton());
    w->CopyNodeData(out.get());
    EXPECT_EQ(out->GetString(UIA_SkeletonFile), "pair.sdp");

    // Not loaded now: stored only.
    CUISkeleton* later = dynamic_cast<CUISkeleton*>(CreateUINodeOfType(UI_NODE_SKELETON));
    later->InitData(record.get());
    later->CreateNode();
    later->InitNode(false);
    EXPECT_EQ(later->GetSkeletonSprite()->GetChildNodeNum(), 0u);
    later->ReCreateRes();
    EXPECT_EQ(later->GetSkeletonSprite()->GetChildNodeNum(), 3u);
    // The refused name leaves the loaded skeleton standing, so the three parts are still those of
    // pair.sdp.
    later->SetSkeletonWithFile("../outside.sdp", true);
    EXPECT_EQ(later->GetSkeletonSprite()->GetChildNodeNum(), 3u) << "a name leaving the folders is not loaded";
    w->removeFromParent(true);
}

}  // namespace

namespace {

// With partial redraw on, a part moved by its action keeps its world box
// where it is drawn, and the move marks the region it left and the one it
// entered.
TEST_F(SkeletonPlay, MovingPartsKeepWorldBoxesForPartialRedraw) {
    // Copied next to the images of this test, so that skeleton and pictures are found in one
    // folder; the resource root is not moved to the fixtures here.
    eng::Bytes pair = eng::FileAccess::shared().readFile(kData + "pair.sdp");
    ASSERT_TRUE(eng::FileAccess::writeFile(m_dir + "pair.sdp", pair.data(), pair.size()));
    eng::Stage& stage = eng::Engine::current()->stage();
    stage.setPartlyDrawEnabled(true);
    CSkeletonSprite* s = CSkeletonSprite::create();
    s->InitWithSkeletonParts("pair.sdp", nullptr);
    // The offset makes world and local x differ, so a box left in the parent's coordinates would
    // fail.
    s->setPosition(100, 0);
    m_rig.scene()->addChild(s);
    s->PlayAction(true, false, -1);
    // One counted step is frame 3, where the part stands at 4 + 3 * 16 / 15 = 7.2, or 107.2 in the
    // world. Three more bring frame 12, 16.8 and 116.8.
    pump(2, 0.1);
    eng::Node* back = s->GetChildNodeByTag(0);
    auto boxAt = [&] {
        eng::Rect b = back->worldBoundingBox();
        return b;
    };
    const eng::Rect before = boxAt();
    EXPECT_NEAR(before.origin.x, 100 + back->position().x, 0.01);
    pump(3, 0.1);
    const eng::Rect after = boxAt();
    EXPECT_NEAR(after.origin.x, 100 + back->position().x, 0.01);
    EXPECT_GT(after.origin.x, before.origin.x);
    bool marked = false;
    // One region touching the new box is enough, as the stage may hold several or larger ones. The
    // list is read before another frame is pumped.
    for (const eng::DirtyRect& d : stage.dirtyRects()) {
        marked = marked || d.rect.intersects(after);
    }
    EXPECT_FLOAT_EQ(after.size.width, 8);
    EXPECT_TRUE(marked);
    // Turned off again while the stage is still running, ahead of TearDown.
    stage.setPartlyDrawEnabled(false);
}

}  // namespace
