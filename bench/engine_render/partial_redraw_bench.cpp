// Frame cost with partial redraw on and off: N sprites on a 1136x640 frame,
// 20 of them moving each frame, drawn on the real GL path. The wall time of
// each frame includes waiting for the GPU to finish it: the backend's swap
// waits, and the loop waits as well (glFinish), since a frame partial redraw
// leaves undrawn has no swap. Reference in the same run: one frame-sized
// memcpy.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/egl_stage.h"
#include "bench/growth.h"
#include "bench/moving_frames.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

namespace {

constexpr int W = 1136, H = 640;
constexpr int MOVING = 20;

void frames(benchmark::State& state, bool partly) {
    bench::EglStage rig(W, H);
    if (!rig.renderer) {
        state.SkipWithError(("no EGL context: " + rig.error).c_str());
        return;
    }
    eng::Ref<eng::Image> img = eng::Ref<eng::Image>::adopt(new eng::Image());
    img->createManual(16, 16, 8);
    img->fillWithColor(0x8040C0FF, 0, 0, 16, 16);
    auto texture = eng::Ref<eng::Texture>::adopt(new eng::Texture());
    texture->initWithImage(img.get());
    eng::Scene* scene = eng::Scene::create();
    rig.engine->stage().startScene(scene);
    std::vector<eng::Sprite*> moving;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        eng::Sprite* s = eng::Sprite::createWithTexture(texture.get());
        s->setPosition(static_cast<float>((i * 37) % (W - 16) + 8), static_cast<float>((i * 53) % (H - 16) + 8));
        scene->addChild(s);
        if (i < MOVING) moving.push_back(s);
    }
    rig.engine->stage().setPartlyDrawEnabled(partly);
    bench::movingFrames(state, *rig.engine, moving);
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FramePartialRedrawOff(benchmark::State& state) { frames(state, false); }
void BM_FramePartialRedrawOn(benchmark::State& state) { frames(state, true); }
BENCHMARK(BM_FramePartialRedrawOff)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_FramePartialRedrawOn)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();

// Reference: copying one RGBA frame.
void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<unsigned char> a(static_cast<std::size_t>(W) * H * 4, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(a.size()));
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

GROWTH_MAIN({{"BM_FramePartialRedrawOn", "BM_FramePartialRedrawOff"}})
