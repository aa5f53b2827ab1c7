/*
 * Lays out the friend and friend-challenge messages for the codec, one table per struct, its rows
 * in wire order. The two item tables come first and are reused: FriendInviteItem serves the
 * invitation list and the new-invite notice, FriendItem the friend list and the new-friend notice,
 * so a changed item row alters both messages that carry it. Start values come from the member
 * initialisers in the header, so no constructors are defined here.
 */
#include "net/messages/friends.h"

namespace XNetProto {

// Requests and their replies do not mirror each other, so rows cannot be copied from one to the
// other. The invite answer goes out as answer, guid and comes back as guid, answer; the friend
// list range is 16-bit in the request but 32-bit in the reply; a challenge answer names a 32-bit
// serino, while its reply holds a 64-bit ref_id. Each request starts with the session, and each
// reply that has a result starts with it.
NET_RECORD_BEGIN(FriendInviteItem)
NET_FIELD(guid)
NET_FIELD(name)
NET_FIELD(info_1)
NET_FIELD(info_2)
NET_RECORD_END()

NET_RECORD_BEGIN(FriendItem)
NET_FIELD(guid)
NET_FIELD(name)
NET_FIELD(info_1)
NET_FIELD(info_2)
NET_FIELD(info_3)
NET_FIELD(info_4)
NET_FIELD(flag_1)
NET_FIELD(flag_2)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Friend_Invite)
NET_FIELD(session)
NET_FIELD(name)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Friend_Invite)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Friend_Response_Invite)
NET_FIELD(session)
NET_FIELD(answer)
NET_FIELD(guid)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Friend_Response_Invite)
NET_FIELD(result)
NET_FIELD(guid)
NET_FIELD(answer)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Friend_List_Invite)
NET_FIELD(session)
NET_FIELD(range_begin)
NET_FIELD(range_size)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Friend_List_Invite)
NET_FIELD(result)
NET_FIELD(param_1)
NET_FIELD(param_2)
NET_FIELD(param_3)
NET_FIELD(invites)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Friend_List_Friend)
NET_FIELD(session)
NET_FIELD(range_begin)
NET_FIELD(range_size)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Friend_List_Friend)
NET_FIELD(result)
NET_FIELD(total)
NET_FIELD(range_begin)
NET_FIELD(range_size)
NET_FIELD(friends)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Friend_Delete)
NET_FIELD(session)
NET_FIELD(guid)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Friend_Delete)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Friend_New_Invite_Notify)
NET_FIELD(result)
NET_FIELD(item)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Friend_New_Friend_Notify)
NET_FIELD(item)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Friend_Remove_Notify)
NET_FIELD(userid)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Req_Friend_Challenge)
NET_FIELD(session)
NET_FIELD(friendid)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Req_Friend_Challenge)
NET_FIELD(result)
NET_FIELD(serino)
NET_FIELD(friendid)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Cancel_Friend_Challenge)
NET_FIELD(session)
NET_FIELD(serino)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Cancel_Friend_Challenge)
NET_FIELD(result)
NET_FIELD(serino)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Req_Friend_Challenge_Info)
NET_FIELD(session)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Notify_Friend_Challenge_Info)
NET_FIELD(result)
NET_FIELD(number_1)
NET_FIELD(number_2)
NET_FIELD(player_1_id)
NET_FIELD(player_1_name)
NET_FIELD(player_2_id)
NET_FIELD(player_2_name)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Response_Friend_Challenge)
NET_FIELD(session)
NET_FIELD(serino)
NET_FIELD(answer)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Response_Friend_Challenge)
NET_FIELD(result)
NET_FIELD(ref_id)
NET_FIELD(answer)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Friend_Challenge_Enqueue)
NET_FIELD(session)
NET_FIELD(choice_1)
NET_FIELD(choice_2)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Friend_Challenge_Enqueue)
NET_FIELD(result)
NET_FIELD(choice_1)
NET_FIELD(choice_2)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Friend_Challenge_Dequeue)
NET_FIELD(session)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Friend_Challenge_Dequeue)
NET_FIELD(result)
NET_RECORD_END()

}  // namespace XNetProto
