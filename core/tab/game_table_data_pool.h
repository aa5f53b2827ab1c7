// Look-ups built once per start-up from the data tables, in a shape the
// game needs faster than the raw rows give it: the text dictionary (a key to
// the text of the current language, searched in "str", then "card_str", then
// "story_str"), font aliases, prompt and text-picture ids by key, the skills
// of each card, the talk lines of each key and the item ids of hero cards.
//
// Built in two phases: `Init` uses only the tables parsed at once (0 to 20)
// and runs while the table loader is still at work; `Init_After` reads the
// item tables once the loader's tables joined.
//
// Every text and row handed out points into the table manager's tables and
// lives exactly as long as they do; callers copy what they keep.
//
// A table whose key or id columns have the wrong type (or are missing) is
// left out of its look-up with a log line naming the table, rather than read
// as something it is not.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/tab/tab.h"
#include "engine/base/object.h"

class CGameTableManager;

struct CardSkillInfo {
    int skillId = 0;
    int skillValue = 0;
    const char* skillText = "";
};

class CGameTableDataPool : public eng::Object {
public:
    // Table ids the pool reads.
    enum {
        TABLE_STR = 3,
        TABLE_CARD_STR = 4,
        TABLE_STORY_STR = 5,
        TABLE_STR_FONT = 6,
        TABLE_PROMPT = 7,
        TABLE_TEXT_PIC = 16,
        TABLE_TALK = 17,
        TABLE_CARD_SKILL = 18,
        TABLE_ITEM_HERO = 28,
    };
    static constexpr int kLanguageCount = 10;

    static CGameTableDataPool* SharedPool();
    static void purgeShared();

    // The current language index (0 "zh-Hans" to 9 "ru") comes from the
    // user data, which wires this provider; without one the index is 0.
    static void SetLanguageProvider(std::function<int()> provider);

    // The tables to read; the shared table manager when not set.
    explicit CGameTableDataPool(CGameTableManager* tables = nullptr);

    void Init();
    void Init_After();
    void InitStrMap(std::map<std::string, int>& map, int tableId);
    void InitCardSkill();
    void InitTalk();
    void InitItemCard();

    // The dictionary row of `key`; `text` and `text2` (when given) receive the
    // current language's two texts. Null, with the outputs untouched, when the
    // key has no row.
    const TabEleData* GetStrByDic(const char* key, const char** text, const char** text2) const;
    // The current language's text of `key`, or null.
    const char* GetStrByDic(const char* key) const;
    // A copy with every backslash-n pair turned into a newline.
    static std::string GetStrWithMarkByStr(const char* text);
    std::string GetStrWithMarkByDic(const char* key) const;
    bool IsExistInStrTab(const char* key) const;

    const TabEleData* GetFontByAlias(const char* alias) const;
    int GetPromptDataIdByDic(const char* key) const;
    int GetTextPicIdByDic(const char* key) const;
    const std::vector<int>* GetTalkByKey(const char* key) const;
    const CardSkillInfo* GetCardSkillInfo(int cardId, int skillId) const;
    int GetItemIDByCardID(int cardId) const;

private:
    CGameTableManager& tables() const;
    const TabEleData* dictionaryRow(const std::map<std::string, int>& dic, int tableId, const char* key) const;

    CGameTableManager* m_tables;
    std::map<std::string, int> m_strDic;
    std::map<std::string, int> m_cardStrDic;
    std::map<std::string, int> m_storyStrDic;
    std::map<std::string, int> m_fontAliases;
    std::map<std::string, int> m_promptIds;
    std::map<std::string, int> m_textPicIds;
    std::map<int, int> m_itemIdByCardId;
    std::map<std::string, std::vector<int>> m_talksByKey;
    std::map<int, std::vector<CardSkillInfo>> m_cardSkills;
};
