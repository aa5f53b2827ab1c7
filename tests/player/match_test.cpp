// The championship record and the single-elimination match rounds.
#include "core/base/game_event_table.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

using Match = PlayerTest;

// The id is the guid that pairings refer to, so tests link a side to a player by passing the same
// number here.
XNetProto::SgmatchPlayer matchPlayer(long long id, const char* name) {
    XNetProto::SgmatchPlayer p;
    p.guid = id;
    p.name.copy_from(name);
    p.value = static_cast<int>(id) * 10;
    return p;
}

// Guards against rounds being stored in arrival order instead of under their own number. Three
// received rounds give slots 0 to 2, so with numbers 1, 2, 3 slot 0 stays empty and round 3 has no
// slot to go to.
TEST_F(Match, RoundsAreFiledByTheirNumber) {
    player().SetPlayerId(2);
    const struct {
        const char* what;
        std::vector<int> numbers;
        std::vector<int> want;  // pairings per round
    } cases[] = {
        {"numbered 0 to 2", {0, 1, 2}, {1, 1, 1}},
        {"numbered 1 to 3: round 3 dropped", {1, 2, 3}, {0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PktSC_Sgmatch_Info m;
        m.body.result = 0;
        m.body.match_type = 30;
        // Needs more than 32 bits, so a narrowing copy would fail the check on valueE below.
        m.body.info_e = 1LL << 40;
        m.body.players.push_back(matchPlayer(1, "a"));
        m.body.players.push_back(matchPlayer(2, "me"));
        // Repeats guid 1 under another name to settle which entry a pairing resolves to.
        m.body.players.push_back(matchPlayer(1, "a-again"));
        for (int n : c.numbers) {
            XNetProto::SgmatchRound r;
            r.round = static_cast<std::uint16_t>(n);
            r.pairs.push_back(XNetProto::SgmatchPair());
            r.pairs[0].guid_1 = 1;
            r.pairs[0].guid_2 = 2;
            // With outcome 1 the second side ends up marked and the first does not, as checked
            // after the loop.
            r.pairs[0].outcome = 1;
            m.body.records.rounds.push_back(r);
        }
        EXPECT_EQ(printed([&] { return PktSC_Sgmatch_InfoOpHandler::handler(&m, nullptr); }),
                  "REC [PktSC_Sgmatch_Info] result = 0\n");
        ASSERT_EQ(player().GetMatchRoundCount(), 3);
        // A wanted 1 asks for pairing 0 and expects it to exist; a wanted 0 asks for index -1 and
        // expects null.
        for (int r = 0; r < 3; ++r) EXPECT_EQ(player().GetMatchInfo(r, c.want[r] - 1) != nullptr, c.want[r] > 0) << r;
        EXPECT_EQ(player().GetMatchBaseInfo().valueE, 1LL << 40);
    }
    // Reads what the last case left in the model; slot 1 is filled in both cases.
    const sMatchInfoEachRound* p = player().GetMatchInfo(1, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->side1.name, "a-again");  // the last player with the id
    EXPECT_FALSE(p->side1.marked);
    EXPECT_TRUE(p->side2.marked);
    EXPECT_TRUE(p->side2.isPlayer);
    EXPECT_EQ(player().GetMatchInfo(0, -1), nullptr);
    EXPECT_TRUE(events.empty());

    // A missing first player: an empty side, never marked.
    PktSC_Sgmatch_Info m;
    m.body.result = 0;
    m.body.match_type = 20;
    m.body.players.push_back(matchPlayer(2, "me"));
    XNetProto::SgmatchRound r;
    r.round = 0;
    r.pairs.push_back(XNetProto::SgmatchPair());
    // No player in the list has guid 9, so side 1 cannot be resolved, while guid 2 still can.
    r.pairs[0].guid_1 = 9;
    r.pairs[0].guid_2 = 2;
    r.pairs[0].outcome = 2;
    m.body.records.rounds.push_back(r);
    printed([&] { return PktSC_Sgmatch_InfoOpHandler::handler(&m, nullptr); });
    p = player().GetMatchInfo(0, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->side1.id, 0);
    EXPECT_EQ(p->side1.name, "");
    EXPECT_FALSE(p->side1.marked);
    EXPECT_FALSE(p->side2.marked);

    // Unknown type or refusal: nothing changes.
    for (int type : {21, 30}) {
        m.body.match_type = static_cast<std::int8_t>(type);
        // Type 21 arrives with result 0, so only the type can reject it; type 30 was accepted
        // above, so only result 3 can.
        m.body.result = type == 30 ? 3 : 0;
        // An empty round list makes a wrongly applied reply visible: the round count would no
        // longer be the 1 left by the type 20 reply.
        m.body.records.rounds.count = 0;
        printed([&] { return PktSC_Sgmatch_InfoOpHandler::handler(&m, nullptr); });
        EXPECT_EQ(player().GetMatchRoundCount(), 1);
        EXPECT_EQ(player().GetMatchBaseInfo().matchType, 20);
    }
}

// Covers the mapping of wire stars to the stored record, the refusal path, and the argument lists
// of the events that three related replies raise.
TEST_F(Match, ChampionshipStarsAndPrizeShapes) {
    PktSC_Tournament t;
    t.body.result = 0;
    t.body.base_1 = 11;
    t.body.base_2 = 12;
    for (int i = 0; i < 3; ++i) {
        XNetProto::TournamentStar s;
        s.value_1 = i;
        s.value_2 = 100;
        s.value_3 = 3;
        s.value_4 = 4;
        s.value_5 = 5;
        s.value_6 = 6;
        s.value_7 = 7;
        t.body.stars.push_back(s);
    }
    // Writes into the list's storage without raising its count of 3, so a handler that ignores the
    // count would copy 55 into star 3 instead of leaving its six values at -1.
    t.body.stars.items[3].value_1 = 55;  // stale beyond the count
    EXPECT_EQ(printed([&] { return PktSC_TournamentOpHandler::handler(&t, nullptr); }), "");
    const sChampionShip& c = player().GetChampionShipInfo();
    EXPECT_EQ(c.base1, 11);
    EXPECT_EQ(c.base2, 12);
    // The stored order differs from the wire order: value_5 comes second, and value_2, set to 100,
    // is not among the six.
    EXPECT_EQ(std::vector<int>(c.stars[2].values, c.stars[2].values + 6), (std::vector<int>{2, 5, 3, 4, 6, 7}));
    for (int i = 3; i < 7; ++i)
        EXPECT_EQ(std::vector<int>(c.stars[i].values, c.stars[i].values + 6), std::vector<int>(6, -1)) << i;
    EXPECT_EQ(events, (std::vector<Event>{{GED_SHOW_CHAMPIONSHIP, {"2", "0"}}}));

    // A refused reply keeps the record and still tells the window.
    events.clear();
    t.body.result = 8;
    // Differs from the stored 11, so applying the refused reply would show.
    t.body.base_1 = 99;
    printed([&] { return PktSC_TournamentOpHandler::handler(&t, nullptr); });
    EXPECT_EQ(player().GetChampionShipInfo().base1, 11);
    EXPECT_EQ(events, (std::vector<Event>{{GED_SHOW_CHAMPIONSHIP, {"2", "8"}}}));

    // The two prize events share one id and differ in their win count, second argument and closing
    // text, so the whole lists are compared.
    events.clear();
    PktSC_Tournament_Surrender s;
    s.body.result = 0;
    s.body.wincount = 5;
    printed([&] { return PktSC_Tournament_SurrenderOpHandler::handler(&s, nullptr); });
    PktSC_Sgmatch_Reward r;
    r.body.result = 0;
    r.body.wincount = 4;
    printed([&] { return PktSC_Sgmatch_RewardOpHandler::handler(&r, nullptr); });
    PktSC_Sgmatch_Giveup g;
    g.body.result = 0;
    g.body.match_type = 31;
    // 2^53 + 1 is the first positive integer a double cannot hold; passing through one would turn
    // the final 3 of the event's text into a 2.
    g.body.ref_id = (1LL << 53) + 1;
    printed([&] { return PktSC_Sgmatch_GiveupOpHandler::handler(&g, nullptr); });
    EXPECT_EQ(events, (std::vector<Event>{{GED_SHOW_ARENA_PRIZE, {"5", "0", "0", "0", "0", "0", "tournament"}},
                                          {GED_SHOW_ARENA_PRIZE, {"4", "1", "0", "0", "0", "0", "sgmatch"}},
                                          {GED_GIVEUP_RACE_SUCCESS, {"31", "9007199254740993"}}}));
}

}  // namespace
}  // namespace playertest
