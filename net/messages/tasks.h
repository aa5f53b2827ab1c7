// Message bodies: task, sign-in and activity messages.
//
// One struct per message, XNetProto::<CS|SC>_<name>, with its fields in wire
// order; the row table in tasks.cpp lists the same fields in the same order.
// Fields start at their defaults (signed -1, unsigned 0, texts empty, lists
// empty); a message object resets its body to them on construction and clear.
#pragma once

#include "net/codec.h"

namespace XNetProto {

// One task (18 bytes on the wire).
struct TaskInfo {
    std::int32_t id = -1;
    std::int8_t new_flag = -1;
    std::int8_t state = -1;
    std::int32_t get_time = -1;
    std::int32_t complete_times = -1;
    std::int32_t need_complete_times = -1;
};
NET_RECORD_DECL(TaskInfo);

// 51 PktCS_SignIn
struct CS_SignIn {
    session_t session;
    std::uint8_t kind = 0;  // SIGNIN_CMD
};
NET_RECORD_DECL(CS_SignIn);

// 52 PktSC_SignIn
struct SC_SignIn {
    std::int32_t result = -1;
    std::uint8_t kind = 0;
    std::int32_t signin_value_1 = -1;
    std::int32_t signin_value_2 = -1;
};
NET_RECORD_DECL(SC_SignIn);

// 53 PktCS_SignIn_Info
struct CS_SignIn_Info {
    session_t session;
    std::uint8_t kind = 0;
};
NET_RECORD_DECL(CS_SignIn_Info);

// 54 PktSC_SignIn_Info
struct SC_SignIn_Info {
    std::int32_t result = -1;
    std::uint8_t kind = 0;
    std::int32_t signin_value_1 = -1;
    std::int32_t signin_value_2 = -1;
};
NET_RECORD_DECL(SC_SignIn_Info);

// 158 PktCS_Task_List
struct CS_Task_List {
    session_t session;
};
NET_RECORD_DECL(CS_Task_List);

// 159 PktSC_Task_List: the whole task list; also carried inside the update
// and complete replies.
struct SC_Task_List {
    std::int32_t user_refresh_time = -1;
    std::int32_t sys_refresh_time = -1;
    xlist<TaskInfo, 50> tasks;
};
NET_RECORD_DECL(SC_Task_List);

// 160 PktCS_Task_Update
struct CS_Task_Update {
    session_t session;
    std::int32_t task_id = -1;
};
NET_RECORD_DECL(CS_Task_Update);

// 161 PktSC_Task_Update
struct SC_Task_Update {
    std::int32_t result = -1;
    SC_Task_List task_list;
};
NET_RECORD_DECL(SC_Task_Update);

// 162 PktCS_Task_Complete
struct CS_Task_Complete {
    session_t session;
    std::int32_t task_id = -1;
};
NET_RECORD_DECL(CS_Task_Complete);

// 163 PktSC_Task_Complete
struct SC_Task_Complete {
    std::int32_t result = -1;
    std::int32_t task_id = -1;
    SC_Task_List task_list;
};
NET_RECORD_DECL(SC_Task_Complete);

// 174 PktCS_Celebrate_List: the activity list.
struct CS_Celebrate_List {
    session_t session;
};
NET_RECORD_DECL(CS_Celebrate_List);

// 175 PktSC_Celebrate_List: per activity group, a text of decimal integers
// separated by "|", four per activity. The two lists pair up by position.
struct SC_Celebrate_List {
    xlist<std::int32_t, 30> group_ids;
    xlist<xstring, 30> data;
};
NET_RECORD_DECL(SC_Celebrate_List);

// 176 PktCS_Celebrate_Complete
struct CS_Celebrate_Complete {
    session_t session;
    std::int32_t activity_id = -1;
};
NET_RECORD_DECL(CS_Celebrate_Complete);

// 177 PktSC_Celebrate_Complete
struct SC_Celebrate_Complete {
    std::int32_t result = -1;
    std::int32_t activity_id = -1;
};
NET_RECORD_DECL(SC_Celebrate_Complete);

}  // namespace XNetProto
