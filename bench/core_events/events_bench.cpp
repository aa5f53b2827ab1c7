// Events delivered per second by the event bus, to C++ handlers and to Lua
// handlers called through the Lua API, against the raw cost of one protected
// Lua call. Each iteration queues a frame's worth of events and delivers them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/events/game_event_bus.h"
#include "engine/script/lua_api.h"
#include "engine/script/lua_runtime.h"

namespace {

constexpr int kEventsPerFrame = 64;

void BM_DeliverToCppHandlers(benchmark::State& state) {
    CGameEventBus bus;
    bus.Init();
    long long sum = 0;
    for (int h = 0; h < state.range(0); ++h)
        bus.CommandRegisterHandler(
            "GED_LOGIN_STATE_NEXT", [&sum](const sCommand& c, int p) { sum += p + c.args.size(); }, h);
    const std::vector<std::string> args = {"1", "payload"};
    for (auto _ : state) {
        for (int i = 0; i < kEventsPerFrame; ++i) bus.PushCommand(GED_LOGIN_STATE_NEXT, args);
        bus.ProcessAllCommand();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kEventsPerFrame);
}
BENCHMARK(BM_DeliverToCppHandlers)->Arg(1)->Arg(8);

// Non-repeatable events with distinct arguments: each push checks the queue
// for an equal event; the frame's cost should stay linear in its length.
void BM_DeliverNonRepeatableDistinct(benchmark::State& state) {
    CGameEventBus bus;
    bus.Init();
    bus.CommandRegisterHandler(
        "GED_SHOW_MAIL", [](const sCommand&, int) {}, 0);
    std::vector<std::vector<std::string>> args;
    for (int i = 0; i < state.range(0); ++i) args.push_back({std::to_string(i)});
    for (auto _ : state) {
        for (const auto& a : args) bus.PushCommand(GED_SHOW_MAIL, a);
        bus.ProcessAllCommand();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DeliverNonRepeatableDistinct)->Arg(256)->Arg(2560)->Arg(25600)->Complexity();

std::unique_ptr<eng::LuaRuntime> luaWithHandler() {
    auto rt = eng::LuaRuntime::create({});
    rt->runString("count = 0 function Bench_OnEvent(name) count = count + #name end");
    return rt;
}

// Events queued and delivered in one frame to one Lua handler each; items
// are handler calls, to set beside BM_RawProtectedLuaCall at the same count.
void BM_DeliverToLuaHandlers(benchmark::State& state) {
    auto rt = luaWithHandler();
    CGameEventBus bus;
    bus.Init();
    bus.CommandRegisterHandler(
        "GED_LOGIN_STATE_NEXT", [&rt](const sCommand& c, int) { rt->callGlobal("Bench_OnEvent", &c.stub->name, 1); },
        0);
    const auto n = state.range(0);
    for (auto _ : state) {
        for (int64_t i = 0; i < n; ++i) bus.PushCommand(GED_LOGIN_STATE_NEXT, std::vector<std::string>{"1"});
        bus.ProcessAllCommand();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_DeliverToLuaHandlers)->Arg(64)->Arg(640)->Arg(6400)->Complexity();

// The game's window path: each event delivered to a window's script as
// "<window>_OnEvent"(event name).
void BM_DeliverToWindowScript(benchmark::State& state) {
    auto rt = eng::LuaRuntime::create({});
    rt->runString("count = 0 function Bench_OnEvent(name) count = count + #name end");
    CGameEventBus bus;
    bus.Init();
    bus.CommandRegisterHandler(
        "GED_LOGIN_STATE_NEXT", [&rt](const sCommand& c, int) { rt->callEventFunction("Bench", c.stub->name.c_str()); },
        0);
    const auto n = state.range(0);
    for (auto _ : state) {
        for (int64_t i = 0; i < n; ++i) bus.PushCommand(GED_LOGIN_STATE_NEXT, std::vector<std::string>{"1"});
        bus.ProcessAllCommand();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_DeliverToWindowScript)->Arg(64)->Arg(640)->Arg(6400)->Complexity();

// The floor: look up the global, push one string, protected call, as often
// as the delivery above calls its handler.
void BM_RawProtectedLuaCall(benchmark::State& state) {
    auto rt = luaWithHandler();
    lua_State* L = rt->state();
    const auto n = state.range(0);
    for (auto _ : state) {
        for (int64_t i = 0; i < n; ++i) {
            lua_getglobal(L, "Bench_OnEvent");
            lua_pushstring(L, "GED_LOGIN_STATE_NEXT");
            if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_RawProtectedLuaCall)->Arg(64)->Arg(640)->Arg(6400)->Complexity();

// The two above interleaved frame by frame, so that both see the same
// machine (a shared machine's speed drifts between benchmarks run one after
// the other): each iteration delivers n events to the Lua handler, then makes
// n bare protected calls. `vs_bare` is the delivery rate over the bare rate.
void BM_DeliverToLuaBesideRawCall(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    auto rt = luaWithHandler();
    lua_State* L = rt->state();
    CGameEventBus bus;
    bus.Init();
    bus.CommandRegisterHandler(
        "GED_LOGIN_STATE_NEXT", [&rt](const sCommand& c, int) { rt->callGlobal("Bench_OnEvent", &c.stub->name, 1); },
        0);
    const auto n = state.range(0);
    Clock::duration delivering{}, bare{};
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        for (int64_t i = 0; i < n; ++i) bus.PushCommand(GED_LOGIN_STATE_NEXT, std::vector<std::string>{"1"});
        bus.ProcessAllCommand();
        const Clock::time_point t1 = Clock::now();
        for (int64_t i = 0; i < n; ++i) {
            lua_getglobal(L, "Bench_OnEvent");
            lua_pushstring(L, "GED_LOGIN_STATE_NEXT");
            if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
        }
        delivering += t1 - t0;
        bare += Clock::now() - t1;
    }
    const double calls = static_cast<double>(state.iterations() * n);
    const double deliverSeconds = std::chrono::duration<double>(delivering).count();
    const double bareSeconds = std::chrono::duration<double>(bare).count();
    state.counters["delivered_per_s"] = calls / deliverSeconds;
    state.counters["bare_per_s"] = calls / bareSeconds;
    state.counters["vs_bare"] = bareSeconds / deliverSeconds;
    state.SetComplexityN(n);
}
BENCHMARK(BM_DeliverToLuaBesideRawCall)->Arg(64)->Arg(640)->Arg(6400)->Complexity();

}  // namespace
