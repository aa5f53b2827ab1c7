// Tasks, sign-in, dailies, activities and notice flags: the replies'
// changes and events, and the slices' lookups at their bounds.
#include "core/base/game_event_table.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

using Tasks = PlayerTest;

// Builds one row of a task reply. Rows differ only by id and new flag; the fixed values 100, 2 and
// 5 come back in the checks, as need_complete_times does in nNeedCompleteTimes and all of them in
// the text the update handler prints.
XNetProto::TaskInfo task(int id, int newFlag = 1) {
    XNetProto::TaskInfo t;
    t.id = id;
    t.new_flag = static_cast<std::int8_t>(newFlag);
    t.state = -1;  // sign-extended
    t.get_time = 100;
    t.complete_times = 2;
    t.need_complete_times = 5;
    return t;
}

// Reads the model back through its index getter, so a comparison covers the order of the tasks as
// well as which ones are held. GetTask's result is dereferenced unchecked, which relies on each
// index below GetTaskSize() giving a task.
std::vector<int> taskIds(const CPlayerData& p) {
    std::vector<int> ids;
    for (int i = 0; i < p.GetTaskSize(); ++i) ids.push_back(p.GetTask(i)->nId);
    return ids;
}

// One model runs through the whole test, so the steps depend on their order: the list reply leaves
// tasks {1, 2}, the completes end at {2}, and the update replaces that with {9}.
TEST_F(Tasks, ListUpdateAndCompleteReplaceTheListOnlyWhenAccepted) {
    PktSC_Task_List list;
    list.body.user_refresh_time = 7;
    list.body.sys_refresh_time = 8;
    list.body.tasks.push_back(task(1));
    list.body.tasks.push_back(task(2));
    EXPECT_EQ(printed([&] { return PktSC_Task_ListOpHandler::handler(&list, nullptr); }), "");
    EXPECT_EQ(taskIds(player()), (std::vector<int>{1, 2}));
    EXPECT_EQ(player().getTaskUserRefreshTime(), 7);
    EXPECT_EQ(player().getTaskSysRefreshTime(), 8);
    // The sign has to survive the copy into the model: a state read as unsigned would arrive as a
    // large positive number instead of -1.
    EXPECT_EQ(player().GetTask(0)->nState, -1);
    EXPECT_EQ(player().GetTask(0)->nNeedCompleteTimes, 5);
    EXPECT_EQ(events, (std::vector<Event>{{GED_TASK_REFRESH, {}}}));

    // The rows share the model and run top down. The two that must change nothing come first and
    // still see {1, 2}; the accepted one comes last because it leaves {2}.
    const struct {
        const char* what;
        int result;
        int taskId;
        std::vector<int> want;
        std::vector<Event> events;
    } completes[] = {
        {"task id -1 changes nothing", 0, -1, {1, 2}, {}},
        {"refused", 3, 1, {1, 2}, {}},
        {"accepted", 0, 1, {2}, {{GED_GET_REWARD_SUCCESS, {"1"}}}},
    };
    for (const auto& c : completes) {
        SCOPED_TRACE(c.what);
        events.clear();
        PktSC_Task_Complete m;
        m.body.result = c.result;
        m.body.task_id = c.taskId;
        // Each row carries the same new list {2}, so when the held list stays {1, 2} it is the
        // result or the task id that stopped it, not an empty reply.
        m.body.task_list.tasks.push_back(task(2));
        printed([&] { return PktSC_Task_CompleteOpHandler::handler(&m, nullptr); });
        EXPECT_EQ(taskIds(player()), c.want);
        EXPECT_EQ(events, c.events);
    }

    // The accepted row left its reward event behind; without clearing, the comparison after the
    // update would see two events.
    events.clear();
    PktSC_Task_Update up;
    up.body.result = 0;
    up.body.task_list.tasks.push_back(task(9, 0));
    const std::string out = printed([&] { return PktSC_Task_UpdateOpHandler::handler(&up, nullptr); });
    // The update handler prints the task it received field by field, and the small wire fields
    // must come out as numbers: -1 and 0, not raw characters.
    EXPECT_EQ(out,
              "info.nId = 9\ninfo.nState = -1\ninfo.nNewFlag = 0\ninfo.nGetTime = 100\ninfo.nCompleteTimes = 2\n"
              "info.nNeedCompleteTimes = 5\n");
    EXPECT_EQ(taskIds(player()), (std::vector<int>{9}));
    EXPECT_EQ(events, (std::vector<Event>{{GED_TASK_REFRESH, {}}}));

    // The pushed task goes behind task 9, so it is the one at index 1 in the next check.
    player().PushTask(sTaskInfoList{4, 0, 0, 0, 0, 1});
    player().SetAllTaskNewFlagFalse();
    EXPECT_EQ(player().GetTask(1)->nNewFlag, 0);
    // RemoveTask takes an index, not an id. Index 5 is past the two held tasks and changes
    // nothing; index 0 then removes task 9, and task 4 moves up to the front.
    player().RemoveTask(5);
    player().RemoveTask(0);
    EXPECT_EQ(taskIds(player()), (std::vector<int>{4}));
    // One task is left, so index 1 is the first one past the end, and it gives null.
    EXPECT_EQ(player().GetTask(1), nullptr);
}

// The mark of kind 1 is carried from row to row and goes 1, 0, 1, 1, 1. Moving a row changes what
// the ones after it should expect.
TEST_F(Tasks, SignInMarksAndKinds) {
    const struct {
        const char* what;
        bool info;  // a sign-in information reply, else a sign-in reply
        int result;
        int kind;
        // Read for kind 1 whatever kind the row sends, so the row with kind 4 shows that a foreign
        // kind leaves this record alone.
        int wantSigned;  // of kind 1
        std::vector<Event> events;
    } cases[] = {
        {"sign in", false, 0, 1, 1, {{GED_UPDATE_SIGNIN, {"1"}}}},
        {"information after sign-in clears the mark", true, 0, 1, 0, {}},
        {"sign in again", false, 0, 1, 1, {{GED_UPDATE_SIGNIN, {"1"}}}},
        {"refused information keeps it", true, 2, 1, 1, {}},
        {"kind 4 is ignored but announced", false, 0, 4, 1, {{GED_UPDATE_SIGNIN, {"4"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        std::string out;
        if (c.info) {
            PktSC_SignIn_Info m;
            m.body = {c.result, static_cast<std::uint8_t>(c.kind), 5, 6};
            out = printed([&] { return PktSC_SignIn_InfoOpHandler::handler(&m, nullptr); });
            // The information handler traces the result even when it is a refusal, so the row with
            // result 2 expects its line as well.
            EXPECT_EQ(out, "REC [PktSC_SignIn_Info] result = " + std::to_string(c.result) + "\n");
        } else {
            PktSC_SignIn m;
            m.body = {c.result, static_cast<std::uint8_t>(c.kind), 5, 6};
            out = printed([&] { return PktSC_SignInOpHandler::handler(&m, nullptr); });
        }
        EXPECT_EQ(player().GetSigninInfo(1)->signedToday, c.wantSigned);
        // The first row stores 6, and it has to be there after each later row too: clearing the
        // mark, a refusal and an unknown kind must not wipe the values.
        EXPECT_EQ(player().GetSigninInfo(1)->value2, 6);
        EXPECT_EQ(events, c.events);
    }
    // Kinds 0 and 1 have a record, as the checks around this one show; kind 2 lies just past them
    // and gives null.
    EXPECT_EQ(player().GetSigninInfo(2), nullptr);
    // Clearing zeroes the record but keeps it, so it can still be fetched and read afterwards.
    player().ClearSigninInfo(1);
    EXPECT_EQ(player().GetSigninInfo(1)->value1, 0);
    player().SetSignin(0);
    EXPECT_EQ(player().GetSigninInfo(0)->signedToday, 1);
}

TEST_F(Tasks, ActivityTextsGroupsAndDailies) {
    // With no list received yet, even index 0 is out of range and gives -1 rather than a group.
    EXPECT_EQ(player().GetActivityGroupID(0), -1);
    PktSC_Celebrate_List m;
    // Texts pair with the group ids by position: group 3 gets the six-number text, 1 gets "5", 9
    // gets the four numbers and 2 gets "9|9". The fifth id, 6, is left without a text.
    const char* texts[] = {"7|1|2|3|8|4", "5", "1|2|3|4", "9|9"};
    for (int g : {3, 1, 9, 2, 6}) m.body.group_ids.push_back(g);
    for (const char* t : texts) {
        xstring x;
        x.copy_from(t);
        m.body.data.push_back(x);
    }
    // The trace gives the lengths as received, 5 and 4, before the group without a text is
    // dropped.
    EXPECT_EQ(printed([&] { return PktSC_Celebrate_ListOpHandler::handler(&m, nullptr); }),
              "REC [PktSC_Celebrate_List] len_of_groupID = 5 len_of_data:4\n");
    EXPECT_EQ(events, (std::vector<Event>{{GED_SHOW_ACTIVITY, {"refresh"}}}));
    // The count is of groups, not of single activities: group 3 alone holds two, and the result is
    // still 4.
    EXPECT_EQ(player().GetActivityCount(), 4);  // group 6 has no text
    EXPECT_EQ(player().GetActivityGroupCount(6), 0);
    // Groups come out sorted by id, not in the order 3, 1, 9, 2 of the reply. The held ones are 1,
    // 2, 3, 9, so index 0 is 1, index 3 is 9 and index 4 is past the end.
    EXPECT_EQ(player().GetActivityGroupID(0), 1);
    EXPECT_EQ(player().GetActivityGroupID(3), 9);
    EXPECT_EQ(player().GetActivityGroupID(4), -1);
    EXPECT_EQ(player().GetActivityGroupID(-1), -1);
    // Stops the test if the text was split differently, since the pointers fetched next are
    // dereferenced.
    ASSERT_EQ(player().GetActivityGroupCount(3), 2);
    const sActivity* a = player().GetActivityInfo(3, 0);
    EXPECT_EQ(std::vector<int>({a->id, a->values[0], a->values[1], a->values[2]}), (std::vector<int>{7, 1, 2, 3}));
    a = player().GetActivityInfo(3, 1);
    // A text is cut into an id and three values at a time. The six numbers give 7 with 1, 2, 3 and
    // then 8 with only 4; the values that are missing are filled with -1.
    EXPECT_EQ(std::vector<int>({a->id, a->values[0], a->values[1], a->values[2]}), (std::vector<int>{8, 4, -1, -1}));
    EXPECT_EQ(player().GetActivityInfo(3, 2), nullptr);
    EXPECT_EQ(player().GetActivityInfo(3, -1), nullptr);
    EXPECT_EQ(player().GetActivityInfo(4, 0), nullptr);

    player().PushDaily(sDailyInfo{5, {1, 1, 1, 1}});
    // UpdateDaily looks the entry up by id: id 5 exists and is overwritten with the twos, while id
    // 6 is new and is appended, which makes two entries and not three.
    player().UpdateDaily(sDailyInfo{5, {2, 2, 2, 2}});
    player().UpdateDaily(sDailyInfo{6, {3, 3, 3, 3}});
    ASSERT_EQ(player().GetDailySize(), 2);
    EXPECT_EQ(player().GetDaily(0)->values[3], 2);
    EXPECT_EQ(player().GetDaily(1)->id, 6);
    EXPECT_EQ(player().GetDaily(2), nullptr);
}

// Each row compares the whole event list, so a missing, extra or misplaced event fails it. 0x81
// has bits 0 and 7, 0x3E has bits 1 to 5 and gives five events, and bits 6, 8 and 63 must stay
// silent.
TEST_F(Tasks, NoticeBitsRaiseTheirEventsInOrder) {
    const struct {
        long long flags;
        std::vector<Event> want;
    } cases[] = {
        {0x81, {{GED_SHOW_NEW_MAIL, {}}, {GED_MAINNEW_SWITCH, {"GED_NEWPLAYER_SIGN_OVER", "true"}}}},
        {0x3E,
         {{GED_FRIEND_MESSAGE, {}},
          {GED_MAINNEW_SWITCH, {"GED_SHOW_BULLCOPY", "true"}},
          {GED_SHOW_DAILY_UPDATE, {}},
          {GED_SHOP_UPDATE, {}},
          {GED_MAINNEW_SWITCH, {"GED_SHOW_SIGNIN", "true"}}}},
        {0x40 | (1LL << 63) | (1LL << 8), {}},
    };
    for (const auto& c : cases) {
        events.clear();
        PktSC_New m;
        m.body.result = 5;  // not tested
        m.body.notice_flags = c.flags;
        EXPECT_EQ(printed([&] { return PktSC_NewOpHandler::handler(&m, nullptr); }), "REC [PktSC_New] result = 5\n");
        // A failing row is named by its flags in decimal: 129 for 0x81 and 62 for 0x3E.
        EXPECT_EQ(events, c.want) << c.flags;
    }
}

}  // namespace
}  // namespace playertest
