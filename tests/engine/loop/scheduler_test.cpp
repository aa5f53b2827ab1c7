#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/loop/frame_scheduler.h"

namespace {

struct Target : eng::Object {
    explicit Target(int* deaths = nullptr) : m_deaths(deaths) {}
    ~Target() override {
        if (m_deaths) ++*m_deaths;
    }
    int* m_deaths;
};

using Log = std::vector<std::string>;

// Updates must run in ascending priority with negatives before 0, and equal
// priorities in the order they were scheduled, whatever the scheduling order.
TEST(FrameScheduler, UpdatesRunInPriorityThenSchedulingOrder) {
    eng::FrameScheduler s;
    Log log;
    struct Row {
        const char* name;
        int priority;
    };
    const Row rows[] = {{"zero-a", 0}, {"m1022", -1022}, {"pos", 5}, {"m1024", -1024}, {"zero-b", 0}, {"m1023", -1023}};
    std::vector<eng::Ref<Target>> targets;
    for (const Row& r : rows) {
        targets.push_back(eng::Ref<Target>::adopt(new Target()));
        std::string name = r.name;
        s.scheduleUpdate(targets.back().get(), r.priority, false, [&log, name](float) { log.push_back(name); });
    }
    s.update(0.1f);
    EXPECT_EQ(log, (Log{"m1024", "m1023", "m1022", "zero-a", "zero-b", "pos"}));
}

// The time scale must reach every entry while the unscaled clock keeps the
// real frame time (the network timers count real seconds). A zero scale must
// not break the unscaled clock.
TEST(FrameScheduler, TimeScaleChangesScaledTimeOnly) {
    struct Case {
        float scale;
        float dt;
    };
    for (Case c : {Case{2.0f, 0.05f}, Case{0.5f, 0.1f}, Case{0.0f, 0.1f}}) {
        eng::FrameScheduler s;
        auto t = eng::Ref<Target>::adopt(new Target());
        float seenUpdate = -1, seenSelector = -1;
        s.scheduleUpdate(t.get(), 0, false, [&](float dt) { seenUpdate = dt; });
        s.schedule(
            t.get(), "every", [&](float dt) { seenSelector = dt; }, 0, false);
        s.setTimeScale(c.scale);
        s.update(c.dt);
        s.update(c.dt);
        EXPECT_FLOAT_EQ(seenUpdate, c.dt * c.scale) << c.scale;
        EXPECT_FLOAT_EQ(seenSelector, c.dt * c.scale) << c.scale;
        EXPECT_FLOAT_EQ(s.unscaledDt(), c.dt) << c.scale;
        EXPECT_NEAR(s.unscaledTime(), 2 * c.dt, 1e-6) << c.scale;
        EXPECT_NEAR(s.scaledTime(), 2 * c.dt * c.scale, 1e-6) << c.scale;
    }
}

// An update that unschedules itself, or a target later in the same pass,
// must not crash, must not call the removed one again, and must release the
// removed target only after the pass.
TEST(FrameScheduler, UnscheduleDuringPassIsSafe) {
    eng::FrameScheduler s;
    int deaths = 0;
    Target* self = new Target(&deaths);
    Target* other = new Target(&deaths);
    Log log;
    s.scheduleUpdate(self, -1, false, [&](float) {
        log.push_back("self");
        s.unscheduleUpdate(self);
        s.unscheduleUpdate(other);
        s.unscheduleAll(self);
    });
    s.scheduleUpdate(other, 0, false, [&](float) { log.push_back("other"); });
    self->release();  // the scheduler holds the only references now
    other->release();
    EXPECT_EQ(deaths, 0);
    s.update(0.1f);
    EXPECT_EQ(log, Log{"self"});
    EXPECT_EQ(deaths, 2);
    s.update(0.1f);
    EXPECT_EQ(log, Log{"self"});
    EXPECT_EQ(s.updateCount(), 0u);
}

// Entries added during a pass start with the next frame; a selector that
// unschedules itself runs once.
TEST(FrameScheduler, AddDuringPassStartsNextFrame) {
    eng::FrameScheduler s;
    auto a = eng::Ref<Target>::adopt(new Target());
    auto b = eng::Ref<Target>::adopt(new Target());
    Log log;
    s.scheduleUpdate(a.get(), 0, false, [&](float) {
        log.push_back("a");
        if (!s.hasUpdate(b.get())) s.scheduleUpdate(b.get(), -5, false, [&](float) { log.push_back("b"); });
        if (!s.isScheduled(a.get(), "once") && log.size() == 1)
            s.schedule(
                a.get(), "once",
                [&](float) {
                    log.push_back("once");
                    s.unschedule(a.get(), "once");
                },
                0, false);
    });
    s.update(0.1f);
    EXPECT_EQ(log, Log{"a"});
    s.update(0.1f);
    EXPECT_EQ(log, (Log{"a", "b", "a", "once"}));
    s.update(0.1f);
    EXPECT_EQ(log, (Log{"a", "b", "a", "once", "b", "a"}));
}

// Interval selectors fire when the gathered time reaches the interval and
// receive that gathered time; pause holds both kinds of entry.
TEST(FrameScheduler, IntervalSelectorsAndPause) {
    eng::FrameScheduler s;
    auto t = eng::Ref<Target>::adopt(new Target());
    std::vector<float> fired;
    int updates = 0;
    s.schedule(
        t.get(), "tick", [&](float dt) { fired.push_back(dt); }, 0.25f, false);
    s.scheduleUpdate(t.get(), 0, false, [&](float) { ++updates; });
    for (int i = 0; i < 5; ++i) s.update(0.1f);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0], 0.3f, 1e-5);
    s.pauseTarget(t.get());
    EXPECT_TRUE(s.isTargetPaused(t.get()));
    for (int i = 0; i < 10; ++i) s.update(0.1f);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(updates, 5);
    s.resumeTarget(t.get());
    s.update(0.1f);
    EXPECT_EQ(updates, 6);
    EXPECT_EQ(fired.size(), 2u);  // 0.2 gathered before the pause, 0.3 now
}

// Scheduling retains the target; rescheduling keeps one entry and moves it to
// the new priority; unscheduling outside a pass releases at once.
TEST(FrameScheduler, RetainsTargetAndReschedulesInPlace) {
    eng::FrameScheduler s;
    int deaths = 0;
    Target* t = new Target(&deaths);
    s.scheduleUpdate(t, 3, false, [](float) {});
    EXPECT_EQ(t->refCount(), 2);
    s.scheduleUpdate(t, -7, false, [](float) {});
    EXPECT_EQ(t->refCount(), 2);
    EXPECT_EQ(s.updatePriority(t), -7);
    EXPECT_EQ(s.updateCount(), 1u);
    t->release();
    EXPECT_EQ(deaths, 0);
    s.unscheduleUpdate(t);
    EXPECT_EQ(deaths, 1);
}

// A selector that schedules itself again from inside its callback (a new
// interval) must not have its running callback destroyed under it: what the
// callback captured stays alive until it returns, and the new callback and
// interval apply from the next frame.
TEST(FrameScheduler, SelectorReschedulingItselfKeepsTheRunningCallback) {
    struct Probe {
        explicit Probe(bool* d) : dead(d) {}
        ~Probe() { *dead = true; }
        bool* dead;
    };
    eng::FrameScheduler s;
    auto t = eng::Ref<Target>::adopt(new Target());
    bool probeDead = false;
    bool deadWhileRunning = true;
    std::vector<std::string> calls;
    auto probe = std::make_shared<Probe>(&probeDead);
    s.schedule(
        t.get(), "tick",
        [&, probe](float) {
            calls.push_back("first");
            s.schedule(
                t.get(), "tick", [&](float) { calls.push_back("second"); }, 0.5f, false);
            deadWhileRunning = probeDead;
            (void)probe;
        },
        0, false);
    probe.reset();
    s.update(0.1f);
    EXPECT_FALSE(deadWhileRunning);
    EXPECT_TRUE(probeDead);  // released once the pass is over
    s.update(0.3f);
    s.update(0.3f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

}  // namespace

namespace {

// Many targets scheduled, unscheduled and scheduled again between frames
// (enough to make the scheduler drop its unscheduled entries on its own):
// the next frame runs exactly the scheduled ones, in priority then
// scheduling order, and every unscheduled target was let go at once.
TEST(FrameScheduler, ChurnBetweenFramesKeepsOrderAndLetsGo) {
    eng::FrameScheduler s;
    int deaths = 0;
    std::vector<Target*> targets;
    for (int i = 0; i < 300; ++i) targets.push_back(new Target(&deaths));
    Log log;
    auto entry = [&log](int i) { return [&log, i](float) { log.push_back(std::to_string(i)); }; };
    for (int i = 0; i < 300; ++i) s.scheduleUpdate(targets[i], i % 3, false, entry(i));
    s.update(0.1f);
    ASSERT_EQ(log.size(), 300u);
    for (Target* t : targets) t->release();  // the scheduler holds the only references
    for (int i = 0; i < 300; i += 2) s.unscheduleUpdate(targets[i]);
    EXPECT_EQ(deaths, 150);
    for (int i = 1; i < 300; i += 6) s.scheduleUpdate(targets[i], -1, false, entry(i));  // moves to the front
    log.clear();
    s.update(0.1f);
    Log want;
    for (int i = 1; i < 300; i += 6) want.push_back(std::to_string(i));
    for (int p = 0; p < 3; ++p)
        for (int i = 1; i < 300; i += 2)
            if (i % 3 == p && (i - 1) % 6 != 0) want.push_back(std::to_string(i));
    EXPECT_EQ(log, want);
    EXPECT_EQ(s.updateCount(), 150u);
    s.clear();
    EXPECT_EQ(deaths, 300);
}

}  // namespace
