// The login flow's replies: the login reply's identity, burst and resume,
// role creation, the full and incremental player data, the time sync, the
// server's errors and the developer command's output; then the whole flow
// against the test server, where the entry event waits for the burst.
#include <fstream>
#include <sstream>

#include "core/base/game_event_table.h"
#include "core/states/game_state_manager.h"
#include "core/states/game_states.h"
#include "services/user_data.h"
#include "tests/player/wire_fixture.h"

namespace playertest {
namespace {

// The burst after a login, as the server decodes it (session header left
// out): 19 requests, all awaited but the time sync.
const std::vector<std::pair<std::string, std::string>> kBurst = {
    {"PktCS_Get_Player_Data", ""},
    {"PktCS_Sync_Time", ""},
    {"PktCS_Get_Card_Group", "group_type=0"},
    {"PktCS_Get_Card_Group", "group_type=1"},
    {"PktCS_New", ""},
    {"PktCS_Task_List", ""},
    {"PktCS_Req_Charge_Order", "order_id=\"\""},
    {"PktCS_QUEST_BACKGROUND", ""},
    {"PktCS_SignIn_Info", "kind=0"},
    {"PktCS_SignIn_Info", "kind=1"},
    {"PktCS_Get_Item_Pack", "item_kind=0"},
    {"PktCS_Get_Item_Pack", "item_kind=1"},
    {"PktCS_Get_Item_Pack", "item_kind=2"},
    {"PktCS_Get_Item_Pack", "item_kind=3"},
    {"PktCS_Get_Item_Pack", "item_kind=4"},
    {"PktCS_Get_Item_Pack", "item_kind=5"},
    {"PktCS_Get_Item_Pack", "item_kind=6"},
    {"PktCS_Get_Item_Pack", "item_kind=7"},
    {"PktCS_Get_Item_Pack", "item_kind=8"},
};

// The fields after the session header ("session={...}, " or "session={...}").
std::string ownFields(const std::string& fields) {
    const std::size_t end = fields.find('}');
    if (fields.rfind("session=", 0) != 0 || end == std::string::npos) return fields;
    return end + 3 <= fields.size() ? fields.substr(end + 3) : std::string();
}

class Login : public WireTest {
protected:
    void SetUp() override {
        WireTest::SetUp();
        NetworkManagerServices services;
        services.playerSession = [] { return CPlayerData::SharedData()->Session(); };
        // The manager's own events (the entry event among them), recorded
        // with the number of replies still awaited when each was queued.
        services.pushEvent = [this](int id, const std::vector<std::string>& args) {
            events.push_back({id, args});
            networkEvents.push_back({id, net->WaitingCount()});
        };
        net->SetServices(services);
        CUserData::shared()->SetUin("uin-7");
        CUserData::shared()->SetServerLoginType(1);
    }
    void TearDown() override {
        CGameStateManager::purgeShared();
        CUserData::purgeShared();
        WireTest::TearDown();
    }
    int handleLogin(int result, int type, int state) {
        PktSC_Login m;
        m.body.result = result;
        m.body.combat_type = static_cast<std::int8_t>(type);
        m.body.combat_state = static_cast<std::int8_t>(state);
        m.body.session.user_id = 1001;
        m.body.session.session_key = 4242;
        lastOut = printed([&] { return PktSC_LoginOpHandler::handler(&m, nullptr); });
        return 0;
    }
    // Names and own fields of the requests the server has seen.
    std::vector<std::pair<std::string, std::string>> seen(const testserver::TestGameServer& server) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& r : server.requests()) out.emplace_back(r.name, ownFields(r.fields));
        return out;
    }
    std::vector<std::pair<int, std::size_t>> networkEvents;
    std::string lastOut;
};

// Guards against a resume sending the wrong requests or arming the wrong
// event, and a refused login changing or sending anything: each kind and
// state, with what reached the server and what is armed.
TEST_F(Login, LoginReplyResumesByBattleKindAndState) {
    using Req = std::pair<std::string, std::string>;
    const struct {
        const char* name;
        int type, state;
        std::vector<Req> extra;  // after the burst
        int armed;
        int gameState;
    } cases[] = {
        {"not in a battle", 0, 7, {}, GED_ENTER_GAME, GAME_STATE_NONE},
        {"arena battle running",
         3,
         2,
         {{"PktCS_Combat_All_Info", "round=-1, state_id=-1"}, {"PktCS_Arena_Info", ""}},
         -1,
         GAME_STATE_NONE},
        {"ladder battle running", 2, 2, {{"PktCS_Combat_All_Info", "round=-1, state_id=-1"}}, -1, GAME_STATE_NONE},
        {"tournament waiting", 30, 0, {{"PktCS_Sgmatch_Info", "match_type=30"}}, GED_SHOW_TOUNAMENT, GAME_STATE_RUN},
        {"ladder waiting", 2, 0, {}, -1, GAME_STATE_NONE},
        {"friend battle waiting", 1, 0, {}, -1, GAME_STATE_NONE},
        {"tournament other state", 10, 1, {}, -1, GAME_STATE_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = serve("");
        CGameStateManager::purgeShared();
        handleLogin(0, c.type, c.state);
        EXPECT_EQ(player().GetPlayerId(), 1001);
        EXPECT_EQ(player().GetSessionKey(), 4242);
        std::vector<Req> want = kBurst;
        want.insert(want.end(), c.extra.begin(), c.extra.end());
        ASSERT_TRUE(until([&] { return server->requests().size() >= want.size(); }));
        EXPECT_EQ(seen(*server), want);
        EXPECT_EQ(net->AckFinishEvent(), c.armed);
        EXPECT_EQ(net->WaitingCount(), want.size() - 1);  // the time sync is not awaited
        EXPECT_EQ(CGameStateManager::SharedManager()->GetCurrentStateType(), c.gameState);
        EXPECT_EQ(lastOut.find("GED_ENTER_GAME") != std::string::npos, c.armed == GED_ENTER_GAME);
        net->Disconnect(true);
        net->ClearMsgCache();
        net->SetAckFinishEvent(-1, nullptr);
    }

    // The battle-state reply of a resume: a battle that is over (state 0)
    // enters the game once the burst is in.
    {
        auto server = serve("");
        handleLogin(0, 3, 2);
        PktSC_Combat_All_Info snapshot;
        snapshot.body.result = 0;
        snapshot.body.state_id = 0;
        printed([&] { return PktSC_Combat_All_InfoOpHandler::handler(&snapshot, nullptr); });
        EXPECT_EQ(net->AckFinishEvent(), GED_ENTER_GAME);
        net->Disconnect(true);
        net->ClearMsgCache();
        net->SetAckFinishEvent(-1, nullptr);
    }

    // A refusal keeps the identity, sends nothing and tells the scripts.
    auto server = serve("");
    events.clear();
    handleLogin(9, 0, 0);
    EXPECT_EQ(lastOut, ">>>PktSC_Login>>> ret=9, userid=1001\nresult = 9\n");
    EXPECT_EQ(player().GetSessionKey(), 4242);
    EXPECT_EQ(net->WaitingCount(), 0u);
    EXPECT_EQ(events, (std::vector<Event>{{GED_LOGIN_BREAK_OFF, {"9"}}}));
}

// Guards against role creation logging in on a refusal or forgetting the
// player id, and the account login reply dropping its result.
TEST_F(Login, RoleCreationAndAccountLoginReplies) {
    const struct {
        int result;
        bool logsIn;
    } cases[] = {{0, true}, {4, true}, {3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        auto server = serve("");
        events.clear();
        PktSC_Create_Role m;
        m.body.result = c.result;
        m.body.user_id = 500 + c.result;
        printed([&] { return PktSC_Create_RoleOpHandler::handler(&m, nullptr); });
        EXPECT_EQ(player().GetPlayerId(), 500 + c.result);  // stored whatever the result
        EXPECT_EQ(events, (std::vector<Event>{{GED_CREATE_ROLE, {std::to_string(c.result), "uin-7"}}}));
        if (c.logsIn) {
            ASSERT_TRUE(until([&] { return !server->requests().empty(); }));
            EXPECT_EQ(server->requests()[0].name, "PktCS_Login_Account");
        }
        EXPECT_EQ(net->WaitingCount(), c.logsIn ? 1u : 0u);
        net->Disconnect(true);
        net->ClearMsgCache();
    }
    events.clear();
    PktSC_Login_Account account;
    account.body.result = 3;
    EXPECT_EQ(printed([&] { return PktSC_Login_AccountOpHandler::handler(&account, nullptr); }),
              "[PktSC_Login_Account] result=3\nREC [PktSC_Login_Account] result = 3\n");
    PktSC_Reg_User reg;
    reg.body.result = 0;
    printed([&] { return PktSC_Reg_UserOpHandler::handler(&reg, nullptr); });
    reg.body.result = 1;
    printed([&] { return PktSC_Reg_UserOpHandler::handler(&reg, nullptr); });
    EXPECT_EQ(events, (std::vector<Event>{{GED_LOGIN_SCCEED, {"3"}}, {GED_REGISTER_SUCCEED, {}}}));
}

// Guards against the full player data applying a refusal or values beyond
// the received count, and a name cut inside a character.
TEST_F(Login, FullPlayerData) {
    PktSC_Get_Player_Data m;
    m.body.result = 0;
    for (int i = 0; i < PLAYER_DATA_COUNT; ++i) m.body.attributes.push_back(100 + i);
    m.body.attributes.items[PLAYER_DATA_LADDER_GROUPS] = 0x10002;
    m.body.attributes.items[PLAYER_DATA_GUIDE] = -4;
    m.body.name.copy_from("Hero");
    EXPECT_EQ(printed([&] { return PktSC_Get_Player_DataOpHandler::handler(&m, nullptr); }),
              "REC [PktSC_Get_Player_Data] result = 0\n");
    EXPECT_EQ(player().GetPlayerData(0), 100);
    EXPECT_EQ(player().GetPlayerData(34), 134);
    EXPECT_EQ(player().GetPlayerName(), "Hero");
    EXPECT_EQ(cards().GetDefaultCardGroupId(2), 2);
    EXPECT_EQ(cards().GetDefaultSkillGroupType(2), 1);
    EXPECT_EQ(player().getBeginnerGuidFinish(), 0);  // a negative step is 0
    EXPECT_EQ(events, (std::vector<Event>{{GED_SHOW_BEGINNER_GUID, {"0"}}}));

    // Names of 70 bytes: ASCII keeps 64; 23 three-byte characters (69
    // bytes) keep 21 whole ones (63 bytes), never a piece of the 22nd.
    const std::string ascii(70, 'a');
    std::string wide;
    for (int i = 0; i < 23; ++i) wide += "\xE4\xBD\xA0";
    wide += "b";
    const struct {
        std::string name;
        std::size_t kept;
    } names[] = {{ascii, 64}, {wide, 63}, {std::string(64, 'c'), 64}, {"", 0}};
    for (const auto& n : names) {
        m.body.name.copy_from(n.name.c_str());
        printed([&] { return PktSC_Get_Player_DataOpHandler::handler(&m, nullptr); });
        EXPECT_EQ(player().GetPlayerName(), n.name.substr(0, n.kept)) << n.name.size();
    }

    // A refusal changes and queues nothing; a short list keeps the rest.
    events.clear();
    m.body.result = 2;
    m.body.attributes.items[0] = 1;
    printed([&] { return PktSC_Get_Player_DataOpHandler::handler(&m, nullptr); });
    EXPECT_EQ(player().GetPlayerData(0), 100);
    EXPECT_TRUE(events.empty());
    m.body.result = 0;
    m.body.attributes.count = 2;
    m.body.attributes.items[0] = 7;
    m.body.attributes.items[2] = -1;  // stale beyond the count
    printed([&] { return PktSC_Get_Player_DataOpHandler::handler(&m, nullptr); });
    EXPECT_EQ(player().GetPlayerData(0), 7);
    EXPECT_EQ(player().GetPlayerData(2), 102);
}

// Guards against the incremental update touching attributes whose bit is
// clear or beyond the received count, or raising its events wrongly.
TEST_F(Login, IncrementalPlayerData) {
    const struct {
        const char* name;
        std::uint64_t mask;
        int index, value;
        int count;  // values received
        std::vector<Event> events;
        int expected;  // the attribute afterwards
    } cases[] = {
        {"level up", 1u, 0, 5, 35, {{GED_SHOW_LEVELUP, {"4", "5"}}}, 5},
        {"same level", 1u, 0, 4, 35, {}, 4},
        {"shown property", 1u << 7, 7, 9, 35, {{GED_USER_DATA_CHANGED_PROPERTY, {"7"}}}, 9},
        {"ladder groups", 1u << 10, 10, 0x10002, 35, {}, 0x10002},
        {"bit 31", 1ull << 31, 31, 77, 35, {}, 77},
        {"bit 33", 1ull << 33, 33, 88, 35, {}, 88},
        {"beyond the count", 1ull << 33, 33, 88, 20, {}, 3},
        {"bit clear", 1u << 3, 33, 88, 35, {}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player().ResetData();
        player().SetPlayerData(0, 4);
        for (int i = 1; i < PLAYER_DATA_COUNT; ++i) player().SetPlayerData(i, 3);
        events.clear();
        PktSC_Update_Player_Data m;
        m.body.result = 0;
        m.body.changed_mask = static_cast<std::int64_t>(c.mask);
        for (int i = 0; i < PLAYER_DATA_COUNT; ++i) m.body.attributes.push_back(i == c.index ? c.value : -9);
        m.body.attributes.count = static_cast<std::uint16_t>(c.count);
        printed([&] { return PktSC_Update_Player_DataOpHandler::handler(&m, nullptr); });
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(player().GetPlayerData(c.index), c.expected);
        if (c.index == PLAYER_DATA_LADDER_GROUPS) {
            EXPECT_EQ(cards().GetDefaultCardGroupId(2), 2);
            EXPECT_EQ(cards().GetDefaultSkillGroupType(2), 1);
        }
        for (int i = 0; i < PLAYER_DATA_COUNT; ++i)
            if (!(c.mask >> i & 1u)) {
                EXPECT_EQ(player().GetPlayerData(i), i == 0 ? 4 : 3) << i;
            }
    }
}

// Guards against a wrong time offset, errors closing the connection for
// other codes, and the developer reply showing a failure.
TEST_F(Login, TimeSyncErrorsAndDeveloperReply) {
    // The manual clock stands at 1,000,000 s.
    PktSC_Sync_Time sync;
    sync.body.server_time = 1000250;
    EXPECT_EQ(printed([&] { return PktSC_Sync_TimeOpHandler::handler(&sync, nullptr); }),
              "REC [PktSC_Sync_Time] result = 1000250\nREC [PktSC_Sync_Time] result = 1000250\n");
    EXPECT_EQ(player().GetServerTimeOffset(), 250);
    EXPECT_EQ(player().GetCurTime(), 1000250);
    static_cast<eng::ManualClock&>(engine.clock()).advance(10);
    EXPECT_EQ(player().GetCurTime(), 1000260);

    const struct { int code, result; } errors[] = {{1, 2}, {2, 2}, {3, 0}, {0, 0}};
    for (const auto& e : errors) {
        PktSC_Error m;
        m.body.error_code = e.code;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(PktSC_ErrorOpHandler::handler(&m, nullptr), e.result) << e.code;
        ::testing::internal::GetCapturedStdout();
    }
    PktSC_Debug ok;
    ok.body.result = 0;
    ok.body.text.copy_from("gold 100");
    PktSC_Debug refused;
    refused.body.result = -3;
    EXPECT_EQ(printed([&] { return PktSC_DebugOpHandler::handler(&ok, nullptr); }), "REC [PktSC_Debug] result = 0\n");
    EXPECT_EQ(printed([&] { return PktSC_DebugOpHandler::handler(&refused, nullptr); }),
              "REC [PktSC_Debug] result = -3\n");
    EXPECT_EQ(events, (std::vector<Event>{{GET_SYNC_TIME, {}},
                                          {GED_ERROR_CODE, {"1"}},
                                          {GED_ERROR_CODE, {"2"}},
                                          {GED_ERROR_CODE, {"3"}},
                                          {GED_ERROR_CODE, {"0"}},
                                          {GED_DEBUG_RET, {"0", "gold 100"}}}));
}

std::string scenarioFile(const char* name) {
    std::ifstream in(std::string(GAME_SOURCE_DIR "/tools/test_server/scenarios/") + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Guards against the entry event coming before the whole burst is in, more
// than once, or while an awaited reply is silent; and against the time
// sync being awaited.
TEST_F(Login, EnteringTheGameWaitsForTheBurst) {
    const struct {
        const char* name;
        std::string extra;  // rules taking precedence (the first one per id)
        bool enters;
    } cases[] = {
        {"every reply", "", true},
        {"time sync silent", "on 129 silence\n", true},
        {"task list silent", "on 158 silence\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        networkEvents.clear();
        player().ResetData();
        auto server = serve(c.extra + scenarioFile("login_returning.scn"));
        player().SendMsgLogin(1, "acc", "session-x1", "device-x1", true);
        ASSERT_TRUE(until([&] { return count(GED_LOGIN_SCCEED) == 1; }));
        player().SendMsgLoginByKey();
        until([&] { return count(GED_ENTER_GAME) > 0; }, c.enters ? 3000 : 400);
        EXPECT_EQ(count(GED_ENTER_GAME), c.enters ? 1 : 0);
        for (const auto& [id, waiting] : networkEvents) {
            if (id == GED_ENTER_GAME) {
                EXPECT_EQ(waiting, 0u);
            }
        }
        if (c.enters) {
            EXPECT_EQ(player().GetPlayerName(), "Hero");
            EXPECT_EQ(player().GetPlayerData(PLAYER_DATA_LEVEL), 4);
            EXPECT_EQ(player().GetPlayerId(), 1001);
        }
        // The order the server checked, and the burst's fields.
        EXPECT_TRUE(server->problems().empty()) << server->problems()[0];
        auto got = seen(*server);
        ASSERT_GE(got.size(), 2 + kBurst.size());
        const std::vector<std::pair<std::string, std::string>> burst(got.begin() + 2, got.begin() + 2 + kBurst.size());
        EXPECT_EQ(burst, kBurst);
        net->Disconnect(true);
        net->ClearMsgCache();
        net->SetAckFinishEvent(-1, nullptr);
    }
}

// Guards against the keep-alive's reply and the developer command's reply
// closing the link (neither had a handler).
TEST_F(Login, KeepAliveAndDeveloperRepliesKeepTheLinkOpen) {
    auto server = serve(
        "on 129 reply 130 server_time=1000100\n"
        "on 0 reply 1 text=\"done\" result=0\n");
    ASSERT_TRUE(net->Connect(false));
    ASSERT_TRUE(until([&] { return net->GetNetworkState() == NETWORK_STATE_CONNECTED; }));
    pump.run(61, 1.0);
    ASSERT_TRUE(until([&] { return count(GET_SYNC_TIME) == 1; }));
    EXPECT_EQ(player().SendMsgGm("gold 100"), 1);
    ASSERT_TRUE(until([&] { return count(GED_DEBUG_RET) == 1; }));
    for (int i = 0; i < 50; ++i) until([] { return false; }, 1);
    EXPECT_EQ(net->GetNetworkState(), NETWORK_STATE_CONNECTED);
    EXPECT_EQ(server->connections(), 0);  // the first connection has not ended
    const auto got = server->requests();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].fields.substr(got[1].fields.find("command")), "command=\"gold 100\"");
}

}  // namespace
}  // namespace playertest
