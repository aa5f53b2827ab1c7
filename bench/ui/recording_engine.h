// What the UI benchmarks share: an engine on a manual clock drawing into
// the recording GL backend, so a benchmark measures the UI's own work and
// not the software renderer's.
#pragma once

#include <memory>
#include <utility>

#include "engine/loop/clock.h"
#include "engine/render/headless/recording_gl.h"
#include "engine/render/renderer.h"
#include "engine/stage/engine.h"

namespace bench {

// `glyphs`, when given, names the glyph renderer ("freetype", "fake").
inline std::unique_ptr<eng::Engine> recordingEngine(const char* glyphs = nullptr) {
    eng::Engine::Options options;
    options.clock = std::make_unique<eng::ManualClock>();
    auto engine = std::make_unique<eng::Engine>(std::move(options));
    auto r = std::make_unique<eng::Renderer>(std::make_unique<eng::RecordingGl>(64, 64));
    r->makeCurrent();
    r->init();
    engine->setRenderer(std::move(r));
    if (glyphs) engine->setGlyphs(glyphs);
    return engine;
}

}  // namespace bench
