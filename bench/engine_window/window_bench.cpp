// What the desktop window adds to a frame: showing the game's finished frame
// in the window (the scaled copy out of the frame buffer and the swap, which
// waits for the copy), at a frame of the window's size, on a virtual display
// the benchmark starts. Sizes a decade apart in width, so the pixel count
// grows a hundredfold. Reference in the same run: a memcpy of the frame's
// bytes. The budget it competes for is the game's frame interval, 1/38 s.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

void present(benchmark::State& state) {
    if (display().display().empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    const int w = static_cast<int>(state.range(0)), h = heightFor(w);
    std::string error;
    auto window = openWindow(w, h, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    window->clearColor(0.2f, 0.4f, 0.6f, 1.0f);
    window->clear(GL_COLOR_BUFFER_BIT);
    for (auto _ : state) {
        window->swapBuffers();
        glFinish();
    }
    state.SetComplexityN(static_cast<int64_t>(w) * h);
    state.SetBytesProcessed(state.iterations() * w * h * 4);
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

BENCHMARK(present)->Arg(114)->Arg(1136)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(frameCopy)->Arg(114)->Arg(1136)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
