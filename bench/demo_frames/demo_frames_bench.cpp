// The demo game's frames per window beside the frame budget (1/38 s) and an
// empty scene's frame, measured here on the same renderer and surface:
//   bench_demo_frames STATS_FILE [benchmark options]
// STATS_FILE is what `game_host --frame-stats` wrote for a headless run of
// the demo (bench/demo_frames/run.sh plays it). Each frame's wall time is
// the whole frame step; its GL wait is the time spent in the swap, which
// waits for the frame's drawing to finish.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/egl_stage.h"
#include "engine/scene/scene.h"

namespace {

constexpr int W = 1136, H = 640;  // the host's default surface
constexpr double kBudgetMs = 1000.0 / 38.0;

struct Row {
    std::string window;
    long frames = 0;
    double wallMedian = 0, wallLongest = 0, glMedian = 0, glLongest = 0;
};

// The rows of a --frame-stats file; false with `error` set for anything else.
bool readStats(const std::string& path, std::vector<Row>& rows, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read '" + path + "'";
        return false;
    }
    std::string line;
    if (!std::getline(file, line) || line.rfind("window\tframes\t", 0) != 0) {
        error = "'" + path + "' is not a frame statistics file (no header line)";
        return false;
    }
    for (int number = 2; std::getline(file, line); ++number) {
        std::istringstream cells(line);
        Row r;
        std::string rest;
        if (!std::getline(cells, r.window, '\t') ||
            !(cells >> r.frames >> r.wallMedian >> r.wallLongest >> r.glMedian >> r.glLongest) || (cells >> rest) ||
            r.frames <= 0) {
            error = "'" + path + "' line " + std::to_string(number) + ": want WINDOW and five numbers";
            return false;
        }
        rows.push_back(r);
    }
    if (rows.empty()) error = "'" + path + "' holds no frames";
    return !rows.empty();
}

std::vector<double> g_emptyWall, g_emptyGl;  // ms, one per measured frame

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

double longest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// Reference: frames of an empty running scene, whole frames as the game
// draws them (partial redraw off), timed as the host times the demo's.
void BM_EmptySceneFrame(benchmark::State& state) {
    bench::EglStage rig(W, H);
    if (!rig.renderer) {
        state.SkipWithError(("no EGL context: " + rig.error).c_str());
        return;
    }
    rig.engine->stage().startScene(eng::Scene::create());
    for (int i = 0; i < 3; ++i) rig.step();
    g_emptyWall.clear();
    g_emptyGl.clear();
    for (auto _ : state) {
        const double swapBefore = rig.renderer->swapSeconds();
        const auto start = std::chrono::steady_clock::now();
        rig.step();
        g_emptyWall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        g_emptyGl.push_back((rig.renderer->swapSeconds() - swapBefore) * 1000);
    }
    state.counters["wall_median_ms"] = median(g_emptyWall);
    state.counters["gl_wait_median_ms"] = median(g_emptyGl);
}
BENCHMARK(BM_EmptySceneFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

void printRow(const Row& r) {
    std::printf("%-14s %7ld %12.3f %12.3f %10.3f %10.3f %9.2f %9.2f\n", r.window.c_str(), r.frames, r.wallMedian,
                r.wallLongest, r.glMedian, r.glLongest, r.wallMedian / kBudgetMs, r.wallLongest / kBudgetMs);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_demo_frames STATS_FILE [benchmark options]\n");
        return 2;
    }
    std::vector<Row> rows;
    std::string error;
    if (!readStats(argv[1], rows, error)) {
        std::fprintf(stderr, "bench_demo_frames: %s\n", error.c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nframes per window, ms (budget %.1f ms a frame; the last two columns are wall / budget)\n",
                kBudgetMs);
    std::printf("%-14s %7s %12s %12s %10s %10s %9s %9s\n", "window", "frames", "wall median", "wall longest",
                "GL median", "GL longest", "median", "longest");
    for (const Row& r : rows) printRow(r);
    if (!g_emptyWall.empty())
        printRow({"empty scene", static_cast<long>(g_emptyWall.size()), median(g_emptyWall), longest(g_emptyWall),
                  median(g_emptyGl), longest(g_emptyGl)});
    return 0;
}
