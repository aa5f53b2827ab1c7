// Script functions through the descriptor entry against bare Lua C functions
// doing the same checks and pushes by hand: a call with two numbers, and a
// call returning a row of 45 values. Goal: the entry costs at most 1.5 times
// the bare function. Each benchmark runs a Lua loop of n calls, n a decade
// apart, so the per-call cost is the fitted slope.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/script/lua_api.h"
#include "engine/script/lua_runtime.h"
#include "engine/script/script_fn.h"
#include "lua_loop.h"

namespace {

int addImpl(eng::ScriptCall& c) {
    c.pushInt(c.i32(2) + c.i32(3));
    return 1;
}

int rowImpl(eng::ScriptCall& c) {
    for (int i = 0; i < 45; ++i) c.pushInt(i);
    return 45;
}

const eng::ScriptFn kFns[] = {
    {"Bench", "Add", "CBench", "Add", "Tnn", addImpl},
    {"Bench", "Row", "CBench", "Row", "T", rowImpl},
};

int toInt(lua_State* L, int pos) { return static_cast<int>(lua_tonumber(L, pos)); }

int bareAdd(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "Bench", 0, &err)) return luaL_error(L, "%s", "Param 1");
    if (!tolua_isnumber(L, 2, 0, &err)) return luaL_error(L, "%s", "Param 2");
    if (!tolua_isnumber(L, 3, 0, &err)) return luaL_error(L, "%s", "Param 3");
    lua_pushnumber(L, toInt(L, 2) + toInt(L, 3));
    return 1;
}

int bareRow(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "Bench", 0, &err)) return luaL_error(L, "%s", "Param 1");
    lua_checkstack(L, 45);
    for (int i = 0; i < 45; ++i) lua_pushnumber(L, i);
    return 45;
}

std::unique_ptr<eng::LuaRuntime> makeRuntime() {
    return bench::tableRuntime("Bench", kFns, sizeof kFns / sizeof kFns[0],
                               {{"BareAdd", bareAdd}, {"BareRow", bareRow}});
}

void runLoop(benchmark::State& state, const char* call) {
    auto rt = makeRuntime();
    bench::runLuaLoop(state, *rt, call);
}

void TwoNumbers_Entry(benchmark::State& s) { runLoop(s, "s = s + Bench:Add(i, 2)"); }
void TwoNumbers_Bare(benchmark::State& s) { runLoop(s, "s = s + Bench:BareAdd(i, 2)"); }
void Row45_Entry(benchmark::State& s) { runLoop(s, "s = s + select(45, Bench:Row())"); }
void Row45_Bare(benchmark::State& s) { runLoop(s, "s = s + select(45, Bench:BareRow())"); }

BENCHMARK(TwoNumbers_Bare)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(TwoNumbers_Entry)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(Row45_Bare)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(Row45_Entry)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

}  // namespace
