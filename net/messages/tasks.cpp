/*
 * Gives the task, sign-in and activity messages their wire layout. The update and complete replies
 * nest the whole task list message through one row, so a change to its table reaches all three.
 * Its first refresh time starts at byte 0 alone, byte 4 in an update and byte 8 in a completion.
 * The task and activity lists carry no result.
 */
#include "net/messages/tasks.h"

namespace XNetProto {

// One-byte flags sit unpadded between four-byte numbers: 4 + 1 + 1 + 4 + 4 + 4 = 18, or 900 bytes
// for 50 tasks.
NET_RECORD_BEGIN(TaskInfo)
NET_FIELD(id)
NET_FIELD(new_flag)
NET_FIELD(state)
NET_FIELD(get_time)
NET_FIELD(complete_times)
NET_FIELD(need_complete_times)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_SignIn)
NET_FIELD(session)
NET_FIELD(kind)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_SignIn)
NET_FIELD(result)
NET_FIELD(kind)
NET_FIELD(signin_value_1)
NET_FIELD(signin_value_2)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_SignIn_Info)
NET_FIELD(session)
NET_FIELD(kind)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_SignIn_Info)
NET_FIELD(result)
NET_FIELD(kind)
NET_FIELD(signin_value_1)
NET_FIELD(signin_value_2)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Task_List)
NET_FIELD(session)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Task_List)
NET_FIELD(user_refresh_time)
NET_FIELD(sys_refresh_time)
NET_FIELD(tasks)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Task_Update)
NET_FIELD(session)
NET_FIELD(task_id)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Task_Update)
NET_FIELD(result)
NET_FIELD(task_list)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Task_Complete)
NET_FIELD(session)
NET_FIELD(task_id)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Task_Complete)
NET_FIELD(result)
NET_FIELD(task_id)
NET_FIELD(task_list)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Celebrate_List)
NET_FIELD(session)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Celebrate_List)
NET_FIELD(group_ids)
NET_FIELD(data)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Celebrate_Complete)
NET_FIELD(session)
NET_FIELD(activity_id)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Celebrate_Complete)
NET_FIELD(result)
NET_FIELD(activity_id)
NET_RECORD_END()

}  // namespace XNetProto
