// What the desktop window adds to a frame, on a virtual display the
// benchmark starts, at sizes a decade apart in width (the pixel count grows a
// hundredfold):
//   - a whole frame of one scene (a backdrop and 200 sprites, 20 of them
//     moving, drawn, swapped and waited for) in a window of the design size,
//     beside the same frame on the headless pbuffer: the window's share is
//     showing the frame, since the game draws straight into the window; and
//     in a window of 9/10 the size, where the frame is drawn off-screen and
//     scaled in;
//   - `present` (showing a finished frame again: the swap, which waits for
//     the copy to the display) beside a memcpy of the frame's bytes.
// The budget they compete for is the game's frame interval, 1/38 s.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/growth.h"
#include "bench/moving_frames.h"
#include "engine/input/input_entry.h"
#include "engine/loop/clock.h"
#include "engine/render/gles2/egl_gl.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/stage/engine.h"
#include "engine/stage/stage_renderer.h"
#include "engine/testing/xvfb_display.h"
#include "engine/window/desktop_window.h"

namespace {

XvfbDisplay& display() {
    static XvfbDisplay d;
    return d;
}

int heightFor(int width) { return width * 9 / 16; }

// Each repetition opens and closes its own window. On a loaded machine an
// open can fail for a moment; a repetition that skipped while the others ran
// would stop the whole program, so an open is tried a few times.
std::unique_ptr<eng::DesktopWindow> openWindow(int w, int h, std::string& error) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (auto window = eng::DesktopWindow::open("bench", w, h, &error)) return window;
        usleep(100000);
    }
    return nullptr;
}

// The window of the benchmark's size; null, the run skipped with why, when
// there is none to be had.
std::unique_ptr<eng::DesktopWindow> benchWindow(benchmark::State& state) {
    if (display().display().empty()) {
        state.SkipWithError("Xvfb did not start");
        return nullptr;
    }
    const int w = static_cast<int>(state.range(0));
    std::string error;
    auto window = openWindow(w, heightFor(w), error);
    if (!window) state.SkipWithError(error.c_str());
    return window;
}

void present(benchmark::State& state) {
    auto window = benchWindow(state);
    if (!window) return;
    const int w = window->surfaceWidth(), h = window->surfaceHeight();
    window->clearColor(0.2f, 0.4f, 0.6f, 1.0f);
    window->clear(GL_COLOR_BUFFER_BIT);
    for (auto _ : state) {
        window->swapBuffers();
        glFinish();
    }
    state.SetComplexityN(static_cast<int64_t>(w) * h);
    state.SetBytesProcessed(state.iterations() * w * h * 4);
}

eng::Ref<eng::Texture> solidTexture(int w, int h, unsigned rgba) {
    auto img = eng::Ref<eng::Image>::adopt(new eng::Image());
    img->createManual(w, h, 8);
    img->fillWithColor(rgba, 0, 0, w, h);
    auto texture = eng::Ref<eng::Texture>::adopt(new eng::Texture());
    texture->initWithImage(img.get());
    return texture;
}

constexpr int kSprites = 200, kMoving = 20;

// Whole frames of the scene on `gl`, each waited for to its end.
void sceneFrames(benchmark::State& state, std::unique_ptr<eng::GlApi> gl) {
    const int w = gl->surfaceWidth(), h = gl->surfaceHeight();
    eng::Engine::Options options;
    options.clock = std::make_unique<eng::ManualClock>();
    auto engine = std::make_unique<eng::Engine>(std::move(options));
    auto renderer = std::make_unique<eng::Renderer>(std::move(gl));
    renderer->makeCurrent();
    if (!renderer->init()) {
        state.SkipWithError("the renderer did not start");
        return;
    }
    eng::StageRenderer stageRenderer(*renderer);
    engine->sharedView().setFrameSize(static_cast<float>(w), static_cast<float>(h));
    engine->stage().setView(&engine->sharedView());
    engine->stage().setRenderer(&stageRenderer);
    {
        auto backdrop = solidTexture(w, h, 0x336699FF);
        auto small = solidTexture(16, 16, 0x8040C0FF);
        eng::Scene* scene = eng::Scene::create();
        engine->stage().startScene(scene);
        eng::Sprite* back = eng::Sprite::createWithTexture(backdrop.get());
        back->setAnchorPoint(eng::Point(0, 0));
        scene->addChild(back);
        std::vector<eng::Sprite*> moving;
        for (int i = 0; i < kSprites; ++i) {
            eng::Sprite* s = eng::Sprite::createWithTexture(small.get());
            s->setPosition(static_cast<float>((i * 37) % w), static_cast<float>((i * 53) % h));
            scene->addChild(s, 1);
            if (i < kMoving) moving.push_back(s);
        }
        bench::movingFrames(state, *engine, moving);
        state.SetComplexityN(static_cast<int64_t>(w) * h);
        eng::ReleasePool::drainCurrent();
    }
    engine.reset();
    renderer.reset();
}

// In a window of `percent` of the design size: 100 draws into the window
// itself, anything else off-screen and scaled in.
void windowFrames(benchmark::State& state, int percent) {
    auto window = benchWindow(state);
    if (!window) return;
    if (percent != 100) {
        const int ww = window->surfaceWidth() * percent / 100, wh = window->surfaceHeight() * percent / 100;
        SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), ww, wh);
        eng::InputEntry input;
        for (int i = 0; i < 200 && window->windowWidth() != ww; ++i) {
            SDL_Delay(5);
            window->pumpEvents(input, eng::WindowListener{});
        }
        if (window->windowWidth() != ww) {
            state.SkipWithError("the window did not take its new size");
            return;
        }
    }
    sceneFrames(state, std::move(window));
}

void BM_WindowFrame(benchmark::State& state) { windowFrames(state, 100); }
void BM_WindowFrameScaled(benchmark::State& state) { windowFrames(state, 90); }

void BM_HeadlessFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = heightFor(w);
    std::string error;
    auto gl = eng::EglGl::create(w, h, &error);
    if (!gl) {
        state.SkipWithError(("no EGL context: " + error).c_str());
        return;
    }
    sceneFrames(state, std::move(gl));
}

void frameCopy(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = heightFor(w);
    std::vector<unsigned char> from(static_cast<std::size_t>(w) * h * 4, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(static_cast<int64_t>(w) * h);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(from.size()));
}

}  // namespace

// Without a display (or a window on it) the program says so and measures
// nothing, rather than skipping some repetitions and not others.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::string error;
    if (display().display().empty()) {
        std::printf("bench_engine_window: skipped, Xvfb did not start\n");
        return 0;
    }
    if (!openWindow(114, heightFor(114), error)) {
        std::printf("bench_engine_window: skipped, %s\n", error.c_str());
        return 0;
    }
    growth::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.summary({{"BM_WindowFrame", "BM_HeadlessFrame"},
                      {"BM_WindowFrameScaled", "BM_HeadlessFrame"},
                      {"present", "frameCopy"}});
    benchmark::Shutdown();
    return 0;
}

BENCHMARK(BM_WindowFrame)->Arg(114)->Arg(1136)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFrameScaled)->Arg(114)->Arg(1136)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeadlessFrame)->Arg(114)->Arg(1136)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(present)->Arg(114)->Arg(1136)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(frameCopy)->Arg(114)->Arg(1136)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
