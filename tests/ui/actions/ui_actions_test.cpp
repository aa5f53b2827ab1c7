// The script actions, stepped at frame times exact in binary.
#include <gtest/gtest.h>

#include "engine/scene/action/action.h"
#include "engine/testing/captures.h"
#include "tests/ui/windows/ui_buttons_fixture.h"
#include "ui/actions/ui_actions.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/ui_texture.h"

namespace {

class UIActions : public ::testing::Test {
protected:
    // The first frame is used up here, so the steps counted in the tests begin with their own
    // actions.
    void SetUp() override {
        ASSERT_TRUE(w.start());
        w.pump().step();  // the stage's first frame
    }
    // The window holds the node, and its being in the window's tree is what lets the pump drive
    // its actions. Callers get a plain pointer and must not release it.
    eng::Node* node(float x, float y) {
        eng::Node* n = eng::Node::create();
        n->setPosition(x, y);
        w.window->addChild(n);
        return n;
    }
    uitest::WidgetWindow w;
};

TEST_F(UIActions, RepeatRoll) {
    struct Case {
        int dir;
        float distance, duration, bound, wrap;
        eng::Point start, half, end;
    };
    // Movement past the bound carries on from the wrap value. Rolling left from 100, half of 50
    // gives 75, which is 5 past 80, so the node lands on 480 - 5 = 475 and ends at 450. Reaching
    // the bound exactly does not wrap: rolling right stops at 120 halfway, and the next 20 give 0
    // + 20.
    const Case cases[] = {
        {ROLL_LEFT, 50, 1, 80, 480, {100, 7}, {475, 7}, {450, 7}},
        {ROLL_RIGHT, 40, 1, 120, 0, {100, 7}, {120, 7}, {20, 7}},
        {ROLL_UP, 40, 1, 1000, 0, {3, 10}, {3, 30}, {3, 50}},
        {ROLL_DOWN, 40, 1, 0, 100, {3, 10}, {3, 90}, {3, 70}},
        {ROLL_LEFT, 50, 0, -1000, 0, {100, 7}, {50, 7}, {50, 7}},  // no duration: the whole way at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        eng::Node* n = node(c.start.x, c.start.y);
        // The reference keeps the roll alive once the node has dropped the finished action, so it
        // can be run a second time below.
        eng::Ref<CCRepeatRoll> roll(CCRepeatRoll::create(c.dir, c.distance, c.duration, c.bound, c.wrap));
        n->runAction(roll.get());
        w.pump().step(0.5);
        // A timed action spends its first step at time 0 and moves nothing, so half the way needs
        // a second step. With no duration the first step already covers the whole distance.
        if (c.duration > 0) {
            EXPECT_EQ(n->position(), c.start);
            w.pump().step(0.5);
        }
        EXPECT_EQ(n->position(), c.half);
        w.pump().run(3, 0.5);  // overshoot: capped at the distance
        EXPECT_EQ(n->position(), c.end);
        EXPECT_EQ(n->runningActionCount(), 0u);
        // A restarted roll rolls from the beginning.
        n->setPosition(c.start);
        n->runAction(roll.get());
        w.pump().step(0.5);
        // Progress left over from the first run would show here as a move away from the start.
        if (c.duration > 0) {
            EXPECT_EQ(n->position(), c.start);
        }
        // Neither operation is supported; callers get null, not a new action.
        EXPECT_EQ(roll->copy(), nullptr);
        EXPECT_EQ(roll->reverse(), nullptr);
    }
}

TEST_F(UIActions, ScriptAndRemoval) {
    eng::Node* n = node(0, 0);
    n->runAction(CCExecuteScriptFunction::create("--once"));
    // Further steps after the script has run must not run it again.
    w.pump().run(3, 0.25);
    EXPECT_EQ(w.log, (std::vector<std::string>{"--once"}));

    eng::Node* child = eng::Node::create();
    n->addChild(child, 0, 7);
    // With the first step at time 0, the second reaches 0.25 and the third 0.5. The child
    // therefore survives two steps and goes on the third.
    n->runAction(CCRemoveChild::create(7, 0.5f));
    w.pump().step(0.25);
    w.pump().step(0.25);
    EXPECT_EQ(n->childByTag(7), child);
    w.pump().step(0.25);
    EXPECT_EQ(n->childByTag(7), nullptr);
    w.pump().step(0.25);
    EXPECT_EQ(n->runningActionCount(), 0u);
    // An absent tag completes quietly.
    n->runAction(CCRemoveChild::create(99, 0.25f));
    w.pump().run(3, 0.25);
    EXPECT_EQ(n->runningActionCount(), 0u);

    eng::testing::LogCapture log;
    {
        // The action is never run, so nothing but the pool holds it and it is destroyed when this
        // scope closes. The log capture is declared outside to be still active then. The child
        // belongs to n and survives.
        eng::ReleasePoolScope pool;
        n->addChild(eng::Node::create(), 0, 8);
        CCRemoveChild::create(8, 1);
    }
    EXPECT_TRUE(
        log.contains("~CCRemoveChild : CCRemoveChild removed the specified child earlier because it is deleted"));
    EXPECT_NE(n->childByTag(8), nullptr);
}

TEST_F(UIActions, TimeRollingAndTextureProgress) {
    ASSERT_TRUE(eng::engine().setGlyphs("fake"));
    auto* t = w.widget<CUIText>(UI_NODE_TEXT, eng::Rect(0, 0, 100, 20), false, [](CUIBaseData* r) {
        r->SetString(UIA_Font, UIToMultibyte("Arial"));
        r->SetFloat(UIA_FontSize, 12);
    });
    struct Case {
        float from, to;
        const char* at[3];  // t = 0, 1/2, 1
    };
    const Case cases[] = {{0, 100, {"0", "50", "100"}}, {10, 0, {"10", "5", "0"}}};
    for (const Case& c : cases) {
        t->runAction(CCTimeRolling::create(1, c.from, c.to));
        // The first step shows the starting value. In the second case it must also replace the
        // "100" left on the same widget by the first.
        w.pump().step(0.5);
        EXPECT_EQ(t->GetText(), c.at[0]);
        w.pump().step(0.5);
        EXPECT_EQ(t->GetText(), c.at[1]);
        w.pump().step(0.5);
        EXPECT_EQ(t->GetText(), c.at[2]);
    }
    // No duration: the last value at once; a huge value is cut to the buffer.
    t->runAction(CCTimeRolling::create(0, 0, 1e38f));
    w.pump().step(0.5);
    // 1e38 has 39 digits, more than fit; one place of the buffer is kept for the terminating null.
    EXPECT_EQ(t->GetText().size(), CCTimeRolling::kTextSize - 1);
    {
        eng::testing::BoxCapture boxes;
        eng::Node* plain = node(0, 0);
        // A plain node has no text to set. The action raises one box and ends, rather than raising
        // one on every step.
        plain->runAction(CCTimeRolling::create(0.5f, 0, 9));
        w.pump().run(3, 0.5);
        EXPECT_EQ(boxes.count(), 1u);
        EXPECT_EQ(plain->runningActionCount(), 0u);
    }

    w.image("bar.png", 100, 10, 0xFFFFFFFF);
    auto* tex = w.widget<CUITexture>(UI_NODE_TEXTURE, eng::Rect(0, 40, 100, 10), false,
                                     [](CUIBaseData* r) { r->SetString(UIA_Image, "bar.png"); });
    tex->SetProgressType(CUITexture::PROGRESS_CROPPED);
    tex->runAction(CCUITextureProgressTimer::create(1, 0, 1));
    w.pump().step(0.25);
    EXPECT_FLOAT_EQ(tex->GetProgress(), 0);
    w.pump().step(0.25);
    EXPECT_FLOAT_EQ(tex->GetProgress(), 0.25f);
    // Cropping shows the progress as width: 0.25 of the 100 pixel image is 25.
    EXPECT_FLOAT_EQ(tex->GetSprite()->textureRect().size.width, 25);
    w.pump().run(4, 0.25);
    EXPECT_FLOAT_EQ(tex->GetProgress(), 1);
    eng::Node* other = node(0, 0);
    // On a node that is not a texture widget the timer still finishes and leaves the node.
    other->runAction(CCUITextureProgressTimer::create(0.25f, 0, 1));
    w.pump().run(2, 0.25);
    EXPECT_EQ(other->runningActionCount(), 0u);
}

// A sequence passes an instant action in the frame its predecessor ends,
// running it once, and starts the next timed action at its time 0.
TEST_F(UIActions, SequenceEx) {
    eng::Node* n = node(0, 0);
    CCSequenceEx* empty = CCSequenceEx::create();
    // With nothing to run, the sequence is done before it starts, and the node drops it on the
    // first step.
    EXPECT_TRUE(empty->isDone());
    EXPECT_EQ(empty->getAction(0), nullptr);
    n->runAction(empty);
    w.pump().step(0.25);
    EXPECT_EQ(n->runningActionCount(), 0u);

    CCSequenceEx* seq = CCSequenceEx::create();
    seq->addAction(eng::MoveByAction::create(0.5f, eng::Point(10, 0)));
    seq->addAction(CCExecuteScriptFunction::create("--mid"));
    seq->addAction(eng::MoveByAction::create(0.5f, eng::Point(0, 20)));
    // Durations add up to 0.5 + 0 + 0.5; the instant script action contributes nothing. Indices
    // past the last action give null.
    EXPECT_FLOAT_EQ(seq->duration(), 1);
    EXPECT_EQ(seq->getAction(3), nullptr);
    EXPECT_NE(seq->getAction(2), nullptr);
    n->runAction(seq);
    w.pump().step(0.25);  // time 0
    w.pump().step(0.25);
    EXPECT_EQ(n->position(), eng::Point(5, 0));
    EXPECT_TRUE(w.log.empty());
    w.pump().step(0.25);  // the first move ends; "--mid" runs; the second starts at 0
    EXPECT_EQ(n->position(), eng::Point(10, 0));
    EXPECT_EQ(w.log, (std::vector<std::string>{"--mid"}));
    // The second move started at its own time 0 in the previous step, so 0.25 of its 0.5 seconds
    // gives half of 20.
    w.pump().step(0.25);
    EXPECT_EQ(n->position(), eng::Point(10, 10));
    w.pump().step(0.25);
    EXPECT_EQ(n->position(), eng::Point(10, 20));
    w.pump().step(0.25);
    EXPECT_EQ(n->runningActionCount(), 0u);
    EXPECT_EQ(w.log.size(), 1u);
}

TEST_F(UIActions, RepeatForeverEx) {
    eng::Node* n = node(0, 0);
    n->runAction(CCRepeatForeverEx::create(CCExecuteScriptFunction::create("--tick"), 0.5f));
    std::vector<std::size_t> counts;
    for (int i = 0; i < 10; ++i) {  // 1.25 s
        w.pump().step(0.125);
        counts.push_back(w.log.size());
    }
    // The interval counts from the first step, with no step at time 0 and no run at the start:
    // four steps of 0.125 make 0.5, so the script runs on the fourth and eighth steps.
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(n->runningActionCount(), 1u);
    eng::testing::BoxCapture boxes;
    // Without an action to repeat, creation reports one box and returns null, so the result needs
    // a check before use.
    EXPECT_EQ(CCRepeatForeverEx::create(nullptr, 1), nullptr);
    EXPECT_EQ(boxes.count(), 1u);
}

}  // namespace
