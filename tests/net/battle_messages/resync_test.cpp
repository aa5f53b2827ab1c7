// A refused blink (and the other refused operations) resynchronise: the reply
// reaches its installed handler, which can tell a refusal and build the
// snapshot request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/testing/captures.h"
#include "net/connector.h"
#include "net/frame.h"
#include "net/messages/combat_resync.h"
#include "net/network_debug.h"
#include "net/registry.h"
#include "tests/net/support/bodies.h"

namespace {

std::vector<std::string> g_sent;

int onBlink(PktSC_Combat_Blink_Card* m, Connector*) {
    if (net::combatReplyAsksResync(m->get_id(), m->body.result)) {
        auto req = net::newCombatResyncRequest({7, 8});
        g_sent.push_back(nettest::toHex(nettest::bodyOf(*req)));
    }
    return 0;
}

}  // namespace

// Guards against the blink reply closing the connection for want of a
// handler: it has a factory, its installed handler runs, and a refusal there
// yields the snapshot request with round and state id -1.
TEST(CombatResync, RefusedBlinkReachesItsHandler) {
    GameSerPktFactoryManager::RegisterPkt();
    CNetworkDebug::Shared()->ClearRevcMsgID();
    PktSC_Combat_Blink_Card::s_OpHandler = &onBlink;
    Connector connector;
    zun_recv_buffer ring;
    net::ReceiveHooks hooks;
    int clean = 0;
    int errors = 0;
    hooks.closeClean = [&] { ++clean; };
    hooks.closeWithError = [&] { ++errors; };
    eng::testing::BoxCapture boxes;
    g_sent.clear();

    std::string frames;
    for (int result : {0, 5}) {
        PktSC_Combat_Blink_Card reply;
        reply.body.result = result;
        ASSERT_TRUE(net::encodeFrame(reply, frames));
    }
    ring.append(frames.data(), static_cast<std::uint32_t>(frames.size()));
    net::ReceiveFrames(connector, ring, GameSerPktFactoryManager::Instance(), hooks);
    EXPECT_EQ(clean, 0);
    EXPECT_EQ(errors, 0);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0], "07 00 00 00 00 00 00 00 08 00 00 00 FF FF FF FF FF");
    PktSC_Combat_Blink_Card::s_OpHandler = nullptr;
}

// Guards against resynchronising on the wrong results: skill-end and done
// replies refuse only with 29 or 30, the placement replies with any non-zero
// result, and the other replies never ask for the snapshot.
TEST(CombatResync, WhichResultsAskForTheSnapshot) {
    struct Case {
        int id;
        std::int32_t result;
        bool resync;
    };
    const Case cases[] = {
        {PktSC_Combat_Skill_End::kId, 28, false},     {PktSC_Combat_Skill_End::kId, 29, true},
        {PktSC_Combat_Operation_Done::kId, 30, true}, {PktSC_Combat_Operation_Done::kId, 0, false},
        {PktSC_Combat_Deploy_Card::kId, 1, true},     {PktSC_Combat_Deploy_Card::kId, 0, false},
        {PktSC_Combat_Redeploy_Card::kId, -1, true},  {PktSC_Combat_Cancel_Deploy_Card::kId, 3, true},
        {PktSC_Combat_Blink_Card::kId, 2, true},      {PktSC_Combat_Blink_Card::kId, 0, false},
        {PktSC_Combat_Select_Skill::kId, 1, false},   {PktSC_Combat_Add_Skill_Target::kId, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(net::combatReplyAsksResync(c.id, c.result), c.resync) << c.id << " " << c.result;
}
