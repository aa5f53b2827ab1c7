#include <gtest/gtest.h>

#include <string>

#include "core/tab/game_table_data_pool.h"
#include "core/tab/game_table_manager.h"
#include "engine/base/captures.h"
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
    EXPECT_TRUE(boxes.has("Invalid type in table, Name = playercombat",
                          "Invalid type in table, Name = playercombat"));
    EXPECT_EQ(boxes.count(), 2u);
    EXPECT_FALSE(boxes.boxRaisedOffMain());
    CGameTableDataPool::purgeShared();
    CGameTableManager::purgeShared();
}

}  // namespace
