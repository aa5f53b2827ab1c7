// Message bodies: friend and friend-challenge messages.
//
// One struct per message, XNetProto::<CS|SC>_<name>, with its fields in wire
// order; the row table in friends.cpp lists the same fields in the same order.
// A struct still without fields is a body not declared yet (its message
// encodes as an empty body).
#pragma once

#include "net/codec.h"

namespace XNetProto {

// 76 PktCS_Friend_Invite
struct CS_Friend_Invite {};
NET_RECORD_DECL(CS_Friend_Invite);

// 77 PktSC_Friend_Invite
struct SC_Friend_Invite {};
NET_RECORD_DECL(SC_Friend_Invite);

// 78 PktCS_Friend_Response_Invite
struct CS_Friend_Response_Invite {};
NET_RECORD_DECL(CS_Friend_Response_Invite);

// 79 PktSC_Friend_Response_Invite
struct SC_Friend_Response_Invite {};
NET_RECORD_DECL(SC_Friend_Response_Invite);

// 80 PktCS_Friend_List_Invite
struct CS_Friend_List_Invite {};
NET_RECORD_DECL(CS_Friend_List_Invite);

// 81 PktSC_Friend_List_Invite
struct SC_Friend_List_Invite {};
NET_RECORD_DECL(SC_Friend_List_Invite);

// 82 PktCS_Friend_List_Friend
struct CS_Friend_List_Friend {};
NET_RECORD_DECL(CS_Friend_List_Friend);

// 83 PktSC_Friend_List_Friend
struct SC_Friend_List_Friend {};
NET_RECORD_DECL(SC_Friend_List_Friend);

// 84 PktCS_Friend_Delete
struct CS_Friend_Delete {};
NET_RECORD_DECL(CS_Friend_Delete);

// 85 PktSC_Friend_Delete
struct SC_Friend_Delete {};
NET_RECORD_DECL(SC_Friend_Delete);

// 86 PktSC_Friend_New_Invite_Notify
struct SC_Friend_New_Invite_Notify {};
NET_RECORD_DECL(SC_Friend_New_Invite_Notify);

// 87 PktSC_Friend_New_Friend_Notify
struct SC_Friend_New_Friend_Notify {};
NET_RECORD_DECL(SC_Friend_New_Friend_Notify);

// 88 PktSC_Friend_Remove_Notify
struct SC_Friend_Remove_Notify {};
NET_RECORD_DECL(SC_Friend_Remove_Notify);

// 187 PktCS_Req_Friend_Challenge
struct CS_Req_Friend_Challenge {};
NET_RECORD_DECL(CS_Req_Friend_Challenge);

// 188 PktSC_Req_Friend_Challenge
struct SC_Req_Friend_Challenge {};
NET_RECORD_DECL(SC_Req_Friend_Challenge);

// 189 PktCS_Cancel_Friend_Challenge
struct CS_Cancel_Friend_Challenge {};
NET_RECORD_DECL(CS_Cancel_Friend_Challenge);

// 190 PktSC_Cancel_Friend_Challenge
struct SC_Cancel_Friend_Challenge {};
NET_RECORD_DECL(SC_Cancel_Friend_Challenge);

// 191 PktCS_Req_Friend_Challenge_Info
struct CS_Req_Friend_Challenge_Info {};
NET_RECORD_DECL(CS_Req_Friend_Challenge_Info);

// 192 PktSC_Notify_Friend_Challenge_Info
struct SC_Notify_Friend_Challenge_Info {};
NET_RECORD_DECL(SC_Notify_Friend_Challenge_Info);

// 193 PktCS_Response_Friend_Challenge
struct CS_Response_Friend_Challenge {};
NET_RECORD_DECL(CS_Response_Friend_Challenge);

// 194 PktSC_Response_Friend_Challenge
struct SC_Response_Friend_Challenge {};
NET_RECORD_DECL(SC_Response_Friend_Challenge);

// 195 PktCS_Friend_Challenge_Enqueue
struct CS_Friend_Challenge_Enqueue {};
NET_RECORD_DECL(CS_Friend_Challenge_Enqueue);

// 196 PktSC_Friend_Challenge_Enqueue
struct SC_Friend_Challenge_Enqueue {};
NET_RECORD_DECL(SC_Friend_Challenge_Enqueue);

// 197 PktCS_Friend_Challenge_Dequeue
struct CS_Friend_Challenge_Dequeue {};
NET_RECORD_DECL(CS_Friend_Challenge_Dequeue);

// 198 PktSC_Friend_Challenge_Dequeue
struct SC_Friend_Challenge_Dequeue {};
NET_RECORD_DECL(SC_Friend_Challenge_Dequeue);

}  // namespace XNetProto
