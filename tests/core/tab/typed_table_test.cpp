/*
 * Checks a typed reader of tab-separated files from loading to reading single values. The fixture
 * writes each text to a temporary file and loads it from there under a single or combined key, so
 * the tests see return codes and printed messages as well as rows. The key is set before do_load,
 * which checks the rows against it. The value conversions need no file and build their values
 * directly.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/tab/table.h"

namespace {

class TypedTable : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/typedtab.XXXXXX";
        // mkstemp creates and opens the file, but only its name is needed: write() opens it again
        // by path.
        int fd = mkstemp(tmpl);
        ::close(fd);
        path = tmpl;
    }
    void TearDown() override { std::remove(path.c_str()); }
    void write(const std::string& text) const {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    // The cases of one test share t, so it is cleared and given its key anew before each load.
    // Without a key argument, the ids of the first column are the key.
    int load(const std::string& text, const table::key* k = nullptr) {
        write(text);
        t.clear();
        if (!k) {
            table::key single;
            single.kind = table::key::SINGLE;
            t.set_key(single);
        } else {
            t.set_key(*k);
        }
        return t.do_load(path.c_str());
    }
    std::string path;
    table t;
};

// Title, column names and types take three lines, so the fourth line of the file is row 0. In the
// messages "[1:0]" thus means the second data row, first column.
const std::string kHead = "title\n#id\tname\tscore\nINT\tSTRING\tFLOAT\n";

// Every load failure has its own code and message; a wrong code would hide
// which part of a file is broken.
TEST_F(TypedTable, LoadErrorCodes) {
    table::key combo;
    combo.kind = table::key::COMBO;
    combo.combo.columns = "a:b";
    table::key comboOne;
    comboOne.kind = table::key::COMBO;
    comboOne.combo.columns = "a";
    table::key none;
    const struct {
        const char* what;
        std::string text;
        // Null means the single key that load() builds.
        const table::key* key;
        int code;
        // A fragment of the printed text. The valid case has an empty one, which any output
        // contains, so there only the code is checked.
        const char* message;
    } cases[] = {
        {"valid", kHead + "1\tx\t1.5\n2\ty\t-2\n", nullptr, 0, ""},
        {"empty line 1", "\n#a\nINT\n", nullptr, 2, "table lines number lt 1!"},
        {"no line 2", "title\n", nullptr, 2, "table lines number lt 1!"},
        {"no line 3", "title\na\n", nullptr, 2, "table lines number lt 2!"},
        {"int field not a number", kHead + "1\tx\t1\n2x\ty\t1\n", nullptr, 3, "CheckField [1:0] return false!"},
        {"float with two dots", kHead + "1\tx\t1.2.3\n", nullptr, 3, "CheckField [0:2] return false!"},
        {"int out of range", kHead + "2147483648\tx\t1\n", nullptr, 3, "CheckField [0:0] return false!"},
        {"type line one longer", "t\na\tb\nINT\tINT\tINT\n", nullptr, 4, "top 2 lines have different columns!"},
        {"row with fewer fields", kHead + "1\tx\n", nullptr, 4, "column number is not match!"},
        {"key column not int", "t\na\tb\nSTRING\tINT\n", nullptr, 5, "single key table 1column(id) must be type int!"},
        {"ids descending", kHead + "5\tx\t1\n4\ty\t1\n", nullptr, 6, "id column must be ascending order! id = 4"},
        {"combo on one column", "t\na\nINT\n1\t\n", &comboOne, 7, "combo key table column num must greater than 1!"},
        {"combo repeated", "t\na\tb\nINT\tSTRING\n1\tx\n1\tx\n", &combo, 8, "combo key table same ckey!"},
        {"no key", "t\na\nINT\n1\t\n", &none, 9, "add_line fail!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::testing::internal::CaptureStdout();
        int code = load(c.text, c.key);
        // Ends the capture before the checks, since gtest allows one stdout capture at a time and
        // the next case starts its own.
        std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, c.code);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(t.reload("/nonexistent/typed.tab"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "/nonexistent/typed.tab is not exist!\n");
}

// Rows, skipped lines, extra fields, CR LF, look-ups by id, name and
// combined key, and walking the records.
TEST_F(TypedTable, RowsAndLookUps) {
    // Four rows must remain: the empty line, the note and "lonely", which has no tab, are dropped.
    // Id 3 may repeat, as only a falling id is refused.
    write(
        "t\r\n#id\tname\tscore\r\nINT \t STRING\tFLOAT\r\n1\tone\t0.5\textra\r\n\r\n# note\r\nlonely\r\n"
        "3\tthree\t-1.25\r\n3\tagain\t2\r\n7\tseven\t3\r\n");
    ASSERT_TRUE(t.reload(path.c_str()));
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t.get_column_type(2), table::FLOAT);
    // The first row has a fourth field, but the type line names three columns, so index 3 has no
    // type.
    EXPECT_EQ(t.get_column_type(3), table::INVALID);
    EXPECT_EQ(t.at(0).at(2).Float(), 0.5f);
    EXPECT_EQ(t[0]["name"].String(), "one");
    EXPECT_EQ(t.key_query(7)["name"].String(), "seven");
    EXPECT_EQ(t.bsearch(3)[0].Int(), 3);  // either row of id 3 is a match
    EXPECT_FALSE(t.key_query(4));
    EXPECT_FALSE(t.at(4));
    EXPECT_FALSE(t.at(-1));
    EXPECT_EQ(t.last()[0].Int(), 7);
    std::vector<int> ids;
    // The record is its own iterator: next() moves it on, and r[0] converts to int.
    for (auto r = t.begin(); r != t.end(); r.next()) ids.push_back(r[0]);
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 3, 7}));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(t.get_column_index("missing"), -1);
    EXPECT_EQ(t[0][5].type(), table::INVALID);  // outside the row: empty, no throw
    EXPECT_EQ(t[0]["missing"].String(), "");
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("table::get_column_index(missing) error, this field is not exist\n"), std::string::npos);

    table::key combo;
    combo.kind = table::key::COMBO;
    // The key's order differs from the file's: create_ckey takes the fields in file order, {"1",
    // "a"}, and joins them in key order, "a:1". Ids 2 then 1 load here, though a single key would
    // refuse them.
    combo.combo.columns = "name:id";
    t.clear();
    t.set_key(combo);
    write("t\nid\tname\nINT\tSTRING\n2\tb\n1\ta\n");
    ASSERT_EQ(t.do_load(path.c_str()), 0);
    EXPECT_EQ(t.create_ckey({"1", "a"}), "a:1");
    EXPECT_EQ(t.ckey_query("b:2").index(), 0);
    // Each part exists, but in different rows, so the combination must not match.
    EXPECT_FALSE(t.ckey_query("a:2"));

    ::testing::internal::CaptureStdout();
    t.dump();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "table dump...\nid\tname\nINT\tSTRING\n2\tb\n1\ta\n");
}

// Conversions by field type, arrays and the copy helpers.
TEST(TypedTableValue, ConversionsAndArrays) {
    using V = table::record::value;
    // Int() and CStr() give zero or empty text for a field of the wrong type, while String()
    // returns the text of a number field too.
    EXPECT_EQ(V(table::STRING, "12").Int(), 0);
    EXPECT_STREQ(V(table::INT, "12").CStr(), "");
    EXPECT_EQ(V(table::INT, "12").String(), "12");
    EXPECT_EQ(V(table::INT64, "9000000000").Int64(), 9000000000LL);
    EXPECT_EQ(V(table::DOUBLE, "0.25").Double(), 0.25);
    // The first argument is an exclusive upper bound and the second the fallback: 2 passes, 3
    // gives -1.
    EXPECT_EQ(V(table::INT, "2").Enum(3, -1), 2);
    EXPECT_EQ(V(table::INT, "3").Enum(3, -1), -1);
    int i = V(table::INT, "5");
    bool b = V(table::INT, "0");
    std::string s = V(table::STRING, "txt");
    EXPECT_EQ(i, 5);
    EXPECT_FALSE(b);
    EXPECT_EQ(s, "txt");

    // The semicolon and the space after it leave no empty element between 1 and 2.
    EXPECT_EQ(V(table::ARRAY, "1; 2,3|4").Array<int>(), (std::vector<int>{1, 2, 3, 4}));
    // One unreadable element empties the whole result, not just its own place.
    EXPECT_TRUE(V(table::ARRAY, "1; 2,x|4").Array<int>().empty());
    EXPECT_EQ(V(table::ARRAY, "\"a:b c\"").Array<std::string>(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(V(table::ARRAY, "1.5|-2").Array<double>(), (std::vector<double>{1.5, -2}));
    EXPECT_EQ(V(table::INT, "8").Array<int>(), (std::vector<int>{8}));
    std::vector<long long> ll = V(table::ARRAY, "1|9000000000");
    EXPECT_EQ(ll, (std::vector<long long>{1, 9000000000LL}));

    // Filled with x, so the terminator found later must come from StrCpy: size 4 leaves room for
    // three characters and the null.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    V(table::STRING, "abcdef").StrCpy(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "abc");
    V(table::STRING, "zz").StrCpy(buffer, 0);  // no room: nothing written
    EXPECT_STREQ(buffer, "abc");
    EXPECT_STREQ(table::type_name(table::INT64), "INT64");
    EXPECT_STREQ(table::type_name(table::INVALID), "INVALID");
}

}  // namespace
