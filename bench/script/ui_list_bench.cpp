// The list's script methods and its fade-in animation. GetItemCount (a count
// out) and GetListItem (an item window pushed, filed in the object table)
// through the descriptor entry beside bare Lua C functions doing the same by
// hand; goal: the entry costs at most 1.5 times the bare function, over Lua
// loops of n calls, n a decade apart. UIListFadeIn over lists of 10, 100 and
// 1,000 visible items: one call per iteration, its actions dropped untimed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "bench/growth.h"
#include "core/app/game_wiring.h"
#include "engine/base/object.h"
#include "engine/data/file_access.h"
#include "engine/loop/clock.h"
#include "engine/scene/action/action_runner.h"
#include "engine/script/binding.h"
#include "engine/script/lua_api.h"
#include "engine/script/lua_runtime.h"
#include "engine/script/script_fn.h"
#include "engine/stage/engine.h"
#include "engine/stage/stage.h"
#include "lua_loop.h"
#include "script/system_functions.h"
#include "script/ui_functions.h"
#include "ui/interface/ui_interface.h"
#include "ui/interface/ui_interface_manager.h"
#include "ui/widgets/ui_list.h"
#include "ui/widgets/ui_menu.h"

namespace {

CUIList* listAt1(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "CUIList", 0, &err)) {
        luaL_error(L, "%s", "Param 1");
        return nullptr;
    }
    auto* w = static_cast<CUIList*>(static_cast<eng::Object*>(tolua_tousertype(L, 1, nullptr)));
    if (w && !w->IsNodeInited()) w->InitNode(true);
    return w;
}

int bareCount(lua_State* L) {
    CUIList* w = listAt1(L);
    if (!w) return 0;
    lua_pushnumber(L, w->GetMenuItemCount());
    return 1;
}

int bareItem(lua_State* L) {
    CUIList* w = listAt1(L);
    tolua_Error err;
    if (!tolua_isnumber(L, 2, 0, &err)) return luaL_error(L, "%s", "Param 2");
    if (!w) return 0;
    CUIInterface* item = w->GetItem(static_cast<int>(lua_tonumber(L, 2)), -1);
    if (!item) {
        lua_pushnil(L);
        return 1;
    }
    item->markScriptVisible();
    tolua_pushusertype(L, static_cast<eng::Object*>(item), "CUIInterface");
    eng::fileScriptObject(L, static_cast<eng::Object*>(item), -1);
    return 1;
}

// An engine, the layouts in a folder of their own, and an interpreter with
// the UI usertypes, the Global functions and a list of n items, all visible,
// as the global "list". The bare functions are methods of the list's
// usertype beside the rows, so both pay the same method lookup (the usertype
// library's index event, which alone costs about as much as a bare call) and
// the pair compares what the entry adds.
struct Fixture {
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<eng::LuaRuntime> rt;
    eng::Ref<CUIInterface> window;
    CUIList* list = nullptr;

    explicit Fixture(int n) {
        eng::Engine::Options options;
        options.clock = std::make_unique<eng::ManualClock>();
        engine = std::make_unique<eng::Engine>(std::move(options));
        char tmpl[] = "/tmp/ui_list_bench_XXXXXX";
        const std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
        std::ofstream(dir + "/Lists.uii") << "<UIWindow PlatformSize=\"w:100 h:" << 20 * n
                                          << "\"><UINode Type=\"UIList\" Name=\"cards\"><Property "
                                             "Name=\"AbsoluteSize\" Value=\"w:100 h:"
                                          << 20 * n << "\"/></UINode></UIWindow>";
        std::ofstream(dir + "/Card.uii") << "<UIWindow PlatformSize=\"w:100 h:20\"><UINode Type=\"UICustom\" "
                                            "Name=\"c\"><Property Name=\"AbsoluteSize\" Value=\"w:100 h:20\"/>"
                                            "</UINode></UIWindow>";
        eng::FileAccess::shared().setResourceRoot(dir);
        InstallGameWiring();
        const auto& fns = script::systemFunctions();
        rt = bench::tableRuntime("Global", fns.data(), fns.size(), {});
        lua_State* L = rt->state();
        eng::openEngineBinding(L);
        script::openUITypes(L);
        bench::addBareMethods(L, "CUIList", {{"BareCount", bareCount}, {"BareItem", bareItem}});
        window = CUIInterfaceManager::sharedManager()->LoadNewUIInterface("Lists.uii");
        list = window ? dynamic_cast<CUIList*>(window->GetUINodeByName("cards")) : nullptr;
        if (!list) return;
        list->InitNode(true);
        for (int i = 0; i < n; ++i) list->AddListItemWithUIFile("Card.uii", -1);
        // The menu's view set as tall as all the items, so every item shows.
        list->GetUIMenu()->SetMenuSize(eng::Size(100, 20.0f * static_cast<float>(n)));
        eng::ScriptFn none{"", "", "", "", "X", nullptr};
        eng::ScriptCall call(L, &none, 0);
        call.pushObject(static_cast<eng::Object*>(list), "CUIList");
        lua_setglobal(L, "list");
    }
    ~Fixture() {
        if (rt) eng::closeEngineBinding(rt->state());
    }
};

void runLoop(benchmark::State& state, const char* call) {
    Fixture f(10);
    if (!f.list) {
        state.SkipWithError("no list");
        return;
    }
    bench::runLuaLoop(state, *f.rt, call);
}

void BM_CountBare(benchmark::State& s) { runLoop(s, "s = s + list:BareCount()"); }
void BM_GetItemCount(benchmark::State& s) { runLoop(s, "s = s + list:GetItemCount()"); }
void BM_ItemBare(benchmark::State& s) { runLoop(s, "if list:BareItem(i % 10) then s = s + 1 end"); }
void BM_GetListItem(benchmark::State& s) { runLoop(s, "if list:GetListItem(i % 10) then s = s + 1 end"); }

void BM_UIListFadeIn(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Fixture f(n);
    if (!f.list) {
        state.SkipWithError("no list");
        return;
    }
    int first = -1, count = 0;
    f.list->UpdateAllItemPos(-1);
    f.list->GetItemIndexInRegion(first, count);
    if (count != n) {
        state.SkipWithError("not every item is visible");
        return;
    }
    lua_State* L = f.rt->state();
    luaL_loadstring(L, "return Global:UIListFadeIn(list)");
    const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        if (lua_pcall(L, 0, 1, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
        state.PauseTiming();
        f.engine->stage().actionRunner().clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_CountBare)->RangeMultiplier(10)->Range(100, 10000);
BENCHMARK(BM_GetItemCount)->RangeMultiplier(10)->Range(100, 10000);
BENCHMARK(BM_ItemBare)->RangeMultiplier(10)->Range(100, 10000);
BENCHMARK(BM_GetListItem)->RangeMultiplier(10)->Range(100, 10000);
BENCHMARK(BM_UIListFadeIn)->RangeMultiplier(10)->Range(10, 1000);

GROWTH_MAIN({{"BM_GetItemCount", "BM_CountBare"}, {"BM_GetListItem", "BM_ItemBare"}})
