#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tab/game_table_data_pool.h"
#include "core/tab/game_table_manager.h"
#include "engine/testing/captures.h"

namespace {

// The type line of a dictionary: id, key, then two texts per language.
std::string dictionaryTypes() {
    std::string s = "INT\tSTRING";
    for (int i = 0; i < 20; ++i) s += "\tSTRING";
    return s + "\n";
}

// One dictionary row whose texts are "<tag><language>a" and "<tag><language>b".
std::string dictionaryRow(int id, const std::string& key, const std::string& tag) {
    std::string s = std::to_string(id) + "\t" + key;
    for (int l = 0; l < 10; ++l) s += "\t" + tag + std::to_string(l) + "a\t" + tag + std::to_string(l) + "b";
    return s + "\n";
}

void add(CGameTableManager& m, int id, const std::string& text) { m.AnalysisTable(id, text.data(), text.size()); }

class DataPool : public ::testing::Test {
protected:
    void SetUp() override {
        add(m, 3,
            dictionaryTypes() + dictionaryRow(1, "both", "str") + dictionaryRow(2, "orphan", "str") +
                dictionaryRow(3, "plain", "str") + dictionaryRow(4, "plain", "second") + "5\tmarked\tline\\nnext\\\n");
        add(m, 4, dictionaryTypes() + dictionaryRow(10, "both", "card") + dictionaryRow(11, "orphan", "card"));
        add(m, 5, dictionaryTypes() + dictionaryRow(20, "story", "story"));
        add(m, 6, "INT\tSTRING\tSTRING\n1\ttitle\tfont_a.ttf\n");
        add(m, 7, "INT\tSTRING\n70\tConnectTimeOut\n");
        add(m, 16, "INT\tSTRING\n160\tcoin\n");
        add(m, 17, "INT\tSTRING\n1\thello\n2\tbye\n3\thello\n");
        add(m, 18,
            "INT\tINT\tINT\tINT\tSTRING\n1\t1001\t5\t10\tfirst\n2\t1001\t5\t20\tsecond\n3\t1001\t6\t30\tthird\n");
        pool.Init();
    }
    void TearDown() override { CGameTableDataPool::SetLanguageProvider(nullptr); }

    eng::testing::BoxCapture boxes;
    eng::testing::LogCapture log;
    CGameTableManager m;
    CGameTableDataPool pool{&m};
};

// The dictionary order str, card_str, story_str and both texts of the
// current language; an unknown key gives null and leaves the outputs.
TEST_F(DataPool, DictionaryAcrossTablesAndLanguages) {
    const struct {
        int language;
        const char* key;
        const char* text;
        const char* text2;
    } cases[] = {
        {0, "both", "str0a", "str0b"},                                       // in str and card_str: str wins
        {4, "both", "str4a", "str4b"},                                       // language 4: columns 10 and 11
        {9, "story", "story9a", "story9b"}, {0, "plain", "str0a", "str0b"},  // the first row of a key wins
        {10, "both", "str0a", "str0b"},                                      // out of range: language 0
        {-1, "both", "str0a", "str0b"},     {1, "story", "story1a", "story1b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.language));
        int language = c.language;
        CGameTableDataPool::SetLanguageProvider([language] { return language; });
        const char* t = nullptr;
        const char* t2 = nullptr;
        ASSERT_NE(pool.GetStrByDic(c.key, &t, &t2), nullptr);
        EXPECT_STREQ(t, c.text);
        EXPECT_STREQ(t2, c.text2);
        EXPECT_STREQ(pool.GetStrByDic(c.key), c.text);
    }
    CGameTableDataPool::SetLanguageProvider(nullptr);
    const char* untouched = "x";
    EXPECT_EQ(pool.GetStrByDic("missing", &untouched, nullptr), nullptr);
    EXPECT_STREQ(untouched, "x");
    EXPECT_EQ(pool.GetStrByDic(nullptr), nullptr);
    EXPECT_TRUE(pool.IsExistInStrTab("both"));
    EXPECT_FALSE(pool.IsExistInStrTab("story"));  // only "str" is consulted
    EXPECT_FALSE(pool.IsExistInStrTab(nullptr));
}

// A key whose "str" row id has no row in table 3 falls through to
// "card_str" (here the tables were loaded again under a built pool).
TEST(DataPoolFallThrough, KeyWithoutRowInStrFallsThrough) {
    eng::testing::LogCapture log;
    eng::testing::BoxCapture boxes;
    auto load = [](const std::string& str) {
        CGameTableManager::purgeShared();
        add(*CGameTableManager::SharedManager(), 3, str);
        add(*CGameTableManager::SharedManager(), 4, dictionaryTypes() + dictionaryRow(11, "orphan", "card"));
    };
    load(dictionaryTypes() + dictionaryRow(2, "orphan", "str"));
    CGameTableDataPool pool;  // reads the shared manager
    pool.Init();
    EXPECT_STREQ(pool.GetStrByDic("orphan"), "str0a");
    load(dictionaryTypes() + dictionaryRow(9, "else", "str"));
    EXPECT_STREQ(pool.GetStrByDic("orphan"), "card0a");
    CGameTableManager::purgeShared();
}

// Marks: backslash-n becomes a newline, a lone backslash stays.
TEST_F(DataPool, NewlineMarks) {
    EXPECT_EQ(CGameTableDataPool::GetStrWithMarkByStr("a\\nb"), "a\nb");
    EXPECT_EQ(CGameTableDataPool::GetStrWithMarkByStr("end\\"), "end\\");
    EXPECT_EQ(CGameTableDataPool::GetStrWithMarkByStr("\\x\\n"), "\\x\n");
    EXPECT_EQ(CGameTableDataPool::GetStrWithMarkByStr(nullptr), "");
    EXPECT_EQ(pool.GetStrWithMarkByDic("marked"), "line\nnext\\");
    EXPECT_EQ(pool.GetStrWithMarkByDic("missing"), "");
}

// The smaller look-ups, with their "absent" answers.
TEST_F(DataPool, FontsPromptsPicturesTalksAndSkills) {
    ASSERT_NE(pool.GetFontByAlias("title"), nullptr);
    EXPECT_STREQ(pool.GetFontByAlias("title")[2].str(), "font_a.ttf");
    EXPECT_EQ(pool.GetFontByAlias("body"), nullptr);
    EXPECT_EQ(pool.GetFontByAlias(nullptr), nullptr);
    EXPECT_EQ(pool.GetPromptDataIdByDic("ConnectTimeOut"), 70);
    EXPECT_EQ(pool.GetPromptDataIdByDic("x"), -1);
    EXPECT_EQ(pool.GetPromptDataIdByDic(nullptr), -1);
    EXPECT_EQ(pool.GetTextPicIdByDic("coin"), 160);
    EXPECT_EQ(pool.GetTextPicIdByDic(nullptr), -1);
    ASSERT_NE(pool.GetTalkByKey("hello"), nullptr);
    EXPECT_EQ(*pool.GetTalkByKey("hello"), (std::vector<int>{1, 3}));
    EXPECT_EQ(pool.GetTalkByKey("none"), nullptr);
    EXPECT_EQ(pool.GetTalkByKey(nullptr), nullptr);
    const CardSkillInfo* info = pool.GetCardSkillInfo(1001, 5);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->skillValue, 10);  // the first of two rows for skill 5
    EXPECT_STREQ(info->skillText, "first");
    EXPECT_EQ(pool.GetCardSkillInfo(1001, 6)->skillValue, 30);
    EXPECT_EQ(pool.GetCardSkillInfo(1001, 7), nullptr);
    EXPECT_EQ(pool.GetCardSkillInfo(1002, 5), nullptr);
}

// Item ids come only in the second phase, from table 28.
TEST_F(DataPool, ItemIdsAfterTheSecondPhase) {
    add(m, 28, "INT\tSTRING\n1001\thero\n1002\tother\n");
    EXPECT_EQ(pool.GetItemIDByCardID(1001), -1);
    pool.Init_After();
    EXPECT_EQ(pool.GetItemIDByCardID(1001), 1001);
    EXPECT_EQ(pool.GetItemIDByCardID(1002), 1002);
    EXPECT_EQ(pool.GetItemIDByCardID(5), -1);
}

// A dictionary whose key column is a number, or with too few language
// columns, must not be read as text (that would read outside the table).
TEST(DataPoolMalformed, WrongColumnTypesAreLeftOutNotMisread) {
    eng::testing::LogCapture log;
    eng::testing::BoxCapture boxes;
    CGameTableManager m;
    add(m, 3, "INT\tINT\n1\t2\n");                       // key column is a number
    add(m, 4, "INT\tSTRING\tSTRING\n1\tshort\tonly\n");  // languages 1..9 missing
    add(m, 18, "INT\tINT\n1\t2\n");                      // skill columns missing
    CGameTableDataPool pool{&m};
    pool.Init();
    EXPECT_TRUE(log.contains("Table 'str': column 2 must be text"));
    EXPECT_TRUE(log.contains("Table 'cardSkill': column 3 must be integer"));
    EXPECT_FALSE(pool.IsExistInStrTab("2"));
    CGameTableDataPool::SetLanguageProvider([] { return 3; });
    const char* t = nullptr;
    const char* t2 = nullptr;
    ASSERT_NE(pool.GetStrByDic("short", &t, &t2), nullptr);
    EXPECT_STREQ(t, "");
    EXPECT_STREQ(t2, "");
    CGameTableDataPool::SetLanguageProvider(nullptr);
    EXPECT_STREQ(pool.GetStrByDic("short"), "only");
    EXPECT_EQ(pool.GetCardSkillInfo(2, 0), nullptr);
}

}  // namespace
