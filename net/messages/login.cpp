/*
 * Lays out the login, account, role, player data, time and guide messages for the codec, one table
 * per struct, its rows in wire order. The account login, login, registration and role creation
 * requests identify the player by login_type, account and password. SC_Login is the one reply here
 * that returns a session, and the remaining requests carry that as their first field.
 */
#include "net/messages/login.h"

namespace XNetProto {

// The result is not always the first row: SC_Debug puts its text before it, and in SC_Create_Role
// it comes fourth, ahead of user_id. CS_Login_Account also differs from CS_Login by two extra rows
// between password and channel_id, so the two tables are not interchangeable.
NET_RECORD_BEGIN(CS_Debug)
NET_FIELD(session)
NET_FIELD(command)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Debug)
NET_FIELD(text)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Error)
NET_FIELD(error_code)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Login_Account)
NET_FIELD(login_type)
NET_FIELD(account)
NET_SECRET_FIELD(password)
NET_SECRET_FIELD(platform_session_key)
NET_SECRET_FIELD(device_id)
NET_FIELD(channel_id)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Login_Account)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Login)
NET_FIELD(login_type)
NET_FIELD(account)
NET_SECRET_FIELD(password)
NET_FIELD(channel_id)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Login)
NET_FIELD(result)
NET_FIELD(combat_type)
NET_FIELD(combat_state)
NET_FIELD(session)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Logout)
NET_FIELD(session)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Logout)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Reg_User)
NET_FIELD(login_type)
NET_FIELD(account)
NET_SECRET_FIELD(password)
NET_FIELD(channel_id)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Reg_User)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Create_Role)
NET_FIELD(login_type)
NET_FIELD(account)
NET_SECRET_FIELD(password)
NET_FIELD(channel_id)
NET_FIELD(role_name)
NET_FIELD(choice)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Create_Role)
NET_FIELD(text_1)
NET_FIELD(text_2)
NET_FIELD(value)
NET_FIELD(result)
NET_FIELD(user_id)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Get_Player_Data)
NET_FIELD(session)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Get_Player_Data)
NET_FIELD(result)
NET_FIELD(name)
NET_FIELD(attributes)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Update_Player_Data)
NET_FIELD(result)
NET_FIELD(changed_mask)
NET_FIELD(attributes)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Sync_Time)
NET_FIELD(session)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Sync_Time)
NET_FIELD(server_time)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_New)
NET_FIELD(session)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_New)
NET_FIELD(result)
NET_FIELD(notice_flags)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_SetGuid)
NET_FIELD(session)
NET_FIELD(guide_step)
NET_FIELD(point_name)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_SetGuid)
NET_FIELD(result)
NET_RECORD_END()

}  // namespace XNetProto
