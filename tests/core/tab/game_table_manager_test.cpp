#include <gtest/gtest.h>

#include <string>

#include "core/tab/game_table_manager.h"
#include "engine/base/main_queue.h"
#include "engine/testing/captures.h"
#include "tests/core/tab/table_files.h"

namespace {

struct LauncherMode {
    explicit LauncherMode(eng::ThreadLauncher::Mode m) : previous(eng::ThreadLauncher::mode()) {
        eng::ThreadLauncher::setMode(m);
    }
    ~LauncherMode() {
        eng::MainQueue::shared().clear();
        eng::ThreadLauncher::setMode(previous);
    }
    eng::ThreadLauncher::Mode previous;
};

// Names compare exactly and the list holds the 76 tables at fixed ids; a
// wrong id would send every table's rows to the wrong reader.
TEST(TableManager, TableIdsByName) {
    const struct {
        const char* name;
        int id;
    } cases[] = {
        {"ui", 0},         {"str", 3},       {"TextPic", 16},  {"skilltarget", 20},
        {"itemskill", 21}, {"itemhero", 28}, {"language", 66}, {"guild_sound", 75},
        {"textpic", -1},   {"UI", -1},       {"", -1},         {nullptr, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CGameTableManager::GetTableIDByName(c.name), c.id) << (c.name ? c.name : "null");
    EXPECT_EQ(CGameTableManager::GetTableMap().at(17), "talk");
}

// The start-up path: tables up to 20 at once, the rest only after the join;
// a missing or empty early table gets its box and an empty table; a missing
// late table stays absent; a broken late table's boxes come from the main
// thread at the join, never from the loader.
TEST(TableManager, LoadsEarlyTablesAtOnceAndLateTablesAfterJoin) {
    TableFiles files;
    files.write("ui", "INT\tSTRING\n1\tmain\n");
    files.write("str", "");                              // empty early table
    files.write("buffShow", "INT\tSTRING\n7\tseven\n");  // 25
    files.write("playercombat", "");                     // 26, empty
    files.write("filterword", "INT\tWORD\n1\tx\n");      // 27, bad type
    eng::testing::BoxCapture boxes;
    eng::testing::LogCapture log;

    CGameTableManager m;
    m.Init();
    ASSERT_NE(m.GetTableData(0), nullptr);
    EXPECT_STREQ(m.GetTableDataById(0, 1)[1].str(), "main");
    EXPECT_STREQ(m.GetTableDataByIndex("ui", 0)[1].str(), "main");
    ASSERT_NE(m.GetTableData(3), nullptr);
    EXPECT_EQ(m.GetTableData(3)->GetRowCount(), 0);
    EXPECT_TRUE(boxes.has("Error", "Open Table str Error!!!"));
    EXPECT_TRUE(boxes.has("Error", "Open Table logicScript Error!!!"));  // missing early table
    ASSERT_NE(m.GetTableData(1), nullptr);
    std::size_t early = boxes.count();
    EXPECT_EQ(early, 20u);  // 19 missing + 1 empty

    m.AsyncInit();
    EXPECT_EQ(m.GetTableData(25), nullptr);
    m.WaitTablesLoaded();
    EXPECT_TRUE(m.IsTablesLoaded());
    ASSERT_NE(m.GetTableData(25), nullptr);
    EXPECT_STREQ(m.GetTableDataById("buffShow", 7)[1].str(), "seven");
    EXPECT_EQ(m.GetTableData(30), nullptr);  // missing late file
    ASSERT_NE(m.GetTableData(26), nullptr);  // empty late file: an empty table
    EXPECT_EQ(m.GetTableData(26)->GetRowCount(), 0);
    EXPECT_TRUE(boxes.has("Error", "Open Table playercombat Error!!!"));
    EXPECT_TRUE(boxes.has("Invalid type in table, Name = filterword", "Invalid type in table, Name = filterword"));
    EXPECT_TRUE(boxes.has("Assert error", "tab/Tab function:parseField line:381"));
    EXPECT_EQ(boxes.count(), early + 3);
    EXPECT_FALSE(boxes.boxRaisedOffMain());
    EXPECT_EQ(m.GetTableDataById(99, 1), nullptr);
    EXPECT_EQ(m.GetTableDataByIndex("nosuch", 0), nullptr);
}

// With the loader queued for the main thread (never run), nothing above 20
// is visible and the join refuses; waiting must then do the work itself
// instead of hanging, and the queued body must not do it a second time.
TEST(TableManager, WaitDoesTheWorkWhenTheLoaderHasNotBegun) {
    LauncherMode mode(eng::ThreadLauncher::Mode::MAIN_QUEUE);
    TableFiles files;
    files.write("level", "INT\n3\n");  // 22
    eng::testing::BoxCapture boxes;
    CGameTableManager m;
    m.Init();
    m.AsyncInit();
    EXPECT_FALSE(m.IsTablesLoaded());
    EXPECT_FALSE(m.JoinLoadedTables());
    EXPECT_EQ(m.GetTableData(22), nullptr);
    m.WaitTablesLoaded();
    ASSERT_NE(m.GetTableData(22), nullptr);
    EXPECT_EQ(eng::MainQueue::shared().drain(), 1u);
    EXPECT_EQ(m.GetTableData(22)->GetRowCount(), 1);
    EXPECT_TRUE(m.JoinLoadedTables());
}

// The loader thread holds its own state: releasing the manager while it may
// still run must not free what it works on (run under the sanitizers).
TEST(TableManager, ReleasingTheManagerWhileTheLoaderRunsIsSafe) {
    TableFiles files;
    std::string big = "INT\tSTRING\n";
    for (int i = 0; i < 20000; ++i) big += std::to_string(i) + "\ttext\n";
    for (const char* name : {"itemskill", "level", "selectlogic", "skillShow"}) files.write(name, big);
    eng::testing::BoxCapture boxes;
    CGameTableManager* m = CGameTableManager::SharedManager();
    m->Init();
    m->AsyncInit();
    CGameTableManager::purgeShared();
    // A fresh manager loads again normally.
    CGameTableManager* again = CGameTableManager::SharedManager();
    EXPECT_NE(again, nullptr);
    again->Init();
    again->AsyncInit();
    again->WaitTablesLoaded();
    EXPECT_EQ(again->GetTableData(21)->GetRowCount(), 20000);
    CGameTableManager::purgeShared();
}

// An id keeps its first table, by id and by a script's name; scripts' new
// names get the next ids; a refused script table files nothing.
TEST(TableManager, FirstTableOfAnIdWinsAndScriptTablesGetNewIds) {
    eng::testing::BoxCapture boxes;
    CGameTableManager m;
    const std::string a = "INT\n1\n", b = "INT\n2\n";
    m.AnalysisTable(40, a.data(), a.size());
    m.AnalysisTable(40, b.data(), b.size());
    EXPECT_EQ(m.GetTableData(40)->GetFieldDataByLine(0)[0].i, 1);

    int next = static_cast<int>(CGameTableManager::GetTableMap().size());
    ASSERT_GE(next, 76);
    std::string first = "scriptA" + std::to_string(next), second = "scriptB" + std::to_string(next);
    EXPECT_TRUE(m.AnalysisTable(first.c_str(), a.data(), a.size()));
    EXPECT_TRUE(m.AnalysisTable(second.c_str(), a.data(), a.size()));
    EXPECT_EQ(CGameTableManager::GetTableIDByName(first.c_str()), next);
    EXPECT_EQ(CGameTableManager::GetTableIDByName(second.c_str()), next + 1);
    EXPECT_TRUE(m.AnalysisTable(first.c_str(), b.data(), b.size()));
    EXPECT_EQ(m.GetTableDataByIndex(first.c_str(), 0)[0].i, 1);
    // A script may also add to a game table that is not loaded.
    EXPECT_TRUE(m.AnalysisTable("copy", b.data(), b.size()));
    EXPECT_EQ(m.GetTableDataByIndex(31, 0)[0].i, 2);

    std::string refused = "scriptC" + std::to_string(next);
    EXPECT_FALSE(m.AnalysisTable(refused.c_str(), "", 0));
    EXPECT_TRUE(boxes.has("Error", "Open Table " + refused + " Error!!!"));
    EXPECT_EQ(CGameTableManager::GetTableIDByName(refused.c_str()), -1);
    EXPECT_FALSE(m.AnalysisTable(nullptr, a.data(), a.size()));
    // An unknown id parses under the placeholder name.
    m.AnalysisTable(5000, nullptr, 0);
    EXPECT_TRUE(boxes.has("Error", "Open Table UnknowTable Error!!!"));
}

}  // namespace
