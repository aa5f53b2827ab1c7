// One frame of a scene of N widgets (sprites under the UI root) with the
// traffic debug labels beside the same frame without them, on the real
// software rasteriser (the recording backend when no EGL context can be
// had). Wall time, each frame's drawing finished (a pixel read waits for
// it); sizes a decade apart give the growth of each.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/loop/clock.h"
#include "engine/render/gles2/egl_gl.h"
#include "engine/render/headless/recording_gl.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/stage/engine.h"
#include "ui/ui_window_manager.h"

namespace {

void frameOfWidgets(benchmark::State& state, bool labels) {
    eng::Engine::Options options;
    options.clock = std::make_unique<eng::ManualClock>();
    eng::Engine engine(std::move(options));
    std::string error;
    std::unique_ptr<eng::GlApi> gl = eng::EglGl::create(1136, 640, &error);
    if (!gl) gl = std::make_unique<eng::RecordingGl>(1136, 640);
    auto renderer = std::make_unique<eng::Renderer>(std::move(gl));
    renderer->makeCurrent();
    if (!renderer->init()) {
        state.SkipWithError("renderer did not start");
        return;
    }
    eng::Renderer& r = *renderer;
    engine.setRenderer(std::move(renderer));
    engine.setGlyphs("freetype");
    eng::Scene* scene = eng::Scene::create();
    engine.stage().startScene(scene);

    auto image = eng::Ref<eng::Image>::adopt(new eng::Image());
    image->createManual(16, 16, 8);
    image->fillWithColor(0x40, 0x80, 0xC0, 16, 16);
    auto texture = eng::Ref<eng::Texture>::adopt(new eng::Texture());
    texture->initWithImage(image.get());
    const long count = state.range(0);
    for (long i = 0; i < count; ++i) {
        eng::Sprite* s = eng::Sprite::createWithTexture(texture.get());
        s->setPosition(static_cast<float>((i * 13) % 1120), static_cast<float>((i * 7) % 630));
        scene->addChild(s);
    }
    CUIWindowManager* wm = CUIWindowManager::SharedManager();
    std::int64_t sent = 0;
    CUIWindowManager::hooks().sentBytes = [&sent] { return sent; };
    CUIWindowManager::hooks().receivedBytes = [&sent] { return sent / 2; };
    auto step = [&] {
        engine.manualClock()->advance(1.0 / 38.0);
        if (labels) wm->update(1.0f / 38.0f);  // the labels' per-frame text
        engine.stage().mainLoopStep();
        unsigned char pixel[4];
        r.gl().readPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel[0]);
    };
    step();
    if (labels) wm->CreateTrafficLabel(scene);
    step();
    for (auto _ : state) {
        sent += 1500;  // the counters change every frame
        step();
    }
    state.SetComplexityN(count);
    CUIWindowManager::hooks().sentBytes = nullptr;
    CUIWindowManager::hooks().receivedBytes = nullptr;
    CUIWindowManager::purgeShared();
    engine.stage().end();
    engine.stage().mainLoopStep();
}

void BM_FrameWithDebugLabels(benchmark::State& state) { frameOfWidgets(state, true); }
// The reference: the same frame without the labels.
void BM_FrameWithoutDebugLabels(benchmark::State& state) { frameOfWidgets(state, false); }

BENCHMARK(BM_FrameWithoutDebugLabels)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithDebugLabels)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Complexity()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
