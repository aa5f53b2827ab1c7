/*
 * Lets scripts read the game's tables through a small interpreter. Each script function is
 * described by a line of data: how to find the table row, and a program such as "N4 T27" naming
 * the cells to return. On first use these lines are compiled into a shared registry, with one
 * descriptor per line in the same order, pointing at one common handler. On a call the handler
 * derives its line from the descriptor's position, finds the row and runs the program, which
 * pushes results on the Lua stack and returns their number. Three functions with handlers of their
 * own follow at the end, so the positions still agree.
 */
#include "script/table_functions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/resources/codec/method.h"
#include "core/tab/game_table_data_pool.h"
#include "core/tab/game_table_manager.h"
#include "core/tab/tab.h"
#include "engine/base/diagnostics.h"
#include "engine/script/lua_api.h"
#include "services/user_data.h"

namespace script {

namespace {

using eng::ScriptCall;
using eng::ScriptFn;

const char* const kGlobal = "CGlobalScriptFunction";

// How a function finds its table and row (or count).
enum class Find {
    // Argument numbers count from the script's first argument, which the signatures write as T, so
    // the values a script passes for a lookup begin at argument 2.
    Row,           // the function's table; row id at argument 2
    WholeById,     // table id at argument 2, row id at argument 3
    WholeByName,   // table name at argument 2, row id at argument 3
    WholeByLine,   // table name at argument 2, 0-based line at argument 3
    Count,         // row count of the function's table
    CountByName,   // row count of the table named at argument 2
    CountByKey,    // row count of the table a key at argument 2 names
    Line,          // the function's table; 0-based line at argument 2
    // The one search that reads TableRow::other: a section that matches no name runs that program
    // instead of giving nothing.
    SectionFirst,  // section at argument 2, row id at argument 3
    // Walks the table line by line, so its cost grows with the row count, and later rows that also
    // match are not reached.
    Scan,          // the first row in file order matching the arguments
    PromptKey,     // row id from the prompt key index, key at argument 2
    TextPicKey,    // row id from the text-picture key index, key at argument 2
};

// A scan's match: the cell of `column` equals argument `arg` (a number, or
// a text compared exactly).
struct Match {
    // A row is taken when every Match of its function holds. For GetTableData_CopyTalk, {1, 2,
    // 'n'} and {3, 3, 'n'} mean column 1 equals argument 2 and column 3 equals argument 3.
    int column;
    int arg;
    char kind;  // 'n' or 's'
};

// One step of a program: the letter picks a case in runProgram, and the number is the column it
// reads. For A, D and X the column is a starting point to which a run-time offset is added; Z and
// * ignore it.
struct Op {
    char kind;
    int column;
};
using Program = std::vector<Op>;

// "N4 T27 F7" into its items; a program is ours, so a malformed one is a
// fault of this file and stops the start-up's checks (see compile's caller).
Program compile(const char* text) {
    // Null and "" both compile to an empty program, so a caller that must tell "none" from
    // "returns nothing" keeps a separate flag, as hasProgram and hasOther do.
    Program p;
    if (!text) return p;
    const char* s = text;
    while (*s) {
        while (*s == ' ') ++s;
        // Trailing spaces end here; without this test the end of the text would be taken as an
        // operation letter and the scan would run past it.
        if (!*s) break;
        // The letter is taken as it stands, and the column starts at 0 for items without digits.
        // "T27" becomes kind T, then 0 * 10 + 2 = 2, then 2 * 10 + 7 = 27.
        Op op{*s++, 0};
        while (*s >= '0' && *s <= '9') op.column = op.column * 10 + (*s++ - '0');
        p.push_back(op);
    }
    return p;
}

// The name points at a string literal from specs(), so it stays valid after the list that specs()
// returned is destroyed.
struct Section {
    const char* name;
    Program program;
};

// The compiled form that a call works from. Its index in Registry::rows is the link to its
// descriptor, so rows must not be reordered or removed on their own.
struct TableRow {
    const char* name;
    const char* sig;
    Find find;
    // Used by the searches with a fixed table, Scan, Line, SectionFirst and the two key indexes
    // among them; -1 stands where the table comes from an argument.
    int table;  // table id for Row and Count
    // The results when the function takes no section, or when an optional
    // section is nil or absent; empty with sections means "nothing".
    Program program;
    // Searched from the front with an exact, case-sensitive comparison, so with two equal names
    // the first would win.
    std::vector<Section> sections;
    // Set when the spec gave a program, even an empty one. It matters for a function with sections
    // that is called without one: GetTableData_Skill then runs its program, GetTableData_CardInfo
    // returns nothing.
    bool hasProgram = false;
    Program missing;  // pushed when the row is missing
    Program other;    // for a section none of `sections` names
    bool hasOther = false;
    bool nonNegative = false;  // a negative row id finds nothing
    std::vector<Match> matches;
};

// The same facts as TableRow in the form they are written below. Entries are filled by position,
// so the order of the fields matters; those after sections have defaults and may be left off, but
// setting a late one means spelling out those before it.
struct RowSpec {
    const char* name;
    const char* sig;
    Find find;
    int table;
    const char* program;  // null: none
    std::vector<std::pair<const char*, const char*>> sections;
    const char* missing = nullptr;
    const char* other = nullptr;
    bool nonNegative = false;
    std::vector<Match> matches = {};
};

// Keys of GetCardInfoTableNum, compared in this order, exactly.
const struct {
    // The text a script passes at argument 2, paired with the table whose rows are counted:
    // "ITEM_HERO" gives the row count of table 28.
    const char* key;
    int table;
} kCountKeys[] = {
    {"ITEM_HERO", 28},           {"ITEM_SKILL", 21},           {"TABLE_SIGN_IN", 35},
    {"TABLE_NAME", 43},          {"TABLE_CARD_RACE", 34},      {"TABLE_FACE", 37},
    {"TABLE_ITEM_GIFT_BOX", 54}, {"TABLE_PHYSICAL", 40},       {"TABLE_GOLD_HAND", 44},
    {"TABLE_TIPS", 38},          {"TABLE_RANK", 45},           {"TABLE_MONTH_PRIZE", 46},
    {"TABLE_WEEK_PRIZE", 47},    {"TABLE_CHARGE", 62},         {"TABLE_PRODUCT", 67},
    {"TABLE_SGMATCH", 68},       {"TABLE_SGMATCH_REWARD", 69}, {"TABLE_ITEM_TICKET", 70},
    {"TABLE_DECK_INTRO", 71},    {"TABLE_PVP_SHOP", 73},       {"TABLE_PVP_ROBOT", 74},
    {"TABLE_GUILD_SOUND", 75},
};

// Builds the list afresh on each call; registry() is its one caller here and keeps the compiled
// result.
std::vector<RowSpec> specs() {
    // The order of results is the order of items in the program, so changing it changes what a
    // script unpacks. Functions with one-item picks pair up with a count: GetTableData_DeckIntro's
    // "base" ends with C4 and C5, the lengths of the lists that "Card" (K4) and "Skill" (K5) then
    // read one entry at a time. A letter that runProgram does not know pushes nothing, which would
    // shift the results after it.
    return {
        // Whole rows, counts and keys.
        {"GetTableDataByType", "Tnn", Find::WholeById, -1, "*", {}},
        {"GetTableDataByName", "Tsn", Find::WholeByName, -1, "*", {}},
        {"GetTableLineNumByName", "Ts", Find::CountByName, -1, nullptr, {}},
        {"GetTableDataByLineIndex", "Tsn", Find::WholeByLine, -1, "*", {}},
        {"GetCardInfoTableNum", "Ts", Find::CountByKey, -1, nullptr, {}},
        {"GetTableData_GetMonthPrizeCount", "T", Find::Count, 46, nullptr, {}},
        {"GetTableData_GetWeekPrizeCount", "T", Find::Count, 47, nullptr, {}},
        {"GetTableData_GetDraftbullCount", "T", Find::Count, 48, nullptr, {}},
        // Cards and combat presentation.
        {"GetTableData_Itemhero", "Tn", Find::Row, 28, "N1 N2 N3", {}},
        {"GetTableData_ItemSkill", "Tn", Find::Row, 21, "T1 N2 N3 N4 T5 T6 N9 N10 N11 N12 T7 T8 T17 N14 N15 N16", {}},
        {"GetTableData_CardRace", "Tn", Find::Row, 34, "T1", {}},
        {"GetTableData_Buff", "Tn", Find::Row, 9, "N11", {}},
        {"GetTableData_SelectLogic", "Tn", Find::Row, 23, "N1 N3 N4 N5 N6", {}},
        {"GetTableData_CardDeployAI", "Tn", Find::Row, 39, "N1 N2 N3", {}},
        // Which column "con" would list is not settled: it gives the count of
        // an empty list, the single number 0, as scripts have always read it.
        {"GetTableData_Skill", "Tn?s", Find::Row, 10, "T1 N20 N21 T32", {{"con", "Z"}}},
        {"GetTableData_CardInfo",
         "Tns",
         Find::Row,
         11,
         nullptr,
         {{"base", "N4 T27 T28 T30 T31 N5 N6 N7 N8 N9 N10 T1 T2 T32 T33 T34"},
          {"cost", "N8"},
          {"type", "N3"},
          {"skill", ""},
          {"doc", "T32 T33 T34"},
          {"pos", "L11"},
          {"tip", "T35"},
          {"frame2", "T29"},
          {"data", "N4 N5 N6 N8 N9 N10 N24"},
          {"ai", "L26"},
          {"dialogue", "T36"}}},
        {"GetTableData_SkillShow",
         "Tns",
         Find::Row,
         24,
         nullptr,
         {{"begin", "T1 N2 N3 T4 N5 N6 F7 T8 T9 N12"},
          {"fly", "T11 T13 F14 F15"},
          {"hit", "T16 N17 N18 T19 N20 N21 T22 F23 T32 F33 T34 N35 N36 F37"},
          {"hit_self", "T24 N25 N26 T27 N28 N29 T30 F31"},
          {"multi", "F38 N39"}}},
        {"GetTableData_BuffShow",
         "Tns",
         Find::Row,
         25,
         nullptr,
         {{"enter", "T1 T2 N3 N4 T5"},
          {"impact", "T6 T7 N8 N9 T10"},
          {"hit", "T11 T12 N13 N14 T15 F16"},
          {"duration", "T17 T18 N19 N20"},
          {"exit", "T21 T22 N23 N24 T25"}}},
        {"GetTableData_CardBubbling",
         "Tns",
         Find::Row,
         58,
         nullptr,
         {{"enter", "T1 T2 T3"},
          {"backenter", "T4"},
          {"skill", "T5 N6 T7 N8 T9 N10"},
          {"buff", "T12 N13 T14 N15 T16 N17"},
          {"dead", "T11"},
          {"revive", "T18"}}},
        {"GetTableData_CardVoice",
         "Tns",
         Find::Row,
         63,
         nullptr,
         {{"enter", "T1 T2 T3 T4 T5 T6"},
          {"backenter", "T7 T8"},
          {"skill", "T9 T10 N11"},
          {"dead", "T12 T13"},
          {"revive", "T14 T15"}}},
        {"GetTableData_CardAction", "Tns", Find::Row, 60, nullptr, {{"action", "A3"}, {"base", "T1 F2"}}},
        {"GetTableData_CombatSceneShow",
         "Tns",
         Find::Row,
         53,
         nullptr,
         {{"base", "T2 T3 T4 T5 T6 T7 T8 F9 F10 T14"},
          {"dialog", "T15 T16 T17 T18 T19 T20 T21 T22 T23 T24 T25 T26 T27 T28 T29"},
          {"voice", "T30 T31 T32 T33 T34 T35 T36 T37 T38 T39 T40 T41 T42 T43 T44"},
          {"effect", "T11 T12 T13"}}},
        {"GetTableData_DeckIntro",
         "Tns",
         Find::Row,
         71,
         nullptr,
         {{"base", "T1 T2 T3 C4 C5"}, {"UpTime", "I6"}, {"DownTime", "I7"}, {"Card", "K4"}, {"Skill", "K5"}}},
        // Dungeons, levels and dialogues.
        {"GetStageInfor", "Tn", Find::Row, 31, "N1 T2 T32 T33", {}},
        {"GetTableData_CopyBase", "Tn", Find::Row, 31, "N1 T2 N3 T4 T5 T6 N7 T27 T18", {}},
        {"GetTableData_CopyPlace", "Tn", Find::Row, 31, "N30 N31", {}, "Z Z"},
        {"GetTableData_CopyEnemy", "Tn", Find::Row, 31, "N8 N9 N10 N11 N25", {}},
        {"GetTableData_CopyDesc", "Tn", Find::Row, 31, "T28 T16 T18 T27 T29", {}},
        {"GetTableData_CopyJoin", "Tn", Find::Row, 31, "N13 N15 N19 N21 N22 N23 N24", {}},
        {"GetTableData_CopyAwardBase", "Tn", Find::Row, 33, "N1 N2 N3 N4", {}},
        {"GetTableData_CopyAwardItem", "Tn", Find::Row, 33, "N5 N6 N7 N8 N9 T10", {}},
        {"GetTableData_ResetCopy", "Tn", Find::Row, 32, "N1 N2", {}},
        {"GetTableData_Level", "Tn", Find::Row, 22, "N0 N1 N2 N3 N4 N5 N6 N7 N8 N9 N10 N11", {}},
        {"GetTableData_LevelGetSkill", "Tn", Find::Row, 22, "N11", {}},
        {"GetTalkInfo", "Tn", Find::Row, 17, "N0 T1 N2 T3 T4 F5 T6", {}},
        {"GetTableData_CopyTalk",
         "Tnn",
         Find::Scan,
         59,
         "N0 N1 T2 N3 N4 T5",
         {},
         nullptr,
         nullptr,
         false,
         {{1, 2, 'n'}, {3, 3, 'n'}}},
        {"GetTableData_Copy",
         "Tns",
         Find::Row,
         31,
         nullptr,
         {{"copyplan", "N25 N26"}, {"PassAllRewardId", "I20"}, {"vsInfo", "T34 T35"}, {"deckCard", "T37 T38"}}},
        {"GetTableData_CopyPlan",
         "Tns",
         Find::Row,
         36,
         nullptr,
         {{"aideploy", "L17"}, {"keycard", "N22"}, {"skill", "N14 N15 N16"}}},
        // Rewards, shops and competitive modes.
        {"GetTableData_SignIn", "Tn", Find::Row, 35, "N2 N3 N4 N5 N6 N7 N8 N9", {}},
        {"GetTableData_NewPlayerSignIn", "Tn", Find::Row, 57, "N1 N2 N3 N4 N5 N6 N7 N8", {}},
        {"GetTableData_Physical", "Tn", Find::Row, 40, "N2", {}},
        {"GetTableData_Vip", "Tn", Find::Row, 41, "N2 N3 N4 N5 N6 N7", {}},
        {"GetTableData_TaskReward", "Tn", Find::Row, 30, "N2 N3 N12 N14 N15 N16 N17 N18 N19 N20 N21 N22 N23", {}},
        {"GetTableData_GetGoldHand", "Tn", Find::Row, 44, "N1 N2", {}},
        {"GetTableData_GetRankTitle", "Tn", Find::Row, 45, "N2 N3 T1 T4", {}},
        {"GetTableData_GetWeekPrize", "Tn", Find::Row, 47, "N2 N3 N4 N5 N6 N7 T8 T9", {}},
        {"GetTableData_GetArenaAward", "Tn", Find::Row, 56, "N2 N3 N4 N12 N13 N5 N6 N7 N8 N9 N10 N11", {}},
        {"GetTableData_Championaward", "Tn", Find::Row, 65, "N7 N2 N3 N11 N12", {}},
        {"GetTableData_PvpRobot", "Tn", Find::Row, 74, "T18 T19 T20 T22", {}, nullptr, nullptr, true},
        {"GetTableData_GetDraftbullOnTurn", "Tnn", Find::Row, 48, "D1", {}},
        {"GetTableData_Sgmatch", "Tn", Find::Line, 68, "N0 T1 T2 N3 N4 N5 N6 N7 N8 N9 N10 N11 N12 T13", {}},
        {"GetTableData_Charge",
         "Tsn",
         Find::SectionFirst,
         62,
         nullptr,
         {{"base", "N1 N2 N3 T4 T5 N6 N7 F8"}},
         nullptr,
         "N9 N10 N11 N12 T13 T14"},
        {"GetTableData_GetMonthPrize",
         "Tns",
         Find::Row,
         46,
         nullptr,
         {{"base", "N1 N2 T5 T6 C3 C4"}, {"currency", "P3"}, {"item", "R4"}}},
        {"GetTableData_SgmatchReward",
         "Tns",
         Find::Row,
         69,
         nullptr,
         {{"base", "N1 T2 N3 N4 C5 C6"}, {"rewardcurrency", "E5"}, {"rewarditem", "G6"}}},
        {"GetTableData_GetPvpGroup",
         "Tns",
         Find::Row,
         72,
         nullptr,
         {{"base", "N1 N2 N3 N4 N5 N6 N7 C8"}, {"reward", "R8"}}},
        {"GetTableData_Product",
         "Tns",
         Find::Row,
         67,
         nullptr,
         {{"base", "T1 T2 T3 T4 N6 N7 N8 N9 N10 N11 N14 N15 N16"}, {"money", "F17 F18"}, {"skill", "N5"}}},
        {"GetTableData_PvpShop",
         "Tns",
         Find::Row,
         73,
         nullptr,
         {{"base", "N2 T6 N5"}, {"UpTime", "I3"}, {"DownTime", "I4"}, {"item", "S1"}}},
        // Items, texts and profiles.
        {"GetTableData_FriendHead", "Tn", Find::Row, 37, "T1 T2 T3 T4", {}},
        {"GetTableData_Tips", "Tn", Find::Row, 38, "T1", {}},
        {"GetTableData_GetRandName", "Tn", Find::Row, 43, "T1 T2", {}},
        {"GetTableData_RandomName", "Tn", Find::Row, 61, "T2", {}},
        {"GetTableData_Language", "Tn", Find::Row, 66, "T1", {}},
        {"GetTableData_GetItemDialogue", "Tn", Find::Row, 49, "T1 N2 T4 T5 T6", {}},
        {"GetTableData_GetItemStage", "Tn", Find::Row, 50, "T1 T2 T4 N5 T6 T7 T8 T9 N11", {}},
        {"GetTableData_GetItemCardBack", "Tn", Find::Row, 51, "T1 N2 T4 T5", {}},
        {"GetTableData_GetItemBase", "Tn", Find::Row, 52, "T1 T2 T4 T5 T6 T7 T8 T9", {}},
        {"GetTableData_GetItemGiftBox", "Tn", Find::Row, 54, "T1 T3 T20 T21 N17 N18 T4 N19 N2", {}},
        {"GetTableData_GetItemSkillShow", "Tn", Find::Row, 55, "T1 T2 N4 N5 T6 T7", {}},
        {"GetTableData_ItemTicket", "Tn", Find::Row, 70, "T1 T2 N3 N4 T5", {}},
        {"GetTableData_Prompt", "Ts", Find::PromptKey, 7, "T2 T3 N4 N5 T6 T7 T8 T9", {}},
        {"GetTableData_TextPic", "Ts", Find::TextPicKey, 16, "X2", {}},
        {"GetTableData_GuildSound",
         "Tsn",
         Find::Scan,
         75,
         "T3 T4",
         {},
         nullptr,
         nullptr,
         false,
         {{1, 2, 's'}, {2, 3, 'n'}}},
    };
}

// The three that read the table data pool's indexes rather than a row.

int GetTableData_CardSkill(ScriptCall& c) {
    // Looks up by the pair of arguments 2 and 3; a pair without an entry gives the script no
    // results rather than zeros.
    const CardSkillInfo* info = CGameTableDataPool::SharedPool()->GetCardSkillInfo(c.i32(2), c.i32(3));
    if (!info) return 0;
    c.pushNumber(info->skillValue);
    c.pushText(info->skillText);
    return 2;
}

int GetItemIDByCardID(ScriptCall& c) {
    // The pool's answer is passed on unchecked, so this function returns one number whether or not
    // the card has an item.
    c.pushNumber(CGameTableDataPool::SharedPool()->GetItemIDByCardID(c.i32(2)));
    return 1;
}

int GetTalkListByKey(ScriptCall& c) {
    const char* key = c.text(2);
    // A missing key and an empty one are turned away before the index is asked.
    if (!key || !*key) return 0;
    const std::vector<int>* ids = CGameTableDataPool::SharedPool()->GetTalkByKey(key);
    if (!ids || ids->empty()) return 0;
    std::string list;
    // Each id is followed by the separator, the last one too: ids 3 and 8 give "3|8|".
    for (int id : *ids) list += std::to_string(id) + "|";
    c.pushText(list);
    return 1;
}

// Entry i of fns describes entry i of rows; fns is longer by the functions that have no row.
struct Registry {
    std::vector<TableRow> rows;
    std::vector<ScriptFn> fns;
};

// Declared ahead because registry() stores its address, while its body in turn calls registry().
int runTableRow(ScriptCall& c);

const Registry& registry() {
    // A function-local static: built on the first call, and by the language's rules once only,
    // even if several threads arrive together. Nothing changes it afterwards, so references and
    // element addresses taken from it stay good.
    static const Registry r = [] {
        Registry out;
        for (RowSpec& s : specs()) {
            TableRow row;
            row.name = s.name;
            row.sig = s.sig;
            row.find = s.find;
            row.table = s.table;
            // Recorded from the pointer, because after compile() a null program and an empty one
            // look the same.
            row.hasProgram = s.program != nullptr;
            row.program = compile(s.program);
            for (const auto& [name, program] : s.sections) row.sections.push_back({name, compile(program)});
            row.missing = compile(s.missing);
            row.hasOther = s.other != nullptr;
            row.other = compile(s.other);
            row.nonNegative = s.nonNegative;
            row.matches = s.matches;
            out.rows.push_back(std::move(row));
        }
        // Done in a second pass over the finished rows, before other descriptors are added, so
        // that both vectors share the same indexes. The name and signature pointers refer to
        // string literals, not to storage inside rows.
        for (const TableRow& row : out.rows) {
            out.fns.push_back({"Global", row.name, kGlobal, row.name, row.sig, runTableRow});
        }
        // These carry their own handlers instead of runTableRow and must stay behind the loop
        // above; put in front, they would shift every index that runTableRow computes.
        out.fns.push_back(
            {"Global", "GetTableData_CardSkill", kGlobal, "GetTableData_CardSkill", "Tnn", GetTableData_CardSkill});
        out.fns.push_back({"Global", "GetItemIDByCardID", kGlobal, "GetItemIDByCardID", "Tn", GetItemIDByCardID});
        out.fns.push_back({"Global", "GetTalkListByKey", kGlobal, "GetTalkListByKey", "Ts", GetTalkListByKey});
        return out;
    }();
    return r;
}

// The boxes of a missing table or row: our format, the caller's value as its
// one argument, at most 127 characters.
void tableBox(const char* format, const char* text) {
    // snprintf cuts a longer message and still ends it with a zero, and a null text is shown as
    // empty, as when the table name argument was missing.
    char buf[128];
    std::snprintf(buf, sizeof buf, format, text ? text : "");
    eng::messageBox(buf, "table error");
}
void tableBox(const char* format, int value) {
    char buf[128];
    std::snprintf(buf, sizeof buf, format, value);
    eng::messageBox(buf, "table error");
}

std::vector<int> intList(const LoadTable& t, const TabEleData* row, int column) {
    // A null or empty cell gives an empty list and is not handed to the splitter; the callers
    // decide what an empty list means.
    std::vector<int> items;
    const char* text = t.GetText(row, column);
    if (text && *text) eng::CMethod::splitString(text, items, '|', '|');
    return items;
}

// The "|" pieces of a reward column.
std::vector<std::string> pieceTexts(const LoadTable& t, const TabEleData* row, int column) {
    // The pieces stay text because each still holds its own ";" list, which pushPiece splits:
    // "1;200|2;50" gives "1;200" and "2;50".
    std::vector<std::string> pieces;
    const char* text = t.GetText(row, column);
    if (text && *text) eng::CMethod::splitString(text, pieces, '|', '|');
    return pieces;
}

// A piece's first `count` integers (split at ";"), 0 for each it lacks.
void pushPiece(ScriptCall& c, const std::string& piece, int count) {
    std::vector<int> values;
    if (!piece.empty()) eng::CMethod::splitString(piece, values, ';', ';');
    // Pushes exactly count numbers, so a script can unpack by position. With a count of 3, "5;10"
    // gives 5, 10, 0, and "5;10;1;9" gives 5, 10, 1 with the 9 dropped.
    for (int i = 0; i < count; ++i)
        c.pushNumber(i < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(i)] : 0);
}

void pushCell(ScriptCall& c, const LoadTable& t, const TabEleData* row, int column) {
    // Used where no program states the type, so the column's own type decides; columns that are
    // neither integer nor float go out as text.
    switch (t.GetColumnType(column)) {
        case TAB_ELE_INT: c.pushNumber(t.GetInt(row, column)); break;
        case TAB_ELE_FLOAT: c.pushNumber(t.GetFloat(row, column)); break;
        default: c.pushText(t.GetText(row, column)); break;
    }
}

// Runs a program over one row; returns the number of results, or 0 with the
// stack as it was when an item gives "nothing at all".
int runProgram(ScriptCall& c, const Program& program, const LoadTable& t, const TabEleData* row) {
    lua_State* L = c.state();
    // The caller's arguments lie below this mark. Results are counted from it at the end, since
    // several letters push a number that depends on the cell, and resetting to it drops results
    // already pushed.
    const int base = lua_gettop(L);
    for (const Op& op : program) {
        switch (op.kind) {
            case 'N': c.pushNumber(t.GetInt(row, op.column)); break;
            case 'F': c.pushNumber(t.GetFloat(row, op.column)); break;
            case 'T': c.pushText(t.GetText(row, op.column)); break;
            // The count goes first so that a script can tell where the list ends: "5|7|9" pushes
            // 3, 5, 7, 9, and an empty cell pushes a single 0.
            case 'L': {
                const std::vector<int> items = intList(t, row, op.column);
                c.pushUnsigned(static_cast<unsigned>(items.size()));
                for (int v : items) c.pushNumber(v);
                break;
            }
            // Only the length of the list, for scripts that then fetch entries by index.
            case 'C': c.pushUnsigned(static_cast<unsigned>(intList(t, row, op.column).size())); break;
            // The bare list without a count. An empty cell still gives one 0, so the script gets
            // at least one value.
            case 'I': {
                const std::vector<int> items = intList(t, row, op.column);
                if (items.empty()) c.pushNumber(0);
                for (int v : items) c.pushNumber(v);
                break;
            }
            case 'K': {
                // Argument 4 is beyond what the "Tns" signatures cover, because only some sections
                // need it, so it is checked here at the moment of use.
                if (!c.require(4, 'n')) return 0;
                const std::vector<int> items = intList(t, row, op.column);
                const int k = c.i32(4);
                // The index is 0-based: on "5|7|9", 2 gives 9 while 3 or -1 gives no results at
                // all.
                if (k < 0 || k >= static_cast<int>(items.size())) {
                    lua_settop(L, base);
                    return 0;
                }
                c.pushNumber(items[static_cast<std::size_t>(k)]);
                break;
            }
            // Argument 4 is an offset from the column, 0 to 8. For A3 that reaches columns 3 to
            // 11; outside the range the call gives nothing.
            case 'A': {
                const int k = c.i32(4);
                if (k < 0 || k > 8) {
                    lua_settop(L, base);
                    return 0;
                }
                c.pushText(t.GetText(row, op.column + k));
                break;
            }
            case 'Z': c.pushNumber(0); break;
            case 'P':
            case 'R': {
                // P takes two integers of the chosen piece and R three. On "1;200|2;50", P with
                // index 1 pushes 2 and 50. Unlike K, an index out of range is not "nothing": the
                // empty piece makes pushPiece give zeros, so the result count stays fixed.
                if (!c.require(4, 'n')) return 0;
                const std::vector<std::string> pieces = pieceTexts(t, row, op.column);
                const int k = c.i32(4);
                const std::string none;
                pushPiece(c, k >= 0 && k < static_cast<int>(pieces.size()) ? pieces[static_cast<std::size_t>(k)] : none,
                          op.kind == 'P' ? 2 : 3);
                break;
            }
            case 'E':
            case 'G':
                // The whole column in one go, two integers a piece for E and three for G, with no
                // count in front. "1;200|2;50" under E pushes 1, 200, 2, 50; an empty cell pushes
                // nothing.
                for (const std::string& piece : pieceTexts(t, row, op.column))
                    pushPiece(c, piece, op.kind == 'E' ? 2 : 3);
                break;
            // The cell is one piece by itself, without "|", and gives three integers; a null cell
            // is treated as empty and gives three zeros.
            case 'S': {
                const char* text = t.GetText(row, op.column);
                pushPiece(c, text ? text : "", 3);
                break;
            }
            case 'D': {
                int turn = c.i32(3);
                // The turn is clamped, not refused: for D1, turns 0, 1 and 2 read columns 1, 2 and
                // 3, and a turn of 7 also reads column 3.
                turn = turn < 0 ? 0 : (turn > 2 ? 2 : turn);
                c.pushText(t.GetText(row, op.column + turn));
                break;
            }
            case 'X': {
                // One text column per language, chosen by the user's current setting and not by an
                // argument. For X2, ids 0 to 9 read columns 2 to 11; another id gives nothing.
                const int language = CUserData::shared()->GetLanguageID();
                if (language < 0 || language > 9) {
                    lua_settop(L, base);
                    return 0;
                }
                c.pushText(t.GetText(row, op.column + language));
                break;
            }
            case '*':
                // One result per column in table order, so the number of results follows the
                // table's layout.
                for (int col = 0; col < t.GetColumnCount(); ++col) pushCell(c, t, row, col);
                break;
            default: break;
        }
        // Tested after each item so that a call marked as failed stops there and reports no
        // results.
        if (c.failed()) return 0;
    }
    return lua_gettop(L) - base;
}

int runTableRow(ScriptCall& c) {
    // Row i's descriptor is fns[i]: the entry hands over the descriptor it
    // was registered with.
    const Registry& reg = registry();
    // The position comes from pointer arithmetic, which holds only while c.fn() refers to the
    // element inside this vector and not to a copy of it.
    const std::size_t index = static_cast<std::size_t>(&c.fn() - reg.fns.data());
    // Stops an index that has no row. A descriptor lying before the vector is caught too, since a
    // negative difference becomes a huge unsigned value.
    if (index >= reg.rows.size()) return 0;
    const TableRow& fn = reg.rows[index];
    CGameTableManager* tables = CGameTableManager::SharedManager();

    switch (fn.find) {
        case Find::Count: {
            const LoadTable* t = tables->GetTableData(fn.table);
            if (!t) return 0;
            c.pushInt(t->GetRowCount());
            return 1;
        }
        case Find::CountByKey: {
            const char* key = c.text(2);
            if (!key) return 0;
            // An unknown key, or a known one whose table is absent, gives no results and shows no
            // box, unlike the lookup by name.
            for (const auto& k : kCountKeys) {
                if (std::strcmp(k.key, key) != 0) continue;
                const LoadTable* t = tables->GetTableData(k.table);
                if (!t) return 0;
                c.pushInt(t->GetRowCount());
                return 1;
            }
            return 0;
        }
        case Find::CountByName: {
            const char* name = c.text(2);
            // A missing name skips the lookup and ends in the same message box as an unknown one.
            const LoadTable* t = name ? tables->GetTableData(name) : nullptr;
            if (!t) {
                tableBox("can't find LoadTable name=%s", name);
                return 0;
            }
            c.pushInt(t->GetRowCount());
            return 1;
        }
        case Find::WholeById:
        case Find::WholeByName:
        case Find::WholeByLine: {
            const LoadTable* t = nullptr;
            if (fn.find == Find::WholeById) {
                t = tables->GetTableData(c.i32(2));
                if (!t) {
                    tableBox("can't find LoadTable typeID=%d", c.i32(2));
                    return 0;
                }
            } else {
                const char* name = c.text(2);
                t = name ? tables->GetTableData(name) : nullptr;
                if (!t) {
                    tableBox("can't find LoadTable name=%s", name);
                    return 0;
                }
            }
            const int key = c.i32(3);
            // The one number means two things: a position in file order for the lookup by line, a
            // row id for the other two. The box below says "id" in both cases.
            const TabEleData* row =
                fn.find == Find::WholeByLine ? t->GetFieldDataByLine(key) : t->GetFieldDataById(key);
            if (!row) {
                tableBox("can't find TabEleData id=%d", key);
                return 0;
            }
            return runProgram(c, fn.program, *t, row);
        }
        // Argument 2 is a position, so a script can step from 0 through the table without knowing
        // its ids. A missing table or line gives nothing, without a box.
        case Find::Line: {
            const LoadTable* t = tables->GetTableData(fn.table);
            const TabEleData* row = t ? t->GetFieldDataByLine(c.i32(2)) : nullptr;
            return row ? runProgram(c, fn.program, *t, row) : 0;
        }
        case Find::SectionFirst: {
            const char* section = c.text(2);
            const LoadTable* t = tables->GetTableData(fn.table);
            const TabEleData* row = t ? t->GetFieldDataById(c.i32(3)) : nullptr;
            // The row is settled before the section name is looked at, so a bad id gives nothing
            // whatever the section.
            if (!row || !section) return 0;
            for (const Section& s : fn.sections)
                if (std::strcmp(s.name, section) == 0) return runProgram(c, s.program, *t, row);
            // For GetTableData_Charge, "base" runs its own program, and any other name runs N9 N10
            // N11 N12 T13 T14.
            return fn.hasOther ? runProgram(c, fn.other, *t, row) : 0;
        }
        case Find::Scan: {
            // Checked once before the loop, because strcmp below must not be given a null
            // argument.
            for (const Match& m : fn.matches)
                if (m.kind == 's' && (!c.text(m.arg) || !*c.text(m.arg))) return 0;  // no key reads nothing
            const LoadTable* t = tables->GetTableData(fn.table);
            if (!t) return 0;
            for (int line = 0; line < t->GetRowCount(); ++line) {
                const TabEleData* row = t->GetFieldDataByLine(line);
                bool all = true;
                for (const Match& m : fn.matches) {
                    // The cells of one row are compared until the first mismatch, so the later
                    // conditions are read only when the earlier ones hold.
                    all = m.kind == 's' ? std::strcmp(t->GetText(row, m.column), c.text(m.arg)) == 0
                                        : t->GetInt(row, m.column) == c.i32(m.arg);
                    if (!all) break;
                }
                if (all) return runProgram(c, fn.program, *t, row);
            }
            return 0;
        }
        case Find::PromptKey:
        case Find::TextPicKey: {
            const char* key = c.text(2);
            if (!key) return 0;
            const CGameTableDataPool* pool = CGameTableDataPool::SharedPool();
            // The text key is first turned into a row id by the pool's index; a negative id means
            // the key is not there.
            const int id = fn.find == Find::PromptKey ? pool->GetPromptDataIdByDic(key) : pool->GetTextPicIdByDic(key);
            if (id < 0) return 0;
            const LoadTable* t = tables->GetTableData(fn.table);
            const TabEleData* row = t ? t->GetFieldDataById(id) : nullptr;
            return row ? runProgram(c, fn.program, *t, row) : 0;
        }
        case Find::Row: {
            const LoadTable* t = tables->GetTableData(fn.table);
            const int id = c.i32(2);
            // With nonNegative set, as for GetTableData_PvpRobot, a negative id does not reach the
            // table. A missing table and a missing row both end up as null and share the handling
            // below.
            const TabEleData* row = t && !(fn.nonNegative && id < 0) ? t->GetFieldDataById(id) : nullptr;
            if (!row) {
                if (fn.missing.empty()) return 0;
                // Only the length of missing counts here, its letters are not run.
                // GetTableData_CopyPlace has "Z Z", so an unknown id gives 0, 0 where most
                // functions give nothing.
                for (int i = 0; i < static_cast<int>(fn.missing.size()); ++i) c.pushNumber(0);
                return static_cast<int>(fn.missing.size());
            }
            if (fn.sections.empty()) return runProgram(c, fn.program, *t, row);
            const char* section = c.text(3);
            // Reached only by functions with sections. No section text falls back to the plain
            // program where the spec has one.
            if (!section) return fn.hasProgram ? runProgram(c, fn.program, *t, row) : 0;
            for (const Section& s : fn.sections)
                if (std::strcmp(s.name, section) == 0) return runProgram(c, s.program, *t, row);
            // A section name that is not listed gives nothing, even where a plain program exists;
            // the fallback is for an absent section, not a misspelt one.
            return 0;
        }
    }
    return 0;
}

}  // namespace

// The first call builds the registry. The reference must be used as it is for registration, since
// runTableRow relies on the addresses of these very elements.
const std::vector<ScriptFn>& tableFunctions() { return registry().fns; }

}  // namespace script
