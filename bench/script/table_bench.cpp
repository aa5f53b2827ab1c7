// The data-table script functions against bare Lua C functions that check the
// same arguments, find the same row and push the same cells by hand: a row of
// 45 columns through GetTableDataByType, and a function of two numbers
// (GetTableData_ResetCopy). Goal: at most 1.5 times the bare function. Each
// benchmark runs a Lua loop of n calls, n a decade apart; the per-call cost is
// the fitted slope.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/tab/game_table_manager.h"
#include "core/tab/tab.h"
#include "engine/script/lua_api.h"
#include "engine/script/lua_runtime.h"
#include "engine/script/script_fn.h"
#include "lua_loop.h"
#include "script/table_functions.h"

namespace {

// The Lua strings in the benchmarks repeat this number as a literal 53, so a change here has to be
// made there too.
constexpr int kWideTable = 53;   // combatSceneShow
constexpr int kResetTable = 32;  // reset_copy

// Builds a table as tab-separated text: a header line of column types, then one line per row.
// Every third column is STRING, the others INT. Column 0 holds r * 1000, the id the benchmarks
// look up, so id 5000 is the fifth row.
std::string tableText(int columns, int rows) {
    std::string text;
    for (int c = 0; c < columns; ++c) text += std::string(c ? "\t" : "") + (c % 3 == 2 ? "STRING" : "INT");
    text += "\n";
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            text += c ? "\t" : "";
            // The conditional takes in the whole sum on either side: row 5 gets "5043" in column
            // 43 and "r5c44" in column 44.
            text += c % 3 == 2 ? "r" + std::to_string(r) + "c" + std::to_string(c) : std::to_string(r * 1000 + c);
        }
        text += "\n";
    }
    return text;
}

int bareRow(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "Global", 0, &err)) return luaL_error(L, "%s", "Param 1");
    if (!tolua_isnumber(L, 2, 0, &err)) return luaL_error(L, "%s", "Param 2");
    if (!tolua_isnumber(L, 3, 0, &err)) return luaL_error(L, "%s", "Param 3");
    const LoadTable* t = CGameTableManager::SharedManager()->GetTableData(static_cast<int>(lua_tonumber(L, 2)));
    // An unknown table and an unknown id both end as a null row, which returns no values. The
    // loop's addition would then meet nil and raise a Lua error, so a failed lookup can't pass as
    // a fast call.
    const TabEleData* row = t ? t->GetFieldDataById(static_cast<int>(lua_tonumber(L, 3))) : nullptr;
    if (!row) return 0;
    const int n = t->GetColumnCount();
    // Lua guarantees a C function only 20 free stack slots, and this row needs 45.
    lua_checkstack(L, n);
    for (int c = 0; c < n; ++c) {
        // The type is asked for per cell because the columns are mixed: 30 of the 45 are pushed as
        // numbers and 15 as strings.
        switch (t->GetColumnType(c)) {
            case TAB_ELE_INT: lua_pushnumber(L, t->GetInt(row, c)); break;
            case TAB_ELE_FLOAT: lua_pushnumber(L, t->GetFloat(row, c)); break;
            default: lua_pushstring(L, t->GetText(row, c)); break;
        }
    }
    return n;
}

// Two results fit in the stack space Lua guarantees, so no lua_checkstack is needed here.
int bareTwo(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "Global", 0, &err)) return luaL_error(L, "%s", "Param 1");
    if (!tolua_isnumber(L, 2, 0, &err)) return luaL_error(L, "%s", "Param 2");
    const LoadTable* t = CGameTableManager::SharedManager()->GetTableData(kResetTable);
    const TabEleData* row = t ? t->GetFieldDataById(static_cast<int>(lua_tonumber(L, 2))) : nullptr;
    if (!row) return 0;
    lua_pushnumber(L, t->GetInt(row, 1));
    lua_pushnumber(L, t->GetInt(row, 2));
    return 2;
}

std::unique_ptr<eng::LuaRuntime> makeRuntime() {
    // The benchmark library calls each function several times while it settles on an iteration
    // count. The tables live in the shared manager and are filled once, while every call gets a
    // new interpreter.
    static bool loaded = false;
    if (!loaded) {
        const std::string wide = tableText(45, 100), reset = tableText(3, 100);
        CGameTableManager* m = CGameTableManager::SharedManager();
        m->AnalysisTable(CGameTableManager::GetTableMap().at(kWideTable).c_str(), wide.data(), wide.size());
        m->AnalysisTable(CGameTableManager::GetTableMap().at(kResetTable).c_str(), reset.data(), reset.size());
        loaded = true;
    }
    return bench::tableRuntime("Global", script::tableFunctions().data(), script::tableFunctions().size(),
                               {{"BareRow", bareRow}, {"BareTwo", bareTwo}});
}

void runLoop(benchmark::State& state, const char* call) {
    // Built before the timed loop starts, so loading and registration stay out of the measurement.
    auto rt = makeRuntime();
    bench::runLuaLoop(state, *rt, call);
}

// In an addition only the first value select returns counts: result 44 is column 43, an INT cell
// holding 5043. Position 45 would be the text "r5c44", which can't be added.
void Row45_Bare(benchmark::State& s) { runLoop(s, "s = s + select(44, Global:BareRow(53, 5000))"); }
void Row45_GetTableDataByType(benchmark::State& s) {
    runLoop(s, "s = s + select(44, Global:GetTableDataByType(53, 5000))");
}
void TwoNumbers_Bare(benchmark::State& s) { runLoop(s, "s = s + select(2, Global:BareTwo(5000))"); }
void TwoNumbers_ResetCopy(benchmark::State& s) { runLoop(s, "s = s + select(2, Global:GetTableData_ResetCopy(5000))"); }

}  // namespace

// The range gives n = 100, 1000 and 10000.
BENCHMARK(Row45_Bare)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(Row45_GetTableDataByType)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(TwoNumbers_Bare)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(TwoNumbers_ResetCopy)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
