// A frame of a flinging list on the real software rasteriser (the recording
// backend when no EGL context can be had): a shared list of N slots that
// loads only the items in view, beside a list with all N items loaded. Wall
// time with the GPU wait (the frame's swap); sizes a decade apart give the
// growth. The culled loaded list still tests every item each frame; the
// shared list's cost should not grow with N.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unistd.h>

#include "engine/base/object.h"
#include "engine/data/file_access.h"
#include "engine/loop/clock.h"
#include "engine/render/gles2/egl_gl.h"
#include "engine/render/headless/recording_gl.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene.h"
#include "engine/stage/engine.h"
#include "engine/testing/frame_pump.h"
#include "ui/interface/ui_interface.h"
#include "ui/interface/ui_interface_manager.h"
#include "ui/layout/ui_data.h"
#include "ui/layout/ui_data_cache.h"
#include "ui/widgets/ui_list.h"
#include "ui/widgets/ui_menu.h"

namespace {

constexpr float kItemH = 40;
constexpr float kViewH = 400;

struct Rig {
    Rig() {
        eng::Engine::Options options;
        options.clock = std::make_unique<eng::ManualClock>();
        engine = std::make_unique<eng::Engine>(std::move(options));
        std::string error;
        std::unique_ptr<eng::GlApi> gl = eng::EglGl::create(512, 512, &error);
        real = gl != nullptr;
        if (!gl) gl = std::make_unique<eng::RecordingGl>(512, 512);
        auto r = std::make_unique<eng::Renderer>(std::move(gl));
        r->makeCurrent();
        r->init();
        engine->setRenderer(std::move(r));
        dir = "/tmp/bench_lists_" + std::to_string(getpid()) + "/";
        eng::FileAccess::makeDirs(dir);
        eng::FileAccess::shared().setResourceRoot(dir);
        auto img = eng::Ref<eng::Image>::adopt(new eng::Image());
        img->createManual(16, 16, 8);
        img->fillWithColor(0x40, 0x80, 0xC0, 16, 16);
        img->saveToFile(dir + "card.png");
        const std::string item =
            "<UIWindow PlatformSize=\"w:300 h:40\"><UINode Type=\"UITexture\" Name=\"c\">"
            "<Property Name=\"AbsoluteSize\" Value=\"w:300 h:36\"/><Property Name=\"Image\" Value=\"card.png\"/>"
            "</UINode></UIWindow>";
        eng::FileAccess::writeFile(dir + "Card.uii", item.data(), item.size());
        scene = eng::Scene::create();
        engine->stage().startScene(scene);
        window = CUIInterface::create();
        window->SetDesignSize(eng::Size(512, 512));
        scene->addChild(window);
        CUIBaseData* rec = CUIDataCache::CreateUIDataByType(UI_NODE_LIST);
        rec->rect = eng::Rect(0, 0, 300, kViewH);
        rec->name = "list";
        list = static_cast<CUIList*>(CUIInterfaceManager::sharedManager()->CreateUINodeWithUIData(UI_NODE_LIST));
        window->AddUINode(list, -1);
        list->InitData(rec);
        list->CreateNode();
        list->UpdateRelativePos();
        list->UpdateRelativeSize();
        list->InitNode(true);
        eng::testing::FramePump(*engine).step();
    }
    ~Rig() {
        scene->removeAllChildren(true);
        eng::ReleasePool::drainCurrent();
        CUIInterfaceManager::purgeSharedManager();
        CUIDataCache::purgeSharedCache();
        eng::FileAccess::shared().setResourceRoot("");
    }
    // What a load text's script does: loads the slots now in view.
    void loadVisible() {
        CUIMenu* m = list->GetUIMenu();
        const int first = static_cast<int>((m->GetMenuPos().y - kViewH) / kItemH);
        for (int i = first; i <= first + static_cast<int>(kViewH / kItemH) + 1; ++i)
            if (i >= 0 && i < static_cast<int>(m->ItemTags().size())) list->AddItemWithUIFileAt(i, "Card.uii");
    }
    // One frame of the fling: 7 points on (back to the start at the end).
    void flingFrame(bool shared) {
        CUIMenu* m = list->GetUIMenu();
        eng::Point p = m->GetMenuPos();
        p.y += 7;
        if (p.y > m->GetMenuTopPosY()) p.y = kViewH;
        m->UpdateLoadFlag(p.x, p.y);
        m->SetMenuPos(p.x, p.y);
        eng::testing::FramePump(*engine).step(1.0 / 38);
        if (shared) loadVisible();
    }
    std::unique_ptr<eng::Engine> engine;
    eng::Scene* scene = nullptr;
    CUIInterface* window = nullptr;
    CUIList* list = nullptr;
    std::string dir;
    bool real = false;
};

// Frames of the fling, then what was loaded and the frame budget at the
// game's 38 frames a second, to read the time against.
void fling(benchmark::State& state, Rig& rig, int n, bool shared) {
    for (auto _ : state) rig.flingFrame(shared);
    state.SetComplexityN(n);
    state.counters["loaded"] = static_cast<double>(rig.list->GetMenuItemCount());
    state.counters["budget_ms"] = 1000.0 / 38.0;
    state.SetLabel(rig.real ? "egl" : "recording");
}

void BM_FlingSharedList(benchmark::State& state) {
    Rig rig;
    const int n = static_cast<int>(state.range(0));
    rig.list->SetScriptFunction("OnLoadRight", "");
    rig.list->SetMaxLoadItemAndStep(n, 10);
    rig.list->GenTagAndPosOnInit("Card.uii");
    rig.loadVisible();
    fling(state, rig, n, true);
}

// The reference beside it: every item loaded, the frame culls them.
void BM_FlingLoadedList(benchmark::State& state) {
    Rig rig;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) rig.list->AddListItemWithUIFile("Card.uii", -1);
    fling(state, rig, n, false);
}

BENCHMARK(BM_FlingSharedList)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlingLoadedList)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
