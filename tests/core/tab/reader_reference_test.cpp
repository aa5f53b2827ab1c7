// The table reader against the reference copy of the reader it replaced: on
// every bundled table, on the edge cases of the format and on many mutated
// versions of both, the two give the same rows, cells, id look-ups, warnings
// and boxes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/tab/tab.h"
#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"
#include "tests/core/tab/reference/tab_reference.h"

namespace {

std::vector<std::string> bundledTables() {
    std::vector<std::string> out;
    const std::string dir = DEMO_TABLES_DIR;
    for (const std::string& f : eng::FileAccess::listDir(dir)) {
        if (f.size() < 4 || f.compare(f.size() - 4, 4, ".tab") != 0) continue;
        std::ifstream in(dir + "/" + f, std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

const std::vector<std::string>& edgeCases() {
    static const std::vector<std::string> cases = {
        "INT\tFLOAT\tSTRING\n1\t2.5\tabc\n2\t-0\tdef",
        "\xEF\xBB\xBFINT\tSTRING\r\n1\ta\r\n2\tb\r\n",
        "INT\tSTRING\n\r1\ta\n\r2\tb\n\r",
        "INT\tSTRING\r1\ta\r2\tb\r\r\r3\tc",
        "# comment\n#INT\nINT\tFLOAT\n#row comment\n1\t1.\n2\t.5\n3\t.\n4\t1e5\n5\t0x10\n6\t 2.5 \n7\t2.5x\n",
        "INT\tFLOAT\n1\t123456789012345678\n2\t3.4028236e38\n3\tinf\n4\tnan\n5\t-1.17549435e-38\n6\t0.1\n"
        "7\t1234567.890123\n8\t+3.25\n9\t--1\n10\t999999999999999\n11\t0.000000000000001\n12\t1.5\t\t\n",
        "INT\tINT\n1\t2147483647\n2\t2147483648\n3\t-2147483648\n4\t-2147483649\n5\t12a\n6\t \n7\t+\n",
        "INT\tSTRING\n1\ta\n1\tb\n2\tc\n1\td\n",
        "STRING\tINT\nx\t1\nx\t2\n",
        "INT\tBOGUS\tSTRING\n1\tq\tr\n",
        "INT\tSTRING\n1\n2\ta\tb\tc\n\t\t\n\n3\t\n",
        "FLOAT\tARRAY\tint\tfloat\tstring\tarray\n1.25\t1|2\t3\t4.5\ts\t5|6\n",
        std::string("INT\tSTRING\n1\ta\0b\n2\t\0\n", 20),
        "INT",
        "\n\n\n",
        "# only comments\n# here",
        "INT\tSTRING\n#1\tx\n 1\ty\n-1\tz\n",
    };
    return cases;
}

// Bytes that matter to the reader, most of the time; any byte otherwise.
char mutationByte(std::mt19937& gen) {
    static const char interesting[] = "\t\r\n#-+.0123456789eExX \0";
    if (gen() % 4 == 0) return static_cast<char>(gen() & 0xFF);
    return interesting[gen() % (sizeof interesting - 1)];
}

std::string mutate(const std::string& seed, std::mt19937& gen) {
    std::string s = seed;
    const int edits = 1 + static_cast<int>(gen() % 8);
    for (int e = 0; e < edits; ++e) {
        const std::size_t at = s.empty() ? 0 : gen() % (s.size() + 1);
        switch (gen() % 4) {
            case 0:
                if (at < s.size()) s[at] = mutationByte(gen);
                break;
            case 1: s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), mutationByte(gen)); break;
            case 2:
                if (at < s.size()) s.erase(at, 1 + gen() % 4);
                break;
            default:
                if (gen() % 8 == 0) s.resize(at);
                break;
        }
    }
    return s;
}

struct Parsed {
    bool ok = false;
    int rows = 0, columns = 0;
    std::vector<int> types;
    std::vector<std::string> cells;  // one text per cell, numbers as their bits
    std::vector<int> byId;           // row found by each row's id
    std::vector<std::string> warnings;
    std::vector<std::string> boxes;
};

std::string cellText(int type, const void* cell, const char* text) {
    if (type == 2) return std::string("s:") + text;
    uint32_t bits;
    std::memcpy(&bits, cell, 4);
    return std::to_string(type) + ":" + std::to_string(bits);
}

template <class Table>
Parsed parse(const std::string& text) {
    Table t;
    t.SetDeferBoxes(true);
    Parsed p;
    p.ok = t.ReadFileFromText("cmp", text.data(), text.size());
    p.rows = t.GetRowCount();
    p.columns = t.GetColumnCount();
    for (auto type : t.GetColumnTypes()) p.types.push_back(static_cast<int>(type));
    for (int r = 0; r < p.rows; ++r) {
        auto* row = t.GetFieldDataByLine(r);
        for (int c = 0; c < p.columns; ++c) p.cells.push_back(cellText(p.types[c], &row[c], t.GetText(row, c)));
        auto* found = t.GetFieldDataById(row[0].i);
        p.byId.push_back(found ? static_cast<int>((found - t.GetFieldDataByLine(0)) / p.columns) : -1);
    }
    for (int id : {-1, 0, 7, 123456}) p.byId.push_back(t.GetFieldDataById(id) ? 1 : 0);
    p.warnings = t.Warnings();
    for (const auto& b : t.TakeDeferredBoxes())
        p.boxes.push_back(std::to_string(b.kind) + b.text + "|" + b.title + "|" + std::to_string(b.line));
    return p;
}

void expectSame(const std::string& text, const char* what) {
    const Parsed now = parse<LoadTable>(text);
    const Parsed ref = parse<tabref::LoadTable>(text);
    SCOPED_TRACE(what);
    ASSERT_EQ(now.ok, ref.ok);
    ASSERT_EQ(now.rows, ref.rows);
    ASSERT_EQ(now.types, ref.types);
    ASSERT_EQ(now.cells, ref.cells);
    ASSERT_EQ(now.byId, ref.byId);
    ASSERT_EQ(now.warnings, ref.warnings);
    ASSERT_EQ(now.boxes, ref.boxes);
}

}  // namespace

TEST(TabReaderAgainstReference, BundledTablesEdgeCasesAndMutations) {
    eng::setLogSink([](const std::string&) {});
    std::vector<std::string> seeds = bundledTables();
    ASSERT_FALSE(seeds.empty());
    for (const std::string& t : seeds) expectSame(t, "bundled table");
    for (const std::string& t : edgeCases()) expectSame(t, t.c_str());
    seeds.insert(seeds.end(), edgeCases().begin(), edgeCases().end());
    std::mt19937 gen(20261226);
    for (int i = 0; i < 6000; ++i) {
        const std::string& seed = seeds[gen() % seeds.size()];
        const std::string text = mutate(seed.size() > 4096 ? seed.substr(0, 4096) : seed, gen);
        expectSame(text, ("mutation " + std::to_string(i)).c_str());
        if (HasFatalFailure()) {
            ADD_FAILURE() << "input: " << ::testing::PrintToString(text);
            break;
        }
    }
    eng::setLogSink(nullptr);
}

// Tables larger than the pieces the reader copies at a time, and with rows
// shorter than its first guess of the row count: line-end pairs, comments,
// numbers and texts cut by a piece boundary, the block made again as the rows
// outgrow it, and ids out of order found late in the text, then mutated.
TEST(TabReaderAgainstReference, LargeTablesAcrossPiecesAndGrowth) {
    eng::setLogSink([](const std::string&) {});
    std::mt19937 gen(7102);
    const char* const ends[] = {"\n", "\r\n", "\n\r", "\r"};
    std::vector<std::string> tables;
    for (int shape = 0; shape < 4; ++shape) {
        std::string t = "# large\nINT\tFLOAT\tSTRING\n";
        for (int row = 0; t.size() < 90000; ++row) {
            // Ascending ids, except in the last shape, where they turn back
            // once the text is well past its first pieces.
            const int id = shape == 3 && row > 3000 ? 100000 - row : row;
            if (shape == 1 && row % 500 == 7) t += "#" + std::string(20000 + gen() % 5000, 'c') + "\t1\t2";
            t += std::to_string(id);
            if (shape != 2 || row % 3) t += "\t" + std::to_string(gen() % 1000) + "." + std::to_string(gen() % 100);
            if (shape != 0) t += "\tt" + std::to_string(gen() % 100);
            t += ends[shape == 0 ? 0 : gen() % 4];
        }
        tables.push_back(std::move(t));
    }
    for (const std::string& t : tables) expectSame(t, "large table");
    for (int i = 0; i < 120; ++i) {
        const std::string text = mutate(tables[gen() % tables.size()], gen);
        expectSame(text, ("large mutation " + std::to_string(i)).c_str());
        if (HasFatalFailure()) break;
    }
    eng::setLogSink(nullptr);
}
