// A widget method and a Global function through the descriptor entry beside
// bare Lua C functions that check the same arguments and push the same
// values by hand: CUINode GetOpacity (usertype check, then the node guard)
// and GetInt32Bit (two numbers in, one out). Goal: the entry costs at most
// 1.5 times the bare function. Each benchmark runs a Lua loop of n calls, n a
// decade apart; the ratio lines at the end compare them size by size.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/base/object.h"
#include "engine/script/binding.h"
#include "engine/script/lua_api.h"
#include "engine/script/lua_runtime.h"
#include "engine/script/script_fn.h"
#include "bench/growth.h"
#include "lua_loop.h"
#include "script/system_functions.h"
#include "script/ui_functions.h"
#include "ui/interface/ui_interface_manager.h"
#include "ui/widgets/ui_node.h"

namespace {

int bareOpacity(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "CUINode", 0, &err)) return luaL_error(L, "%s", "Param 1");
    auto* n = static_cast<CUINode*>(static_cast<eng::Object*>(tolua_tousertype(L, 1, nullptr)));
    if (!n) return 0;
    if (!n->IsNodeInited()) n->InitNode(true);
    lua_pushnumber(L, n->getOpacity());
    return 1;
}

int bareBit(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "Global", 0, &err)) return luaL_error(L, "%s", "Param 1");
    if (!tolua_isnumber(L, 2, 0, &err) || !tolua_isnumber(L, 3, 0, &err)) return luaL_error(L, "%s", "Param");
    const auto value = static_cast<unsigned>(static_cast<long long>(lua_tonumber(L, 2)));
    const int bit = static_cast<int>(lua_tonumber(L, 3));
    lua_pushnumber(L, bit >= 0 && bit < 32 && ((value >> bit) & 1u) ? 1 : 0);
    return 1;
}

// An interpreter with the UI usertypes, the Global table's system functions
// and the bare ones (the opacity one a method of the node usertype, so both
// sides of that pair pay the same method lookup), and one touch area as the
// global "widget".
std::unique_ptr<eng::LuaRuntime> makeRuntime(eng::Ref<CUINode>& keep) {
    const auto& fns = script::systemFunctions();
    auto rt = bench::tableRuntime("Global", fns.data(), fns.size(), {{"BareBit", bareBit}});
    lua_State* L = rt->state();
    eng::openEngineBinding(L);
    script::openUITypes(L);
    bench::addBareMethods(L, "CUINode", {{"BareOpacity", bareOpacity}});
    keep = eng::Ref<CUINode>(CUICustom::create());
    keep->InitNode(true);
    eng::ScriptFn none{"", "", "", "", "X", nullptr};
    eng::ScriptCall call(L, &none, 0);
    call.pushObject(static_cast<eng::Object*>(keep.get()), "CUINode");
    lua_setglobal(L, "widget");
    return rt;
}

void runLoop(benchmark::State& state, const char* call) {
    eng::Ref<CUINode> keep;
    auto rt = makeRuntime(keep);
    bench::runLuaLoop(state, *rt, call);
    eng::closeEngineBinding(rt->state());
}

void BM_OpacityBare(benchmark::State& s) { runLoop(s, "s = s + widget:BareOpacity()"); }
void BM_GetOpacity(benchmark::State& s) { runLoop(s, "s = s + widget:GetOpacity()"); }
void BM_BitBare(benchmark::State& s) { runLoop(s, "s = s + Global:BareBit(i, 3)"); }
void BM_GetInt32Bit(benchmark::State& s) { runLoop(s, "s = s + Global:GetInt32Bit(i, 3)"); }

}  // namespace

BENCHMARK(BM_OpacityBare)->RangeMultiplier(10)->Range(100, 10000);
BENCHMARK(BM_GetOpacity)->RangeMultiplier(10)->Range(100, 10000);
BENCHMARK(BM_BitBare)->RangeMultiplier(10)->Range(100, 10000);
BENCHMARK(BM_GetInt32Bit)->RangeMultiplier(10)->Range(100, 10000);

GROWTH_MAIN({{"BM_GetOpacity", "BM_OpacityBare"}, {"BM_GetInt32Bit", "BM_BitBare"}})
