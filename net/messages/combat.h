// Message bodies: combat queue, set-up, state-change, operation and end messages.
//
// One struct per message, XNetProto::<CS|SC>_<name>, with its fields in wire
// order; the row table in combat.cpp lists the same fields in the same order.
// A struct still without fields is a body not declared yet (its message
// encodes as an empty body).
#pragma once

#include "net/codec.h"

namespace XNetProto {

// 89 PktCS_Combat_Enqueue
struct CS_Combat_Enqueue {};
NET_RECORD_DECL(CS_Combat_Enqueue);

// 90 PktSC_Combat_Enqueue
struct SC_Combat_Enqueue {};
NET_RECORD_DECL(SC_Combat_Enqueue);

// 91 PktCS_Combat_Dequeue
struct CS_Combat_Dequeue {};
NET_RECORD_DECL(CS_Combat_Dequeue);

// 92 PktSC_Combat_Dequeue
struct SC_Combat_Dequeue {};
NET_RECORD_DECL(SC_Combat_Dequeue);

// 93 PktCS_Combat_Skill_End
struct CS_Combat_Skill_End {};
NET_RECORD_DECL(CS_Combat_Skill_End);

// 94 PktSC_Combat_Skill_End
struct SC_Combat_Skill_End {};
NET_RECORD_DECL(SC_Combat_Skill_End);

// 95 PktCS_Combat_Deploy_Card
struct CS_Combat_Deploy_Card {};
NET_RECORD_DECL(CS_Combat_Deploy_Card);

// 96 PktSC_Combat_Deploy_Card
struct SC_Combat_Deploy_Card {};
NET_RECORD_DECL(SC_Combat_Deploy_Card);

// 97 PktCS_Combat_Redeploy_Card
struct CS_Combat_Redeploy_Card {};
NET_RECORD_DECL(CS_Combat_Redeploy_Card);

// 98 PktSC_Combat_Redeploy_Card
struct SC_Combat_Redeploy_Card {};
NET_RECORD_DECL(SC_Combat_Redeploy_Card);

// 99 PktCS_Combat_Cancel_Deploy_Card
struct CS_Combat_Cancel_Deploy_Card {};
NET_RECORD_DECL(CS_Combat_Cancel_Deploy_Card);

// 100 PktSC_Combat_Cancel_Deploy_Card
struct SC_Combat_Cancel_Deploy_Card {};
NET_RECORD_DECL(SC_Combat_Cancel_Deploy_Card);

// 101 PktCS_Combat_Blink_Card
struct CS_Combat_Blink_Card {};
NET_RECORD_DECL(CS_Combat_Blink_Card);

// 102 PktSC_Combat_Blink_Card
struct SC_Combat_Blink_Card {};
NET_RECORD_DECL(SC_Combat_Blink_Card);

// 103 PktCS_Combat_Select_Skill
struct CS_Combat_Select_Skill {};
NET_RECORD_DECL(CS_Combat_Select_Skill);

// 104 PktSC_Combat_Select_Skill
struct SC_Combat_Select_Skill {};
NET_RECORD_DECL(SC_Combat_Select_Skill);

// 105 PktCS_Combat_Cancel_Skill
struct CS_Combat_Cancel_Skill {};
NET_RECORD_DECL(CS_Combat_Cancel_Skill);

// 106 PktSC_Combat_Cancel_Skill
struct SC_Combat_Cancel_Skill {};
NET_RECORD_DECL(SC_Combat_Cancel_Skill);

// 107 PktCS_Combat_Add_Skill_Target
struct CS_Combat_Add_Skill_Target {};
NET_RECORD_DECL(CS_Combat_Add_Skill_Target);

// 108 PktSC_Combat_Add_Skill_Target
struct SC_Combat_Add_Skill_Target {};
NET_RECORD_DECL(SC_Combat_Add_Skill_Target);

// 109 PktCS_Combat_Clear_Skill_Target
struct CS_Combat_Clear_Skill_Target {};
NET_RECORD_DECL(CS_Combat_Clear_Skill_Target);

// 110 PktSC_Combat_Clear_Skill_Target
struct SC_Combat_Clear_Skill_Target {};
NET_RECORD_DECL(SC_Combat_Clear_Skill_Target);

// 111 PktCS_Combat_Operation_Done
struct CS_Combat_Operation_Done {};
NET_RECORD_DECL(CS_Combat_Operation_Done);

// 112 PktSC_Combat_Operation_Done
struct SC_Combat_Operation_Done {};
NET_RECORD_DECL(SC_Combat_Operation_Done);

// 113 PktCS_Combat_Surrender
struct CS_Combat_Surrender {};
NET_RECORD_DECL(CS_Combat_Surrender);

// 114 PktSC_Combat_Surrender
struct SC_Combat_Surrender {};
NET_RECORD_DECL(SC_Combat_Surrender);

// 115 PktCS_Combat_All_Info
struct CS_Combat_All_Info {};
NET_RECORD_DECL(CS_Combat_All_Info);

// 116 PktSC_Combat_All_Info
struct SC_Combat_All_Info {};
NET_RECORD_DECL(SC_Combat_All_Info);

// 117 PktCS_Combat_Sync_Status
struct CS_Combat_Sync_Status {};
NET_RECORD_DECL(CS_Combat_Sync_Status);

// 118 PktSC_Combat_Sync_Status
struct SC_Combat_Sync_Status {};
NET_RECORD_DECL(SC_Combat_Sync_Status);

// 119 PktSC_Combat_Makepair
struct SC_Combat_Makepair {};
NET_RECORD_DECL(SC_Combat_Makepair);

// 120 PktSC_Combat_Begin
struct SC_Combat_Begin {};
NET_RECORD_DECL(SC_Combat_Begin);

// 121 PktSC_Combat_State_Changed
struct SC_Combat_State_Changed {};
NET_RECORD_DECL(SC_Combat_State_Changed);

// 122 PktSC_Combat_End
struct SC_Combat_End {};
NET_RECORD_DECL(SC_Combat_End);

}  // namespace XNetProto
