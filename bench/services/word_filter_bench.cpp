// The banned-word check over texts of 20, 200 and 2,000 bytes, against the
// walk that tests every substring of the text against the Bloom filter
// alone, and against a plain scan of the text (the floor of any check).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "core/tab/tab.h"
#include "services/word_filter_manager.h"

namespace {

// 500 banned words of 2 to 8 letters, and separators "*-".
std::unique_ptr<LoadTable> wordTable() {
    std::mt19937 rng(3);
    std::string text = "INT\tSTRING\n0\t*-\n";
    for (int id = 1; id < 500; ++id) {
        std::string w;
        const int len = 2 + static_cast<int>(rng() % 7);
        for (int i = 0; i < len; ++i) w += static_cast<char>('a' + rng() % 26);
        text += std::to_string(id) + "\t" + w + "\n";
    }
    auto t = std::make_unique<LoadTable>();
    t->ReadFileFromText("filterword", text.data(), text.size());
    return t;
}

// Innocent text: letters no banned word holds ("zz" joins nothing here).
std::string text(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += (i % 2) ? 'z' : 'Z';
    return s;
}

CWordFilterManager* filter() {
    static std::unique_ptr<LoadTable> table = wordTable();
    CWordFilterManager* f = CWordFilterManager::sharedWordFilterManager();
    if (!f->IsLoaded()) f->wordFilterInit(table.get());
    return f;
}

void BM_CheckText(benchmark::State& state) {
    CWordFilterManager* f = filter();
    const std::string t = text(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string found;
        benchmark::DoNotOptimize(f->checkText(t, found));
    }
    state.SetComplexityN(state.range(0));
}

// Every substring of the cleaned text against the filter, shortest first
// from each start, stopping at the first hit. The texts hold no banned word,
// so a hit ("reported" 1) is a false positive, and a long text that meets
// one early stops sooner than a short one without.
void BM_AllSubstringWalk(benchmark::State& state) {
    CWordFilterManager* f = filter();
    const std::string t = text(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const std::string clean = f->Clean(t);
        bool hit = false;
        for (std::size_t j = 0; j < clean.size() && !hit; ++j)
            for (std::size_t e = j + 1; e <= clean.size() && !hit; ++e)
                hit = f->GetFilter()->contains(clean.data() + j, e - j);
        benchmark::DoNotOptimize(hit);
        state.counters["reported"] = hit ? 1 : 0;
    }
    state.SetComplexityN(state.range(0));
}

void BM_PlainScan(benchmark::State& state) {
    const std::string t = text(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::size_t n = 0;
        for (char c : t) n += c == '*';
        benchmark::DoNotOptimize(n);
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_CheckText)->Arg(20)->Arg(200)->Arg(2000)->Complexity();
BENCHMARK(BM_AllSubstringWalk)->Arg(20)->Arg(200)->Arg(2000)->Complexity();
BENCHMARK(BM_PlainScan)->Arg(20)->Arg(200)->Arg(2000)->Complexity();

}  // namespace
