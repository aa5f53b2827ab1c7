// The dungeon indexes of the player model built from a generated "copy"
// table, then 10,000 open and passed queries, against a plain pass over the
// same rows; over tables of 50, 500 and 5,000 rows.
#include <benchmark/benchmark.h>

#include <string>

#include "core/tab/game_table_manager.h"
#include "engine/stage/engine.h"
#include "player/player_data.h"

namespace {

// Ten stages per 100 rows, star levels 1 to 3, every fifth row of type 1.
std::string copyTable(int rows) {
    std::string text;
    for (int c = 0; c < 15; ++c) text += c ? "\tINT" : "INT";
    text += "\n";
    for (int id = 1; id <= rows; ++id) {
        const int cells[15] = {id, id / 10, 0, id % 5 == 0 ? 1 : 0, 0, 0, 0, 1 + id % 3, 0, 0, 0, 0, 0, 0, id - 1};
        for (int c = 0; c < 15; ++c) text += (c ? "\t" : "") + std::to_string(cells[c]);
        text += "\n";
    }
    return text;
}

struct Fixture {
    explicit Fixture(int rows) {
        CGameTableManager::purgeShared();
        CPlayerData::PurgeShared();
        const std::string text = copyTable(rows);
        CGameTableManager::SharedManager()->AnalysisTable("copy", text.data(), text.size());
        table = CGameTableManager::SharedManager()->GetTableData("copy");
    }
    ~Fixture() {
        CPlayerData::PurgeShared();
        CGameTableManager::purgeShared();
    }
    const LoadTable* table = nullptr;
};

void BM_InitAndQueries(benchmark::State& state) {
    eng::Engine engine;
    const int rows = static_cast<int>(state.range(0));
    Fixture f(rows);
    CPlayerData* player = CPlayerData::SharedData();
    for (auto _ : state) {
        player->Init();
        for (int id = 1; id <= rows; id += 2) player->AddPassedCopy(id, 1, 0);
        int open = 0;
        for (int q = 0; q < 10000; ++q) {
            const int id = 1 + q % rows;
            open += player->IsCopyOpen(id) + player->IsCopyPassed(id) + player->IsStageOpen(id / 10);
        }
        benchmark::DoNotOptimize(open);
    }
    state.SetComplexityN(rows);
}

// The reference: one read of the same cells of every row.
void BM_PlainPass(benchmark::State& state) {
    eng::Engine engine;
    const int rows = static_cast<int>(state.range(0));
    Fixture f(rows);
    for (auto _ : state) {
        long sum = 0;
        for (int i = 0; i < f.table->GetRowCount(); ++i) {
            const TabEleData* row = f.table->GetFieldDataByLine(i);
            sum +=
                f.table->GetInt(row, 1) + f.table->GetInt(row, 3) + f.table->GetInt(row, 7) + f.table->GetInt(row, 14);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(rows);
}

}  // namespace

BENCHMARK(BM_InitAndQueries)->Arg(50)->Arg(500)->Arg(5000)->Complexity();
BENCHMARK(BM_PlainPass)->Arg(50)->Arg(500)->Arg(5000)->Complexity();
BENCHMARK_MAIN();
