// The table reader as it was before its single-pass rewrite, kept only as
// the reference the rewrite is compared with (same input, same rows, cells,
// warnings and boxes). Not part of the game.
#include "tests/core/tab/reference/tab_reference.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"

namespace tabref {

namespace {

// At most this many warnings are kept (and logged) per table; a broken file
// of a million lines must not flood the log.
constexpr std::size_t kMaxWarnings = 32;

// Bytes that end a field: tab, CR and LF (and the spare zero at the end).
struct SpecialBytes {
    // A zero byte is not marked, so the field scan in parseRows runs over zeros inside the text
    // and relies on its own test against end.
    bool table[256] = {};
    SpecialBytes() {
        table[static_cast<unsigned char>('\t')] = true;
        table[static_cast<unsigned char>('\r')] = true;
        table[static_cast<unsigned char>('\n')] = true;
    }
};
const SpecialBytes kSpecial;

inline bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Length of the line end at p (1, or 2 for CR LF / LF CR); p must be a line end.
inline std::size_t lineEndLength(const char* p, const char* end) {
    // The two bytes must differ: "\r\n" and "\n\r" are one line end, while "\n\n" is two with an
    // empty line between them.
    if (p + 1 < end && isLineEnd(p[1]) && p[1] != p[0]) return 2;
    return 1;
}

inline const char* skipToLineEnd(const char* p, const char* end) {
    while (p < end && !isLineEnd(*p)) ++p;
    return p;
}

// Only all-upper and all-lower spellings match, so "Int" is refused. ARRAY columns are stored as
// plain text. On false, out is left unset.
bool matchType(const char* s, std::size_t n, EnumTabEleType& out) {
    // The length is compared first because the field is not zero-terminated here and memcmp must
    // stay inside both words.
    auto is = [&](const char* w) { return std::strlen(w) == n && std::memcmp(s, w, n) == 0; };
    if (is("INT") || is("int")) {
        out = TAB_ELE_INT;
        return true;
    }
    if (is("FLOAT") || is("float")) {
        out = TAB_ELE_FLOAT;
        return true;
    }
    if (is("STRING") || is("string") || is("ARRAY") || is("array")) {
        out = TAB_ELE_STRING;
        return true;
    }
    return false;
}

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// atoi's reading (leading blanks, optional sign, digits up to the first other
// character, 0 without digits), saturating instead of overflowing. `clean` is
// false when the text is not a plain number.
int32_t parseInt(const char* s, bool& clean) {
    const char* p = s;
    while (isBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    const char* digits = p;
    int64_t value = 0;
    bool overflow = false;
    while (*p >= '0' && *p <= '9') {
        if (!overflow) {
            value = value * 10 + (*p - '0');
            // 2147483648 is still let through because it is valid after a minus sign. Beyond it
            // the value stops growing, so no number of digits can overflow the 64 bits, yet the
            // loop still consumes them for the check of the rest.
            if (value > static_cast<int64_t>(INT32_MAX) + 1) overflow = true;
        }
        ++p;
    }
    const char* rest = p;
    while (isBlank(*rest)) ++rest;
    clean = p != digits && *rest == '\0';
    if (negative) value = -value;
    // "2147483648" passes the loop but is caught here and becomes 2147483647, not clean;
    // "-2147483648" fits exactly and stays clean.
    if (overflow || value > INT32_MAX || value < INT32_MIN) {
        clean = false;
        return negative ? INT32_MIN : INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

float parseFloat(const char* s, bool& clean) {
    char* stop = nullptr;
    // The number is read as a double and then narrowed. Reading it directly as a float could round
    // differently in the last bit, and the comparison test looks at the bits of each cell.
    double v = std::strtod(s, &stop);
    const char* rest = stop;
    while (isBlank(*rest)) ++rest;
    clean = stop != s && *rest == '\0';
    return static_cast<float>(v);
}

}  // namespace

void ShowTabBox(const TabBox& box) {
    if (box.kind == TabBox::MESSAGE)
        eng::messageBox(box.text, box.title);
    else
        eng::assertBox(box.text.c_str(), box.title.c_str(), box.line);
}

// One parse of one text into a table.
class TabParser {
public:
    // The parser writes straight into the table's members and expects them empty, so
    // ReadFileFromText calls Clear first.
    TabParser(LoadTable& table, const char* name) : m_t(table), m_name(name ? name : "") {}

    bool run(const char* text, std::size_t length);

private:
    // The format positions are 3 and 4 because the implicit this counts as argument 1.
    void warn(int line, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
    void findTypeLine(const char* begin, const char* end);
    void storeType(const char* s, const char* e, int line);
    void parseRows(char* p, char* end);
    void storeField(char* s, char* e);
    void closeRow();

    LoadTable& m_t;
    std::string m_name;
    std::size_t m_skippedWarnings = 0;

    // Where the data rows begin, found by the type-line search.
    std::size_t m_dataOffset = 0;
    // Counted from the top of the text, comment lines and type line included, so row warnings give
    // the line of the file and not the row index.
    int m_dataLine = 1;

    // The row being filled.
    TabEleData* m_row = nullptr;
    std::size_t m_column = 0;
    std::size_t m_fields = 0;
    // Set once a non-empty field lands in a known column; closeRow keeps the row only if it is
    // set.
    bool m_content = false;
    bool m_comment = false;
    bool m_extraWarned = false;
    int m_line = 1;
};

void TabParser::warn(int line, const char* fmt, ...) {
    if (m_t.m_warnings.size() >= kMaxWarnings) {
        // Only counted here; run adds one summary warning at the end, so a table can hold 33
        // entries.
        ++m_skippedWarnings;
        return;
    }
    char what[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(what, sizeof what, fmt, args);
    va_end(args);
    char text[512];
    std::snprintf(text, sizeof text, "Table '%s' line %d: %s", m_name.c_str(), line, what);
    m_t.m_warnings.emplace_back(text);
    eng::logLine("%s", text);
}

void TabParser::storeType(const char* s, const char* e, int line) {
    // "INT\t\tFLOAT" therefore gives two columns, not three.
    if (s == e) return;  // an empty type field adds no column
    EnumTabEleType type;
    if (matchType(s, static_cast<std::size_t>(e - s), type)) {
        m_t.m_types.push_back(type);
        return;
    }
    std::string word(s, e);
    // Later columns move up: "INT\tBOGUS\tSTRING" leaves INT and STRING, so in the row "1\tq\tr"
    // the text q fills the second column and r is an extra field.
    warn(line, "unknown column type '%.64s' (column left out)", word.c_str());
    char text[128];
    std::snprintf(text, sizeof text, "Invalid type in table, Name = %.63s", m_name.c_str());
    m_t.raiseBox({TabBox::MESSAGE, text, text, 0});
    m_t.raiseBox({TabBox::ASSERT, "tab/Tab", "parseField", 381});
}

// The type line is the first non-comment line that names a column type.
void TabParser::findTypeLine(const char* begin, const char* end) {
    const char* p = begin;
    int line = 1;
    // A line holding only unknown type names leaves the list empty, so the search goes on to the
    // next line.
    while (p < end && m_t.m_types.empty()) {
        const char* field = p;
        while (p < end && !isLineEnd(*p)) {
            // The mark counts at the start of any field, not just of the line: "INT\t#note" gives
            // one column. Clearing field below keeps the comment from being stored as a type.
            if (p == field && *p == '#') {
                p = skipToLineEnd(p, end);
                field = nullptr;
                break;
            }
            if (*p == '\t') {
                storeType(field, p, line);
                field = p + 1;
            }
            ++p;
        }
        if (field) storeType(field, p, line);
        if (p < end) p += lineEndLength(p, end);
        ++line;
    }
    m_dataOffset = static_cast<std::size_t>(p - begin);
    m_dataLine = line;
}

void TabParser::storeField(char* s, char* e) {
    *e = '\0';
    ++m_fields;
    // Empty fields advance the column too, so in "1\t\t3" the 3 still lands in the third column.
    std::size_t column = m_column++;
    if (s == e) return;  // empty: 0 or the empty text, and no content
    if (column >= m_t.m_types.size()) {
        if (!m_extraWarned) {
            warn(m_line, "more fields than the %zu columns of the type line (extra fields ignored)",
                 m_t.m_types.size());
            m_extraWarned = true;
        }
        // Leaves before m_content is set, so a line with text only in extra fields is dropped as
        // empty.
        return;
    }
    TabEleData& cell = m_row[column];
    bool clean = true;
    switch (m_t.m_types[column]) {
        case TAB_ELE_INT:
            cell.i = parseInt(s, clean);
            if (!clean) warn(m_line, "column %zu: '%.32s' is not an integer (read as %d)", column + 1, s, cell.i);
            break;
        case TAB_ELE_FLOAT:
            cell.f = parseFloat(s, clean);
            if (!clean) warn(m_line, "column %zu: '%.32s' is not a number (read as %g)", column + 1, s, cell.f);
            break;
        // The text stays in place and the cell keeps its distance to it. Text lies before the
        // cells in the block, so the offset is negative and never 0, the value of an empty cell.
        case TAB_ELE_STRING: cell.textOffset = static_cast<int32_t>(s - reinterpret_cast<char*>(&cell)); break;
    }
    m_content = true;
}

void TabParser::closeRow() {
    std::size_t columns = m_t.m_types.size();
    if (!m_content) {
        // Dropped; its cells are reused by the next row.
        std::memset(static_cast<void*>(m_row), 0, columns * sizeof(TabEleData));
    } else {
        // A row cut short by a comment, such as "1\t#rest", gets no warning about missing fields.
        if (!m_comment && m_fields < columns)
            warn(m_line, "%zu fields, the type line has %zu columns (missing cells read as empty)", m_fields, columns);
        int index = static_cast<int>(m_t.m_rowCount);
        // The first cell is read as an integer whatever its column type; the duplicate warning
        // below is limited to INT columns.
        int32_t id = m_row[0].i;
        auto found = m_t.m_idIndex.find(id);
        if (found != m_t.m_idIndex.end()) {
            if (m_t.m_types[0] == TAB_ELE_INT)
                warn(m_line, "duplicate id %d (this row replaces row %d in look-ups by id)", id, found->second + 1);
            // The last row wins: with ids 1, 1, 2, 1 the look-up of 1 ends at index 3, and the
            // warnings name rows 1 and 2 as replaced. Replaced rows can still be read by line.
            found->second = index;
        } else {
            m_t.m_idIndex.emplace(id, index);
        }
        ++m_t.m_rowCount;
        m_row += columns;
    }
    m_column = 0;
    m_fields = 0;
    m_content = false;
    m_comment = false;
    m_extraWarned = false;
}

void TabParser::parseRows(char* p, char* end) {
    m_line = m_dataLine;
    m_row = m_t.m_cells;
    char* field = p;
    while (p < end) {
        if (p == field && *p == '#') {
            m_comment = true;
            // Stops on the line end without consuming it, so the code below still closes the row
            // and counts the line.
            p = const_cast<char*>(skipToLineEnd(p, end));
            continue;
        }
        while (p < end && !kSpecial.table[static_cast<unsigned char>(*p)]) ++p;
        if (p == end) break;
        if (*p == '\t') {
            if (!m_comment) storeField(field, p);
            field = ++p;
            continue;
        }
        // A line end.
        std::size_t n = lineEndLength(p, end);
        // The length n has to be measured before this call, which writes a zero over the line end;
        // afterwards "\r\n" would no longer look like a pair.
        if (!m_comment) storeField(field, p);
        *p = '\0';
        p += n;
        closeRow();
        ++m_line;
        field = p;
    }
    // The last field runs to the end of the text (onto the spare zero byte).
    if (!m_comment) storeField(field, end);
    // A text that ends in a line end reaches this with one more empty row, which closeRow drops.
    closeRow();
}

bool TabParser::run(const char* text, std::size_t length) {
    std::size_t start = 0;
    if (length >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
        start = 3;

    findTypeLine(text + start, text + length);
    // Makes the offset count from the start of the text, byte order mark included, so it points at
    // the same byte in the copy.
    m_dataOffset += start;
    std::size_t columns = m_t.m_types.size();
    if (columns == 0) warn(m_dataLine, "no type line (the table has no rows)");

    // Every row fits into the cells of one line, so the number of lines left
    // bounds the rows.
    std::size_t lines = 0;
    if (columns > 0) {
        // Starts at 1 for a last line without a line end.
        lines = 1;
        const char* end = text + length;
        for (const char* p = text + m_dataOffset; p < end;) {
            if (isLineEnd(*p)) {
                // Must step exactly as parseRows does; counting fewer lines than it closes would
                // let rows run past the cells.
                p += lineEndLength(p, end);
                ++lines;
            } else {
                ++p;
            }
        }
    }

    // Room for the text and at least one zero byte, rounded up to a multiple of 4 so the cells are
    // aligned: length 11 gives 12, length 12 gives 16.
    std::size_t textBytes = (length + 1 + 3) & ~static_cast<std::size_t>(3);
    // Offsets are 32-bit, so the whole block must stay within INT32_MAX. Dividing the room left
    // avoids a product that could wrap.
    if (textBytes > static_cast<std::size_t>(INT32_MAX) ||
        (columns > 0 && lines > (static_cast<std::size_t>(INT32_MAX) - textBytes) / (columns * 4))) {
        warn(1, "table too large (%zu bytes, %zu lines)", length, lines);
        m_t.m_types.clear();
        return false;
    }
    std::size_t total = textBytes + lines * columns * sizeof(TabEleData);
    // One block holds text, zeros, then cells. "INT\tSTRING\n1\ta" is 14 bytes: 16 for text, plus
    // one line of two 4-byte cells, makes 24. The a at 13 and its cell at 20 give an offset of -7.
    m_t.m_block.reset(new char[total]);
    m_t.m_blockSize = total;
    std::memcpy(m_t.m_block.get(), text, length);
    // Zeroes the terminator and all cells, so fields missing from a row read as 0 or empty.
    std::memset(m_t.m_block.get() + length, 0, total - length);
    m_t.m_cells = reinterpret_cast<TabEleData*>(m_t.m_block.get() + textBytes);

    // Parsing writes zeros into the copy; the caller's text stays unchanged.
    if (columns > 0) parseRows(m_t.m_block.get() + m_dataOffset, m_t.m_block.get() + length);
    if (m_skippedWarnings > 0) {
        char text[256];
        std::snprintf(text, sizeof text, "Table '%s': %zu further warnings not shown", m_name.c_str(),
                      m_skippedWarnings);
        m_t.m_warnings.emplace_back(text);
        eng::logLine("%s", text);
    }
    return true;
}

LoadTable::LoadTable() = default;

LoadTable::~LoadTable() { Clear(); }

// Row and text pointers handed out earlier point into the block and end here. Deferred boxes are
// kept.
void LoadTable::Clear() {
    m_block.reset();
    m_blockSize = 0;
    m_cells = nullptr;
    m_rowCount = 0;
    m_types.clear();
    m_idIndex.clear();
    m_warnings.clear();
}

bool LoadTable::ReadFileFromBuffer(const char* name, char* text, std::size_t length) {
    // Takes ownership of text, which must come from new[]; it is freed on return, also when the
    // read is refused.
    std::unique_ptr<char[]> owned(text);
    return ReadFileFromText(name, text, length);
}

bool LoadTable::ReadFileFromText(const char* name, const char* text, std::size_t length) {
    // Refused before Clear, so the table keeps its earlier rows.
    if (!text || length == 0) return false;
    Clear();
    TabParser parser(*this, name);
    return parser.run(text, length);
}

bool LoadTable::ReadFileFromBuffer(const char* path) {
    if (!path) return false;
    eng::Bytes bytes;
    // The buffer's last byte is not part of the text, so one byte or less means an empty file.
    if (!eng::FileAccess::shared().readFile(path, "rt", true, bytes) || bytes.size() <= 1) return false;
    return ReadFileFromText(path, reinterpret_cast<const char*>(bytes.data()), bytes.size() - 1);
}

const TabEleData* LoadTable::GetFieldDataByLine(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_rowCount) return nullptr;
    return m_cells + static_cast<std::size_t>(index) * m_types.size();
}

const TabEleData* LoadTable::GetFieldDataById(int id) const {
    auto found = m_idIndex.find(id);
    return found == m_idIndex.end() ? nullptr : GetFieldDataByLine(found->second);
}

// The getters below ask this before indexing the row, which covers columns out of range.
int LoadTable::GetColumnType(int column) const {
    if (column < 0 || static_cast<std::size_t>(column) >= m_types.size()) return -1;
    return m_types[static_cast<std::size_t>(column)];
}

// Nothing is converted: a FLOAT column, like a null row, gives 0.
int LoadTable::GetInt(const TabEleData* row, int column) const {
    return row && GetColumnType(column) == TAB_ELE_INT ? row[column].i : 0;
}

float LoadTable::GetFloat(const TabEleData* row, int column) const {
    return row && GetColumnType(column) == TAB_ELE_FLOAT ? row[column].f : 0.0f;
}

const char* LoadTable::GetText(const TabEleData* row, int column) const {
    return row && GetColumnType(column) == TAB_ELE_STRING ? row[column].str() : "";
}

void LoadTable::raiseBox(TabBox box) {
    if (m_deferBoxes)
        m_deferred.push_back(std::move(box));
    else
        ShowTabBox(box);
}

std::vector<TabBox> LoadTable::TakeDeferredBoxes() {
    std::vector<TabBox> out;
    // The swap empties the list, so each box is handed out once; showing it is left to the caller.
    out.swap(m_deferred);
    return out;
}

// Call repeatedly with the same position. For "a,,b" cut at commas, the first call gives a and
// position 2, the second gives b and position 4, the third returns false. Empty pieces are
// skipped, and out is untouched on false.
bool LoadTable::cutline(const char* text, std::size_t length, std::size_t& position, std::string& out, char separator1,
                        char separator2) {
    if (!text) return false;
    std::size_t p = position;
    while (p < length && (text[p] == separator1 || text[p] == separator2)) ++p;
    if (p >= length) {
        position = p;
        return false;
    }
    std::size_t start = p;
    while (p < length && text[p] != separator1 && text[p] != separator2) ++p;
    out.assign(text + start, p - start);
    position = p < length ? p + 1 : p;
    return true;
}

}  // namespace tabref
