// What the script benchmarks share: an interpreter with one class table of
// descriptor functions and bare C functions, and the timing loops: one
// compiled chunk run per iteration, or one calling a script function
// `range(0)` times per iteration, the sum kept alive.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "engine/script/lua_api.h"
#include "engine/script/lua_runtime.h"
#include "engine/script/script_fn.h"

namespace bench {

using BareFunction = std::pair<const char*, lua_CFunction>;

// An interpreter whose class table `table` holds the descriptors' functions
// and the bare ones under their names.
inline std::unique_ptr<eng::LuaRuntime> tableRuntime(const char* table, const eng::ScriptFn* fns, std::size_t count,
                                                     std::initializer_list<BareFunction> bare) {
    auto rt = eng::LuaRuntime::create({});
    lua_State* L = rt->state();
    tolua_open(L);
    tolua_usertype(L, table);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, table, table, "", nullptr);
    tolua_beginmodule(L, table);
    eng::addScriptFns(L, fns, count);
    for (const BareFunction& f : bare) tolua_function(L, f.first, f.second);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return rt;
}

// Bare functions as methods of the usertype `type` (registered already):
// called with the colon they pay the usertype library's method lookup, as
// the rows beside them do.
inline void addBareMethods(lua_State* L, const char* type, std::initializer_list<BareFunction> bare) {
    luaL_getmetatable(L, type);
    for (const BareFunction& f : bare) {
        lua_pushstring(L, f.first);
        lua_pushcfunction(L, f.second);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}


// Runs the chunk `src` once per iteration, `range(0)` its argument and its
// number result kept alive.
inline void runLuaChunk(benchmark::State& state, eng::LuaRuntime& rt, const std::string& src) {
    lua_State* L = rt.state();
    if (luaL_loadstring(L, src.c_str()) != 0) {
        state.SkipWithError(lua_tostring(L, -1));
        return;
    }
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        lua_pushnumber(L, static_cast<lua_Number>(state.range(0)));
        if (lua_pcall(L, 1, 1, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

inline void runLuaLoop(benchmark::State& state, eng::LuaRuntime& rt, const char* call) {
    runLuaChunk(state, rt, "local n = ... local s = 0 for i = 1, n do " + std::string(call) + " end return s");
}

}  // namespace bench
