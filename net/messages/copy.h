// Message bodies: dungeon (copy) messages.
//
// One struct per message, XNetProto::<CS|SC>_<name>, with its fields in wire
// order; the row table in copy.cpp lists the same fields in the same order.
// A struct still without fields is a body not declared yet (its message
// encodes as an empty body).
#pragma once

#include "net/codec.h"

namespace XNetProto {

// 33 PktCS_Copy_Info
struct CS_Copy_Info {};
NET_RECORD_DECL(CS_Copy_Info);

// 34 PktSC_Copy_Info
struct SC_Copy_Info {};
NET_RECORD_DECL(SC_Copy_Info);

// 35 PktCS_Copy_Start
struct CS_Copy_Start {};
NET_RECORD_DECL(CS_Copy_Start);

// 36 PktSC_Copy_Start
struct SC_Copy_Start {};
NET_RECORD_DECL(SC_Copy_Start);

// 37 PktCS_Copy_Stop
struct CS_Copy_Stop {};
NET_RECORD_DECL(CS_Copy_Stop);

// 38 PktSC_Copy_Stop
struct SC_Copy_Stop {};
NET_RECORD_DECL(SC_Copy_Stop);

// 39 PktCS_Copy_Giveup
struct CS_Copy_Giveup {};
NET_RECORD_DECL(CS_Copy_Giveup);

// 40 PktSC_Copy_Giveup
struct SC_Copy_Giveup {};
NET_RECORD_DECL(SC_Copy_Giveup);

// 41 PktCS_Copy_Reset
struct CS_Copy_Reset {};
NET_RECORD_DECL(CS_Copy_Reset);

// 42 PktSC_Copy_Reset
struct SC_Copy_Reset {};
NET_RECORD_DECL(SC_Copy_Reset);

// 43 PktCS_Copy_Wipeout
struct CS_Copy_Wipeout {};
NET_RECORD_DECL(CS_Copy_Wipeout);

// 44 PktSC_Copy_Wipeout
struct SC_Copy_Wipeout {};
NET_RECORD_DECL(SC_Copy_Wipeout);

// 45 PktCS_Copy_Tower_Info
struct CS_Copy_Tower_Info {};
NET_RECORD_DECL(CS_Copy_Tower_Info);

// 46 PktSC_Copy_Tower_Info
struct SC_Copy_Tower_Info {};
NET_RECORD_DECL(SC_Copy_Tower_Info);

// 47 PktCS_Copy_Save_Card_Group
struct CS_Copy_Save_Card_Group {};
NET_RECORD_DECL(CS_Copy_Save_Card_Group);

// 48 PktSC_Copy_Save_Card_Group
struct SC_Copy_Save_Card_Group {};
NET_RECORD_DECL(SC_Copy_Save_Card_Group);

}  // namespace XNetProto
