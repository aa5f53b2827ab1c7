// Parse throughput of the table reader on a generated 20 MB table set, next
// to the floor every reader pays (one scan of the bytes for tabs and line
// ends), and of the whole table start-up with and without the loader thread.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/growth.h"
#include "core/tab/game_table_data_pool.h"
#include "core/tab/game_table_manager.h"
#include "engine/base/diagnostics.h"
#include "engine/base/main_queue.h"
#include "engine/data/file_access.h"
#include "tests/core/tab/reference/tab_reference.h"

namespace {

constexpr std::size_t kSetBytes = 20u << 20;
constexpr int kTables = 76;

// 76 tables of mixed integer, float and text columns, about 20 MB in all.
const std::vector<std::string>& tableSet() {
    static const std::vector<std::string> set = [] {
        std::vector<std::string> out;
        std::size_t perTable = kSetBytes / kTables;
        unsigned seed = 12345;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        for (int t = 0; t < kTables; ++t) {
            std::string s = "# generated\nINT\tSTRING\tINT\tFLOAT\tSTRING\tARRAY\tINT\n";
            for (int row = 0; s.size() < perTable; ++row) {
                s += std::to_string(row) + "\tkey_" + std::to_string(next() % 100000) + "\t" +
                     std::to_string(static_cast<int>(next() % 2000000) - 1000000) + "\t" +
                     std::to_string((next() % 10000) / 100.0) + "\tsome text of a row " +
                     std::to_string(next() % 1000) + "\t1|2|" + std::to_string(next() % 50) + "\t" +
                     std::to_string(next() % 7) + "\n";
            }
            out.push_back(std::move(s));
        }
        return out;
    }();
    return set;
}

std::size_t setBytes() {
    std::size_t n = 0;
    for (const auto& t : tableSet()) n += t.size();
    return n;
}

// The floor: find every tab and line end once.
void BM_PlainScan(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t separators = 0;
        for (const auto& t : tableSet())
            for (char c : t) separators += (c == '\t') | (c == '\n') | (c == '\r');
        benchmark::DoNotOptimize(separators);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * setBytes()));
}
BENCHMARK(BM_PlainScan)->Unit(benchmark::kMillisecond);

// The reader alone, one thread, texts in memory.
void BM_ParseSingleThread(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t rows = 0;
        for (const auto& t : tableSet()) {
            LoadTable table;
            table.ReadFileFromText("bench", t.data(), t.size());
            rows += static_cast<std::size_t>(table.GetRowCount());
        }
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * setBytes()));
}
BENCHMARK(BM_ParseSingleThread)->Unit(benchmark::kMillisecond);

// One generated table of about `bytes` bytes (CR LF line ends, as the
// game's files have).
const std::string& tableOfSize(std::size_t bytes) {
    static std::map<std::size_t, std::string> made;
    std::string& s = made[bytes];
    if (!s.empty()) return s;
    unsigned seed = 777;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    s = "# generated\r\nINT\tSTRING\tINT\tFLOAT\tSTRING\tARRAY\tINT\r\n";
    for (int row = 0; s.size() < bytes; ++row) {
        s += std::to_string(row) + "\tkey_" + std::to_string(next() % 100000) + "\t" +
             std::to_string(static_cast<int>(next() % 2000000) - 1000000) + "\t" +
             std::to_string((next() % 10000) / 100.0) + "\tsome text of a row " + std::to_string(next() % 1000) +
             "\t1|2|" + std::to_string(next() % 50) + "\t" + std::to_string(next() % 7) + "\r\n";
    }
    return s;
}

// The reader on one table over sizes a decade apart.
void BM_ParseBySize(benchmark::State& state) {
    const std::string& t = tableOfSize(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        LoadTable table;
        table.ReadFileFromText("bench", t.data(), t.size());
        benchmark::DoNotOptimize(table.GetRowCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseBySize)->Arg(640000)->Arg(6400000)->Arg(64000000)->Complexity()->Unit(benchmark::kMillisecond);

// The former reader on the same tables: the rate the current one is
// measured against.
void BM_ParseBySizeFormerReader(benchmark::State& state) {
    const std::string& t = tableOfSize(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        tabref::LoadTable table;
        table.ReadFileFromText("bench", t.data(), t.size());
        benchmark::DoNotOptimize(table.GetRowCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseBySizeFormerReader)
    ->Arg(640000)
    ->Arg(6400000)
    ->Arg(64000000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// Its reference: every line end and tab of the same bytes found with memchr
// (a line at a time, then the tabs inside it), the least any reader of the
// fields does.
void BM_MemchrScanBySize(benchmark::State& state) {
    const std::string& t = tableOfSize(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::size_t separators = 0;
        const char* p = t.data();
        const char* end = p + t.size();
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            const char* lineEnd = nl ? nl : end;
            for (const char* q = p;
                 (q = static_cast<const char*>(std::memchr(q, '\t', static_cast<std::size_t>(lineEnd - q)))); ++q)
                ++separators;
            ++separators;
            p = lineEnd + 1;
        }
        benchmark::DoNotOptimize(separators);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MemchrScanBySize)->Arg(640000)->Arg(6400000)->Arg(64000000)->Complexity()->Unit(benchmark::kMillisecond);

// The table set as files under the 76 table names.
class TableFolder {
public:
    TableFolder() {
        char tmpl[] = "/tmp/tabbench.XXXXXX";
        m_dir = mkdtemp(tmpl);
        const auto& names = CGameTableManager::GetTableMap();
        for (int id = 0; id < kTables; ++id) {
            const std::string& text = tableSet()[static_cast<std::size_t>(id)];
            eng::FileAccess::writeFile(m_dir + "/" + names.at(id) + ".tab", text.data(), text.size());
        }
    }
    ~TableFolder() {
        for (const auto& f : eng::FileAccess::listDir(m_dir)) eng::FileAccess::remove(m_dir + "/" + f);
        ::rmdir(m_dir.c_str());
    }
    const std::string& dir() const { return m_dir; }

private:
    std::string m_dir;
};

// The table start-up: read every file, tables 0..20 at once, the rest on
// the loader (or, with `threaded` false, on the main thread), while the main
// thread builds the dictionaries.
void startup(benchmark::State& state, bool threaded) {
    TableFolder folder;
    eng::FileAccess::shared().setResourceRoot(folder.dir());
    eng::setLogSink([](const std::string&) {});
    eng::ThreadLauncher::setMode(threaded ? eng::ThreadLauncher::Mode::THREADS : eng::ThreadLauncher::Mode::MAIN_QUEUE);
    for (auto _ : state) {
        CGameTableManager tables;
        tables.Init();
        tables.AsyncInit();
        CGameTableDataPool pool(&tables);
        pool.Init();
        tables.WaitTablesLoaded();
        pool.Init_After();
        eng::MainQueue::shared().clear();
        benchmark::DoNotOptimize(tables.GetTableData(75));
    }
    eng::ThreadLauncher::setMode(eng::ThreadLauncher::Mode::THREADS);
    eng::setLogSink(nullptr);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * setBytes()));
}

void BM_StartupSingleThread(benchmark::State& state) { startup(state, false); }
void BM_StartupWithLoaderThread(benchmark::State& state) { startup(state, true); }
BENCHMARK(BM_StartupSingleThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartupWithLoaderThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The rate of the reader (and of the former one) as a share of the memchr
// scan's: the scan's time over the reader's.
GROWTH_MAIN({{"BM_MemchrScanBySize", "BM_ParseBySize"}, {"BM_MemchrScanBySize", "BM_ParseBySizeFormerReader"}})
