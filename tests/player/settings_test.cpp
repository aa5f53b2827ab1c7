// Cosmetic settings, dialogue groups, skill shows, the beginner guide and
// the two name checks.
#include "core/base/game_event_table.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

using Settings = PlayerTest;

// The skill-show table with `rows` rows.
void skillShows(int rows) {
    // Rows are numbered from 0, so skillShows(3) builds "INT\n0\n1\n2\n" and the highest show id
    // with a row is 2. The table goes in under number 55, not under a name as the fixture's two
    // tables do.
    std::string text = "INT\n";
    for (int i = 0; i < rows; ++i) text += std::to_string(i) + "\n";
    CGameTableManager::SharedManager()->AnalysisTable(55, text.data(), text.size());
}

TEST_F(Settings, NameChecks) {
    // The count is in characters, not bytes: "\xA1\xA2xy" is one pair and two letters, so 3. A
    // refused character does not stop the counting, so "a_b" still reports 3. A lead byte with
    // nothing after it counts as one character and is accepted.
    const struct {
        const char* what;
        const char* text;
        bool ok;
        int count;
    } names[] = {
        {"a b blank c 1", "ab c1", true, 5},
        {"underscore", "a_b", false, 3},
        {"empty", "", false, 0},
        {"full-width symbol", "\xA3\xA1", false, 1},
        {"full-width punctuation, counted on", "\xA1\xA2xy", false, 3},
        {"double-byte letter", "\xC4\xE3z", true, 2},
        {"lead byte at the end", "a\xC4", true, 2},
    };
    for (const auto& c : names) {
        // No row expects -1, so a call that left count untouched would fail even for the empty
        // name, where 0 is due.
        int count = -1;
        EXPECT_EQ(CPlayerCardData::CheckUserName(c.text, count), c.ok) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
    }
    int count = -1;
    EXPECT_FALSE(CPlayerCardData::CheckUserName(nullptr, count));
    EXPECT_EQ(count, 0);

    // Here a wide character takes three bytes, so the four bytes of the second row count as 2. The
    // underscore that CheckUserName refuses passes this check.
    const struct {
        const char* what;
        const char* text;
        bool ok;
        int count;
    } special[] = {
        {"ascii", "ab_1", true, 4},
        {"a CJK letter", "\xE4\xBD\xA0z", true, 2},
        {"full-width exclamation (row A3)", "a\xEF\xBC\x81", false, 2},
        {"ideographic comma (row A1)", "\xE3\x80\x81", false, 1},
    };
    for (const auto& c : special) {
        EXPECT_EQ(CPlayerCardData::CheckSpecialChar(c.text, count), c.ok) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
    }
}

TEST_F(Settings, GuideCounterDialoguesBackgroundsAndSkillShows) {
    player().setBeginnerGuidFinish(5, false);
    // The value read back is the step plus a counter that each point raises by one: 5 + 998 =
    // 1003, then 1004. The thousandth point takes the counter back to 0, which leaves the bare
    // step, 5.
    for (int i = 0; i < 998; ++i) player().sendBeginnerGuidBuriedPoint("p");
    EXPECT_EQ(player().getBeginnerGuidBuriedPoint(), 5 + 998);
    player().sendBeginnerGuidBuriedPoint("p");
    EXPECT_EQ(player().getBeginnerGuidBuriedPoint(), 5 + 999);
    player().sendBeginnerGuidBuriedPoint("p");
    EXPECT_EQ(player().getBeginnerGuidBuriedPoint(), 5);
    // This brings the counter to 1, so that keeping it on the same step can be told apart from
    // resetting it.
    player().sendBeginnerGuidBuriedPoint("p");
    player().setBeginnerGuidFinish(5, false);
    EXPECT_EQ(player().GetGuideCounter(), 1);  // same step keeps it
    player().setBeginnerGuidFinish(8, false);
    EXPECT_EQ(player().GetGuideCounter(), 0);
    EXPECT_EQ(player().getBeginnerGuidFinish(), 8);

    for (int id : {1, 2, 3}) player().AddTemDialogue(id);
    // The three collected ids land in group 2 together, and the direct add puts 9 behind them at
    // index 3. An index past the end and a negative group both read as -1.
    player().AddTemDialogueToGroup(2);
    player().AddTemDialogueToGroup(4);
    player().AddDialogueToGroup(2, 9);
    EXPECT_EQ(player().GetDialogueSize(2), 4);
    EXPECT_EQ(player().GetDialogueIdByIndex(2, 3), 9);
    EXPECT_EQ(player().GetDialogueIdByIndex(2, 4), -1);
    EXPECT_EQ(player().GetDialogueSize(4), 0);
    EXPECT_EQ(player().GetDialogueIdByIndex(-1, 0), -1);

    // Group 3 lies outside the kept range and reads as 0 even after being set, while group 1 is in
    // range but unset and reads as -1.
    player().SetBackGroud(3, 4);
    EXPECT_EQ(player().GetBackGroudIdByGroup(3), 0);
    EXPECT_EQ(player().GetBackGroudIdByGroup(1), -1);

    // No skill-show table: nothing is kept.
    player().InitItemSkillShow(5, 1);
    EXPECT_EQ(player().GetItemSkillShowIdBySkillId(5), -1);
    skillShows(3);
    // The rows run in order on one player, so {5, 3} still wants the 2 stored by the row before
    // it: with three rows in the table, show 3 has none and is refused. Slot 99 is accepted.
    const struct {
        unsigned slot;
        int show;
        int want;
    } shows[] = {{100, 3, -1}, {5, -1, -1}, {5, 2, 2}, {5, 3, 2}, {99, 0, 0}};
    for (const auto& c : shows) {
        player().InitItemSkillShow(c.slot, c.show);
        EXPECT_EQ(player().GetItemSkillShowIdBySkillId(c.slot), c.want) << c.slot << " " << c.show;
    }
    // -1 has no row in the table but is still taken, and it clears the slot.
    player().InitItemSkillShow(5, -1);
    EXPECT_EQ(player().GetItemSkillShowIdBySkillId(5), -1);
}

TEST_F(Settings, RepliesChangeOnlyOnSuccess) {
    // Five rows make show id 4, used further down, the last valid one.
    skillShows(5);
    PktSC_Setting_Background bg;
    bg.body = {7, 1, 40};
    EXPECT_EQ(printed([&] { return PktSC_Setting_BackgroundOpHandler::handler(&bg, nullptr); }),
              "REC [PktSC_Setting_Background] result = 7\n");
    EXPECT_EQ(player().GetBackGroudIdByGroup(1), -1);
    EXPECT_EQ(events, (std::vector<Event>{{GED_SETTING_ERROR, {"7"}}}));
    events.clear();
    bg.body.result = 0;
    printed([&] { return PktSC_Setting_BackgroundOpHandler::handler(&bg, nullptr); });
    EXPECT_EQ(player().GetBackGroudIdByGroup(1), 40);
    EXPECT_EQ(events, (std::vector<Event>{{GED_SETTING_SUCCESS, {}}}));

    // Skill show is message 150.
    PktSC_Setting_Skillshow show;
    show.body.result = 0;
    show.body.skill_id = 3;
    show.body.skill_show_id = 4;
    printed([&] { return PktSC_Setting_SkillshowOpHandler::handler(&show, nullptr); });
    EXPECT_EQ(player().GetItemSkillShowIdBySkillId(3), 4);
    EXPECT_EQ(PktSC_Setting_Skillshow::kId, 150);

    // Two groups carried: groups 2 and 3 stay.
    for (int g = 0; g < 4; ++g) player().AddDialogueToGroup(g, 100 + g);
    PktSC_Setting_Request_Dialogue_List list;
    list.body.result = 0;
    // g1 stays empty on purpose: a carried group replaces the one at its position even with
    // nothing in it, so group 1 drops from one id to none.
    XNetProto::DialogueGroup g0, g1;
    g0.dialogue_ids.push_back(5);
    g0.dialogue_ids.push_back(6);
    list.body.groups.push_back(g0);
    list.body.groups.push_back(g1);
    printed([&] { return PktSC_Setting_Request_Dialogue_ListOpHandler::handler(&list, nullptr); });
    EXPECT_EQ(player().GetDialogueSize(0), 2);
    EXPECT_EQ(player().GetDialogueIdByIndex(0, 1), 6);
    EXPECT_EQ(player().GetDialogueSize(1), 0);
    EXPECT_EQ(player().GetDialogueIdByIndex(2, 0), 102);
    EXPECT_EQ(player().GetDialogueIdByIndex(3, 0), 103);

    // The background list: refused, the chosen ones stay; accepted, kept
    // for groups 0 to 2 only.
    PktSC_QUEST_BACKGROUND quest;
    quest.body.result = 2;
    quest.body.backgrounds.push_back({0, 70});
    quest.body.backgrounds.push_back({5, 71});
    // Cleared once ahead of both replies, so the final check shows that neither the refused nor
    // the accepted list queues an event.
    events.clear();
    EXPECT_EQ(printed([&] { return PktSC_QUEST_BACKGROUNDOpHandler::handler(&quest, nullptr); }),
              "REC [PktSC_QUEST_BACKGROUND] result = 2\n");
    EXPECT_EQ(player().GetBackGroudIdByGroup(0), -1);
    quest.body.result = 0;
    printed([&] { return PktSC_QUEST_BACKGROUNDOpHandler::handler(&quest, nullptr); });
    EXPECT_EQ(player().GetBackGroudIdByGroup(0), 70);
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace playertest
