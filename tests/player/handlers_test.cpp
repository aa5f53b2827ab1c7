// The reply handlers fed decoded messages: the model they change, the events
// they queue, the reply lines they print; refusals change nothing.
#include "core/base/game_event_table.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

using Handlers = PlayerTest;

// The empty argument list of an event. Together with an id of -1 it fills the table rows that
// expect no event.
std::vector<std::string> none() { return {}; }

TEST_F(Handlers, ItemPackReplacesTheKindsListsAndRefusalsKeepThem) {
    // Kind 2 asked; the first item is of kind 3, so both lists are emptied.
    cards().AddCard(2, 7, 1, 0, 0);
    // Neither card 7 nor card 8 is in the reply, so their absence afterwards shows that the lists
    // were emptied and not merged.
    cards().AddCard(3, 8, 1, 0, 0);
    PktSC_Get_Item_Pack m;
    m.body.result = 0;
    m.body.item_kind = 2;
    // The first value in the braces ends up as the card's time and the second as its extra. Item 2
    // below has one value, so its time is 70 and its extra 0.
    m.body.items.push_back(packItem(3, 1, 4, {50, 60}));
    m.body.items.push_back(packItem(2, 2, 5, {70}));
    m.body.items.push_back(packItem(0, 3, 1));
    const std::string out = printed([&] { return PktSC_Get_Item_PackOpHandler::handler(&m, nullptr); });
    EXPECT_EQ(out, "REC [PktSC_Get_Item_Pack] result = 0\n");
    EXPECT_EQ(cards().GetCardByID(2, 7), nullptr);
    EXPECT_EQ(cards().GetCardByID(3, 8), nullptr);
    ASSERT_NE(cards().GetCardByID(3, 1), nullptr);
    EXPECT_EQ(cards().GetCardByID(3, 1)->time, 50);
    EXPECT_EQ(cards().GetCardByID(3, 1)->extra, 60);
    EXPECT_EQ(cards().GetCardByID(2, 2)->time, 70);
    EXPECT_EQ(cards().GetCardByID(2, 2)->extra, 0);
    EXPECT_EQ(cards().GetCardObtainStatus(3), 1);  // kind 0 marks
    // One event for each of the three items, the kind 0 one included; the empty list further down
    // queues none.
    EXPECT_EQ(count(GED_GET_ITEM_PACK), 3);

    // Refusals, and a stale item beyond the count, change nothing.
    events.clear();
    // The items are still in the message, so a handler that ignored the result would queue their
    // events again.
    m.body.result = 5;
    printed([&] { return PktSC_Get_Item_PackOpHandler::handler(&m, nullptr); });
    EXPECT_EQ(cards().GetCardCount(3, 1), 1);
    EXPECT_TRUE(events.empty());
    m.body.result = 0;
    m.body.items.count = 0;  // the list of the earlier message is still behind it
    // With no items to go by, the asked kind alone decides what is emptied: kind 3 loses its card
    // and kind 2 keeps its own.
    m.body.item_kind = 3;
    printed([&] { return PktSC_Get_Item_PackOpHandler::handler(&m, nullptr); });
    EXPECT_EQ(cards().GetCardCount(3, 1), 0);
    EXPECT_EQ(cards().GetCardCount(2, 1), 1);
    EXPECT_TRUE(events.empty());
}

TEST_F(Handlers, ItemChangeAppliesWhateverTheResultAndAnnouncesByKind) {
    // An event id of -1 means that nothing may be queued. Kind 6 comes with result 1 and is still
    // stored and announced, while kind 0 is stored silently.
    const struct {
        int kind;
        int result;
        Event event;
    } cases[] = {
        {3, 0, {GED_MAINNEW_SWITCH, {"GED_SHOW_ADDITEM", "true"}}},
        {6, 1, {GED_MAINNEW_SWITCH, {"GED_SHOW_ADDITEM", "true"}}},
        {1, 0, {GED_SKILL_CHANGED, none()}},
        {7, 0, {GED_GIFT_BOX_CHANGED, none()}},
        {0, 0, {-1, none()}},
        {9, 0, {-1, none()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        events.clear();
        // Each round uses id 4, so a card left from an earlier round must not be there to satisfy
        // the checks.
        cards().ResetData();
        PktSC_Item_Change m;
        m.body.item = packItem(c.kind, 4, 2, {9, 8});
        m.body.result = c.result;
        const std::string out = printed([&] { return PktSC_Item_ChangeOpHandler::handler(&m, nullptr); });
        EXPECT_EQ(out, "REC [PktSC_Item_Change] result = " + std::to_string(c.result) + "\n");
        // Kind 9 is not looked up; for it the test checks the printed line and that no event is
        // queued.
        if (c.kind < 9) {
            ASSERT_NE(cards().GetCardByID(c.kind, 4), nullptr);
            EXPECT_EQ(cards().GetCardByID(c.kind, 4)->extra, 8);
        }
        EXPECT_EQ(events, c.event.id < 0 ? std::vector<Event>{} : std::vector<Event>{c.event});
    }
}

// In the first half the events pile up over accepted and refused replies. The single comparison at
// its end therefore proves both the order of the successes and that the refused purchase and
// compose queued nothing.
TEST_F(Handlers, PurchaseComposeDecomposeAndLottery) {
    PktSC_Buy_Skill_Card_Usage buy;
    buy.body.skill_id = 12;
    buy.body.amount = 3;
    buy.body.result = 0;
    printed([&] { return PktSC_Buy_Skill_Card_UsageOpHandler::handler(&buy, nullptr); });
    buy.body.result = 2;
    printed([&] { return PktSC_Buy_Skill_Card_UsageOpHandler::handler(&buy, nullptr); });
    PktSC_Compose_Hero_Card compose;
    compose.body.result = 0;
    EXPECT_EQ(printed([&] { return PktSC_Compose_Hero_CardOpHandler::handler(&compose, nullptr); }),
              "REC [PktSC_Compose_Hero_Card] result = 0\n");
    compose.body.result = 1;
    printed([&] { return PktSC_Compose_Hero_CardOpHandler::handler(&compose, nullptr); });
    PktSC_Decompose_Hero_Card decompose;
    decompose.body.result = 0;
    printed([&] { return PktSC_Decompose_Hero_CardOpHandler::handler(&decompose, nullptr); });
    EXPECT_EQ(events, (std::vector<Event>{{GED_BUYSKILLCARD_SUCCESS, {"12", "3"}},
                                          {GED_UPGRADE_SUCCESS, none()},
                                          {GED_DECOMPOSE_SUCCESS, none()}}));

    events.clear();
    // One entry is there beforehand. The reply brings two keys, of which the one of kind 12 is
    // dropped, so the count goes from 1 to 2 and the new key sits at index 1.
    cards().AddLottery(CPlayerCardData::MakeItemKey(0, 1));
    PktSC_Prop_Return prop;
    prop.body.prop_id = 40;
    prop.body.lottery_items.push_back(CPlayerCardData::MakeItemKey(2, 5));
    prop.body.lottery_items.push_back(CPlayerCardData::MakeItemKey(12, 5));
    printed([&] { return PktSC_Prop_ReturnOpHandler::handler(&prop, nullptr); });
    EXPECT_EQ(cards().GetLotteryNum(), 2);  // appended; the bad kind ignored
    EXPECT_EQ(cards().GetLottery(1), CPlayerCardData::MakeItemKey(2, 5));
    EXPECT_EQ(events, (std::vector<Event>{{GED_SHOW_LOTTERY, {"40"}}}));
}

TEST_F(Handlers, DeckListCountsCopiesSkillListKeepsEachAndRefusalKeepsBoth) {
    // Deck 8 is not named in the reply, so it shows whether decks outside the reply are emptied
    // too.
    cards().AddCardIntoGroup(8, sCardInfo{99, 1, 0, 0});
    PktSC_Get_Card_Group m;
    m.body.result = 0;
    m.body.group_type = 0;
    XNetProto::CardGroup g;
    g.slot = 2;
    g.name.copy_from("deck");
    // As a deck, 5, 5, 7 folds into two entries: id 5 with count 2, and id 7. The same message
    // sent as a skill list keeps three entries.
    for (int v : {5, 5, 7}) g.items.push_back(v);
    m.body.groups.push_back(g);
    printed([&] { return PktSC_Get_Card_GroupOpHandler::handler(&m, nullptr); });
    const CGroupInfo* deck = cards().GetCardGroupInfo(2);
    ASSERT_EQ(deck->cards.size(), 2u);
    EXPECT_EQ(deck->cards[0].id, 5);
    EXPECT_EQ(deck->cards[0].count, 2);
    EXPECT_EQ(deck->cards[1].id, 7);
    EXPECT_EQ(deck->name, "deck");
    EXPECT_TRUE(cards().GetCardGroupInfo(8)->cards.empty());  // every deck is emptied first

    m.body.group_type = 1;
    printed([&] { return PktSC_Get_Card_GroupOpHandler::handler(&m, nullptr); });
    ASSERT_NE(cards().GetSkillGroupInfo(2), nullptr);
    EXPECT_EQ(cards().GetSkillGroupInfo(2)->cards.size(), 3u);

    // A refused list (either type) changes nothing.
    m.body.result = 3;
    // If the refusal were treated as a success, the lists would be emptied with nothing to refill
    // them, and the size checks below would fail.
    m.body.groups.count = 0;
    for (int type : {0, 1}) {
        m.body.group_type = type;
        EXPECT_EQ(printed([&] { return PktSC_Get_Card_GroupOpHandler::handler(&m, nullptr); }),
                  "REC [PktSC_Get_Card_Group] result = 3\n");
    }
    EXPECT_EQ(cards().GetCardGroupInfo(2)->cards.size(), 2u);
    EXPECT_EQ(cards().GetSkillGroupInfo(2)->cards.size(), 3u);
}

// The save reply carries no cards, just type, slot, flag and result. On success the handler fills
// the slot from the temporary build the player was editing, so each round prepares that build
// first.
TEST_F(Handlers, SaveRepliesByTypeFlagAndResult) {
    const struct {
        const char* name;
        int type;
        int withCards;
        int result;
        Event event;
        // Deck 3 starts with one entry and the build holds two. A 2 means the build replaced the
        // deck, 1 means the deck was left alone, and 3 would mean the build was appended.
        int deckEntries;  // entries of deck 3 afterwards
        bool buildKept;
        bool skillGroupFilled;
    } cases[] = {
        {"deck with cards", 0, 1, 0, {GED_SAVE_CARDGROUP_SUCESS, {"3"}}, 2, false, false},
        {"rename", 0, 0, 0, {GED_SAVE_CARDGROUP_NAME_SUCESS, none()}, 1, true, false},
        {"skill group", 1, 1, 0, {GED_SAVE_SKILL_SUCCESS, none()}, 1, true, true},
        {"refused", 0, 1, 7, {GED_SHOW_PROMPT, {"OptionFailed"}}, 1, true, false},
        {"unknown type", 4, 1, 0, {-1, none()}, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // This has to clear the deck's name as well as its cards: the first two cases set "new
        // name", and the later ones expect an empty name.
        cards().RemoveCardsFromCardGroup(3);
        cards().AddCardIntoGroup(3, sCardInfo{40, 1, 0, 0});
        cards().RemoveAllBuildCards(BUILD_REMOVE_CARDS);
        cards().AddCardToTempBuildGroup(1, 2);
        cards().AddCardToTempBuildGroup(2, 1);
        // Groups from an earlier round must go, so that a filled skill group can come only from
        // the current reply.
        cards().ClearSkillGroups();
        cards().AddSkillToTempBuildGroup(12);
        cards().SetBuildGroupName("new name");
        PktSC_Save_Card_Group m;
        m.body.group_type = c.type;
        m.body.slot = 3;
        m.body.with_cards = static_cast<std::uint8_t>(c.withCards);
        m.body.result = c.result;
        EXPECT_EQ(printed([&] { return PktSC_Save_Card_GroupOpHandler::handler(&m, nullptr); }),
                  "REC [PktSC_Save_Card_Group] result = " + std::to_string(c.result) + "\n");
        EXPECT_EQ(events, c.event.id < 0 ? std::vector<Event>{} : std::vector<Event>{c.event});
        EXPECT_EQ(cards().GetCardGroupInfo(3)->cards.size(), static_cast<std::size_t>(c.deckEntries));
        // The build is used up when a deck is saved with its cards; a rename, a skill save, a
        // refusal or an unknown type leaves it in place.
        EXPECT_EQ(!cards().BuildCards().empty(), c.buildKept);
        // A successful deck reply sets the name with or without cards. A skill group save puts the
        // name on the skill group and not on the deck in the same slot.
        const bool renamed = c.result == 0 && c.type == 0;
        EXPECT_EQ(cards().GetCardGroupInfo(3)->name, renamed ? "new name" : "");
        const CGroupInfo* skills = cards().GetSkillGroupInfo(3);
        // The group may be missing altogether, so the pointer is tested first; a null, a wrong
        // size or a wrong name all count as not filled.
        EXPECT_EQ(skills != nullptr && skills->cards.size() == 1 && skills->name == "new name", c.skillGroupFilled);
    }
}

TEST_F(Handlers, DeleteLikeRecommendAndCopyReplies) {
    cards().AddCardIntoGroup(4, sCardInfo{1, 1, 0, 0});
    // The deck and the skill group share slot 4, and one delete reply has to empty both.
    cards().AddSkillIntoGroup(4, sCardInfo{12, 1, 0, 0});
    PktSC_DelCardGroup del;
    del.body.result = 1;
    del.body.slot = 4;
    // A refused delete prints no reply line, unlike the refused deck list and save replies in the
    // tests above.
    EXPECT_EQ(printed([&] { return PktSC_DelCardGroupOpHandler::handler(&del, nullptr); }), "");
    EXPECT_EQ(cards().GetCardGroupInfo(4)->cards.size(), 1u);
    del.body.result = 0;
    printed([&] { return PktSC_DelCardGroupOpHandler::handler(&del, nullptr); });
    EXPECT_TRUE(cards().GetCardGroupInfo(4)->cards.empty());
    EXPECT_TRUE(cards().GetSkillGroupInfo(4)->cards.empty());
    // The list was not cleared between the two replies, so this also shows that the refusal queued
    // nothing.
    EXPECT_EQ(events, (std::vector<Event>{{GED_DELETE_CARDGROUP_SUCESS, none()}}));

    PktSC_Req_Cardgroup_Recommend_Info info;
    info.body.result = 0;
    info.body.groups.push_back({1, 10});
    info.body.groups.push_back({2, 20});
    // Deck 2 is in this list and comes out as liked; deck 1 is missing from it and gets 0.
    info.body.smiled_ids.push_back(2);
    cards().SetSmileRecommendCardGroup(9, {1, 90});
    printed([&] { return PktSC_Req_Cardgroup_Recommend_InfoOpHandler::handler(&info, nullptr); });
    EXPECT_EQ(cards().GetSmileRecommendCardGroupById(1)->liked, 0);
    EXPECT_EQ(cards().GetSmileRecommendCardGroupById(2)->liked, 1);
    EXPECT_EQ(cards().GetSmileRecommendCardGroupById(2)->likes, 20);
    EXPECT_EQ(cards().GetSmileRecommendCardGroupById(9)->likes, 90);  // not in the reply: kept

    // These cases build on the records left by the reply above. Deck 1 goes from 10 likes to 11,
    // unknown deck 5 gets a new record with 1, deck 2 stays at 20, and the refusal for deck 6
    // creates no record.
    const struct {
        const char* name;
        int group;
        int result;
        std::vector<Event> events;
        int likes;  // afterwards, -1 when no record
    } likes[] = {
        {"like a known deck", 1, 0, {{GED_SHOW_PROMPT, {"PraisedSuccess"}}, {GED_SMILE_CARDGROUP_SUCCESS, {"1"}}}, 11},
        {"like an unknown deck",
         5,
         0,
         {{GED_SHOW_PROMPT, {"PraisedSuccess"}}, {GED_SMILE_CARDGROUP_SUCCESS, {"5"}}},
         1},
        {"already liked", 2, 24, {{GED_SHOW_PROMPT, {"HavePraised"}}}, 20},
        {"other refusal", 6, 3, {}, -1},
    };
    // The records are not reset between rounds; the cases stay independent because each uses a
    // different deck.
    for (const auto& c : likes) {
        SCOPED_TRACE(c.name);
        events.clear();
        PktSC_Smile_Cardgroup_Recommend m;
        m.body.result = c.result;
        m.body.group_id = c.group;
        printed([&] { return PktSC_Smile_Cardgroup_RecommendOpHandler::handler(&m, nullptr); });
        EXPECT_EQ(events, c.events);
        const sRecommendCardGroup* r = cards().GetSmileRecommendCardGroupById(c.group);
        EXPECT_EQ(r ? r->likes : -1, c.likes);
        if (c.result == 0) {
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->liked, 1);
        }
    }

    events.clear();
    PktSC_Save_Cardgroup_Recommend copy;
    copy.body.result = 0;
    // The event of an accepted copy carries this index as text, while the refused copy that
    // follows shows a prompt instead.
    copy.body.saved_index = 6;
    EXPECT_EQ(printed([&] { return PktSC_Save_Cardgroup_RecommendOpHandler::handler(&copy, nullptr); }),
              "REC [PktSC_Save_Cardgroup_Recommend] result = 0\n");
    copy.body.result = 2;
    printed([&] { return PktSC_Save_Cardgroup_RecommendOpHandler::handler(&copy, nullptr); });
    EXPECT_EQ(events, (std::vector<Event>{{GED_SAVE_RECOMMENDGROUP_SUCESS, {"6"}}, {GED_SHOW_PROMPT, {"BuildFail"}}}));
}

}  // namespace
}  // namespace playertest
