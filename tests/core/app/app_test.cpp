#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app/game_application.h"
#include "core/audio/game_audio_manager.h"
#include "core/base/game_device_config.h"
#include "core/events/game_event_system.h"
#include "core/resources/paths/res_path_manager.h"
#include "core/resources/paths/texture_set_manager.h"
#include "core/states/game_state_manager.h"
#include "core/tab/game_table_manager.h"
#include "engine/audio/audio_engine.h"
#include "engine/scene/scene.h"
#include "engine/script/lua_runtime.h"
#include "engine/stage/engine.h"
#include "engine/testing/captures.h"
#include "engine/testing/frame_pump.h"
#include "net/network_debug.h"
#include "net/network_manager.h"
#include "ui/ui_window_manager.h"

namespace {

using Log = std::vector<std::string>;

eng::Engine::Options manualOptions() {
    eng::Engine::Options o;
    o.clock = std::make_unique<eng::ManualClock>();
    return o;
}

// A fresh engine and a launched application for each test, destroyed (with
// the shutdown purges) at the end.
struct LaunchedGame : ::testing::Test {
    eng::Engine engine{manualOptions()};
    eng::testing::FramePump pump{engine};
    eng::ReleasePoolScope pool;  // what a test autoreleases dies with it
    eng::RecordingAudio* audio = nullptr;

    void SetUp() override {
        game_testing::ResetSchedulerPriority();
        auto backend = std::make_unique<eng::RecordingAudio>();
        audio = backend.get();
        eng::AudioEngine::shared().setBackend(std::move(backend));
        // The first surface arrives the way the Java renderer hands it over.
        Java_org_gamecore_lib_GameRenderer_nativeInit(nullptr, nullptr, 1136, 640);
        ASSERT_NE(eng::App::shared(), nullptr);
    }
    void TearDown() override { delete eng::App::shared(); }
    eng::Stage& stage() { return engine.stage(); }
};

struct Ordinary : eng::Node {};

// Each frame runs network, game states, windows, events and audio, at -1024
// to -1020, before an ordinary priority-0 update, whatever order they were
// scheduled in.
TEST_F(LaunchedGame, FrameRunsTheFiveManagersInOrderBeforeOrdinaryUpdates) {
    auto ordinary = eng::Ref<Ordinary>::adopt(new Ordinary());
    stage().scheduler().scheduleUpdate(ordinary.get(), 0, false, [](float) {});
    Log order;
    std::vector<int> priorities;
    const std::pair<eng::Object*, const char*> names[] = {
        {CNetworkManager::existing(), "network"},  {CGameStateManager::existing(), "states"},
        {CUIWindowManager::existing(), "windows"}, {CGameEventSystem::existing(), "events"},
        {CGameAudioManager::existing(), "audio"},  {ordinary.get(), "ordinary"}};
    stage().scheduler().setUpdateObserver([&](eng::Object* target, int priority) {
        for (const auto& n : names)
            if (n.first == target) {
                order.push_back(n.second);
                priorities.push_back(priority);
            }
    });
    pump.run(2);
    EXPECT_EQ(order, (Log{"network", "states", "windows", "events", "audio", "ordinary", "network", "states", "windows",
                          "events", "audio", "ordinary"}));
    EXPECT_EQ(std::vector<int>(priorities.begin(), priorities.begin() + 6),
              (std::vector<int>{-1024, -1023, -1022, -1021, -1020, 0}));
    EXPECT_EQ(game_testing::NextSchedulerPriority(), -1019);
    stage().scheduler().setUpdateObserver(nullptr);
}

// The launch sets the director up as the game expects and puts the UI root
// layer, fitted to the window, into the running scene.
TEST_F(LaunchedGame, LaunchConfiguresTheDirector) {
    EXPECT_TRUE(stage().hasView());
    EXPECT_DOUBLE_EQ(stage().animationInterval(), 1.0 / 38.0);
    EXPECT_FALSE(stage().displayStats());
    EXPECT_FALSE(stage().highResolution());
    EXPECT_TRUE(stage().delayUpdateDefault());
    EXPECT_FALSE(stage().partlyDrawEnabled());
    EXPECT_TRUE(stage().isLooping());
    pump.step();
    ASSERT_NE(stage().runningScene(), nullptr);
    eng::Layer* root = CUIWindowManager::existing()->GetUIRootLayer();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->parent(), stage().runningScene());
    EXPECT_FLOAT_EQ(root->scale(), 1.0f);
    EXPECT_EQ(root->anchorPoint(), eng::Point(0, 0));
}

// A second surface (context loss) neither makes a second application nor
// schedules the managers again; it posts "event_come_to_foreground".
// The window manager's exclusive level is the touch router's.
TEST_F(LaunchedGame, WindowExclusiveLevelReachesTheTouchRouter) {
    eng::TouchRouter& router = stage().inputEntry().touches();
    router.setExclusiveLevel(9);
    CUIWindowManager::SharedManager()->UpdateUIExclusive();  // no window shown, no reply awaited
    EXPECT_EQ(router.exclusiveLevel(), 0);
}

TEST_F(LaunchedGame, SecondSurfaceDoesNotLaunchAgain) {
    eng::App* first = eng::App::shared();
    int notices = 0;
    engine.notices().addObserver(this, "event_come_to_foreground", [&](eng::Object*) { ++notices; });
    const std::size_t entries = stage().scheduler().updateCount();
    RendererInit(1920, 1080);
    EXPECT_EQ(eng::App::shared(), first);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(stage().scheduler().updateCount(), entries);
    EXPECT_EQ(game_testing::NextSchedulerPriority(), -1019);
    EXPECT_EQ(stage().frameSize(), eng::Size(1136, 640));
    engine.notices().removeAllObservers(this);
}

// Background stops the loop (nothing updates) and pauses music then effects;
// foreground resumes only what the audio switches allow and restarts the
// loop. With partial redraw off nothing is marked dirty; with it on, the
// whole window is, with kind 2.
TEST_F(LaunchedGame, BackgroundAndForegroundStopAndRestartTheLoop) {
    struct Case {
        bool music;
        bool effects;
        bool partly;
        Log resumed;
    };
    const Case cases[] = {
        {true, true, false, {"resumeMusic", "resumeAllEffects"}},
        {false, true, false, {"resumeAllEffects"}},
        {true, false, true, {"resumeMusic"}},
        {false, false, false, {}},
    };
    int updates = 0;
    auto counter = eng::Ref<Ordinary>::adopt(new Ordinary());
    stage().scheduler().scheduleUpdate(counter.get(), 0, false, [&](float) { ++updates; });
    for (const Case& c : cases) {
        CGameAudioManager::SharedManager()->SetBackgroundMusicEnable(c.music);
        CGameAudioManager::SharedManager()->SetEffectEnable(c.effects);
        stage().setPartlyDrawEnabled(c.partly);
        pump.run(2);  // the switch's own full-window rectangle is drawn out
        ASSERT_TRUE(stage().dirtyRects().empty());
        audio->clearCalls();
        eng::App::shared()->enterBackground();
        EXPECT_FALSE(stage().isLooping());
        EXPECT_EQ(audio->calls(), (Log{"pauseMusic", "pauseAllEffects"}));
        const int before = updates;
        pump.run(5);
        EXPECT_EQ(updates, before);
        audio->clearCalls();
        eng::App::shared()->enterForeground();
        EXPECT_EQ(audio->calls(), c.resumed);
        EXPECT_TRUE(stage().isLooping());
        if (c.partly) {
            ASSERT_EQ(stage().dirtyRects().size(), 1u);
            EXPECT_EQ(stage().dirtyRects().back().rect, eng::Rect(0, 0, 1136, 640));
            EXPECT_EQ(stage().dirtyRects().back().life, 2);
        } else {
            EXPECT_TRUE(stage().dirtyRects().empty());
        }
        pump.step();
        EXPECT_EQ(updates, before + 1);
    }
}

// Destruction unschedules the five managers, then purges in the fixed order.
// The state manager's full release already takes the network manager, the
// event system, the window manager and the audio manager with it, so the
// later purges find them gone and must tolerate that.
TEST_F(LaunchedGame, DestructorPurgesInOrder) {
    pump.run(2);
    Log steps;
    auto alive = [] {
        std::string s;
        s += CUIWindowManager::existing() ? "W" : "-";
        s += CGameStateManager::existing() ? "S" : "-";
        s += CNetworkManager::existing() ? "N" : "-";
        s += CGameEventSystem::existing() ? "E" : "-";
        s += CGameAudioManager::existing() ? "A" : "-";
        return s;
    };
    // The receive-id recorder and the script interpreter go too.
    CNetworkDebug::Shared()->AddRevcMsgID(7);
    // A table a script added is forgotten with the application.
    ASSERT_TRUE(CGameTableManager::SharedManager()->AnalysisTable("scriptadded", "INT\n1\n", 6));
    ASSERT_GE(CGameTableManager::GetTableIDByName("scriptadded"), 76);
    if (!eng::ScriptEngineSlot::has()) eng::ScriptEngineSlot::set(eng::LuaRuntime::create({}));
    const std::size_t entriesBefore = stage().scheduler().updateCount();
    std::size_t entriesAtFirstStep = 0;
    CGameApplication::SetShutdownObserver([&](const char* name) {
        if (steps.empty()) entriesAtFirstStep = stage().scheduler().updateCount();
        steps.push_back(std::string(name) + " " + alive());
    });
    audio->clearCalls();
    delete eng::App::shared();
    CGameApplication::SetShutdownObserver(nullptr);
    EXPECT_EQ(entriesAtFirstStep, entriesBefore - 5);
    EXPECT_EQ(steps, (Log{"CUIWindowManager::purgeShared -SNEA", "CGameStateManager::purgeShared -----",
                          "CNetworkManager::purgeShared -----", "CGameEventSystem::purgeShared -----",
                          "CGameAudioManager::PurgeShared -----", "QVAccountManager::purge -----",
                          "CQVExchangeRateList::purgeList -----", "CQVUrlRequestManager::PurgeRequestManager -----",
                          "CResDownloader::purge -----", "CNetworkDebug::Purge -----", "CUserDocument::Purge -----",
                          "ScriptEngineSlot::purge -----", "CWordFilterManager::purgeShared -----",
                          "AudioEngine::end -----"}));
    EXPECT_EQ(audio->calls(), Log{"end"});
    EXPECT_FALSE(eng::ScriptEngineSlot::has());
    EXPECT_TRUE(CNetworkDebug::Shared()->RevcMsgIDs().empty());
    EXPECT_EQ(CGameTableManager::GetTableIDByName("scriptadded"), -1);
    EXPECT_EQ(CGameTableManager::GetTableMap().size(), 76u);
    CNetworkDebug::Purge();
    EXPECT_EQ(eng::App::shared(), nullptr);
    // A second purge of singletons that are gone is harmless.
    for (const auto& step : CGameApplication::ShutdownPurges()) step.purge();
}

// Quitting goes through the director's end: the next frame tears the stage
// down, releases the texture sets and the resource paths (a quit that left
// them would keep the resource configuration of a finished game) and ends the
// view; the application is destroyed afterwards.
TEST_F(LaunchedGame, EndTearsDownAtTheNextFrame) {
    bool viewEnded = false;
    engine.sharedView().setEndHandler([&] { viewEnded = true; });
    pump.step();
    eng::Ref<CCTextrueSetManager> sets(CCTextrueSetManager::sharedManager());
    eng::Ref<CCResPathManager> paths(CCResPathManager::sharedManager());
    stage().end();
    EXPECT_FALSE(viewEnded);
    EXPECT_EQ(sets->refCount(), 2);
    pump.step();
    EXPECT_TRUE(viewEnded);
    EXPECT_TRUE(stage().ended());
    EXPECT_EQ(sets->refCount(), 1);
    EXPECT_EQ(paths->refCount(), 1);
}

// The start marks log the elapsed milliseconds of the game's clock.
TEST_F(LaunchedGame, StartTimeMarksLogElapsed) {
    eng::testing::LogCapture logs;
    recordGameStartTime();
    engine.manualClock()->advance(0.25);
    recordGameStartFinishTime();
    EXPECT_TRUE(logs.contains("game start using 250.000000 ms"));
}

// The interface rectangle: uniform scale (the smaller ratio), centred.
TEST(DeviceConfig, UIWindowRectForWindowSizes) {
    struct Case {
        float w, h;
        float x, y, scale;
    };
    const Case cases[] = {
        {1136, 640, 0, 0, 1},
        {1920, 1080, 1.5f, 0, 1080.0f / 640.0f},
        {2272, 1280, 0, 0, 2},
        {1024, 768, 0, (768 - 640 * (1024.0f / 1136.0f)) / 2, 1024.0f / 1136.0f},
    };
    for (const Case& c : cases) {
        eng::Engine engine;
        engine.sharedView().setFrameSize(c.w, c.h);
        engine.stage().setView(&engine.sharedView());
        float x = -1, y = -1, scale = -1;
        CGameDeviceConfig::GetUIWindowRect(x, y, scale);
        EXPECT_NEAR(scale, c.scale, 1e-5) << c.w << "x" << c.h;
        EXPECT_NEAR(x, c.x, 1e-3) << c.w << "x" << c.h;
        EXPECT_NEAR(y, c.y, 1e-3) << c.w << "x" << c.h;
    }
}

// Design sizes per type and orientation; the interface always uses 16:9.
TEST(DeviceConfig, DesignSizesAndPortrait) {
    EXPECT_EQ(CGameDeviceConfig::GetGameDeviceType(), 1);
    EXPECT_EQ(CGameDeviceConfig::GetDeviceOrientation(), 0);
    EXPECT_EQ(CGameDeviceConfig::GetGameDeviceSize(0), eng::Size(1024, 768));
    EXPECT_EQ(CGameDeviceConfig::GetGameDeviceSize(1), eng::Size(1136, 640));
    EXPECT_EQ(CGameDeviceConfig::GetGameDeviceSize(7), eng::Size(1136, 640));
    CGameDeviceConfig::SetGameDeviceType(0);
    EXPECT_EQ(CGameDeviceConfig::GetUInterfaceSize(), eng::Size(1136, 640));
    CGameDeviceConfig::SetGameDeviceType(1);
    CGameDeviceConfig::SetPortrait(true);
    EXPECT_EQ(CGameDeviceConfig::GetGameDeviceSize(0), eng::Size(768, 1024));
    EXPECT_EQ(CGameDeviceConfig::GetUInterfaceSize(), eng::Size(640, 1136));
    CGameDeviceConfig::SetPortrait(false);
    EXPECT_FLOAT_EQ(CGameDeviceConfig::GetFPS(), 38.0f);
    EXPECT_TRUE(CGameDeviceConfig::IsRatio16X9());
    EXPECT_FALSE(CGameDeviceConfig::IsDisplayFPS());
    EXPECT_FALSE(CGameDeviceConfig::EnableRetinaDisplay());
}

}  // namespace
