#include "table_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

namespace script_testing {

namespace {

void mark(std::string& types, const char* list, char kind) {
    const char* s = list;
    while (s && *s) {
        char* end = nullptr;
        const long from = std::strtol(s, &end, 10);
        long to = from;
        if (*end == '-') to = std::strtol(end + 1, &end, 10);
        for (long c = from; c <= to && c < static_cast<long>(types.size()); ++c) types[static_cast<std::size_t>(c)] = kind;
        s = *end == ',' ? end + 1 : end;
        if (end == s && *s) break;
    }
}

std::string cell(char type, int row, int column) {
    char buf[32];
    if (type == 'I') std::snprintf(buf, sizeof buf, "%d", row * 1000 + column);
    else if (type == 'F') std::snprintf(buf, sizeof buf, "%d.%02d", row, column);
    else std::snprintf(buf, sizeof buf, "r%dc%d", row, column);
    return buf;
}

}  // namespace

std::string columnTypes(int width, const char* texts, const char* floats) {
    std::string types(static_cast<std::size_t>(width), 'I');
    mark(types, texts, 'S');
    mark(types, floats, 'F');
    return types;
}

const std::vector<FixtureTable>& scriptFixtures() {
    static const std::vector<FixtureTable> tables = {
        {"card", columnTypes(40, "1,2,11,26-36"), 3,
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
        {"rankawardmonth", columnTypes(3, ""), 3, {}},
        {"rankawardweek", columnTypes(3, ""), 5, {}},
        {"draftbull", columnTypes(3, ""), 2, {}},
        {"pvp_reward", columnTypes(3, ""), 4, {}},
        {"tips", columnTypes(3, "1,2"), 6, {}},
    };
    return tables;
}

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
        for (const HandCell& h : t.hand) hand[h.row][h.column] = h.text;
        std::vector<int> rows;
        for (int r = 1; r <= t.rows; ++r) rows.push_back(r);
        for (const auto& [r, cells] : hand)
            if (r > t.rows) rows.push_back(r);
        for (int r : rows) {
            for (std::size_t c = 0; c < t.types.size(); ++c) {
                const int col = static_cast<int>(c);
                auto hr = hand.find(r);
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
