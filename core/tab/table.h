// A strict reader of typed tab-separated tables, kept as a general facility
// beside the game's table reader (core/tab/tab.h).
//
// File layout (lines end in LF; one trailing CR of a line is dropped):
//   line 1  any non-empty text (not interpreted)
//   line 2  column names, tab-separated (one leading "#" is dropped)
//   line 3  column types: INT, INT64, FLOAT, DOUBLE, STRING, ARRAY (or lower case)
//   then    one row per line; empty lines, lines starting with "#" and lines
//           with neither a tab nor a blank are skipped.
// Every value is checked against its column type on load and kept as text;
// accessors convert it. Rows are found by an ascending integer id (column 0,
// the default single key) or by a combined key of several columns.
//
// It reads plain files by path with the standard streams and prints its
// diagnostics to standard output. A failed load leaves the table with the
// rows read before the failure and returns the failure's code (see
// `do_load`). Accessors never throw: a field index outside the row gives an
// empty value of type INVALID.
#pragma once

#include <map>
#include <string>
#include <vector>

class table {
public:
    enum field_type { INVALID = 0, INT = 1, INT64 = 2, FLOAT = 3, DOUBLE = 4, STRING = 5, ARRAY = 6 };
    static const char* type_name(field_type type);

    struct single_key {
        int column = 0;
    };
    struct combo_key {
        std::string columns;  // column names separated by ":"
    };
    struct key {
        enum kind_t { NONE = 0, SINGLE = 1, COMBO = 2 } kind = NONE;
        single_key single;
        combo_key combo;
    };

    class record;

    // One field: its column type and a copy of its text.
    class value {
    public:
        value() = default;
        value(field_type type, std::string text) : m_type(type), m_text(std::move(text)) {}

        field_type type() const { return m_type; }
        int Int() const;
        long long Int64() const;
        float Float() const;
        double Double() const;
        const char* CStr() const;
        std::string String() const { return m_text; }
        // strncpy into the buffer, then a zero in its last byte.
        void StrCpy(char* buffer, std::size_t size) const;
        // Int() when it lies in 0..count-1, else the default.
        int Enum(int count, int fallback) const;

        // The pieces of an ARRAY field (see table.cpp); any other field gives
        // a list of its one converted value.
        template <class T>
        std::vector<T> Array() const;

        operator bool() const { return Int() != 0; }
        operator int() const { return Int(); }
        operator long long() const { return Int64(); }
        operator float() const { return Float(); }
        operator double() const { return Double(); }
        operator const char*() const { return CStr(); }
        operator std::string() const { return String(); }
        template <class T>
        operator std::vector<T>() const {
            return Array<T>();
        }

    private:
        field_type m_type = INVALID;
        std::string m_text;
    };

    // A reference to one row; null (false) when it refers to no row.
    class record {
    public:
        using value = table::value;
        record() = default;
        record(const table* t, int row) : m_table(t), m_row(row) {}
        explicit operator bool() const;
        bool operator==(const record& o) const;
        bool operator!=(const record& o) const { return !(*this == o); }
        // Moves to the next row; null after the last.
        record& next();
        value operator[](int index) const { return at(index); }
        value operator[](const char* name) const;
        value at(int index) const;
        int index() const { return m_row; }

    private:
        const table* m_table = nullptr;
        int m_row = -1;
    };

    explicit table(const char* path = nullptr);
    explicit table(const std::string& path);

    // clear(), single key on column 0, then do_load; true when it gave 0.
    bool reload(const char* path);
    // Loads the file under the current key. Codes: 0 loaded, 1 no file,
    // 2 header lines missing, 3 a value not of its column type, 4 column
    // counts differ, 5 single key column not INT, 6 ids not ascending,
    // 7 combined key on a single column, 8 combined key repeated, 9 no key.
    int do_load(const char* path);
    void clear();
    // Sets the key for the next do_load (reload always uses column 0).
    void set_key(const key& k) { m_key = k; }

    std::size_t size() const { return m_rows.size(); }
    record at(int index) const;
    record operator[](int index) const { return at(index); }
    record first() const { return at(0); }
    record last() const { return at(static_cast<int>(m_rows.size()) - 1); }
    record begin() const { return first(); }
    record end() const { return record(); }

    int get_column_index(const char* name) const;
    field_type get_column_type(int index) const;

    // Binary search on the integer value of each row's first field.
    record key_query(int id) const { return bsearch(id); }
    record bsearch(int id) const;
    // The combined key of a row's fields.
    std::string create_ckey(const std::vector<std::string>& fields) const;
    record ckey_query(const std::string& ckey) const;

    void dump() const;

private:
    friend class record;
    int add_line(const std::vector<std::string>& fields);

    std::vector<std::vector<std::string>> m_rows;
    std::vector<field_type> m_types;
    std::map<std::string, int> m_names;
    std::vector<std::string> m_nameList;  // in column order, for dump
    std::map<std::string, int> m_ckeys;
    key m_key;
};

template <>
std::vector<std::string> table::value::Array<std::string>() const;
template <>
std::vector<int> table::value::Array<int>() const;
template <>
std::vector<long long> table::value::Array<long long>() const;
template <>
std::vector<float> table::value::Array<float>() const;
template <>
std::vector<double> table::value::Array<double>() const;
