// Message bodies: combat queue, set-up, state-change, operation and end messages.
//
// One struct per message, XNetProto::<CS|SC>_<name>, with its fields in wire
// order; the row table in combat.cpp lists the same fields in the same order.
// The state-change tree (message 121) is in combat_state.h.
//
// Resynchronising a server-driven combat always means sending
// PktCS_Combat_All_Info with round and state id -1 (the defaults of a new
// message) and rebuilding the combat from the snapshot reply; the refused
// deploy, redeploy, cancel, blink, skill-end and done replies ask for it.
#pragma once

#include "net/codec.h"
#include "net/messages/combat_state.h"

namespace XNetProto {

// One card of a camp: its combat object id and its card table row.
struct CombatCardInfo {
    CombatCardInfo();
    std::int32_t object_id;
    std::int32_t card_id;
};
NET_RECORD_DECL(CombatCardInfo);

// One camp's participant in the begin and snapshot messages.
struct CombatCampetitorInfo {
    CombatCampetitorInfo();
    std::int64_t player_id;
    std::int32_t npc_id;
    std::int32_t level;
    std::int32_t info_value;
    std::int32_t skin_a;
    std::int32_t aux_value;
    std::int32_t skin_b;
    std::int32_t cmd_hp;      // only the low 16 bits are kept
    std::int32_t cmd_max_hp;  // only the low 16 bits are kept
    std::int32_t cmd_sp;      // only the low 16 bits are kept
    std::int32_t cmd_max_sp;  // only the low 16 bits are kept
    xstring name;
    xlist<std::int32_t, 3> cmd_skill_ids;
    xlist<std::int32_t, 3> cmd_skill_levels;
    xlist<CombatCardInfo, 80> deck_cards;
};
NET_RECORD_DECL(CombatCampetitorInfo);

// One card on the field in a snapshot.
struct CombatFieldCardInfo {
    CombatFieldCardInfo();
    std::int32_t object_id;
    std::int32_t card_id;
    std::int8_t pos;
    std::int32_t attack;
    std::int32_t hp;
    std::int32_t max_hp;
    xlist<std::int32_t, 32> extra_ids;
};
NET_RECORD_DECL(CombatFieldCardInfo);

// One camp's objects in a snapshot.
struct CombatCampInfo {
    CombatCampInfo();
    std::int32_t deploy_num;
    xlist<std::int32_t, 7> stub_ids;  // positions 0 to 6
    xlist<CombatCardInfo, 9> hand_cards;
    xlist<CombatCardInfo, 200> graveyard_cards;
    xlist<CombatFieldCardInfo, 6> field_cards;
};
NET_RECORD_DECL(CombatCampInfo);

// A card and a stub position (deployed this round, or a blink target).
struct CombatCardPos {
    CombatCardPos();
    std::int32_t object_id;
    std::int8_t pos;
};
NET_RECORD_DECL(CombatCardPos);

// 89 PktCS_Combat_Enqueue
struct CS_Combat_Enqueue {
    session_t session;
    std::uint8_t combat_kind;
    std::uint8_t option_a;
    std::uint8_t option_b;
};
NET_RECORD_DECL(CS_Combat_Enqueue);

// 90 PktSC_Combat_Enqueue
struct SC_Combat_Enqueue {
    std::int32_t result;
    std::uint8_t combat_kind;
};
NET_RECORD_DECL(SC_Combat_Enqueue);

// 91 PktCS_Combat_Dequeue
struct CS_Combat_Dequeue {
    session_t session;
};
NET_RECORD_DECL(CS_Combat_Dequeue);

// 92 PktSC_Combat_Dequeue
struct SC_Combat_Dequeue {
    std::int32_t result;
};
NET_RECORD_DECL(SC_Combat_Dequeue);

// 93 PktCS_Combat_Skill_End
struct CS_Combat_Skill_End {
    session_t session;
    std::int32_t round;
    std::int8_t state_id;
    std::int8_t phase;
};
NET_RECORD_DECL(CS_Combat_Skill_End);

// 94 PktSC_Combat_Skill_End: 29 or 30 resynchronise.
struct SC_Combat_Skill_End {
    std::int32_t result;
};
NET_RECORD_DECL(SC_Combat_Skill_End);

// 95 PktCS_Combat_Deploy_Card
struct CS_Combat_Deploy_Card {
    session_t session;
    std::int32_t round;
    std::int8_t state_id;
    std::int32_t card_id;
    std::int8_t pos;
};
NET_RECORD_DECL(CS_Combat_Deploy_Card);

// 96 PktSC_Combat_Deploy_Card
struct SC_Combat_Deploy_Card {
    std::int32_t result;
};
NET_RECORD_DECL(SC_Combat_Deploy_Card);

// 97 PktCS_Combat_Redeploy_Card
struct CS_Combat_Redeploy_Card {
    session_t session;
    std::int32_t round;
    std::int8_t state_id;
    std::int32_t card_id;
    std::int8_t pos;
    std::int8_t old_pos;
};
NET_RECORD_DECL(CS_Combat_Redeploy_Card);

// 98 PktSC_Combat_Redeploy_Card
struct SC_Combat_Redeploy_Card {
    std::int32_t result;
};
NET_RECORD_DECL(SC_Combat_Redeploy_Card);

// 99 PktCS_Combat_Cancel_Deploy_Card: card_id is always 0, the position names
// the deployment.
struct CS_Combat_Cancel_Deploy_Card {
    session_t session;
    std::int32_t round;
    std::int8_t state_id;
    std::int32_t card_id;
    std::int8_t pos;
};
NET_RECORD_DECL(CS_Combat_Cancel_Deploy_Card);

// 100 PktSC_Combat_Cancel_Deploy_Card
struct SC_Combat_Cancel_Deploy_Card {
    std::int32_t result;
};
NET_RECORD_DECL(SC_Combat_Cancel_Deploy_Card);

// 101 PktCS_Combat_Blink_Card
struct CS_Combat_Blink_Card {
    session_t session;
    std::int32_t round;
    std::int8_t state_id;
    std::int32_t card_id;
    std::int8_t pos;
};
NET_RECORD_DECL(CS_Combat_Blink_Card);

// 102 PktSC_Combat_Blink_Card: non-zero while a combat exists resynchronises.
struct SC_Combat_Blink_Card {
    std::int32_t result;
};
NET_RECORD_DECL(SC_Combat_Blink_Card);

// 103 PktCS_Combat_Select_Skill
struct CS_Combat_Select_Skill {
    session_t session;
    std::int32_t round;
    std::int32_t skill_id;
};
NET_RECORD_DECL(CS_Combat_Select_Skill);

// 104 PktSC_Combat_Select_Skill
struct SC_Combat_Select_Skill {
    std::int32_t result;
    std::int32_t skill_id;
};
NET_RECORD_DECL(SC_Combat_Select_Skill);

// 105 PktCS_Combat_Cancel_Skill
struct CS_Combat_Cancel_Skill {
    session_t session;
    std::int32_t round;
};
NET_RECORD_DECL(CS_Combat_Cancel_Skill);

// 106 PktSC_Combat_Cancel_Skill
struct SC_Combat_Cancel_Skill {
    std::int32_t result;
};
NET_RECORD_DECL(SC_Combat_Cancel_Skill);

// 107 PktCS_Combat_Add_Skill_Target: the sender sets reserved to 0.
struct CS_Combat_Add_Skill_Target {
    session_t session;
    std::int32_t round;
    std::int32_t reserved;
    std::int32_t target_id;
};
NET_RECORD_DECL(CS_Combat_Add_Skill_Target);

// 108 PktSC_Combat_Add_Skill_Target
struct SC_Combat_Add_Skill_Target {
    std::int32_t result;
    std::int32_t reserved;
    std::int32_t target_id;
};
NET_RECORD_DECL(SC_Combat_Add_Skill_Target);

// 109 PktCS_Combat_Clear_Skill_Target: the sender sets reserved to 0.
struct CS_Combat_Clear_Skill_Target {
    session_t session;
    std::int32_t round;
    std::int32_t reserved;
};
NET_RECORD_DECL(CS_Combat_Clear_Skill_Target);

// 110 PktSC_Combat_Clear_Skill_Target
struct SC_Combat_Clear_Skill_Target {
    std::int32_t result;
    std::int32_t reserved;
};
NET_RECORD_DECL(SC_Combat_Clear_Skill_Target);

// 111 PktCS_Combat_Operation_Done: the only request whose state id is unsigned.
struct CS_Combat_Operation_Done {
    session_t session;
    std::int32_t round;
    std::uint8_t state_id;
};
NET_RECORD_DECL(CS_Combat_Operation_Done);

// 112 PktSC_Combat_Operation_Done: 29 or 30 resynchronise.
struct SC_Combat_Operation_Done {
    std::int32_t result;
};
NET_RECORD_DECL(SC_Combat_Operation_Done);

// 113 PktCS_Combat_Surrender
struct CS_Combat_Surrender {
    session_t session;
};
NET_RECORD_DECL(CS_Combat_Surrender);

// 114 PktSC_Combat_Surrender
struct SC_Combat_Surrender {
    std::int32_t result;
    std::int64_t player_id;
};
NET_RECORD_DECL(SC_Combat_Surrender);

// 115 PktCS_Combat_All_Info: round and state id stay -1 to ask for the
// snapshot of the running combat.
struct CS_Combat_All_Info {
    session_t session;
    std::int32_t round;
    std::int8_t state_id;
};
NET_RECORD_DECL(CS_Combat_All_Info);

// 116 PktSC_Combat_All_Info: the snapshot of the running combat.
struct SC_Combat_All_Info {
    std::int32_t result;  // 0 a snapshot follows, 32 ignore the message
    std::int32_t combat_tag;
    std::int32_t round_config_id;
    std::int8_t combat_kind;
    std::int8_t state_id;  // 0: no combat is running
    std::int8_t phase;
    std::int32_t round;
    std::int32_t state_time_left;
    xlist<CombatCampetitorInfo, 2> competitors;  // index = camp
    xlist<CombatCampInfo, 2> camps;              // index = camp
    xlist<CombatCardPos, 6> deployed;
    xlist<CombatCardPos, 3> blinks;
    std::int32_t selected_cmd_skill;
    xlist<std::int32_t, 3> cmd_skill_targets;
    std::uint8_t urgent_support;
};
NET_RECORD_DECL(SC_Combat_All_Info);

// 117 PktCS_Combat_Sync_Status: defined with the layout of 115, never sent.
struct CS_Combat_Sync_Status {
    session_t session;
    std::int32_t round;
    std::int8_t state_id;
};
NET_RECORD_DECL(CS_Combat_Sync_Status);

// 118 PktSC_Combat_Sync_Status
struct SC_Combat_Sync_Status {
    std::int32_t status;
};
NET_RECORD_DECL(SC_Combat_Sync_Status);

// 119 PktSC_Combat_Makepair
struct SC_Combat_Makepair {
    std::int32_t result;
    std::int8_t pair_kind;
    xlist<std::int64_t, 2> player_ids;
    xlist<std::int32_t, 2> player_values;  // same index as player_ids
};
NET_RECORD_DECL(SC_Combat_Makepair);

// 120 PktSC_Combat_Begin
struct SC_Combat_Begin {
    std::int8_t combat_kind;
    std::int32_t combat_tag;
    std::int32_t round_config_id;
    xlist<CombatCampetitorInfo, 2> competitors;  // index = camp
};
NET_RECORD_DECL(SC_Combat_Begin);

// 122 PktSC_Combat_End: the awards arrive out of order.
struct SC_Combat_End {
    std::int8_t combat_result;
    std::uint32_t award_3;
    std::uint32_t award_0;
    std::uint32_t award_1;
    std::uint16_t levels_gained;
};
NET_RECORD_DECL(SC_Combat_End);

}  // namespace XNetProto
