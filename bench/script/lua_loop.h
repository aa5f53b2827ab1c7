// The timing loop the script benchmarks share: one compiled chunk calling a
// script function `range(0)` times per iteration, the sum kept alive.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "engine/script/lua_api.h"
#include "engine/script/lua_runtime.h"

namespace bench {

inline void runLuaLoop(benchmark::State& state, eng::LuaRuntime& rt, const char* call) {
    lua_State* L = rt.state();
    const std::string src = "local n = ... local s = 0 for i = 1, n do " + std::string(call) + " end return s";
    luaL_loadstring(L, src.c_str());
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

}  // namespace bench
