// A window of N push buttons and images built from records and taken through
// its first visit (the travel pass that runs the deferred updates), with
// deferred updates on and off; beside it, the same number of bare sprites
// made from the same frame. Sizes a decade apart give the growth.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unistd.h>

#include "bench/ui/recording_engine.h"
#include "engine/base/object.h"
#include "engine/data/file_access.h"
#include "engine/loop/clock.h"
#include "engine/render/frame_store.h"
#include "engine/render/headless/recording_gl.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/stage/engine.h"
#include "ui/interface/ui_interface.h"
#include "ui/interface/ui_interface_manager.h"
#include "ui/layout/ui_data_cache.h"

namespace {

// Even indices become buttons and odd ones images, so n = 3 gives buttons n0 and n2 with image n1
// between them. Every node has the same place, size and picture, so the work per node depends on
// its type alone.
std::string layoutText(int n) {
    std::string s = "<?xml version=\"1.0\"?><UIWindow PlatformSize=\"w:1136.000000 h:640.000000\">";
    for (int i = 0; i < n; ++i) {
        const bool button = i % 2 == 0;
        s += std::string("<UINode Type=\"") + (button ? "UISpriteButton" : "UITexture") + "\" Name=\"n" +
             std::to_string(i) +
             "\"><Property Name=\"AbsolutePos\" Value=\"x:10.000000 y:20.000000\"/>"
             "<Property Name=\"AbsoluteSize\" Value=\"w:40.000000 h:30.000000\"/>" +
             (button
                  ? "<Property Name=\"NormalImage\" Value=\"b.png\"/><Property Name=\"SelelctImage\" Value=\"b.png\"/>"
                  : "<Property Name=\"Image\" Value=\"b.png\"/>") +
             "</UINode>";
    }
    return s + "</UIWindow>";
}

// An engine on the recording backend over a scratch resource folder holding
// one small image.
struct Rig {
    // The folder has to exist before the image is saved into it. The resource root is set to the
    // same folder, so the bare name b.png used by the layouts and the sprite benchmark resolves
    // there. The process id in the name keeps two runs at the same time apart.
    Rig() {
        engine = bench::recordingEngine();
        dir = "/tmp/bench_widgets_" + std::to_string(getpid()) + "/";
        eng::FileAccess::makeDirs(dir);
        eng::FileAccess::shared().setResourceRoot(dir);
        auto img = eng::Ref<eng::Image>::adopt(new eng::Image());
        img->createManual(8, 8, 8);
        img->saveToFile(dir + "b.png");
        scene = eng::Scene::create();
        engine->stage().startScene(scene);
    }
    // The body runs before the members are destroyed, so the engine still exists while the scene
    // is emptied, the pool drained and the shared managers purged.
    ~Rig() {
        scene->removeAllChildren(true);
        eng::ReleasePool::drainCurrent();
        CUIInterfaceManager::purgeSharedManager();
        CUIDataCache::purgeSharedCache();
        eng::FileAccess::shared().setResourceRoot("");
    }
    // The result comes from the shared cache that the destructor purges, so use it only while the
    // rig lives.
    CUIInterfaceData* layout(int n) {
        const std::string path = dir + "w" + std::to_string(n) + ".uii";
        const std::string text = layoutText(n);
        eng::FileAccess::writeFile(path, text.data(), text.size());
        return CUIDataCache::sharedDataCache()->ReadUIInterfaceData(path);
    }
    std::unique_ptr<eng::Engine> engine;
    eng::Scene* scene = nullptr;
    std::string dir;
};

void firstTravel(benchmark::State& state, bool deferred) {
    Rig rig;
    const int n = static_cast<int>(state.range(0));
    // The layout is written and read once ahead of the loop, which keeps file access out of the
    // measured time.
    CUIInterfaceData* layout = rig.layout(n);
    for (auto _ : state) {
        eng::ReleasePoolScope pool;
        CUIInterface* w = CUIInterface::create();
        // The mode is chosen before the window is filled, so the whole build runs under it.
        w->setDelayUpdateEnabled(deferred);
        CUIInterfaceManager::sharedManager()->InitUIInterfaceWithData(w, layout);
        w->InitChildUINode(true);
        rig.scene->addChild(w);
        w->visit();
        // Taking the window down is not part of a first visit, so the clock stands still for it.
        state.PauseTiming();
        w->removeFromParent(true);
        state.ResumeTiming();
    }
    // Each iteration counts as n items, which gives a rate per widget. The complexity number lets
    // the library fit the growth over the three sizes.
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}

void BM_WidgetsFirstTravelDeferred(benchmark::State& state) { firstTravel(state, true); }
void BM_WidgetsFirstTravelImmediate(benchmark::State& state) { firstTravel(state, false); }

// The reference: as many bare sprites from the cached frame, added and visited.
void BM_BareSprites(benchmark::State& state) {
    Rig rig;
    const int n = static_cast<int>(state.range(0));
    // The frame is fetched before the loop, so the iterations measure sprite creation, adding and
    // visiting without the image load.
    eng::SpriteFrame* frame = eng::Renderer::current()->frames().frameByFile("b.png");
    for (auto _ : state) {
        eng::ReleasePoolScope pool;
        eng::Node* holder = eng::Node::create();
        for (int i = 0; i < n; ++i) holder->addChild(eng::Sprite::createWithFrame(frame));
        rig.scene->addChild(holder);
        holder->visit();
        state.PauseTiming();
        holder->removeFromParent(true);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(BM_WidgetsFirstTravelDeferred)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();
BENCHMARK(BM_WidgetsFirstTravelImmediate)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();
BENCHMARK(BM_BareSprites)->Arg(100)->Arg(1000)->Arg(10000)->Complexity();
