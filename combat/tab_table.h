// The combat rules' view of the game's parsed tab tables.
#pragma once

#include "combat/table_source.h"
#include "core/tab/tab.h"

namespace battle {

// Wraps one parsed table (not owned).
class tab_table_source : public table_source {
public:
    explicit tab_table_source(const LoadTable& table) : m_table(table) {}
    int row_count() const override { return m_table.GetRowCount(); }
    int column_count() const override { return m_table.GetColumnCount(); }
    cell_type column_type(int col) const override;
    int32_t int_at(int row, int col) const override;
    const char* text_at(int row, int col) const override;

private:
    const LoadTable& m_table;
};

// Reads the store's tables from the game's table manager (its shared
// instance); tables it does not have read as empty.
bool init_skill_manager_from_game_tables(class skill_manager& store);

}  // namespace battle
