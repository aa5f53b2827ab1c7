#include "net/messages/friends.h"

namespace XNetProto {

NET_RECORD_BEGIN(CS_Friend_Invite)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Friend_Invite)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Friend_Response_Invite)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Friend_Response_Invite)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Friend_List_Invite)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Friend_List_Invite)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Friend_List_Friend)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Friend_List_Friend)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Friend_Delete)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Friend_Delete)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Friend_New_Invite_Notify)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Friend_New_Friend_Notify)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Friend_Remove_Notify)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Req_Friend_Challenge)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Req_Friend_Challenge)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Cancel_Friend_Challenge)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Cancel_Friend_Challenge)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Req_Friend_Challenge_Info)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Notify_Friend_Challenge_Info)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Response_Friend_Challenge)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Response_Friend_Challenge)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Friend_Challenge_Enqueue)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Friend_Challenge_Enqueue)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Friend_Challenge_Dequeue)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Friend_Challenge_Dequeue)
NET_RECORD_END()

}  // namespace XNetProto
