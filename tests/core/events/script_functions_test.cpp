#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/game_wiring.h"
#include "core/states/game_state_flow.h"
#include "core/states/lua_error_manager.h"
#include "core/states/script_system.h"
#include "core/tab/game_table_manager.h"
#include "engine/script/lua_api.h"
#include "engine/stage/engine.h"
#include "engine/testing/captures.h"
#include "script/core_access.h"

namespace {

using Args = std::vector<std::string>;

// A started script host on the process's bus and state machine, with the
// queue empty and no state current.
struct ScriptFunctions : ::testing::Test {
    eng::Engine engine;  // the states read the clock and the settings store
    CGameEventBus* bus = nullptr;
    std::vector<std::string> got;
    void SetUp() override {
        InstallGameWiring();
        CScriptSystem::SharedManager()->Init();
        bus = script::eventBus();
        if (bus->GetEventIDByName("GED_SHOW_MAIL") < 0) bus->Init();  // the start-up's step
        bus->ProcessAllCommand();
        bus->ClearCallBackList();
        script::stateFlow()->ChangeGameState(-1, "");
        bus->ProcessAllCommand();
    }
    void TearDown() override { bus->ClearCallBackList(); }
    bool run(const char* src) { return CScriptSystem::SharedManager()->DoString(src); }
    void record(const char* event) {
        bus->CommandRegisterHandler(
            event,
            [this](const sCommand& c, int) {
                std::string s = c.stub->name + "(";
                for (std::size_t i = 0; i < c.args.size(); ++i) s += (i ? "," : "") + c.args[i];
                got.push_back(s + ")");
            },
            0);
    }
    static std::string global(const char* name) {
        lua_State* L = CScriptSystem::LuaState();
        lua_getglobal(L, name);
        std::string v = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<nil>";
        lua_pop(L, 1);
        return v;
    }
};

// PushEvent queues by name with up to ten texts, the list ending at the
// first nil; numbers pass as their text; an unknown name shows its box.
TEST_F(ScriptFunctions, PushEventTexts) {
    record("GED_SHOW_MAIL");
    ASSERT_TRUE(run("Global:PushEvent('GED_SHOW_MAIL', 'a', nil, 'c')"));
    ASSERT_TRUE(run("Global:PushEvent('GED_SHOW_MAIL', 1,2,3,4,5,6,7,8,9,10,11)"));
    ASSERT_TRUE(run("Global:PushEvent(nil)"));
    eng::testing::BoxCapture boxes;
    ASSERT_TRUE(run("Global:PushEvent('GED_NOT_THERE', 'x')"));
    EXPECT_TRUE(boxes.has("Event Error", "Event 'GED_NOT_THERE' Not Found!"));
    bus->ProcessAllCommand();
    EXPECT_EQ(got, (Args{"GED_SHOW_MAIL(a)", "GED_SHOW_MAIL(1,2,3,4,5,6,7,8,9,10)"}));
}

// Wrong arguments raise the script error naming the binding and position;
// the function has no effect, and the error reaches the error log.
TEST_F(ScriptFunctions, ArgumentErrors) {
    struct Case {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"Global.PushEvent('GED_SHOW_MAIL')", "ToLua Error 'CGlobalScriptFunction::PushEvent' Param 1 is not Global."},
        {"Global:PushEvent({})", "ToLua Error 'CGlobalScriptFunction::PushEvent' Param 2 is not String."},
        {"Global:GetEventParam('x')", "ToLua Error 'CGlobalScriptFunction::GetEventParam' Param 2 is not Number."},
        {"Global:UICommandRegister(5, 'GED_SHOW_MAIL')",
         "ToLua Error 'CGlobalScriptFunction::UICommandRegister' Param 2 is not CUIInterface."},
        {"Global:AddDelayGroupCommand('g', 'soon', 'GED_SHOW_MAIL')",
         "ToLua Error 'CGlobalScriptFunction::AddDelayGroupCommand' Param 3 is not Number."},
        {"GameState.GetGameState()", "ToLua Error 'CScriptFunctionGameState::GetGameState' Param 1 is not GameState."},
        {"GameState.StateChangeToLogin(Global)",
         "ToLua Error 'CScriptFunctionGameState::StateChangeToLogin' Param 1 is not GameState."},
    };
    record("GED_SHOW_MAIL");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        eng::testing::BoxCapture boxes;
        const int before = CLuaErrorManager::getInstance()->GetNum();
        EXPECT_FALSE(run(c.source));
        ASSERT_EQ(CLuaErrorManager::getInstance()->GetNum(), before + 1);
        const std::string text = CLuaErrorManager::getInstance()->GetLog(before);
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_TRUE(boxes.hasTitle("Lua Error"));
    }
    bus->ProcessAllCommand();
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(script::stateFlow()->GetCurrentStateType(), -1);
}

// A script's own table is filed under a new id and found by its name; the
// length the script passes never makes the reader go past the text it
// passed, and a length of 0 is refused with the table's box.
TEST_F(ScriptFunctions, ScriptTablesAndTheirLength) {
    CGameTableManager* tables = CGameTableManager::SharedManager();
    eng::testing::BoxCapture boxes;
    ASSERT_TRUE(run("Global:AnalysisTable('script_own_long', 'INT\\tSTRING\\n5\\tfive\\n', 100000)"));
    ASSERT_TRUE(run("Global:AnalysisTable('script_own_cut', 'INT\\tSTRING\\n7\\tseven\\n', 12)"));
    ASSERT_TRUE(run("Global:AnalysisTable('script_own_none', 'INT\\n1\\n', 0)"));
    EXPECT_FALSE(run("Global:AnalysisTable('script_own_bad', 'INT\\n1\\n', 'all')"));

    const LoadTable* whole = tables->GetTableData("script_own_long");
    ASSERT_NE(whole, nullptr);
    EXPECT_GE(CGameTableManager::GetTableIDByName("script_own_long"), 76);
    ASSERT_EQ(whole->GetRowCount(), 1);
    EXPECT_STREQ(whole->GetText(whole->GetFieldDataById(5), 1), "five");

    const LoadTable* cut = tables->GetTableData("script_own_cut");  // "INT\tSTRING\n7"
    ASSERT_NE(cut, nullptr);
    ASSERT_NE(cut->GetFieldDataById(7), nullptr);
    EXPECT_STREQ(cut->GetText(cut->GetFieldDataById(7), 1), "");

    EXPECT_EQ(tables->GetTableData("script_own_none"), nullptr);
    EXPECT_TRUE(boxes.has("Error", "Open Table script_own_none Error!!!"));
    EXPECT_EQ(tables->GetTableData("script_own_bad"), nullptr);
    CGameTableManager::purgeShared();
}

// During a delivery the script reads the event's arguments by index; outside
// it there is nothing, and HasEventParam answers with the number 0.
TEST_F(ScriptFunctions, EventParamsOnlyDuringDelivery) {
    ASSERT_TRUE(
        run("function Probe_OnEvent(name)"
            "  seen = name .. ':' .. Global:GetEventParam(0) .. ':' .. select('#', Global:GetEventParam(2))"
            "  .. ':' .. Global:HasEventParam(1) .. Global:HasEventParam(2) .. Global:HasEventParam(-1)"
            " end"));
    bus->CommandRegisterHandler(
        "GED_SHOW_MAIL",
        [](const sCommand& c, int) { CScriptSystem::SharedManager()->CallFunction("Probe_OnEvent", {c.stub->name}); },
        0);
    bus->PushCommand(GED_SHOW_MAIL, "first", "second");
    bus->ProcessAllCommand();
    EXPECT_EQ(global("seen"), "GED_SHOW_MAIL:first:0:100");
    ASSERT_TRUE(run("outside = select('#', Global:GetEventParam(0)) .. Global:HasEventParam(0)"));
    EXPECT_EQ(global("outside"), "00");
}

// The state changes of the "GameState" table and their events, in order.
TEST_F(ScriptFunctions, GameStateChanges) {
    for (const char* e : {"GED_GAME_STATE_LOGIN", "GED_GAME_STATE_RUN", "GED_SHOW_MAINFACE"}) record(e);
    ASSERT_TRUE(run("s0 = GameState:GetGameState()"));
    ASSERT_TRUE(run("GameState:StateChangeToLogin(); GameState:StateChangeToLogin(); s1 = GameState:GetGameState()"));
    ASSERT_TRUE(run("GameState:StateChangeToRun('GED_SHOW_MAINFACE')"));
    eng::testing::BoxCapture boxes;
    ASSERT_TRUE(
        run("GameState:StateChangeToNull(); GameState:StateChangeToRun('GED_NOPE'); GameState:StateChangeToNull()"));
    EXPECT_TRUE(boxes.has("Event Error", "Event 'GED_NOPE' Not Found!"));
    ASSERT_TRUE(run("s2 = GameState:GetGameState()"));
    bus->ProcessAllCommand();
    EXPECT_EQ(global("s0"), "-1");
    EXPECT_EQ(global("s1"), "1");
    EXPECT_EQ(global("s2"), "-1");
    // The second change to run queues an event equal to one still waiting
    // in this frame's queue, which the bus drops.
    EXPECT_EQ(got, (Args{"GED_GAME_STATE_LOGIN()", "GED_GAME_STATE_RUN()", "GED_SHOW_MAINFACE()"}));
}

// GameStateRelease only asks for the patch restart; nothing is torn down
// while the calling script is still running.
TEST_F(ScriptFunctions, GameStateReleaseIsDeferred) {
    CGameStateFlow* flow = script::stateFlow();
    // Only the release is watched here: the other steps do nothing.
    const CGameStateHooks saved = flow->Hooks();
    flow->Hooks().forEachVoidHook([](const char*, std::function<void()>& hook) { hook = nullptr; });
    flow->Hooks().createLogo = nullptr;
    flow->Hooks().pushEvent = nullptr;
    bool released = false;
    flow->Hooks().scriptsPurge = [&] { released = true; };
    CGameStateFlow::m_bGameInited = true;
    ASSERT_TRUE(run("GameState:GameStateRelease(); after = 'still running'"));
    EXPECT_EQ(global("after"), "still running");
    EXPECT_FALSE(released);
    EXPECT_TRUE(flow->IsReleasePending());
    EXPECT_TRUE(CGameStateFlow::s_bPatchUpdate);
    flow->Frame(0.0f);
    EXPECT_TRUE(released);
    flow->Hooks() = saved;
    CGameStateFlow::s_bPatchUpdate = false;
}

// Window subscriptions register the window manager's handler with the
// window's tag; run-time events and delay groups from the scripts.
TEST_F(ScriptFunctions, SubscriptionsRunTimeEventsAndDelays) {
    lua_State* L = CScriptSystem::LuaState();
    tolua_usertype(L, "CUIInterface");
    int window = 0;
    tolua_pushusertype(L, &window, "CUIInterface");
    lua_setglobal(L, "win");
    std::vector<std::string> calls;
    script::windowHooks().tagOf = [&](void* w) { return w == &window ? 42 : -1; };
    script::windowHooks().onWindowEvent = [&](const sCommand& c, int tag) {
        calls.push_back(c.stub->name + "@" + std::to_string(tag));
    };
    ASSERT_TRUE(run("Global:UICommandRegister(win, 'GED_SHOW_SHOP'); Global:UICommandRegister(nil, 'GED_SHOW_SHOP')"));
    ASSERT_TRUE(run("Global:NewCommandRegister('SCRIPT_TICK', 0, 1); Global:NewCommandRegister('SCRIPT_ONCE')"));
    EXPECT_TRUE(bus->GetStub(bus->GetEventIDByName("SCRIPT_TICK"))->repeatable);
    EXPECT_FALSE(bus->GetStub(bus->GetEventIDByName("SCRIPT_ONCE"))->repeatable);
    ASSERT_TRUE(run("Global:UICommandRegister(win, 'SCRIPT_TICK')"));
    ASSERT_TRUE(
        run("Global:AddDelayGroupCommand('later', 0.5, 'SCRIPT_TICK', 'x'); Global:PushEvent('GED_SHOW_SHOP')"));
    bus->Tick(0.25f);
    EXPECT_EQ(calls, (Args{"GED_SHOW_SHOP@42"}));
    bus->Tick(0.25f);
    bus->Tick(0.25f);
    EXPECT_EQ(calls, (Args{"GED_SHOW_SHOP@42", "SCRIPT_TICK@42"}));
    ASSERT_TRUE(
        run("Global:AddDelayGroupCommand('later', 0.5, 'SCRIPT_TICK'); Global:ClearDelayGroupCommand('later')"));
    EXPECT_TRUE(bus->DelayGroups().empty());
    script::windowHooks() = {};
}

}  // namespace
