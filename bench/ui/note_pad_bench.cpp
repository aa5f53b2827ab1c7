// The note pad's cost grows with its log: every new note re-lays the whole
// label, and showing the window again re-adds every kept note one by one.
// Appending note N to a pad and re-creating a pad of N notes, beside setting
// the same text on one label once, at sizes a decade apart give the growth.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/ui/recording_engine.h"
#include "engine/loop/clock.h"
#include "engine/render/headless/recording_gl.h"
#include "engine/render/renderer.h"
#include "engine/stage/engine.h"
#include "ui/label_nodes/dyn_bm_font_conf.h"
#include "ui/label_nodes/label_dbf_string_parser.h"
#include "ui/label_nodes/label_dyn_bm_font.h"
#include "ui/layout/ui_data_cache.h"
#include "ui/widgets/ui_note_pads.h"

namespace {

// An engine drawing into the recording backend with the fixed-metric glyphs.
struct Rig {
    Rig() { engine = bench::recordingEngine("fake"); }
    ~Rig() {
        eng::ReleasePool::drainCurrent();
        removeDynBMFontConfCache();
        CUIDataCache::purgeSharedCache();
    }
    std::unique_ptr<eng::Engine> engine;
};

const std::string kNote = "#cC02020Ann#E: anyone up for a duel?";

// A 400 x 300 pad at font size 20.
eng::Ref<CUINotePad> makePad() {
    eng::Ref<CUINotePad> p(CUINotePad::create());
    eng::Ref<CUIBaseData> rec(CUIDataCache::CreateUIDataByType(UI_NODE_NOTE_PAD));
    rec->rect = eng::Rect(0, 0, 400, 300);
    p->InitData(rec.get());
    p->CreateNode();
    p->InitNode(true);
    p->GetNoteLayer()->setSelfSize(eng::Size(400, 300));
    p->SetFontSize(20);
    return p;
}

void BM_NotePadAppendNoteN(benchmark::State& state) {
    Rig rig;
    const long n = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        eng::Ref<CUINotePad> p = makePad();
        for (long i = 1; i < n; ++i) {
            p->AddNewNote(kNote, true);
            eng::ReleasePool::drainCurrent();  // as each frame does
        }
        state.ResumeTiming();
        p->AddNewNote(kNote, true);
        state.PauseTiming();
        p.reset();
        eng::ReleasePool::drainCurrent();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_NotePadAppendNoteN)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(8)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

void BM_NotePadReCreateRes(benchmark::State& state) {
    Rig rig;
    const long n = state.range(0);
    eng::Ref<CUINotePad> p = makePad();
    for (long i = 0; i < n; ++i) {
        p->AddNewNote(kNote, true);
        eng::ReleasePool::drainCurrent();
    }
    for (auto _ : state) {
        state.PauseTiming();
        p->FreeRes();
        eng::ReleasePool::drainCurrent();
        state.ResumeTiming();
        p->ReCreateRes();
        state.PauseTiming();
        eng::ReleasePool::drainCurrent();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_NotePadReCreateRes)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(3)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// The reference: the same N notes set on one label at once.
void BM_LabelSetTextOnce(benchmark::State& state) {
    Rig rig;
    const long n = state.range(0);
    std::string all;
    for (long i = 0; i < n; ++i) all += (i ? "\\n" : "") + kNote;
    eng::Ref<CCLabelDynBMFont> label(CCLabelDynBMFont::create("", "Arial", 20, 400));
    label->setMultiLineEnabled(true);
    for (auto _ : state) {
        state.PauseTiming();
        label->setString(std::string());
        state.ResumeTiming();
        CCLabelDBFStringParser parser;
        parser.parseUTF8(all);
        parser.applyTo(label.get());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_LabelSetTextOnce)->Arg(10)->Arg(100)->Arg(1000)->Complexity()->Unit(benchmark::kMicrosecond);

}  // namespace
