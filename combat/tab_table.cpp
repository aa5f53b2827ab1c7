/*
 * Adapts the game's parsed tables to the typed view the combat store reads, and starts the store's
 * load from the shared table manager.
 */
#include "combat/tab_table.h"

#include <map>
#include <memory>

#include "combat/skill_manager.h"
#include "core/tab/game_table_manager.h"

namespace battle {

cell_type tab_table_source::column_type(int col) const {
    switch (m_table.GetColumnType(col)) {
        case TAB_ELE_INT: return cell_type::INT;
        case TAB_ELE_FLOAT: return cell_type::FLOAT;
        default: return cell_type::TEXT;
    }
}

int32_t tab_table_source::int_at(int row, int col) const {
    const TabEleData* cells = m_table.GetFieldDataByLine(row);
    // A missing row or a column outside the table reads as 0. The cell's type is not checked here,
    // so callers ask `column_type` first, as `table_row::read_int` does.
    if (!cells || col < 0 || col >= column_count()) return 0;
    return cells[col].i;
}

const char* tab_table_source::text_at(int row, int col) const {
    const TabEleData* cells = m_table.GetFieldDataByLine(row);
    if (!cells || col < 0 || col >= column_count() || m_table.GetColumnType(col) != TAB_ELE_STRING) return "";
    return cells[col].str();
}

bool init_skill_manager_from_game_tables(skill_manager& store) {
    CGameTableManager* tables = CGameTableManager::SharedManager();
    // The wrappers live in this local map, so the pointers the look-up returns are good only until
    // `init` is done. Asking for the same id again replaces its earlier wrapper.
    std::map<int, std::unique_ptr<tab_table_source>> views;
    return store.init([&](int id) -> const table_source* {
        LoadTable* t = tables ? tables->GetTableData(id) : nullptr;
        if (!t) return nullptr;
        auto& v = views[id];
        v = std::make_unique<tab_table_source>(*t);
        return v.get();
    });
}

}  // namespace battle
