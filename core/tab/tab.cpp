#include "core/tab/tab.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"

namespace {

// At most this many warnings are kept (and logged) per table; a broken file
// of a million lines must not flood the log.
constexpr std::size_t kMaxWarnings = 32;

// Finds the bytes that end fields (tab, CR, LF) 64 at a time, keeping the
// positions of one block as a bit mask, so the short fields of a table cost
// a bit scan each instead of a scan of their own.
class FieldEndScanner {
public:
    explicit FieldEndScanner(char* end) : m_end(end) {}

    // First field end at or after p (p <= end), or end.
    char* next(char* p) {
        // Distances, not pointer sums: nothing points past the buffer, and a
        // scanner that has loaded nothing yet has no base to add to.
        if (!m_base || p < m_base || p - m_base >= 64) load(p);
        for (;;) {
            const std::size_t shift = static_cast<std::size_t>(p - m_base);
            const uint64_t m = shift < 64 ? m_mask >> shift : 0;
            if (m) return p + __builtin_ctzll(m);
            if (m_end - m_base <= 64) return m_end;
            p = m_base + 64;
            load(p);
        }
    }

private:
    void load(char* base) {
        m_base = base;
        m_mask = 0;
        const std::size_t n = static_cast<std::size_t>(m_end - base);
        std::size_t i = 0;
#if defined(__SSE2__)
        if (n >= 64) {
            const __m128i tab = _mm_set1_epi8('\t'), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
            for (; i < 64; i += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
                const __m128i hit =
                    _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, lf));
                m_mask |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << i;
            }
            return;
        }
#endif
        for (; i < 64 && i < n; ++i) {
            const char c = base[i];
            if (c == '\t' || c == '\r' || c == '\n') m_mask |= uint64_t(1) << i;
        }
    }

    char* m_end;
    char* m_base = nullptr;
    uint64_t m_mask = 0;
};

// First CR or LF in [p, end), or end.
inline char* findLineEnd(char* p, char* end) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end && *p != '\r' && *p != '\n') ++p;
    return p;
}

// Set bits of a 32-bit mask (without relying on a popcount instruction,
// which the baseline x86-64 target lacks).
inline unsigned bitCount(unsigned x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0Fu;
    return (x * 0x01010101u) >> 24;
}

// Copies n bytes and counts the line ends among them: every LF and every CR
// not followed by an LF (an LF CR pair counts twice: an upper bound). With
// Copy false it only counts (out is not used).
template <bool Copy>
std::size_t countLineEndsOf(char* out, const char* in, std::size_t n) {
    if (n == 0) return 0;
    std::size_t count = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes a step: LF and CR counted, CR LF pairs taken off (a CR
    // at the end of a step pairs with an LF at the start of the next).
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    unsigned carry = 0;  // the previous step ended in CR
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        if (Copy) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
        const unsigned crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
        const unsigned lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
        const unsigned pairs = (crs & (lfs >> 1)) | (carry & lfs & 1u);
        count += static_cast<std::size_t>(bitCount(crs) + bitCount(lfs) - bitCount(pairs));
        carry = (crs >> 15) & 1u;
    }
    if (carry && i < n && in[i] == '\n') --count;  // the LF ahead pairs with the step's last CR
#endif
    for (; i + 1 < n; ++i) {
        const char c = in[i];
        if (Copy) out[i] = c;
        count += static_cast<std::size_t>((c == '\n') | ((c == '\r') & (in[i + 1] != '\n')));
    }
    if (i < n) {  // the last byte, when the steps above left it
        if (Copy) out[n - 1] = in[n - 1];
        count += static_cast<std::size_t>((in[n - 1] == '\n') | (in[n - 1] == '\r'));
    }
    return count;
}

std::size_t copyCountingLineEnds(char* out, const char* in, std::size_t n) { return countLineEndsOf<true>(out, in, n); }
std::size_t countLineEnds(const char* in, std::size_t n) { return countLineEndsOf<false>(nullptr, in, n); }

// A table's block. A large one is fresh memory from the system, and each of
// its 4 KiB pages would cost a fault when first written: where the system
// offers it, the block asks for large pages instead (advice only; nothing
// changes when it is not taken).
std::unique_ptr<char[]> newBlock(std::size_t bytes) {
    std::unique_ptr<char[]> block(new char[bytes]);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t kLarge = std::size_t(2) << 20;
    if (bytes >= 2 * kLarge) {
        const auto at = reinterpret_cast<std::uintptr_t>(block.get());
        const std::uintptr_t from = (at + kLarge - 1) & ~(kLarge - 1);
        const std::uintptr_t to = (at + bytes) & ~(kLarge - 1);
        if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    }
#endif
    return block;
}

// The text goes into the block a piece at a time, each piece parsed while it
// is still in the cache.
constexpr std::size_t kPiece = 16384;

inline bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Length of the line end at p (1, or 2 for CR LF / LF CR); p must be a line end.
inline std::size_t lineEndLength(const char* p, const char* end) {
    if (p + 1 < end && isLineEnd(p[1]) && p[1] != p[0]) return 2;
    return 1;
}

inline const char* skipToLineEnd(const char* p, const char* end) {
    while (p < end && !isLineEnd(*p)) ++p;
    return p;
}

bool matchType(const char* s, std::size_t n, EnumTabEleType& out) {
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
            if (value > static_cast<int64_t>(INT32_MAX) + 1) overflow = true;
        }
        ++p;
    }
    const char* rest = p;
    while (isBlank(*rest)) ++rest;
    clean = p != digits && *rest == '\0';
    if (negative) value = -value;
    if (overflow || value > INT32_MAX || value < INT32_MIN) {
        clean = false;
        return negative ? INT32_MIN : INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

float parseFloatSlow(const char* s, bool& clean) {
    char* stop = nullptr;
    double v = std::strtod(s, &stop);
    const char* rest = stop;
    while (isBlank(*rest)) ++rest;
    clean = stop != s && *rest == '\0';
    return static_cast<float>(v);
}

// Powers of ten a double holds exactly.
const double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// strtod's reading, quick for a plain decimal ([sign] digits [. digits],
// at most 15 digits in all, nothing else but trailing blanks): its digits
// make an exact integer and the division by an exact power of ten rounds
// once, so the result is strtod's to the bit. Anything else goes to strtod.
float parseFloat(const char* s, bool& clean) {
    const char* p = s;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    uint64_t mantissa = 0;
    int digits = 0, fraction = 0;
    while (*p >= '0' && *p <= '9') {
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
        ++digits;
    }
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') {
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
            ++digits;
            ++fraction;
        }
    }
    const char* rest = p;
    while (isBlank(*rest)) ++rest;
    if (digits == 0 || digits > 15 || *rest != '\0') return parseFloatSlow(s, clean);
    double v = static_cast<double>(mantissa) / kExactPowers[fraction];
    clean = true;
    return static_cast<float>(negative ? -v : v);
}

// The usual integer cell, read from its bounds: an optional '-' and one to
// nine digits, nothing else. False for anything else (blanks, '+', more
// digits, a NUL inside), which parseInt reads.
inline bool parsePlainInt(const char* s, const char* e, int32_t& out) {
    const bool negative = *s == '-';
    const char* p = s + negative;
    const std::size_t n = static_cast<std::size_t>(e - p);
    if (n == 0 || n > 9) return false;
    uint32_t value = 0;
    for (; p < e; ++p) {
        const uint32_t d = static_cast<uint32_t>(static_cast<unsigned char>(*p)) - '0';
        if (d > 9) return false;
        value = value * 10 + d;
    }
    out = negative ? -static_cast<int32_t>(value) : static_cast<int32_t>(value);
    return true;
}

// The usual float cell: [-] digits [. digits], at most 15 digits in all, at
// least one of them; what parseFloat's quick path reads, from the bounds.
inline bool parsePlainFloat(const char* s, const char* e, float& out) {
    const bool negative = *s == '-';
    const char* p = s + negative;
    uint64_t mantissa = 0;
    int digits = 0, fraction = -1;
    for (; p < e; ++p) {
        const uint32_t d = static_cast<uint32_t>(static_cast<unsigned char>(*p)) - '0';
        if (d <= 9) {
            mantissa = mantissa * 10 + d;
            ++digits;
            if (fraction >= 0) ++fraction;
        } else if (*p == '.' && fraction < 0) {
            fraction = 0;
        } else {
            return false;
        }
    }
    if (digits == 0 || digits > 15) return false;
    const double v = static_cast<double>(mantissa) / kExactPowers[fraction < 0 ? 0 : fraction];
    out = static_cast<float>(negative ? -v : v);
    return true;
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
    TabParser(LoadTable& table, const char* name) : m_t(table), m_name(name ? name : "") {}

    bool run(const char* text, std::size_t length);

private:
    // Rare: kept out of the field loop.
    void warn(int line, const char* fmt, ...) __attribute__((format(printf, 3, 4), cold, noinline));
    void findTypeLine(const char* begin, const char* end);
    void storeType(const char* s, const char* e, int line);
    void parseRows();
    // A row's id out of order or repeated: the hash index of ids.
    void placeId(int32_t id, int index, int line) __attribute__((noinline));
    // Copies the next piece of the text into the block; false when it is all
    // there.
    bool copyMore();
    // Makes the block hold twice the rows (the text's lines at most).
    void growCells();
    // Sizes the hash index of ids from the text's line count.
    void sizeIdIndex();

    LoadTable& m_t;
    std::string m_name;
    std::size_t m_skippedWarnings = 0;

    // Where the data rows begin, found by the type-line search.
    std::size_t m_dataOffset = 0;
    int m_dataLine = 1;

    // The first cell of the row being filled.
    TabEleData* m_row = nullptr;
    // The caller's text, how much of it the block holds so far, and the
    // block's layout: the text padded to textBytes, then room for maxRows
    // rows at most (the text's lines) of which the block has cells to
    // m_cellsEnd.
    const char* m_text = nullptr;
    std::size_t m_length = 0;
    std::size_t m_copied = 0;
    std::size_t m_textBytes = 0;
    std::size_t m_maxRows = 0;
    TabEleData* m_cellsEnd = nullptr;
    // The column types, and how many.
    const EnumTabEleType* m_typeOf = nullptr;
    std::size_t m_columns = 0;
};

void TabParser::warn(int line, const char* fmt, ...) {
    if (m_t.m_warnings.size() >= kMaxWarnings) {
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
    if (s == e) return;  // an empty type field adds no column
    EnumTabEleType type;
    if (matchType(s, static_cast<std::size_t>(e - s), type)) {
        m_t.m_types.push_back(type);
        return;
    }
    std::string word(s, e);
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
    while (p < end && m_t.m_types.empty()) {
        const char* field = p;
        while (p < end && !isLineEnd(*p)) {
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

void TabParser::placeId(int32_t id, int index, int line) {
    if (m_t.m_idSlots == 0) sizeIdIndex();
    LoadTable::IdSlot& slot = m_t.idSlot(id);
    if (slot.row >= 0 && m_typeOf[0] == TAB_ELE_INT)
        warn(line, "duplicate id %d (this row replaces row %d in look-ups by id)", id, slot.row + 1);
    slot.id = id;
    slot.row = index;
}

bool TabParser::copyMore() {
    if (m_copied >= m_length) return false;
    const std::size_t n = std::min(kPiece, m_length - m_copied);
    std::memcpy(m_t.m_block.get() + m_copied, m_text + m_copied, n);
    m_copied += n;
    return true;
}

void TabParser::growCells() {
    const std::size_t rows = static_cast<std::size_t>(m_cellsEnd - m_t.m_cells) / m_columns;
    const std::size_t want = std::min(rows * 2, m_maxRows);
    const std::size_t usedCells = static_cast<std::size_t>(m_row - m_t.m_cells);
    // The text and the rows move together, so the distance from a text cell
    // to its text stays what it was.
    std::unique_ptr<char[]> bigger = newBlock(m_textBytes + want * m_columns * sizeof(TabEleData));
    std::memcpy(bigger.get(), m_t.m_block.get(), m_copied);
    std::memset(bigger.get() + m_length, 0, m_textBytes - m_length);
    std::memcpy(bigger.get() + m_textBytes, m_t.m_cells, usedCells * sizeof(TabEleData));
    m_t.m_block = std::move(bigger);
    m_t.m_blockSize = m_textBytes + want * m_columns * sizeof(TabEleData);
    m_t.m_cells = reinterpret_cast<TabEleData*>(m_t.m_block.get() + m_textBytes);
    m_row = m_t.m_cells + usedCells;
    m_cellsEnd = m_t.m_cells + want * m_columns;
}

void TabParser::sizeIdIndex() {
    const std::size_t lines = 1 + countLineEnds(m_text + m_dataOffset, m_length - m_dataOffset);
    m_t.m_idSlots = 16;
    while (m_t.m_idSlots < lines * 2) m_t.m_idSlots *= 2;
}

void TabParser::parseRows() {
    m_typeOf = m_t.m_types.data();
    m_columns = m_t.m_types.size();
    // The loop's state lives in locals: the parser's members could be
    // changed by any byte the loop writes, as far as the compiler knows.
    const EnumTabEleType* const types = m_typeOf;
    const std::size_t columns = m_columns;
    int line = m_dataLine;
    TabEleData* row = m_t.m_cells;
    TabEleData* cellsEnd = m_cellsEnd;
    std::size_t column = 0;  // of the next field
    bool content = false;    // a non-empty field stored
    bool comment = false;    // the rest of the line is a comment
    bool extraWarned = false;

    auto storeField = [&](char* s, char* e) {
        *e = '\0';
        const std::size_t c = column++;
        if (c >= columns) {
            if (s != e && !extraWarned) {
                warn(line, "more fields than the %zu columns of the type line (extra fields ignored)", columns);
                extraWarned = true;
            }
            return;
        }
        // Every cell of a kept row is written once: by its field here (0,
        // or the empty text's zero offset, which points at the cell's own
        // zero bytes, when the field is empty), or when the row closes, if
        // the row has no field for it.
        TabEleData& cell = row[c];
        if (s == e) {
            cell.i = 0;
            return;
        }
        bool clean = true;
        switch (types[c]) {
            case TAB_ELE_INT:
                if (!parsePlainInt(s, e, cell.i)) {
                    cell.i = parseInt(s, clean);
                    if (!clean) warn(line, "column %zu: '%.32s' is not an integer (read as %d)", c + 1, s, cell.i);
                }
                break;
            case TAB_ELE_FLOAT:
                if (!parsePlainFloat(s, e, cell.f)) {
                    cell.f = parseFloat(s, clean);
                    if (!clean) warn(line, "column %zu: '%.32s' is not a number (read as %g)", c + 1, s, cell.f);
                }
                break;
            case TAB_ELE_STRING: cell.textOffset = static_cast<int32_t>(s - reinterpret_cast<char*>(&cell)); break;
        }
        content = true;
    };
    auto closeRow = [&] {
        if (content) {
            // `column` counts the fields of the line, stored or not.
            if (!comment && column < columns)
                warn(line, "%zu fields, the type line has %zu columns (missing cells read as empty)", column, columns);
            if (column < columns)
                std::memset(static_cast<void*>(row + column), 0, (columns - column) * sizeof(TabEleData));
            const int index = static_cast<int>(m_t.m_rowCount);
            const int32_t id = row[0].i;
            std::vector<LoadTable::IdSlot>& sorted = m_t.m_sortedIds;
            if (m_t.m_idIndex.empty() && (sorted.empty() || sorted.back().id < id))
                sorted.push_back(LoadTable::IdSlot{id, index});  // the usual case: ids ascending
            else
                placeId(id, index, line);
            ++m_t.m_rowCount;
            row += columns;
        }
        // A dropped row's cells are reused (and written) by the next row.
        column = 0;
        content = false;
        comment = false;
        extraWarned = false;
    };

    char* base = m_t.m_block.get();
    char* p = base + m_dataOffset;
    char* field = p;
    char* end = base + m_length;
    char* limit = base + m_copied;  // the block holds the text up to here
    FieldEndScanner scanner(limit);
    for (;;) {
        if (p == limit) {
            if (!copyMore()) break;
            limit = base + m_copied;
            scanner = FieldEndScanner(limit);
            continue;
        }
        if (p == field && *p == '#') {
            comment = true;
            p = findLineEnd(p, limit);
            continue;
        }
        p = scanner.next(p);
        if (p == limit) continue;
        if (*p == '\t') {
            if (!comment) storeField(field, p);
            field = ++p;
            continue;
        }
        // A line end, with the byte after it in the block (it may pair with it).
        if (p + 1 == limit && copyMore()) {
            limit = base + m_copied;
            scanner = FieldEndScanner(limit);
        }
        std::size_t n = lineEndLength(p, limit);
        if (!comment) storeField(field, p);
        *p = '\0';
        p += n;
        closeRow();
        ++line;
        if (row + columns > cellsEnd) {
            // Another line follows, and the block has no room for its row.
            const std::size_t at = static_cast<std::size_t>(p - base);
            m_row = row;
            growCells();
            row = m_row;
            cellsEnd = m_cellsEnd;
            base = m_t.m_block.get();
            p = base + at;
            end = base + m_length;
            limit = base + m_copied;
            scanner = FieldEndScanner(limit);
        }
        field = p;
    }
    // The last field runs to the end of the text (onto the spare zero byte).
    if (!comment) storeField(field, end);
    closeRow();
}

bool TabParser::run(const char* text, std::size_t length) {
    std::size_t start = 0;
    if (length >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
        start = 3;

    findTypeLine(text + start, text + length);
    m_dataOffset += start;
    std::size_t columns = m_t.m_types.size();
    if (columns == 0) warn(m_dataLine, "no type line (the table has no rows)");

    m_text = text;
    m_length = length;
    m_textBytes = (length + 1 + 3) & ~static_cast<std::size_t>(3);
    const std::size_t textBytes = m_textBytes;
    auto tooLarge = [&](std::size_t lines) {
        return textBytes > static_cast<std::size_t>(INT32_MAX) ||
               (columns > 0 && lines > (static_cast<std::size_t>(INT32_MAX) - textBytes) / (columns * 4));
    };
    // Every row fits into the cells of one line, and a text of n bytes has at
    // most n + 1 lines.
    m_maxRows = length + 1;
    if (columns > 0 && !tooLarge(m_maxRows)) {
        // No row count can make the block too large: the text is copied a
        // piece at a time as the parse reaches it, into a block made for a
        // guess of the rows (rows of 32 bytes) and made again, twice the
        // rows, whenever they do not fit. The hash index of ids, when ids come
        // out of order, is sized from the line count then.
        const std::size_t guess = std::min(length / 32 + 16, m_maxRows);
        m_t.m_block = newBlock(textBytes + guess * columns * sizeof(TabEleData));
        m_t.m_blockSize = textBytes + guess * columns * sizeof(TabEleData);
        m_t.m_cells = reinterpret_cast<TabEleData*>(m_t.m_block.get() + textBytes);
        m_cellsEnd = m_t.m_cells + guess * columns;
        std::memcpy(m_t.m_block.get(), text, m_dataOffset);
        std::memset(m_t.m_block.get() + length, 0, textBytes - length);
        m_copied = m_dataOffset;
        m_t.m_idSlots = 0;
        m_t.m_sortedIds.reserve(guess);
        parseRows();
    } else {
        // The text is copied into the block first (the fields are cut in the
        // copy). The same pass counts the line ends, which bound the rows;
        // a table whose rows cannot be held is refused.
        std::size_t guess = columns > 0 ? length / 32 + 16 : 0;
        if (tooLarge(guess)) guess = 0;
        std::unique_ptr<char[]> block = newBlock(textBytes + guess * columns * sizeof(TabEleData));
        std::memcpy(block.get(), text, m_dataOffset);
        std::size_t lines =
            1 + copyCountingLineEnds(block.get() + m_dataOffset, text + m_dataOffset, length - m_dataOffset);
        if (columns == 0) lines = 0;
        std::memset(block.get() + length, 0, textBytes - length);
        if (tooLarge(lines)) {
            warn(1, "table too large (%zu bytes, %zu lines)", length, lines);
            m_t.m_types.clear();
            return false;
        }
        const std::size_t rowBound = lines;
        if (lines > guess) {
            std::unique_ptr<char[]> bigger = newBlock(textBytes + lines * columns * sizeof(TabEleData));
            std::memcpy(bigger.get(), block.get(), textBytes);
            block = std::move(bigger);
        } else {
            lines = guess;
        }
        m_t.m_block = std::move(block);
        m_t.m_blockSize = textBytes + lines * columns * sizeof(TabEleData);
        m_t.m_cells = reinterpret_cast<TabEleData*>(m_t.m_block.get() + textBytes);
        m_cellsEnd = m_t.m_cells + lines * columns;
        m_copied = length;
        m_t.m_idSlots = 16;
        while (m_t.m_idSlots < rowBound * 2) m_t.m_idSlots *= 2;
        if (columns > 0) parseRows();
    }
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

void LoadTable::Clear() {
    m_block.reset();
    m_blockSize = 0;
    m_cells = nullptr;
    m_rowCount = 0;
    m_types.clear();
    m_idIndex.clear();
    m_sortedIds.clear();
    m_idSlots = 0;
    m_warnings.clear();
}

bool LoadTable::ReadFileFromBuffer(const char* name, char* text, std::size_t length) {
    std::unique_ptr<char[]> owned(text);
    return ReadFileFromText(name, text, length);
}

bool LoadTable::ReadFileFromText(const char* name, const char* text, std::size_t length) {
    if (!text || length == 0) return false;
    Clear();
    TabParser parser(*this, name);
    return parser.run(text, length);
}

bool LoadTable::ReadFileFromBuffer(const char* path) {
    if (!path) return false;
    eng::Bytes bytes;
    if (!eng::FileAccess::shared().readFile(path, "rt", true, bytes) || bytes.size() <= 1) return false;
    return ReadFileFromText(path, reinterpret_cast<const char*>(bytes.data()), bytes.size() - 1);
}

const TabEleData* LoadTable::GetFieldDataByLine(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_rowCount) return nullptr;
    return m_cells + static_cast<std::size_t>(index) * m_types.size();
}

namespace {
// A full 32-bit mix: ids are often dense runs, which a weak hash clusters.
inline std::size_t idHash(int32_t id) {
    uint32_t x = static_cast<uint32_t>(id);
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}
}  // namespace

LoadTable::IdSlot& LoadTable::idSlot(int32_t id) {
    if (m_idIndex.empty()) {
        if (m_sortedIds.empty() || m_sortedIds.back().id < id) {
            m_sortedIds.push_back(IdSlot{id, -1});
            return m_sortedIds.back();
        }
        auto it = std::lower_bound(m_sortedIds.begin(), m_sortedIds.end(), id,
                                   [](const IdSlot& s, int32_t v) { return s.id < v; });
        if (it != m_sortedIds.end() && it->id == id) return *it;
        // Out of order: from here on, the hash index.
        m_idIndex.assign(m_idSlots, IdSlot{0, -1});
        std::vector<IdSlot> sorted;
        sorted.swap(m_sortedIds);
        for (const IdSlot& s : sorted) idSlot(s.id) = s;
    }
    const std::size_t mask = m_idIndex.size() - 1;
    for (std::size_t i = idHash(id) & mask;; i = (i + 1) & mask) {
        IdSlot& slot = m_idIndex[i];
        if (slot.row < 0 || slot.id == id) return slot;
    }
}

const LoadTable::IdSlot* LoadTable::findId(int32_t id) const {
    if (m_idIndex.empty()) {
        auto it = std::lower_bound(m_sortedIds.begin(), m_sortedIds.end(), id,
                                   [](const IdSlot& s, int32_t v) { return s.id < v; });
        return it != m_sortedIds.end() && it->id == id ? &*it : nullptr;
    }
    const std::size_t mask = m_idIndex.size() - 1;
    for (std::size_t i = idHash(id) & mask;; i = (i + 1) & mask) {
        const IdSlot& slot = m_idIndex[i];
        if (slot.row < 0) return nullptr;
        if (slot.id == id) return &slot;
    }
}

const TabEleData* LoadTable::GetFieldDataById(int id) const {
    const IdSlot* slot = findId(id);
    return slot ? GetFieldDataByLine(slot->row) : nullptr;
}

int LoadTable::GetColumnType(int column) const {
    if (column < 0 || static_cast<std::size_t>(column) >= m_types.size()) return -1;
    return m_types[static_cast<std::size_t>(column)];
}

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
    out.swap(m_deferred);
    return out;
}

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
