// Two Combat functions through the descriptor entry against bare Lua C
// functions that check the same arguments, find the same record or object
// and push the same values by hand: GetRecordEffect (twelve results, the
// record found by queue, group, batch and entry) and GetObjectHP (one).
// Goal: the entry costs at most 1.5 times the bare function. Each benchmark
// runs a Lua loop of n calls, n a decade apart; the per-call cost is the
// fitted slope.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "combat/combat.h"
#include "combat/object.h"
#include "combat/skill_agent.h"
#include "engine/script/lua_api.h"
#include "engine/script/lua_runtime.h"
#include "engine/script/script_fn.h"
#include "lua_loop.h"
#include "script/combat_functions.h"

namespace {

using namespace battle;

constexpr int32_t kQueue = 68098;

// A local battle with its commanders and one recorded hit: queue kQueue,
// group 1, batch 0, entry 0, a buff whose slot 0 holds an hp effect.
combat* battleWithRecords() {
    static combat* b = [] {
        combat::s_type = COMBAT_PVE;
        combat* made = combat::instance();
        made->init();
        made->create_all_objects();
        auto effect = std::make_shared<record_effect>();
        effect->effect_kind = 1;
        effect->object_id = 2;
        effect->values = {-10, -10, 20, 0, 0, 0, 0, 0, 0, 0};
        auto buff = std::make_shared<record_buff>();
        buff->buff_id = 1;
        buff->effects[0] = effect;
        record_queue q;
        q.id = kQueue;
        q.groups[1].batches.emplace_back();
        q.groups[1].batches[0].entries.push_back(buff);
        made->agent()->set_record_queues({{kQueue, q}});
        return made;
    }();
    return b;
}

int u32(lua_State* L, int pos) { return static_cast<int>(lua_tonumber(L, pos)); }

int bareRecordEffect(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "Combat", 0, &err)) return luaL_error(L, "%s", "Param 1");
    for (int p = 2; p <= 6; ++p)
        if (!tolua_isnumber(L, p, 0, &err)) return luaL_error(L, "Param %d", p);
    const record_ptr e = combat::instance()->agent()->record_get_entry(u32(L, 2), u32(L, 3), u32(L, 4), u32(L, 5));
    const auto* buff = e && e->record_type() == RECORD_BUFF ? static_cast<const record_buff*>(e.get()) : nullptr;
    const int slot = u32(L, 6);
    const record_effect* fx =
        buff && slot >= 0 && slot < 4 ? buff->effects[static_cast<std::size_t>(slot)].get() : nullptr;
    lua_checkstack(L, 12);
    lua_pushnumber(L, fx ? fx->effect_kind : 0);
    lua_pushnumber(L, fx ? fx->object_id : 0);
    for (int i = 0; i < 10; ++i) lua_pushnumber(L, fx ? fx->values[static_cast<std::size_t>(i)] : 0);
    return 12;
}

int bareObjectHP(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "Combat", 0, &err)) return luaL_error(L, "%s", "Param 1");
    if (!tolua_isnumber(L, 2, 0, &err)) return luaL_error(L, "%s", "Param 2");
    const object* o = combat::instance()->find_object(u32(L, 2));
    lua_pushnumber(L, o ? o->get_hp() : 0);
    return 1;
}

std::unique_ptr<eng::LuaRuntime> makeRuntime() {
    battleWithRecords();
    const auto& fns = script::combatFunctions();
    return bench::tableRuntime("Combat", fns.data(), fns.size(),
                                   {{"BareRecordEffect", bareRecordEffect}, {"BareObjectHP", bareObjectHP}});
}

void runLoop(benchmark::State& state, const char* call) {
    auto rt = makeRuntime();
    bench::runLuaLoop(state, *rt, call);
}

void Effect12_Bare(benchmark::State& s) { runLoop(s, "s = s + select(5, Combat:BareRecordEffect(68098, 1, 0, 0, 0))"); }
void Effect12_GetRecordEffect(benchmark::State& s) {
    runLoop(s, "s = s + select(5, Combat:GetRecordEffect(68098, 1, 0, 0, 0))");
}
void ObjectHP_Bare(benchmark::State& s) { runLoop(s, "s = s + Combat:BareObjectHP(2)"); }
void ObjectHP_GetObjectHP(benchmark::State& s) { runLoop(s, "s = s + Combat:GetObjectHP(2)"); }

}  // namespace

BENCHMARK(Effect12_Bare)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(Effect12_GetRecordEffect)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(ObjectHP_Bare)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(ObjectHP_GetObjectHP)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
