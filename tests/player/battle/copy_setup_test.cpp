// The local dungeon battle set-up against the real engine: from "copy" and
// "copyplan" rows and the player's decks, the camps' pool, hand, graveyard,
// field, skills, computer settings, round configuration, points, surrender
// rule and skins; and the start, stop and give-up replies.
#include <gtest/gtest.h>

#include <algorithm>

#include "combat/combat.h"
#include "combat/random_source.h"
#include "core/base/game_event_table.h"
#include "core/states/game_state_manager.h"
#include "core/states/game_states.h"
#include "engine/base/main_queue.h"
#include "tests/combat/support/combat_fixture.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

using namespace battle;

// Builds one tab-separated table line in column order. A column absent from the map becomes "0",
// so a cell meant to be empty has to be passed as "", and a key at or past the column count is
// dropped without notice. For example, row(3, {{1, "5"}}) gives the cells 0, 5, 0.
std::string row(int columns, const std::map<int, std::string>& cells) {
    std::string out;
    for (int c = 0; c < columns; ++c) {
        auto it = cells.find(c);
        out += (c ? "\t" : "") + (it == cells.end() ? std::string("0") : it->second);
    }
    return out + "\n";
}

// Builds the type line that goes before the rows: the listed columns are STRING and the others
// INT. The column count must match the one given to row(). Text columns also need an explicit cell
// in the rows, because the filler "0" would be read as a text holding a zero, not as an empty
// list.
std::string header(int columns, const std::vector<int>& texts) {
    std::string out;
    for (int c = 0; c < columns; ++c)
        out += std::string(c ? "\t" : "") + (std::count(texts.begin(), texts.end(), c) ? "STRING" : "INT");
    return out + "\n";
}

// Each test gets the same three copies and their plans, and then either calls the player's set-up
// methods or feeds a reply to its handler, reading the result from the shared battle instance.
// That instance, its type and the random source are globals, so they must be put back between
// battles and at the end.
class CopySetup : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        CGameTableManager::purgeShared();  // this fixture's own "itemskill"
        // Cell 25 names the plan of the computer (camp 1) and cell 26 that of the player (camp 0).
        // Copy 1 therefore uses plan 200 against plan 100, and copy 3 uses plan 201 against plan
        // 101.
        table("copy", header(27, {}) + row(27, {{0, "1"}, {25, "200"}, {26, "100"}}) +  // both plans
                          row(27, {{0, "2"}, {25, "999"}, {26, "999"}}) +               // no plan rows
                          row(27, {{0, "3"}, {25, "201"}, {26, "101"}}));
        const std::vector<int> texts = {3, 5, 6, 17, 18, 20, 21, 27};
        // How the cells land in a camp: 7 to 12 are field places 1 to 6, 14 to 16 the skills, 23
        // the hp, 24 the sp, 25 the low half of skin2 and 26 the round configuration. The two full
        // plans differ in cells 24 to 27, so a camp filled from the wrong plan shows up in the
        // checks.
        table("copyplan", header(28, texts) +
                              // the player's plan: fixed pool 3|5|5, a hand, a graveyard, field 1 and 6
                              row(28, {{0, "100"},
                                       {3, "3|5|5"},
                                       {5, "7|8"},
                                       {6, "9"},
                                       {7, "11"},
                                       {12, "16"},
                                       {14, "61"},
                                       {15, "1"},
                                       {16, "76"},
                                       {17, ""},
                                       {18, ""},
                                       {20, ""},
                                       {21, ""},
                                       {23, "65561"},
                                       {24, "7"},
                                       {25, "12"},
                                       {26, "2"},
                                       {27, "4"}}) +
                              // the computer: shuffled pool, computer settings, surrender 4|2
                              row(28, {{0, "200"},
                                       {3, "1|2|3|4"},
                                       {4, "1"},
                                       {5, ""},
                                       {6, ""},
                                       {14, "1"},
                                       {17, "1|2"},
                                       {18, "3"},
                                       {19, "1"},
                                       {20, "61|76"},
                                       {21, "76"},
                                       {23, "25"},
                                       {24, "9"},
                                       {25, "13"},
                                       {26, "1"},
                                       {27, "4|2"}}) +
                              // the player's own deck and skill group
                              row(28, {{0, "101"},
                                       {2, "1"},
                                       {13, "1"},
                                       {3, ""},
                                       {5, ""},
                                       {6, ""},
                                       {17, ""},
                                       {18, ""},
                                       {20, ""},
                                       {21, ""},
                                       {26, "1"},
                                       {27, ""}}) +
                              row(28, {{0, "201"},
                                       {3, ""},
                                       {5, ""},
                                       {6, ""},
                                       {17, ""},
                                       {18, ""},
                                       {20, ""},
                                       {21, ""},
                                       {26, "1"},
                                       {27, ""}}));
        // Links a skill card (cell 0) to the skill it brings into battle (cell 13): card 11 gives
        // skill 61 and card 12 gives skill 76. Cell 2 is the number whose background is looked up
        // for the card.
        table("itemskill",
              header(14, {}) + row(14, {{0, "11"}, {2, "1"}, {13, "61"}}) + row(14, {{0, "12"}, {2, "2"}, {13, "76"}}));
        table("item_skill_show", header(6, {}) + row(6, {{0, "3"}, {5, "44"}}));
        player().SetPlayerData(PLAYER_DATA_SKIN, 321);
        combat::s_type = 0;
    }
    // The random source goes first because the tests install pointers to local objects, which are
    // gone by now, and nothing below may draw from them. current() is used instead of instance()
    // so that a test without a battle does not get one created here just to be ended.
    void TearDown() override {
        set_random_source(nullptr);
        if (combat* b = combat::current()) b->term();
        combat::s_type = -1;
        CGameStateManager::purgeShared();
        eng::MainQueue::shared().clear();
        PlayerTest::TearDown();
    }
    combat& battle() { return *combat::instance(); }
    // Measures how many cards a round configuration deals in round 1, using a throwaway battle, so
    // the tests need no fixed numbers from the tables. Call it before setting up the battle under
    // test: it works on the same shared instance and ends it. The type is set back to 0 afterwards
    // for the next instance.
    int dealNum(int config) {
        combat* probe = combat::instance();
        probe->init_round_config(1, config);
        const int n = probe->get_deal_num(1, 1);
        probe->term();
        combat::s_type = 0;
        return n;
    }
    // Puts cards into a deck slot from pairs of card id and number of copies; {9, 3} is one entry
    // that stands for three cards of the pool.
    void deck(int slot, std::vector<std::pair<int, int>> cards) {
        for (auto [id, count] : cards) cards_().AddCardIntoGroup(slot, sCardInfo{id, count, 0, 0});
    }
    // Gives deck() a way to the base fixture's cards(), which its own parameter named cards hides.
    CPlayerCardData& cards_() { return cards(); }

    // As a member it is built before SetUp and destroyed after TearDown, so the battle tables are
    // still in place when TearDown ends the battle.
    fixture::store_scope store{fixture::combat_tables::minimal_local_battle()};
};

TEST_F(CopySetup, PlanRowsFillBothCamps) {
    // The two configurations must deal different numbers, or the later checks could not tell
    // whether the camps had swapped theirs.
    const int deal1 = dealNum(1), deal2 = dealNum(2);
    ASSERT_NE(deal1, deal2);
    // A key is the draw times 100 plus the card's index in the list. All four draws go to the
    // computer's pool of 1, 2, 3, 4, as the player's fixed pool takes none.
    scripted_random draws({30, 10, 20, 10});  // keys 3000, 1001, 2002, 1003
    set_random_source(&draws);
    // The first argument packs the skill group into the high 16 bits and the deck slot into the
    // low 16; the second is the copy id. Here the choice is 0 because plan 100 brings its own
    // cards.
    player().InitCopyCard(0, 1);
    combat& b = battle();
    EXPECT_EQ(player().GetCurrentCopyId(), 1);
    EXPECT_EQ(b.host_camp(), 0);
    const competitor& me = b.get_competitor(0);
    const competitor& ai = b.get_competitor(1);
    EXPECT_EQ(me.pool_card_ids, (std::vector<int32_t>{3, 5, 5}));  // list order, no shuffle
    EXPECT_EQ(me.hand_card_ids, (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(me.grave_card_ids, (std::vector<int32_t>{9}));
    EXPECT_EQ(me.field_card_ids[1], 11);
    EXPECT_EQ(me.field_card_ids[6], 16);
    EXPECT_EQ(me.cmd_skill_ids, (std::vector<int32_t>{61, 1, 76}));
    EXPECT_EQ(me.cmd_skill_levels, (std::vector<int32_t>{-1, -1, -1}));
    EXPECT_EQ(me.hp, 25);  // 65561 taken as 16 bits
    EXPECT_EQ(me.sp, 7);
    EXPECT_EQ(me.skin1, 321);
    EXPECT_EQ(me.skin2, (5 << 16) + 12);
    EXPECT_EQ(b.get_deal_num(0, 1), deal2);

    // Sorted, the keys are 1001, 1003, 2002 and 3000. Their last digits are the indexes 1, 3, 2
    // and 0, which pick the cards 2, 4, 3 and 1.
    EXPECT_EQ(ai.pool_card_ids, (std::vector<int32_t>{2, 4, 3, 1}));  // by key
    // The plan row sets just the first skill cell. The other two hold the filler 0 and are kept as
    // zeros, so the list still has three places.
    EXPECT_EQ(ai.cmd_skill_ids, (std::vector<int32_t>{1, 0, 0}));
    EXPECT_EQ(b.ai_deploy(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(b.ai_deployfix(), (std::vector<int32_t>{3}));
    EXPECT_EQ(b.ai_skill(), (std::vector<int32_t>{61, 76}));
    EXPECT_EQ(b.ai_skill_fix(), (std::vector<int32_t>{76}));
    EXPECT_TRUE(b.is_ai_delay());
    EXPECT_EQ(ai.hp, 25);
    EXPECT_EQ(ai.skin1, (3 << 16) + 1);
    EXPECT_EQ(ai.skin2, (5 << 16) + 13);
    EXPECT_EQ(b.get_deal_num(1, 1), deal1);

    // Surrender: one number sets no rule (the player), 4|2 sets round 4, state 2.
    b.set_round(4);
    b.set_current_state(2, 0);
    EXPECT_TRUE(b.test_auto_surrender(1));
    EXPECT_FALSE(b.test_auto_surrender(0));
}

// Guards against a shuffle losing copies: equal keys keep every copy, in
// their index order, and the same draws give the same order.
TEST_F(CopySetup, SeededShufflesLoseNoCard) {
    // The entries expand to 9, 9, 9, 4 at indexes 0 to 3, and the four draws of a case are matched
    // to them in that order. Copy 3's computer plan has an empty pool and uses up no draw.
    deck(2, {{9, 3}, {4, 1}});
    auto* group = cards_().AddSkillGroup(1);
    group->cards.push_back(sCardInfo{11, 1, 0, 0});
    group->cards.push_back(sCardInfo{12, 1, 0, 0});
    group->cards.push_back(sCardInfo{99, 1, 0, 0});  // no itemskill row: skipped
    // With the draws 0, 9, 0, 0 the keys are 0, 901, 2 and 3, so the second 9 moves to the end and
    // the pool reads 9, 9, 4, 9. With 3, 2, 1, 0 they are 300, 201, 102 and 3, which brings the 4
    // to the front.
    const struct {
        std::vector<long> draws;
        std::vector<int32_t> pool;
    } cases[] = {
        {{0}, {9, 9, 9, 4}},  // every key of an entry equal: all copies stay
        {{5, 5, 5, 0}, {4, 9, 9, 9}},
        {{3, 2, 1, 0}, {4, 9, 9, 9}},
        {{0, 9, 0, 0}, {9, 9, 4, 9}},
    };
    for (const auto& c : cases) {
        scripted_random draws(c.draws);
        set_random_source(&draws);
        // Skill group 1 in the high half, deck slot 2 in the low half, matching what was filled
        // above.
        player().InitCopyCard((1 << 16) | 2, 3);
        const competitor& me = battle().get_competitor(0);
        EXPECT_EQ(me.pool_card_ids, c.pool);
        EXPECT_EQ(me.cmd_skill_ids, (std::vector<int32_t>{61, 76}));
        // Ends this case's battle, so the next case is set up in a new one and not on top of these
        // pools and skills.
        battle().term();
        combat::s_type = 0;
    }
}

TEST_F(CopySetup, SkillShowsAndBackgrounds) {
    auto* group = cards_().AddSkillGroup(1);
    group->cards.push_back(sCardInfo{12, 1, 0, 0});
    EXPECT_EQ(player().GetMyStageIdBySkillGroup(10), 0);
    EXPECT_EQ(player().GetMyStageIdBySkillGroup(4), 0);  // unknown group
    // The group's first card is 12, whose "itemskill" row has 2 in cell 2, so the stage is
    // background 2.
    EXPECT_EQ(player().GetMyStageIdBySkillGroup(1), player().GetBackgroundId(2));
    cards_().AddSkillGroup(2);
    EXPECT_EQ(player().GetMyStageIdBySkillGroup(2), 0);  // empty: first skill 0, no row
    // The skill step is called by itself here, without InitCopyCard, so the test sets the host
    // camp that the step fills.
    battle().host_camp(0);
    player().InitCopyCardPlan_SelfCmdSill(1);
    EXPECT_EQ(battle().get_competitor(0).cmd_skill_levels, (std::vector<int32_t>{-1}));  // no show chosen
}

// A copy whose plans have no rows: the player fights with the chosen deck and
// skill group, the computer with nothing (and a log line), both on round
// configuration 1.
TEST_F(CopySetup, MissingPlanRows) {
    const int deal1 = dealNum(1);
    deck(0, {{9, 2}});
    player().InitCopyCard(0, 2);
    const competitor& me = battle().get_competitor(0);
    const competitor& ai = battle().get_competitor(1);
    EXPECT_EQ(me.pool_card_ids.size(), 2u);
    EXPECT_TRUE(ai.pool_card_ids.empty());
    EXPECT_TRUE(ai.cmd_skill_ids.empty());
    EXPECT_EQ(battle().get_deal_num(1, 1), deal1);
    EXPECT_EQ(battle().get_deal_num(0, 1), deal1);
    EXPECT_EQ(me.skin2, 0);  // no plan, no skill group: stage 0

    // No copy row: only the copy id is kept.
    battle().term();
    combat::s_type = 0;
    player().InitCopyCard(0, 77);
    EXPECT_EQ(player().GetCurrentCopyId(), 77);
    // Deck slot 0 still holds two cards from above, so an empty pool shows that the set-up stopped
    // before reaching the decks.
    EXPECT_TRUE(battle().get_competitor(0).pool_card_ids.empty());
}

TEST_F(CopySetup, StartStopAndGiveUpReplies) {
    // Runs a start reply for copy 1 through its handler and returns the text it printed. It does
    // not clear the events, so those of the three refusals below add up in one list.
    auto start = [this](int result) {
        PktSC_Copy_Start m;
        m.body.result = result;
        m.body.copy_id = 1;
        m.body.card_group = 0;
        return printed([&] { return PktSC_Copy_StartOpHandler::handler(&m, nullptr); });
    };
    // Starts from no battle type, so that the 0 found after the accepted reply must come from the
    // handler.
    combat::s_type = -1;
    start(7);
    EXPECT_EQ(combat::current(), nullptr);
    EXPECT_NE(CGameStateManager::SharedManager()->GetCurrentStateType(), GAME_STATE_COMBAT);
    start(2);
    start(1);
    EXPECT_EQ(events, (std::vector<Event>{{GED_SHOW_PROMPT, {"CopyMaxDailyCount"}},
                                          {GED_SHOW_PROMPT, {"InvalidCardGroup"}},
                                          {GED_ENQUEUE_FAIL, {}}}));
    EXPECT_EQ(start(0), "REC [PktSC_Copy_Start] result = 0\n");
    ASSERT_NE(combat::current(), nullptr);
    EXPECT_EQ(combat::s_type, 0);
    EXPECT_EQ(player().GetCurrentCopyId(), 1);
    EXPECT_EQ(CGameStateManager::SharedManager()->GetCurrentStateType(), GAME_STATE_COMBAT);

    // Clears the events and runs a stop reply whose award has nine item keys, one more than the
    // award data keeps, and no item counts. The checks expect 8 items and a count of 0.
    auto stop = [this](int result, int levelup) {
        events.clear();
        PktSC_Copy_Stop m;
        m.body.outcome = 0;
        m.body.result = result;
        m.body.award.base_2 = 8;
        m.body.award.levelup = levelup;
        for (int k = 0; k < 9; ++k) m.body.award.item_keys.push_back(k);
        return printed([&] { return PktSC_Copy_StopOpHandler::handler(&m, nullptr); });
    };
    stop(0, 0);
    EXPECT_EQ(events, (std::vector<Event>{{GED_COPY_COMBAT_RES, {"1"}}}));
    EXPECT_EQ(player().GetAwardData().base[1], 8);
    EXPECT_EQ(player().GetAwardData().number, 8);
    EXPECT_EQ(player().GetAwardData().counts[0], 0);
    stop(0, 1);
    // The level-up event has to be queued ahead of the combat result.
    EXPECT_EQ(events, (std::vector<Event>{{GED_SHOW_LEVELUP, {"0", "0", "1", "hide"}}, {GED_COPY_COMBAT_RES, {"1"}}}));
    // A refused reply raises neither event, even though its award reports a level-up.
    stop(3, 1);
    EXPECT_TRUE(events.empty());

    events.clear();
    PktSC_Copy_Giveup g;
    g.body.value = 1;
    g.body.result = 0;
    printed([&] { return PktSC_Copy_GiveupOpHandler::handler(&g, nullptr); });
    // The first stop reply left 8 items in the award data; after the give-up none may remain.
    EXPECT_EQ(player().GetAwardData().number, 0);
    EXPECT_EQ(events, (std::vector<Event>{{GED_COPY_REFRESH, {"2"}}}));
}

}  // namespace
}  // namespace playertest
