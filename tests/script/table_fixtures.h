// Self-describing data tables for the script cases: every generated cell
// tells where it is, so a case computes what a function must return from the
// row and the column numbers alone.
//   integer cell  row * 1000 + column (column 0, the id, is row * 1000)
//   float cell    row + column / 100
//   text cell     "r<row>c<col>"
// Hand rows replace chosen cells of a generated row with given texts (lists
// and pieces the formula cannot make).
#pragma once

#include <string>
#include <vector>

namespace script_testing {

struct HandCell {
    int row;
    int column;
    const char* text;
};

struct FixtureTable {
    const char* name;
    // One letter per column: I integer, F float, S text.
    std::string types;
    int rows;                    // generated rows 1..rows
    std::vector<HandCell> hand;  // rows beyond `rows` are generated too
};

// "I" for `width` columns, then S or F at the listed columns ("1,2,26-36").
std::string columnTypes(int width, const char* texts, const char* floats = "");

// The tables the script cases read.
const std::vector<FixtureTable>& scriptFixtures();

// Writes each table as "<name>.tab" into `dir`, and "FixtureTypes.lua"
// defining FixtureTypes[name] = types and FixtureRows[name] = rows.
bool writeFixtures(const std::string& dir, const std::vector<FixtureTable>& tables);

}  // namespace script_testing
