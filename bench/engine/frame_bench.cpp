// Cost of one frame of the frame driver and the scheduler: the launched game
// with its five managers, and the scheduler with 10,000 scheduled nodes (alone
// and as children of the running scene, so the visit is counted too).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/app/game_application.h"
#include "engine/scene/scene.h"
#include "engine/stage/engine.h"
#include "engine/testing/frame_pump.h"

namespace {

eng::Engine::Options manualOptions() {
    eng::Engine::Options o;
    o.clock = std::make_unique<eng::ManualClock>();
    return o;
}

struct Ticker : eng::Node {
    float total = 0;
    void update(float dt) override { total += dt; }
};

void BM_FrameWithFiveManagers(benchmark::State& state) {
    eng::Engine engine(manualOptions());
    eng::testing::FramePump pump(engine);
    game_testing::ResetSchedulerPriority();
    RendererInit(1136, 640);
    pump.step();
    for (auto _ : state) pump.step();
    delete eng::App::shared();
}
BENCHMARK(BM_FrameWithFiveManagers);

void BM_FrameWithScheduledNodes(benchmark::State& state) {
    const bool inScene = state.range(1) != 0;
    eng::Engine engine(manualOptions());
    eng::testing::FramePump pump(engine);
    eng::Scene* scene = eng::Scene::create();
    engine.stage().startScene(scene);
    pump.step();
    std::vector<eng::Ref<Ticker>> nodes;
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto n = eng::Ref<Ticker>::adopt(new Ticker());
        if (inScene) scene->addChild(n.get(), static_cast<int>(i % 7));
        n->scheduleUpdateWithPriority(static_cast<int>(i % 3));
        if (!inScene) n->resumeSchedulerAndActions();
        nodes.push_back(n);
    }
    pump.step();
    for (auto _ : state) pump.step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithScheduledNodes)->Args({10000, 0})->Args({10000, 1});

}  // namespace
