// Message bodies: card, item and deck messages.
//
// One struct per message, XNetProto::<CS|SC>_<name>, with its fields in wire
// order; the row table in cards.cpp lists the same fields in the same order.
// Fields start at their defaults (signed -1, unsigned 0, texts empty, lists
// empty); a message object resets its body to them on construction and clear.
//
// An item key is the item kind shifted left 16 bits or-ed with the 16-bit
// item id.
#pragma once

#include "net/codec.h"

namespace XNetProto {

// One owned item. info_values: [0] the time value, [1] the extra value; a
// value the item does not carry is simply not in the list.
struct PackItem {
    std::int32_t item_key = -1;
    std::int32_t count = -1;
    xlist<std::int32_t, 2> info_values;

    PackItem() {
        for (auto& v : info_values.items) v = -1;
    }
};
NET_RECORD_DECL(PackItem);

// One deck or skill group: one item key per copy.
struct CardGroup {
    std::int32_t slot = -1;
    xstring name;
    xlist<std::int32_t, 50> items;

    CardGroup() {
        for (auto& v : items.items) v = -1;
    }
};
NET_RECORD_DECL(CardGroup);

// One recommended deck and its smile count.
struct RecommendGroupItem {
    std::int32_t group_id = -1;
    std::int32_t smile_count = -1;
};
NET_RECORD_DECL(RecommendGroupItem);

// 17 PktCS_Get_Item_Pack
struct CS_Get_Item_Pack {
    session_t session;
    std::int32_t item_kind = -1;
};
NET_RECORD_DECL(CS_Get_Item_Pack);

// 18 PktSC_Get_Item_Pack: every owned item of one kind.
struct SC_Get_Item_Pack {
    std::int32_t result = -1;
    std::int32_t item_kind = -1;
    xlist<PackItem, 1024> items;
};
NET_RECORD_DECL(SC_Get_Item_Pack);

// 19 PktCS_Get_Card_Group: group_type 0 decks, 1 skill groups.
struct CS_Get_Card_Group {
    session_t session;
    std::int32_t group_type = -1;
};
NET_RECORD_DECL(CS_Get_Card_Group);

// 20 PktSC_Get_Card_Group
struct SC_Get_Card_Group {
    std::int32_t result = -1;
    std::int32_t group_type = -1;
    xlist<CardGroup, 10> groups;
};
NET_RECORD_DECL(SC_Get_Card_Group);

// 21 PktCS_Save_Card_Group: 22 bytes plus the name's characters plus 4 per
// item.
struct CS_Save_Card_Group {
    session_t session;
    std::int32_t group_type = -1;  // 0 a deck, 1 a skill group
    std::uint8_t slot = 0;         // 0 to 9
    std::uint8_t with_cards = 0;   // 0: only the name
    xstring name;                  // UTF-8
    xlist<std::int32_t, 50> items;
};
NET_RECORD_DECL(CS_Save_Card_Group);

// 22 PktSC_Save_Card_Group: result last.
struct SC_Save_Card_Group {
    std::int32_t group_type = -1;
    std::uint8_t slot = 0;
    std::uint8_t with_cards = 0;
    std::int32_t result = -1;
};
NET_RECORD_DECL(SC_Save_Card_Group);

// 23 PktCS_Save_Ladder_Card_Group_Index: deck id in the low 16 bits, the
// skill-group type in the high 16 bits.
struct CS_Save_Ladder_Card_Group_Index {
    session_t session;
    std::int32_t ladder_groups = -1;
};
NET_RECORD_DECL(CS_Save_Ladder_Card_Group_Index);

// 24 PktSC_Save_Ladder_Card_Group_Index
struct SC_Save_Ladder_Card_Group_Index {
    std::int32_t result = -1;
};
NET_RECORD_DECL(SC_Save_Ladder_Card_Group_Index);

// 25 PktCS_Buy_Skill_Card_Usage
struct CS_Buy_Skill_Card_Usage {
    session_t session;
    std::int16_t skill_id = -1;
    std::int16_t amount = -1;
};
NET_RECORD_DECL(CS_Buy_Skill_Card_Usage);

// 26 PktSC_Buy_Skill_Card_Usage: result last.
struct SC_Buy_Skill_Card_Usage {
    std::int16_t skill_id = -1;
    std::int16_t amount = -1;
    std::int32_t result = -1;
};
NET_RECORD_DECL(SC_Buy_Skill_Card_Usage);

// 27 PktCS_Item_Change
struct CS_Item_Change {
    session_t session;
    std::int32_t item_key = -1;
};
NET_RECORD_DECL(CS_Item_Change);

// 28 PktSC_Item_Change: the item's new state, then the result.
struct SC_Item_Change {
    PackItem item;
    std::int32_t result = -1;
};
NET_RECORD_DECL(SC_Item_Change);

// 29 PktCS_Decompose_Hero_Card
struct CS_Decompose_Hero_Card {
    session_t session;
    std::uint8_t mode = 0;
    std::int32_t card_id = -1;
};
NET_RECORD_DECL(CS_Decompose_Hero_Card);

// 30 PktSC_Decompose_Hero_Card
struct SC_Decompose_Hero_Card {
    std::int32_t result = -1;
    std::uint8_t mode = 0;
    std::int32_t card_id = -1;
};
NET_RECORD_DECL(SC_Decompose_Hero_Card);

// 31 PktCS_Compose_Hero_Card
struct CS_Compose_Hero_Card {
    session_t session;
    std::int32_t card_id = -1;
    std::int32_t compose_arg = -1;
};
NET_RECORD_DECL(CS_Compose_Hero_Card);

// 32 PktSC_Compose_Hero_Card
struct SC_Compose_Hero_Card {
    std::int32_t result = -1;
};
NET_RECORD_DECL(SC_Compose_Hero_Card);

// 168 PktCS_DelCardGroup
struct CS_DelCardGroup {
    session_t session;
    std::int32_t slot = -1;
};
NET_RECORD_DECL(CS_DelCardGroup);

// 169 PktSC_DelCardGroup
struct SC_DelCardGroup {
    std::int32_t result = -1;
    std::int32_t slot = -1;
};
NET_RECORD_DECL(SC_DelCardGroup);

// 201 PktCS_Req_Cardgroup_Recommend_Info
struct CS_Req_Cardgroup_Recommend_Info {
    session_t session;
};
NET_RECORD_DECL(CS_Req_Cardgroup_Recommend_Info);

// 202 PktSC_Req_Cardgroup_Recommend_Info: smiled_ids are the recommended
// decks the player has already smiled at.
struct SC_Req_Cardgroup_Recommend_Info {
    std::int32_t result = -1;
    xlist<RecommendGroupItem, 64> groups;
    xlist<std::int32_t, 64> smiled_ids;
};
NET_RECORD_DECL(SC_Req_Cardgroup_Recommend_Info);

// 203 PktCS_Smile_Cardgroup_Recommend
struct CS_Smile_Cardgroup_Recommend {
    session_t session;
    std::int32_t group_id = -1;
};
NET_RECORD_DECL(CS_Smile_Cardgroup_Recommend);

// 204 PktSC_Smile_Cardgroup_Recommend: result 24 means already smiled at.
struct SC_Smile_Cardgroup_Recommend {
    std::int32_t result = -1;
    std::int32_t group_id = -1;
};
NET_RECORD_DECL(SC_Smile_Cardgroup_Recommend);

// 205 PktCS_Save_Cardgroup_Recommend: copy a recommended deck into the
// player's decks.
struct CS_Save_Cardgroup_Recommend {
    session_t session;
    std::int32_t group_id = -1;
};
NET_RECORD_DECL(CS_Save_Cardgroup_Recommend);

// 206 PktSC_Save_Cardgroup_Recommend
struct SC_Save_Cardgroup_Recommend {
    std::int32_t result = -1;
    std::int32_t group_id = -1;
    std::uint16_t saved_index = 0;
};
NET_RECORD_DECL(SC_Save_Cardgroup_Recommend);

}  // namespace XNetProto
