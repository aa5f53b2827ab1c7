#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/action/action.h"
#include "engine/scene/action/action_runner.h"
#include "engine/scene/scene.h"
#include "engine/stage/engine.h"
#include "engine/testing/captures.h"
#include "engine/testing/frame_pump.h"

namespace {

using Log = std::vector<std::string>;

eng::Engine::Options manualOptions() {
    eng::Engine::Options o;
    o.clock = std::make_unique<eng::ManualClock>();
    return o;
}

struct ActionTest : ::testing::Test {
    Log log;  // before the engine: actions still running at the end hold it
    eng::Engine engine{manualOptions()};
    eng::testing::FramePump pump{engine};
    eng::ReleasePoolScope pool;  // what a test autoreleases dies with it
    eng::Ref<eng::Scene> scene = eng::Ref<eng::Scene>::adopt(new eng::Scene());
    void SetUp() override {
        engine.stage().startScene(scene.get());
        pump.step();
    }
    eng::Node* addNode() {
        eng::Node* n = eng::Node::create();
        scene->addChild(n);
        return n;
    }
    eng::CallAction* call(Log& log, const std::string& s) {
        return eng::CallAction::create([&log, s](eng::Node*) { log.push_back(s); });
    }
};

// A timed action's first step is time 0; it reaches its end after its
// duration, lands exactly on the target value, and is then dropped.
TEST_F(ActionTest, MoveReachesTargetAfterDuration) {
    eng::Node* n = addNode();
    n->setPosition(0, 0);
    n->runAction(eng::MoveToAction::create(0.5f, eng::Point(100, 50)));
    pump.step(0.25);  // first step: t = 0
    EXPECT_FLOAT_EQ(n->position().x, 0);
    pump.step(0.25);
    EXPECT_FLOAT_EQ(n->position().x, 50);
    pump.step(0.3);  // overshoot clamps to the end
    EXPECT_EQ(n->position(), eng::Point(100, 50));
    EXPECT_EQ(n->runningActionCount(), 0u);
    n->runAction(eng::MoveByAction::create(0.1f, eng::Point(-10, 0)));
    pump.run(3, 0.1);
    EXPECT_EQ(n->position(), eng::Point(90, 50));
}

// Sequence, spawn and repeat run their parts in order and fire each call
// exactly once per pass, including instant actions with zero duration.
TEST_F(ActionTest, CompositesFireEachPartOnce) {
    eng::Node* n = addNode();
    n->runAction(eng::SequenceAction::create({
        call(log, "a"),
        eng::DelayAction::create(0.2f),
        call(log, "b"),
        eng::RepeatAction::create(eng::SequenceAction::create({eng::DelayAction::create(0.1f), call(log, "r")}), 3),
        eng::SpawnAction::create({call(log, "s1"), eng::ScaleToAction::create(0.2f, 3.0f), call(log, "s2")}),
        call(log, "end"),
    }));
    pump.step(0.1);
    EXPECT_EQ(log, Log{"a"});
    pump.run(40, 0.05);
    EXPECT_EQ(log, (Log{"a", "b", "r", "r", "r", "s1", "s2", "end"}));
    EXPECT_FLOAT_EQ(n->scale(), 3.0f);
    EXPECT_EQ(n->runningActionCount(), 0u);
    EXPECT_EQ(eng::SequenceAction::create({call(log, "x"), nullptr}), nullptr);
    EXPECT_EQ(eng::RepeatAction::create(nullptr, 2), nullptr);
}

// Repeat-forever restarts its action whenever it ends and never finishes.
TEST_F(ActionTest, RepeatForeverKeepsGoing) {
    eng::Node* n = addNode();
    n->runAction(eng::RepeatForeverAction::create(
        eng::SequenceAction::create({eng::DelayAction::create(0.1f), call(log, "tick")})));
    pump.run(12, 0.05);
    EXPECT_GE(log.size(), 5u);
    EXPECT_LE(log.size(), 6u);
    EXPECT_EQ(n->runningActionCount(), 1u);
}

// A blink hides the node in the first half of each slice and shows it in
// the second; stopped, the node is as visible as it was at the start.
TEST_F(ActionTest, BlinkTogglesAndRestoresVisibility) {
    struct Case {
        unsigned blinks;
        std::vector<bool> shown;  // at t = 0, 0.2, 0.4, ... of a 1.2 s blink
    };
    const Case cases[] = {
        {1, {false, false, false, true, true, true}},
        {2, {false, false, true, false, false, true}},
        {0, {false, false, false, true, true, true}},  // read as one
    };
    for (const Case& c : cases) {
        eng::Node* n = addNode();
        n->runAction(eng::BlinkAction::create(1.2f, c.blinks));
        std::vector<bool> shown;
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            pump.step(i == 0 ? 0.0 : 0.2 + 1e-4);
            shown.push_back(n->isVisible());
        }
        EXPECT_EQ(shown, c.shown) << c.blinks;
        pump.run(3, 0.2);
        EXPECT_TRUE(n->isVisible());
        EXPECT_EQ(n->runningActionCount(), 0u);
    }
    eng::Node* hidden = addNode();
    hidden->setVisible(false);
    hidden->runAction(eng::RepeatForeverAction::create(eng::BlinkAction::create(0.4f, 1)));
    pump.run(5, 0.15);
    hidden->stopAllActions();
    EXPECT_FALSE(hidden->isVisible());
}

// A call that stops every action of its own target, or removes the node from
// the tree with cleanup, must be safe: nothing removed is stepped again and
// the node is released only after the pass.
TEST_F(ActionTest, StopAllFromInsideAStepIsSafe) {
    eng::Node* a = addNode();
    a->runAction(eng::CallAction::create([this](eng::Node* t) {
        log.push_back("stop all");
        t->stopAllActions();
    }));
    a->runAction(call(log, "never a"));
    eng::Node* b = addNode();
    b->runAction(eng::CallAction::create([this](eng::Node* t) {
        log.push_back("remove");
        t->removeFromParent(true);
    }));
    b->runAction(call(log, "never b"));
    const std::size_t before = scene->childCount();
    pump.step();
    EXPECT_EQ(log, (Log{"stop all", "remove"}));
    EXPECT_EQ(scene->childCount(), before - 1);
    EXPECT_EQ(a->runningActionCount(), 0u);
    pump.step();
    EXPECT_EQ(log, (Log{"stop all", "remove"}));
}

// Actions retain their target: a node removed from the tree without cleanup
// stays alive while its action runs, and is freed when the action ends.
TEST_F(ActionTest, RunningActionRetainsTarget) {
    struct Counted : eng::Node {
        int* deaths;
        explicit Counted(int* d) : deaths(d) {}
        ~Counted() override { ++*deaths; }
    };
    int deaths = 0;
    auto* n = new Counted(&deaths);
    scene->addChild(n);
    n->release();
    n->runAction(eng::DelayAction::create(0.1f));
    scene->removeChild(n, false);
    EXPECT_EQ(deaths, 0);
    n->resumeSchedulerAndActions();  // off the tree the runner holds it paused
    pump.run(3, 0.1);
    EXPECT_EQ(deaths, 1);
}

// Tags: find and stop by tag; a paused target is not stepped.
TEST_F(ActionTest, TagsAndPause) {
    eng::Node* n = addNode();
    auto* move = eng::MoveByAction::create(1.0f, eng::Point(100, 0));
    move->setTag(7);
    n->runAction(move);
    EXPECT_EQ(n->actionByTag(7), move);
    EXPECT_EQ(n->actionByTag(8), nullptr);
    n->pauseSchedulerAndActions();
    pump.run(5, 0.1);
    EXPECT_FLOAT_EQ(n->position().x, 0);
    n->resumeSchedulerAndActions();
    pump.run(2, 0.1);
    EXPECT_FLOAT_EQ(n->position().x, 10);
    // Starting the running action on another node leaves it where it is.
    eng::Node* other = addNode();
    eng::testing::LogCapture logs;
    other->runAction(move);
    EXPECT_EQ(other->runningActionCount(), 0u);
    EXPECT_EQ(move->target(), n);
    n->stopActionByTag(7);
    EXPECT_EQ(n->runningActionCount(), 0u);
}

// A pause belongs to the target's actions: once the last one is removed, an
// action started in the same frame runs as asked, not under the old pause;
// while one is left, the pause holds for the new one too.
TEST_F(ActionTest, APauseEndsWithTheLastAction) {
    eng::Node* n = addNode();
    eng::Action* first = n->runAction(eng::MoveByAction::create(1.0f, eng::Point(100, 0)));
    n->pauseSchedulerAndActions();
    n->stopAction(first);
    n->runAction(eng::MoveByAction::create(1.0f, eng::Point(100, 0)));
    EXPECT_FALSE(engine.stage().actionRunner().isTargetPaused(n));
    pump.run(2, 0.1);
    EXPECT_FLOAT_EQ(n->position().x, 10);

    n->pauseSchedulerAndActions();
    eng::Action* second = n->runAction(eng::MoveByAction::create(1.0f, eng::Point(0, 100)));
    n->stopAction(second);
    n->runAction(eng::MoveByAction::create(1.0f, eng::Point(0, 100)));
    pump.run(2, 0.1);
    EXPECT_FLOAT_EQ(n->position().x, 10);
    EXPECT_FLOAT_EQ(n->position().y, 0);
    n->resumeSchedulerAndActions();
}

}  // namespace
