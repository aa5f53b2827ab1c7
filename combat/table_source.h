// The combat rules read their data tables through `table_source`, a
// read-only view of one parsed tab table: typed columns and rows of cells.
// The table manager's tables are wrapped in one; tests and benchmarks build
// `memory_table`s directly.
//
// `table_row` applies the cell rules every combat row uses: a column is read
// with one expected type (INT, TEXT, or a LIST kept in an ARRAY or STRING
// column). A column the table does not have, or a cell of another type,
// reads as empty (0, empty text, empty list) so a short or mistyped table
// from a patch never reads out of range.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace battle {

enum class cell_type : int { INT = 0, FLOAT = 1, TEXT = 2 };

class table_source {
public:
    virtual ~table_source() = default;
    virtual int row_count() const = 0;
    virtual int column_count() const = 0;
    virtual cell_type column_type(int col) const = 0;
    // Only asked for rows in range and columns of the matching type.
    virtual int32_t int_at(int row, int col) const = 0;
    virtual const char* text_at(int row, int col) const = 0;
};

// Which entries an integer list drops after conversion.
enum list_drop : int { DROP_NONE = 0, DROP_ZERO = 1, DROP_MINUS_ONE = 2, DROP_BOTH = 3 };

// Cuts a list cell into its pieces: blanks and tabs around the whole cell are
// cut, the rest is split at every '|' and ','; empty pieces are skipped.
std::vector<std::string> split_list_cell(const char* text);
// The pieces converted like atoi, then filtered by `drop`.
std::vector<int32_t> parse_int_list(const char* text, list_drop drop);

class table_row {
public:
    table_row(const table_source& table, int row) : m_table(table), m_row(row) {}
    int32_t read_int(int col) const;
    std::string read_text(int col) const;
    std::vector<int32_t> read_list(int col, list_drop drop = DROP_NONE) const;
    std::vector<std::string> read_text_list(int col) const;

private:
    const char* text_cell(int col) const;  // null unless a text column
    const table_source& m_table;
    int m_row;
};

// A table held in memory, cell by cell. Cells a row does not provide are
// empty; the cell text of an INT column is converted like atoi.
class memory_table : public table_source {
public:
    explicit memory_table(std::vector<cell_type> types = {}) : m_types(std::move(types)) {}
    void set_types(std::vector<cell_type> types) { m_types = std::move(types); }
    // Appends a row; each field is the text of one cell in column order.
    void add_row(std::vector<std::string> fields);

    int row_count() const override { return static_cast<int>(m_rows.size()); }
    int column_count() const override { return static_cast<int>(m_types.size()); }
    cell_type column_type(int col) const override;
    int32_t int_at(int row, int col) const override;
    const char* text_at(int row, int col) const override;

private:
    std::vector<cell_type> m_types;
    std::vector<std::vector<std::string>> m_rows;
};

// Finds a table by its id in the table manager; null when it has none.
using table_lookup = std::function<const table_source*(int table_id)>;

}  // namespace battle
