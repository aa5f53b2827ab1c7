// The player model against the test game server on 127.0.0.1: the network
// manager wired as the start-up wires it, every handler installed, a frame
// pump, and a server per test from scenario text.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/base/main_queue.h"
#include "engine/scene/node.h"
#include "engine/testing/frame_pump.h"
#include "net/network_manager.h"
#include "tests/player/player_fixture.h"
#include "tools/test_server/test_server.h"

namespace playertest {

// Extends the player fixture with a live connection: SetUp ties the network manager to the
// engine's scheduler, serve() starts a server and points the manager at it, and until() pumps
// frames so that requests and replies move. Call serve() before anything that sends.
class WireTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        net = CNetworkManager::SharedManager();
        net->Init();
        NetworkManagerServices services;
        // As the start-up wires it: the keep-alive carries the player's id.
        services.playerSession = [] { return CPlayerData::SharedData()->Session(); };
        net->SetServices(services);
        InstallPlayerHandlers();
        // The scheduled callback captures this fixture, so TearDown has to unschedule it before
        // the fixture is gone.
        engine.stage().scheduler().scheduleUpdate(net, -1024, false, [this](float dt) { net->update(dt); });
        engine.stage().startLoop();
        player().SetPlayerId(0x0102030405060708LL);
        player().SetSessionKey(0x0A0B0C0D);
    }
    // The update is unscheduled first, because its key is the manager that the next line purges.
    // The handler pointers are static and would otherwise stay installed for the next test.
    void TearDown() override {
        engine.stage().scheduler().unscheduleUpdate(net);
        CNetworkManager::purgeShared();
        eng::MainQueue::shared().clear();
#define PLAYER_TEST_UNINSTALL(name) PktSC_##name::s_OpHandler = nullptr;
        PLAYER_REPLY_HANDLERS(PLAYER_TEST_UNINSTALL)
#undef PLAYER_TEST_UNINSTALL
#define PLAYER_TEST_UNINSTALL_ROW(name, event, trace) PktSC_##name::s_OpHandler = nullptr;
        PLAYER_EVENT_REPLIES(PLAYER_TEST_UNINSTALL_ROW)
#undef PLAYER_TEST_UNINSTALL_ROW
        PlayerTest::TearDown();
    }
    // The caller owns the server and keeps it for as long as traffic is expected.
    std::unique_ptr<testserver::TestGameServer> serve(const std::string& scenario) {
        testserver::Scenario s;
        std::string error;
        EXPECT_TRUE(testserver::parseScenario("limit time 20\n" + scenario, s, error)) << error;
        auto server = std::make_unique<testserver::TestGameServer>(s);
        EXPECT_TRUE(server->start(error)) << error;
        net->SetServerAddress("127.0.0.1", std::to_string(server->port()));
        return server;
    }
    // Frames advance by 0 seconds, so waiting does not move engine time; the sleep gives the
    // socket real time.
    bool until(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            pump.step(0.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    eng::testing::FramePump pump{engine};
    CNetworkManager* net = nullptr;
};

}  // namespace playertest
