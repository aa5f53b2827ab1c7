#include <gtest/gtest.h>

#include <string>

#include "core/tab/game_table_data_pool.h"
#include "core/tab/game_table_manager.h"
#include "engine/testing/captures.h"
#include "tests/core/tab/table_files.h"

namespace {

// The start-up order with a real loader thread: all 76 tables read, 21..75
// parsed on the loader while the main thread builds the dictionaries from the
// early tables, then the join and the second phase. Guards the hand-over
// between the threads (run it in the Tsan build to check for races) and that
// no box is raised off the main thread.
TEST(TableStartup, LoaderThreadAndDictionariesTogether) {
    TableFiles files;
    std::string dict = "INT\tSTRING";
    for (int i = 0; i < 20; ++i) dict += "\tSTRING";
    dict += "\n";
    for (int i = 0; i < 200; ++i) {
        dict += std::to_string(i) + "\tkey" + std::to_string(i);
        for (int l = 0; l < 20; ++l) dict += "\tt" + std::to_string(i);
        dict += "\n";
    }
    std::string rows = "INT\tINT\tSTRING\n";
    for (int i = 0; i < 2000; ++i) rows += std::to_string(i) + "\t" + std::to_string(i * 2) + "\tcell\n";
    for (const auto& [id, name] : CGameTableManager::GetTableMap()) {
        if (id > 75) continue;
        files.write(name, (id >= 3 && id <= 5) ? dict : rows);
    }
    files.write("playercombat", "INT\tODD\n1\t2\n");  // a loader-side box

    eng::testing::BoxCapture boxes;
    eng::testing::LogCapture log;
    CGameTableManager::purgeShared();
    CGameTableDataPool::purgeShared();
    CGameTableManager* tables = CGameTableManager::SharedManager();
    tables->Init();
    tables->AsyncInit();
    CGameTableDataPool* pool = CGameTableDataPool::SharedPool();
    pool->Init();
    EXPECT_STREQ(pool->GetStrByDic("key7"), "t7");
    tables->WaitTablesLoaded();
    pool->Init_After();

    for (int id = 0; id <= 75; ++id) ASSERT_NE(tables->GetTableData(id), nullptr) << id;
    EXPECT_EQ(tables->GetTableData(40)->GetRowCount(), 2000);
    EXPECT_EQ(tables->GetTableDataById(75, 1999)[1].i, 3998);
    EXPECT_EQ(pool->GetItemIDByCardID(1999), 1999);
    EXPECT_TRUE(boxes.has("Invalid type in table, Name = playercombat", "Invalid type in table, Name = playercombat"));
    EXPECT_EQ(boxes.count(), 2u);
    EXPECT_FALSE(boxes.boxRaisedOffMain());
    CGameTableDataPool::purgeShared();
    CGameTableManager::purgeShared();
}

}  // namespace

namespace {

// The bundled demo tables: every one of the 76 must load without a warning
// or a box, the combat tables must have the column counts their readers
// need, and the rows the demo start-up relies on must be there.
TEST(DemoTables, AllLoadCleanlyWithTheirColumns) {
    std::string previous = eng::FileAccess::shared().resourceRoot();
    eng::FileAccess::shared().setResourceRoot(DEMO_TABLES_DIR);
    eng::testing::BoxCapture boxes;
    eng::testing::LogCapture log;
    CGameTableManager m;
    m.Init();
    m.AsyncInit();
    m.WaitTablesLoaded();
    eng::FileAccess::shared().setResourceRoot(previous);

    for (int id = 0; id <= 75; ++id) {
        const LoadTable* t = m.GetTableData(id);
        ASSERT_NE(t, nullptr) << id;
        EXPECT_GE(t->GetColumnCount(), 1) << id;
        EXPECT_TRUE(t->Warnings().empty()) << id << ": " << t->Warnings().front();
    }
    EXPECT_EQ(boxes.count(), 0u);
    const struct {
        const char* table;
        int columns;
    } combat[] = {
        {"roundconfig", 7}, {"buff", 36},     {"skill", 33},        {"card", 36},      {"select", 15},
        {"aitarget", 15},   {"aideploy", 13}, {"targetselect", 11}, {"countcard", 8},  {"skilltarget", 23},
        {"ui", 10},         {"str", 22},      {"card_str", 22},     {"story_str", 22},
    };
    for (const auto& c : combat) EXPECT_EQ(m.GetTableData(c.table)->GetColumnCount(), c.columns) << c.table;
    EXPECT_STREQ(m.GetTableDataByIndex("logicScript", 0)[1].str(), "DemoMain");
    EXPECT_EQ(m.GetTableDataById("card", 1001)[9].i, 10);
    EXPECT_STREQ(m.GetTableDataById("card", 1001)[11].str(), "1|2|3");
    for (int skill : {1, 61, 76}) EXPECT_EQ(m.GetTableDataById("skill", skill)[24].i, 100) << skill;
    for (int buff : {1, 61, 76}) EXPECT_EQ(m.GetTableDataById("buff", buff)[3].i, buff);

    CGameTableDataPool pool(&m);
    pool.Init();
    pool.Init_After();
    CGameTableDataPool::SetLanguageProvider([] { return 2; });
    EXPECT_STREQ(pool.GetStrByDic("ConnectTimeOut"), "Connection timed out");
    CGameTableDataPool::SetLanguageProvider(nullptr);
    EXPECT_EQ(pool.GetItemIDByCardID(1001), 1001);
    EXPECT_NE(pool.GetFontByAlias("default"), nullptr);
}

}  // namespace
