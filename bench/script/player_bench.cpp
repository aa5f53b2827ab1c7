// Two player-data script functions against bare Lua C functions that check
// the same arguments and push the same results by hand: a friend found by
// its id text (eight results) through GetFriendInfoByGuid, and an attribute
// through GetPlayerData. Goal: at most 1.5 times the bare function. Each
// benchmark runs a Lua loop of n calls, n a decade apart; the per-call cost is
// the fitted slope.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/script/lua_api.h"
#include "engine/script/lua_runtime.h"
#include "engine/script/script_fn.h"
#include "lua_loop.h"
#include "player/player_data.h"
#include "script/player_functions.h"

namespace {

const char* const kFriendId = "9007199254740993";

int bareFriend(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "Global", 0, &err)) return luaL_error(L, "%s", "Param 1");
    if (!tolua_isstring(L, 2, 0, &err)) return luaL_error(L, "%s", "Param 2");
    const auto id = static_cast<std::int64_t>(eng::textToId64(lua_tostring(L, 2)));
    const FriendData* f = CPlayerData::SharedData()->GetFriendDataByGuid(id);
    if (!f) return 0;
    lua_checkstack(L, 8);
    const std::string text = eng::id64ToText(static_cast<std::uint64_t>(f->id));
    lua_pushstring(L, text.c_str());
    lua_pushstring(L, f->name.c_str());
    for (int i : {2, 0, 1, 3, 4, 5}) lua_pushnumber(L, f->values[i]);
    return 8;
}

int bareAttribute(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "Global", 0, &err)) return luaL_error(L, "%s", "Param 1");
    if (!tolua_isnumber(L, 2, 0, &err)) return luaL_error(L, "%s", "Param 2");
    lua_pushnumber(L, CPlayerData::SharedData()->GetPlayerData(static_cast<int>(lua_tonumber(L, 2))));
    return 1;
}

std::unique_ptr<eng::LuaRuntime> makeRuntime() {
    static bool filled = false;
    if (!filled) {
        CPlayerData* p = CPlayerData::SharedData();
        // The friend looked up is the last of twenty.
        for (int i = 0; i < 20; ++i)
            p->PushFriendData(
                FriendData{static_cast<std::int64_t>(eng::textToId64(kFriendId)) - 19 + i, "Ann", {1, 2, 3, 4, 5, 6}});
        p->SetPlayerData(3, 42);
        filled = true;
    }
    return bench::tableRuntime("Global", script::playerFunctions().data(), script::playerFunctions().size(),
                               {{"BareFriend", bareFriend}, {"BareAttribute", bareAttribute}});
}

void runLoop(benchmark::State& state, const char* call) {
    auto rt = makeRuntime();
    bench::runLuaLoop(state, *rt, call);
}

void Friend_Bare(benchmark::State& s) { runLoop(s, "s = s + select(8, Global:BareFriend('9007199254740993'))"); }
void Friend_GetFriendInfoByGuid(benchmark::State& s) {
    runLoop(s, "s = s + select(8, Global:GetFriendInfoByGuid('9007199254740993'))");
}
void Attribute_Bare(benchmark::State& s) { runLoop(s, "s = s + Global:BareAttribute(3)"); }
void Attribute_GetPlayerData(benchmark::State& s) { runLoop(s, "s = s + Global:GetPlayerData(3)"); }

}  // namespace

BENCHMARK(Friend_Bare)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(Friend_GetFriendInfoByGuid)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(Attribute_Bare)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(Attribute_GetPlayerData)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
