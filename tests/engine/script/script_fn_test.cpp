/*
 * Checks the layer through which scripts call native functions, by registering a made-up class,
 * Probe, whose functions read arguments and push them back in known ways. The fixture builds a
 * fresh interpreter for each test, registers Probe in it and collects reported errors. Most tests
 * then hand a Lua expression to a helper that runs it under pcall and flattens the outcome to one
 * string, so results and error texts compare directly. The last two tests leave Probe aside and
 * use the engine's own node bindings and usertypes, including nodes that native code frees while a
 * script still holds them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/testing/captures.h"
#include "engine/stage/engine.h"
#include "engine/scene/node.h"
#include "engine/script/binding.h"
#include "engine/script/lua_api.h"
#include "engine/script/lua_runtime.h"
#include "engine/script/script_fn.h"

namespace {

using eng::ScriptCall;
using eng::ScriptFn;

// A probe class table whose functions expose the read and push layer.
int probeInt(ScriptCall& c) {
    // Position 2 is the first written argument, because Probe:Int(7) passes Probe itself as
    // position 1.
    c.pushInt(c.i32(2));
    return 1;
}
int probeUnsigned(ScriptCall& c) {
    c.pushUnsigned(c.u32(2));
    return 1;
}
int probeText(ScriptCall& c) {
    // The text is null when the script passes an explicit nil, so it must be tested before it is
    // joined to a std::string.
    const char* t = c.text(2);
    c.pushText(t ? std::string("<") + t + ">" : std::string("none"));
    return 1;
}
int probeBool(ScriptCall& c) {
    c.pushBool(c.boolean(2));
    return 1;
}
int probeOptional(ScriptCall& c) {
    // given(3) is also false for an argument of the wrong type: Probe:Optional(1, 'x') yields 99
    // and raises no error.
    c.pushInt(c.given(3) ? c.i32(3) : 99);
    return 1;
}
int probeList(ScriptCall& c) {
    std::string joined;
    // Reading ends at the first argument that is neither string nor number, so ('a', 2, {}, 'c')
    // joins to "a;2;" and 'c' is not reached.
    for (const std::string& t : c.texts(2, 10)) joined += t + ";";
    c.pushText(joined);
    return 1;
}
int probeId(ScriptCall& c) {
    // Adding one shows that all 64 bits survive, which a Lua number, being a double, could not
    // carry: 18446744073709551614 goes in as text and comes back ending in 615. Text without
    // digits reads as 0 and gives 1.
    c.pushId64(c.id64(2) + 1);
    return 1;
}
int probeMany(ScriptCall& c) {
    const int n = c.i32(2);
    // The return value tells Lua how many stack slots are results, so it has to equal the number
    // of pushes made here.
    for (int i = 0; i < n; ++i) c.pushInt(i);
    return n;
}
int probeNotFound(ScriptCall& c) {
    // Holds a destructor-carrying local: the late error must not skip it.
    std::string name = c.text(2) ? c.text(2) : "";
    // The call comes back here instead of jumping out, so the function returns normally and name
    // is destroyed before the script sees the error.
    c.fail("Not Found UIInterface = %s", name.c_str());
    return 0;
}
int probeRequire(ScriptCall& c) {
    // Position 3 is needed only when position 2 is 1, which the fixed signature "Tn" cannot
    // express, so the function checks it itself. After a failed check it must return at once
    // without results.
    if (c.i32(2) == 1 && !c.require(3, 'n')) return 0;
    c.pushText("ok");
    return 1;
}
// Probe functions receive only a ScriptCall, so the nesting probe finds the runtime here. The
// pointer does not own it: the fixture sets it after creation and clears it before the runtime is
// destroyed.
eng::LuaRuntime* g_runtime = nullptr;
// The hook's global name is the text followed by the suffix, so 'Inner' runs Inner_OnShow. The
// result code goes back to the calling script, where non-zero means the hook failed.
int probeNest(ScriptCall& c) {
    // Native code calling back into a script while a script is running.
    const int rc = g_runtime->callHook(c.text(2), "_OnShow");
    c.pushInt(rc);
    return 1;
}
// For entries where only the argument check or the registration matters; returning 0 gives the
// script no values.
int probeNothing(ScriptCall&) { return 0; }

const char* const kProbe = "CProbeScriptFunction";
// The second column is the name scripts call, while the third and fourth appear in error texts:
// Probe:Node(5) is reported as CProbeScriptFunction::NodeArg. In the signature, T stands for the
// class itself at position 1, n, s and b for number, string and boolean, and u(...) for a
// usertype. What follows ? may be absent or of another type, and Free, marked X, accepts a call
// without the class.
const ScriptFn kProbeFns[] = {
    {"Probe", "Int", kProbe, "Int", "Tn", probeInt},
    {"Probe", "Unsigned", kProbe, "Unsigned", "Tn", probeUnsigned},
    {"Probe", "Text", kProbe, "Text", "Ts", probeText},
    {"Probe", "Bool", kProbe, "Bool", "Tb", probeBool},
    {"Probe", "Node", kProbe, "NodeArg", "Tu(Node)", probeNothing},
    {"Probe", "Optional", kProbe, "Optional", "Tn?n", probeOptional},
    {"Probe", "List", kProbe, "List", "T", probeList},
    {"Probe", "Id", kProbe, "Id", "Ts", probeId},
    {"Probe", "Many", kProbe, "Many", "Tn", probeMany},
    {"Probe", "NotFound", kProbe, "NotFound", "Ts", probeNotFound},
    {"Probe", "Require", kProbe, "Require", "Tn", probeRequire},
    {"Probe", "Nest", kProbe, "Nest", "Ts", probeNest},
    {"Probe", "Free", kProbe, "Free", "X", probeNothing},
    // The same name twice is one entry (the later one).
    {"Probe", "Twice", kProbe, "TwiceFirst", "T", probeNothing},
    {"Probe", "Twice", kProbe, "TwiceSecond", "Tn", probeNothing},
};

// The usertype must exist before the class is declared on it, and each beginmodule needs its
// endmodule, or tables stay on the stack. The functions are added while the Probe table is the
// open module, which is how they end up as Probe.Int and so on. One test calls this twice on the
// same state.
void registerProbe(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, "Probe");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "Probe", "Probe", "", nullptr);
    tolua_beginmodule(L, "Probe");
    eng::addScriptFns(L, kProbeFns);
    tolua_endmodule(L);
    tolua_endmodule(L);
}

eng::Engine::Options manualOptions() {
    eng::Engine::Options o;
    o.clock = std::make_unique<eng::ManualClock>();
    return o;
}

// Members are destroyed in reverse order, so the runtime goes first, while the error list its hook
// writes to and the engine still exist. Keep rt declared last.
struct ScriptFnTest : ::testing::Test {
    eng::Engine engine{manualOptions()};
    std::vector<std::string> errors;
    std::unique_ptr<eng::LuaRuntime> rt;
    void SetUp() override {
        eng::LuaHooks hooks;
        hooks.onError = [this](const char* t) { errors.push_back(t); };
        // The hooks are moved into the runtime, so the error callback has to be set before this
        // point.
        rt = eng::LuaRuntime::create(std::move(hooks));
        ASSERT_TRUE(rt);
        registerProbe(rt->state());
        g_runtime = rt.get();
    }
    void TearDown() override { g_runtime = nullptr; }
    lua_State* L() const { return rt->state(); }
    // Runs `expr` under pcall; "ok:<results joined by ,>" or "err:<message>",
    // the message without the chunk and line the interpreter puts in front
    // ("err?:" when they are missing).
    std::string eval(const std::string& expr) {
        // The inner pcall catches errors in the expression, so they come back as text and do not
        // reach the errors list. table.maxn is used because # is unreliable on a table with nil
        // holes; trailing nils are dropped, so a lone nil result reads "ok:". gsub also returns
        // its replacement count, and n == 1 proves that the chunk and line stood in front of the
        // message.
        const std::string src = "local r = {pcall(function() return " + expr +
                                " end)}\n"
                                "if not r[1] then local m, n = tostring(r[2]):gsub('^%[string \".-\"%]:%d+: ', '')\n"
                                "  out = (n == 1 and 'err:' or 'err?:') .. m return end\n"
                                "local s = {} for i = 2, table.maxn(r) do s[#s + 1] = tostring(r[i]) end\n"
                                "out = 'ok:' .. table.concat(s, ',')";
        // Fails only if the wrapper itself does, for instance when expr does not parse.
        if (rt->runString(src.c_str()) != 0) return "runString failed";
        lua_getglobal(L(), "out");
        std::string v = lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "<nil>";
        lua_pop(L(), 1);
        return v;
    }
};

// Each failing check names the binding class and method, the position and the
// type word; the chunk and line of the calling script come first.
TEST_F(ScriptFnTest, ArgumentErrorsNameTheTypeWord) {
    struct Case {
        const char* expr;
        const char* message;
    };
    // Positions count the receiver. Probe.Int(3), with a dot, puts 3 at position 1 and fails
    // there, while Probe:Int('x') passes position 1 and fails at 2. A missing argument fails even
    // for Text, which accepts an explicit nil. The Twice row shows that the later entry won, since
    // the first one's "T" would have let the call through.
    const Case cases[] = {
        {"Probe:Int('x')", "ToLua Error 'CProbeScriptFunction::Int' Param 2 is not Number."},
        {"Probe:Int()", "ToLua Error 'CProbeScriptFunction::Int' Param 2 is not Number."},
        {"Probe:Text({})", "ToLua Error 'CProbeScriptFunction::Text' Param 2 is not String."},
        {"Probe:Text()", "ToLua Error 'CProbeScriptFunction::Text' Param 2 is not String."},
        {"Probe:Bool(1)", "ToLua Error 'CProbeScriptFunction::Bool' Param 2 is not Bool."},
        {"Probe:Node(5)", "ToLua Error 'CProbeScriptFunction::NodeArg' Param 2 is not Node."},
        {"Probe.Int(3)", "ToLua Error 'CProbeScriptFunction::Int' Param 1 is not Probe."},
        {"Probe.Int(Node, 3)", "ToLua Error 'CProbeScriptFunction::Int' Param 1 is not Probe."},
        {"Probe:Optional('x', 'y')", "ToLua Error 'CProbeScriptFunction::Optional' Param 2 is not Number."},
        {"Probe:Twice()", "ToLua Error 'CProbeScriptFunction::TwiceSecond' Param 2 is not Number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        EXPECT_EQ(eval(c.expr), std::string("err:") + c.message);
    }
}

// What passes each check and how it reads.
TEST_F(ScriptFnTest, ConversionsAcrossTheBoundary) {
    struct Case {
        const char* expr;
        const char* result;
    };
    // Numbers lose their fraction toward zero (-7.9 gives -7), clamp to the 32-bit range (1e12
    // gives 2147483647) and turn NaN into 0. The unsigned read wraps instead, so -1 becomes
    // 4294967295. Surplus arguments are ignored.
    const Case cases[] = {
        {"Probe:Int('12')", "ok:12"},
        {"Probe:Int(7.9)", "ok:7"},
        {"Probe:Int(-7.9)", "ok:-7"},
        {"Probe:Int(1e12)", "ok:2147483647"},
        {"Probe:Int(-1e12)", "ok:-2147483648"},
        {"Probe:Int(0/0)", "ok:0"},
        {"Probe:Unsigned(-1)", "ok:4294967295"},
        {"Probe:Text(12)", "ok:<12>"},
        {"Probe:Text(nil)", "ok:none"},
        {"Probe:Bool(nil)", "ok:false"},
        {"Probe:Bool(true)", "ok:true"},
        {"Probe:Node(nil)", "ok:"},
        {"Probe:Optional(1)", "ok:99"},
        {"Probe:Optional(1, 5.5)", "ok:5"},
        {"Probe:Optional(1, 'x')", "ok:99"},
        {"Probe:List('a', nil, 'c')", "ok:a;"},
        {"Probe:List('a', 2, {}, 'c')", "ok:a;2;"},
        {"Probe:Id('18446744073709551614')", "ok:18446744073709551615"},
        {"Probe:Id('none')", "ok:1"},
        {"Probe:Int(3, 'extra', {})", "ok:3"},
        {"Probe.Free()", "ok:"},
        {"Probe:Require(0)", "ok:ok"},
        {"Probe:Require(1, 4)", "ok:ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        EXPECT_EQ(eval(c.expr), c.result);
    }
    // With 1 at position 2 the function asks for position 3 itself, and the wording matches that
    // of a signature check.
    EXPECT_NE(eval("Probe:Require(1)").find("ToLua Error 'CProbeScriptFunction::Require' Param 3 is not Number."),
              std::string::npos);
}

// Rows wider than the stack a C function is guaranteed: every push reserves.
TEST_F(ScriptFnTest, WideResultsReserveStack) {
    // Lua guarantees a C function 20 free slots, so both 45 and 300 need more. The values run from
    // 0, which makes the 300th result 299.
    EXPECT_EQ(eval("select('#', Probe:Many(45))"), "ok:45");
    EXPECT_EQ(eval("select('#', Probe:Many(300))"), "ok:300");
    EXPECT_EQ(eval("select(300, Probe:Many(300))"), "ok:299");
}

// A late error is cut to 127 characters and raised as plain text: the name's
// "%n" is never read as a directive.
TEST_F(ScriptFnTest, LateErrorIsCutAndNotFormatted) {
    // The directives come first so that they survive the cut; a second formatting pass over the
    // finished message would act on them.
    std::string name = "%n%s";
    while (name.size() < 200) name += 'x';
    lua_pushstring(L(), name.c_str());
    lua_setglobal(L(), "longName");
    const std::string got = eval("Probe:NotFound(longName)");
    const std::string prefix = "err:";
    ASSERT_EQ(got.compare(0, prefix.size(), prefix), 0) << got;
    const std::string message = got.substr(prefix.size());
    // The prefix text takes 24 characters, which leaves 103 of the name's 200. The chunk and line
    // that eval strips are not part of the 127.
    EXPECT_EQ(message.size(), 127u);
    EXPECT_EQ(message, ("Not Found UIInterface = " + name).substr(0, 127));
}

// Registering again sets the same closures; the names stay as they were.
TEST_F(ScriptFnTest, SecondRegistrationChangesNothing) {
    // Keys starting with "__" or "." are skipped because tolua keeps its own entries in the class
    // table. Sorting is needed since pairs has no fixed order.
    ASSERT_EQ(rt->runString("first = Probe.Int; names = {} for k, v in pairs(Probe) do"
                            " if type(v) == 'function' and k:sub(1, 2) ~= '__' and k:sub(1, 1) ~= '.' then"
                            " names[#names + 1] = k end end table.sort(names) before = table.concat(names, ' ')"),
              0);
    registerProbe(L());
    ASSERT_EQ(rt->runString("names = {} for k, v in pairs(Probe) do"
                            " if type(v) == 'function' and k:sub(1, 2) ~= '__' and k:sub(1, 1) ~= '.' then"
                            " names[#names + 1] = k end end table.sort(names) after = table.concat(names, ' ')"
                            " same = tostring(first == Probe.Int)"),
              0);
    // Fourteen names from fifteen table rows, because Twice is listed twice.
    EXPECT_EQ(eval("before"), "ok:Bool Free Id Int List Many Nest Node NotFound Optional Require Text Twice Unsigned");
    EXPECT_EQ(eval("after"), eval("before"));
    // Function equality in Lua is identity, so this fails if registering again creates a new
    // closure.
    EXPECT_EQ(eval("same"), "ok:true");
}

// An error in a hook that native code runs while a script is running is
// reported by the host; the outer script carries on.
TEST_F(ScriptFnTest, ErrorInNestedHookIsReported) {
    // Must be in place before the hook fails, so that the error box is captured.
    eng::testing::BoxCapture boxes;
    ASSERT_EQ(rt->runString("function Inner_OnShow() error('inner failed') end"
                            " rc = Probe:Nest('Inner') after = 'outer went on'"),
              0);
    EXPECT_EQ(eval("after"), "ok:outer went on");
    EXPECT_NE(eval("rc"), "ok:0");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("inner failed"), std::string::npos);
    EXPECT_TRUE(boxes.hasTitle("Lua Error"));
    EXPECT_EQ(lua_gettop(L()), 0);
}

// Node methods of the engine binding; a node native code freed reads as no
// node: its methods do nothing, and a new object at its address gets a new
// userdata.
TEST_F(ScriptFnTest, NodeMethodsAndFreedNodes) {
    // Each new node starts with a reference held by the test, which the release calls below give
    // up.
    auto* parent = new eng::Node();
    auto* child = new eng::Node();
    // Built outside any script call, just to reach pushObject; the table entry only fills the
    // constructor's second parameter.
    eng::ScriptCall push(L(), &kProbeFns[0]);
    push.pushObject(static_cast<eng::Object*>(parent), eng::usertype::kNode);
    lua_setglobal(L(), "parent");
    push.pushObject(static_cast<eng::Object*>(child), eng::usertype::kNode);
    lua_setglobal(L(), "child");
    // The tag is 12: childByTag(12.9) drops the fraction and finds the child. The == holds because
    // pushing the same object again yields the same userdata. The string '12' passes as a number.
    ASSERT_EQ(rt->runString("parent:addChild(child, 3, 12); child:setPosition('12', 7.5)"
                            " found = parent:childByTag(12.9) == child; x, y = child:getPosition()"),
              0);
    EXPECT_EQ(eval("found"), "ok:true");
    EXPECT_EQ(eval("x .. ',' .. y"), "ok:12,7.5");
    EXPECT_EQ(child->parent(), parent);
    EXPECT_EQ(eval("child:setPosition(1)"), "err:ToLua Error 'Node::setPosition' Param 3 is not Number.");
    // Detaching first gives up the parent's hold, so the release below drops the last reference.
    ASSERT_EQ(rt->runString("child:removeSelf()"), 0);
    EXPECT_EQ(parent->childCount(), 0u);

    child->release();  // freed while the script still holds it
    // The freed child is used both as receiver and as argument. As receiver it returns no values,
    // so gone is nil; as argument it counts as no node, so the parent gains no child.
    ASSERT_EQ(rt->runString("child:setPosition(1, 2); child:addChild(parent); gone = child:getPosition()"
                            " parent:addChild(child); kids = parent:childByTag(12)"),
              0);
    EXPECT_EQ(eval("tostring(gone) .. tostring(kids)"), "ok:nilnil");
    EXPECT_EQ(parent->childCount(), 0u);
    // The allocator may reuse the freed child's address, and a userdata looked up by address alone
    // would then bring the old one back.
    auto* again = new eng::Node();
    push.pushObject(static_cast<eng::Object*>(again), eng::usertype::kNode);
    lua_setglobal(L(), "again");
    EXPECT_EQ(eval("rawequal(again, child)"), "ok:false");
    again->release();
    parent->release();
    // Zero results, not one nil, which is why the count is tested.
    EXPECT_EQ(eval("select('#', parent:getPosition())"), "ok:0");
}

// The engine's usertypes with their bases: a layer passes as a node, a node
// does not pass as a layer.
TEST_F(ScriptFnTest, EngineUsertypesKeepTheirBases) {
    lua_State* s = L();
    tolua_Error err;
    auto* node = new eng::Node();
    // The type check reads the userdata's metatable and not the object, so a plain node can be
    // pushed under the Layer name.
    tolua_pushusertype(s, node, eng::usertype::kLayer);
    EXPECT_TRUE(tolua_isusertype(s, lua_gettop(s), eng::usertype::kNode, 0, &err));
    EXPECT_TRUE(tolua_isusertype(s, lua_gettop(s), eng::usertype::kObject, 0, &err));
    lua_pop(s, 1);
    eng::forgetScriptObject(s, node);
    const char* derived[][2] = {{"ItemMenu", "Layer"},
                                {"ProgressNode", "Node"},
                                {"InstantAction", "TimedAction"},
                                {"SplineMoveBy", "SplineMove"},
                                {"CatmullRomMove", "TimedAction"}};
    int n = 0;
    for (const auto& d : derived) {
        SCOPED_TRACE(d[0]);
        // tolua keeps one userdata per address, so each row is pushed with its own address. The
        // pointer serves only as a key and is not followed.
        tolua_pushusertype(s, &derived[n++], d[0]);
        EXPECT_TRUE(tolua_isusertype(s, lua_gettop(s), d[1], 0, &err));
        lua_pop(s, 1);
    }
    // The reverse direction: a value pushed as Node must fail as its derived type Layer and as the
    // unrelated Color3.
    tolua_pushusertype(s, &n, eng::usertype::kNode);
    EXPECT_FALSE(tolua_isusertype(s, lua_gettop(s), eng::usertype::kLayer, 0, &err));
    EXPECT_FALSE(tolua_isusertype(s, lua_gettop(s), eng::usertype::kColor3, 0, &err));
    lua_pop(s, 1);
    node->release();
}

}  // namespace
