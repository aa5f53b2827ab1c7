// Message bodies: friend and friend-challenge messages.
//
// One struct per message, XNetProto::<CS|SC>_<name>, with its fields in wire
// order; the row table in friends.cpp lists the same fields in the same order.
// Fields start at their defaults (signed -1, unsigned 0, texts empty, lists
// empty); a message object resets its body to them on construction and clear.
//
// Player names come from other players: they reach the scripts only as event
// arguments, never as script source.
#pragma once

#include "net/codec.h"

namespace XNetProto {

// One invitation.
struct FriendInviteItem {
    std::int64_t guid = -1;  // the inviting player
    xstring name;
    std::int32_t info_1 = -1;
    std::int32_t info_2 = -1;
};
NET_RECORD_DECL(FriendInviteItem);

// One friend.
struct FriendItem {
    std::int64_t guid = -1;
    xstring name;
    std::int32_t info_1 = -1;
    std::int32_t info_2 = -1;
    std::int32_t info_3 = -1;
    std::int32_t info_4 = -1;
    std::uint8_t flag_1 = 0;
    std::int8_t flag_2 = -1;
};
NET_RECORD_DECL(FriendItem);

// 76 PktCS_Friend_Invite: invite a player by name (UTF-8).
struct CS_Friend_Invite {
    session_t session;
    xstring name;
};
NET_RECORD_DECL(CS_Friend_Invite);

// 77 PktSC_Friend_Invite
struct SC_Friend_Invite {
    std::int32_t result = -1;
};
NET_RECORD_DECL(SC_Friend_Invite);

// 78 PktCS_Friend_Response_Invite: answer is the friend command, 2 or 3.
struct CS_Friend_Response_Invite {
    session_t session;
    std::uint8_t answer = 0;
    std::int64_t guid = -1;
};
NET_RECORD_DECL(CS_Friend_Response_Invite);

// 79 PktSC_Friend_Response_Invite
struct SC_Friend_Response_Invite {
    std::int32_t result = -1;
    std::int64_t guid = -1;
    std::uint8_t answer = 0;
};
NET_RECORD_DECL(SC_Friend_Response_Invite);

// 80 PktCS_Friend_List_Invite: a part of the invitation list.
struct CS_Friend_List_Invite {
    session_t session;
    std::uint16_t range_begin = 0;
    std::uint16_t range_size = 0;
};
NET_RECORD_DECL(CS_Friend_List_Invite);

// 81 PktSC_Friend_List_Invite
struct SC_Friend_List_Invite {
    std::int32_t result = -1;
    std::uint16_t param_1 = 0;
    std::uint16_t param_2 = 0;
    std::uint16_t param_3 = 0;
    xlist<FriendInviteItem, 20> invites;
};
NET_RECORD_DECL(SC_Friend_List_Invite);

// 82 PktCS_Friend_List_Friend: a part of the friend list.
struct CS_Friend_List_Friend {
    session_t session;
    std::uint16_t range_begin = 0;
    std::uint16_t range_size = 0;
};
NET_RECORD_DECL(CS_Friend_List_Friend);

// 83 PktSC_Friend_List_Friend: the range fields are signed 32-bit here.
struct SC_Friend_List_Friend {
    std::int32_t result = -1;
    std::uint16_t total = 0;
    std::int32_t range_begin = -1;
    std::int32_t range_size = -1;
    xlist<FriendItem, 20> friends;
};
NET_RECORD_DECL(SC_Friend_List_Friend);

// 84 PktCS_Friend_Delete
struct CS_Friend_Delete {
    session_t session;
    std::int64_t guid = -1;
};
NET_RECORD_DECL(CS_Friend_Delete);

// 85 PktSC_Friend_Delete
struct SC_Friend_Delete {
    std::int32_t result = -1;
};
NET_RECORD_DECL(SC_Friend_Delete);

// 86 PktSC_Friend_New_Invite_Notify
struct SC_Friend_New_Invite_Notify {
    std::int32_t result = -1;
    FriendInviteItem item;
};
NET_RECORD_DECL(SC_Friend_New_Invite_Notify);

// 87 PktSC_Friend_New_Friend_Notify
struct SC_Friend_New_Friend_Notify {
    FriendItem item;
};
NET_RECORD_DECL(SC_Friend_New_Friend_Notify);

// 88 PktSC_Friend_Remove_Notify
struct SC_Friend_Remove_Notify {
    std::int64_t userid = -1;
};
NET_RECORD_DECL(SC_Friend_Remove_Notify);

// 187 PktCS_Req_Friend_Challenge
struct CS_Req_Friend_Challenge {
    session_t session;
    std::int64_t friendid = -1;
};
NET_RECORD_DECL(CS_Req_Friend_Challenge);

// 188 PktSC_Req_Friend_Challenge: serino numbers the new challenge.
struct SC_Req_Friend_Challenge {
    std::int32_t result = -1;
    std::int32_t serino = -1;
    std::int64_t friendid = -1;
};
NET_RECORD_DECL(SC_Req_Friend_Challenge);

// 189 PktCS_Cancel_Friend_Challenge
struct CS_Cancel_Friend_Challenge {
    session_t session;
    std::int32_t serino = -1;
};
NET_RECORD_DECL(CS_Cancel_Friend_Challenge);

// 190 PktSC_Cancel_Friend_Challenge
struct SC_Cancel_Friend_Challenge {
    std::int32_t result = -1;
    std::int32_t serino = -1;
};
NET_RECORD_DECL(SC_Cancel_Friend_Challenge);

// 191 PktCS_Req_Friend_Challenge_Info: never built by this client.
struct CS_Req_Friend_Challenge_Info {
    session_t session;
};
NET_RECORD_DECL(CS_Req_Friend_Challenge_Info);

// 192 PktSC_Notify_Friend_Challenge_Info: also pushed unasked.
struct SC_Notify_Friend_Challenge_Info {
    std::int32_t result = -1;
    std::int32_t number_1 = -1;
    std::int32_t number_2 = -1;
    std::int64_t player_1_id = -1;
    xstring player_1_name;
    std::int64_t player_2_id = -1;
    xstring player_2_name;
};
NET_RECORD_DECL(SC_Notify_Friend_Challenge_Info);

// 193 PktCS_Response_Friend_Challenge
struct CS_Response_Friend_Challenge {
    session_t session;
    std::int32_t serino = -1;
    std::int8_t answer = -1;
};
NET_RECORD_DECL(CS_Response_Friend_Challenge);

// 194 PktSC_Response_Friend_Challenge
struct SC_Response_Friend_Challenge {
    std::int32_t result = -1;
    std::int64_t ref_id = -1;
    std::int8_t answer = -1;
};
NET_RECORD_DECL(SC_Response_Friend_Challenge);

// 195 PktCS_Friend_Challenge_Enqueue
struct CS_Friend_Challenge_Enqueue {
    session_t session;
    std::uint8_t choice_1 = 0;
    std::uint8_t choice_2 = 0;
};
NET_RECORD_DECL(CS_Friend_Challenge_Enqueue);

// 196 PktSC_Friend_Challenge_Enqueue
struct SC_Friend_Challenge_Enqueue {
    std::int32_t result = -1;
    std::uint8_t choice_1 = 0;
    std::uint8_t choice_2 = 0;
};
NET_RECORD_DECL(SC_Friend_Challenge_Enqueue);

// 197 PktCS_Friend_Challenge_Dequeue
struct CS_Friend_Challenge_Dequeue {
    session_t session;
};
NET_RECORD_DECL(CS_Friend_Challenge_Dequeue);

// 198 PktSC_Friend_Challenge_Dequeue
struct SC_Friend_Challenge_Dequeue {
    std::int32_t result = -1;
};
NET_RECORD_DECL(SC_Friend_Challenge_Dequeue);

}  // namespace XNetProto
