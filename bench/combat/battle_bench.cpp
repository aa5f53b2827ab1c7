// Whole local battles, the computer playing both camps: set-up to result on
// the smallest table set (one card a side, the deal, enter and attack
// skills). Battles per second, fitted over batches a decade apart; the
// reference in the same run copies a battle-sized block of memory.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "combat/combat.h"
#include "combat/skill_manager.h"
#include "combat/table_source.h"

namespace {

using namespace battle;

// Fills the tables, builds the store from them and installs it as skill_manager::_instance for as
// long as the object lives. The destructor sets the pointer to null rather than to its former
// value, so two of these must not overlap: destroying either would leave the other uninstalled.
struct battle_tables {
    battle_tables() {
        // Column types come from the schema string, one letter a column: 'I' makes an INT, any
        // other letter a TEXT. The tables must exist before the first row() call, which
        // dereferences its table unchecked.
        for (int id : {TABLE_ROUNDCONFIG, TABLE_BUFF, TABLE_SKILL, TABLE_SKILLTARGET, TABLE_CARD, TABLE_SELECT,
                       TABLE_AITARGET, TABLE_AIDEPLOY, TABLE_TARGETSELECT, TABLE_COUNTCARD}) {
            std::vector<cell_type> types;
            for (const char* s = combat_table_schema(id); *s; ++s)
                types.push_back(*s == 'I' ? cell_type::INT : cell_type::TEXT);
            tables[id] = std::make_unique<memory_table>(types);
        }
        row(TABLE_ROUNDCONFIG, {{0, "1"}, {1, "1"}, {2, "1"}, {3, "0"}, {4, "1"}, {5, "1"}, {6, "10"}});
        row(TABLE_ROUNDCONFIG, {{0, "2"}, {1, "1"}, {2, "2"}, {3, "0"}, {4, "0"}, {5, "0"}, {6, "10"}});
        row(TABLE_CARD, {{0, "1001"},
                         {1, "Militia"},
                         {3, "0"},
                         {8, "1"},
                         {9, "10"},
                         {10, "10"},
                         {11, "1|2|3"},
                         {18, "1"},
                         {24, "1"},
                         {26, "1"}});
        row(TABLE_CARD, {{0, "1002"},
                         {1, "Archer"},
                         {3, "0"},
                         {8, "1"},
                         {9, "3"},
                         {10, "30"},
                         {11, "1|2|3"},
                         {18, "1"},
                         {24, "1"},
                         {26, "1"}});
        row(TABLE_SKILL, {{0, "1"}, {1, "Attack"}, {11, "1"}, {12, "-attack"}, {15, "1"}, {24, "100"}});
        row(TABLE_SKILL, {{0, "61"}, {1, "Deal"}, {4, "61"}, {8, "2"}, {24, "100"}});
        row(TABLE_SKILL, {{0, "76"}, {1, "Enter"}, {4, "76"}, {8, "3"}, {24, "100"}});
        for (const char* id : {"1", "61", "76"}) row(TABLE_BUFF, {{0, id}, {3, id}, {13, "1"}, {28, "1"}});
        row(TABLE_SKILLTARGET, {{0, "1"}, {7, "1"}, {8, "1"}});
        row(TABLE_SKILLTARGET, {{0, "2"}, {4, "1"}});
        row(TABLE_SKILLTARGET, {{0, "3"}});
        row(TABLE_AIDEPLOY, {{0, "1"}, {1, "1"}});
        // init() comes after the last row so that the store is built from filled tables. The
        // lookup hands out borrowed pointers, and null for an id that has no table.
        store.init([this](int id) -> const table_source* {
            auto it = tables.find(id);
            return it == tables.end() ? nullptr : it->second.get();
        });
        skill_manager::_instance = &store;
    }
    ~battle_tables() { skill_manager::_instance = nullptr; }
    // Cells are given by column index and the columns left out stay empty strings. An index must
    // lie below combat_table_columns(id), since nothing checks it here.
    void row(int id, const std::map<int, std::string>& cells) {
        std::vector<std::string> r(static_cast<std::size_t>(combat_table_columns(id)));
        for (const auto& [c, v] : cells) r[static_cast<std::size_t>(c)] = v;
        tables[id]->add_row(r);
    }
    // Declared before store, so destroyed after it: the tables outlive the store that was built
    // from them.
    std::map<int, std::unique_ptr<memory_table>> tables;
    skill_manager store;
};

// One battle, computer against computer; the result.
int play_battle() {
    pve b;
    b.add_init_card(0, COMBAT_AREA_POOL, -1, 1001);
    b.add_init_card(1, COMBAT_AREA_POOL, -1, 1002);
    b.init_round_config(0, 1);
    b.init_round_config(1, 1);
    b.init_command_hp_and_sp(0, 30, 10);
    b.init_command_hp_and_sp(1, 30, 10);
    b.init();
    b.begin();
    // Ends when the battle has no current state, or after 5000 steps so that a battle that never
    // finishes cannot hang the run. 5000 steps of 1/38 add up to about 131.6 in the unit of
    // update().
    for (int step = 0; step < 5000 && b.current_state(); ++step) {
        int state = b.current_state_id();
        if (b.sub_phase() == 2 && state == COMBAT_STATE_ROUND_DEPLOY) {
            // Both camps make their moves before either is reported done.
            b.computer_deploy_card(0);
            b.computer_deploy_card(1);
            b.operation_done(0);
            b.operation_done(1);
        } else if (b.sub_phase() == 2 && state == COMBAT_STATE_ROUND_SKILL_SELECT) {
            b.computer_use_cmd_skill(0);
            b.computer_use_cmd_skill(1);
            b.operation_done(0);
            b.operation_done(1);
        } else {
            // No presentation runs here, so each step outside the two choices above calls
            // skill_end() itself.
            b.skill_end();
        }
        b.update(1.0f / 38.0f);
    }
    return b.result();
}

void BM_LocalBattleComputerAgainstComputer(benchmark::State& state) {
    battle_tables tables;
    const auto battles = state.range(0);
    int decided = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < battles; ++i) decided += play_battle() != COMBAT_RESULT_UNDECIDED;
        benchmark::DoNotOptimize(decided);
    }
    // Each battle with a result added 1, so 7 iterations of 100 battles must give 700; a single
    // undecided battle turns the whole run into an error instead of a misleading rate.
    if (decided != static_cast<int>(battles * state.iterations())) state.SkipWithError("a battle had no result");
    state.SetItemsProcessed(state.iterations() * battles);
    state.counters["battles/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * battles), benchmark::Counter::kIsRate);
    state.SetComplexityN(battles);
}
// Runs batches of 1, 10 and 100 battles and fits the time to a line through them.
BENCHMARK(BM_LocalBattleComputerAgainstComputer)->RangeMultiplier(10)->Range(1, 100)->Complexity(benchmark::oN);

// Reference: copying 64 KiB per battle.
void BM_ReferenceMemcpyPerBattle(benchmark::State& state) {
    const auto battles = state.range(0);
    std::vector<char> from(65536, 1), to(65536);
    for (auto _ : state) {
        for (int64_t i = 0; i < battles; ++i) {
            std::memcpy(to.data(), from.data(), from.size());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * battles);
    state.SetComplexityN(battles);
}
BENCHMARK(BM_ReferenceMemcpyPerBattle)->RangeMultiplier(10)->Range(1, 100)->Complexity(benchmark::oN);

}  // namespace
