// Two Combat functions through the descriptor entry against bare Lua C
// functions that check the same arguments, find the same record or object
// and push the same values by hand: GetRecordEffect (twelve results, the
// record found by queue, group, batch and entry) and GetObjectHP (one).
// Goal: the entry costs at most 1.5 times the bare function. Each benchmark
// runs a Lua loop of n calls, n a decade apart; the per-call cost is the
// fitted slope.
//
// Replay: the combat window's walk over a round's record tree of 10, 100 and
// 1,000 records (queues, run groups, batches, each entry by its type, a
// skill's buff hits and their effects, the kill lists) through the Combat
// record functions, beside the same walk on bare functions; same goal. On a
// shared machine run it with repetitions and random interleaving, so both
// walks see the same load (the growth lines average the repetitions).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/growth.h"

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

// One recorded hit: queue kQueue, group 1, batch 0, entry 0, a buff whose
// slot 0 holds an hp effect.
std::map<int32_t, record_queue> oneHit() {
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
    return {{kQueue, q}};
}

// A local battle with its commanders and the one recorded hit.
combat* battleWithRecords() {
    static combat* b = [] {
        combat::s_type = COMBAT_PVE;
        combat* made = combat::instance();
        made->init();
        made->create_all_objects();
        made->agent()->set_record_queues(oneHit());
        return made;
    }();
    return b;
}

// A buff hit of record i: activated, effects in slots 0 and 1.
std::shared_ptr<record_buff> hit(int i) {
    auto b = std::make_shared<record_buff>();
    b->buff_id = 10 + i;
    b->user_id = i;
    b->target_id = i + 1;
    b->hit_result = 1;
    b->activated = true;
    for (std::size_t slot = 0; slot < 2; ++slot) {
        auto e = std::make_shared<record_effect>();
        e->effect_kind = 1 + static_cast<int32_t>(slot);
        e->object_id = i + 1;
        e->values = {-i, -i, 20, 0, 0, 0, 0, 0, 0, static_cast<int32_t>(slot)};
        b->effects[slot] = e;
    }
    return b;
}

// A round's record tree of n records, ten a queue, spread over the seven
// run groups and their batches; a third each skill uses (two buff hits),
// buff hits and deaths (each in its group's kill list too).
std::map<int32_t, record_queue> recordTree(int n) {
    std::map<int32_t, record_queue> queues;
    for (int i = 0; i < n; ++i) {
        const int32_t id = kQueue + i / 10;
        record_queue& q = queues[id];
        q.id = id;
        const int k = i % 10;
        record_group& g = q.groups[static_cast<std::size_t>(k % SKILL_RUN_GROUP_NUM)];
        const auto batch = static_cast<std::size_t>(k / SKILL_RUN_GROUP_NUM);
        if (g.batches.size() <= batch) g.batches.resize(batch + 1);
        record_ptr entry;
        if (i % 3 == 0) {
            auto skill = std::make_shared<record_skill>();
            skill->skill_id = 100 + i;
            skill->user_id = i;
            skill->hp = 5;
            skill->buffs = {hit(i), hit(i + 1)};
            entry = skill;
        } else if (i % 3 == 1) {
            entry = hit(i);
        } else {
            auto victim = std::make_shared<record_victim>();
            victim->object_id = i;
            victim->camp = i % 2;
            victim->pos = k % SKILL_RUN_GROUP_NUM;
            g.victims.push_back(i);
            entry = victim;
        }
        g.batches[batch].entries.push_back(entry);
    }
    return queues;
}

int u32(lua_State* L, int pos) { return static_cast<int>(lua_tonumber(L, pos)); }

// Argument 1 the Combat table and 2 to `last` numbers: 0, else the first
// position that is not.
int badArgument(lua_State* L, int last) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "Combat", 0, &err)) return 1;
    for (int p = 2; p <= last; ++p)
        if (!tolua_isnumber(L, p, 0, &err)) return p;
    return 0;
}

const skill_agent& bareAgent() { return *combat::instance()->agent(); }

record_ptr bareEntry(lua_State* L) { return bareAgent().record_get_entry(u32(L, 2), u32(L, 3), u32(L, 4), u32(L, 5)); }

template <class Record>
const Record* bareAs(const record_ptr& e, int kind) {
    return e && e->record_type() == kind ? static_cast<const Record*>(e.get()) : nullptr;
}

// The twelve values of effect slot `slot` of a buff record; zeros for
// anything missing.
int pushBareEffect(lua_State* L, const record_buff* b, int slot) {
    const record_effect* fx = b && slot >= 0 && slot < 4 ? b->effects[static_cast<std::size_t>(slot)].get() : nullptr;
    lua_checkstack(L, 12);
    lua_pushnumber(L, fx ? fx->effect_kind : 0);
    lua_pushnumber(L, fx ? fx->object_id : 0);
    for (int i = 0; i < 10; ++i) lua_pushnumber(L, fx ? fx->values[static_cast<std::size_t>(i)] : 0);
    return 12;
}

int bareRecordEffect(lua_State* L) {
    if (const int bad = badArgument(L, 6)) return luaL_error(L, "Param %d", bad);
    const record_ptr e = bareEntry(L);
    return pushBareEffect(L, bareAs<record_buff>(e, RECORD_BUFF), u32(L, 6));
}

void pushNumbers(lua_State* L, std::initializer_list<double> values) {
    lua_checkstack(L, static_cast<int>(values.size()));
    for (double v : values) lua_pushnumber(L, v);
}

// Buff hit (argument 6) of the skill record the arguments 2 to 5 address.
const record_buff* bareSkillChild(lua_State* L) {
    const record_ptr e = bareEntry(L);
    const auto* s = bareAs<record_skill>(e, RECORD_SKILL);
    const auto child = static_cast<unsigned>(u32(L, 6));
    return s && child < s->buffs.size() ? s->buffs[child].get() : nullptr;
}

int bareEffectKind(const record_buff& b, std::size_t slot) {
    return b.effects[slot] ? b.effects[slot]->effect_kind : 0;
}

int bareQueueIdList(lua_State* L) {
    if (const int bad = badArgument(L, 1)) return luaL_error(L, "Param %d", bad);
    std::vector<int32_t> ids;
    bareAgent().record_get_queue_id_list(ids);
    lua_checkstack(L, static_cast<int>(ids.size()) + 1);
    lua_pushnumber(L, static_cast<double>(ids.size()));
    for (int32_t id : ids) lua_pushnumber(L, id);
    return static_cast<int>(ids.size()) + 1;
}

int bareBatchNum(lua_State* L) {
    if (const int bad = badArgument(L, 3)) return luaL_error(L, "Param %d", bad);
    lua_pushnumber(L, bareAgent().record_get_batch_num(u32(L, 2), u32(L, 3)));
    return 1;
}

int bareBatchEntryNum(lua_State* L) {
    if (const int bad = badArgument(L, 4)) return luaL_error(L, "Param %d", bad);
    lua_pushnumber(L, bareAgent().record_get_batch_entry_num(u32(L, 2), u32(L, 3), u32(L, 4)));
    return 1;
}

int bareEntryType(lua_State* L) {
    if (const int bad = badArgument(L, 5)) return luaL_error(L, "Param %d", bad);
    const record_ptr e = bareEntry(L);
    lua_pushnumber(L, e ? e->record_type() : 4);
    return 1;
}

int bareEntrySkill(lua_State* L) {
    if (const int bad = badArgument(L, 5)) return luaL_error(L, "Param %d", bad);
    const record_ptr e = bareEntry(L);
    const auto* s = bareAs<record_skill>(e, RECORD_SKILL);
    if (!s) {
        pushNumbers(L, {0, 0, 0, 0, 0, 0, 0, 0});
        return 8;
    }
    pushNumbers(L, {double(s->skill_id), double(s->user_id), double(static_cast<int8_t>(s->user_pos)),
                    double(static_cast<int8_t>(s->fill)), double(static_cast<int16_t>(s->sp)),
                    double(static_cast<int16_t>(s->hp)), double(s->main_target_id), double(s->buffs.size())});
    return 8;
}

int bareBuffOfEntrySkill(lua_State* L) {
    if (const int bad = badArgument(L, 6)) return luaL_error(L, "Param %d", bad);
    const record_buff* b = bareSkillChild(L);
    if (!b) {
        pushNumbers(L, {0, -1, -1, -1, 1, 0, 0, 0, 0, 0, 0});
        return 11;
    }
    pushNumbers(
        L, {double(b->buff_id), double(b->user_id), double(static_cast<int8_t>(b->user_pos)), double(b->target_id),
            double(static_cast<int8_t>(b->hit_result)), double(b->attached), double(b->detached), double(b->activated),
            double(b->deactivated), double(bareEffectKind(*b, 0)), double(bareEffectKind(*b, 1))});
    return 11;
}

int bareEffectOfEntrySkill(lua_State* L) {
    if (const int bad = badArgument(L, 7)) return luaL_error(L, "Param %d", bad);
    return pushBareEffect(L, bareSkillChild(L), static_cast<int8_t>(u32(L, 7)));
}

int bareEntryBuff(lua_State* L) {
    if (const int bad = badArgument(L, 5)) return luaL_error(L, "Param %d", bad);
    const record_ptr e = bareEntry(L);
    const auto* b = bareAs<record_buff>(e, RECORD_BUFF);
    if (!b) {
        pushNumbers(L, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        return 10;
    }
    pushNumbers(L,
                {double(b->buff_id), double(b->user_id), double(static_cast<int8_t>(b->user_pos)), double(b->target_id),
                 double(static_cast<int8_t>(b->hit_result)), double(b->activated), double(b->deactivated),
                 double(b->detached), double(bareEffectKind(*b, 0)), double(bareEffectKind(*b, 1))});
    return 10;
}

int bareEntryVictim(lua_State* L) {
    if (const int bad = badArgument(L, 5)) return luaL_error(L, "Param %d", bad);
    const record_ptr e = bareEntry(L);
    const auto* v = bareAs<record_victim>(e, RECORD_VICTIM);
    pushNumbers(L, {v ? double(v->object_id) : 0, v ? double(static_cast<int8_t>(v->camp)) : -1,
                    v ? double(static_cast<int8_t>(v->pos)) : -1});
    return 3;
}

int bareKillList(lua_State* L) {
    if (const int bad = badArgument(L, 3)) return luaL_error(L, "Param %d", bad);
    int32_t ids[10] = {};
    int n = bareAgent().record_get_kill_list(u32(L, 2), u32(L, 3), ids);
    n = n < 0 ? 0 : n > 10 ? 10 : n;
    lua_checkstack(L, 11);
    lua_pushnumber(L, n);
    for (int i = 0; i < 10; ++i) lua_pushnumber(L, i < n ? ids[i] : 0);
    return 11;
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
                               {{"BareRecordEffect", bareRecordEffect},
                                {"BareObjectHP", bareObjectHP},
                                {"BareRecordQueueIdList", bareQueueIdList},
                                {"BareRecordBatchNum", bareBatchNum},
                                {"BareRecordBatchEntryNum", bareBatchEntryNum},
                                {"BareRecordEntryType", bareEntryType},
                                {"BareRecordEntrySkill", bareEntrySkill},
                                {"BareRecordBuffofEntrySkill", bareBuffOfEntrySkill},
                                {"BareRecordEffectofEntrySkill", bareEffectOfEntrySkill},
                                {"BareRecordEntryBuff", bareEntryBuff},
                                {"BareRecordEntryVictim", bareEntryVictim},
                                {"BareRecordKillList", bareKillList}});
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

// The window's walk over the record tree; every "Combat:$" names a Get or
// a Bare function. Returns a sum of what it read.
std::string replaySource(const char* prefix) {
    std::string src = R"(
local s = 0
local ids = { Combat:$RecordQueueIdList() }
for qi = 2, ids[1] + 1 do
  local q = ids[qi]
  for g = 0, 6 do
    for b = 0, Combat:$RecordBatchNum(q, g) - 1 do
      for e = 0, Combat:$RecordBatchEntryNum(q, g, b) - 1 do
        local t = Combat:$RecordEntryType(q, g, b, e)
        if t == 0 then
          local skill, _, _, _, _, hp, _, buffs = Combat:$RecordEntrySkill(q, g, b, e)
          s = s + skill + hp
          for k = 0, buffs - 1 do
            local buff, _, _, target, result = Combat:$RecordBuffofEntrySkill(q, g, b, e, k)
            s = s + buff + target + result
            for slot = 0, 1 do s = s + select(3, Combat:$RecordEffectofEntrySkill(q, g, b, e, k, slot)) end
          end
        elseif t == 1 then
          local buff, _, _, target, _, _, _, _, kind0, kind1 = Combat:$RecordEntryBuff(q, g, b, e)
          s = s + buff + target + kind0 + kind1
          for slot = 0, 1 do s = s + select(3, Combat:$RecordEffect(q, g, b, e, slot)) end
        elseif t == 3 then
          local id, camp, pos = Combat:$RecordEntryVictim(q, g, b, e)
          s = s + id + camp + pos
        end
      end
    end
    s = s + Combat:$RecordKillList(q, g)
  end
end
return s)";
    for (std::size_t at = src.find('$'); at != std::string::npos; at = src.find('$', at)) src.replace(at, 1, prefix);
    return src;
}

double runOnce(lua_State* L, const std::string& src) {
    if (luaL_loadstring(L, src.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) return -1;
    const double sum = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return sum;
}

void replay(benchmark::State& state, const char* prefix) {
    auto rt = makeRuntime();
    skill_agent& agent = *combat::instance()->agent();
    agent.set_record_queues(recordTree(static_cast<int>(state.range(0))));
    // Both walks must read the same values.
    const double get = runOnce(rt->state(), replaySource("Get")), bare = runOnce(rt->state(), replaySource("Bare"));
    if (get < 0 || get != bare)
        state.SkipWithError("the bare walk reads other values than the Combat functions");
    else
        bench::runLuaChunk(state, *rt, replaySource(prefix));
    agent.set_record_queues(oneHit());
}

void Replay_Bare(benchmark::State& s) { replay(s, "Bare"); }
void Replay_GetRecord(benchmark::State& s) { replay(s, "Get"); }

}  // namespace

BENCHMARK(Replay_Bare)->RangeMultiplier(10)->Range(10, 1000)->Complexity(benchmark::oN);
BENCHMARK(Replay_GetRecord)->RangeMultiplier(10)->Range(10, 1000)->Complexity(benchmark::oN);
BENCHMARK(Effect12_Bare)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(Effect12_GetRecordEffect)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(ObjectHP_Bare)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(ObjectHP_GetObjectHP)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);

GROWTH_MAIN({{"Replay_GetRecord", "Replay_Bare"},
             {"Effect12_GetRecordEffect", "Effect12_Bare"},
             {"ObjectHP_GetObjectHP", "ObjectHP_Bare"}})
