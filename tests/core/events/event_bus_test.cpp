#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/events/game_event_bus.h"
#include "engine/base/main_queue.h"
#include "engine/testing/captures.h"

namespace {

using Args = std::vector<std::string>;

struct Delivery {
    std::string name;
    Args args;
    bool operator==(const Delivery& o) const { return name == o.name && args == o.args; }
    friend void PrintTo(const Delivery& d, std::ostream* os) {
        *os << d.name << "(";
        for (const auto& a : d.args) *os << a << ",";
        *os << ")";
    }
};

// A bus with the standard table and a recorder on the events a test names.
struct Bus {
    CGameEventBus bus;
    std::vector<Delivery> got;
    Bus() { EXPECT_TRUE(bus.Init()); }
    void record(const char* name, int param = 0) {
        bus.CommandRegisterHandler(
            name,
            [this](const sCommand& c, int) {
                got.push_back({c.stub->name, c.args});
            },
            param);
    }
};

// Ids and names are the scripts' interface: every id 0..353 once, every name
// once, the odd spellings kept, and GAME_EVENT_ID equal to the table.
TEST(StandardEventTable, IdsAndNamesMatchTheTable) {
    const auto stubs = GetStandardCommandStub();
    ASSERT_EQ(stubs.size(), 354u);
    std::set<int> ids;
    std::set<std::string> names;
    for (const auto& s : stubs) {
        ids.insert(s.id);
        names.insert(s.name);
        EXPECT_FALSE(s.extraFlag);
        EXPECT_EQ(s.repeatable, s.id == 45) << s.name;
        EXPECT_TRUE(s.handlers.empty());
    }
    EXPECT_EQ(ids.size(), 354u);
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), 353);
    EXPECT_EQ(names.size(), 354u);

    CGameEventBus bus;
    ASSERT_TRUE(bus.Init());
    struct Case {
        const char* name;
        int id;
    };
    const Case cases[] = {
        {"GED_SHOW_DEBUG", 0},
        {"GED_DEBUG_MSG", 1},
        {"GED_APPLICATION_INITED", 3},
        {"GED_GAME_STATE_DOWNLOAD", 4},
        {"GED_GAME_STATE_COMBAT", 7},
        {"GED_LOGIN_SCHEDULING", 40},
        {"GED_LOGIN_SCCEED", 41},
        {"GED_LOGIN_STATE_NEXT", 45},
        {"GET_GOTO_LOGIN", 51},
        {"GET_DO_LOGOUT", 52},
        {"GED_UPDATE_STRENG", 57},
        {"GET_SHOW_RESOLVE_UPGRADE", 67},
        {"GET_SHOW_UPGRADE", 68},
        {"GED_SHOW_CARD_FACTARY", 76},
        {"GED_NOSKILL_ENDTER", 83},
        {"GET_SHOW_COMB", 126},
        {"GET_SHOW_FRIEND_ADD", 181},
        {"GED_SHOW_MAIL", 214},
        {"GED_UPDATE_SECOND", 241},
        {"GET_SHOW_LANGUAGE_SETTING", 257},
        {"GET_ARENA_INFO_SUCCESS", 270},
        {"GED_SHOW_TOUNAMENT_BO3_WATTING", 287},
        {"GET_SYNC_TIME", 337},
        {"GET_PATCH_UPDATE_FAILED", 352},
        {"GED_LUA_ERROR", 353},
        // The same names with the prefix the scripts never use are no events.
        {"GED_SYNC_TIME", -1},
        {"GED_GOTO_LOGIN", -1},
        {"GED_LOGIN_SUCCEED", -1},
        {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(bus.GetEventIDByName(c.name), c.id) << c.name;
    EXPECT_EQ(bus.GetEventIDByName(nullptr), -1);
    EXPECT_EQ(GET_SYNC_TIME, 337);
    EXPECT_EQ(GED_LUA_ERROR, 353);
    EXPECT_EQ(bus.GetLastEventId(), 354);
}

// Run-time events start at 355, grow by one, never reuse an id, and refuse
// names already taken (standard or run-time) with their box.
TEST(EventTable, RunTimeEventsAndDuplicates) {
    Bus b;
    eng::testing::BoxCapture boxes;
    ASSERT_TRUE(b.bus.NewCommandRegister("MY_FIRST", false, false));
    ASSERT_TRUE(b.bus.NewCommandRegister("MY_SECOND", true, true));
    EXPECT_EQ(b.bus.GetEventIDByName("MY_FIRST"), 355);
    EXPECT_EQ(b.bus.GetEventIDByName("MY_SECOND"), 356);
    EXPECT_FALSE(b.bus.NewCommandRegister("MY_FIRST", false, false));
    EXPECT_FALSE(b.bus.NewCommandRegister("GED_SHOW_MAIL", false, false));
    EXPECT_FALSE(b.bus.NewCommandRegister(nullptr, false, false));
    EXPECT_TRUE(boxes.has("New Event Register Error", "Event 'MY_FIRST' is exist!"));
    EXPECT_TRUE(boxes.has("New Event Register Error", "Event 'GED_SHOW_MAIL' is exist!"));
    EXPECT_EQ(boxes.count(), 2u);
    ASSERT_TRUE(b.bus.NewCommandRegister("MY_THIRD", false, false));
    EXPECT_EQ(b.bus.GetEventIDByName("MY_THIRD"), 357);
    EXPECT_TRUE(b.bus.GetStub(356)->repeatable);
    EXPECT_TRUE(b.bus.GetStub(356)->extraFlag);
}

// A broken standard table shows its box, stops registering, and still leaves
// run-time ids from 355 on, so they never collide with standard ids.
TEST(EventTable, BrokenStandardTableKeepsRunTimeIdsClear) {
    CGameEventBus bus;
    ASSERT_TRUE(bus.AddCommandStub(sCommandStub{5, "GED_SQUATTER", false, false, {}}));
    eng::testing::BoxCapture boxes;
    EXPECT_FALSE(bus.Init());
    EXPECT_TRUE(boxes.has("Event Error", "CGameEventSystem::Init() duplicate event 'GED_GAME_STATE_LOGIN'"));
    EXPECT_EQ(bus.GetEventIDByName("GED_GAME_STATE_DOWNLOAD"), 4);
    EXPECT_EQ(bus.GetEventIDByName("GED_GAME_STATE_RUN"), -1);  // not registered after the clash
    ASSERT_TRUE(bus.NewCommandRegister("LATE", false, false));
    EXPECT_EQ(bus.GetEventIDByName("LATE"), 355);
}

// Non-repeatable events equal to a queued one are dropped; different
// arguments or a repeatable event are delivered as often as queued.
TEST(EventQueue, DuplicateAndRepeatableRules) {
    struct Case {
        const char* event;
        Args first, second;
        std::size_t delivered;
    };
    const Case cases[] = {
        {"GED_SHOW_MAIL", {"a"}, {"a"}, 1},
        {"GED_SHOW_MAIL", {"a"}, {"b"}, 2},
        {"GED_SHOW_MAIL", {"a"}, {"a", ""}, 2},  // argument count differs
        {"GED_SHOW_MAIL", {}, {}, 1},
        {"GED_SHOW_MAIL", {std::string("a\0b", 3)}, {std::string("a\0c", 3)}, 2},  // bytes, not C strings
        {"GED_SHOW_MAIL", {"ab"}, {"a", "b"}, 2},                                  // same bytes split differently
        {"GED_SHOW_MAIL", {"a", "b"}, {"a", "b"}, 1},
        {"GED_LOGIN_STATE_NEXT", {"x"}, {"x"}, 2},
        {"MY_REPEAT", {}, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        Bus b;
        b.bus.NewCommandRegister("MY_REPEAT", false, true);
        b.record(c.event);
        b.bus.PushCommand(c.event, c.first);
        b.bus.PushCommand(c.event, c.second);
        b.bus.ProcessAllCommand();
        EXPECT_EQ(b.got.size(), c.delivered);
        EXPECT_EQ(b.bus.QueuedCount(), 0u);
    }
}

// Handlers that queue further events: those are delivered in the same pass,
// after everything queued before them; an event equal to one delivered
// earlier in the pass is dropped, so a handler re-queuing its own event
// cannot loop.
TEST(EventDelivery, EventsQueuedDuringDeliveryFollowInTheSamePass) {
    Bus b;
    b.record("GED_SHOW_MAIL");
    b.record("GED_SHOW_SHOP");
    b.record("GED_SHOW_TASK");
    b.bus.CommandRegisterHandler(
        "GED_SHOW_MAIL",
        [&](const sCommand&, int) {
            b.bus.PushCommand(GED_SHOW_TASK, "from-mail");
            b.bus.PushCommand(GED_SHOW_MAIL, "1");  // itself again, equal: dropped
        },
        0);
    b.bus.PushCommand(GED_SHOW_MAIL, "1");
    b.bus.PushCommand(GED_SHOW_SHOP);
    b.bus.ProcessAllCommand();
    const std::vector<Delivery> want = {
        {"GED_SHOW_MAIL", {"1"}}, {"GED_SHOW_SHOP", {}}, {"GED_SHOW_TASK", {"from-mail"}}};
    EXPECT_EQ(b.got, want);
    EXPECT_EQ(b.bus.QueuedCount(), 0u);
    b.got.clear();
    b.bus.ProcessAllCommand();
    EXPECT_TRUE(b.got.empty());

    // A handler asking for delivery itself does not start a second pass that
    // would empty the queue under the running one.
    b.bus.CommandRegisterHandler(
        "GED_SHOW_SHOP",
        [&](const sCommand&, int) {
            b.bus.PushCommand(GED_SHOW_TASK, "nested");
            b.bus.ProcessAllCommand();
        },
        0);
    b.bus.PushCommand(GED_SHOW_SHOP);
    b.bus.PushCommand(GED_SHOW_MAIL, "2");
    b.bus.ProcessAllCommand();
    EXPECT_EQ(b.got, (std::vector<Delivery>{{"GED_SHOW_SHOP", {}},
                                            {"GED_SHOW_MAIL", {"2"}},
                                            {"GED_SHOW_TASK", {"nested"}},
                                            {"GED_SHOW_TASK", {"from-mail"}},
                                            {"GED_SHOW_MAIL", {"1"}}}));
}

// Handlers run in registration order with their own integer; one registered
// during an event's delivery starts with the next event; the same handler
// added twice runs twice; the current event is visible only during delivery.
TEST(EventDelivery, HandlerOrderSnapshotAndCurrentCommand) {
    CGameEventBus bus;
    bus.Init();
    std::vector<std::string> calls;
    auto h = [&](const sCommand& c, int p) {
        calls.push_back(c.stub->name + ":" + std::to_string(p));
        ASSERT_EQ(bus.CurrentCommand(), &c);
    };
    bus.CommandRegisterHandler("GED_SHOW_MAIL", h, 1);
    bus.CommandRegisterHandler(
        "GED_SHOW_MAIL", [&](const sCommand&, int) { bus.CommandRegisterHandler("GED_SHOW_MAIL", h, 9); }, 2);
    bus.CommandRegisterHandler("GED_SHOW_MAIL", h, 3);
    bus.CommandRegisterHandler("GED_SHOW_MAIL", CGameEventBus::Callback(), 4);  // empty: skipped
    bus.PushCommand(GED_SHOW_MAIL, "a");
    bus.PushCommand(GED_SHOW_MAIL, "b");
    EXPECT_EQ(bus.CurrentCommand(), nullptr);
    bus.ProcessAllCommand();
    EXPECT_EQ(calls, (std::vector<std::string>{"GED_SHOW_MAIL:1", "GED_SHOW_MAIL:3", "GED_SHOW_MAIL:1",
                                               "GED_SHOW_MAIL:3", "GED_SHOW_MAIL:9"}));
    EXPECT_EQ(bus.CurrentCommand(), nullptr);

    // Cleared handlers stay cleared; the event table stays.
    bus.ClearCallBackList();
    calls.clear();
    bus.PushCommand(GED_SHOW_MAIL);
    bus.ProcessAllCommand();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(bus.GetEventIDByName("GED_SHOW_MAIL"), 214);
}

// A handler that clears every handler list while it runs keeps running on its
// own captures, and no later handler of the pass is called; a long queue of
// distinct non-repeatable events keeps each one once, in order.
TEST(EventDelivery, ClearingHandlersDuringDeliveryAndLongQueues) {
    Bus b;
    std::vector<std::string> calls;
    const std::string tag(64, 'x');  // heap-held, so a freed capture would show
    b.bus.CommandRegisterHandler(
        "GED_SHOW_MAIL",
        [&b, &calls, tag](const sCommand&, int) {
            b.bus.ClearCallBackList();
            calls.push_back(tag);
        },
        0);
    b.bus.CommandRegisterHandler(
        "GED_SHOW_MAIL", [&calls](const sCommand&, int) { calls.push_back("late"); }, 1);
    b.bus.PushCommand(GED_SHOW_MAIL, "1");
    b.bus.PushCommand(GED_SHOW_MAIL, "2");
    b.bus.ProcessAllCommand();
    EXPECT_EQ(calls, std::vector<std::string>{tag});

    b.record("GED_SHOW_SHOP");
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3000; ++i) b.bus.PushCommand(GED_SHOW_SHOP, std::to_string(i % 1000));
        b.bus.ProcessAllCommand();
        ASSERT_EQ(b.got.size(), 1000u);
        for (int i = 0; i < 1000; ++i) EXPECT_EQ(b.got[static_cast<std::size_t>(i)].args, Args{std::to_string(i)});
        b.got.clear();  // the index emptied with the queue: the next round delivers again
    }
}

// Unknown ids queue nothing silently; unknown names show the box with the
// name filled in (cut to fit 127 characters); null names do nothing.
TEST(EventQueue, UnknownEventsAndTheirBoxes) {
    Bus b;
    eng::testing::BoxCapture boxes;
    b.bus.PushCommand(9999, Args{"x"});
    b.bus.PushCommand(static_cast<GAME_EVENT_ID>(-1), "typed");
    EXPECT_EQ(boxes.count(), 0u);
    b.bus.PushCommand("GED_NO_SUCH", Args{});
    EXPECT_TRUE(boxes.has("Event Error", "Event 'GED_NO_SUCH' Not Found!"));
    b.bus.PushCommand(static_cast<const char*>(nullptr), Args{});
    EXPECT_FALSE(b.bus.CommandRegisterHandler(nullptr, {}, 0));
    EXPECT_FALSE(b.bus.CommandRegisterHandler("GED_NOPE", {}, 0));
    EXPECT_TRUE(boxes.has("Event Error", "Event 'GED_NOPE' Not Found!"));
    const std::string longName(300, 'N');
    b.bus.PushCommand(longName.c_str(), Args{});
    EXPECT_EQ(boxes.boxes().back().text.size(), 127u);
    EXPECT_EQ(b.bus.QueuedCount(), 0u);
}

// Native values become texts the way a default output stream writes them.
TEST(EventQueue, TypedArgumentsBecomeTexts) {
    Bus b;
    b.record("GED_SHOW_MAIL");
    const char* nullText = nullptr;
    char buffer[] = "buf";
    b.bus.PushCommand(GED_SHOW_MAIL, -5, true, false, 1.5f, 1e10f, 0.1f, static_cast<unsigned char>(65),
                      static_cast<unsigned short>(65535), static_cast<short>(-7), -9000000000LL, nullText, buffer,
                      std::string("std"), "lit", static_cast<DEBUGCOLOR>(3));
    b.bus.ProcessAllCommand();
    ASSERT_EQ(b.got.size(), 1u);
    EXPECT_EQ(b.got[0].args, (Args{"-5", "1", "0", "1.5", "1e+10", "0.1", "A", "65535", "-7", "-9000000000", "", "buf",
                                   "std", "lit", "3"}));

    // By name, the same conversions; an unknown name queues nothing.
    b.record("GED_SHOW_SHOP");
    eng::testing::BoxCapture boxes;
    b.bus.PushCommand("GED_SHOW_SHOP", 4, -2);
    b.bus.PushCommand("GED_NO_SHOP", 4, -2);
    b.bus.ProcessAllCommand();
    ASSERT_EQ(b.got.size(), 2u);
    EXPECT_EQ(b.got[1].args, (Args{"4", "-2"}));
    EXPECT_TRUE(boxes.has("Event Error", "Event 'GED_NO_SHOP' Not Found!"));
}

// PushDebug queues GED_DEBUG_MSG with the colour as decimal text and the
// formatted text cut to 2047 characters.
TEST(EventQueue, PushDebugFormatsAndCuts) {
    Bus b;
    b.record("GED_DEBUG_MSG");
    b.bus.PushDebug(static_cast<DEBUGCOLOR>(2), "hp %d/%s", 7, "10");
    const std::string big(5000, 'z');
    b.bus.PushDebug(static_cast<DEBUGCOLOR>(0), "%s", big.c_str());
    b.bus.ProcessAllCommand();
    ASSERT_EQ(b.got.size(), 2u);
    EXPECT_EQ(b.got[0].args, (Args{"2", "hp 7/10"}));
    EXPECT_EQ(b.got[1].args[1].size(), 2047u);
}

// Delay groups: not counted down in their first update, then by the frame
// time they are given (already scaled by the scheduler's time scale); the
// event is delivered in the update in which the time reaches zero.
TEST(DelayGroups, FireOnScaledTimeline) {
    struct Case {
        float seconds, dt, scale;
        int fireTick;
    };
    const Case cases[] = {
        {0.25f, 0.25f, 1.0f, 2},  // skip, then 0.25 - 0.25 = 0
        {0.25f, 0.25f, 0.5f, 3},  // skip, 0.125, 0
        {0.25f, 0.25f, 2.0f, 2}, {1.0f, 0.25f, 0.25f, 17},
        {0.0f, 0.25f, 1.0f, 2},   // even a zero delay waits one update
        {-1.0f, 0.25f, 0.0f, 2},  // time scale 0: an expired group still fires
        {0.5f, 0.25f, 0.0f, -1},  // time scale 0 freezes a running group
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s, dt " << c.dt << " x" << c.scale);
        Bus b;
        b.record("GED_SHOW_PROMPT");
        b.bus.AddDelayGroupCommand("tip", c.seconds, "GED_SHOW_PROMPT", {"k"});
        int fired = -1;
        for (int tick = 1; tick <= 40 && fired < 0; ++tick) {
            b.bus.Tick(c.dt * c.scale);
            if (!b.got.empty()) fired = tick;
        }
        EXPECT_EQ(fired, c.fireTick);
        if (fired > 0) {
            EXPECT_EQ(b.got[0].args, Args{"k"});
            EXPECT_TRUE(b.bus.DelayGroups().empty());
        }
    }
}

// Re-adding a group restarts its delay (keeping the first-update skip as it
// is); clearing removes it; an unknown event name fires nothing.
TEST(DelayGroups, ReAddClearAndUnknownEvent) {
    Bus b;
    b.record("GED_SHOW_PROMPT");
    b.record("GED_SHOW_MAIL");
    b.bus.AddDelayGroupCommand("g", 0.5f, "GED_SHOW_PROMPT", {});
    b.bus.Tick(0.25f);  // skipped
    b.bus.Tick(0.25f);  // 0.25 left
    b.bus.AddDelayGroupCommand("g", 0.5f, "GED_SHOW_MAIL", {"new"});
    b.bus.Tick(0.25f);  // no second skip: 0.25 left
    EXPECT_TRUE(b.got.empty());
    b.bus.Tick(0.25f);
    EXPECT_EQ(b.got, (std::vector<Delivery>{{"GED_SHOW_MAIL", {"new"}}}));

    b.bus.AddDelayGroupCommand("c", 0.0f, "GED_SHOW_MAIL", {});
    b.bus.ClearDelayGroupCommand("c");
    b.bus.ClearDelayGroupCommand(nullptr);
    b.bus.AddDelayGroupCommand(nullptr, 0.0f, "GED_SHOW_MAIL", {});
    b.bus.AddDelayGroupCommand("u", 0.0f, "GED_NOT_AN_EVENT", {});
    ASSERT_EQ(b.bus.DelayGroups().size(), 1u);
    EXPECT_EQ(b.bus.DelayGroups().front().eventId, -1);
    b.bus.Tick(0.25f);
    b.bus.Tick(0.25f);
    EXPECT_EQ(b.got.size(), 1u);
    EXPECT_TRUE(b.bus.DelayGroups().empty());
}

// Events produced on another thread wait in the main-thread hand-off queue
// and reach the bus only when the main thread drains it; a bus gone by then
// is not touched.
TEST(EventQueue, OtherThreadsHandOffThroughTheMainQueue) {
    eng::MainQueue::shared().clear();
    Bus b;
    b.record("GED_QVSDK_LOGIN");
    std::thread worker([&] { b.bus.PostFromAnyThread(GED_QVSDK_LOGIN, {"ok"}); });
    worker.join();
    EXPECT_EQ(b.bus.QueuedCount(), 0u);
    eng::MainQueue::shared().drain();
    b.bus.ProcessAllCommand();
    EXPECT_EQ(b.got, (std::vector<Delivery>{{"GED_QVSDK_LOGIN", {"ok"}}}));

    {
        CGameEventBus gone;
        gone.Init();
        gone.PostFromAnyThread(GED_QVSDK_LOGIN, {});
    }
    EXPECT_EQ(eng::MainQueue::shared().drain(), 1u);
}

}  // namespace
