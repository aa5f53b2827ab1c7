// Tasks, sign-in, dailies, activities and the notice flags: the slices,
// their request builders and their reply handlers.
#include <cstdio>

#include "core/base/game_event_table.h"
#include "core/resources/codec/method.h"
#include "net/messages/messages.h"
#include "player/command_table.h"
#include "player/handler_util.h"
#include "player/player_data.h"
#include "player/player_handlers.h"

using player::num;
using player::printReply;

namespace {

// Lets the free handlers below change the same shared player model whose methods the request
// builders belong to.
CPlayerData& model() { return *CPlayerData::SharedData(); }

sTaskInfoList taskFrom(const XNetProto::TaskInfo& t) {
    sTaskInfoList info;
    info.nId = t.id;
    info.nState = t.state;
    info.nGetTime = t.get_time;
    info.nCompleteTimes = t.complete_times;
    info.nNeedCompleteTimes = t.need_complete_times;
    info.nNewFlag = t.new_flag;
    return info;
}

// The reply replaces the held list and is not merged into it: a task the reply leaves out is gone
// afterwards, and an empty list leaves none. The update and completion handlers therefore check
// the result before they call this.
void replaceTasks(const XNetProto::SC_Task_List& list) {
    model().setTaskUserRefreshTime(list.user_refresh_time);
    model().setTaskSysRefreshTime(list.sys_refresh_time);
    model().ClearTaskList();
    for (const auto& t : list.tasks) model().PushTask(taskFrom(t));
}

}  // namespace

// The index is unsigned, so a -1 from a caller becomes a huge number and fails the test. Later
// tasks move down one place, so remove several from the highest index to the lowest.
void CPlayerData::RemoveTask(unsigned index) {
    if (index < m_tasks.size()) m_tasks.erase(m_tasks.begin() + index);
}

// Changes the held copies only and sends nothing; the next list reply brings its own flags.
void CPlayerData::SetAllTaskNewFlagFalse() {
    for (auto& t : m_tasks) t.nNewFlag = 0;
}

// The kind is the position in m_signin and comes straight from a reply, so any value but 0 and 1
// is dropped before it can index the array.
void CPlayerData::SetSigninInfo(int kind, const sSigninInfo& info) {
    if (kind == 0 || kind == 1) m_signin[kind] = info;
}

// Sets the flag alone and keeps the two values, where SetSigninInfo replaces all three.
void CPlayerData::SetSignin(int kind) {
    if (kind == 0 || kind == 1) m_signin[kind].signedToday = 1;
}

void CPlayerData::ClearSigninInfo(int kind) {
    if (kind == 0 || kind == 1) m_signin[kind].Reset();
}

// Keyed by id: with 3 and 7 held, an update for 7 overwrites it in place, while one for 9 is added
// at the end.
void CPlayerData::UpdateDaily(const sDailyInfo& d) {
    for (auto& held : m_dailies) {
        if (held.id == d.id) {
            held = d;
            return;
        }
    }
    m_dailies.push_back(d);
}

// n is a position among the groups, not a group id. The range test must come first, because
// stepping an iterator past the end is undefined.
int CPlayerData::GetActivityGroupID(int n) const {
    if (n < 0 || n >= GetActivityCount()) return -1;
    return std::next(m_activities.begin(), n)->first;
}

int CPlayerData::GetActivityGroupCount(int group) const {
    auto it = m_activities.find(group);
    return it == m_activities.end() ? 0 : static_cast<int>(it->second.size());
}

// The pointer leads into the held list, so use it at once: sendMsgCelebrateList clears the
// activities.
const sActivity* CPlayerData::GetActivityInfo(int group, int index) const {
    auto it = m_activities.find(group);
    if (it == m_activities.end() || index < 0 || index >= static_cast<int>(it->second.size())) return nullptr;
    return &it->second[index];
}

// ------------------------------------------------------------- requests

int CPlayerData::SendMsgGetTaskList() {
    // Emptied before the request leaves, so the list stays empty until the reply fills it.
    ClearTaskList();
    player::SendRequest<PktCS_Task_List>([](auto&) {});
    return 0;
}

int CPlayerData::SendMsgTaskOperate(TASK_CMD cmd, int taskId) {
    using Send = int (*)(int);
    // The inner functions capture nothing, which lets them convert to the plain pointer type Send.
    // A new command needs only its own row.
    static const player::CommandRow<Send> rows[] = {
        {TASK_CMD_COMPLETE,
         [](int id) { return player::SendRequest<PktCS_Task_Complete>([&](auto& m) { m.task_id = id; }); }},
        {TASK_CMD_UPDATE,
         [](int id) { return player::SendRequest<PktCS_Task_Update>([&](auto& m) { m.task_id = id; }); }},
    };
    return player::runCommand(rows, cmd, taskId);
}

int CPlayerData::SendMsgSignIn(int kind) {
    // The cast keeps the low eight bits: 256 would go out as 0 and -1 as 255.
    return player::SendRequest<PktCS_SignIn>([&](auto& m) { m.kind = static_cast<std::uint8_t>(kind); });
}

int CPlayerData::SendMsgGetSignInInfo(int kind) {
    return player::SendRequest<PktCS_SignIn_Info>([&](auto& m) { m.kind = static_cast<std::uint8_t>(kind); });
}

int CPlayerData::sendMsgCelebrateList() {
    // The list handler only adds activities, so this clear is what keeps a second listing from
    // doubling the first.
    ClearActivity();
    return player::SendRequest<PktCS_Celebrate_List>([](auto&) {});
}

int CPlayerData::sendMsgCelebrateComplete(int activityId) {
    return player::SendRequest<PktCS_Celebrate_Complete>([&](auto& m) { m.activity_id = activityId; });
}

int CPlayerData::SendMsgCheckNew() {
    return player::SendRequest<PktCS_New>([](auto&) {});
}

// ------------------------------------------------------------- replies

int PktSC_Task_ListOpHandler::handler(PktSC_Task_List* m, Connector*) {
    replaceTasks(m->body);
    CPlayerData::PushEvent(GED_TASK_REFRESH);
    return 0;
}

int PktSC_Task_UpdateOpHandler::handler(PktSC_Task_Update* m, Connector*) {
    const auto& b = m->body;
    for (const auto& t : b.task_list.tasks) {
        // Printed ahead of the result check, so a refused update leaves its trace too.
        std::printf(
            "info.nId = %d\ninfo.nState = %d\ninfo.nNewFlag = %d\ninfo.nGetTime = %d\ninfo.nCompleteTimes = %d\n"
            "info.nNeedCompleteTimes = %d\n",
            t.id, t.state, t.new_flag, t.get_time, t.complete_times, t.need_complete_times);
    }
    if (b.result != 0) return 0;
    replaceTasks(b.task_list);
    CPlayerData::PushEvent(GED_TASK_REFRESH);
    return 0;
}

int PktSC_Task_CompleteOpHandler::handler(PktSC_Task_Complete* m, Connector*) {
    const auto& b = m->body;
    // Task id 0 is accepted; only negative ids are dropped along with failures.
    if (b.result != 0 || b.task_id < 0) return 0;
    replaceTasks(b.task_list);
    CPlayerData::PushEvent(GED_GET_REWARD_SUCCESS, {num(b.task_id)});
    return 0;
}

int PktSC_SignInOpHandler::handler(PktSC_SignIn* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_SignIn>(b.result);
    if (b.result != 0) return 0;
    // The flag is a fixed 1, since a successful reply itself means the sign-in is done.
    model().SetSigninInfo(b.kind, sSigninInfo{b.signin_value_1, 1, b.signin_value_2});
    CPlayerData::PushEvent(GED_UPDATE_SIGNIN, {num(b.kind)});
    return 0;
}

int PktSC_SignIn_InfoOpHandler::handler(PktSC_SignIn_Info* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_SignIn_Info>(b.result);
    if (b.result == 0) model().SetSigninInfo(b.kind, sSigninInfo{b.signin_value_1, 0, b.signin_value_2});
    return 0;
}

int PktSC_Celebrate_ListOpHandler::handler(PktSC_Celebrate_List* m, Connector*) {
    const auto& b = m->body;
    std::printf("REC [PktSC_Celebrate_List] len_of_groupID = %d len_of_data:%d\n", b.group_ids.count, b.data.count);
    // Ids and texts are paired by position, so the shorter list sets the limit: three ids with two
    // texts fill two groups.
    const std::size_t n = std::min(b.group_ids.size(), b.data.size());
    for (std::size_t i = 0; i < n; ++i) {
        std::vector<int> values;
        eng::CMethod::splitString(b.data[i].str(), values, '|', '|');
        // Each activity takes four numbers, its id and three values. "11|5|0|2|12|7" gives
        // activity 11 with 5, 0, 2 and activity 12 with 7, -1, -1, the missing ones being filled
        // in.
        for (std::size_t k = 0; k < values.size(); k += 4) {
            sActivity a;
            a.id = values[k];
            for (std::size_t j = 1; j < 4; ++j) a.values[j - 1] = k + j < values.size() ? values[k + j] : -1;
            model().PushActivity(b.group_ids[i], a);
        }
    }
    CPlayerData::PushEvent(GED_SHOW_ACTIVITY, {"refresh"});
    return 0;
}

int PktSC_Celebrate_CompleteOpHandler::handler(PktSC_Celebrate_Complete* m, Connector*) {
    printReply<PktSC_Celebrate_Complete>(m->body.result);
    // The whole list is asked for again instead of changing one entry; its reply then refreshes
    // the screen.
    if (m->body.result == 0) model().sendMsgCelebrateList();
    return 0;
}

int PktSC_NewOpHandler::handler(PktSC_New* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_New>(b.result);
    // One row per notice bit, in the order the events go out.
    static const struct {
        // Counted from 0 at the lowest bit. Bit 6 has no row and is ignored.
        int bit;
        int event;
        const char* name;  // the switch's name, or none
    } rows[] = {
        {0, GED_SHOW_NEW_MAIL, nullptr},
        {1, GED_FRIEND_MESSAGE, nullptr},
        {2, GED_MAINNEW_SWITCH, "GED_SHOW_BULLCOPY"},
        {3, GED_SHOW_DAILY_UPDATE, nullptr},
        {4, GED_SHOP_UPDATE, nullptr},
        {5, GED_MAINNEW_SWITCH, "GED_SHOW_SIGNIN"},
        {7, GED_MAINNEW_SWITCH, "GED_NEWPLAYER_SIGN_OVER"},
    };
    const auto flags = static_cast<std::uint64_t>(b.notice_flags);
    for (const auto& row : rows) {
        // The shift binds tighter than the mask. Flags of 36 have bits 2 and 5 set, so
        // GED_MAINNEW_SWITCH goes out twice, first with GED_SHOW_BULLCOPY, then with
        // GED_SHOW_SIGNIN. A clear bit sends no event, so nothing here switches a notice off.
        if (!(flags >> row.bit & 1)) continue;
        if (row.name)
            CPlayerData::PushEvent(row.event, {row.name, "true"});
        else
            CPlayerData::PushEvent(row.event);
    }
    return 0;
}
