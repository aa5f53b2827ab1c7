/*
 * Applies server replies about owned items, decks and recommended decks to the shared
 * CPlayerCardData store, then announces the change through events and prompts pushed on
 * CPlayerData. Control arrives through the s_OpHandler pointer of each message class, which
 * InstallPlayerHandlers fills, so that call has to come before the first reply is dispatched.
 * Where a handler both changes the store and pushes an event, the store call comes first, so
 * whoever reacts to the event reads the new state. The handlers defined here return 0 on every
 * path, including refused replies, so a failure is visible only through the trace line, a prompt
 * or the lack of an event.
 */
#include "player/player_handlers.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "core/base/game_event_table.h"
#include "player/handler_util.h"
#include "player/player_card_data.h"
#include "player/player_data.h"

namespace {

template <class Pkt>
void printReply(int result) {
    std::printf("REC [%s] result = %d\n", Pkt::kClassName, result);
}

// Event arguments travel as text, so numeric ones pass through here; 42 becomes "42".
std::string num(long long v) { return std::to_string(v); }

CPlayerCardData& cards() { return *CPlayerCardData::Shared(); }

// Replies that only report success: print, and on result 0 queue one event
// without arguments (or none at all).
template <class Pkt, int Event, bool Print>
int simpleReply(Pkt* m) {
    const int result = m->body.result;
    // This is a plain if, so printReply<Pkt> is instantiated even when Print is false, and Pkt
    // must have a kClassName either way.
    if (Print) printReply<Pkt>(result);
    // A negative Event is the way to ask for no event.
    if (result == 0 && Event >= 0) CPlayerData::PushEvent(Event);
    return 0;
}

}  // namespace

// ------------------------------------------------------------- owned items

int PktSC_Get_Item_PackOpHandler::handler(PktSC_Get_Item_Pack* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Get_Item_Pack>(b.result);
    // A refused pack says nothing about what the player owns.
    if (b.result != 0) return 0;
    // This runs before the loop, so an empty pack still clears item_kind; it then queues no event.
    cards().RemoveAllCards(b.item_kind);
    for (std::uint16_t i = 0; i < b.items.size(); ++i) {
        const XNetProto::PackItem& item = b.items.items[i];
        const int kind = CPlayerCardData::KindOfKey(item.item_key);
        // The kind in the first item's key is cleared too, as it may differ from item_kind. Only
        // index 0 may do this: clearing on a later item would drop cards this same loop has just
        // added.
        if (i == 0) cards().RemoveAllCards(kind);
        // info_values varies in length: entry 0 is the time, entry 1 the extra value, and a
        // missing entry counts as 0. One value {30} gives time 30, extra 0.
        const int time = item.info_values.size() > 0 ? item.info_values.items[0] : 0;
        const int extra = item.info_values.size() > 1 ? item.info_values.items[1] : 0;
        cards().AddCard(kind, CPlayerCardData::IdOfKey(item.item_key), item.count, time, extra);
        CPlayerData::PushEvent(GED_GET_ITEM_PACK);
    }
    return 0;
}

int PktSC_Item_ChangeOpHandler::handler(PktSC_Item_Change* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Item_Change>(b.result);
    // The server also sends this unasked: the item's state applies whatever
    // the result.
    const XNetProto::PackItem& item = b.item;
    const int time = item.info_values.size() > 0 ? item.info_values.items[0] : 0;
    const int extra = item.info_values.size() > 1 ? item.info_values.items[1] : 0;
    // CardChange takes the whole key, while AddCard in the pack handler takes kind and id split
    // apart.
    cards().CardChange(item.item_key, item.count, time, extra);
    const int kind = CPlayerCardData::KindOfKey(item.item_key);
    // The kind picks at most one event: 4 queues GED_MAINNEW_SWITCH with its two arguments, 1 and
    // 7 queue their own event without arguments, and 2 or 8 change the store silently.
    if (kind >= 3 && kind <= 6)
        CPlayerData::PushEvent(GED_MAINNEW_SWITCH, {"GED_SHOW_ADDITEM", "true"});
    else if (kind == 1)
        CPlayerData::PushEvent(GED_SKILL_CHANGED);
    else if (kind == 7)
        CPlayerData::PushEvent(GED_GIFT_BOX_CHANGED);
    return 0;
}

int PktSC_Buy_Skill_Card_UsageOpHandler::handler(PktSC_Buy_Skill_Card_Usage* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Buy_Skill_Card_Usage>(b.result);
    if (b.result == 0) CPlayerData::PushEvent(GED_BUYSKILLCARD_SUCCESS, {num(b.skill_id), num(b.amount)});
    return 0;
}

int PktSC_Compose_Hero_CardOpHandler::handler(PktSC_Compose_Hero_Card* m, Connector*) {
    return simpleReply<PktSC_Compose_Hero_Card, GED_UPGRADE_SUCCESS, true>(m);
}

int PktSC_Decompose_Hero_CardOpHandler::handler(PktSC_Decompose_Hero_Card* m, Connector*) {
    return simpleReply<PktSC_Decompose_Hero_Card, GED_DECOMPOSE_SUCCESS, true>(m);
}

int PktSC_Prop_ReturnOpHandler::handler(PktSC_Prop_Return* m, Connector*) {
    const auto& b = m->body;
    // The body has no result: its first field is the prop.
    printReply<PktSC_Prop_Return>(b.prop_id);
    // The loop finishes before the event is queued, so the lottery entries are complete when it is
    // handled. An empty list still queues the event.
    for (std::int32_t key : b.lottery_items) cards().AddLottery(key);
    CPlayerData::PushEvent(GED_SHOW_LOTTERY, {num(b.prop_id)});
    return 0;
}

// ------------------------------------------------------------- decks

int PktSC_Get_Card_GroupOpHandler::handler(PktSC_Get_Card_Group* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Get_Card_Group>(b.result);
    // A refused list keeps the decks the player has.
    if (b.result != 0) return 0;
    if (b.group_type == 0) {
        // Every slot is cleared first, so a deck the reply leaves out does not survive from an
        // earlier list.
        for (int slot = 0; slot < CPlayerCardData::kDeckCount; ++slot) cards().RemoveCardsFromCardGroup(slot);
        for (const XNetProto::CardGroup& g : b.groups) {
            // Each listed key is added as one card with count 1, time 0 and extra 0; only the id
            // part of the key is kept.
            for (std::int32_t v : g.items)
                cards().AddCardIntoGroup(g.slot, sCardInfo{CPlayerCardData::IdOfKey(v), 1, 0, 0});
            cards().SetCardGroupInfo(g.slot, g.name.str());
        }
    } else if (b.group_type == 1) {
        cards().ClearSkillGroups();
        for (const XNetProto::CardGroup& g : b.groups) {
            // The group pointer is used only within this pass and is not kept across the next
            // AddSkillGroup call.
            CGroupInfo* group = cards().AddSkillGroup(g.slot);
            group->name = g.name.str();
            for (std::int32_t v : g.items) group->cards.push_back(sCardInfo{CPlayerCardData::IdOfKey(v), 1, 0, 0});
        }
    }
    return 0;
}

int PktSC_Save_Card_GroupOpHandler::handler(PktSC_Save_Card_Group* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Save_Card_Group>(b.result);
    if (b.result != 0) {
        // The build group stays, so the editor can try again.
        CPlayerData::PushPrompt("OptionFailed");
        return 0;
    }
    // The reply carries no cards; the content comes from the build group held in the store, so
    // that group must still be the one that was sent. For slot 2, type 0 with with_cards 1 stores
    // the cards and queues the event with "2", while with_cards 0 stores only the name and queues
    // an event without arguments. Any other type changes nothing.
    if (b.group_type == 1) {
        cards().PushSkillBuildCardsIntoGroup(b.slot);
        CPlayerData::PushEvent(GED_SAVE_SKILL_SUCCESS);
    } else if (b.group_type == 0 && b.with_cards != 0) {
        cards().PushHeroBuildCardsIntoGroup(b.slot);
        CPlayerData::PushEvent(GED_SAVE_CARDGROUP_SUCESS, {num(b.slot)});
    } else if (b.group_type == 0) {
        cards().SetCardGroupName(b.slot);
        CPlayerData::PushEvent(GED_SAVE_CARDGROUP_NAME_SUCESS);
    }
    return 0;
}

int PktSC_DelCardGroupOpHandler::handler(PktSC_DelCardGroup* m, Connector*) {
    const auto& b = m->body;
    if (b.result != 0) return 0;
    // The same slot number goes to both the hero decks and the skill groups, since this handler
    // does not look at a group type.
    cards().RemoveCardsFromCardGroup(b.slot);
    cards().DeleteSkillGroupByGroupID(b.slot);
    CPlayerData::PushEvent(GED_DELETE_CARDGROUP_SUCESS);
    return 0;
}

int PktSC_Req_Cardgroup_Recommend_InfoOpHandler::handler(PktSC_Req_Cardgroup_Recommend_Info* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Req_Cardgroup_Recommend_Info>(b.result);
    if (b.result != 0) return 0;
    for (const XNetProto::RecommendGroupItem& g : b.groups) {
        bool liked = false;
        // The player's own likes come as a separate id list, so each group is looked up in it.
        // With smiled_ids {5, 9}, group 9 is stored with flag 1 and group 7 with flag 0, each with
        // its smile_count.
        for (std::int32_t id : b.smiled_ids) liked = liked || id == g.group_id;
        cards().SetSmileRecommendCardGroup(g.group_id,
                                           sRecommendCardGroup{static_cast<std::int8_t>(liked ? 1 : 0), g.smile_count});
    }
    return 0;
}

int PktSC_Smile_Cardgroup_RecommendOpHandler::handler(PktSC_Smile_Cardgroup_Recommend* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Smile_Cardgroup_Recommend>(b.result);
    if (b.result == 0) {
        // The reply has no new total, so it is counted up locally: a stored 7 becomes 8, and a
        // group not yet in the store starts at 1. The old count is read before the setter is
        // entered, so replacing the entry cannot disturb it.
        const sRecommendCardGroup* old = cards().GetSmileRecommendCardGroupById(b.group_id);
        cards().SetSmileRecommendCardGroup(b.group_id, sRecommendCardGroup{1, old ? old->likes + 1 : 1});
        CPlayerData::PushPrompt("PraisedSuccess");
        // Result 24 is the one failure that gets a prompt; other failures leave just the trace
        // line.
        CPlayerData::PushEvent(GED_SMILE_CARDGROUP_SUCCESS, {num(b.group_id)});
    } else if (b.result == 24) {
        CPlayerData::PushPrompt("HavePraised");
    }
    return 0;
}

int PktSC_Save_Cardgroup_RecommendOpHandler::handler(PktSC_Save_Cardgroup_Recommend* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_Save_Cardgroup_Recommend>(b.result);
    if (b.result != 0)
        CPlayerData::PushPrompt("BuildFail");
    else
        CPlayerData::PushEvent(GED_SAVE_RECOMMENDGROUP_SUCESS, {num(b.saved_index)});
    return 0;
}

// Installed like the others although it does nothing, so InstalledReplyHandlers counts this
// message as handled.
int PktSC_Save_Ladder_Card_Group_IndexOpHandler::handler(PktSC_Save_Ladder_Card_Group_Index*, Connector*) {
    // The ladder choice comes back with the player's attributes.
    return 0;
}

// ------------------------------------------------------------- install

void InstallPlayerHandlers() {
// Each listed name becomes one assignment, so Get_Item_Pack sets PktSC_Get_Item_Pack::s_OpHandler.
// A name added to the list without a handler definition compiles but fails to link.
#define PLAYER_INSTALL_HANDLER(name) PktSC_##name::s_OpHandler = &PktSC_##name##OpHandler::handler;
    PLAYER_REPLY_HANDLERS(PLAYER_INSTALL_HANDLER)
#undef PLAYER_INSTALL_HANDLER
#define PLAYER_INSTALL_EVENT_REPLY(name, event, trace) \
    PktSC_##name::s_OpHandler = &player::resultEvent<PktSC_##name, event, trace != 0>;
    PLAYER_EVENT_REPLIES(PLAYER_INSTALL_EVENT_REPLY)
#undef PLAYER_INSTALL_EVENT_REPLY
}

// Walks the message table by including it with NET_MSG defined as a test, so the ids come out in
// table order. Rows whose direction is not SC are skipped at run time only: the s_OpHandler test
// is compiled for them as well, so their classes need that member too. The pointer is all that is
// checked, so handlers installed elsewhere are listed as well.
std::vector<int> InstalledReplyHandlers() {
    std::vector<int> ids;
#define NET_MSG(id, dir, name, reply, resend, nowait, size, group) \
    if (std::string_view(#dir) == "SC" && Pkt##dir##_##name::s_OpHandler) ids.push_back(id);
#include "net/messages/message_list.def"
#undef NET_MSG
    return ids;
}
