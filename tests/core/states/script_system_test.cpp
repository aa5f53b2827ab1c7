#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/app/game_wiring.h"
#include "core/states/lua_error_manager.h"
#include "core/states/script_system.h"
#include "core/tab/game_table_manager.h"
#include "engine/data/file_access.h"
#include "engine/script/lua_api.h"
#include "engine/script/lua_runtime.h"
#include "engine/testing/captures.h"

namespace {

// A resource folder with the given scripts and table 1 "logicScript" listing
// `rows`; a fresh interpreter and script host.
struct ScriptHost : ::testing::Test {
    std::string dir;
    void SetUp() override {
        InstallGameWiring();
        char tmpl[] = "/tmp/scripthost_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        eng::FileAccess::shared().setResourceRoot(dir);
        eng::ScriptEngineSlot::purge();
        CScriptSystem::purgeShared();
        CGameTableManager::purgeShared();
    }
    void TearDown() override {
        CScriptSystem::purgeShared();
        CGameTableManager::purgeShared();
        eng::ScriptEngineSlot::purge();
        eng::FileAccess::shared().setResourceRoot("");
        std::system(("rm -rf " + dir).c_str());
    }
    void file(const std::string& name, const std::string& text) {
        ASSERT_TRUE(eng::FileAccess::writeFile(dir + "/" + name, text.data(), text.size()));
    }
    void logicTable(const std::string& rows) {
        std::string text = "INT\tSTRING\n" + rows;
        CGameTableManager::SharedManager()->AnalysisTable(1, text.data(), text.size());
    }
    static std::string global(const char* name) {
        lua_State* L = CScriptSystem::LuaState();
        lua_getglobal(L, name);
        std::string v = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<nil>";
        lua_pop(L, 1);
        return v;
    }
};

// Each logic script runs with its "_Init" function, in table order; a script
// with a syntax error shows "Lua Error" and the start-up carries on with the
// next row; a missing file shows its open box.
TEST_F(ScriptHost, LogicScriptsRunWithInitAndFailuresDoNotStopTheRest) {
    file("First.lua", "order = 'first-loaded'\nfunction First_Init() order = order .. ',first-init' end\n");
    file("Broken.lua", "function Broken_Init( oops\n");
    file("Last.lua", "function Last_Init() order = order .. ',last-init' end\n");
    logicTable("1\tFirst\n2\tBroken\n3\tMissing\n4\tLast\n");
    eng::testing::BoxCapture boxes;
    const int errorsBefore = CLuaErrorManager::getInstance()->GetNum();
    CScriptSystem::SharedManager()->Init();
    EXPECT_EQ(global("order"), "first-loaded,first-init,last-init");
    bool syntaxBox = false;
    for (const auto& b : boxes.boxes()) {
        EXPECT_EQ(b.title, "Lua Error");
        if (b.text.find("Broken") != std::string::npos && b.text.find("expected") != std::string::npos)
            syntaxBox = true;
    }
    EXPECT_TRUE(syntaxBox);
    EXPECT_TRUE(boxes.has("Lua Error", "DoFile '" + dir + "/Missing.lua' Open Failed"));
    // The two files' own failures are not counted; the two missing _Init
    // functions are (they are calls, like source strings).
    EXPECT_EQ(CLuaErrorManager::getInstance()->GetNum(), errorsBefore + 2);
}

// A "logicScript" table whose name column is not text runs nothing (its
// numbers are not names) and says so in the log instead of failing silently.
// Guards against a logic-script row naming a file outside the resources (a
// patch package may replace the table): it is refused with a script error
// and never read; a precompiled chunk is refused too; the rest still runs.
TEST_F(ScriptHost, ScriptNamesOutsideTheResourcesAndChunksAreRefused) {
    eng::testing::BoxCapture boxes;
    file("Outside.lua", "outside_ran = true\nfunction Outside_Init() end\n");
    file("Chunk.lua", std::string("\033LuaQ\0\1\4\10\4\10\0", 12));
    file("Last.lua", "function Last_Init() last_ran = 'yes' end\n");
    logicTable("1\t" + dir + "/Outside\n2\tsub/../Outside\n3\tChunk\n4\tLast\n");
    CScriptSystem::SharedManager()->Init();
    EXPECT_EQ(global("outside_ran"), "<nil>");
    EXPECT_EQ(global("last_ran"), "yes");
    EXPECT_TRUE(boxes.has("Lua Error", dir + "/Outside.lua: script name is outside the resources (absolute names and "
                                             "'..' are refused)"));
    EXPECT_TRUE(boxes.has("Lua Error",
                          "sub/../Outside.lua: script name is outside the resources (absolute names and "
                          "'..' are refused)"));
    EXPECT_TRUE(boxes.has("Lua Error", "Chunk: precompiled chunks are refused, scripts load as text only"));
}

TEST_F(ScriptHost, LogicScriptTableWithoutNameColumnIsReported) {
    file("5.lua", "ran = 'yes'\n");
    const std::string text = "INT\tINT\n1\t5\n";
    CGameTableManager::SharedManager()->AnalysisTable(1, text.data(), text.size());
    eng::testing::BoxCapture boxes;
    eng::testing::LogCapture log;
    CScriptSystem::SharedManager()->Init();
    EXPECT_EQ(global("ran"), "<nil>");
    EXPECT_TRUE(log.contains("Table 'logicScript': column 2 must be text"));
    EXPECT_EQ(boxes.count(), 0u);
}

// The JSON module is reachable as the global "cjson" and through require;
// the interface registration made the class tables.
TEST_F(ScriptHost, InterpreterHasJsonAndTheScriptTables) {
    CScriptSystem::SharedManager()->Init();
    ASSERT_TRUE(CScriptSystem::SharedManager()->DoString(
        "json = cjson.encode({ 1, 2 }) .. (require('cjson') == cjson and 'same' or 'other')"
        " .. type(Global) .. type(GameState)"));
    EXPECT_EQ(global("json"), "[1,2]sametabletable");
}

// DoFunction pastes "name(args)" (or "name()") and counts a failure in the
// error log; an undefined function shows the box.
TEST_F(ScriptHost, DoFunctionAndDoString) {
    auto* host = CScriptSystem::SharedManager();
    host->Init();
    ASSERT_TRUE(host->DoString("function Echo(...) echoed = select('#', ...) .. ':' .. table.concat({...}, '/') end"));
    EXPECT_TRUE(host->DoFunction("Echo", nullptr));
    EXPECT_EQ(global("echoed"), "0:");
    EXPECT_TRUE(host->DoFunction("Echo", "\"GED_SHOW_MAIL\", 7"));
    EXPECT_EQ(global("echoed"), "2:GED_SHOW_MAIL/7");
    eng::testing::BoxCapture boxes;
    const int before = CLuaErrorManager::getInstance()->GetNum();
    EXPECT_FALSE(host->DoFunction("NoSuchFunction", nullptr));
    EXPECT_EQ(CLuaErrorManager::getInstance()->GetNum(), before + 1);
    EXPECT_TRUE(boxes.hasTitle("Lua Error"));
    // Arguments passed on the stack arrive as they are.
    EXPECT_TRUE(host->CallFunction("Echo", {"a\"b", ")"}));
    EXPECT_EQ(global("echoed"), "2:a\"b/)");
}

// Window hooks and event functions are looked up by name and get the event
// name as a value: a name holding quotes or code stays a plain text. A hook
// the script does not define is reported like any failed call.
TEST_F(ScriptHost, HooksAndEventFunctionsTakeNamesAsValues) {
    auto* host = CScriptSystem::SharedManager();
    host->Init();
    ASSERT_TRUE(host->DoString("function Win_OnShow() shown = 'yes' end function Win_OnEvent(e) got = e end"));
    EXPECT_TRUE(host->CallHook("Win", "_OnShow"));
    EXPECT_EQ(global("shown"), "yes");
    const char* odd = "GED_X'); shown = ('no";
    EXPECT_TRUE(host->CallEventFunction("Win", odd));
    EXPECT_EQ(global("got"), odd);
    EXPECT_EQ(global("shown"), "yes");
    eng::testing::BoxCapture boxes;
    EXPECT_FALSE(host->CallHook("Win", "_OnClose"));
    EXPECT_TRUE(boxes.hasTitle("Lua Error"));
    EXPECT_TRUE(host->RunScriptText("handled = 'by the handler text'"));
    EXPECT_EQ(global("handled"), "by the handler text");
}

// Garbage is collected in the first update in which the summed frame times
// reach 10 seconds; the sum then starts from 0.
TEST_F(ScriptHost, UpdateCollectsEveryTenSeconds) {
    auto* host = CScriptSystem::SharedManager();
    host->Init();
    const float steps[] = {2.5f, 2.5f, 2.5f};
    for (float s : steps) host->Update(s);
    EXPECT_EQ(host->GcTimer(), 7.5f);
    host->Update(2.5f);
    EXPECT_EQ(host->GcTimer(), 0.0f);
    host->Update(9.0f);
    EXPECT_EQ(host->GcTimer(), 9.0f);
    host->Update(1.5f);
    EXPECT_EQ(host->GcTimer(), 0.0f);
}

// A patch restart releases the host but not the interpreter: the next Init
// registers the interface again and the previous globals are still there.
TEST_F(ScriptHost, InterpreterAndGlobalsSurviveARestart) {
    file("Keep.lua", "runs = (runs or 0) + 1\nfunction Keep_Init() end\n");
    logicTable("1\tKeep\n");
    CScriptSystem::SharedManager()->Init();
    lua_State* first = CScriptSystem::LuaState();
    ASSERT_TRUE(CScriptSystem::SharedManager()->DoString("Global = nil; survivor = 'yes'"));
    CScriptSystem::purgeShared();
    EXPECT_EQ(CScriptSystem::Existing(), nullptr);
    CScriptSystem::SharedManager()->Init();
    EXPECT_EQ(CScriptSystem::LuaState(), first);
    EXPECT_EQ(global("survivor"), "yes");
    EXPECT_EQ(global("runs"), "2");
    ASSERT_TRUE(CScriptSystem::SharedManager()->DoString("t = type(Global)"));
    EXPECT_EQ(global("t"), "table");
}

// The error log keeps copies in order and answers null outside its range.
TEST(LuaErrorLog, KeepsCopiesInOrder) {
    auto* log = CLuaErrorManager::getInstance();
    log->ClearErrorLog();
    std::string text = "first";
    log->AddErrorLog(text.c_str());
    text = "changed";
    log->AddErrorLog(nullptr);
    EXPECT_EQ(log->GetNum(), 2);
    EXPECT_STREQ(log->GetLog(0), "first");
    EXPECT_STREQ(log->GetLog(1), "");
    EXPECT_EQ(log->GetLog(2), nullptr);
    EXPECT_EQ(log->GetLog(-1), nullptr);
    log->ClearErrorLog();
}

// A text handed out by GetLog must stay where it is while later errors are
// added: a growing list must not move the (short, inline-stored) texts.
TEST(LuaErrorLog, TextsStayValidWhileTheLogGrows) {
    auto* log = CLuaErrorManager::getInstance();
    log->ClearErrorLog();
    log->AddErrorLog("short");
    const char* first = log->GetLog(0);
    for (int i = 0; i < 1000; ++i) log->AddErrorLog("more");
    EXPECT_EQ(log->GetLog(0), first);
    EXPECT_STREQ(first, "short");
    log->ClearErrorLog();
}

}  // namespace
