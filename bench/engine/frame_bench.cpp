// Cost of one frame of the frame driver and the scheduler: the launched game
// with its five managers, and the scheduler with 10,000 scheduled nodes (alone
// and as children of the running scene, so the visit is counted too).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/app/game_application.h"
#include "engine/loop/frame_scheduler.h"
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
// Wall time: a frame that draws waits for its drawing at the swap.
BENCHMARK(BM_FrameWithFiveManagers)->UseRealTime();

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
BENCHMARK(BM_FrameWithScheduledNodes)->Args({10000, 0})->Args({10000, 1})->UseRealTime();

// Scheduling then unscheduling the updates of n targets (priorities mixed,
// unscheduled in scheduling order), over sizes a decade apart: linear when
// each schedule and unschedule is O(1) or O(log n).
void BM_ScheduleThenUnschedule(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<eng::Ref<eng::Object>> targets;
    for (std::size_t i = 0; i < n; ++i) targets.push_back(eng::Ref<eng::Object>::adopt(new eng::Object()));
    eng::FrameScheduler scheduler;
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i)
            scheduler.scheduleUpdate(targets[i].get(), static_cast<int>(i % 5) - 2, false, [](float) {});
        for (std::size_t i = 0; i < n; ++i) scheduler.unscheduleUpdate(targets[i].get());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScheduleThenUnschedule)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

// One frame over n scheduled updates, a tenth of them unscheduling
// themselves during the pass and being scheduled again before the next.
void BM_FramePassWithChurn(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<eng::Ref<eng::Object>> targets;
    for (std::size_t i = 0; i < n; ++i) targets.push_back(eng::Ref<eng::Object>::adopt(new eng::Object()));
    eng::FrameScheduler scheduler;
    long calls = 0;
    for (std::size_t i = 0; i < n; ++i) {
        eng::Object* t = targets[i].get();
        if (i % 10 == 0)
            scheduler.scheduleUpdate(t, static_cast<int>(i % 3), false, [&scheduler, t, &calls](float) {
                ++calls;
                scheduler.unscheduleUpdate(t);
            });
        else
            scheduler.scheduleUpdate(t, static_cast<int>(i % 3), false, [&calls](float) { ++calls; });
    }
    for (auto _ : state) {
        scheduler.update(1.0f / 38);
        for (std::size_t i = 0; i < n; i += 10) {
            eng::Object* t = targets[i].get();
            scheduler.scheduleUpdate(t, static_cast<int>(i % 3), false, [&scheduler, t, &calls](float) {
                ++calls;
                scheduler.unscheduleUpdate(t);
            });
        }
    }
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FramePassWithChurn)->Arg(100)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
