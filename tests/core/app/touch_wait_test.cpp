// Touch areas of the demo's windows inside the real start-up, on a manual
// clock: a handler whose script hides its own window, and, against the test
// game server that never answers, no touch reaching a handler while a reply
// is awaited until the wait times out (the prompt after 15 s).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/app/game_application.h"
#include "core/events/game_event_system.h"
#include "core/states/script_system.h"
#include "engine/audio/audio_engine.h"
#include "engine/data/file_access.h"
#include "engine/stage/engine.h"
#include "engine/testing/captures.h"
#include "engine/testing/frame_pump.h"
#include "engine/testing/input_injector.h"
#include "net/messages/messages.h"
#include "net/network_manager.h"
#include "tools/test_server/test_server.h"
#include "ui/ui_window_manager.h"

namespace {

// Window tags from the demo's table "ui".
constexpr int kTitle = 1;
constexpr int kPageA = 2;
// The title's start area, in view pixels (y down) on a 1136x640 surface.
constexpr float kStartX = 568, kStartY = 460;

eng::Engine::Options manualOptions() {
    eng::Engine::Options o;
    o.clock = std::make_unique<eng::ManualClock>();
    return o;
}

struct DemoTouch : ::testing::Test {
    eng::Engine engine{manualOptions()};
    eng::testing::FramePump pump{engine};
    eng::ReleasePoolScope pool;
    eng::testing::BoxCapture boxes;
    std::string writable;

    void SetUp() override {
        char tmpl[] = "/tmp/touch_wait_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        writable = std::string(tmpl) + "/";
        eng::AudioEngine::shared().setBackend(std::make_unique<eng::RecordingAudio>());
        eng::FileAccess::shared().setResourceRoot(std::string(GAME_SOURCE_DIR) + "/demo");
        eng::FileAccess::shared().setWritableFolder(writable);
        Java_org_gamecore_lib_GameRenderer_nativeInit(nullptr, nullptr, 1136, 640);
        ASSERT_NE(eng::App::shared(), nullptr);
    }
    void TearDown() override {
        delete eng::App::shared();
        eng::FileAccess::install(nullptr);
        eng::FileAccess::shared().setResourceRoot("");
        std::system(("rm -rf '" + writable + "'").c_str());
    }

    // Frames with no game time and a short real pause, until `done` holds.
    bool until(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            pump.run(1, 0.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
};

TEST_F(DemoTouch, AwaitedReplyBlocksTouchUntilTheTimeOutPrompt) {
    pump.run(10, 1.0 / 60);
    CUIWindowManager* windows = CUIWindowManager::existing();
    ASSERT_NE(windows, nullptr);
    ASSERT_TRUE(windows->IsUIShow(kTitle));
    ASSERT_FALSE(windows->IsUIShow(kPageA));

    testserver::Scenario scenario;
    std::string error;
    ASSERT_TRUE(testserver::parseScenario("limit time 30\non 14 silence\n", scenario, error)) << error;
    testserver::TestGameServer server(scenario);
    ASSERT_TRUE(server.start(error)) << error;

    CNetworkManager* net = CNetworkManager::existing();
    ASSERT_NE(net, nullptr);
    net->SetServerAddress("127.0.0.1", std::to_string(server.port()));
    auto* request = new PktCS_Get_Player_Data();
    auto* cache = new CMsgCache(request);
    cache->autorelease();
    ASSERT_EQ(net->SendMessage(cache, true), 1);
    ASSERT_TRUE(until(
        [&] { return net->GetNetworkState() == NETWORK_STATE_CONNECTED && net->Transport().unsend_bytes() == 0; }));
    ASSERT_TRUE(net->IsAckWaitting());

    eng::testing::TouchInjector touch(engine);
    // A tap, then a frame of a quarter second; nothing is shown by it.
    auto blockedTap = [&] {
        touch.tap(1, kStartX, kStartY);
        pump.run(1, 0.25);
        EXPECT_FALSE(windows->IsUIShow(kPageA));
        EXPECT_TRUE(net->IsAckWaitting());
    };
    // Blocked through the wait, right up to its last frame (14.75 s).
    blockedTap();        // 0.25 s
    pump.run(27, 0.25);  // 7 s
    blockedTap();        // 7.25 s
    pump.run(29, 0.25);  // 14.5 s
    blockedTap();        // 14.75 s
    // The wait ends at 15 s with the prompt; the touch level falls back and
    // the same tap runs the title's handler.
    pump.run(1, 0.25);
    EXPECT_FALSE(net->IsAckWaitting());
    EXPECT_FALSE(windows->IsUIShow(kPageA));
    touch.tap(1, kStartX, kStartY);
    pump.run(1, 1.0 / 60);
    EXPECT_TRUE(windows->IsUIShow(kPageA));
}

// Guards against a handler freed while the router is calling it, or left
// registered after its window is hidden: the start area's script hides its
// own window; showing the window again registers the area anew.
TEST_F(DemoTouch, HandlerHidingItsOwnWindowUnregistersAndComesBack) {
    pump.run(10, 1.0 / 60);
    CUIWindowManager* windows = CUIWindowManager::existing();
    ASSERT_NE(windows, nullptr);
    ASSERT_TRUE(windows->IsUIShow(kTitle));
    CScriptSystem* scripts = CScriptSystem::Existing();
    ASSERT_NE(scripts, nullptr);
    ASSERT_TRUE(
        scripts->DoString("Global:GetUIInterface('DemoTitle'):GetUINodeByName('Start'):SetEvent('TouchEnd', "
                          "\"Global:UIHide(Global:GetUIInterface('DemoTitle'))\")"));
    eng::TouchRouter& router = engine.stage().inputEntry().touches();
    const std::size_t handlers = router.handlerCount();
    eng::testing::TouchInjector touch(engine);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        touch.tap(1, kStartX, kStartY);
        pump.run(1, 1.0 / 60);
        EXPECT_FALSE(windows->IsUIShow(kTitle));
        EXPECT_EQ(router.handlerCount(),
                  handlers - 4);  // the start area's, its frame's, the name box's and the password box's
        // Hidden: a tap there reaches nobody.
        touch.tap(2, kStartX, kStartY);
        pump.run(1, 1.0 / 60);
        ASSERT_TRUE(scripts->DoString("Global:UIShow(Global:GetUIInterface('DemoTitle'))"));
        pump.run(1, 1.0 / 60);
        EXPECT_TRUE(windows->IsUIShow(kTitle));
        EXPECT_EQ(router.handlerCount(), handlers);
    }
}

}  // namespace
