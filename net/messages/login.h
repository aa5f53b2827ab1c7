// Message bodies: login, account, player data, time sync and notices messages.
//
// One struct per message, XNetProto::<CS|SC>_<name>, with its fields in wire
// order; the row table in login.cpp lists the same fields in the same order.
// A struct still without fields is a body not declared yet (its message
// encodes as an empty body).
#pragma once

#include "net/codec.h"

namespace XNetProto {

// 0 PktCS_Debug
struct CS_Debug {};
NET_RECORD_DECL(CS_Debug);

// 1 PktSC_Debug
struct SC_Debug {};
NET_RECORD_DECL(SC_Debug);

// 2 PktSC_Error
struct SC_Error {
    std::int32_t error_code;
};
NET_RECORD_DECL(SC_Error);

// 4 PktCS_Login_Account
struct CS_Login_Account {
    std::int32_t login_type;
    xstring account;
    xstring password;
    xstring platform_session_key;
    xstring device_id;
    xstring channel_id;
};
NET_RECORD_DECL(CS_Login_Account);

// 5 PktSC_Login_Account
struct SC_Login_Account {
    std::int32_t result;
};
NET_RECORD_DECL(SC_Login_Account);

// 6 PktCS_Login
struct CS_Login {
    std::int32_t login_type;
    xstring account;
    xstring password;
    xstring channel_id;
};
NET_RECORD_DECL(CS_Login);

// 7 PktSC_Login
struct SC_Login {
    std::int32_t result;
    std::int8_t combat_type;
    std::int8_t combat_state;
    session_t session;
};
NET_RECORD_DECL(SC_Login);

// 8 PktCS_Logout
struct CS_Logout {
    session_t session;
};
NET_RECORD_DECL(CS_Logout);

// 9 PktSC_Logout
struct SC_Logout {
    std::int32_t result;
};
NET_RECORD_DECL(SC_Logout);

// 10 PktCS_Reg_User
struct CS_Reg_User {};
NET_RECORD_DECL(CS_Reg_User);

// 11 PktSC_Reg_User
struct SC_Reg_User {};
NET_RECORD_DECL(SC_Reg_User);

// 12 PktCS_Create_Role
struct CS_Create_Role {};
NET_RECORD_DECL(CS_Create_Role);

// 13 PktSC_Create_Role
struct SC_Create_Role {};
NET_RECORD_DECL(SC_Create_Role);

// 14 PktCS_Get_Player_Data
struct CS_Get_Player_Data {};
NET_RECORD_DECL(CS_Get_Player_Data);

// 15 PktSC_Get_Player_Data
struct SC_Get_Player_Data {};
NET_RECORD_DECL(SC_Get_Player_Data);

// 16 PktSC_Update_Player_Data
struct SC_Update_Player_Data {
    std::int32_t result;
    std::int64_t changed_mask;
    xlist<std::int32_t, 35> attributes;
};
NET_RECORD_DECL(SC_Update_Player_Data);

// 129 PktCS_Sync_Time
struct CS_Sync_Time {
    session_t session;
};
NET_RECORD_DECL(CS_Sync_Time);

// 130 PktSC_Sync_Time
struct SC_Sync_Time {
    std::int32_t server_time;
};
NET_RECORD_DECL(SC_Sync_Time);

// 164 PktCS_New
struct CS_New {};
NET_RECORD_DECL(CS_New);

// 165 PktSC_New
struct SC_New {};
NET_RECORD_DECL(SC_New);

// 166 PktCS_SetGuid
struct CS_SetGuid {};
NET_RECORD_DECL(CS_SetGuid);

// 167 PktSC_SetGuid
struct SC_SetGuid {};
NET_RECORD_DECL(SC_SetGuid);

}  // namespace XNetProto
