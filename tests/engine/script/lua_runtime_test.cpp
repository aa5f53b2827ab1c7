#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/data/file_access.h"
#include "engine/script/lua_api.h"
#include "engine/script/lua_runtime.h"
#include "engine/testing/captures.h"

namespace {

struct Recorder {
    std::vector<std::string> errors;
    std::vector<std::string> order;
    eng::LuaHooks hooks() {
        eng::LuaHooks h;
        h.engineExOpen = [this](lua_State*) { order.push_back("engineEx"); };
        h.uiOpen = [this](lua_State*) { order.push_back("ui"); };
        h.onError = [this](const char* t) { errors.push_back(t); };
        return h;
    }
};

std::string global(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    std::string v = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<nil>";
    lua_pop(L, 1);
    return v;
}

// The binding hooks must run once each, engine extension before UI, and the
// standard libraries must be open for scripts.
TEST(LuaRuntime, CreateRunsHooksInOrderWithStandardLibraries) {
    Recorder rec;
    auto rt = eng::LuaRuntime::create(rec.hooks());
    ASSERT_TRUE(rt);
    EXPECT_EQ(rec.order, (std::vector<std::string>{"engineEx", "ui"}));
    EXPECT_EQ(rt->runString("x = string.format('%d', math.max(1, 2)) .. type(table.insert)"), 0);
    EXPECT_EQ(global(rt->state(), "x"), "2function");
    EXPECT_EQ(lua_gettop(rt->state()), 0);
}

// Failed source strings reach the error log, the engine log and a "Lua Error"
// box, and leave the interpreter usable with a balanced stack.
TEST(LuaRuntime, RunStringFailuresAreReportedAndCounted) {
    struct Case { const char* source; const char* fragment; };
    const Case cases[] = {
        {"x = = 1", "unexpected symbol"},
        {"undefined_function()", "attempt to call global 'undefined_function'"},
        {"error({})", "(error object is not a string)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Recorder rec;
        auto rt = eng::LuaRuntime::create(rec.hooks());
        eng::testing::BoxCapture boxes;
        eng::testing::LogCapture log;
        EXPECT_NE(rt->runString(c.source), 0);
        ASSERT_EQ(rec.errors.size(), 1u);
        EXPECT_NE(rec.errors[0].find(c.fragment), std::string::npos) << rec.errors[0];
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.boxes()[0].title, "Lua Error");
        EXPECT_EQ(boxes.boxes()[0].text, rec.errors[0]);
        EXPECT_TRUE(log.contains("Lua Error"));
        EXPECT_EQ(lua_gettop(rt->state()), 0);
        EXPECT_EQ(rt->runString("ok = 1"), 0);
    }
}

// A failing buffer (a script file) shows the box but is not counted in the
// error log; its chunk name appears in the message.
TEST(LuaRuntime, DoBufferFailureShowsBoxOnly) {
    Recorder rec;
    auto rt = eng::LuaRuntime::create(rec.hooks());
    eng::testing::BoxCapture boxes;
    const std::string bad = "function f(\n";
    EXPECT_NE(rt->doBuffer(bad.data(), bad.size(), "Login"), 0);
    EXPECT_TRUE(rec.errors.empty());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "Lua Error");
    EXPECT_NE(boxes.boxes()[0].text.find("Login"), std::string::npos);
    // Only `length` bytes are read: the tail after it is not part of the chunk.
    const std::string good = "y = 5 garbage";
    EXPECT_EQ(rt->doBuffer(good.data(), 5, "Good"), 0);
    EXPECT_EQ(global(rt->state(), "y"), "5");
}

// Arguments travel on the Lua stack: quotes and parentheses in a text can
// never turn into code.
TEST(LuaRuntime, CallGlobalPassesTextsVerbatim) {
    Recorder rec;
    auto rt = eng::LuaRuntime::create(rec.hooks());
    ASSERT_EQ(rt->runString("function Win_OnEvent(a, b) got = a .. '|' .. b; n = select('#', a, b) end"), 0);
    const std::string hostile = "x\") ; injected = true --";
    EXPECT_EQ(rt->callGlobal("Win_OnEvent", {hostile, ""}), 0);
    EXPECT_EQ(global(rt->state(), "got"), hostile + "|");
    EXPECT_EQ(global(rt->state(), "injected"), "<nil>");

    eng::testing::BoxCapture boxes;
    EXPECT_NE(rt->callGlobal("Missing_OnEvent", {}), 0);
    EXPECT_EQ(rec.errors.size(), 1u);
    EXPECT_NE(rec.errors[0].find("Missing_OnEvent"), std::string::npos);
    EXPECT_NE(rt->callGlobal("Win_OnEvent", {}), 0);  // concatenating nil fails inside
    EXPECT_EQ(rec.errors.size(), 2u);
    EXPECT_EQ(lua_gettop(rt->state()), 0);
}

// A script that guards its globals with an erroring __index (a common
// "strict" idiom) must not turn the look-up of a missing function into an
// unprotected error, which would end the process.
TEST(LuaRuntime, CallGlobalLookUpIsProtected) {
    Recorder rec;
    auto rt = eng::LuaRuntime::create(rec.hooks());
    ASSERT_EQ(rt->runString("function Known(a) seen = a end\n"
                            "setmetatable(_G, { __index = function(_, k) error('undefined global ' .. k) end })"),
              0);
    eng::testing::BoxCapture boxes;
    EXPECT_NE(rt->callGlobal("Missing_OnEvent", {"x"}), 0);
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_NE(rec.errors[0].find("undefined global Missing_OnEvent"), std::string::npos);
    EXPECT_EQ(lua_gettop(rt->state()), 0);
    // The interpreter stays usable and a defined function is still reached.
    EXPECT_EQ(rt->callGlobal("Known", {"y"}), 0);
    EXPECT_EQ(rt->runString("assert(rawget(_G, 'seen') == 'y')"), 0);
}

// `require` finds modules through the file access (name + ".lua", dots as
// folders) and reports a missing one as a normal script error.
TEST(LuaRuntime, RequireReadsModulesThroughFileAccess) {
    char tmpl[] = "/tmp/luart_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    ASSERT_TRUE(eng::FileAccess::makeDirs(dir + "/lib"));
    const std::string mod = "return { answer = 42 }";
    ASSERT_TRUE(eng::FileAccess::writeFile(dir + "/lib/util.lua", mod.data(), mod.size()));
    eng::FileAccess::shared().setResourceRoot(dir);

    Recorder rec;
    auto rt = eng::LuaRuntime::create(rec.hooks());
    EXPECT_EQ(rt->runString("v = require('lib.util').answer"), 0);
    EXPECT_EQ(global(rt->state(), "v"), "42");
    eng::testing::BoxCapture boxes;
    EXPECT_NE(rt->runString("require 'lib.absent'"), 0);
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_NE(rec.errors[0].find("lib/absent.lua"), std::string::npos);
    eng::FileAccess::shared().setResourceRoot("");
    std::system(("rm -rf " + dir).c_str());
}

// A full collection frees unreachable script data.
TEST(LuaRuntime, CollectMemoryFreesGarbage) {
    Recorder rec;
    auto rt = eng::LuaRuntime::create(rec.hooks());
    rt->collectMemory();
    int before = lua_gc(rt->state(), LUA_GCCOUNT, 0);
    lua_gc(rt->state(), LUA_GCSTOP, 0);
    ASSERT_EQ(rt->runString("for i = 1, 20000 do local t = { i, tostring(i) } end"), 0);
    int grown = lua_gc(rt->state(), LUA_GCCOUNT, 0);
    lua_gc(rt->state(), LUA_GCRESTART, 0);
    rt->collectMemory();
    int after = lua_gc(rt->state(), LUA_GCCOUNT, 0);
    EXPECT_GT(grown, before + 100);
    EXPECT_LT(after, grown);
}

// The slot holds one interpreter for the process until purged.
TEST(ScriptEngineSlot, HoldsAndPurges) {
    eng::ScriptEngineSlot::purge();
    EXPECT_FALSE(eng::ScriptEngineSlot::has());
    eng::ScriptEngineSlot::set(eng::LuaRuntime::create({}));
    ASSERT_TRUE(eng::ScriptEngineSlot::has());
    EXPECT_EQ(eng::ScriptEngineSlot::current()->runString("a = 1"), 0);
    eng::ScriptEngineSlot::purge();
    EXPECT_EQ(eng::ScriptEngineSlot::current(), nullptr);
}

}  // namespace
