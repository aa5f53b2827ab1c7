// Which server messages the player model answers after start-up, and that
// every event the feature handlers queue is one of the standard table's,
// spelled as the table spells it.
#include <set>
#include <string_view>
#include <type_traits>

#include "core/base/game_event_table.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

using Coverage = PlayerTest;

// Guards against a reply left without a handler, which closes the
// connection: only the logout's reply may lack one, on purpose.
TEST_F(Coverage, OnlyTheLogoutReplyLacksAHandler) {
    InstallPlayerHandlers();
    const std::set<std::string> unhandled = {"Logout"};
    int handled = 0;
#define NET_MSG(id, dir, name, reply, resend, nowait, size, group)             \
    if (std::string_view(#dir) == "SC") {                                      \
        const std::string_view g(#group);                                      \
        const bool has = Pkt##dir##_##name::s_OpHandler != nullptr;            \
        handled += has;                                                        \
        EXPECT_EQ(!has, g == "login" && unhandled.count(#name) == 1) << #name; \
    }
#include "net/messages/message_list.def"
#undef NET_MSG
    EXPECT_EQ(static_cast<int>(InstalledReplyHandlers().size()), handled);
}

template <class Body>
auto setResult(Body& b, int r, int) -> decltype(b.result = r, void()) {
    b.result = r;
}
template <class Body>
void setResult(Body&, int, long) {}

// Every event name the feature replies may queue, as the standard table
// spells them (misspellings and the one without the usual prefix included).
const std::set<std::string> kFeatureEvents = {
    "GED_FRIEND_OP_RESULT",
    "GED_FRIEND_MESSAGE",
    "GED_FRIEND_CHALLENGE_RESULT",
    "GED_NOTIFY_FRIEND_CHALLENGE_INFO",
    "GED_RESPONSE_CHALLENGE_RESULT",
    "GED_FRIEND_CHALLENGE_ENQUEUE_RESULT",
    "GED_SHOW_MAIL",
    "GED_SHOW_NEW_MAIL",
    "GED_SEND_MAIL_SUCESS",
    "GED_DELETE_MAIL_SUCESS",
    "GED_UPDATE_RANKLIST",
    "GED_SHOW_ARENA_TICKET",
    "GET_ARENA_INFO_SUCCESS",
    "GED_SHOW_RAND_CARDS",
    "GED_ARENA_SKILL_END",
    "GED_ARENA_GIVEUP_SUCESS",
    "GED_SHOW_PROMPT",
    "GED_SHOW_ARENA_PRIZE",
    "GED_BUY_TICKET_SUCESS",
    "GED_SHOW_CHAMPIONSHIP",
    "GED_GIVEUP_RACE_SUCCESS",
    "GED_SHOP_RESULT",
    "GED_USEPROP_SUCCESS",
    "GED_PROP_RESULT",
    "GED_USE_GOLDHAND_SUCCESS",
    "GED_EXCHANGE_GIFT_RESULT",
    "GED_QVSDK_REQCHARGEORDER",
    "GED_TASK_REFRESH",
    "GED_GET_REWARD_SUCCESS",
    "GED_UPDATE_SIGNIN",
    "GED_SHOW_ACTIVITY",
    "GED_MAINNEW_SWITCH",
    "GED_SHOW_DAILY_UPDATE",
    "GED_SHOP_UPDATE",
    "GED_SETTING_ERROR",
    "GED_SETTING_SUCCESS",
};

// Guards against a handler queueing a neighbouring or misspelt event: every
// feature handler run with the results that raise events, each event id
// named through the standard table.
TEST_F(Coverage, FeatureEventsAreTheStandardTablesSpelling) {
    InstallPlayerHandlers();
    std::map<int, std::string> names;
    for (const sCommandStub& s : GetStandardCommandStub()) names[s.id] = s.name;
    std::set<std::string> seen;
    for (int result : {0, 1, 23}) {
        events.clear();
        ::testing::internal::CaptureStdout();
#define PLAYER_TEST_RUN(name)                   \
    {                                           \
        PktSC_##name m;                         \
        setResult(m.body, result, 0);           \
        PktSC_##name::s_OpHandler(&m, nullptr); \
    }
        PLAYER_FEATURE_REPLY_HANDLERS(PLAYER_TEST_RUN)
#define PLAYER_TEST_RUN_ROW(name, event, trace) PLAYER_TEST_RUN(name)
        PLAYER_EVENT_REPLIES(PLAYER_TEST_RUN_ROW)
#undef PLAYER_TEST_RUN_ROW
#undef PLAYER_TEST_RUN
        ::testing::internal::GetCapturedStdout();
        for (const Event& e : events) {
            ASSERT_EQ(names.count(e.id), 1u) << e.id;
            EXPECT_EQ(kFeatureEvents.count(names[e.id]), 1u) << names[e.id];
            seen.insert(names[e.id]);
        }
    }
    // Most of the list is reached from default messages; the rest need
    // fields the other tests set.
    EXPECT_GE(seen.size(), 28u);
    EXPECT_EQ(names[GED_SHOW_CHAMPIONSHIP], "GED_SHOW_CHAMPIONSHIP");
    EXPECT_EQ(names[GET_ARENA_INFO_SUCCESS], "GET_ARENA_INFO_SUCCESS");
}

}  // namespace
}  // namespace playertest

namespace playertest {
namespace {

// Guards against the login reset dropping what must survive an account
// switch, or keeping what belongs to the last session.
TEST_F(Coverage, ResetDataClearsTheFeatureSlicesAndKeepsTheRest) {
    CPlayerData& p = player();
    p.PushFriendData(FriendData{5, "f", {}});
    p.SetFriendTotalNumber(9);
    p.PushFirendMessage(FriendMessage{6, "m", "", 0, 0});
    p.SetMailInfoToMap(2, 1LL << 60, sMailData());
    p.PushTask(sTaskInfoList());
    p.SetDailyCount(4);
    p.SetSignin(1);
    p.PushDaily(sDailyInfo{3, {}});
    p.PushActivity(2, sActivity());
    p.SetShopBuyTimes(0, 7, 1);
    p.AddShopBuyBackInfo(2, 8);
    p.GetPVPRank().AddRankScoreToPage(0, CRankData());
    p.GetArenaHall().selectedCards.push_back(1);
    p.GetBullHall().myCards.push_back(1);
    p.AddChampionShipInfo(sChampionShip{4, 4, {}});
    sMatchBaseInfo base;
    base.matchType = 30;
    p.SetMatchBaseInfo(base);
    p.InitMatchRound(2);
    p.SetBackGroud(0, 3);
    p.AddTemDialogue(1);
    p.AddDialogueToGroup(0, 1);
    p.setBeginnerGuidFinish(4, false);
    p.sendBeginnerGuidBuriedPoint("x");

    p.ResetData();
    EXPECT_EQ(p.GetFriendTotalNumber(), 0);
    EXPECT_EQ(p.GetMailListCount(2), 0);
    EXPECT_EQ(p.GetTaskSize(), 0);
    EXPECT_EQ(p.GetDailyCount(), 0);
    EXPECT_EQ(p.GetSigninInfo(1)->signedToday, 0);
    EXPECT_TRUE(p.GetShopInfo(0)->goods.empty());
    EXPECT_EQ(p.GetShopBuyBackCount(2), 0);
    EXPECT_EQ(p.GetPVPRank().GetRankScorePage(0), nullptr);
    EXPECT_TRUE(p.GetArenaHall().selectedCards.empty());
    EXPECT_TRUE(p.GetBullHall().myCards.empty());
    EXPECT_EQ(p.GetChampionShipInfo().base1, 0);
    EXPECT_EQ(p.GetChampionShipInfo().stars[6].values[2], -1);
    EXPECT_EQ(p.GetMatchRoundCount(), 0);
    EXPECT_EQ(p.GetBackGroudIdByGroup(0), -1);
    EXPECT_EQ(p.GetDialogueSize(0), 0);
    EXPECT_EQ(p.getBeginnerGuidFinish(), 1);
    // Kept: friends and their messages, dailies, activities, the match base
    // and the guide counter.
    EXPECT_EQ(p.GetFriendNumber(), 1);
    EXPECT_EQ(p.GetFriendMessageNumber(), 1);
    EXPECT_EQ(p.GetDailySize(), 1);
    EXPECT_EQ(p.GetActivityCount(), 1);
    EXPECT_EQ(p.GetMatchBaseInfo().matchType, 30);
    EXPECT_EQ(p.GetGuideCounter(), 1);
}

}  // namespace
}  // namespace playertest
