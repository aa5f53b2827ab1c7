// Glyph-page fonts and their label: glyph look-ups per second, cached (the
// glyph map) beside a bare map of the same keys, and first looks-ups that
// render each glyph through FreeType into its page beside FreeType drawing
// the same characters alone; and re-laying out a label of N characters
// beside copying its quads. Sizes a decade apart give the growth.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "bench/ui/recording_engine.h"
#include "engine/loop/clock.h"
#include "engine/render/headless/recording_gl.h"
#include "engine/render/renderer.h"
#include "engine/stage/engine.h"
#include "engine/text/freetype/freetype_glyphs.h"
#include "ui/label_nodes/dyn_bm_font_conf.h"
#include "ui/label_nodes/label_dyn_bm_font.h"
#include "ui/label_nodes/text_field_dyn_bm_font.h"

namespace {

// An engine drawing into the recording backend, glyphs from FreeType.
struct Rig {
    Rig() { engine = bench::recordingEngine("freetype"); }
    ~Rig() {
        removeDynBMFontConfCache();
        eng::ReleasePool::drainCurrent();
    }
    std::unique_ptr<eng::Engine> engine;
};

// Characters from the common Chinese block, as most of the game's text is.
char16_t nth(long i) { return static_cast<char16_t>(0x4E00 + i); }

void BM_GlyphLookupCached(benchmark::State& state) {
    Rig rig;
    CCDynBMFontConf* conf = createDynBMFontConf("Arial", 18);
    const long n = state.range(0);
    for (long i = 0; i < n; ++i) conf->getFontDef(nth(i));
    for (auto _ : state)
        for (long i = 0; i < n; ++i) benchmark::DoNotOptimize(conf->getFontDef(nth(i)));
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_GlyphLookupCached)->Arg(10)->Arg(100)->Complexity();

// The reference: a bare ordered map of the same keys.
void BM_MapLookup(benchmark::State& state) {
    std::map<std::uint32_t, int> m;
    const long n = state.range(0);
    for (long i = 0; i < n; ++i) m[nth(i)] = static_cast<int>(i);
    for (auto _ : state)
        for (long i = 0; i < n; ++i) benchmark::DoNotOptimize(m.find(nth(i)));
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_MapLookup)->Arg(10)->Arg(100)->Complexity();

// Each look-up renders its glyph and uploads the page again.
void BM_GlyphLookupFirst(benchmark::State& state) {
    Rig rig;
    const long n = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        eng::Ref<CCDynBMFontConf> conf(CCDynBMFontConf::create(256, 256, "Arial", 18));
        state.ResumeTiming();
        for (long i = 0; i < n; ++i) benchmark::DoNotOptimize(conf->getFontDef(nth(i)));
        state.PauseTiming();
        conf.reset();
        eng::ReleasePool::drainCurrent();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_GlyphLookupFirst)->Arg(10)->Arg(100)->Complexity()->Unit(benchmark::kMicrosecond);

// The reference: FreeType drawing the same characters one by one.
void BM_FreeTypeAlone(benchmark::State& state) {
    eng::FreeTypeGlyphs glyphs;
    eng::FontSpec spec;
    spec.name = "Arial";
    spec.size = 18;
    const long n = state.range(0);
    eng::GlyphImage out;
    for (auto _ : state)
        for (long i = 0; i < n; ++i) {
            const char16_t c = nth(i);
            const char utf8[] = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                                 static_cast<char>(0x80 | (c & 0x3F)), 0};
            glyphs.render(utf8, spec, out);
            benchmark::DoNotOptimize(out.rgba.data());
        }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_FreeTypeAlone)->Arg(10)->Arg(100)->Complexity()->Unit(benchmark::kMicrosecond);

std::string labelText(long n) {
    const std::string words = "Card battle in the ancient hall\n";
    std::string s;
    while (static_cast<long>(s.size()) < n) s += words;
    s.resize(static_cast<std::size_t>(n));
    return s;
}

// Lines, positions and alignment again, without rendering anything.
void BM_LabelRelayout(benchmark::State& state) {
    Rig rig;
    const long n = state.range(0);
    CCLabelDynBMFont* l = CCLabelDynBMFont::create(labelText(n).c_str(), "Arial", 18, 300, -1);
    l->setMultiLineEnabled(true);
    l->setAlignment(1);
    for (auto _ : state) l->updateLabel();
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_LabelRelayout)->Arg(200)->Arg(2000)->Arg(20000)->Complexity()->Unit(benchmark::kMicrosecond);

// The reference: copying N quads.
void BM_QuadCopy(benchmark::State& state) {
    const long n = state.range(0);
    std::vector<eng::Quad> from(static_cast<std::size_t>(n)), to(static_cast<std::size_t>(n));
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), sizeof(eng::Quad) * static_cast<std::size_t>(n));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_QuadCopy)->Arg(200)->Arg(2000)->Arg(20000)->Complexity()->Unit(benchmark::kMicrosecond);

// One character typed and taken back: each rebuilds the field's glyphs.
void BM_TextFieldTypeAndDelete(benchmark::State& state) {
    Rig rig;
    const long n = state.range(0);
    CCTextFieldDynBMFont* f = CCTextFieldDynBMFont::textFieldWithPlaceHolder("", "Arial", 18);
    f->setString(labelText(n));
    for (auto _ : state) {
        f->insertText(std::string("x"));
        f->deleteBackward();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_TextFieldTypeAndDelete)->Arg(200)->Arg(2000)->Complexity()->Unit(benchmark::kMicrosecond);

// The reference: a label's text set to the same two texts.
void BM_LabelSetStringTwice(benchmark::State& state) {
    Rig rig;
    const long n = state.range(0);
    const std::string a = labelText(n), b = a + "x";
    CCLabelDynBMFont* l = CCLabelDynBMFont::create(a.c_str(), "Arial", 18, -1, -1);
    for (auto _ : state) {
        l->setString(b);
        l->setString(a);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_LabelSetStringTwice)->Arg(200)->Arg(2000)->Complexity()->Unit(benchmark::kMicrosecond);

}  // namespace
