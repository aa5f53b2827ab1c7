// An engine on the manual clock whose stage draws through an EGL renderer
// of a given size, as the host's frames do; `step()` is one frame of 1/38 s.
// Without an EGL context `renderer` stays null and `error` says why.
#pragma once

#include <memory>
#include <string>

#include "engine/base/object.h"
#include "engine/loop/clock.h"
#include "engine/render/gles2/egl_gl.h"
#include "engine/render/renderer.h"
#include "engine/stage/engine.h"
#include "engine/stage/stage_renderer.h"

namespace bench {

struct EglStage {
    EglStage(int width, int height) {
        auto gl = eng::EglGl::create(width, height, &error);
        if (!gl) return;
        eng::Engine::Options options;
        options.clock = std::make_unique<eng::ManualClock>();
        engine = std::make_unique<eng::Engine>(std::move(options));
        renderer = std::make_unique<eng::Renderer>(std::move(gl));
        renderer->makeCurrent();
        renderer->init();
        stageRenderer = std::make_unique<eng::StageRenderer>(*renderer);
        engine->sharedView().setFrameSize(width, height);
        engine->stage().setView(&engine->sharedView());
        engine->stage().setRenderer(stageRenderer.get());
    }
    ~EglStage() {
        eng::ReleasePool::drainCurrent();
        engine.reset();
    }
    void step() {
        engine->manualClock()->advance(1.0 / 38.0);
        engine->stage().mainLoopStep();
    }

    std::string error;
    std::unique_ptr<eng::Renderer> renderer;
    std::unique_ptr<eng::StageRenderer> stageRenderer;
    std::unique_ptr<eng::Engine> engine;  // goes first
};

}  // namespace bench
