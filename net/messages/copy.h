// Message bodies: dungeon (copy) messages and the combat record.
//
// One struct per message, XNetProto::<CS|SC>_<name>, with its fields in wire
// order; the row table in copy.cpp lists the same fields in the same order.
//
// The deck choice `card_group` (four messages): low 16 bits the card group
// (deck) id, high 16 bits the skill-group type.
#pragma once

#include "net/codec.h"

namespace XNetProto {

// One stage of the dungeon state (17 bytes).
struct CopyInfoItem {
    CopyInfoItem();
    std::int32_t copy_id;
    std::int8_t passed;  // 1 = passed
    std::int32_t join_count;
    std::int32_t reset_count;
    std::int32_t extra;
};
NET_RECORD_DECL(CopyInfoItem);

// The award of a stage. The number of awarded items is the count of item_keys.
struct CopyAward {
    CopyAward();
    std::int32_t base_1;
    std::int32_t base_2;
    std::int32_t base_3;
    std::int32_t base_4;
    std::int32_t levelup;                // above 0: the player gained a level
    xlist<std::int32_t, 8> item_keys;    // item kind << 16 | item id
    xlist<std::int32_t, 8> item_counts;  // parallel to item_keys
};
NET_RECORD_DECL(CopyAward);

// A card or skill id and how often (6 bytes).
struct CombatRecordEntry {
    CombatRecordEntry();
    std::int32_t id;
    std::uint16_t count;
};
NET_RECORD_DECL(CombatRecordEntry);

// What one camp did in a fight, filled by the combat engine for the stop
// request: kills in ascending card id (at most 100), command skills in
// ascending skill id (at most 3), damage dealt to the enemy commander.
// `owner` and `extra` are not filled by the client and go out as -1.
struct Combat_Record {
    Combat_Record();
    xlist<CombatRecordEntry, 100> killed_cards;
    xlist<CombatRecordEntry, 3> cmd_skills;
    std::uint16_t cmd_damage;
    session_t owner;
    std::int32_t extra;
};
NET_RECORD_DECL(Combat_Record);

// 33 PktCS_Copy_Info
struct CS_Copy_Info {
    session_t session;
};
NET_RECORD_DECL(CS_Copy_Info);

// 34 PktSC_Copy_Info
struct SC_Copy_Info {
    std::int32_t result;
    xlist<CopyInfoItem, 672> stages;
    std::uint32_t card_group;  // the default deck choice of the dungeons
};
NET_RECORD_DECL(SC_Copy_Info);

// 35 PktCS_Copy_Start
struct CS_Copy_Start {
    session_t session;
    std::int32_t copy_id;
    std::uint32_t card_group;
};
NET_RECORD_DECL(CS_Copy_Start);

// 36 PktSC_Copy_Start: 0 start, 7 daily limit, 2 invalid deck, 1 failed.
struct SC_Copy_Start {
    std::int32_t result;
    std::int32_t copy_id;
    std::uint32_t card_group;
};
NET_RECORD_DECL(SC_Copy_Start);

// 37 PktCS_Copy_Stop: the session is the second field.
struct CS_Copy_Stop {
    std::int32_t outcome;  // 0 for a won copy, otherwise 512
    session_t session;
    std::int32_t copy_id;
    Combat_Record record;  // camp 0, the player
};
NET_RECORD_DECL(CS_Copy_Stop);

// 38 PktSC_Copy_Stop: the result is the second field.
struct SC_Copy_Stop {
    std::int32_t outcome;
    std::int32_t result;
    CopyAward award;
};
NET_RECORD_DECL(SC_Copy_Stop);

// 39 PktCS_Copy_Giveup
struct CS_Copy_Giveup {
    session_t session;
    std::int32_t copy_id;
};
NET_RECORD_DECL(CS_Copy_Giveup);

// 40 PktSC_Copy_Giveup
struct SC_Copy_Giveup {
    std::int32_t value;
    std::int32_t result;
};
NET_RECORD_DECL(SC_Copy_Giveup);

// 41 PktCS_Copy_Reset
struct CS_Copy_Reset {
    session_t session;
    std::int32_t copy_id;
};
NET_RECORD_DECL(CS_Copy_Reset);

// 42 PktSC_Copy_Reset: 0 success, 21 not enough diamonds.
struct SC_Copy_Reset {
    std::int32_t value;
    std::int32_t result;
};
NET_RECORD_DECL(SC_Copy_Reset);

// 43 PktCS_Copy_Wipeout
struct CS_Copy_Wipeout {
    session_t session;
    std::int32_t copy_id;
};
NET_RECORD_DECL(CS_Copy_Wipeout);

// 44 PktSC_Copy_Wipeout
struct SC_Copy_Wipeout {
    std::int32_t value;
    std::int32_t result;
    CopyAward award;
};
NET_RECORD_DECL(SC_Copy_Wipeout);

// 45 PktCS_Copy_Tower_Info
struct CS_Copy_Tower_Info {
    session_t session;
    std::int8_t refresh;  // echoed in the reply
};
NET_RECORD_DECL(CS_Copy_Tower_Info);

// 46 PktSC_Copy_Tower_Info
struct SC_Copy_Tower_Info {
    std::int32_t result;
    std::int8_t refresh;
    xlist<std::int32_t, 3> tower_ids;
};
NET_RECORD_DECL(SC_Copy_Tower_Info);

// 47 PktCS_Copy_Save_Card_Group
struct CS_Copy_Save_Card_Group {
    session_t session;
    std::uint32_t card_group;
};
NET_RECORD_DECL(CS_Copy_Save_Card_Group);

// 48 PktSC_Copy_Save_Card_Group: the result is the second field.
struct SC_Copy_Save_Card_Group {
    std::uint32_t card_group;
    std::int32_t result;
};
NET_RECORD_DECL(SC_Copy_Save_Card_Group);

}  // namespace XNetProto
