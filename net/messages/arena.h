// Message bodies: ladder, arena, championship and single-elimination match messages.
//
// One struct per message, XNetProto::<CS|SC>_<name>, with its fields in wire
// order; the row table in arena.cpp lists the same fields in the same order.
// A struct still without fields is a body not declared yet (its message
// encodes as an empty body).
#pragma once

#include "net/codec.h"

namespace XNetProto {

// 49 PktCS_Ladder_Rank_List
struct CS_Ladder_Rank_List {};
NET_RECORD_DECL(CS_Ladder_Rank_List);

// 50 PktSC_Ladder_Rank_List
struct SC_Ladder_Rank_List {};
NET_RECORD_DECL(SC_Ladder_Rank_List);

// 65 PktCS_Buy_Ticket
struct CS_Buy_Ticket {};
NET_RECORD_DECL(CS_Buy_Ticket);

// 66 PktSC_Buy_Ticket
struct SC_Buy_Ticket {};
NET_RECORD_DECL(SC_Buy_Ticket);

// 67 PktCS_Arena_Info
struct CS_Arena_Info {};
NET_RECORD_DECL(CS_Arena_Info);

// 68 PktSC_Arena_Info
struct SC_Arena_Info {};
NET_RECORD_DECL(SC_Arena_Info);

// 69 PktCS_Arena_Select_Cards
struct CS_Arena_Select_Cards {};
NET_RECORD_DECL(CS_Arena_Select_Cards);

// 70 PktSC_Arena_Select_Cards
struct SC_Arena_Select_Cards {};
NET_RECORD_DECL(SC_Arena_Select_Cards);

// 71 PktCS_Arena_Select_Skills
struct CS_Arena_Select_Skills {};
NET_RECORD_DECL(CS_Arena_Select_Skills);

// 72 PktSC_Arena_Select_Skills
struct SC_Arena_Select_Skills {};
NET_RECORD_DECL(SC_Arena_Select_Skills);

// 73 PktCS_Arena_Giveup
struct CS_Arena_Giveup {};
NET_RECORD_DECL(CS_Arena_Giveup);

// 74 PktSC_Arena_Giveup
struct SC_Arena_Giveup {};
NET_RECORD_DECL(SC_Arena_Giveup);

// 75 PktSC_Arena_Award
struct SC_Arena_Award {};
NET_RECORD_DECL(SC_Arena_Award);

// 170 PktCS_Tournament
struct CS_Tournament {};
NET_RECORD_DECL(CS_Tournament);

// 171 PktSC_Tournament
struct SC_Tournament {};
NET_RECORD_DECL(SC_Tournament);

// 172 PktCS_Tournament_Surrender
struct CS_Tournament_Surrender {};
NET_RECORD_DECL(CS_Tournament_Surrender);

// 173 PktSC_Tournament_Surrender
struct SC_Tournament_Surrender {};
NET_RECORD_DECL(SC_Tournament_Surrender);

// 180 PktCS_Sgmatch_Info
struct CS_Sgmatch_Info {};
NET_RECORD_DECL(CS_Sgmatch_Info);

// 181 PktSC_Sgmatch_Info
struct SC_Sgmatch_Info {};
NET_RECORD_DECL(SC_Sgmatch_Info);

// 182 PktSC_Sgmatch_Reward
struct SC_Sgmatch_Reward {};
NET_RECORD_DECL(SC_Sgmatch_Reward);

// 183 PktCS_Sgmatch_Giveup
struct CS_Sgmatch_Giveup {};
NET_RECORD_DECL(CS_Sgmatch_Giveup);

// 184 PktSC_Sgmatch_Giveup
struct SC_Sgmatch_Giveup {};
NET_RECORD_DECL(SC_Sgmatch_Giveup);

}  // namespace XNetProto
