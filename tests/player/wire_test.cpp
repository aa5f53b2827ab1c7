// The requests and replies of the player model on the wire, through the
// network manager and the test game server on 127.0.0.1: what each builder
// sends as the server decodes it (session header included), full lists from
// the server through the handlers, and the keep-alive with the player's id.
#include <chrono>
#include <thread>

#include "core/base/game_event_table.h"
#include "engine/base/main_queue.h"
#include "engine/testing/frame_pump.h"
#include "engine/scene/node.h"
#include "net/network_manager.h"
#include "tests/player/player_fixture.h"
#include "tools/test_server/test_server.h"

namespace playertest {
namespace {

class Wire : public PlayerTest {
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
        engine.stage().scheduler().scheduleUpdate(net, -1024, false, [this](float dt) { net->update(dt); });
        engine.stage().startLoop();
        player().SetPlayerId(0x0102030405060708LL);
        player().SetSessionKey(0x0A0B0C0D);
    }
    void TearDown() override {
        engine.stage().scheduler().unscheduleUpdate(net);
        CNetworkManager::purgeShared();
        eng::MainQueue::shared().clear();
#define PLAYER_TEST_UNINSTALL(name) PktSC_##name::s_OpHandler = nullptr;
        PLAYER_REPLY_HANDLERS(PLAYER_TEST_UNINSTALL)
#undef PLAYER_TEST_UNINSTALL
        PlayerTest::TearDown();
    }
    std::unique_ptr<testserver::TestGameServer> serve(const std::string& scenario) {
        testserver::Scenario s;
        std::string error;
        EXPECT_TRUE(testserver::parseScenario("limit time 20\n" + scenario, s, error)) << error;
        auto server = std::make_unique<testserver::TestGameServer>(s);
        EXPECT_TRUE(server->start(error)) << error;
        net->SetServerAddress("127.0.0.1", std::to_string(server->port()));
        return server;
    }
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

const char kSession[] = "session={user_id=72623859790382856, session_key=<hidden>}";

// Guards against a builder filling the wrong field, dropping the session
// header or sending more than 50 copies: each request as the server decodes
// it, and the header's bytes on the wire.
TEST_F(Wire, EveryBuilderAsTheServerDecodesIt) {
    auto server = serve("");
    for (int id = 1; id <= 20; ++id) cards().AddCardToTempBuildGroup(id, 3);
    cards().AddSkillToTempBuildGroup(12);
    cards().AddSkillToTempBuildGroup(11);
    std::string fifty;
    for (int id = 1; id <= 17; ++id)
        for (int k = 0; k < (id < 17 ? 3 : 2); ++k) fifty += (fifty.empty() ? "" : ", ") + std::to_string(id);
    const struct {
        const char* name;
        std::function<int()> send;
        int id;
        std::string fields;
    } cases[] = {
        {"item pack", [&] { return player().SendMsgGetItemPack(4); }, 17, "item_kind=4"},
        {"item change", [&] { return player().SendMsgItemChange(0x30005); }, 27, "item_key=196613"},
        {"compose", [&] { return player().SendMsgCompose(9, 2); }, 31, "card_id=9, compose_arg=2"},
        {"decompose", [&] { return player().SendMsgDecompose(1, 9); }, 29, "mode=1, card_id=9"},
        {"buy skill use", [&] { return cards().SendMsgBuySkillCardUsage(12, 5); }, 25, "skill_id=12, amount=5"},
        {"deck list", [&] { return cards().SendMsgGetCardGroup(); }, 19, "group_type=0"},
        {"skill list", [&] { return cards().SendMsgGetSkillGroup(); }, 19, "group_type=1"},
        {"save deck", [&] { return cards().SendMsgSaveCardGroup(3, "\xC4\xE3", 0, 1); }, 21,
         "group_type=0, slot=3, with_cards=1, name=\"\xE4\xBD\xA0\", items=[" + fifty + "]"},
        {"save skills", [&] { return cards().SendMsgSaveSkillGroup(2, "sk"); }, 21,
         "group_type=1, slot=2, with_cards=1, name=\"sk\", items=[65547, 65548]"},
        {"delete", [&] { return cards().SendMsgDeleteCardGroup(6); }, 168, "slot=6"},
        {"recommended", [&] { return cards().SendMsgGetRecommendCardGroupInfo(); }, 201, ""},
        {"like", [&] { return cards().SendMsgSmileRecommendCardGroup(8); }, 203, "group_id=8"},
        {"copy", [&] { return cards().SendMsgSaveRecommendCardGroup(8); }, 205, "group_id=8"},
        {"ladder choice", [&] { return player().SendMsgSavePvpOperate(1, 0x20003); }, 23, "ladder_groups=131075"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.send(), 1) << c.name;
    EXPECT_EQ(player().SendMsgLottery(1), 0);
    ASSERT_TRUE(until([&] { return server->requests().size() >= std::size(cases); }));
    const auto got = server->requests();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(got[i].id, cases[i].id);
        EXPECT_EQ(got[i].fields, std::string(kSession) + (cases[i].fields.empty() ? "" : ", ") + cases[i].fields);
        // The header: the 64-bit player id, then the session key.
        ASSERT_GE(got[i].body.size(), 12u);
        EXPECT_EQ(got[i].body.substr(0, 12), std::string("\x08\x07\x06\x05\x04\x03\x02\x01\x0D\x0C\x0B\x0A", 12));
    }
    EXPECT_TRUE(server->problems().empty());
    EXPECT_EQ(cards().BuildGroupName(), "\xC4\xE3");  // the save remembers the name as given
}

std::string list(int n, const std::function<std::string(int)>& item) {
    std::string out = "[";
    for (int k = 0; k < n; ++k) out += (k ? ", " : "") + item(k);
    return out + "]";
}

// Guards against a handler reading past a full list or stopping short of
// it: the server sends every list at its capacity.
TEST_F(Wire, FullListsFromTheServerReachTheModel) {
    const std::string items = list(1024, [](int k) {
        return "{item_key=" + std::to_string((2 << 16) | k) + ", count=1, info_values=[" + std::to_string(k) + ", 7]}";
    });
    const std::string groups = list(10, [](int g) {
        return "{slot=" + std::to_string(g) + ", name=\"d" + std::to_string(g) + "\", items=" +
               list(50, [g](int k) { return std::to_string(100 * g + k % 25); }) + "}";
    });
    const std::string recommended = list(64, [](int k) { return "{group_id=" + std::to_string(k) + ", smile_count=3}"; });
    const std::string smiled = list(64, [](int k) { return std::to_string(2 * k); });
    auto server = serve("on 17 reply 18 result=0 item_kind=2 items=" + items + "\n" +
                        "on 19 reply 20 result=0 group_type=0 groups=" + groups + "\n" +
                        "on 201 reply 202 result=0 groups=" + recommended + " smiled_ids=" + smiled + "\n");
    ::testing::internal::CaptureStdout();
    player().SendMsgGetItemPack(2);
    cards().SendMsgGetCardGroup();
    cards().SendMsgGetRecommendCardGroupInfo();
    const bool done = until([&] { return !net->IsWaitingAckMsg() && server->requests().size() == 3; });
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(done);
    EXPECT_NE(out.find("REC [PktSC_Get_Item_Pack] result = 0"), std::string::npos);
    EXPECT_EQ(net->GetNetworkState(), NETWORK_STATE_CONNECTED);  // every reply had a handler
    EXPECT_EQ(cards().GetCardCount(2, 1), 1024);
    EXPECT_EQ(cards().GetCard(2, 1023)->time, 1023);
    EXPECT_EQ(cards().GetCard(2, 1023)->extra, 7);
    for (int g = 0; g < 10; ++g) {
        const CGroupInfo* deck = cards().GetCardGroupInfo(g);
        ASSERT_EQ(deck->cards.size(), 25u) << g;
        EXPECT_EQ(deck->cards[24].count, 2);
        EXPECT_EQ(deck->name, "d" + std::to_string(g));
    }
    EXPECT_EQ(cards().GetSmileRecommendCardGroupById(63)->liked, 0);
    EXPECT_EQ(cards().GetSmileRecommendCardGroupById(62)->liked, 1);
    EXPECT_EQ(count(GED_GET_ITEM_PACK), 1024);
}

// Guards against the keep-alive going out without the player's identity.
TEST_F(Wire, KeepAliveAfterSixtyOneSecondsCarriesThePlayerId) {
    auto server = serve("");
    ASSERT_TRUE(net->Connect(false));
    ASSERT_TRUE(until([&] { return net->GetNetworkState() == NETWORK_STATE_CONNECTED; }));
    pump.run(61, 1.0);
    ASSERT_TRUE(until([&] { return !server->requests().empty(); }));
    const auto got = server->requests();
    EXPECT_EQ(got[0].name, "PktCS_Sync_Time");
    EXPECT_EQ(got[0].fields.rfind(kSession, 0), 0u) << got[0].fields;
    EXPECT_EQ(got[0].body.substr(0, 12), std::string("\x08\x07\x06\x05\x04\x03\x02\x01\x0D\x0C\x0B\x0A", 12));
}

}  // namespace
}  // namespace playertest
