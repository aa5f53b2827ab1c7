// Message bodies: task, sign-in and activity messages.
//
// One struct per message, XNetProto::<CS|SC>_<name>, with its fields in wire
// order; the row table in tasks.cpp lists the same fields in the same order.
// A struct still without fields is a body not declared yet (its message
// encodes as an empty body).
#pragma once

#include "net/codec.h"

namespace XNetProto {

// 51 PktCS_SignIn
struct CS_SignIn {};
NET_RECORD_DECL(CS_SignIn);

// 52 PktSC_SignIn
struct SC_SignIn {};
NET_RECORD_DECL(SC_SignIn);

// 53 PktCS_SignIn_Info
struct CS_SignIn_Info {};
NET_RECORD_DECL(CS_SignIn_Info);

// 54 PktSC_SignIn_Info
struct SC_SignIn_Info {};
NET_RECORD_DECL(SC_SignIn_Info);

// 158 PktCS_Task_List
struct CS_Task_List {};
NET_RECORD_DECL(CS_Task_List);

// 159 PktSC_Task_List
struct SC_Task_List {};
NET_RECORD_DECL(SC_Task_List);

// 160 PktCS_Task_Update
struct CS_Task_Update {};
NET_RECORD_DECL(CS_Task_Update);

// 161 PktSC_Task_Update
struct SC_Task_Update {};
NET_RECORD_DECL(SC_Task_Update);

// 162 PktCS_Task_Complete
struct CS_Task_Complete {};
NET_RECORD_DECL(CS_Task_Complete);

// 163 PktSC_Task_Complete
struct SC_Task_Complete {};
NET_RECORD_DECL(SC_Task_Complete);

// 174 PktCS_Celebrate_List
struct CS_Celebrate_List {};
NET_RECORD_DECL(CS_Celebrate_List);

// 175 PktSC_Celebrate_List
struct SC_Celebrate_List {};
NET_RECORD_DECL(SC_Celebrate_List);

// 176 PktCS_Celebrate_Complete
struct CS_Celebrate_Complete {};
NET_RECORD_DECL(CS_Celebrate_Complete);

// 177 PktSC_Celebrate_Complete
struct SC_Celebrate_Complete {};
NET_RECORD_DECL(SC_Celebrate_Complete);

}  // namespace XNetProto
