// The ladder pages, the arena run and the draft hall's own rules.
#include "core/base/game_event_table.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

using Arena = PlayerTest;

// The seven values all differ, so a test can tell which of them was kept and in which slot.
XNetProto::RankListEntry entry(long long id, const std::string& name) {
    XNetProto::RankListEntry e;
    e.guid = id;
    e.name.copy_from(name.c_str());
    e.value_1 = 1;
    e.value_2 = 2;
    e.value_3 = 3;
    e.value_4 = 4;
    e.value_5 = 5;
    e.value_6 = 6;
    e.value_7 = 7;
    return e;
}

// Sends six replies through the handler and checks the pages afterwards. Only the four with kind 0
// and result 0 may leave a trace; id 9 marks the two that must not be stored.
TEST_F(Arena, LadderPagesRefillOnlyTheirPage) {
    CPVPRank& rank = player().GetPVPRank();
    PktSC_Ladder_Rank_List m;
    const std::string ascii70(70, 'n');
    std::string utf8;  // 21 three-byte characters then one more: byte 64 splits the 22nd
    for (int i = 0; i < 22; ++i) utf8 += "\xE4\xBD\xA0";
    const struct {
        const char* what;
        int kind;
        int result;
        unsigned page;
        std::vector<long long> ids;
    } replies[] = {
        {"page 0", 0, 0, 0, {1, 2}},
        {"page 1", 0, 0, 1, {3}},
        {"page 2", 0, 0, 2, {4, 5}},
        {"page 2 again", 0, 0, 2, {6}},
        {"win ranking is not kept", 1, 0, 0, {9}},
        {"refused", 0, 4, 1, {9}},
    };
    for (const auto& r : replies) {
        m.body.rank_kind = static_cast<std::uint8_t>(r.kind);
        m.body.result = r.result;
        m.body.page = r.page;
        m.body.entries.count = 0;
        // Id 6 carries the 70-letter name and id 3 the three-byte characters; both are longer than
        // the 64 bytes a name keeps.
        for (long long id : r.ids) m.body.entries.push_back(entry(id, id == 6 ? ascii70 : (id == 3 ? utf8 : "p")));
        // The own value follows the first id of each reply. The last accepted reply starts with 6,
        // so ownScore[6] must end as 6 and not as the 9 of the two replies after it.
        m.body.my_rank_7 = static_cast<int>(r.ids[0]);
        EXPECT_EQ(printed([&] { return PktSC_Ladder_Rank_ListOpHandler::handler(&m, nullptr); }), "") << r.what;
    }
    EXPECT_EQ(count(GED_UPDATE_RANKLIST), 4);
    EXPECT_EQ(events.back(), (Event{GED_UPDATE_RANKLIST, {"5", "0"}}));
    ASSERT_NE(rank.GetRankScorePage(2), nullptr);
    // The second reply for page 2 replaced entries 4 and 5 instead of adding to them, while pages
    // 0 and 1 kept theirs.
    ASSERT_EQ(rank.GetRankScorePage(2)->size(), 1u);
    EXPECT_EQ(rank.GetRankScorePage(0)->size(), 2u);
    EXPECT_EQ(rank.GetRankScorePage(1)->size(), 1u);
    EXPECT_EQ(rank.GetRankScoreData(2, 0)->name, ascii70.substr(0, 64));
    EXPECT_EQ(rank.GetRankScoreData(1, 0)->name, utf8.substr(0, 63));  // ends on a character
    const CRankData* d = rank.GetRankScoreDataByID(1);
    ASSERT_NE(d, nullptr);
    // Six of the seven values are kept: value_3 is left out and the later ones move down a slot.
    EXPECT_EQ(std::vector<int>(d->values, d->values + 6), (std::vector<int>{1, 2, 4, 5, 6, 7}));
    EXPECT_FALSE(d->flag);
    EXPECT_EQ(rank.ownScore[6], 6);
    // Page 0 holds two entries, so -1 and 2 are the first indexes outside it on either side. A
    // page that was not received answers null as well.
    EXPECT_EQ(rank.GetRankScoreData(0, -1), nullptr);
    EXPECT_EQ(rank.GetRankScoreData(0, 2), nullptr);
    EXPECT_EQ(rank.GetRankScorePage(3), nullptr);
    EXPECT_EQ(rank.GetRankWinPage(0), nullptr);
    EXPECT_EQ(rank.GetRankScoreDataByID(9), nullptr);
    // A cleared page stays present but empty, unlike page 3 above, which answers null.
    rank.ClearRankScoreInPage(0);
    ASSERT_NE(rank.GetRankScorePage(0), nullptr);
    EXPECT_TRUE(rank.GetRankScorePage(0)->empty());
}

// The parts of this test build on each other: the offers and counts left by the info replies are
// what the selection and award checks further down start from.
TEST_F(Arena, InfoRepliesRebuildTheRun) {
    const struct {
        const char* what;
        int result;
        int state;
        int offered;  // carried offers
        bool done;
        std::vector<Event> want;
    } cases[] = {
        {"state 6 ends the picking", 0, 6, 5, true, {{GET_ARENA_INFO_SUCCESS, {}}}},
        {"state 5 picks on; missing offers are -1", 0, 5, 2, false, {{GET_ARENA_INFO_SUCCESS, {}}}},
        {"no ticket", 23, 5, 2, false, {{GED_SHOW_ARENA_TICKET, {}}}},
        {"refused", 4, 5, 2, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        PktSC_Arena_Info m;
        m.body.result = c.result;
        m.body.base = static_cast<std::uint8_t>(c.state);
        m.body.win_count = -2;
        m.body.lose_count = 3;
        for (int i = 0; i < 5; ++i) m.body.rand_cards.items[i] = 90 + i;  // stale beyond the count
        m.body.rand_cards.count = static_cast<std::uint16_t>(c.offered);
        m.body.sel_cards.push_back(11);
        m.body.sel_cards.push_back(12);
        m.body.skill_group_type = 2;
        m.body.sel_skills.push_back(40);
        const std::string out = printed([&] { return PktSC_Arena_InfoOpHandler::handler(&m, nullptr); });
        EXPECT_EQ(events, c.want);
        // A refused reply is checked for its events only; the hall still holds the run from an
        // earlier row.
        if (c.result != 0) continue;
        EXPECT_EQ(out, "REC [PktSC_Arena_Info] result = 0\nREC [PktSC_Arena_Info] m_nWinCount = -2,m_nLoseCount = 3\n");
        const CArenaHall& hall = player().GetArenaHall();
        EXPECT_EQ(hall.pickingDone, c.done);
        EXPECT_EQ(hall.state, c.state);
        EXPECT_EQ(hall.m_nWinCount, -2);
        EXPECT_EQ(hall.offeredCards[1], 91);
        // With 2 offers carried, slots 0 and 1 are 90 and 91 and slot 4 must be -1, although the
        // message still has 94 lying there. With 5 carried, 94 is valid.
        EXPECT_EQ(hall.offeredCards[4], c.offered == 5 ? 94 : -1);
        EXPECT_EQ(hall.selectedCards, (std::vector<int>{11, 12}));
        EXPECT_EQ(std::vector<int>(hall.selectedSkills, hall.selectedSkills + 3), (std::vector<int>{40, -1, -1}));
    }

    // Offers: no_offer ends the picking silently; otherwise the carried ones.
    events.clear();
    // The hall still has offers 90 and 91 from the state 5 row. One carried offer overwrites slot
    // 0 with 70 and leaves 91 in slot 1, so this reply does not clear the slots it does not
    // mention.
    PktSC_Arena_Select_Cards pick;
    pick.body.result = 0;
    pick.body.no_offer = 0;
    pick.body.rand_cards.push_back(70);
    printed([&] { return PktSC_Arena_Select_CardsOpHandler::handler(&pick, nullptr); });
    EXPECT_EQ(player().GetArenaHall().offeredCards[0], 70);
    EXPECT_EQ(player().GetArenaHall().offeredCards[1], 91);
    EXPECT_EQ(events, (std::vector<Event>{{GED_SHOW_RAND_CARDS, {}}}));
    events.clear();
    // The message still carries card 70, yet the flag wins: all offers become -1 and no event is
    // raised.
    pick.body.no_offer = 1;
    printed([&] { return PktSC_Arena_Select_CardsOpHandler::handler(&pick, nullptr); });
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(player().GetArenaHall().pickingDone);
    for (int c : player().GetArenaHall().offeredCards) EXPECT_EQ(c, -1);

    // Kind 1 turns the event's second argument to 1, kind 2 to 0. A refused award still prints its
    // line but raises nothing.
    const struct {
        int kind;
        int result;
        std::vector<Event> want;
    } awards[] = {
        {2, 0, {{GED_SHOW_ARENA_PRIZE, {"7", "0"}}}},
        {1, 0, {{GED_SHOW_ARENA_PRIZE, {"7", "1"}}}},
        {2, 5, {}},
    };
    for (const auto& a : awards) {
        events.clear();
        PktSC_Arena_Award m;
        m.body.result = a.result;
        m.body.award_kind = static_cast<std::int8_t>(a.kind);
        m.body.wincount = 7;
        EXPECT_EQ(printed([&] { return PktSC_Arena_AwardOpHandler::handler(&m, nullptr); }),
                  "REC [PktSC_Arena_Award] result = " + std::to_string(a.result) + ",wincount = 7,\n");
        EXPECT_EQ(events, a.want);
    }
    EXPECT_TRUE(player().GetArenaHall().selectedCards.empty());
    EXPECT_EQ(player().GetArenaHall().m_nLoseCount, 3);  // the counts survive a reset

    events.clear();
    PktSC_Arena_Giveup give;
    give.body.result = 1;
    printed([&] { return PktSC_Arena_GiveupOpHandler::handler(&give, nullptr); });
    EXPECT_EQ(events, (std::vector<Event>{{GED_SHOW_PROMPT, {"GiveUPArenaFail"}}}));
}

TEST_F(Arena, DraftHallTurnsAndSteps) {
    CBullHall& hall = player().GetBullHall();
    const struct {
        int boss;
        int turn;
    } turns[] = {{0, 0}, {5, 0}, {6, 1}, {10, 1}, {11, 2}, {15, 2}};
    // A turn covers five boss cards, and a full five still belongs to the turn it completes: 5
    // cards give turn 0, the sixth opens turn 1, and the eleventh turn 2.
    for (const auto& t : turns) {
        hall.bossCards.assign(t.boss, 1);
        hall.TryToNextTurn();
        EXPECT_EQ(hall.turn, t.turn) << t.boss;
    }
    // With 15 cards on both sides the turn is over; one boss card more and it is open again.
    hall.myCards.assign(15, 1);
    hall.bossCards.assign(15, 1);
    EXPECT_TRUE(hall.IsTurnEnd());
    hall.bossCards.assign(16, 1);
    EXPECT_FALSE(hall.IsTurnEnd());
    const struct {
        int n;
        int step;
    } steps[] = {{3, 5}, {0, 1}, {10, 1}, {9, 2}, {4, 4}};
    // The counts go down as well as up, so each step has to come from the given number and not
    // from the step before: 3 gives 5, then 0 gives 1.
    for (const auto& s : steps) {
        hall.RebuildData(s.n);
        EXPECT_EQ(hall.step, s.step) << s.n;
    }
    // The turn is still 2 from the last row of the turn table, so the cards come from pools[2].
    // Index 2 is past its two cards and answers -1, as does a turn of 3 for any index tried here.
    hall.pools[2] = {7, 8};
    EXPECT_EQ(hall.GetCurTurnCard(1), 8);
    EXPECT_EQ(hall.GetCurTurnCard(2), -1);
    hall.turn = 3;
    EXPECT_EQ(hall.GetCurTurnCard(0), -1);
    hall.ResetBullHall();
    EXPECT_EQ(hall.step, 4);
    EXPECT_TRUE(hall.secondFlag);
    EXPECT_EQ(hall.mySkills[0], -1);
}

}  // namespace
}  // namespace playertest
