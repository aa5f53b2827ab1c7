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
    struct Case {
        const char* source;
        const char* fragment;
    };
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

// The call path reaches the function a global names however the globals
// are set up: a plain global, one only an __index provides, a global that is
// no function (a worded error), and the same after the globals lose their
// metatable again.
TEST(LuaRuntime, CallGlobalFindsTheFunctionWithOrWithoutGlobalsMetatable) {
    Recorder rec;
    auto rt = eng::LuaRuntime::create(rec.hooks());
    ASSERT_EQ(rt->runString("function Plain(a) seen = 'plain:' .. a end\n"
                            "NotAFunction = {}"),
              0);
    eng::testing::BoxCapture boxes;
    const char* const noMeta = "setmetatable(_G, nil)";
    const char* const provider =
        "setmetatable(_G, { __index = function(_, k) return function(a) rawset(_G, 'seen', k .. ':' .. a) end end })";
    struct Case {
        const char* setup;
        const char* name;
        const char* seen;   // the handler's mark, or null when the call fails
        const char* error;  // a part of the error text when it fails
    };
    const Case cases[] = {
        {noMeta, "Plain", "plain:x", nullptr},
        {noMeta, "NotAFunction", nullptr, "attempt to call global 'NotAFunction' (a table value)"},
        {noMeta, "Missing", nullptr, "attempt to call global 'Missing' (a nil value)"},
        {provider, "Plain", "plain:x", nullptr},
        {provider, "Provided", "Provided:x", nullptr},
        {provider, "NotAFunction", nullptr, "attempt to call global 'NotAFunction' (a table value)"},
        {noMeta, "Provided", nullptr, "attempt to call global 'Provided' (a nil value)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setup) + " / " + c.name);
        ASSERT_EQ(rt->runString(c.setup), 0);
        ASSERT_EQ(rt->runString("rawset(_G, 'seen', nil)"), 0);
        rec.errors.clear();
        const int rc = rt->callGlobal(c.name, {"x"});
        if (c.seen) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(global(rt->state(), "seen"), c.seen);
            EXPECT_TRUE(rec.errors.empty());
        } else {
            EXPECT_NE(rc, 0);
            ASSERT_EQ(rec.errors.size(), 1u);
            EXPECT_NE(rec.errors[0].find(c.error), std::string::npos) << rec.errors[0];
        }
        EXPECT_EQ(lua_gettop(rt->state()), 0);
    }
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

namespace {

// A resource folder with a few script files, installed as the resource root
// for the test's life.
struct ScriptFolder {
    ScriptFolder() {
        char tmpl[] = "/tmp/luasafe_XXXXXX";
        dir = mkdtemp(tmpl) ? tmpl : "";
        eng::FileAccess::makeDirs(dir + "/lib");
        put("lib/good.lua", "return { answer = 42 }");
        put("lib/binary.lua", std::string("\033LuaQ\0\1\4\10\4\10\0", 12) + "\377\377\377\377");
        put("plain.lua", "ran_plain = (ran_plain or 0) + 1; return 7");
        eng::FileAccess::shared().setResourceRoot(dir);
    }
    ~ScriptFolder() {
        eng::FileAccess::shared().setResourceRoot("");
        std::system(("rm -rf " + dir).c_str());
    }
    void put(const std::string& name, const std::string& text) {
        eng::FileAccess::writeFile(dir + "/" + name, text.data(), text.size());
    }
    std::string dir;
};

}  // namespace

// Guards against scripts reaching the process, the file system or the
// debug library: only the listed parts of os and debug stay, io is absent,
// and the loaders of search paths and native modules are gone.
TEST(LuaSandbox, ScriptsSeeNoProcessFileOrDebugAccess) {
    Recorder rec;
    auto rt = eng::LuaRuntime::create(rec.hooks());
    const char* absent[] = {"io",
                            "os.execute",
                            "os.exit",
                            "os.getenv",
                            "os.remove",
                            "os.rename",
                            "os.tmpname",
                            "os.setlocale",
                            "debug.getinfo",
                            "debug.sethook",
                            "newproxy",
                            "debug.getregistry",
                            "debug.setupvalue",
                            "package.loadlib",
                            "package.loaders[3]",
                            "package.loaders[4]"};
    for (const char* name : absent) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rt->runString((std::string("assert(") + name + " == nil)").c_str()), 0);
    }
    const char* present[] = {"os.time()",
                             "os.clock()",
                             "os.date('%Y')",
                             "debug.traceback('x')",
                             "string.rep('a', 2)",
                             "table.concat({1, 2})",
                             "math.floor(1.5)",
                             "require",
                             "pcall"};
    for (const char* expr : present) {
        SCOPED_TRACE(expr);
        EXPECT_EQ(rt->runString((std::string("assert(") + expr + " ~= nil)").c_str()), 0);
    }
    EXPECT_EQ(rt->runString("assert(package.path == '' and package.cpath == '')"), 0);
    EXPECT_TRUE(rec.errors.empty()) << rec.errors.front();
}

// Guards against precompiled chunks, whose loader trusts its bytes, coming
// in through any door: each is refused with a script error and the state
// stays usable.
TEST(LuaSandbox, PrecompiledChunksAreRefusedEverywhere) {
    ScriptFolder folder;
    Recorder rec;
    auto rt = eng::LuaRuntime::create(rec.hooks());
    eng::testing::BoxCapture boxes;
    ASSERT_EQ(rt->runString("dumped = string.dump(function() return 1 end)"), 0);
    struct Case {
        const char* source;
    };
    const Case returning[] = {
        {"local f, e = loadstring(dumped); assert(f == nil and e:find('precompiled chunks are refused'))"},
        {"local done = false; local f, e = load(function() if done then return nil end done = true; return dumped end)"
         "; assert(f == nil and e:find('precompiled chunks are refused'))"},
        {"local f, e = loadfile('lib/binary.lua'); assert(f == nil and e:find('lib/binary.lua: precompiled'))"},
    };
    for (const Case& c : returning) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(rt->runString(c.source), 0) << (rec.errors.empty() ? "" : rec.errors.back());
    }
    const char* raising[] = {"dofile('lib/binary.lua')", "require('lib.binary')"};
    for (const char* source : raising) {
        SCOPED_TRACE(source);
        rec.errors.clear();
        EXPECT_NE(rt->runString(source), 0);
        ASSERT_EQ(rec.errors.size(), 1u);
        EXPECT_NE(rec.errors[0].find("precompiled chunks are refused"), std::string::npos) << rec.errors[0];
    }
    const std::string chunk = std::string("\033LuaQ\0\1\4", 8);
    boxes.clear();
    EXPECT_NE(rt->doBuffer(chunk.data(), chunk.size(), "Patched"), 0);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Patched: precompiled chunks are refused, scripts load as text only");
    EXPECT_NE(rt->runString(chunk.c_str()), 0);
    // Text still loads through every door.
    EXPECT_EQ(rt->runString("assert(loadstring('return 1')() == 1); assert(dofile('plain.lua') == 7)"
                            "; assert(loadfile('plain.lua')() == 7); assert(require('lib.good').answer == 42)"),
              0);
}

// Guards against a script naming a file outside the resource tree: absolute
// names and ".." raise a script error through every door; missing resource
// files are ordinary failures.
TEST(LuaSandbox, FileNamesStayInsideTheResources) {
    ScriptFolder folder;
    folder.put("secret.lua", "leaked = true");
    Recorder rec;
    auto rt = eng::LuaRuntime::create(rec.hooks());
    eng::testing::BoxCapture boxes;
    const std::string abs = folder.dir + "/secret.lua";
    const std::string sources[] = {
        "dofile('" + abs + "')",          "loadfile('" + abs + "')",
        "dofile('lib/../secret.lua')",    "loadfile('..')",
        "require('/etc/passwd')",         "require('..secret')",
        "require('lib\\\\..\\\\secret')", "dofile('plain.lua\\0/../x')",
    };
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        rec.errors.clear();
        EXPECT_NE(rt->runString(source.c_str()), 0);
        ASSERT_EQ(rec.errors.size(), 1u);
        EXPECT_NE(rec.errors[0].find("is outside the resources"), std::string::npos) << rec.errors[0];
    }
    EXPECT_EQ(rt->runString("assert(leaked == nil)"), 0);
    EXPECT_EQ(rt->runString("local f, e = loadfile('absent.lua'); assert(f == nil and e:find('absent.lua'))"), 0);
    for (const char* name : {"a", "a/b.lua", "a.b..c", "x/..y/z"}) EXPECT_TRUE(eng::isResourceName(name)) << name;
    for (const char* name : {"/a", "\\a", "..", "a/..", "../a", "a\\..\\b"})
        EXPECT_FALSE(eng::isResourceName(name)) << name;
}

// Guards against a runaway script hanging the game: a call past its
// instruction limit ends with a script error, whether it loops plainly,
// catches the error to go on, or loops in a coroutine; the next call runs
// with a fresh count, and a call within the limit is untouched.
TEST(LuaSandbox, RunawayCallsAreStoppedAndTheStateGoesOn) {
    Recorder rec;
    eng::LuaHooks hooks = rec.hooks();
    hooks.instructionLimit = 2000000;
    auto rt = eng::LuaRuntime::create(hooks);
    EXPECT_EQ(rt->instructionLimit(), 2000000);
    eng::testing::BoxCapture boxes;
    ASSERT_EQ(rt->runString("function Spin() while true do end end"), 0);
    const char* runaways[] = {
        "while true do end",
        "while true do pcall(Spin) end",
        "for i = 1, 100 do pcall(function() while true do pcall(Spin) end end) end",
        "local co = coroutine.wrap(Spin); co()",
        "local co = coroutine.create(Spin); while true do coroutine.resume(co) end",
        "xpcall(Spin, function() while true do end end); while true do end",
        "xpcall(Spin, function(e) return e end)",
    };
    for (const char* source : runaways) {
        SCOPED_TRACE(source);
        rec.errors.clear();
        EXPECT_NE(rt->runString(source), 0);
        ASSERT_FALSE(rec.errors.empty());
        EXPECT_NE(rec.errors.back().find("script stopped: it ran past its limit of 2 million instructions"),
                  std::string::npos)
            << rec.errors.back();
        EXPECT_EQ(lua_gettop(rt->state()), 0);
        // Each call counts afresh: work well under the limit runs.
        EXPECT_EQ(rt->runString("local n = 0; for i = 1, 100000 do n = n + i end; assert(n == 5000050000)"), 0);
    }
    rec.errors.clear();
    EXPECT_NE(rt->callGlobal("Spin", {}), 0);
    EXPECT_EQ(rec.errors.size(), 1u);
    const std::string endless = "while true do end";
    EXPECT_NE(rt->doBuffer(endless.data(), endless.size(), "Endless"), 0);
    EXPECT_TRUE(boxes.has("Lua Error",
                          "[string \"Endless\"]:1: script stopped: it ran past its limit of 2 million "
                          "instructions in one call"));
    // A handler still sees ordinary errors.
    EXPECT_EQ(rt->runString("local ok, e = xpcall(function() error('x', 0) end, function(m) return m .. '!' end)"
                            "; assert(not ok and e == 'x!')"),
              0);
    // Many calls of moderate work each, adding up past the limit, all run.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(rt->runString("for i = 1, 100000 do end"), 0);
    rt->setInstructionLimit(0);
    EXPECT_EQ(rt->instructionLimit(), eng::kDefaultInstructionLimit);
}

// Guards against a script taking the machine's memory: past the limit an
// allocation fails, the call ends with Lua's memory error (logged once), what
// the call held is collected and the interpreter goes on.
TEST(LuaSandbox, MemoryPastTheLimitEndsTheCallAndTheStateGoesOn) {
    Recorder rec;
    eng::LuaHooks hooks = rec.hooks();
    hooks.memoryLimit = std::size_t(16) << 20;
    auto rt = eng::LuaRuntime::create(hooks);
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->memoryLimit(), std::size_t(16) << 20);
    eng::testing::BoxCapture boxes;
    const char* hogs[] = {
        "local s = 'x'; for i = 1, 34 do s = s .. s end",
        "local t = {}; for i = 1, 1e9 do t[i] = i end",
        "local t = {}; for i = 1, 1e9 do t[#t + 1] = {} end",
        "local s = 'x'; for i = 1, 100 do pcall(function() s = s .. s end) end; s = s .. s",
        "string.rep('ab', 1e9)",
    };
    for (const char* source : hogs) {
        SCOPED_TRACE(source);
        rec.errors.clear();
        eng::testing::LogCapture log;
        EXPECT_NE(rt->runString(source), 0);
        ASSERT_EQ(rec.errors.size(), 1u);
        EXPECT_NE(rec.errors[0].find("not enough memory"), std::string::npos) << rec.errors[0];
        EXPECT_LE(rt->memoryInUse(), rt->memoryLimit());
        int refusals = 0;
        for (const std::string& line : log.lines()) refusals += line.find("script memory:") != std::string::npos;
        EXPECT_EQ(refusals, 1);
        rt->collectMemory();
        EXPECT_LT(rt->memoryInUse(), std::size_t(4) << 20);
        EXPECT_EQ(rt->runString("local s = string.rep('y', 1000000); assert(#s == 1000000)"), 0);
        EXPECT_EQ(lua_gettop(rt->state()), 0);
    }
    // The default stands without a setting.
    Recorder plain;
    auto other = eng::LuaRuntime::create(plain.hooks());
    EXPECT_EQ(other->memoryLimit(), eng::kDefaultMemoryLimit);
}

// The watchdog counts in steps, and its count runs on from call to call:
// whatever earlier calls left of a step, a call within its limit is never
// stopped, and one well past it always is.
TEST(LuaSandbox, InstructionLimitHoldsWhateverEarlierCallsLeft) {
    Recorder rec;
    eng::LuaHooks hooks = rec.hooks();
    hooks.instructionLimit = 45000;
    auto rt = eng::LuaRuntime::create(hooks);
    eng::testing::BoxCapture boxes;
    // An empty numeric loop runs about one instruction per round.
    ASSERT_EQ(rt->runString("function Loop(n) for i = 1, tonumber(n) do end end"), 0);
    for (int before = 0; before < 10000; before += 613) {
        SCOPED_TRACE(before);
        rec.errors.clear();
        ASSERT_EQ(rt->callGlobal("Loop", {std::to_string(before)}), 0);
        EXPECT_EQ(rt->callGlobal("Loop", {"41000"}), 0);
        EXPECT_TRUE(rec.errors.empty());
        ASSERT_EQ(rt->callGlobal("Loop", {std::to_string(before)}), 0);
        EXPECT_NE(rt->callGlobal("Loop", {"70000"}), 0);
        ASSERT_EQ(rec.errors.size(), 1u);
        EXPECT_NE(rec.errors[0].find("ran past its limit of 45000 instructions"), std::string::npos);
    }
}
