// Message bodies: login, account, player data, time sync and notices messages.
//
// One struct per message, XNetProto::<CS|SC>_<name>, with its fields in wire
// order; the row table in login.cpp lists the same fields in the same order.
// Fields start at their defaults (signed -1, unsigned 0, texts empty, lists
// empty); a message object resets its body to them on construction and clear.
//
// The login and registration requests carry no session header: they are what
// obtains one. Their password, platform session key and device id are secrets
// and must never reach a log line (the body logger only ever prints the
// user id of a session).
#pragma once

#include "net/codec.h"

namespace XNetProto {

// 0 PktCS_Debug: a developer command line.
struct CS_Debug {
    session_t session;
    xstring command;
};
NET_RECORD_DECL(CS_Debug);

// 1 PktSC_Debug: the command's output; only result 0 is shown.
struct SC_Debug {
    xstring text;
    std::int8_t result = -1;
};
NET_RECORD_DECL(SC_Debug);

// 2 PktSC_Error: pushed at any time; codes 1 and 2 end the connection.
struct SC_Error {
    std::int32_t error_code = -1;
};
NET_RECORD_DECL(SC_Error);

// 4 PktCS_Login_Account: login through the platform SDK's session.
struct CS_Login_Account {
    std::int32_t login_type = -1;
    xstring account;  // UTF-8
    xstring password;
    xstring platform_session_key;
    xstring device_id;
    xstring channel_id;
};
NET_RECORD_DECL(CS_Login_Account);

// 5 PktSC_Login_Account
struct SC_Login_Account {
    std::int32_t result = -1;
};
NET_RECORD_DECL(SC_Login_Account);

// 6 PktCS_Login: login with the locally kept account.
struct CS_Login {
    std::int32_t login_type = -1;
    xstring account;
    xstring password;
    xstring channel_id;
};
NET_RECORD_DECL(CS_Login);

// 7 PktSC_Login: 18 bytes. combat_type/combat_state name a server-driven
// match the player is still part of; session heads every later request.
struct SC_Login {
    std::int32_t result = -1;
    std::int8_t combat_type = -1;
    std::int8_t combat_state = -1;
    session_t session;
};
NET_RECORD_DECL(SC_Login);

// 8 PktCS_Logout
struct CS_Logout {
    session_t session;
};
NET_RECORD_DECL(CS_Logout);

// 9 PktSC_Logout: has no handler on purpose, so its arrival closes the
// connection.
struct SC_Logout {
    std::int32_t result = -1;
};
NET_RECORD_DECL(SC_Logout);

// 10 PktCS_Reg_User
struct CS_Reg_User {
    std::int32_t login_type = -1;
    xstring account;  // UTF-8
    xstring password;
    xstring channel_id;
};
NET_RECORD_DECL(CS_Reg_User);

// 11 PktSC_Reg_User
struct SC_Reg_User {
    std::int32_t result = -1;
};
NET_RECORD_DECL(SC_Reg_User);

// 12 PktCS_Create_Role
struct CS_Create_Role {
    std::int32_t login_type = -1;
    xstring account;
    xstring password;
    xstring channel_id;
    xstring role_name;         // UTF-8
    std::int32_t choice = -1;  // the starting choice
};
NET_RECORD_DECL(CS_Create_Role);

// 13 PktSC_Create_Role: the result is the fourth field; the client reads only
// result and user_id.
struct SC_Create_Role {
    xstring text_1;
    xstring text_2;
    std::int32_t value = -1;
    std::int32_t result = -1;
    std::int64_t user_id = -1;
};
NET_RECORD_DECL(SC_Create_Role);

// 14 PktCS_Get_Player_Data
struct CS_Get_Player_Data {
    session_t session;
};
NET_RECORD_DECL(CS_Get_Player_Data);

// 15 PktSC_Get_Player_Data: the role name and the 35 attributes in
// PLAYER_DATA order.
struct SC_Get_Player_Data {
    std::int32_t result = -1;
    xstring name;
    xlist<std::int32_t, 35> attributes;
};
NET_RECORD_DECL(SC_Get_Player_Data);

// 16 PktSC_Update_Player_Data: pushed at any time; bit i of changed_mask set
// means attribute i changed.
struct SC_Update_Player_Data {
    std::int32_t result = -1;
    std::int64_t changed_mask = -1;
    xlist<std::int32_t, 35> attributes;
};
NET_RECORD_DECL(SC_Update_Player_Data);

// 129 PktCS_Sync_Time: also the keep-alive.
struct CS_Sync_Time {
    session_t session;
};
NET_RECORD_DECL(CS_Sync_Time);

// 130 PktSC_Sync_Time: the server's clock in seconds.
struct SC_Sync_Time {
    std::int32_t server_time = -1;
};
NET_RECORD_DECL(SC_Sync_Time);

// 164 PktCS_New: which notices are new.
struct CS_New {
    session_t session;
};
NET_RECORD_DECL(CS_New);

// 165 PktSC_New: one bit per notice.
struct SC_New {
    std::int32_t result = -1;
    std::int64_t notice_flags = -1;
};
NET_RECORD_DECL(SC_New);

// 166 PktCS_SetGuid: beginner-guide progress, or a tracking point when
// point_name is not empty.
struct CS_SetGuid {
    session_t session;
    std::int32_t guide_step = -1;
    xstring point_name;
};
NET_RECORD_DECL(CS_SetGuid);

// 167 PktSC_SetGuid
struct SC_SetGuid {
    std::int32_t result = -1;
};
NET_RECORD_DECL(SC_SetGuid);

}  // namespace XNetProto
