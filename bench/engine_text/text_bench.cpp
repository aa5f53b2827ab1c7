// Text and effects: glyph images per second through FreeType against the
// fixed-metric glyphs (the cost of layout and copying alone), over texts a
// decade apart in length; and one frame of 10 particle systems of 200
// particles plus a 2,000-quad glyph batch on the real software rasteriser,
// wall time with the wait for the drawing to finish (one pixel read back).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/data/file_access.h"
#include "engine/render/gles2/egl_gl.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/scene.h"
#include "engine/stage/engine.h"
#include "engine/text/freetype/freetype_glyphs.h"
#include "engine/text/headless/fake_glyphs.h"
#include "ui/sprite_nodes/font_batch_node.h"

namespace {

std::string sampleText(long n) {
    const std::string words = "Card battle in the ancient hall ";
    std::string s;
    while (static_cast<long>(s.size()) < n) s += words;
    s.resize(static_cast<std::size_t>(n));
    return s;
}

template <class Glyphs>
void renderText(benchmark::State& state, Glyphs& glyphs) {
    const std::string text = sampleText(state.range(0));
    eng::FontSpec spec;
    spec.name = "Arial";
    spec.size = 18;
    spec.width = 600;  // long texts wrap, as a label's do
    eng::GlyphImage out;
    for (auto _ : state) {
        glyphs.render(text, spec, out);
        benchmark::DoNotOptimize(out.rgba.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_GlyphsFreeType(benchmark::State& state) {
    eng::FreeTypeGlyphs glyphs;
    renderText(state, glyphs);
}
BENCHMARK(BM_GlyphsFreeType)->Arg(10)->Arg(100)->Arg(1000)->Complexity()->Unit(benchmark::kMicrosecond);

// The reference: the same layout with boxes for glyphs.
void BM_GlyphsFake(benchmark::State& state) {
    eng::FakeGlyphs glyphs;
    renderText(state, glyphs);
}
BENCHMARK(BM_GlyphsFake)->Arg(10)->Arg(100)->Arg(1000)->Complexity()->Unit(benchmark::kMicrosecond);

const char* kFlame =
    "<plist><dict><key>maxParticles</key><integer>200</integer>"
    "<key>particleLifespan</key><real>2</real><key>duration</key><real>-1</real>"
    "<key>speed</key><real>40</real><key>angleVariance</key><real>180</real>"
    "<key>startParticleSize</key><real>8</real><key>finishParticleSize</key><real>2</real>"
    "<key>startColorRed</key><real>1</real><key>startColorAlpha</key><real>1</real>"
    "<key>finishColorRed</key><real>1</real><key>finishColorAlpha</key><real>0</real>"
    "<key>blendFuncSource</key><integer>1</integer><key>blendFuncDestination</key><integer>771</integer>"
    "<key>textureFileName</key><string>dot.png</string></dict></plist>";

// One frame: 10 systems of 200 live particles and a 2,000-quad glyph batch.
void BM_EffectsFrame(benchmark::State& state) {
    std::string error;
    auto gl = eng::EglGl::create(480, 320, &error);
    if (!gl) {
        state.SkipWithError(("no EGL: " + error).c_str());
        return;
    }
    char tmpl[] = "/tmp/text_bench_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    eng::Engine::Options options;
    options.clock = std::make_unique<eng::ManualClock>();
    eng::Engine engine(std::move(options));
    auto renderer = std::make_unique<eng::Renderer>(std::move(gl));
    renderer->makeCurrent();
    renderer->init();
    engine.setRenderer(std::move(renderer));
    eng::FileAccess::shared().setResourceRoot(dir);
    auto dot = eng::Ref<eng::Image>::adopt(new eng::Image());
    dot->createManual(8, 8, 8);
    dot->fillWithColor(0xFF, 0, 0, 8, 8);
    dot->saveToFile(dir + "/dot.png");
    eng::FileAccess::writeFile(dir + "/flame.plist", kFlame, std::string(kFlame).size());

    eng::Scene* scene = eng::Scene::create();
    engine.stage().startScene(scene);
    for (int i = 0; i < 10; ++i) {
        eng::ParticleEmitter* p = eng::ParticleEmitter::create("flame.plist");
        p->setPosition(40.0f + 40 * i, 160);
        scene->addChild(p);
    }
    auto pageImage = eng::Ref<eng::Image>::adopt(new eng::Image());
    pageImage->createManual(256, 256, 8);
    pageImage->fillWithColor(0xFF, 0, 0, 256, 256);
    auto page = eng::Ref<eng::Texture>::adopt(new eng::Texture());
    page->initWithImage(pageImage.get());
    CCFontBatchNode* batch = CCFontBatchNode::create(page.get(), 2000);
    for (int i = 0; i < 2000; ++i) {
        batch->addFontQuad(i, eng::Rect(static_cast<float>(i % 16) * 16, static_cast<float>(i / 16 % 16) * 16, 12, 14));
        batch->setQuadPosition(i, eng::Point(static_cast<float>(i % 40) * 12, static_cast<float>(i / 40) * 6));
    }
    scene->addChild(batch);
    // Fill every system before measuring.
    for (int i = 0; i < 120; ++i) {
        engine.manualClock()->advance(1.0 / 38);
        engine.stage().mainLoopStep();
    }
    unsigned char pixel[4];
    for (auto _ : state) {
        engine.manualClock()->advance(1.0 / 38);
        engine.stage().mainLoopStep();
        // Reading a pixel back waits for the frame's drawing to finish.
        engine.renderer()->gl().readPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        benchmark::DoNotOptimize(pixel);
    }
    state.counters["budget_ms"] = 26.3;
    engine.stage().end();
    engine.stage().mainLoopStep();
}
BENCHMARK(BM_EffectsFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
