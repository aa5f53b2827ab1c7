/*
 * Builds the column layouts of the fixture tables and writes them to disk as tab-separated files,
 * with a Lua file that tells the scripts each table's types and row count. The layouts come from
 * short column lists, which are expanded into one type letter per column. The writer fills each
 * cell from its row and column unless a hand cell replaces it, so the same numbers let a case work
 * out the expected value without reading the table.
 */
#include "table_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

namespace script_testing {

namespace {

// Sets the listed columns to one kind. "26-36" marks eleven columns and a lone "7" is the range 7
// to 7. Columns at or past the width are ignored, and a null or empty list marks nothing.
void mark(std::string& types, const char* list, char kind) {
    const char* s = list;
    while (s && *s) {
        char* end = nullptr;
        const long from = std::strtol(s, &end, 10);
        long to = from;
        if (*end == '-') to = std::strtol(end + 1, &end, 10);
        for (long c = from; c <= to && c < static_cast<long>(types.size()); ++c)
            types[static_cast<std::size_t>(c)] = kind;
        s = *end == ',' ? end + 1 : end;
        // After an item only a comma moves on. At any other character the position would stay
        // where it is, so parsing ends here.
        if (end == s && *s) break;
    }
}

// Row 91, column 11 gives 91011 as an integer, 91.11 as a float and r91c11 as text. The float pads
// its column to two digits, so row 2, column 3 is 2.03 and not 2.3.
std::string cell(char type, int row, int column) {
    char buf[32];
    if (type == 'I')
        std::snprintf(buf, sizeof buf, "%d", row * 1000 + column);
    else if (type == 'F')
        std::snprintf(buf, sizeof buf, "%d.%02d", row, column);
    else
        std::snprintf(buf, sizeof buf, "r%dc%d", row, column);
    return buf;
}

}  // namespace

// Floats are marked after texts, so a column named in both lists ends up as a float.
std::string columnTypes(int width, const char* texts, const char* floats) {
    std::string types(static_cast<std::size_t>(width), 'I');
    mark(types, texts, 'S');
    mark(types, floats, 'F');
    return types;
}

// Hand rows mostly use numbers from 91 up, past the generated rows, so cases that rely on the
// formula cells are not disturbed. Some repeat a generated value on purpose: row 91 of "talk"
// holds r2c1, the same text as row 2.
const std::vector<FixtureTable>& scriptFixtures() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<FixtureTable> tables = {
        {"card",
         columnTypes(40, "1,2,11,26-36"),
         3,
         {{91, 11, "1|4|"}, {91, 26, ""}, {92, 11, ""}, {93, 11, "3;5|7"}, {93, 26, "|2||"}}},
        {"skill", columnTypes(33, "1,32"), 2, {}},
        {"skillShow", columnTypes(40, "1,4,8,9,11,13,16,19,22,24,27,30,32,34", "7,14,15,23,31,33,37,38"), 2, {}},
        {"buffShow", columnTypes(26, "1,2,5,6,7,10,11,12,15,17,18,21,22,25", "16"), 2, {}},
        {"card_bubbling", columnTypes(19, "1-5,7,9,11,12,14,16,18"), 2, {}},
        {"card_voice", columnTypes(16, "1-10,12-15"), 2, {}},
        {"cardaction", columnTypes(12, "1,3-11", "2"), 2, {}},
        {"combatSceneShow", columnTypes(60, "2-8,11-44", "9,10"), 2, {}},
        {"deck_intro", columnTypes(8, "1-7"), 2, {{91, 6, ""}, {91, 7, "5|9"}, {91, 4, "11|22|33"}, {91, 5, ""}}},
        {"itemhero", columnTypes(4, ""), 2, {}},
        {"itemskill", columnTypes(18, "1,5,6,7,8,17"), 2, {}},
        {"cardrace", columnTypes(2, "1"), 2, {}},
        {"buff", columnTypes(12, ""), 2, {}},
        {"selectlogic", columnTypes(7, ""), 2, {}},
        {"carddeployai", columnTypes(4, ""), 2, {}},
        {"rankawardmonth", columnTypes(7, "3-6"), 3, {{91, 3, "10;20|30"}, {91, 4, "7|8;9;10"}}},
        {"rankawardweek", columnTypes(10, "8,9"), 5, {}},
        {"draftbull", columnTypes(4, "1-3"), 2, {}},
        {"pvp_reward", columnTypes(7, "1,3,4,6"), 4, {{91, 1, "5;6"}, {91, 3, ""}, {91, 4, "1|2"}}},
        {"copy", columnTypes(40, "2,4-6,16,18,20,27-29,32-35,37,38"), 2, {{91, 20, ""}, {92, 20, "4|5|"}}},
        {"copyaward", columnTypes(11, "10"), 2, {}},
        {"reset_copy", columnTypes(3, ""), 2, {}},
        {"level", columnTypes(12, ""), 2, {}},
        {"talk", columnTypes(7, "1,3,4,6", "5"), 2, {{91, 1, "r2c1"}}},
        {"cardSkill", columnTypes(5, "4"), 2, {}},
        {"prompt", columnTypes(10, "1-3,6-9"), 2, {}},
        {"TextPic", columnTypes(12, "1-11"), 2, {}},
        {"copytalk", columnTypes(6, "2,5"), 2, {{91, 1, "2001"}, {91, 3, "2003"}}},
        {"copyplan", columnTypes(23, "17"), 2, {}},
        {"signin", columnTypes(10, ""), 2, {}},
        {"newplayer_sign", columnTypes(9, ""), 2, {}},
        {"strength", columnTypes(3, ""), 2, {}},
        {"vip", columnTypes(8, ""), 2, {}},
        {"taskaward", columnTypes(24, ""), 2, {}},
        {"gold_hand", columnTypes(3, ""), 2, {}},
        {"rank", columnTypes(5, "1,4"), 2, {}},
        {"arenaaward", columnTypes(14, ""), 2, {}},
        {"championaward", columnTypes(13, ""), 2, {}},
        {"pvprobot", columnTypes(23, "18-20,22"), 2, {{-1, 1, "-1001"}}},
        {"sgmatch", columnTypes(14, "1,2,13"), 3, {}},
        {"charge", columnTypes(15, "4,5,13,14", "8"), 2, {}},
        {"sgmatch_reward", columnTypes(7, "2,5,6"), 2, {{91, 5, "1;2|3;4"}, {91, 6, "1;2;3|4;5;6"}, {92, 6, ""}}},
        {"pvp_group", columnTypes(9, "8"), 2, {{91, 8, "1;2;3|4;5;6"}}},
        {"product", columnTypes(19, "1-4", "17,18"), 2, {}},
        {"face", columnTypes(5, "1-4"), 2, {}},
        {"name", columnTypes(3, "1,2"), 2, {}},
        {"random_name", columnTypes(3, "2"), 2, {}},
        {"itemdialogue", columnTypes(7, "1,4-6"), 2, {}},
        {"itembackground", columnTypes(12, "1,2,4,6-9"), 2, {}},
        {"itemcardback", columnTypes(6, "1,4,5"), 2, {}},
        {"itembase", columnTypes(10, "1,2,4-9"), 2, {}},
        {"item_gift_box", columnTypes(22, "1,3,4,20,21"), 2, {}},
        {"item_skill_show", columnTypes(8, "1,2,6,7"), 2, {}},
        {"itemticket", columnTypes(6, "1,2,5"), 2, {}},
        {"guild_sound", columnTypes(5, "1,3,4"), 2, {}},
        {"tips", columnTypes(3, "1,2"), 6, {}},
        {"taskmain", columnTypes(18, "1,3"), 2, {}},
        {"shop", columnTypes(9, "5"), 2, {}},
        {"celebrate", columnTypes(23, "11-15,19-22"), 2, {}},
    };
    return tables;
}

// The folder must exist already. A table file that cannot be opened stops the work at once and
// leaves the files before it in place; otherwise the result is the state of the Lua stream.
bool writeFixtures(const std::string& dir, const std::vector<FixtureTable>& tables) {
    std::ofstream lua(dir + "/FixtureTypes.lua");
    lua << "-- Written by the test program: the generated tables' column types and rows.\n"
           "FixtureTypes = {}\nFixtureRows = {}\n";
    for (const FixtureTable& t : tables) {
        std::ofstream out(dir + "/" + t.name + ".tab", std::ios::binary | std::ios::trunc);
        if (!out) return false;
        for (std::size_t c = 0; c < t.types.size(); ++c)
            out << (c ? "\t" : "") << (t.types[c] == 'I' ? "INT" : t.types[c] == 'F' ? "FLOAT" : "STRING");
        out << "\n";
        std::map<int, std::map<int, std::string>> hand;
        // Keyed by row, then column, so a later hand cell for the same place replaces an earlier
        // one.
        for (const HandCell& h : t.hand) hand[h.row][h.column] = h.text;
        std::vector<int> rows;
        for (int r = 1; r <= t.rows; ++r) rows.push_back(r);
        // Hand rows outside 1..rows follow the generated ones in ascending order. "card" has three
        // generated rows and hand rows 91 to 93, so six rows are written and FixtureRows says 6.
        for (const auto& [r, cells] : hand)
            if (r < 1 || r > t.rows) rows.push_back(r);
        for (int r : rows) {
            for (std::size_t c = 0; c < t.types.size(); ++c) {
                const int col = static_cast<int>(c);
                auto hr = hand.find(r);
                // Cells without a hand text keep the formula even in a hand row: column 0 of row
                // 91 is still 91000.
                const bool given = hr != hand.end() && hr->second.count(col);
                out << (c ? "\t" : "") << (given ? hr->second[col] : cell(t.types[c], r, col));
            }
            out << "\n";
        }
        lua << "FixtureTypes[\"" << t.name << "\"] = \"" << t.types << "\"\n";
        lua << "FixtureRows[\"" << t.name << "\"] = " << rows.size() << "\n";
    }
    lua << "function FixtureTypes_Init() end\n";
    return static_cast<bool>(lua);
}

}  // namespace script_testing
