#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/events/game_event_system.h"
#include "engine/base/main_queue.h"
#include "engine/scene/scene.h"
#include "engine/stage/engine.h"
#include "engine/testing/frame_pump.h"

namespace {

eng::Engine::Options manualOptions() {
    eng::Engine::Options o;
    o.clock = std::make_unique<eng::ManualClock>();
    return o;
}

// The bus as the game runs it: scheduled at its priority on a running stage.
struct ScheduledBus : ::testing::Test {
    eng::Engine engine{manualOptions()};
    eng::testing::FramePump pump{engine};
    CGameEventSystem* bus = nullptr;
    std::vector<std::string> got;
    int frame = 0;

    void SetUp() override {
        engine.stage().startScene(eng::Scene::create());
        bus = CGameEventSystem::SharedManager();
        bus->Init();
        engine.stage().scheduler().scheduleUpdate(bus, -1021, false, [this](float dt) { bus->update(dt); });
        bus->SetDeliveryObserver([this](const sCommand& c) {
            got.push_back(std::to_string(frame) + ":" + c.stub->name + (c.args.empty() ? "" : " " + c.args[0]));
        });
    }
    void TearDown() override {
        engine.stage().scheduler().unscheduleUpdate(bus);
        CGameEventSystem::purgeShared();
    }
    void step(double dt) {
        ++frame;
        pump.step(dt);
    }
};

// Delay groups count game time: under the scheduler's time scale a group
// takes longer (or shorter) in frames, and the scale at each frame counts.
TEST_F(ScheduledBus, DelayGroupsFollowTheTimeScale) {
    engine.stage().scheduler().setTimeScale(0.5f);
    bus->AddDelayGroupCommand("slow", 0.25f, "GED_SHOW_PROMPT", {"slow"});
    for (int i = 0; i < 3; ++i) step(0.25);  // skipped, 0.125 left, fires
    EXPECT_EQ(got, (std::vector<std::string>{"3:GED_SHOW_PROMPT slow"}));

    got.clear();
    engine.stage().scheduler().setTimeScale(2.0f);
    bus->AddDelayGroupCommand("fast", 1.0f, "GED_SHOW_PROMPT", {"fast"});
    for (int i = 0; i < 3; ++i) step(0.25);  // skipped, 0.5 left, fires
    EXPECT_EQ(got, (std::vector<std::string>{"6:GED_SHOW_PROMPT fast"}));
}

// An event handed over by another thread is queued when the next frame
// drains the hand-off queue and delivered in that same frame; once the bus
// is gone, a late hand-off is dropped.
TEST_F(ScheduledBus, OtherThreadsReachTheBusInTheNextFrame) {
    std::thread sdk([] { CGameEventSystem::PostEvent(GED_QVSDK_LOGIN, {"token"}); });
    sdk.join();
    EXPECT_EQ(bus->QueuedCount(), 0u);
    step(0.025);
    EXPECT_EQ(got, (std::vector<std::string>{"1:GED_QVSDK_LOGIN token"}));

    CGameEventSystem::PostEvent(GED_QVSDK_LOGIN, {"late"});
    engine.stage().scheduler().unscheduleUpdate(bus);
    CGameEventSystem::purgeShared();
    EXPECT_EQ(eng::MainQueue::shared().drain(), 1u);
    EXPECT_EQ(CGameEventSystem::existing(), nullptr);
    bus = CGameEventSystem::SharedManager();  // for TearDown
}

}  // namespace
