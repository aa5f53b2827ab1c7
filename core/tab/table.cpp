/*
 * Loading checks a text file once and keeps every accepted field as text, so conversion waits
 * until a caller reads a value. `do_load` turns the two header lines into column names and types,
 * checks each row's fields against those types and hands the row to `add_line`, which applies the
 * key rule before storing it. Lookups return a `record`, a table pointer with a row index;
 * indexing that gives a `value` owning a copy of the field's text. `do_load` adds to what the
 * table already holds and `clear` also resets the key, so a combined-key load calls `clear`,
 * `set_key` and `do_load` in that order.
 */
#include "core/tab/table.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

namespace {

// Returns line by line with one trailing CR dropped.
bool nextLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// Empty fields are kept, so positions match columns: "a", tab, tab, "b" gives three fields, and an
// empty string gives one empty field.
std::vector<std::string> splitTabs(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = s.find('\t', start);
        out.push_back(s.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return out;
}

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    std::size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

table::field_type parseType(const std::string& w) {
    if (w == "INT" || w == "int") return table::INT;
    if (w == "INT64" || w == "int64") return table::INT64;
    if (w == "FLOAT" || w == "float") return table::FLOAT;
    if (w == "DOUBLE" || w == "double") return table::DOUBLE;
    if (w == "STRING" || w == "string") return table::STRING;
    if (w == "ARRAY" || w == "array") return table::ARRAY;
    // An unknown type word does not stop the load. The column still counts, `checkField` accepts
    // any text in it, and the number accessors return 0 for it while `String()` gives the text.
    return table::INVALID;
}

// "-"? digits, within the range of the given width.
bool checkInteger(const std::string& s, long long low, long long high) {
    const char* p = s.c_str();
    const char* digits = *p == '-' ? p + 1 : p;
    // Refuses an empty field and a lone "-". The digit loop below also refuses the leading blanks
    // and "+" that `strtoll` would accept.
    if (!*digits) return false;
    for (const char* q = digits; *q; ++q)
        if (*q < '0' || *q > '9') return false;
    // `strtoll` does not reset `errno` on success, so an older ERANGE would refuse a good number.
    // On overflow it returns the nearest limit, which would pass the INT64 bounds; ERANGE is what
    // catches that case.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(p, &end, 10);
    // For example, "2147483648" parses without error but exceeds the INT limit, so an INT column
    // refuses it and an INT64 column takes it.
    return errno != ERANGE && v >= low && v <= high;
}

// Digits with at most one "." and "-" only in front.
bool checkReal(const std::string& s) {
    const char* p = s.c_str();
    if (*p == '-') ++p;
    bool digit = false, dot = false;
    for (; *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            digit = true;
        } else if (*p == '.' && !dot) {
            dot = true;
        } else {
            return false;
        }
    }
    // At least one digit is needed: "1." and ".5" pass, while "", "-" and "." fail. Exponents such
    // as "1e5" were already refused in the loop.
    return digit;
}

bool checkField(table::field_type type, const std::string& s) {
    switch (type) {
        case table::INT: return checkInteger(s, INT32_MIN, INT32_MAX);
        case table::INT64: return checkInteger(s, LLONG_MIN, LLONG_MAX);
        case table::FLOAT:
        case table::DOUBLE: return checkReal(s);
        default: return true;
    }
}

// The pieces of an ARRAY text: quotes around it dropped, split at blank,
// ";", ",", ":" and "|", empty pieces skipped.
std::vector<std::string> arrayPieces(std::string text) {
    if (!text.empty() && text[0] == '"') text = text.size() >= 2 ? text.substr(1, text.size() - 2) : "";
    std::vector<std::string> out;
    std::string piece;
    for (char c : text) {
        // `strchr` also matches the terminating zero, so a zero byte in the text separates pieces
        // too. The text 1,2;;3 gives 1, 2 and 3.
        if (std::strchr(" ;,:|", c)) {
            if (!piece.empty()) out.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) out.push_back(piece);
    return out;
}

// Shared body of the numeric `Array` versions. `single` is the accessor used for a field that is
// not an ARRAY, so a column of an unsuitable type yields a list holding one 0.
template <class T>
std::vector<T> convertArray(const table::value& v, table::field_type element, T (*convert)(const std::string&),
                            T (table::value::*single)() const) {
    if (v.type() != table::ARRAY) return {(v.*single)()};
    std::vector<T> out;
    for (const std::string& piece : arrayPieces(v.String())) {
        // Loading accepts any ARRAY text, so the pieces are first checked here. One bad piece
        // empties the whole result: "1,x,3" read as int gives no elements, not two.
        if (!checkField(element, piece)) return {};
        out.push_back(convert(piece));
    }
    return out;
}

}  // namespace

const char* table::type_name(field_type type) {
    switch (type) {
        case INT: return "INT";
        case INT64: return "INT64";
        case FLOAT: return "FLOAT";
        case DOUBLE: return "DOUBLE";
        case STRING: return "STRING";
        case ARRAY: return "ARRAY";
        default: return "INVALID";
    }
}

// ---- value ----------------------------------------------------------------

int table::value::Int() const {
    if (m_type != INT && m_type != INT64) return 0;
    // An INT64 value outside the int range is narrowed by this cast; `Int64()` keeps it whole.
    return static_cast<int>(std::strtoll(m_text.c_str(), nullptr, 10));
}

long long table::value::Int64() const {
    if (m_type != INT && m_type != INT64) return 0;
    return std::strtoll(m_text.c_str(), nullptr, 10);
}

// Reads FLOAT and DOUBLE fields alike. An integer column gives 0 here, since `Double()` does not
// convert across kinds.
float table::value::Float() const { return static_cast<float>(Double()); }

double table::value::Double() const {
    if (m_type != FLOAT && m_type != DOUBLE) return 0.0;
    return std::strtod(m_text.c_str(), nullptr);
}

// The pointer refers to this value's own text and dies with it. Record indexing returns a
// temporary value, so keep that value in a variable if the pointer is used beyond the same
// expression. An ARRAY field gives "" here; its text comes from `String()`.
const char* table::value::CStr() const { return m_type == STRING ? m_text.c_str() : ""; }

void table::value::StrCpy(char* buffer, std::size_t size) const {
    if (!buffer || size == 0) return;
    // `strncpy` writes no terminator when the text fills the buffer, hence the zero after it:
    // "abcdef" into 4 bytes becomes "abc".
    std::strncpy(buffer, m_text.c_str(), size);
    buffer[size - 1] = '\0';
}

int table::value::Enum(int count, int fallback) const {
    // A field that is not an integer reads as 0, so with a positive count it returns 0 and not the
    // fallback.
    int v = Int();
    return v >= 0 && v < count ? v : fallback;
}

template <>
std::vector<std::string> table::value::Array<std::string>() const {
    if (m_type != ARRAY) return {String()};
    return arrayPieces(m_text);
}

template <>
std::vector<int> table::value::Array<int>() const {
    // Naming the template argument lets the lambda convert to the function pointer parameter;
    // deduction would not do that conversion. Narrowing to int loses nothing, because each piece
    // has passed the INT range check.
    return convertArray<int>(
        *this, INT, [](const std::string& s) { return static_cast<int>(std::strtol(s.c_str(), nullptr, 10)); },
        &value::Int);
}

template <>
std::vector<long long> table::value::Array<long long>() const {
    return convertArray<long long>(
        *this, INT64, [](const std::string& s) { return std::strtoll(s.c_str(), nullptr, 10); }, &value::Int64);
}

template <>
std::vector<float> table::value::Array<float>() const {
    return convertArray<float>(
        *this, FLOAT, [](const std::string& s) { return std::strtof(s.c_str(), nullptr); }, &value::Float);
}

template <>
std::vector<double> table::value::Array<double>() const {
    return convertArray<double>(
        *this, DOUBLE, [](const std::string& s) { return std::strtod(s.c_str(), nullptr); }, &value::Double);
}

// ---- record ---------------------------------------------------------------

table::record::operator bool() const {
    // Tested against the table's current rows on each call. After a reload, an old record refers
    // to whatever row now has its index, or becomes null if there is none. The table must outlive
    // its records.
    return m_table && m_row >= 0 && static_cast<std::size_t>(m_row) < m_table->m_rows.size();
}

bool table::record::operator==(const record& o) const {
    bool a = static_cast<bool>(*this), b = static_cast<bool>(o);
    // All null records are equal, whichever table they came from. This lets a loop using `next()`
    // stop on comparison with `end()`.
    if (!a || !b) return a == b;
    return m_table == o.m_table && m_row == o.m_row;
}

table::record& table::record::next() {
    if (*this && static_cast<std::size_t>(m_row + 1) < m_table->m_rows.size()) {
        ++m_row;
    } else {
        // Stepping past the last row restores the default null state, and a null record stays null
        // on further calls.
        m_table = nullptr;
        m_row = -1;
    }
    return *this;
}

table::value table::record::at(int index) const {
    if (!*this) return value();
    const auto& row = m_table->m_rows[static_cast<std::size_t>(m_row)];
    if (index < 0 || static_cast<std::size_t>(index) >= row.size()) {
        std::cout << "table::record::at(" << index << ") error, the row has " << row.size() << " fields" << std::endl;
        return value();
    }
    // The index is valid for the types as well, since `do_load` stores rows with exactly one field
    // per column.
    return value(m_table->get_column_type(index), row[static_cast<std::size_t>(index)]);
}

table::value table::record::operator[](const char* name) const {
    if (!m_table) return value();
    // An unknown name arrives as -1, which `at` turns into an empty INVALID value, so both
    // functions print a message.
    return at(m_table->get_column_index(name));
}

// ---- table ----------------------------------------------------------------

table::table(const char* path) {
    // A null path leaves an empty table with no key, ready for `set_key` and `do_load`.
    if (path) reload(path);
}

table::table(const std::string& path) : table(path.c_str()) {}

bool table::reload(const char* path) {
    // Must come before the key is set, because it resets the key to NONE.
    clear();
    m_key.kind = key::SINGLE;
    m_key.single.column = 0;
    return do_load(path) == 0;
}

void table::clear() {
    m_rows.clear();
    m_types.clear();
    m_names.clear();
    m_nameList.clear();
    m_ckeys.clear();
    m_key = key();
}

int table::do_load(const char* path) {
    // Binary mode delivers the line ends unchanged, so `nextLine` handles CR LF the same way on
    // every platform.
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!path || !in) {
        std::cout << (path ? path : "(null)") << " is not exist!" << std::endl;
        return 1;
    }
    std::string title, names, types;
    if (!nextLine(in, title) || title.empty() || !nextLine(in, names) || names.empty()) {
        std::cout << "table lines number lt 1!" << std::endl;
        return 2;
    }
    if (!nextLine(in, types) || types.empty()) {
        std::cout << "table lines number lt 2!" << std::endl;
        return 2;
    }
    if (names[0] == '#') names.erase(0, 1);
    std::vector<std::string> nameFields = splitTabs(names), typeFields = splitTabs(types);
    for (auto& f : nameFields) f = trim(f);
    for (auto& f : typeFields) f = trim(f);
    std::size_t column = 0;
    for (;; ++column) {
        std::string name = column < nameFields.size() ? nameFields[column] : "";
        std::string type = column < typeFields.size() ? typeFields[column] : "";
        // The first column lacking a name or a type ends the header.
        if (name.empty() || type.empty()) break;
        // `emplace` keeps the earlier entry, so a repeated column name finds its first column;
        // later ones are reachable by index.
        m_names.emplace(name, static_cast<int>(column));
        m_nameList.push_back(name);
        m_types.push_back(parseType(type));
    }
    // The header ends together on both lines when nothing but empty fields
    // follows on either.
    auto restEmpty = [column](const std::vector<std::string>& fields) {
        for (std::size_t i = column; i < fields.size(); ++i)
            if (!fields[i].empty()) return false;
        return true;
    };
    // Trailing empty fields on either line are harmless, but three names over two types, or a gap
    // in the middle of the names, gives code 4.
    if (!restEmpty(nameFields) || !restEmpty(typeFields)) {
        std::cout << "top 2 lines have different columns!" << std::endl;
        return 4;
    }
    // `add_line` reads the key with `atoi`, which needs a value in int range. A key column outside
    // the table has type INVALID and is refused here too, so `add_line` can index with it
    // unchecked. This also refuses a header without columns.
    if (m_key.kind == key::SINGLE && get_column_type(m_key.single.column) != INT) {
        std::cout << "single key table " << m_key.single.column + 1 << "column(id) must be type int!" << std::endl;
        return 5;
    }

    std::string line;
    while (nextLine(in, line)) {
        if (line.empty() || line[0] == '#' || line.find_first_of("\t ") == std::string::npos) continue;
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Stops once every column is filled, so text further right is ignored: with three columns,
        // a fourth field can hold a note. Fields are not trimmed, so a blank beside a number fails
        // the check.
        while (fields.size() < m_types.size()) {
            std::size_t tab = line.find('\t', start);
            std::string field = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            if (!checkField(m_types[fields.size()], field)) {
                std::cout << "CheckField [" << m_rows.size() << ":" << fields.size() << "] return false!" << std::endl;
                return 3;
            }
            fields.push_back(std::move(field));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        // A short row is refused rather than padded. Trailing empty fields need their tabs, and
        // only pass in columns whose type accepts empty text.
        if (fields.size() < m_types.size()) {
            std::cout << "column number is not match!" << std::endl;
            return 4;
        }
        int code = add_line(fields);
        if (code != 0) {
            std::cout << "add_line fail!" << std::endl;
            return code;
        }
    }
    return 0;
}

int table::add_line(const std::vector<std::string>& fields) {
    switch (m_key.kind) {
        case key::SINGLE: {
            std::size_t c = static_cast<std::size_t>(m_key.single.column);
            int id = std::atoi(fields[c].c_str());
            // Comparing with the last stored row is enough to keep the whole column ascending.
            // Equal ids are accepted: 1, 2, 2, 5 loads, while 1, 3, 2 stops with code 6 at the 2.
            if (!m_rows.empty() && id < std::atoi(m_rows.back()[c].c_str())) {
                std::cout << "id column must be ascending order! id = " << id << std::endl;
                return 6;
            }
            break;
        }
        case key::COMBO: {
            if (fields.size() < 2) {
                std::cout << "combo key table column num must greater than 1!" << std::endl;
                return 7;
            }
            std::string ckey = create_ckey(fields);
            // The current row count is the index this row gets from the `push_back` below, so the
            // key must be recorded before the row is stored. A repeated key leaves the first row's
            // entry in place.
            if (!m_ckeys.emplace(ckey, static_cast<int>(m_rows.size())).second) {
                std::cout << "combo key table same ckey!" << std::endl;
                return 8;
            }
            break;
        }
        // Without a key, the load fails at its first data row; a file holding just the header
        // still loads.
        default: return 9;
    }
    m_rows.push_back(fields);
    return 0;
}

table::record table::at(int index) const {
    // This bound check also serves `last()`, which passes -1 for an empty table and so gets a null
    // record.
    if (index < 0 || static_cast<std::size_t>(index) >= m_rows.size()) return record();
    return record(this, index);
}

int table::get_column_index(const char* name) const {
    auto found = name ? m_names.find(name) : m_names.end();
    if (found == m_names.end()) {
        std::cout << "table::get_column_index(" << (name ? name : "(null)") << ") error, this field is not exist"
                  << std::endl;
        return -1;
    }
    return found->second;
}

table::field_type table::get_column_type(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_types.size()) return INVALID;
    return m_types[static_cast<std::size_t>(index)];
}

// Searches column 0 whatever the key is, so it relies on that column ascending; `add_line` ensures
// this only for a single key on column 0. With ids 1, 3, 5, 9 and a search for 5, `mid` is 1 (3 is
// too small), then 2, which matches. Among equal ids, whichever row is probed first is returned.
table::record table::bsearch(int id) const {
    int low = 0, high = static_cast<int>(m_rows.size()) - 1;
    while (low <= high) {
        int mid = low + (high - low) / 2;
        const auto& row = m_rows[static_cast<std::size_t>(mid)];
        int v = row.empty() ? 0 : std::atoi(row[0].c_str());
        if (v == id) return record(this, mid);
        if (v < id)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return record();
}

std::string table::create_ckey(const std::vector<std::string>& fields) const {
    std::string out;
    if (m_key.kind != key::COMBO) return out;
    std::size_t start = 0;
    bool firstPart = true;
    for (;;) {
        std::size_t colon = m_key.combo.columns.find(':', start);
        std::string name = m_key.combo.columns.substr(start, colon == std::string::npos ? colon : colon - start);
        auto found = m_names.find(name);
        // A flag is used instead of testing for empty output, because the first part may itself be
        // empty. With columns "a:b", a = 3 and b = 7 give "3:7", and an empty a gives ":7".
        if (!firstPart) out += ':';
        firstPart = false;
        // A name that matches no column adds an empty part but keeps its separator, so the other
        // parts hold their places.
        if (found != m_names.end() && static_cast<std::size_t>(found->second) < fields.size())
            out += fields[static_cast<std::size_t>(found->second)];
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return out;
}

table::record table::ckey_query(const std::string& ckey) const {
    // Keys are compared as text, not as numbers: a row stored under "03:7" is not found by "3:7".
    // Parts must follow the order of the names in the key, not of the columns in the file.
    auto found = m_ckeys.find(ckey);
    return found == m_ckeys.end() ? record() : record(this, found->second);
}

void table::dump() const {
    std::cout << "table dump..." << std::endl;
    // Uses the name list because `m_names` is sorted by name and would not line up with the types
    // and fields printed below.
    for (std::size_t i = 0; i < m_nameList.size(); ++i) std::cout << (i ? "\t" : "") << m_nameList[i];
    std::cout << std::endl;
    for (std::size_t i = 0; i < m_types.size(); ++i) std::cout << (i ? "\t" : "") << type_name(m_types[i]);
    std::cout << std::endl;
    for (const auto& row : m_rows) {
        for (std::size_t i = 0; i < row.size(); ++i) std::cout << (i ? "\t" : "") << row[i];
        std::cout << std::endl;
    }
}
