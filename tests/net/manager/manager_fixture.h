// A game frame around the network manager for the scenario tests: an engine
// on a manual clock driven by the frame pump, the manager scheduled first
// (priority -1024) and an event bus delivering after it in the same frame, as
// in the game. Deliveries are recorded with their arguments; the boxes are
// captured.
//
// Real loopback sockets need real readiness, so `until` steps frames with a
// game time of 0 and a short real pause, bounded by a frame count; game time
// moves only when a test steps it on purpose.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/events/game_event_bus.h"
#include "engine/base/object.h"
#include "engine/scene/node.h"
#include "engine/stage/engine.h"
#include "engine/testing/captures.h"
#include "engine/testing/frame_pump.h"
#include "net/messages/messages.h"
#include "net/network_manager.h"
#include "tools/test_server/test_server.h"

namespace netmgrtest {

struct Delivered {
    int id;
    std::vector<std::string> args;
};

inline eng::Engine::Options manualClock() {
    eng::Engine::Options o;
    o.clock = std::make_unique<eng::ManualClock>();
    return o;
}

// A port nobody listens on (bound, read, closed).
int closedPort();

std::unique_ptr<testserver::TestGameServer> serve(const std::string& scenario);

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Steps frames (game time 0, a real pause of 1 ms) until `done` holds;
    // false when it did not within `maxFrames`.
    bool until(const std::function<bool()>& done, int maxFrames = 3000);
    // Game time moves: `frames` frames of `dt` real seconds each.
    void advance(int frames, double dt) { pump.run(frames, dt); }

    void pointAt(int port) { net->SetServerAddress("127.0.0.1", std::to_string(port)); }

    // A request wrapped and autoreleased as the senders do.
    static CMsgCache* cacheOf(PacketInterface* message) {
        auto* cache = new CMsgCache(message);
        cache->autorelease();
        return cache;
    }
    static CMsgCache* mailList(int box);
    static CMsgCache* mailWrite(int to);
    static CMsgCache* debugCommand();

    // Deliveries of `id`, and of `id` with exactly these arguments.
    int count(int id) const;
    int count(int id, const std::vector<std::string>& args) const;
    void forget() { delivered.clear(); }

    eng::Engine engine{manualClock()};
    eng::testing::FramePump pump{engine};
    eng::ReleasePoolScope pool;
    eng::testing::BoxCapture boxes;
    CGameEventBus bus;
    eng::Ref<eng::Node> busNode;
    std::vector<Delivered> delivered;
    int exclusiveUpdates = 0;
    XNetProto::session_t session{0x0102030405060708LL, 0x0A0B0C0D};
    CNetworkManager* net = nullptr;
};

// Handlers of the replies the scenarios use; each records the message's id.
extern std::vector<int> g_handled;
// When set, runs inside the mail-list reply handler.
extern std::function<void()> g_onMailList;

}  // namespace netmgrtest
