// The player model and the owned-item model: bounds, reset, server time,
// item changes, skill expiry, decks and their slots.
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

using Model = PlayerTest;

// Guards against out-of-range attribute access, a short copy taken as a full
// one, a reset that forgets the identity or keeps account data, and server
// time or version drifting.
TEST_F(Model, AttributesResetTimeAndVersionKeepTheirBounds) {
    CPlayerData& p = player();
    EXPECT_EQ(p.GetPlayerData(-1), -1);
    EXPECT_EQ(p.GetPlayerData(35), -1);
    p.SetPlayerData(35, 7);
    p.SetPlayerData(-1, 7);
    for (int i = 0; i < PLAYER_DATA_COUNT; ++i) EXPECT_EQ(p.GetPlayerData(i), i == 0 ? 1 : 0) << i;

    int values[35];
    for (int i = 0; i < 35; ++i) values[i] = 100 + i;
    EXPECT_EQ(p.InitPlayerData(values, 136), 0);
    EXPECT_EQ(p.GetPlayerData(34), 0);
    EXPECT_EQ(p.InitPlayerData(nullptr, 140), 0);
    EXPECT_EQ(p.InitPlayerData(values, 140), 1);
    EXPECT_EQ(p.GetPlayerData(34), 134);
    EXPECT_EQ(CPlayerData::Get(3), 103);
    CPlayerData::Set(3, 9);
    EXPECT_EQ(p.GetPlayerData(3), 9);

    p.SetPlayerId(0x123456789LL);
    p.SetSessionKey(77);
    p.SetPlayerName("hero");
    p.SetPlayerName(nullptr);
    p.SetServerTimeOffset(100);
    p.SetCurrentCopyId(5);
    EXPECT_EQ(p.GetVersion(), "1.0.6.0");
    cards().AddCard(0, 4, 1, 0, 0);
    p.ResetData();
    EXPECT_EQ(p.GetPlayerData(0), 1);
    for (int i = 1; i < PLAYER_DATA_COUNT; ++i) EXPECT_EQ(p.GetPlayerData(i), 0) << i;
    EXPECT_EQ(p.GetPlayerId(), 0x123456789LL);
    EXPECT_EQ(p.GetSessionKey(), 77);
    EXPECT_EQ(p.GetPlayerName(), "hero");
    EXPECT_EQ(p.GetCurrentCopyId(), -1);
    EXPECT_EQ(p.GetServerTimeOffset(), 0);
    EXPECT_EQ(p.GetVersion(), "1.0.6.0");
    EXPECT_EQ(cards().GetCardCount(0, 1), 0);  // the owned items are account data

    // Server time: the engine clock plus the offset of the last sync.
    const int device = static_cast<int>(engine.clock().epochSeconds());
    p.SetServerTimeOffset(100);
    EXPECT_EQ(p.GetCurTime(), device + 100);
    engine.manualClock()->advance(61);
    EXPECT_EQ(p.GetCurTime(), device + 161);
}

// Row i of table "level" gives slot i; the rest and slot 100 read -1; a
// fresh model (before Init) knows no slot.
TEST_F(Model, SkillOpenLevelsComeFromTheLevelTableByLine) {
    CPlayerData& p = player();
    EXPECT_EQ(p.GetSkillOpenLevel(0), -1);
    p.Init();
    EXPECT_EQ(p.GetSkillOpenLevel(0), 3);
    EXPECT_EQ(p.GetSkillOpenLevel(1), 5);
    EXPECT_EQ(p.GetSkillOpenLevel(2), 9);
    EXPECT_EQ(p.GetSkillOpenLevel(3), -1);
    EXPECT_EQ(p.GetSkillOpenLevel(99), -1);
    EXPECT_EQ(p.GetSkillOpenLevel(100), -1);
    p.ResetData();
    EXPECT_EQ(p.GetSkillOpenLevel(1), 5);
    // Without the table every slot is unknown.
    CGameTableManager::purgeShared();
    p.Init();
    EXPECT_EQ(p.GetSkillOpenLevel(0), -1);
}

// Guards against a change removing kind-7 boxes, keeping zero-count items,
// losing the new-item mark, or acting on a key of a kind that does not exist.
TEST_F(Model, CardChangeCases) {
    const struct {
        const char* name;
        int kind;
        bool owned;
        int count;
        int entries;   // entries of the kind afterwards
        int newCount;  // count of the id afterwards, -1 when gone
        int mark;      // newly-obtained mark of the id afterwards
    } cases[] = {
        {"owned card to 0 is removed and unmarked", 0, true, 0, 1, -1, 0},
        {"owned card to 4 keeps its place", 0, true, 4, 2, 4, 1},
        {"owned gift box to 0 stays", 7, true, 0, 2, 0, 1},
        {"owned gift box to 2", 7, true, 2, 2, 2, 1},
        {"new card with 0 is added and marked", 0, false, 0, 2, 0, 1},
        {"new card with 3", 0, false, 3, 2, 3, 1},
        {"new gift box with 0", 7, false, 0, 2, 0, 1},
        {"new item of kind 2", 2, false, 1, 2, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cards().ResetData();
        cards().AddCard(c.kind, 1, 9, 0, 0);
        if (c.owned) {
            cards().AddCard(c.kind, 5, 2, 0, 0);
            cards().SetCardObtainStatus(5, 1);
        }
        cards().CardChange(CPlayerCardData::MakeItemKey(c.kind, 5), c.count, 70, 80);
        EXPECT_EQ(cards().GetCardCount(c.kind, 1), c.entries);
        EXPECT_EQ(cards().GetCard(c.kind, 0)->id, 1);
        sCardInfo* e = cards().GetCardByID(c.kind, 5);
        if (c.newCount < 0) {
            EXPECT_EQ(e, nullptr);
        } else {
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->count, c.newCount);
            EXPECT_EQ(e->time, 70);
            EXPECT_EQ(e->extra, 80);
        }
        EXPECT_EQ(cards().GetCardObtainStatus(5), c.mark);
    }
    // Kinds outside 0 to 8 change nothing, here or in the lottery.
    cards().ResetData();
    cards().CardChange(CPlayerCardData::MakeItemKey(9, 5), 1, 0, 0);
    cards().CardChange(-1, 1, 0, 0);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(cards().GetCardCount(k, 1), 0);
    EXPECT_EQ(cards().GetCardObtainStatus(5), 0);
    cards().AddLottery(CPlayerCardData::MakeItemKey(9, 1));
    cards().AddLottery(CPlayerCardData::MakeItemKey(8, 1));
    EXPECT_EQ(cards().GetLotteryNum(), 1);
    EXPECT_EQ(cards().GetLottery(1), -1);
    EXPECT_EQ(cards().GetLottery(-1), -1);
    // A negative id round-trips through the key as a signed 16-bit number.
    cards().CardChange(CPlayerCardData::MakeItemKey(3, -2), 1, 0, 0);
    EXPECT_NE(cards().GetCardByID(3, -2), nullptr);
}

TEST_F(Model, CountsAndBadKindsAndIndices) {
    cards().AddCard(0, 1, 2, 0, 0);
    cards().AddCard(0, 2, 3, 0, 0);
    EXPECT_EQ(cards().GetCardCount(0, 0), 5);
    EXPECT_EQ(cards().GetCardCount(0, 1), 2);
    EXPECT_EQ(cards().GetCardCount(9, 0), -1);
    EXPECT_EQ(cards().GetCardCount(-1, 0), -1);
    EXPECT_EQ(cards().GetCard(0, 2), nullptr);
    EXPECT_EQ(cards().GetCard(9, 0), nullptr);
    EXPECT_EQ(cards().GetCardIndexById(0, 2), 1);
    EXPECT_EQ(cards().GetCardSortIndex(0), -1);
    EXPECT_EQ(cards().GetCardObtainStatus(1), 1);
    cards().RemoveCardByID(0, 1);
    EXPECT_EQ(cards().GetCardObtainStatus(1), 0);
    EXPECT_EQ(cards().GetCard(0, 0)->id, 2);
    cards().RemoveCardByIndex(0, 5);
    cards().RemoveCardByIndex(12, 0);
    EXPECT_EQ(cards().GetCardCount(0, 1), 1);
    cards().RemoveAllCards(0);
    EXPECT_EQ(cards().GetCardObtainStatus(2), 0);
}

// The expiry rule: a time at or before server time becomes 0 in the model;
// a later or negative time stays; free skills need no entry.
TEST_F(Model, SkillExpiryAtTheBoundary) {
    const int now = static_cast<int>(engine.clock().epochSeconds());
    player().SetServerTimeOffset(1000 - now);  // server time 1000
    const struct {
        const char* name;
        int time;
        int uses;
        int buyTm;
        int storedAfter;
        bool enabled;
    } cases[] = {
        {"bought until 1000, asked at 1000", 1000, 0, 0, 0, false},
        {"bought until 1001", 1001, 0, 1001, 1001, true},
        {"expired but 3 uses left", 999, 3, 0, 0, true},
        {"without end", -1, 0, -1, -1, true},
        {"not bought, 3 uses", 0, 3, 0, 0, true},
        {"not bought, no uses", 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cards().ResetData();
        cards().AddCard(1, 12, 1, c.time, c.uses);
        EXPECT_EQ(cards().IsSkillEnabled(12), c.enabled);
        EXPECT_EQ(cards().GetSkillBuyTM(12), c.buyTm);
        EXPECT_EQ(cards().GetCardByID(1, 12)->time, c.storedAfter);
        EXPECT_EQ(cards().GetSkillBuyCount(12), c.uses);
    }
    // At 999 a time of 1000 is still ahead.
    player().SetServerTimeOffset(999 - now);
    cards().ResetData();
    cards().AddCard(1, 12, 1, 1000, 0);
    EXPECT_EQ(cards().GetSkillBuyTM(12), 1000);
    // Free skill 11: enabled without an entry; paid 12 without one is not.
    cards().ResetData();
    EXPECT_TRUE(cards().IsSkillFree(11));
    EXPECT_TRUE(cards().IsSkillEnabled(11));
    EXPECT_EQ(cards().GetSkillBuyTM(11), -1);
    EXPECT_EQ(cards().GetSkillBuyCount(11), -1);
    EXPECT_FALSE(cards().IsSkillFree(12));
    EXPECT_FALSE(cards().IsSkillEnabled(12));
    EXPECT_EQ(cards().GetSkillBuyCount(12), 0);
    EXPECT_FALSE(cards().IsSkillFree(99));  // no row: not free
}

// Slots outside 0 to 9 and mode slots outside 0 to 31 read null or -1 and
// change nothing.
TEST_F(Model, DeckAndModeSlotBounds) {
    for (int slot : {-1, 10, 100}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(cards().GetCardGroupInfo(slot), nullptr);
        EXPECT_EQ(cards().GetIndexInCardGroup(slot, 1), -1);
        cards().AddCardIntoGroup(slot, sCardInfo{1, 1, 0, 0});
        cards().SetCardGroupInfo(slot, "x");
        cards().RemoveCardsFromCardGroup(slot);
        cards().PushHeroBuildCardsIntoGroup(slot);
        cards().PushSkillBuildCardsIntoGroup(slot);
        cards().DeleteSkillGroupByGroupID(slot);
        EXPECT_EQ(cards().GetSkillGroupInfo(slot), nullptr);
    }
    for (int slot : {-1, 32}) {
        EXPECT_EQ(cards().GetDefaultCardGroupId(slot), -1);
        EXPECT_EQ(cards().GetDefaultSkillGroupType(slot), -1);
        cards().SetDefaultCardGroupId(slot, 4);
        cards().SetDefaultSkillGroupType(slot, 4);
    }
    cards().SetDefaultCardGroupId(31, 4);
    EXPECT_EQ(cards().GetDefaultCardGroupId(31), 4);
    EXPECT_EQ(cards().GetDefaultCardGroupId(0), 0);
    EXPECT_EQ(cards().IsCardInGroup(1), 0);
    cards().AddCardIntoGroup(9, sCardInfo{1, 2, 0, 0});
    cards().AddCardIntoGroup(9, sCardInfo{1, 1, 0, 0});
    EXPECT_EQ(cards().IsCardInGroup(1), 3);
    EXPECT_EQ(cards().GetIndexInCardGroup(9, 1), 0);
    // The reset empties defaults and skill groups but keeps the decks.
    cards().AddSkillGroup(2);
    cards().ResetData();
    EXPECT_EQ(cards().GetDefaultCardGroupId(31), 0);
    EXPECT_EQ(cards().GetSkillGroupInfo(2), nullptr);
    EXPECT_EQ(cards().IsCardInGroup(1), 3);
}

// The build group: skills once each with their bought-until time, copies
// capped at 50 in a save and in the deck it becomes.
TEST_F(Model, BuildGroupSavesAtMostFiftyCopies) {
    for (int id = 1; id <= 20; ++id) cards().AddCardToTempBuildGroup(id, 3);
    const std::vector<std::int32_t> ids = cards().BuildCardIdsForSave();
    ASSERT_EQ(ids.size(), 50u);
    EXPECT_EQ(ids.front(), 1);
    EXPECT_EQ(ids[2], 1);
    EXPECT_EQ(ids[3], 2);
    EXPECT_EQ(ids.back(), 17);  // 16 ids of 3, then 2 copies of the 17th
    cards().PushHeroBuildCardsIntoGroup(4);
    const CGroupInfo* deck = cards().GetCardGroupInfo(4);
    int copies = 0;
    for (const sCardInfo& c : deck->cards) copies += c.count;
    EXPECT_EQ(copies, 50);
    EXPECT_EQ(deck->cards.size(), 17u);
    EXPECT_EQ(deck->cards.back().count, 2);
    EXPECT_TRUE(cards().BuildCards().empty());

    cards().AddSkillToTempBuildGroup(12);
    cards().AddSkillToTempBuildGroup(11);
    cards().AddSkillToTempBuildGroup(12);
    ASSERT_EQ(cards().BuildSkills().size(), 2u);
    EXPECT_EQ(cards().BuildSkills().at(11).time, -1);  // free
    EXPECT_EQ(cards().BuildSkills().at(12).time, 0);   // not bought
    EXPECT_EQ(cards().BuildSkillKeysForSave(), (std::vector<std::int32_t>{(1 << 16) | 11, (1 << 16) | 12}));
    cards().RemoveAllBuildCards(3);
    EXPECT_EQ(cards().BuildSkills().size(), 2u);
    cards().RemoveAllBuildCards(BUILD_REMOVE_SKILLS);
    EXPECT_TRUE(cards().BuildSkills().empty());
}

}  // namespace
}  // namespace playertest
