#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/loop/clock.h"
#include "engine/scene/delay_time_manager.h"
#include "engine/stage/engine.h"
#include "engine/testing/frame_pump.h"

namespace {

struct Counter : eng::CCDelayTimeDelegate {
    void handleDelayedFunction() override {
        ++fired;
        if (then) then();
    }
    int fired = 0;
    std::function<void()> then;
};

// Powers of two keep the arithmetic exact: a 0.25 s delay at 0.125 s steps
// has run out after two updates and fires at the third.
TEST(DelayTimer, FiresAtTheFirstUpdateAfterTheDelayRanOut) {
    auto timer = eng::Ref<eng::CCDelayTimeManager>::adopt(new eng::CCDelayTimeManager());
    Counter c;
    timer->addDelegateWithDelay(0.25f, &c);
    timer->update(0.125f);
    timer->update(0.125f);
    EXPECT_EQ(c.fired, 0);
    EXPECT_FLOAT_EQ(timer->remaining(&c), 0.0f);
    timer->update(0.125f);
    EXPECT_EQ(c.fired, 1);
    EXPECT_FALSE(timer->has(&c));
    timer->update(0.125f);
    EXPECT_EQ(c.fired, 1);

    // Refused: no delay, a negative one, no delegate.
    timer->addDelegateWithDelay(0, &c);
    timer->addDelegateWithDelay(-1, &c);
    timer->addDelegateWithDelay(1, nullptr);
    EXPECT_EQ(timer->count(), 0u);
}

TEST(DelayTimer, ReArmingRestartsTheDelayOnce) {
    eng::Engine::Options o;
    o.clock = std::make_unique<eng::ManualClock>();
    eng::Engine engine(std::move(o));
    engine.stage().startLoop();
    eng::testing::FramePump pump(engine);
    eng::CCDelayTimeManager* timer = engine.stage().getDelayTimeManager();
    ASSERT_NE(timer, nullptr);
    Counter c;
    const double dt = 0.0625;
    pump.step(dt);
    timer->addDelegateWithDelay(0.3f, &c);
    pump.run(3, dt);  // 0.1875 s later
    timer->addDelegateWithDelay(0.3f, &c);
    int frames = 0;
    while (c.fired == 0 && frames < 20) {
        pump.step(dt);
        ++frames;
    }
    EXPECT_EQ(c.fired, 1);
    // 0.3 s after the second call, plus at most one frame.
    EXPECT_GE(frames * dt, 0.3);
    EXPECT_LE(frames * dt, 0.3 + 2 * dt);
    pump.run(10, dt);
    EXPECT_EQ(c.fired, 1);
}

TEST(DelayTimer, CallsMayRemoveReArmOrKillOthers) {
    auto timer = eng::Ref<eng::CCDelayTimeManager>::adopt(new eng::CCDelayTimeManager());
    Counter a, b, rearm;
    auto doomed = std::make_unique<Counter>();
    // All due at the same update; map order is by address, so each call acts
    // on the others whatever order they come in.
    timer->addDelegateWithDelay(0.1f, &a);
    timer->addDelegateWithDelay(0.1f, &b);
    timer->addDelegateWithDelay(0.1f, &rearm);
    timer->addDelegateWithDelay(0.1f, doomed.get());
    a.then = [&] {
        timer->removeDelegate(&b);
        doomed.reset();  // a dying delegate leaves the map
    };
    b.then = [&] { timer->removeDelegate(&a); };
    rearm.then = [&] { timer->addDelegateWithDelay(0.5f, &rearm); };
    timer->update(0.1f);
    timer->update(0.1f);
    EXPECT_EQ(a.fired + b.fired, 1);  // whichever came first removed the other
    EXPECT_EQ(rearm.fired, 1);
    EXPECT_TRUE(timer->has(&rearm));  // its own re-arm survived its call
    EXPECT_FLOAT_EQ(timer->remaining(&rearm), 0.5f);
    timer->removeAllDelegates();
    EXPECT_EQ(timer->count(), 0u);
}

TEST(DelayTimer, TeardownEmptiesItRightAfterTheRouters) {
    eng::Engine::Options o;
    o.clock = std::make_unique<eng::ManualClock>();
    eng::Engine engine(std::move(o));
    engine.stage().startLoop();
    Counter c;
    engine.stage().getDelayTimeManager()->addDelegateWithDelay(5, &c);
    std::size_t atHook = 99;
    engine.stage().addTeardownHook(eng::Stage::TeardownPoint::AFTER_TOUCH_HANDLERS_DROPPED,
                                   [&] { atHook = engine.stage().getDelayTimeManager()->count(); });
    engine.stage().end();
    eng::testing::FramePump(engine).step();
    EXPECT_EQ(atHook, 0u);
}

}  // namespace
