// Dungeon progress on the player model: the indexes from a small "copy"
// table, the open and passed rules, the last joined and open copy, and the
// dungeon replies.
#include "core/base/game_event_table.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

// Copy rows: id, stage (cell 1), type (cell 3), star (cell 7), required copy
// (cell 14). Ten rows, so the stage list has positions 0 to 9; stage 99 is
// beyond it.
std::string copyRow(int id, int stage, int type, int star, int required) {
    std::string row = std::to_string(id);
    // The id is cell 0, so the loop adds cells 1 to 14 and leaves those without a meaning here at
    // 0. copyRow(11, 0, 0, 2, 10) has 11 in cell 0, 2 in cell 7 and 10 in cell 14.
    for (int cell = 1; cell < 15; ++cell) {
        int v = 0;
        if (cell == 1) v = stage;
        if (cell == 3) v = type;
        if (cell == 7) v = star;
        if (cell == 14) v = required;
        row += "\t" + std::to_string(v);
    }
    return row + "\n";
}

// The required copies form a chain: 10 opens 11, 11 opens 12, 12 opens 13, and 13 opens both 14
// and 15, while -1 asks for nothing. Row order matters, because the stage records follow row
// positions and a later row can replace an earlier one in an enemy slot. Adding or removing a row
// shifts these positions.
std::string copyTableText(bool withRow13 = true) {
    std::string text;
    for (int c = 0; c < 15; ++c) text += c ? "\tINT" : "INT";
    text += "\n";
    text += copyRow(10, 0, 0, 1, -1);
    text += copyRow(11, 0, 0, 2, 10);
    text += copyRow(12, 1, 0, 1, 11);
    // Leaving this row out breaks the chain after 12, since 14 and 15 still require 13.
    if (withRow13) text += copyRow(13, 1, 0, 2, 12);
    text += copyRow(14, 2, 0, 2, 13);
    text += copyRow(15, 2, 0, 2, 13);
    text += copyRow(16, 2, 0, 3, -1);   // star 3: an enemy entry, no stage list
    text += copyRow(40, 1, 1, 1, -1);   // type 1: enemy slot 1
    text += copyRow(41, 3, 9, 1, -1);   // type 9: enemy slot 2
    text += copyRow(42, 99, 0, 1, -1);  // beyond the stage list
    return text;
}

// Runs the player model on the small table above. Tests either set progress directly with pass()
// or send a reply through its handler, then ask the model's getters.
class Dungeon : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        load(true);
    }
    // The order matters: the tables held so far are dropped, the new text is put in place, and
    // Init() then builds the indexes from it. Calling it again within a test swaps the table.
    void load(bool withRow13) {
        CGameTableManager::purgeShared();
        table("copy", copyTableText(withRow13));
        player().Init();
    }
    // Records the copies as passed with a join count of 1, without going through a reply.
    void pass(std::initializer_list<int> ids) {
        for (int id : ids) player().AddPassedCopy(id, 1, 0);
    }
    // Runs a copy-info reply through its handler. cardGroup packs the skill group type into the
    // high 16 bits and the deck into the low 16, so (3u << 16) | 7u means deck 7 with skill group
    // type 3.
    void infoReply(int result, std::vector<XNetProto::CopyInfoItem> items, std::uint32_t cardGroup) {
        PktSC_Copy_Info m;
        m.body.result = result;
        for (const auto& i : items) m.body.stages.push_back(i);
        m.body.card_group = cardGroup;
        printed([&] { return PktSC_Copy_InfoOpHandler::handler(&m, nullptr); });
    }
    static XNetProto::CopyInfoItem item(int id, int passed, int join, int reset) {
        XNetProto::CopyInfoItem i;
        i.copy_id = id;
        i.passed = static_cast<std::int8_t>(passed);
        i.join_count = join;
        i.reset_count = reset;
        return i;
    }
};

// Guards against the stage list being read by another key than the one that
// filled it: addressed by stage id as position, each type's slot (type mod 7)
// created up to that slot, so the getters find what the table filled.
TEST_F(Dungeon, StageListIsReadAsItIsFilled) {
    // Record i carries row i's stage id: row 1 is copy 11 of stage 0.
    ASSERT_NE(player().GetCopyStageA(1), nullptr);
    EXPECT_EQ(player().GetCopyStageA(1)->stageId, 0);
    EXPECT_EQ(player().GetCopyStageA(9)->stageId, 99);
    EXPECT_EQ(player().GetCopyStageA(10), nullptr);

    // Slots are found by type mod 7: type 9 leads to slot 2 and type 8 to slot 1. Stage 3 has just
    // a type 9 copy, so its slot 0 exists with all entries at 0, which differs from a slot that
    // was not created and gives null.
    const struct {
        unsigned stage, type;
        int star1, star2, star3;
    } slots[] = {
        {0, 0, 10, 11, 0}, {1, 0, 12, 13, 0}, {1, 1, 40, 0, 0}, {1, 8, 40, 0, 0},  // type 8 is slot 1 as well
        {2, 0, 0, 15, 16},                                                         // the later row of a star level wins
        {3, 9, 41, 0, 0},  {3, 2, 41, 0, 0},  {3, 0, 0, 0, 0},                     // created on the way to slot 2
    };
    for (const auto& s : slots) {
        SCOPED_TRACE(std::to_string(s.stage) + "/" + std::to_string(s.type));
        const sCopyEnemy* enemy = player().GetCopyEnemy(s.stage, s.type);
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(enemy->entries[0].copyId, s.star1);
        EXPECT_EQ(enemy->entries[1].copyId, s.star2);
        EXPECT_EQ(enemy->entries[2].copyId, s.star3);
        // The last argument of GetCopyInfo counts from 0, so 1 is the entry for star 2.
        EXPECT_EQ(player().GetCopyInfo(s.stage, s.type, 1)->copyId, s.star2);
    }
    EXPECT_EQ(player().GetCopyEnemy(0, 1), nullptr);  // stage 0 has no type-1 copy
    EXPECT_EQ(player().GetCopyEnemy(10, 0), nullptr);
    // There are three star entries, so index 3 is past the end and gives null.
    EXPECT_EQ(player().GetCopyInfo(1, 0, 3), nullptr);
    EXPECT_EQ(player().GetCopyInfo(10, 0, 0), nullptr);

    // Stage 99 has no stage record but is listed by id.
    EXPECT_EQ(player().GetCopyCount(99, 1), 1);
    // Stage 3 is left out because its one copy is of type 9.
    EXPECT_EQ(player().GetStageCount(), 4);  // 0, 1, 2, 99

    // The passed marks and the cleared flag use the same positions.
    player().PushCopyInfo(13, 1);
    EXPECT_EQ(player().GetCopyInfo(1, 0, 1)->passed, 1);
    player().UpdateCopyStagePassStatus();
    EXPECT_EQ(player().GetCopyStageA(1)->cleared, 0);  // slot 1 (copy 40) not passed
    player().PushCopyInfo(40, 1);
    player().UpdateCopyStagePassStatus();
    // Copy 12 was not marked, yet the stage counts as cleared: copy 13 in slot 0 and copy 40 in
    // slot 1 are enough.
    EXPECT_EQ(player().GetCopyStageA(1)->cleared, 1);
    // The mark is not the raw value: 2 turns the earlier 1 back into 0.
    player().PushCopyInfo(40, 2);
    EXPECT_EQ(player().GetCopyInfo(1, 1, 0)->passed, 0);
    player().PushCopyInfo(999, 1);  // no row: nothing
    player().PushCopyInfo(42, 1);   // beyond the list: nothing
}

TEST_F(Dungeon, StageListsAndTypes) {
    const struct {
        // The lists hold type 0 copies of stars 1 and 2. Stage 2 has no star 1 copy, and its star
        // 3 copy 16 is not listed, so both give a count of 0 and an id of -1.
        int stage, star, count, first;
    } lists[] = {
        {0, 1, 1, 10}, {0, 2, 1, 11}, {2, 1, 0, -1}, {2, 2, 2, 14}, {2, 3, 0, -1}, {7, 1, 0, -1},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(std::to_string(l.stage) + "/" + std::to_string(l.star));
        EXPECT_EQ(player().GetCopyCount(l.stage, l.star), l.count);
        EXPECT_EQ(player().GetCopyIDByIndex(l.stage, l.star, 0), l.first);
    }
    // The list keeps 14 and 15 in row order, unlike the enemy slot, where 15 replaced 14.
    EXPECT_EQ(player().GetCopyIDByIndex(2, 2, 1), 15);
    EXPECT_EQ(player().GetCopyIDByIndex(2, 2, 2), -1);
    EXPECT_EQ(player().GetCopyIDByIndex(2, 2, -1), -1);
    EXPECT_EQ(player().GetCopyStage(3), nullptr);  // type 9 only

    EXPECT_EQ(player().GetStageCountByCopyType(0), 4);
    EXPECT_EQ(player().GetStageCountByCopyType(9), 1);
    EXPECT_EQ(player().GetStageCountByCopyType(5), 0);
    // Arbitrary start values that show a type without stages leaves both outputs untouched. A
    // caller has to set them before the call.
    int hi = -7, lo = -7;
    player().GetStageMaxMinByCopyType(5, hi, lo);
    EXPECT_EQ(hi, -7);
    EXPECT_EQ(lo, -7);
    // The maximum comes first and the minimum second. Stage 99 counts here although it has no
    // stage record.
    player().GetStageMaxMinByCopyType(0, hi, lo);
    EXPECT_EQ(hi, 99);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(player().GetCopyIDByCopyType(1, 1, 1, 0), 40);
    EXPECT_EQ(player().GetCopyIDByCopyType(1, 1, 2, 0), -1);
    EXPECT_EQ(player().GetCopyIDByCopyType(4, 1, 1, 0), -1);
}

// The open and passed rules over a progress, one row per state.
TEST_F(Dungeon, OpenAndPassedRules) {
    // The rows walk up the chain one step at a time. Passing 12 raises the highest open star of
    // stage 1 to 2, but the figure for copy 12 rises to 2 only in the row that adds 13. Stage 1
    // counts as passed without copy 40, so its type 1 copy plays no part in this rule.
    const struct {
        const char* name;
        std::vector<int> passed;
        bool star1Stage2, stage1Passed, stage3Open, stage2Open;
        int maxStar1, maxCopyStar12, passedNum22;
        bool open12, open14;
    } rows[] = {
        {"nothing", {}, false, false, false, false, 1, 1, 0, false, false},
        {"stage 0", {10, 11}, false, false, false, false, 1, 1, 0, true, false},
        {"stage 1 star 1", {10, 11, 12}, false, false, false, false, 2, 1, 0, true, false},
        {"stage 1", {10, 11, 12, 13}, false, true, false, true, 2, 2, 0, true, true},
        {"half of stage 2", {10, 11, 12, 13, 14}, false, true, false, true, 2, 2, 1, true, true},
        // An empty star-1 list is never passed, though no copy is missing.
        {"stage 2", {10, 11, 12, 13, 14, 15}, false, true, true, true, 2, 2, 2, true, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Drops the progress of the previous row, so a row must list all the copies it relies on.
        player().ResetData();
        for (int id : r.passed) player().AddPassedCopy(id, 1, 0);
        EXPECT_FALSE(player().IsStarPassedInStage(2, 1));
        EXPECT_EQ(player().IsStarPassedInStage(2, 1), r.star1Stage2);
        EXPECT_EQ(player().IsStagePassed(1), r.stage1Passed);
        EXPECT_EQ(player().IsStageOpen(3), r.stage3Open);
        EXPECT_EQ(player().IsStageOpen(2), r.stage2Open);
        EXPECT_TRUE(player().IsStageOpen(0));
        // A stage number below 0 is treated as open, as stage 0 is, whatever the progress.
        EXPECT_TRUE(player().IsStageOpen(-4));
        EXPECT_EQ(player().GetMaxOpenStar(1), r.maxStar1);
        EXPECT_EQ(player().GetMaxOpenCopyStar(12), r.maxCopyStar12);
        EXPECT_EQ(player().GetStarPassedNumInStage(2, 2), r.passedNum22);
        EXPECT_EQ(player().IsCopyOpen(12), r.open12);
        EXPECT_EQ(player().IsCopyOpen(14), r.open14);
        EXPECT_TRUE(player().IsCopyOpen(10));
        // A copy without a row is closed, whereas copy 10, which requires nothing, is open from
        // the start.
        EXPECT_FALSE(player().IsCopyOpen(77));
    }
    // An unknown stage or copy falls back to star 1, not to 0 or -1.
    EXPECT_EQ(player().GetMaxOpenStar(50), 1);
    EXPECT_EQ(player().GetMaxOpenCopyStar(77), 1);
    EXPECT_FALSE(player().IsStarPassedInStage(50, 1));
}

TEST_F(Dungeon, LastPassedJoinedAndOpenCopy) {
    EXPECT_EQ(player().GetLastPassedCopy(), -1);
    EXPECT_EQ(player().GetLastJoinCopy(), 0);  // no progress: 0, and kept
    pass({12});
    EXPECT_EQ(player().GetLastJoinCopy(), 0);

    // The reset also drops the remembered last joined copy, which would otherwise stay 0.
    player().ResetData();
    // 40 is the higher id, but as a type 1 copy it must not become the last passed, joined or open
    // one.
    pass({12, 40});  // 40 is of type 1
    EXPECT_EQ(player().GetLastPassedCopy(), 12);
    EXPECT_EQ(player().GetLastJoinCopy(), 12);
    // Passing 12 meets the requirement of 13, so the answer moves one past the last passed copy.
    EXPECT_EQ(player().GetLastOpenCopy(), 13);
    pass({13});
    EXPECT_EQ(player().GetLastPassedCopy(), 13);
    EXPECT_EQ(player().GetLastJoinCopy(), 12);  // kept until the next reset
    player().ResetData();
    EXPECT_FALSE(player().IsCopyPassed(12));
    pass({12, 13});
    EXPECT_EQ(player().GetLastJoinCopy(), 13);
    // 14 and 15 both require 13 and are both open now; the answer is 14, the one next to 13.
    EXPECT_EQ(player().GetLastOpenCopy(), 14);

    load(false);  // no row 13
    pass({12});
    // With no row for 13 there is no following copy to move to, so the answer stays at the passed
    // copy itself.
    EXPECT_EQ(player().GetLastOpenCopy(), 12);
    EXPECT_EQ(player().GetJoinCount(12), 1);
    EXPECT_EQ(player().GetJoinCount(10), 0);
}

TEST_F(Dungeon, StarRewardsAndTowerIds) {
    EXPECT_EQ(player().GetStarRewardID("any"), -1);
    EXPECT_EQ(player().GetStarRewardNum(0), 0);
    player().PushStarRewardRecorder(5);
    EXPECT_EQ(player().GetStarRewardRecorder(0), 0);
    player().ClearStarRewardRecorder();
    // Covers a negative index as well as the first places: without a tower reply they give -1.
    for (int i = -1; i < 4; ++i) EXPECT_EQ(player().GetCopyTowerIdByIndex(i), -1) << i;
}

// ------------------------------------------------------------- replies

TEST_F(Dungeon, CopyInfoReplyFillsProgressAndTheDungeonDeck) {
    pass({10});
    // Copy 12 comes with a join count of 9 but a passed mark of 0, so the mark decides whether it
    // counts as passed. The three items also differ in their counts, so values taken from the
    // wrong item would show.
    infoReply(0, {item(11, 1, 4, 2), item(12, 0, 9, 9), item(13, 1, 1, 0)}, (3u << 16) | 7u);
    EXPECT_TRUE(player().IsCopyPassed(10));  // absent from the reply: stays
    EXPECT_TRUE(player().IsCopyPassed(11));
    EXPECT_FALSE(player().IsCopyPassed(12));
    EXPECT_EQ(player().GetJoinCount(11), 4);
    EXPECT_EQ(player().GetPassedCopyResetcount(11), 2);
    EXPECT_EQ(cards().GetDefaultCardGroupId(0), 7);
    EXPECT_EQ(cards().GetDefaultSkillGroupType(0), 3);
    EXPECT_EQ(events, (std::vector<Event>{{GED_COPY_REFRESH, {"4"}}}));
    // The same copy again overwrites its counts.
    infoReply(0, {item(11, 1, 5, 0)}, 0);
    EXPECT_EQ(player().GetJoinCount(11), 5);
}

// A refused copy-info reply leaves the model as it was; the screen still
// hears back.
TEST_F(Dungeon, RefusedCopyInfoReplyLeavesTheModel) {
    // Sets a deck other than the reply's 7 first, so an overwritten default would be noticed.
    cards().SetDefaultCardGroupId(0, 2);
    infoReply(1, {item(11, 1, 4, 2)}, (3u << 16) | 7u);
    EXPECT_FALSE(player().IsCopyPassed(11));
    EXPECT_EQ(cards().GetDefaultCardGroupId(0), 2);
    EXPECT_EQ(events, (std::vector<Event>{{GED_COPY_REFRESH, {"4"}}}));
}

TEST_F(Dungeon, DeckResetSweepAndTowerReplies) {
    const Event refresh3{GED_COPY_REFRESH, {"3"}};
    const Event wipe{GED_COPY_WIPE_OUT, {"3"}};
    auto prompt = [](const char* key) { return Event{GED_SHOW_PROMPT, {key}}; };
    // One reply to run, the events it must queue in order, and the exact text it must print.
    struct Case {
        const char* name;
        std::function<std::string()> run;
        std::vector<Event> want;
        std::string line;
    };
    // Returns a closure, so the reply is run later inside the loop, after the state has been
    // cleared. The result is captured by value because this call has ended by then.
    auto deck = [this](int result) {
        return [this, result] {
            PktSC_Copy_Save_Card_Group m;
            // Deck 4 in the low 16 bits and skill group type 1 in the high 16.
            m.body.card_group = (1u << 16) | 4u;
            m.body.result = result;
            return printed([&] { return PktSC_Copy_Save_Card_GroupOpHandler::handler(&m, nullptr); });
        };
    };
    auto reset = [this](int result) {
        return [this, result] {
            PktSC_Copy_Reset m;
            m.body.value = 12;
            m.body.result = result;
            return printed([&] { return PktSC_Copy_ResetOpHandler::handler(&m, nullptr); });
        };
    };
    auto sweep = [this](int result) {
        return [this, result] {
            PktSC_Copy_Wipeout m;
            m.body.value = 12;
            m.body.result = result;
            m.body.award.base_1 = 100;
            m.body.award.base_4 = 4;
            // Fills all eight item places with differing pairs, ending with key 0x10007 and count
            // 8. The keys lie above 16 bits, so cutting them short would turn the last one into 7.
            for (int k = 0; k < 8; ++k) {
                m.body.award.item_keys.push_back(0x10000 + k);
                m.body.award.item_counts.push_back(k + 1);
            }
            return printed([&] { return PktSC_Copy_WipeoutOpHandler::handler(&m, nullptr); });
        };
    };
    const Case cases[] = {
        {"deck refused", deck(1), {{GED_COPY_REFRESH, {"10"}}}, ""},
        {"deck", deck(0), {{GED_COPY_REFRESH, {"10"}}}, ""},
        // The line names the result, the body's second field.
        {"reset",
         reset(0),
         {prompt("CopyResetSuc"), {GED_RESET_COPY_SUC, {}}, refresh3},
         "REC [PktSC_Copy_Reset] result = 0\n"},
        {"reset no diamonds", reset(21), {prompt("NoDiamond")}, "REC [PktSC_Copy_Reset] result = 21\n"},
        {"reset refused", reset(3), {prompt("OptionFailed")}, "REC [PktSC_Copy_Reset] result = 3\n"},
        {"sweep refused", sweep(5), {wipe}, "REC [PktSC_Copy_Wipeout] result = 5\n"},
        {"sweep", sweep(0), {wipe, refresh3}, "REC [PktSC_Copy_Wipeout] result = 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Events, award and default deck outlive a case, so all three are set back first;
        // otherwise a case could pass or fail on what the one before it left.
        events.clear();
        player().GetAwardData().Clear();
        cards().SetDefaultCardGroupId(0, 0);
        const std::string out = c.run();
        EXPECT_EQ(events, c.want);
        EXPECT_EQ(out, c.line);
        if (std::string(c.name) == "deck") {
            EXPECT_EQ(cards().GetDefaultCardGroupId(0), 4);
            EXPECT_EQ(cards().GetDefaultSkillGroupType(0), 1);
        } else {
            // The other replies, the refused deck among them, must leave the default deck at the 0
            // set above.
            EXPECT_EQ(cards().GetDefaultCardGroupId(0), 0);
        }
        const AwardData& award = player().GetAwardData();
        if (std::string(c.name) == "sweep") {
            EXPECT_EQ(award.base[0], 100);
            EXPECT_EQ(award.base[3], 4);
            EXPECT_EQ(award.number, 8);
            EXPECT_EQ(award.keys[7], 0x10007);
            EXPECT_EQ(award.counts[7], 8);
        } else {
            // The refused sweep carries the same full award as the accepted one, so this shows
            // that none of it is stored. A cleared key is -1, not 0.
            EXPECT_EQ(award.number, 0);
            EXPECT_EQ(award.keys[0], -1);
        }
    }
}

TEST_F(Dungeon, TowerReply) {
    auto tower = [this](int result, int refresh, std::vector<int> ids) {
        PktSC_Copy_Tower_Info m;
        m.body.result = result;
        m.body.refresh = static_cast<std::int8_t>(refresh);
        for (int id : ids) m.body.tower_ids.push_back(id);
        printed([&] { return PktSC_Copy_Tower_InfoOpHandler::handler(&m, nullptr); });
    };
    // A refresh flag of 0 stores the ids without queueing an event.
    tower(0, 0, {5, 6, 7});
    EXPECT_EQ(player().GetCopyTowerIdByIndex(2), 7);
    EXPECT_TRUE(events.empty());
    tower(0, 1, {8});  // a success clears the rest
    EXPECT_EQ(player().GetCopyTowerIdByIndex(0), 8);
    EXPECT_EQ(player().GetCopyTowerIdByIndex(1), -1);
    EXPECT_EQ(events, (std::vector<Event>{{GED_REFRESH_SUCESS, {}}}));
    tower(3, 1, {1, 2, 3});  // refused: nothing changes
    EXPECT_EQ(player().GetCopyTowerIdByIndex(0), 8);
    // The refused reply has its refresh flag set and still adds no event to the one queued before.
    EXPECT_EQ(events.size(), 1u);
    // Tower ids belong to the data that the reset clears.
    player().ResetData();
    EXPECT_EQ(player().GetCopyTowerIdByIndex(0), -1);
}

}  // namespace
}  // namespace playertest
