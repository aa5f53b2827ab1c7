/*
 * Turns raw table cells into numbers, texts and lists, with empty values for whatever cannot be
 * read. `table_row` checks range and type before it asks the table; its list reads then pass the
 * text, or null, to `parse_int_list` or straight to `split_list_cell`. `memory_table` keeps every
 * cell as text and converts integers on each read.
 */
#include "combat/table_source.h"

#include <cstdlib>

namespace battle {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> split_list_cell(const char* text) {
    std::vector<std::string> pieces;
    if (!text) return pieces;
    std::string cell(text);
    std::size_t b = 0;
    std::size_t e = cell.size();
    while (b < e && is_blank(cell[b])) ++b;
    while (e > b && is_blank(cell[e - 1])) --e;
    std::string piece;
    // Blanks inside the cell stay in the pieces: " 3||0, -1 " gives "3", "0" and " -1". Integer
    // lists are unaffected, as atoi skips leading blanks.
    for (std::size_t i = b; i < e; ++i) {
        char c = cell[i];
        if (c == '|' || c == ',') {
            if (!piece.empty()) pieces.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

std::vector<int32_t> parse_int_list(const char* text, list_drop drop) {
    std::vector<int32_t> out;
    for (const std::string& p : split_list_cell(text)) {
        int32_t v = std::atoi(p.c_str());
        // The filter sees the converted number, so a piece such as "abc" counts as 0 and goes with
        // DROP_ZERO. "3|0|-1" gives 3 and -1 under DROP_ZERO, and only 3 under DROP_BOTH.
        if ((drop & DROP_ZERO) && v == 0) continue;
        if ((drop & DROP_MINUS_ONE) && v == -1) continue;
        out.push_back(v);
    }
    return out;
}

int32_t table_row::read_int(int col) const {
    // The range test must come before the type test, because a table need not check the column
    // itself.
    if (col < 0 || col >= m_table.column_count() || m_row < 0 || m_row >= m_table.row_count()) return 0;
    if (m_table.column_type(col) != cell_type::INT) return 0;
    return m_table.int_at(m_row, col);
}

const char* table_row::text_cell(int col) const {
    if (col < 0 || col >= m_table.column_count() || m_row < 0 || m_row >= m_table.row_count()) return nullptr;
    if (m_table.column_type(col) != cell_type::TEXT) return nullptr;
    return m_table.text_at(m_row, col);
}

std::string table_row::read_text(int col) const {
    const char* t = text_cell(col);
    // A std::string must not be built from null, which `text_cell` returns for an unreadable cell.
    return t ? std::string(t) : std::string();
}

std::vector<int32_t> table_row::read_list(int col, list_drop drop) const {
    return parse_int_list(text_cell(col), drop);
}

std::vector<std::string> table_row::read_text_list(int col) const { return split_list_cell(text_cell(col)); }

void memory_table::add_row(std::vector<std::string> fields) { m_rows.push_back(std::move(fields)); }

cell_type memory_table::column_type(int col) const {
    if (col < 0 || col >= column_count()) return cell_type::TEXT;
    return m_types[col];
}

int32_t memory_table::int_at(int row, int col) const {
    const char* t = text_at(row, col);
    return t ? std::atoi(t) : 0;
}

const char* memory_table::text_at(int row, int col) const {
    if (row < 0 || row >= row_count() || col < 0) return "";
    const auto& r = m_rows[row];
    // Rows may hold fewer fields than there are column types; the absent cells read as empty text,
    // and so as 0 through `int_at`.
    if (col >= static_cast<int>(r.size())) return "";
    return r[col].c_str();
}

}  // namespace battle
