#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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
void loadDemoTables(CGameTableManager& m) {
    std::string previous = eng::FileAccess::shared().resourceRoot();
    eng::FileAccess::shared().setResourceRoot(DEMO_TABLES_DIR);
    m.Init();
    m.AsyncInit();
    m.WaitTablesLoaded();
    eng::FileAccess::shared().setResourceRoot(previous);
}

TEST(DemoTables, AllLoadCleanlyWithTheirColumns) {
    eng::testing::BoxCapture boxes;
    eng::testing::LogCapture log;
    CGameTableManager m;
    loadDemoTables(m);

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

// The numbers of a list cell ("4|5|6"); empty for an empty cell.
std::vector<int> listOf(const char* cell) {
    std::vector<int> out;
    for (const char* p = cell; p && *p;) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p) break;
        out.push_back(static_cast<int>(v));
        p = *end == '|' ? end + 1 : end;
    }
    return out;
}

// The demo's cards hang together: each card has its picture (card 1001 the
// demo's first one, the others drawn by tools/gen_demo_cards.py), a name and
// a text in Simplified Chinese and in English, and a row for every skill it
// names; every skill has its buffs and target rows; every card a copy plan
// deals, hands out or places is a card row.
TEST(DemoTables, CardsHavePicturesTextsAndCombatRows) {
    eng::testing::LogCapture log;
    CGameTableManager m;
    loadDemoTables(m);
    CGameTableDataPool pool(&m);
    pool.Init();
    pool.Init_After();

    const std::filesystem::path demo = std::filesystem::path(DEMO_TABLES_DIR).parent_path();
    const LoadTable* cards = m.GetTableData("card");
    ASSERT_NE(cards, nullptr);
    ASSERT_GE(cards->GetRowCount(), 9);
    for (int r = 0; r < cards->GetRowCount(); ++r) {
        const TabEleData* card = cards->GetFieldDataByLine(r);
        const int id = card[0].i;
        const std::string picture = id == 1001 ? "card.png" : "cards/card_" + std::to_string(id) + ".png";
        EXPECT_TRUE(std::filesystem::is_regular_file(demo / picture)) << picture;
        for (const char* what : {"NAME", "TEXT"}) {
            const std::string key = "CARD_" + std::to_string(id) + "_" + what;
            std::string texts[2];
            const int languages[2] = {0, 2};  // zh-Hans, en
            for (int i = 0; i < 2; ++i) {
                CGameTableDataPool::SetLanguageProvider([language = languages[i]] { return language; });
                const char* text = pool.GetStrByDic(key.c_str());
                texts[i] = text ? text : "";
            }
            CGameTableDataPool::SetLanguageProvider(nullptr);
            EXPECT_FALSE(texts[0].empty()) << key << " zh-Hans";
            EXPECT_FALSE(texts[1].empty()) << key << " en";
            EXPECT_NE(texts[0], texts[1]) << key << ": the same text in both languages";
        }
        EXPECT_GT(card[9].i + card[10].i, 0) << id << " has neither attack nor HP";
        for (int column = 12; column <= 22; ++column)
            for (int skill : listOf(card[column].str()))
                EXPECT_NE(m.GetTableDataById("skill", skill), nullptr) << "card " << id << " skill " << skill;
    }

    const LoadTable* skills = m.GetTableData("skill");
    ASSERT_NE(skills, nullptr);
    for (int r = 0; r < skills->GetRowCount(); ++r) {
        const TabEleData* skill = skills->GetFieldDataByLine(r);
        for (int column : {4, 11})
            for (int buff : listOf(skill[column].str())) {
                if (buff > 0) {
                    EXPECT_NE(m.GetTableDataById("buff", buff), nullptr) << "skill " << skill[0].i;
                }
            }
        for (int column : {8, 9, 10, 15, 16, 17}) {
            if (skill[column].i > 0) {
                EXPECT_NE(m.GetTableDataById("skilltarget", skill[column].i), nullptr) << "skill " << skill[0].i;
            }
        }
    }

    const LoadTable* plans = m.GetTableData("copyplan");
    ASSERT_NE(plans, nullptr);
    for (int r = 0; r < plans->GetRowCount(); ++r) {
        const TabEleData* plan = plans->GetFieldDataByLine(r);
        std::vector<int> ids;
        for (int column : {3, 5, 6})
            for (int id : listOf(plan[column].str())) ids.push_back(id);
        for (int column = 7; column <= 12; ++column)
            if (plan[column].i != 0) ids.push_back(plan[column].i);
        EXPECT_FALSE(ids.empty()) << "plan " << plan[0].i << " has no card";
        for (int id : ids) EXPECT_NE(m.GetTableDataById("card", id), nullptr) << "plan " << plan[0].i << " card " << id;
    }
}

}  // namespace
