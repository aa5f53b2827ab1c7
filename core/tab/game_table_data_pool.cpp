/*
 * Indexes table rows into maps and answers look-ups by key or id. Init fills the text, font,
 * prompt, picture, skill and talk maps, and Init_After adds the hero items, whose table must have
 * been joined by then. The string maps hold row ids, so a look-up that returns a row goes back to
 * the table manager for it. Dictionary look-ups ask the language provider on each call, so a
 * change of language needs no rebuild.
 */
#include "core/tab/game_table_data_pool.h"

#include <initializer_list>
#include <mutex>

#include "core/tab/game_table_manager.h"
#include "engine/base/diagnostics.h"

namespace {

CGameTableDataPool* g_shared = nullptr;

// Function-local, so the mutex is constructed on first use, even if that happens during another
// file's static initialisation.
std::mutex& providerMutex() {
    static std::mutex m;
    return m;
}
std::function<int()>& languageProvider() {
    static std::function<int()> provider;
    return provider;
}

struct Need {
    int column;
    EnumTabEleType type;
};

// True when the table has the columns a look-up reads, with their types; a
// table that does not is left out with a log line naming it.
bool hasColumns(const LoadTable* table, int tableId, std::initializer_list<Need> needs) {
    if (!table || table->GetColumnCount() == 0) return false;  // missing or empty: nothing to say
    // Stops at the first mismatch, so a table is logged once per check. The log counts columns
    // from 1: column 0 is reported as column 1.
    for (const Need& n : needs) {
        if (table->GetColumnType(n.column) != n.type) {
            // Indexed by the needed type, so the order must match the values of EnumTabEleType.
            static const char* const kNames[] = {"integer", "float", "text"};
            const auto& names = CGameTableManager::GetTableMap();
            auto found = names.find(tableId);
            eng::logLine("Table '%s': column %d must be %s; the table is left out of its look-up",
                         found == names.end() ? "?" : found->second.c_str(), n.column + 1, kNames[n.type]);
            return false;
        }
    }
    return true;
}

}  // namespace

CGameTableDataPool* CGameTableDataPool::SharedPool() {
    if (!g_shared) g_shared = new CGameTableDataPool();
    return g_shared;
}

void CGameTableDataPool::purgeShared() {
    if (g_shared) {
        CGameTableDataPool* p = g_shared;
        g_shared = nullptr;
        p->release();
    }
}

void CGameTableDataPool::SetLanguageProvider(std::function<int()> provider) {
    std::lock_guard<std::mutex> lock(providerMutex());
    languageProvider() = std::move(provider);
}

CGameTableDataPool::CGameTableDataPool(CGameTableManager* tables) : m_tables(tables) {}

CGameTableManager& CGameTableDataPool::tables() const {
    // Resolved at each use instead of being stored, so a pool without its own manager follows the
    // shared one even after that has been purged and created again.
    return m_tables ? *m_tables : *CGameTableManager::SharedManager();
}

// Meant to run once per pool: the string maps ignore repeated keys, but the skill and talk lists
// would receive each row a second time.
void CGameTableDataPool::Init() {
    InitStrMap(m_strDic, TABLE_STR);
    InitStrMap(m_cardStrDic, TABLE_CARD_STR);
    InitStrMap(m_storyStrDic, TABLE_STORY_STR);
    InitStrMap(m_promptIds, TABLE_PROMPT);
    InitStrMap(m_fontAliases, TABLE_STR_FONT);
    InitStrMap(m_textPicIds, TABLE_TEXT_PIC);
    InitCardSkill();
    InitTalk();
}

void CGameTableDataPool::Init_After() { InitItemCard(); }

void CGameTableDataPool::InitStrMap(std::map<std::string, int>& map, int tableId) {
    const LoadTable* t = tables().GetTableData(tableId);
    // Both types are checked up front because the loop reads the cells through .i and str()
    // without looking at their type again.
    if (!hasColumns(t, tableId, {{0, TAB_ELE_INT}, {1, TAB_ELE_STRING}})) return;
    for (int i = 0; i < t->GetRowCount(); ++i) {
        const TabEleData* row = t->GetFieldDataByLine(i);
        map.emplace(row[1].str(), row[0].i);  // the first row of a key wins
    }
}

void CGameTableDataPool::InitCardSkill() {
    const LoadTable* t = tables().GetTableData(TABLE_CARD_SKILL);
    // Column 0 is not needed. Column 1 is the card id that groups the rows, followed by the
    // skill's id, value and text.
    if (!hasColumns(t, TABLE_CARD_SKILL, {{1, TAB_ELE_INT}, {2, TAB_ELE_INT}, {3, TAB_ELE_INT}, {4, TAB_ELE_STRING}}))
        return;
    for (int i = 0; const TabEleData* row = t->GetFieldDataByLine(i); ++i)
        m_cardSkills[row[1].i].push_back({row[2].i, row[3].i, row[4].str()});
}

void CGameTableDataPool::InitTalk() {
    const LoadTable* t = tables().GetTableData(TABLE_TALK);
    if (!hasColumns(t, TABLE_TALK, {{0, TAB_ELE_INT}, {1, TAB_ELE_STRING}})) return;
    // Rows may share a key, so their ids are collected in line order instead of the first one
    // winning.
    for (int i = 0; const TabEleData* row = t->GetFieldDataByLine(i); ++i)
        m_talksByKey[row[1].str()].push_back(row[0].i);
}

void CGameTableDataPool::InitItemCard() {
    const LoadTable* t = tables().GetTableData(TABLE_ITEM_HERO);
    if (!hasColumns(t, TABLE_ITEM_HERO, {{0, TAB_ELE_INT}})) return;
    for (int i = 0; i < t->GetRowCount(); ++i) {
        int id = t->GetFieldDataByLine(i)[0].i;
        // Key and value are the same id, so the map acts as a membership test: GetItemIDByCardID
        // returns the card id itself when the table has that row, and -1 otherwise.
        m_itemIdByCardId.emplace(id, id);
    }
}

const TabEleData* CGameTableDataPool::dictionaryRow(const std::map<std::string, int>& dic, int tableId,
                                                    const char* key) const {
    // The key is converted to a std::string here, so callers must have ruled out null.
    auto found = dic.find(key);
    if (found == dic.end()) return nullptr;
    return tables().GetTableDataById(tableId, found->second);
}

const TabEleData* CGameTableDataPool::GetStrByDic(const char* key, const char** text, const char** text2) const {
    if (!key) return nullptr;
    int language = 0;
    {
        std::lock_guard<std::mutex> lock(providerMutex());
        // The provider runs with the mutex held. It must not call SetLanguageProvider or look up a
        // text itself, because std::mutex is not recursive and the thread would block on its own
        // lock.
        if (languageProvider()) language = languageProvider()();
    }
    if (language < 0 || language >= kLanguageCount) language = 0;

    int tableId = TABLE_STR;
    const TabEleData* row = dictionaryRow(m_strDic, TABLE_STR, key);
    // The assignment inside the call makes tableId follow the dictionary being searched, so a row
    // that is found is later checked against the columns of its own table.
    if (!row) row = dictionaryRow(m_cardStrDic, tableId = TABLE_CARD_STR, key);
    if (!row) row = dictionaryRow(m_storyStrDic, tableId = TABLE_STORY_STR, key);
    if (!row) return nullptr;

    // A dictionary with fewer language columns than the index reads as empty
    // text rather than past the end of its row.
    const LoadTable* t = tables().GetTableData(tableId);
    // Both branches give a pointer that outlives the lambda: one into the table, the other to a
    // string literal.
    auto column = [&](int c) { return t->GetColumnType(c) == TAB_ELE_STRING ? row[c].str() : ""; };
    // After the id and the key, each language has two adjacent text columns. Language 0 reads
    // columns 2 and 3, language 3 reads columns 8 and 9.
    if (text) *text = column(2 + 2 * language);
    if (text2) *text2 = column(3 + 2 * language);
    return row;
}

const char* CGameTableDataPool::GetStrByDic(const char* key) const {
    const char* text = nullptr;
    return GetStrByDic(key, &text, nullptr) ? text : nullptr;
}

std::string CGameTableDataPool::GetStrWithMarkByStr(const char* text) {
    std::string out;
    if (!text) return out;
    for (const char* p = text; *p; ++p) {
        // Looking at p[1] stays in bounds, since at the last character it is the terminating zero.
        // The extra step skips the "n"; a lone backslash is copied unchanged.
        if (p[0] == '\\' && p[1] == 'n') {
            out += '\n';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

std::string CGameTableDataPool::GetStrWithMarkByDic(const char* key) const {
    // An unknown key gives a null text, which becomes an empty string.
    return GetStrWithMarkByStr(GetStrByDic(key));
}

// Searches the "str" dictionary alone, so a key present only in "card_str" or "story_str" gives
// false although GetStrByDic finds it.
bool CGameTableDataPool::IsExistInStrTab(const char* key) const { return key && m_strDic.count(key) > 0; }

const TabEleData* CGameTableDataPool::GetFontByAlias(const char* alias) const {
    if (!alias) return nullptr;
    auto found = m_fontAliases.find(alias);
    return found == m_fontAliases.end() ? nullptr : tables().GetTableDataById(TABLE_STR_FONT, found->second);
}

int CGameTableDataPool::GetPromptDataIdByDic(const char* key) const {
    if (!key) return -1;
    auto found = m_promptIds.find(key);
    return found == m_promptIds.end() ? -1 : found->second;
}

int CGameTableDataPool::GetTextPicIdByDic(const char* key) const {
    if (!key) return -1;
    auto found = m_textPicIds.find(key);
    return found == m_textPicIds.end() ? -1 : found->second;
}

const std::vector<int>* CGameTableDataPool::GetTalkByKey(const char* key) const {
    if (!key) return nullptr;
    auto found = m_talksByKey.find(key);
    // Points at the pool's own vector, so it must not be used after the pool is gone.
    return found == m_talksByKey.end() ? nullptr : &found->second;
}

const CardSkillInfo* CGameTableDataPool::GetCardSkillInfo(int cardId, int skillId) const {
    auto found = m_cardSkills.find(cardId);
    if (found == m_cardSkills.end()) return nullptr;
    // A linear scan in table order; if a card lists the same skill twice, the first row is
    // returned.
    for (const CardSkillInfo& info : found->second)
        if (info.skillId == skillId) return &info;
    return nullptr;
}

int CGameTableDataPool::GetItemIDByCardID(int cardId) const {
    auto found = m_itemIdByCardId.find(cardId);
    return found == m_itemIdByCardId.end() ? -1 : found->second;
}
