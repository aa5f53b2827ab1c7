// The tab-separated table reader.
//
// Every data table of the game is a text file of tab-separated fields:
//   - an optional UTF-8 byte-order mark;
//   - lines ending in LF, CR, CR LF or LF CR (a pair is one line end);
//   - a field starting with "#" makes the rest of its line a comment;
//   - the type line (the first non-comment line naming at least one column
//     type: INT/int, FLOAT/float, STRING/string, ARRAY/array);
//   - one data row per later non-comment line, fields filling the columns in
//     order. A row without any non-empty field is dropped.
//
// The table parses the whole text in one pass into rows of 4-byte cells,
// copying the text into its own block a piece at a time just ahead of the
// parse.
// Numbers are converted once; text cells refer to the zero-terminated field
// inside the table's own copy of the file. A cell cannot hold a 64-bit
// pointer, so a text cell stores the signed distance from the cell to its
// text; rows and text live in one block owned by the table, which keeps the
// distance within 32 bits and lets `TabEleData::str()` work without the table.
//
// Malformed input never stops the parse: anything the reader had to guess at
// (a short row, a field that is not a number, a duplicate id, an unknown
// column type) is kept as a warning naming the table and the line, and
// logged. An unknown column type also raises the message box and assertion
// box the game shows for it; a table parsed off the main thread holds those
// boxes back (`SetDeferBoxes`) for the main thread to show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum EnumTabEleType {
    TAB_ELE_INT = 0,
    TAB_ELE_FLOAT = 1,
    TAB_ELE_STRING = 2,
};

// One cell: an integer, a float or a text, as its column type says.
union TabEleData {
    int32_t i;
    float f;
    int32_t textOffset;  // from this cell to its zero-terminated text

    // The text of a text cell; "" for an empty text. Only for a cell of a
    // text column: on a number cell it points anywhere (see LoadTable::GetText).
    const char* str() const { return reinterpret_cast<const char*>(this) + textOffset; }
};
static_assert(sizeof(TabEleData) == 4, "a table cell is 4 bytes");

// A box the table wants shown (held back while boxes are deferred).
struct TabBox {
    enum Kind { MESSAGE, ASSERT } kind;
    std::string text;   // message text, or the assertion's file
    std::string title;  // message title, or the assertion's function
    int line = 0;       // assertion line
};

// Shows a box recorded by a table on the calling thread.
void ShowTabBox(const TabBox& box);

class LoadTable {
public:
    LoadTable();
    ~LoadTable();
    LoadTable(const LoadTable&) = delete;
    LoadTable& operator=(const LoadTable&) = delete;

    // Parses `length` bytes of `text` and takes ownership of the buffer
    // (allocated with new[]; it is freed here, also when refused). `name`
    // names the table in messages. Returns false and changes nothing for a
    // null text or a length of 0. The text needs no terminating byte.
    bool ReadFileFromBuffer(const char* name, char* text, std::size_t length);
    // Parses a text the caller keeps.
    bool ReadFileFromText(const char* name, const char* text, std::size_t length);
    // Reads a whole file through the engine's file access and parses it under
    // its path as the name.
    bool ReadFileFromBuffer(const char* path);
    bool ReadFile(const char* path) { return ReadFileFromBuffer(path); }

    // Row at a 0-based line index among the kept rows, or null.
    const TabEleData* GetFieldDataByLine(int index) const;
    // Row whose first cell holds `id` (raw 32 bits), or null. With duplicate
    // ids the later row wins.
    const TabEleData* GetFieldDataById(int id) const;
    const TabEleData* TableDataAtLine(int id) const { return GetFieldDataById(id); }

    int GetRowCount() const { return static_cast<int>(m_rowCount); }
    int GetColumnCount() const { return static_cast<int>(m_types.size()); }
    const std::vector<EnumTabEleType>& GetColumnTypes() const { return m_types; }
    // Type of a column, or -1 outside the columns.
    int GetColumnType(int column) const;

    // Checked cell reads for rows of this table: a column outside the row, or
    // of another type, gives 0 or "" instead of reading what is not there.
    // Readers of outside data should prefer them to indexing the row.
    int GetInt(const TabEleData* row, int column) const;
    float GetFloat(const TabEleData* row, int column) const;
    const char* GetText(const TabEleData* row, int column) const;

    void Clear();

    // Warnings of the last parse, each "Table '<name>' line <n>: <what>".
    const std::vector<std::string>& Warnings() const { return m_warnings; }

    // While set, boxes are recorded instead of shown; take them with
    // `TakeDeferredBoxes` and show them with `ShowTabBox` on the main thread.
    void SetDeferBoxes(bool defer) { m_deferBoxes = defer; }
    std::vector<TabBox> TakeDeferredBoxes();

    // From `position`, skips empty fields and copies the next field (ending at
    // either separator or at the end of the text) into `out`, moving the
    // position past its separator. Returns whether a field was found.
    static bool cutline(const char* text, std::size_t length, std::size_t& position, std::string& out, char separator1,
                        char separator2);

private:
    friend class TabParser;
    void raiseBox(TabBox box);

    std::unique_ptr<char[]> m_block;  // text copy, a spare zero byte, then rows
    std::size_t m_blockSize = 0;
    TabEleData* m_cells = nullptr;
    std::size_t m_rowCount = 0;
    std::vector<EnumTabEleType> m_types;
    // Row by id. While the ids come in ascending order (as they do in the
    // game's tables) they are kept in that order and searched by halving;
    // the first id out of order moves them into a hash index: open
    // addressing over a power-of-two array sized from the row bound, so it
    // never grows.
    struct IdSlot {
        int32_t id;
        int32_t row;  // -1: free
    };
    std::vector<IdSlot> m_sortedIds;
    std::vector<IdSlot> m_idIndex;
    std::size_t m_idSlots = 0;  // size of the hash index once it is made (0: not sized yet)
    // The entry holding `id`, or where a new one goes (its row -1).
    IdSlot& idSlot(int32_t id);
    const IdSlot* findId(int32_t id) const;
    std::vector<std::string> m_warnings;
    std::vector<TabBox> m_deferred;
    bool m_deferBoxes = false;
};
