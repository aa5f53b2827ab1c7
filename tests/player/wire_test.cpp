// The requests and replies of the player model on the wire, through the
// network manager and the test game server on 127.0.0.1: what each builder
// sends as the server decodes it (session header included), full lists from
// the server through the handlers, and the keep-alive with the player's id.
#include <chrono>
#include <thread>

#include <algorithm>

#include "core/base/game_event_table.h"
#include "engine/base/diagnostics.h"
#include "engine/base/main_queue.h"
#include "engine/scene/node.h"
#include "engine/testing/frame_pump.h"
#include "net/network_manager.h"
#include "services/user_data.h"
#include "tests/player/player_fixture.h"
#include "tools/test_server/test_server.h"

namespace playertest {
namespace {

// Runs real requests through the manager's scheduled update. A send only hands over the message;
// the frames stepped by until() carry it to the server and bring the reply to its handler. A test
// therefore calls serve() first, sends, waits with until(), and only then reads the server's
// record or the model.
class Wire : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        net = CNetworkManager::SharedManager();
        net->Init();
        NetworkManagerServices services;
        // As the start-up wires it: the keep-alive carries the player's id.
        services.playerSession = [] { return CPlayerData::SharedData()->Session(); };
        // The session is fetched through a callback, so the id and key set further down are the
        // ones a later keep-alive picks up.
        net->SetServices(services);
        InstallPlayerHandlers();
        // From here on each pumped frame also runs net->update. The callback holds this fixture
        // and the shared manager, so both must outlive the schedule entry.
        engine.stage().scheduler().scheduleUpdate(net, -1024, false, [this](float dt) { net->update(dt); });
        engine.stage().startLoop();
        // Each byte of the id and of the key is different, so a swapped byte order or a cut value
        // shows up in the header comparison.
        player().SetPlayerId(0x0102030405060708LL);
        player().SetSessionKey(0x0A0B0C0D);
    }
    // Undoes SetUp from the outside in: the schedule entry goes while its key, the manager, still
    // exists, then the manager, then whatever is still queued for the main thread. The base
    // fixture comes last because the engine used here belongs to it.
    void TearDown() override {
        engine.stage().scheduler().unscheduleUpdate(net);
        CNetworkManager::purgeShared();
        eng::MainQueue::shared().clear();
// The handler pointers are static members of the packet classes and outlive the test. Both handler
// tables have to be walked, since each names its own set of replies.
#define PLAYER_TEST_UNINSTALL(name) PktSC_##name::s_OpHandler = nullptr;
        PLAYER_REPLY_HANDLERS(PLAYER_TEST_UNINSTALL)
#undef PLAYER_TEST_UNINSTALL
#define PLAYER_TEST_UNINSTALL_ROW(name, event, trace) PktSC_##name::s_OpHandler = nullptr;
        PLAYER_EVENT_REPLIES(PLAYER_TEST_UNINSTALL_ROW)
#undef PLAYER_TEST_UNINSTALL_ROW
        PlayerTest::TearDown();
    }
    // Starts a server for the scenario text and points the manager at it; an empty text gives a
    // server that only records requests. The caller holds the returned pointer for the whole
    // exchange, as letting go of it destroys the server.
    std::unique_ptr<testserver::TestGameServer> serve(const std::string& scenario) {
        testserver::Scenario s;
        std::string error;
        // Checked with EXPECT because gtest's ASSERT macros return without a value and cannot be
        // used in a function that returns one. The time limit line is put in front of every
        // scenario.
        EXPECT_TRUE(testserver::parseScenario("limit time 20\n" + scenario, s, error)) << error;
        auto server = std::make_unique<testserver::TestGameServer>(s);
        EXPECT_TRUE(server->start(error)) << error;
        // The port is known only once the server has started, so the address cannot be set any
        // earlier.
        net->SetServerAddress("127.0.0.1", std::to_string(server->port()));
        return server;
    }
    // Checks the condition before each frame and once more after the last, so a condition met by
    // the final frame still counts. With 3000 frames and a pause of at least 1 ms each, it gives
    // up after about three seconds or more and returns false.
    bool until(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            // A step of 0 seconds lets the network run without moving engine time, so a long wait
            // cannot set off the keep-alive by itself.
            pump.step(0.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    eng::testing::FramePump pump{engine};
    CNetworkManager* net = nullptr;
};

// The number is 0x0102030405060708 in decimal. The decoded text hides the session key, so a wrong
// key can be seen only in the raw header bytes.
const char kSession[] = "session={user_id=72623859790382856, session_key=<hidden>}";

// Guards against a builder filling the wrong field, dropping the session
// header or sending more than 50 copies: each request as the server decodes
// it, and the header's bytes on the wire.
TEST_F(Wire, EveryBuilderAsTheServerDecodesIt) {
    auto server = serve("");
    // Puts 20 cards with 3 copies each in the temporary deck, 60 in all, so that the save has more
    // than 50 to choose from.
    for (int id = 1; id <= 20; ++id) cards().AddCardToTempBuildGroup(id, 3);
    // Added as 12 and then 11, but expected on the wire as 65547 and 65548, which are 65536 + 11
    // and 65536 + 12: the save sends the skills in ascending order and with 1 in the upper 16
    // bits.
    cards().AddSkillToTempBuildGroup(12);
    cards().AddSkillToTempBuildGroup(11);
    std::string fifty;
    // Spells out the 50 copies that should be sent: cards 1 to 16 with three each make 48, and
    // card 17 adds two. Cards 18 to 20 no longer fit.
    for (int id = 1; id <= 17; ++id)
        for (int k = 0; k < (id < 17 ? 3 : 2); ++k) fifty += (fifty.empty() ? "" : ", ") + std::to_string(id);
    // Nothing is sent while the table is built; the lambdas run in the loop below it, so the row
    // order is the send order and later the index into the server's record.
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
    // Reports 0 instead of 1, so it has no row in the table.
    EXPECT_EQ(player().SendMsgLottery(1), 0);
    // The wait has to succeed before the record is indexed by row, otherwise the loop below would
    // read past its end.
    ASSERT_TRUE(until([&] { return server->requests().size() >= std::size(cases); }));
    const auto got = server->requests();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(got[i].id, cases[i].id);
        // The separator is added only for a row with fields of its own; the "recommended" request
        // consists of the session header alone.
        EXPECT_EQ(got[i].fields, std::string(kSession) + (cases[i].fields.empty() ? "" : ", ") + cases[i].fields);
        // The header: the 64-bit player id, then the session key.
        ASSERT_GE(got[i].body.size(), 12u);
        // Both numbers travel lowest byte first: the id as 08 down to 01, then the key 0x0A0B0C0D
        // as 0D 0C 0B 0A. That makes 8 + 4 = 12 bytes.
        EXPECT_EQ(got[i].body.substr(0, 12), std::string("\x08\x07\x06\x05\x04\x03\x02\x01\x0D\x0C\x0B\x0A", 12));
    }
    EXPECT_TRUE(server->problems().empty());
    // On the wire the name is UTF-8, E4 BD A0, while the deck keeps the GBK bytes C4 E3, so the
    // conversion must not write back into the stored name.
    EXPECT_EQ(cards().BuildGroupName(), "\xC4\xE3");  // the save remembers the name as given
}

// Guards against a command table row sending the wrong message or field, or
// a command that should send nothing sending something: every row, as the
// server decodes it.
TEST_F(Wire, EveryCommandRowAsTheServerDecodesIt) {
    auto server = serve("");
    // 2^53 + 1 is the first positive whole number a double cannot hold. An id that passed through
    // a double would arrive as 9007199254740992 instead of ending in 993.
    const long long big = (1LL << 53) + 1;
    // Several arguments are wider than their wire field on purpose, and only the low part may
    // arrive: 0x102 becomes 2, 0x10032 becomes 50 and 0x11E becomes 30. Commands just outside the
    // handled range have rows too, with id -1.
    const struct {
        const char* name;
        std::function<int()> send;
        int id;  // -1: nothing sent
        std::string fields;
    } cases[] = {
        {"friend list", [&] { return player().SendMsgFriendCmd(1, 99, 20, 20); }, 82, "range_begin=20, range_size=20"},
        {"accept", [&] { return player().SendMsgFriendCmd(2, big, 0, 0); }, 78, "answer=2, guid=9007199254740993"},
        {"refuse", [&] { return player().SendMsgFriendCmd(3, 7, 0, 0); }, 78, "answer=3, guid=7"},
        {"delete friend", [&] { return player().SendMsgFriendCmd(4, 8, 0, 0); }, 84, "guid=8"},
        {"invitation list", [&] { return player().SendMsgFriendCmd(5, 0, 0, 20); }, 80, "range_begin=0, range_size=20"},
        {"friend command 0", [&] { return player().SendMsgFriendCmd(0, 1, 0, 0); }, -1, ""},
        {"friend command 6", [&] { return player().SendMsgFriendCmd(6, 1, 0, 0); }, -1, ""},
        {"friend page getter", [&] { return player().SendMsgGetFriendList(0, 20); }, 82,
         "range_begin=0, range_size=20"},
        {"invitation getter", [&] { return player().SendMsgGetFriendMailList(20, 20); }, 80,
         "range_begin=20, range_size=20"},
        {"invite gbk", [&] { return player().SendMsgFriendInvite(0, 5, "\xC4\xE3", false); }, 76,
         "name=\"\xE4\xBD\xA0\""},
        {"invite utf8", [&] { return player().SendMsgFriendInvite(0, 5, "\xE4\xBD\xA0", true); }, 76,
         "name=\"\xE4\xBD\xA0\""},
        {"challenge", [&] { return player().SendMsgFriendChallenge(big); }, 187, "friendid=9007199254740993"},
        {"challenge cancel", [&] { return player().SendMsgFriendChallengeCancel(4); }, 189, "serino=4"},
        {"challenge answer", [&] { return player().SendMsgFriendAgreeChallenge(4, 0x101); }, 193, "serino=4, answer=1"},
        {"enqueue", [&] { return player().SendMsgFriendChallengeEnqueue(0x102, 3); }, 195, "choice_1=2, choice_2=3"},
        {"dequeue", [&] { return player().SendMsgFriendChallengeDequeue(); }, 197, ""},
        {"mail list", [&] { return player().SendMsgMailOtherOperate(0, 0, 0x102, 50, 0x10032); }, 55,
         "mail_type=2, range_begin=50, range_size=50"},
        {"mail command 1", [&] { return player().SendMsgMailOtherOperate(1, big, 0, 0, 0); }, -1, ""},
        {"mail read", [&] { return player().SendMsgMailOtherOperate(2, big, 0, 0, 0); }, 60,
         "mail_id=9007199254740993"},
        {"mail delete", [&] { return player().SendMsgMailOtherOperate(3, -5, 0, 0, 0); }, 62, "mail_id=-5"},
        {"mail command 4", [&] { return player().SendMsgMailOtherOperate(4, 1, 0, 0, 0); }, -1, ""},
        {"mail write", [&] { return player().SendMsgMailWriteOperate(1, big, "\xC4\xE3", "ab"); }, 57,
         "to_id=9007199254740993, text_1=\"\xE4\xBD\xA0\", text_2=\"ab\""},
        {"shop list", [&] { return player().SendMsgShopBuy(2, 0, 7); }, 125, "category=2"},
        {"shop command 1", [&] { return player().SendMsgShopBuy(0, 1, 7); }, -1, ""},
        {"shop buy", [&] { return player().SendMsgShopBuy(1, 2, 7); }, 123, "category=1, goods_id=7"},
        {"shop command 4", [&] { return player().SendMsgShopBuy(1, 4, 7); }, -1, ""},
        {"shop refresh", [&] { return player().SendMsgShopRefresh(1, 4); }, 127, "category=1"},
        {"prop buy", [&] { return player().SendMsgUseProp(1, 30, 0); }, 155, "cmd=1, prop_id=30, param=0"},
        {"prop use", [&] { return player().SendMsgUseProp(3, 30, 6); }, 153, "cmd=3, prop_id=30, param=6"},
        {"gift code", [&] { return player().SendMsgExchangeGift("AB-12"); }, 185, "code=\"AB-12\""},
        {"order", [&] { return player().SendMsgOrderVerity("ORD-1"); }, 178, "order_id=\"ORD-1\""},
        {"empty order", [&] { return player().SendMsgOrderVerity(""); }, 178, "order_id=\"\""},
        {"shop sell", [&] { return player().SendMsgShopSell(0, 1, 2, 3, 4); }, -1, ""},
        {"buy physical", [&] { return player().SendMsgBuyPhysical(); }, -1, ""},
        {"strength", [&] { return player().SendMsgGetStrengh(); }, -1, ""},
        {"task complete", [&] { return player().SendMsgTaskOperate(0, 12); }, 162, "task_id=12"},
        {"task update", [&] { return player().SendMsgTaskOperate(1, 13); }, 160, "task_id=13"},
        {"task command 2", [&] { return player().SendMsgTaskOperate(2, 13); }, -1, ""},
        {"sign in", [&] { return player().SendMsgSignIn(0x101); }, 51, "kind=1"},
        {"sign-in info", [&] { return player().SendMsgGetSignInInfo(0); }, 53, "kind=0"},
        {"activities", [&] { return player().sendMsgCelebrateList(); }, 174, ""},
        {"activity done", [&] { return player().sendMsgCelebrateComplete(44); }, 176, "activity_id=44"},
        {"notices", [&] { return player().SendMsgCheckNew(); }, 164, ""},
        {"setting base", [&] { return player().SendMsgSystemSetting(0, 21, ""); }, 135, "base_id=21"},
        {"setting card back", [&] { return player().SendMsgSystemSetting(1, 22, ""); }, 137, "cardback_id=22"},
        {"setting command 2", [&] { return player().SendMsgSystemSetting(2, 0, "x"); }, -1, ""},
        {"setting dialogue", [&] { return player().SendMsgSystemSetting(3, 0x101, ""); }, 141,
         "group=1, dialogue_ids=[1, 2, 3, 4]"},
        {"setting command 4", [&] { return player().SendMsgSystemSetting(4, 0, "x"); }, -1, ""},
        {"setting role name", [&] { return player().SendMsgSystemSetting(5, 0, "\xC4\xE3"); }, 145,
         "role_name=\"\xE4\xBD\xA0\""},
        {"setting portrait", [&] { return player().SendMsgSystemSetting(6, 23, ""); }, 147, "portrait_id=23"},
        {"setting command 7", [&] { return player().SendMsgSystemSetting(7, 0, "x"); }, -1, ""},
        {"skill show", [&] { return player().SendMsgSettingSkillShow(8, true); }, 149, "skill_show_id=8, enabled=1"},
        {"guide", [&] { return player().sendMsgGuide(); }, 166, "guide_step=1, point_name=\"\""},
        {"guide point", [&] { return player().sendBeginnerGuidBuriedPoint("open_bag"); }, 166,
         "guide_step=2, point_name=\"open_bag\""},
        {"ladder page", [&] { return player().SendMsgLadder(1, 2); }, 49, "rank_kind=0, page=2"},
        {"win ladder", [&] { return player().SendMsgLadder(5, 0); }, 49, "rank_kind=1, page=0"},
        {"arena info", [&] { return player().SendMsgGetArenaInfo(); }, 67, ""},
        {"ticket", [&] { return player().SendMsgBuyTicket(0x10001, 2); }, 65, "value_1=1, value_2=2"},
        {"arena cards", [&] { return player().SendMsgArenaSelectCard(); }, 69, "base=4, sel_cards=[11, 12]"},
        {"arena skills", [&] { return player().SendMsgArenaSelectSkill(); }, 71, "sel_skills=[40, 41]"},
        {"arena give up", [&] { return player().SendMsgArenaGiveUP(); }, 73, ""},
        {"draft", [&] { return player().SendMsgDraftBull(); }, -1, ""},
        {"draft select", [&] { return player().SendMsgBullSelect(1, 2, 3, 4); }, -1, ""},
        {"draft reset", [&] { return player().SendMsgBullReset(); }, -1, ""},
        {"championship", [&] { return player().SendMsgGetChampionShipInfo(); }, 170, ""},
        {"championship give up", [&] { return player().SendMsgGiveupChampionShip(); }, 172, ""},
        {"match info", [&] { return player().SendMsgGetSgmatchInfo(0x11E); }, 180, "match_type=30"},
        {"match give up", [&] { return player().SendMsgGiveUpSgmatch(31); }, 183, "match_type=31"},
    };
    // Six dialogues are held when the dialogue row runs, yet it expects only 1 to 4, so the
    // request stops at four. They must be added before the loop, because the row reads them when
    // it sends.
    for (int id = 1; id <= 6; ++id) player().AddTemDialogue(id);
    std::vector<std::size_t> sent;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The row is found by its name, so rows can be added above it without breaking this. The
        // values set here also serve the "arena skills" row that follows.
        if (std::string(cases[i].name) == "arena cards") {  // the info request reset the hall
            CArenaHall& hall = player().GetArenaHall();
            // Only the low byte goes out as the base: 0x104 is sent as 4.
            hall.state = 0x104;
            hall.selectedCards = {11, 12};
            // An empty slot of -1 is skipped, so the skills request carries 40 and 41 and no gap.
            hall.selectedSkills[0] = -1;
            hall.selectedSkills[1] = 40;
            hall.selectedSkills[2] = 41;
        }
        EXPECT_EQ(cases[i].send(), cases[i].id < 0 ? 0 : 1) << cases[i].name;
        // Remembers which row each request belongs to. Rows that send nothing leave no request, so
        // row numbers and request numbers drift apart after the first of them.
        if (cases[i].id >= 0) sent.push_back(i);
    }
    // The task list empties the held list and reports 0 whether sent or not.
    player().PushTask(sTaskInfoList());
    EXPECT_EQ(player().SendMsgGetTaskList(), 0);
    EXPECT_EQ(player().GetTaskSize(), 0);
    // One more than the table sent, for the task list request.
    ASSERT_TRUE(until([&] { return server->requests().size() >= sent.size() + 1; }));
    auto got = server->requests();
    // The task list was sent last, so a request from a row that should stay silent would have come
    // in before it. That shows here as a wrong count or, on the next line, as a last id other than
    // 158.
    ASSERT_EQ(got.size(), sent.size() + 1);
    EXPECT_EQ(got.back().id, 158);
    EXPECT_EQ(got.back().fields, kSession);
    // Drops the task list request so that got and sent have the same length and index k means the
    // same request in both.
    got.pop_back();
    // The background requests report 0 and are sent.
    EXPECT_EQ(player().SendMsgSetBackGround(2, 31), 0);
    EXPECT_EQ(player().SendMsgGetBackGround(), 0);
    // Three beyond the table now: the task list at sent.size(), then the two background requests
    // right after it.
    ASSERT_TRUE(until([&] { return server->requests().size() >= sent.size() + 3; }));
    const auto more = server->requests();
    EXPECT_EQ(more[sent.size() + 1].fields, std::string(kSession) + ", group=2, background_id=31");
    EXPECT_EQ(more[sent.size() + 2].id, 199);
    for (std::size_t k = 0; k < sent.size(); ++k) {
        // Goes from the k-th request back to its row, passing over the rows that sent nothing.
        const auto& c = cases[sent[k]];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(got[k].id, c.id);
        EXPECT_EQ(got[k].fields, std::string(kSession) + (c.fields.empty() ? "" : ", ") + c.fields);
        ASSERT_GE(got[k].body.size(), 12u);
        EXPECT_EQ(got[k].body.substr(0, 12), std::string("\x08\x07\x06\x05\x04\x03\x02\x01\x0D\x0C\x0B\x0A", 12));
    }
    EXPECT_TRUE(server->problems().empty());
}

// Writes a list in the scenario's text form by calling item for 0 to n - 1. For n = 3 and item = 2
// * k the result is "[0, 2, 4]"; for n = 0 it is "[]".
std::string list(int n, const std::function<std::string(int)>& item) {
    std::string out = "[";
    for (int k = 0; k < n; ++k) out += (k ? ", " : "") + item(k);
    return out + "]";
}

// Guards against a handler reading past a full list or stopping short of
// it: the server sends every list at its capacity.
TEST_F(Wire, FullListsFromTheServerReachTheModel) {
    // The key holds the item kind 2 in its upper 16 bits and k in the lower ones, so the last item
    // has key 131072 + 1023 = 132095. Using k as the first info value lets the checks tell which
    // item was stored where.
    const std::string items = list(1024, [](int k) {
        return "{item_key=" + std::to_string((2 << 16) | k) + ", count=1, info_values=[" + std::to_string(k) + ", 7]}";
    });
    // Each deck lists 50 cards but only 25 different ids, each twice: deck 3 holds 300 to 324 and
    // then the same again. The handler has to merge them into counts.
    const std::string groups = list(10, [](int g) {
        return "{slot=" + std::to_string(g) + ", name=\"d" + std::to_string(g) +
               "\", items=" + list(50, [g](int k) { return std::to_string(100 * g + k % 25); }) + "}";
    });
    const std::string recommended =
        list(64, [](int k) { return "{group_id=" + std::to_string(k) + ", smile_count=3}"; });
    // The ids run 0, 2, 4 up to 126, while the groups run only to 63. Even groups are therefore
    // liked, and the ids from 64 up match no group.
    const std::string smiled = list(64, [](int k) { return std::to_string(2 * k); });
    // Each line is one rule, naming the request id to answer, the reply id and the reply's fields.
    // The three rules match the three requests sent below.
    auto server = serve("on 17 reply 18 result=0 item_kind=2 items=" + items + "\n" +
                        "on 19 reply 20 result=0 group_type=0 groups=" + groups + "\n" +
                        "on 201 reply 202 result=0 groups=" + recommended + " smiled_ids=" + smiled + "\n");
    ::testing::internal::CaptureStdout();
    player().SendMsgGetItemPack(2);
    cards().SendMsgGetCardGroup();
    cards().SendMsgGetRecommendCardGroupInfo();
    // Three requests at the server do not yet mean that their replies were handled, so the manager
    // must also have stopped waiting for answers before the model is read.
    const bool done = until([&] { return !net->IsWaitingAckMsg() && server->requests().size() == 3; });
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Checked only after the capture has ended: a failed ASSERT leaves the test at once, and gtest
    // allows just one stdout capture at a time, so an open one would break the next.
    ASSERT_TRUE(done);
    EXPECT_NE(out.find("REC [PktSC_Get_Item_Pack] result = 0"), std::string::npos);
    EXPECT_EQ(net->GetNetworkState(), NETWORK_STATE_CONNECTED);  // every reply had a handler
    EXPECT_EQ(cards().GetCardCount(2, 1), 1024);
    // Item 1023 was sent with the info values 1023 and 7; the first lands in time and the second
    // in extra. Reading the last item shows that the list was taken to its end.
    EXPECT_EQ(cards().GetCard(2, 1023)->time, 1023);
    EXPECT_EQ(cards().GetCard(2, 1023)->extra, 7);
    for (int g = 0; g < 10; ++g) {
        const CGroupInfo* deck = cards().GetCardGroupInfo(g);
        // Fifty entries merge into 25 cards. ASSERT is needed because the next line reads index
        // 24, the last of them.
        ASSERT_EQ(deck->cards.size(), 25u) << g;
        EXPECT_EQ(deck->cards[24].count, 2);
        EXPECT_EQ(deck->name, "d" + std::to_string(g));
    }
    // Ids 62 and 63 are the last two groups, one on each side of the rule: 62 is in the even list
    // of liked ids and 63 is not.
    EXPECT_EQ(cards().GetSmileRecommendCardGroupById(63)->liked, 0);
    EXPECT_EQ(cards().GetSmileRecommendCardGroupById(62)->liked, 1);
    // The pack raises one event for each item, not one for the whole reply.
    EXPECT_EQ(count(GED_GET_ITEM_PACK), 1024);
}

// Guards against the keep-alive going out without the player's identity.
TEST_F(Wire, KeepAliveAfterSixtyOneSecondsCarriesThePlayerId) {
    auto server = serve("");
    // Connects without sending a game request, so the first entry in the server's record can only
    // be the keep-alive.
    ASSERT_TRUE(net->Connect(false));
    // The connection has to stand before the clock is moved, so that the 61 seconds pass on a
    // connected manager.
    ASSERT_TRUE(until([&] { return net->GetNetworkState() == NETWORK_STATE_CONNECTED; }));
    // Moves engine time on in steps of one second without really waiting a minute.
    pump.run(61, 1.0);
    ASSERT_TRUE(until([&] { return !server->requests().empty(); }));
    const auto got = server->requests();
    EXPECT_EQ(got[0].name, "PktCS_Sync_Time");
    // rfind with position 0 tests for a prefix: the text must begin with the session, and the
    // request's own fields may follow.
    EXPECT_EQ(got[0].fields.rfind(kSession, 0), 0u) << got[0].fields;
    EXPECT_EQ(got[0].body.substr(0, 12), std::string("\x08\x07\x06\x05\x04\x03\x02\x01\x0D\x0C\x0B\x0A", 12));
}

// Guards against a login request carrying a session header, a wrong field
// or its secrets in the clear: each as the server decodes it, the account
// texts turned into UTF-8, and the trace lines without the secrets.
TEST_F(Wire, LoginRequestsAsTheServerDecodesThem) {
    auto server = serve("");
    CUserData& user = *CUserData::shared();
    // The login by key and the role creation take their account from here, so "uin-123" is
    // expected in both requests though neither call passes it. Login type 3 is used only by the
    // login by key.
    user.SetPassWd("pw-secret-77");
    user.SetUin("uin-123");
    user.SetServerLoginType(3);
    std::vector<std::string> log;
    // The sink writes into a local vector, so the old one has to be put back before that vector
    // goes away. No ASSERT stands in between, as it could leave the test with this sink still set.
    eng::LogSink old = eng::setLogSink([&](const std::string& line) { log.push_back(line); });
    // The calls are made in the order of the expected rows below, because the requests are matched
    // by position.
    player().SendMsgLogin(2, "\xC4\xE3", "session-text-9", "device-id-42", true);
    player().SendMsgLoginByKey();
    EXPECT_EQ(player::SendRegUser(1, "\xC4\xE3"), 1);
    EXPECT_EQ(player::SendCreateRole(4, "\xC4\xE3", 2), 1);
    EXPECT_EQ(player().SendMsgGetPlayerData(), 1);
    EXPECT_EQ(CPlayerData::SendMsgSyncTime(), 1);
    EXPECT_EQ(player().SendMsgLogout(), 1);
    eng::setLogSink(old);
    // The first four requests are made before a session exists and show no session text; the last
    // three consist of nothing else. The server prints *** for secret fields, so this table proves
    // that they are marked as secret, not what they contain.
    const struct {
        int id;
        std::string fields;
    } expected[] = {
        {4, "login_type=2, account=\"\xE4\xBD\xA0\", password=***, platform_session_key=***, device_id=***, "
            "channel_id=\"538639282\""},
        {6, "login_type=3, account=\"uin-123\", password=***, channel_id=\"538639282\""},
        {10, "login_type=1, account=\"\xE4\xBD\xA0\", password=***, channel_id=\"538639282\""},
        {12, "login_type=4, account=\"uin-123\", password=***, channel_id=\"538639282\", role_name=\"\xE4\xBD\xA0\", "
             "choice=2"},
        {14, kSession},
        {129, kSession},
        {8, kSession},
    };
    // Guards the loop below, which reads one recorded request for each expected row.
    ASSERT_TRUE(until([&] { return server->requests().size() >= std::size(expected); }));
    const auto got = server->requests();
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].id, expected[i].id);
        EXPECT_EQ(got[i].fields, expected[i].fields);
    }
    // The login bodies begin with the login type, not a session header.
    EXPECT_EQ(got[0].body.substr(0, 4), std::string("\x02\0\0\0", 4));
    // Only the sync is not awaited.
    EXPECT_EQ(net->WaitingCount(), std::size(expected) - 1);
    // The trace lines keep the account as it was passed in, in GBK bytes, although the wire
    // carries UTF-8. The device id is already masked in them.
    const std::vector<std::string> traces = {
        ">>>CPlayerData::SendMsgLogin>>> nLoginType=2, account=\xC4\xE3, deviceId=***",
        ">>>CPlayerData::SendMsgLoginByKey>>> nLoginType=3, account=uin-123",
        ">>>CScriptFunctionPlayerData::SendMsg_Reg>>> loginType=1, szName=\xC4\xE3",
        ">>>CScriptFunctionPlayerData::SendMsg_CreateRole>>> nLoginType=4, account=uin-123, szRoleName=\xC4\xE3, "
        "nChoice=2",
    };
    // Compares whole lines, so text added to a trace fails as well as text missing from it.
    for (const std::string& t : traces) EXPECT_NE(std::find(log.begin(), log.end(), t), log.end()) << t;
    // Goes through everything logged during the calls, not just the four expected lines, so a
    // secret printed from another place is found too.
    for (const std::string& line : log)
        for (const char* secret : {"pw-secret-77", "session-text-9", "device-id-42"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    // The filter knows all three secrets by now and replaces each one separately, leaving the
    // ordinary text around them as it was.
    EXPECT_EQ(eng::withoutSecrets("x device-id-42 pw-secret-77 session-text-9"), "x *** *** ***");
    // The user data is shared by the whole process; purging it keeps this account and password out
    // of the tests that follow.
    CUserData::purgeShared();
}

}  // namespace
}  // namespace playertest
