// Frames of a running stage whose `moving` sprites step one pixel right and
// back again, frame after frame, on a manual clock at the game's 1/38 s. Each
// frame is waited for to its end (glFinish): the swap may not wait, and a
// frame partial redraw leaves undrawn has no swap.
#pragma once

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <vector>

#include "engine/loop/clock.h"
#include "engine/scene/sprite.h"
#include "engine/stage/engine.h"

namespace bench {

inline void movingFrames(benchmark::State& state, eng::Engine& engine, const std::vector<eng::Sprite*>& moving) {
    auto step = [&engine] {
        engine.manualClock()->advance(1.0 / 38.0);
        engine.stage().mainLoopStep();
    };
    for (int i = 0; i < 3; ++i) step();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (eng::Sprite* s : moving) s->setPosition(s->position().x + ((frame & 1) ? 1.0f : -1.0f), s->position().y);
        step();
        glFinish();
    }
}

}  // namespace bench
