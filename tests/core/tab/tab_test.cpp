#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/tab/tab.h"
#include "engine/testing/captures.h"

namespace {

bool parse(LoadTable& t, const std::string& text, const char* name = "t") {
    return t.ReadFileFromText(name, text.data(), text.size());
}

// Renders the table as "a|b|c" per row using the column types, so a case can
// state its expected rows in one string.
std::vector<std::string> rows(const LoadTable& t) {
    std::vector<std::string> out;
    for (int r = 0; r < t.GetRowCount(); ++r) {
        const TabEleData* row = t.GetFieldDataByLine(r);
        std::string line;
        for (int c = 0; c < t.GetColumnCount(); ++c) {
            if (c) line += '|';
            switch (t.GetColumnType(c)) {
                case TAB_ELE_INT: line += std::to_string(row[c].i); break;
                case TAB_ELE_FLOAT: {
                    char b[32];
                    std::snprintf(b, sizeof b, "%g", row[c].f);
                    line += b;
                    break;
                }
                default: line += row[c].str(); break;
            }
        }
        out.push_back(line);
    }
    return out;
}

struct ReaderCase {
    const char* what;
    std::string text;
    std::vector<int> types;
    std::vector<std::string> rows;
};

// The format as a whole: each case is a file text and the rows it must give.
// Guards against mis-splitting line ends, comments, empty fields, the
// byte-order mark and the last field of a text without a final line break.
TEST(TabReader, ParsesFormatCases) {
    const std::vector<ReaderCase> cases = {
        {"basic types", "INT\tFLOAT\tSTRING\n1\t2.5\tabc\n2\t-1\tx y\n", {0, 1, 2}, {"1|2.5|abc", "2|-1|x y"}},
        {"lower-case words and array", "int\tfloat\tstring\tarray\n7\t0.25\ts\t1|2\n", {0, 1, 2, 2}, {"7|0.25|s|1|2"}},
        {"BOM and leading comment", "\xEF\xBB\xBF# header\nINT\tSTRING\n1\ta\n", {0, 2}, {"1|a"}},
        {"CR LF", "INT\tSTRING\r\n1\ta\r\n2\tb\r\n", {0, 2}, {"1|a", "2|b"}},
        {"LF CR", "INT\tSTRING\n\r1\ta\n\r2\tb", {0, 2}, {"1|a", "2|b"}},
        {"CR only", "INT\tSTRING\r1\ta\r2\tb\r", {0, 2}, {"1|a", "2|b"}},
        {"double LF is an empty line", "INT\tSTRING\n\n1\ta\n\n\n2\tb\n", {0, 2}, {"1|a", "2|b"}},
        {"no final newline keeps last char", "INT\tSTRING\n1\tabc", {0, 2}, {"1|abc"}},
        {"no final newline, int", "INT\tINT\n1\t42", {0, 0}, {"1|42"}},
        {"all-empty row dropped", "INT\tSTRING\n\t\n1\ta\n\t\t\t\n", {0, 2}, {"1|a"}},
        {"comment lines dropped", "INT\tSTRING\n#1\tx\n1\ta\n# 2\tb\n", {0, 2}, {"1|a"}},
        {"comment field ends the line", "INT\tSTRING\tSTRING\n1\t#b\tc\n", {0, 2, 2}, {"1||"}},
        {"hash inside a field is text", "INT\tSTRING\n1\ta#b\n", {0, 2}, {"1|a#b"}},
        {"empty type field shifts columns", "INT\t\tSTRING\n1\tx\ty\n", {0, 2}, {"1|x"}},
        {"type line after empty and comment lines", "\n#c\n\nINT\n5\n", {0}, {"5"}},
        {"short row reads empty", "INT\tINT\tSTRING\n3\n", {0, 0, 2}, {"3|0|"}},
        {"extra fields ignored", "INT\tSTRING\n1\ta\tb\tc\n", {0, 2}, {"1|a"}},
        {"empty cells are zero", "INT\tINT\tFLOAT\tSTRING\n\t\t\tq\n", {0, 0, 1, 2}, {"0|0|0|q"}},
        {"atoi reading", "INT\tINT\tINT\tINT\n  12x\t-7\t+3\tabc\n", {0, 0, 0, 0}, {"12|-7|3|0"}},
        {"blank field counts as content", "INT\n \n", {0}, {"0"}},
        {"only comments: no type line", "# a\n# b\n", {}, {}},
        {"row of a type-less line again a type line", "xx\nINT\n4\n", {0}, {"4"}},
    };
    eng::testing::BoxCapture boxes;
    eng::testing::LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoadTable t;
        ASSERT_TRUE(parse(t, c.text));
        std::vector<int> types(t.GetColumnTypes().begin(), t.GetColumnTypes().end());
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(rows(t), c.rows);
    }
}

// A table refused for a null or empty text keeps what it had.
TEST(TabReader, RefusesEmptyTextAndKeepsPreviousTable) {
    LoadTable t;
    ASSERT_TRUE(parse(t, "INT\n1\n"));
    EXPECT_FALSE(t.ReadFileFromText("t", nullptr, 5));
    EXPECT_FALSE(t.ReadFileFromText("t", "INT", 0));
    EXPECT_FALSE(t.ReadFileFromBuffer("t", new char[1], 0));  // freed, not leaked
    EXPECT_EQ(t.GetRowCount(), 1);
    ASSERT_TRUE(parse(t, "INT\n2\n3\n"));
    EXPECT_EQ(t.GetRowCount(), 2);
    EXPECT_EQ(t.GetFieldDataByLine(0)[0].i, 2);
}

// Rows by id and by line, with a duplicate id: the id look-up must give the
// later row, the line look-up both; out-of-range indexes give null.
TEST(TabReader, LooksUpRowsByIdAndLine) {
    eng::testing::LogCapture log;
    LoadTable t;
    ASSERT_TRUE(parse(t, "INT\tSTRING\n10\tfirst\n20\tmid\n10\tsecond\n", "dups"));
    ASSERT_EQ(t.GetRowCount(), 3);
    ASSERT_NE(t.GetFieldDataById(10), nullptr);
    EXPECT_STREQ(t.GetFieldDataById(10)[1].str(), "second");
    EXPECT_STREQ(t.TableDataAtLine(20)[1].str(), "mid");
    EXPECT_EQ(t.GetFieldDataById(30), nullptr);
    EXPECT_STREQ(t.GetFieldDataByLine(0)[1].str(), "first");
    EXPECT_STREQ(t.GetFieldDataByLine(2)[1].str(), "second");
    EXPECT_EQ(t.GetFieldDataByLine(-1), nullptr);
    EXPECT_EQ(t.GetFieldDataByLine(3), nullptr);
    ASSERT_EQ(t.Warnings().size(), 1u);
    EXPECT_EQ(t.Warnings()[0], "Table 'dups' line 4: duplicate id 10 (this row replaces row 1 in look-ups by id)");
    EXPECT_TRUE(log.contains("duplicate id 10"));
}

// Malformed input must be named by table and line, never stop the parse.
TEST(TabReader, WarnsAboutMalformedRowsWithTableAndLine) {
    struct Case {
        const char* text;
        const char* warning;  // fragment of the one expected warning
    };
    const std::vector<Case> cases = {
        {"INT\tINT\tINT\n1\t2\n", "Table 'bad' line 2: 2 fields, the type line has 3 columns"},
        {"INT\tSTRING\n1\ta\tb\n", "Table 'bad' line 2: more fields than the 2 columns"},
        {"INT\tINT\n#c\n1\tx1\n", "Table 'bad' line 3: column 2: 'x1' is not an integer (read as 0)"},
        {"INT\tFLOAT\n1\t1.5q\n", "Table 'bad' line 2: column 2: '1.5q' is not a number"},
        {"INT\tINT\n1\t99999999999\n", "line 2: column 2: '99999999999' is not an integer (read as 2147483647)"},
        {"INT\r\n1\r\n1\r\n", "Table 'bad' line 3: duplicate id 1"},
        {"# nothing\n", "Table 'bad' line 2: no type line"},
    };
    eng::testing::LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LoadTable t;
        ASSERT_TRUE(parse(t, c.text, "bad"));
        ASSERT_EQ(t.Warnings().size(), 1u);
        EXPECT_NE(t.Warnings()[0].find(c.warning), std::string::npos) << t.Warnings()[0];
    }
    // A row cut short by a comment field is intended, not a warning.
    LoadTable t;
    ASSERT_TRUE(parse(t, "INT\tSTRING\tSTRING\n1\t#rest\n"));
    EXPECT_TRUE(t.Warnings().empty());
}

// A broken file of many lines must not flood the log.
TEST(TabReader, CapsWarningsPerTable) {
    eng::testing::LogCapture log;
    std::string text = "INT\tINT\n";
    for (int i = 0; i < 200; ++i) text += "1\tx\n";
    LoadTable t;
    ASSERT_TRUE(parse(t, text));
    EXPECT_EQ(t.GetRowCount(), 200);
    EXPECT_LE(t.Warnings().size(), 40u);
    EXPECT_NE(t.Warnings().back().find("further warnings not shown"), std::string::npos);
}

// An unknown column type shows the game's box and assertion box and drops
// only that column; deferred, the boxes wait for the caller.
TEST(TabReader, InvalidTypeRaisesBoxesOrDefersThem) {
    eng::testing::LogCapture log;
    {
        eng::testing::BoxCapture boxes;
        LoadTable t;
        ASSERT_TRUE(parse(t, "INT\tNUMBER\tSTRING\n1\ta\n", "weird"));
        EXPECT_EQ(t.GetColumnCount(), 2);
        EXPECT_EQ(rows(t), std::vector<std::string>{"1|a"});
        ASSERT_EQ(boxes.count(), 2u);
        EXPECT_TRUE(boxes.has("Invalid type in table, Name = weird", "Invalid type in table, Name = weird"));
        EXPECT_TRUE(boxes.has("Assert error", "tab/Tab function:parseField line:381"));
        EXPECT_NE(t.Warnings()[0].find("line 1: unknown column type 'NUMBER'"), std::string::npos);
    }
    {
        eng::testing::BoxCapture boxes;
        LoadTable t;
        t.SetDeferBoxes(true);
        std::string longName(100, 'n');
        ASSERT_TRUE(parse(t, "INT\tBAD\n1\t2\n", longName.c_str()));
        EXPECT_EQ(boxes.count(), 0u);
        auto held = t.TakeDeferredBoxes();
        ASSERT_EQ(held.size(), 2u);
        for (const auto& b : held) ShowTabBox(b);
        std::string expected = "Invalid type in table, Name = " + std::string(63, 'n');
        EXPECT_TRUE(boxes.has(expected, expected));
        EXPECT_TRUE(boxes.hasTitle("Assert error"));
    }
}

// The reader must never write past the text it was given: a text without a
// spare byte (here an exactly-sized heap buffer, checked by the sanitizer
// builds) ending inside a field.
TEST(TabReader, NeverWritesPastAnUnterminatedBuffer) {
    const char src[] = "INT\tSTRING\n1\tlast";
    std::size_t n = sizeof src - 1;
    char* exact = new char[n];
    std::memcpy(exact, src, n);
    LoadTable t;
    ASSERT_TRUE(t.ReadFileFromBuffer("t", exact, n));
    EXPECT_STREQ(t.GetFieldDataById(1)[1].str(), "last");
}

// The 4-byte cell holds texts of a table far from its rows: many rows of
// long texts must still read back exactly.
TEST(TabReader, TextCellsResolveAcrossALargeTable) {
    std::string text = "INT\tSTRING\tINT\n";
    for (int i = 0; i < 5000; ++i)
        text += std::to_string(i) + "\t" + std::string(50, static_cast<char>('a' + i % 26)) + std::to_string(i) + "\t" +
                std::to_string(-i) + "\n";
    LoadTable t;
    ASSERT_TRUE(parse(t, text));
    ASSERT_EQ(t.GetRowCount(), 5000);
    for (int i : {0, 1, 2500, 4999}) {
        const TabEleData* row = t.GetFieldDataById(i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(std::string(row[1].str()), std::string(50, static_cast<char>('a' + i % 26)) + std::to_string(i));
        EXPECT_EQ(row[2].i, -i);
    }
}

// Checked reads must not read past a short table or misread a cell of
// another type (a number read as text would point anywhere).
TEST(TabReader, CheckedCellReads) {
    LoadTable t;
    ASSERT_TRUE(parse(t, "INT\tFLOAT\tSTRING\n7\t1.5\tseven\n"));
    const TabEleData* row = t.GetFieldDataById(7);
    EXPECT_EQ(t.GetInt(row, 0), 7);
    EXPECT_EQ(t.GetFloat(row, 1), 1.5f);
    EXPECT_STREQ(t.GetText(row, 2), "seven");
    EXPECT_STREQ(t.GetText(row, 0), "");  // a number column
    EXPECT_EQ(t.GetInt(row, 2), 0);       // a text column
    EXPECT_EQ(t.GetInt(row, 3), 0);       // past the last column
    EXPECT_STREQ(t.GetText(row, -1), "");
    EXPECT_STREQ(t.GetText(nullptr, 2), "");
}

// cutline skips empty fields and stops at either separator.
TEST(TabReader, CutlineSplitsOnEitherSeparator) {
    const char* s = "a,,b;c,";
    std::size_t pos = 0;
    std::string out;
    std::vector<std::string> got;
    while (LoadTable::cutline(s, std::strlen(s), pos, out, ',', ';')) got.push_back(out);
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(pos, std::strlen(s));
}

}  // namespace
