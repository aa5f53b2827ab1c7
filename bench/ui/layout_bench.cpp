// Reading a layout of N widgets (cold: parsed into records; cached: the
// cache's answer) and building a window from it, beside the bare SAX parse
// of the same text. Sizes a decade apart give the growth. The window build
// runs with mixed z-orders and with all z-order 0, beside the bare parse
// plus the creation of the same widgets.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/growth.h"
#include "core/resources/paths/sax_reader.h"
#include "engine/base/object.h"
#include "engine/data/file_access.h"
#include "engine/loop/clock.h"
#include "engine/stage/engine.h"
#include "ui/interface/ui_interface.h"
#include "ui/interface/ui_interface_manager.h"
#include "ui/layout/ui_data_cache.h"

namespace {

// Mixed z-orders spread the widgets over 13 levels in no order; otherwise
// every widget has z-order 0.
std::string layoutText(int n, bool mixedZ = false) {
    // Widget i takes its type from i % 3, and BM_ParseAndCreateWidgets repeats that choice, so the
    // two must change together. The text holds 1 + 4n elements, the window plus a UINode and its
    // three properties per widget: 401 for n = 100.
    std::string s = "<?xml version=\"1.0\"?><UIWindow PlatformSize=\"w:1136.000000 h:640.000000\">";
    for (int i = 0; i < n; ++i) {
        const char* type = i % 3 == 0 ? "UICustom" : i % 3 == 1 ? "UIText" : "UITexture";
        // 7919 leaves 2 when divided by 13, so the mixed level works out as (2 * i) % 13 - 6.
        // Widgets 0 to 7 get -6, -4, -2, 0, 2, 4, 6 and -5, and a run of 13 widgets takes each
        // level once. The product fits an int up to i = 271181.
        s += std::string("<UINode Type=\"") + type + "\" Name=\"n" + std::to_string(i) +
             "\">"
             "<Property Name=\"AbsolutePos\" Value=\"x:10.000000 y:20.000000\"/>"
             "<Property Name=\"AbsoluteSize\" Value=\"w:40.000000 h:30.000000\"/>"
             "<Property Name=\"ZOrder\" Value=\"" +
             std::to_string(mixedZ ? (i * 7919) % 13 - 6 : 0) + "\"/></UINode>";
    }
    return s + "</UIWindow>";
}

std::string writeLayout(int n, bool mixedZ = false) {
    // The process id keeps concurrent runs apart, and the size and suffix keep the variants of one
    // run apart. A repeated call with the same arguments writes the same text to the same path
    // again.
    const std::string path =
        "/tmp/bench_ui_" + std::to_string(getpid()) + "_" + std::to_string(n) + (mixedZ ? "_mixed" : "") + ".uii";
    const std::string text = layoutText(n, mixedZ);
    eng::FileAccess::writeFile(path, text.data(), text.size());
    return path;
}

void BM_BareSaxParse(benchmark::State& state) {
    const std::string text = layoutText(static_cast<int>(state.range(0)));
    resxml::SaxHandlers h;
    int elements = 0;
    // The count is not reset between passes and is not reported. It only gives the parser a
    // callback with next to no work in it, so the time is the parse itself.
    h.startOrdered = [&](const std::string&, const resxml::OrderedAttributes&) { ++elements; };
    for (auto _ : state)
        benchmark::DoNotOptimize(resxml::parse(reinterpret_cast<const unsigned char*>(text.data()), text.size(), h));
    state.SetComplexityN(state.range(0));
}

void BM_ReadLayoutCold(benchmark::State& state) {
    const std::string path = writeLayout(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        eng::ReleasePoolScope pool;
        // Emptying the cache in each pass is what makes the read cold; without it, passes after
        // the first would be answered from the cache. The emptying is inside the timed loop, so
        // its cost is part of the result.
        CUIDataCache::sharedDataCache()->RemoveAllData();
        benchmark::DoNotOptimize(CUIDataCache::sharedDataCache()->ReadUIInterfaceData(path));
    }
    CUIDataCache::purgeSharedCache();
    state.SetComplexityN(state.range(0));
}

void BM_ReadLayoutCached(benchmark::State& state) {
    const std::string path = writeLayout(static_cast<int>(state.range(0)));
    // This untimed read fills the cache, so that even the first timed pass finds the path there.
    CUIDataCache::sharedDataCache()->ReadUIInterfaceData(path);
    for (auto _ : state) benchmark::DoNotOptimize(CUIDataCache::sharedDataCache()->ReadUIInterfaceData(path));
    CUIDataCache::purgeSharedCache();
    state.SetComplexityN(state.range(0));
}

void buildWindow(benchmark::State& state, bool mixedZ) {
    eng::Engine::Options options;
    options.clock = std::make_unique<eng::ManualClock>();
    eng::Engine engine(std::move(options));
    const std::string path = writeLayout(static_cast<int>(state.range(0)), mixedZ);
    // The layout is read once before timing, so the loop measures only the build. Its records come
    // from the shared cache and are used in each pass, which is why the cache is purged only after
    // the loop.
    CUIInterfaceData* layout = CUIDataCache::sharedDataCache()->ReadUIInterfaceData(path);
    for (auto _ : state) {
        // The pool scope spans one pass, so windows do not pile up over the passes and their
        // release is timed together with their building.
        eng::ReleasePoolScope pool;
        CUIInterface* w = CUIInterface::create();
        CUIInterfaceManager::sharedManager()->InitUIInterfaceWithData(w, layout);
        benchmark::DoNotOptimize(w);
    }
    // Both singletons are purged while the local engine is still alive, since it is destroyed only
    // when the function returns.
    CUIInterfaceManager::purgeSharedManager();
    CUIDataCache::purgeSharedCache();
    state.SetComplexityN(state.range(0));
}

void BM_BuildWindow(benchmark::State& state) { buildWindow(state, false); }
void BM_BuildWindowMixedZ(benchmark::State& state) { buildWindow(state, true); }

// The reference of the window build: the bare parse plus making the same
// widgets, none of them placed in a tree.
void BM_ParseAndCreateWidgets(benchmark::State& state) {
    eng::Engine::Options options;
    options.clock = std::make_unique<eng::ManualClock>();
    eng::Engine engine(std::move(options));
    const int n = static_cast<int>(state.range(0));
    // The text has the mixed z-orders, so the parse sees the same input as BM_BuildWindowMixedZ.
    // The z-orders are only parsed here and are not applied to the widgets.
    const std::string text = layoutText(n, true);
    resxml::SaxHandlers h;
    int elements = 0;
    h.startOrdered = [&](const std::string&, const resxml::OrderedAttributes&) { ++elements; };
    CUIInterfaceManager* m = CUIInterfaceManager::sharedManager();
    for (auto _ : state) {
        eng::ReleasePoolScope pool;
        benchmark::DoNotOptimize(resxml::parse(reinterpret_cast<const unsigned char*>(text.data()), text.size(), h));
        // This is the same i % 3 choice as in layoutText, so the mix of widget types equals that
        // of a built window.
        for (int i = 0; i < n; ++i)
            benchmark::DoNotOptimize(m->CreateUINodeWithUIData(i % 3 == 0   ? UI_NODE_CUSTOM
                                                               : i % 3 == 1 ? UI_NODE_TEXT
                                                                            : UI_NODE_TEXTURE));
    }
    CUIInterfaceManager::purgeSharedManager();
    state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_BareSaxParse)->Arg(100)->Arg(1000)->Arg(5000)->Arg(10000)->Complexity();
BENCHMARK(BM_ReadLayoutCold)->Arg(50)->Arg(500)->Arg(5000)->Complexity();
BENCHMARK(BM_ReadLayoutCached)->Arg(50)->Arg(500)->Arg(5000)->Complexity();
BENCHMARK(BM_BuildWindow)->Arg(100)->Arg(1000)->Arg(5000)->Arg(10000)->Complexity();
BENCHMARK(BM_BuildWindowMixedZ)->Arg(100)->Arg(1000)->Arg(5000)->Arg(10000)->Complexity();
BENCHMARK(BM_ParseAndCreateWidgets)->Arg(100)->Arg(1000)->Arg(5000)->Arg(10000)->Complexity();

// Both names of each pair are registered above with the same four sizes, 100 to 10000, so that a
// time of one has its counterpart in the other. A renamed benchmark has to be renamed here as
// well.
GROWTH_MAIN({{"BM_BuildWindowMixedZ", "BM_BuildWindow"},
             {"BM_BuildWindowMixedZ", "BM_ParseAndCreateWidgets"},
             {"BM_BuildWindow", "BM_BareSaxParse"}})
