// The feature slices of the player model that the dungeon, task, friend,
// mail, shop, sign-in, ranking, arena, draft, championship, match, activity
// and dialogue replies fill. Each slice has its reset here, so the player
// model clears or keeps it as a whole; the slices grow their fields with the
// features that fill them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "player/player_card_data.h"

// The copies of one enemy slot of a stage, one entry per star level 1 to 3.
struct sCopyEnemy {
    struct Entry {
        std::int32_t copyId = 0;
        std::int8_t passed = 0;
    };
    Entry entries[3];
    // 0 when the slot is made; nothing changes it.
    std::int32_t number = 0;
};
// One stage record: the stage list is addressed by stage id as position, and
// a copy type's enemy slot is slot (type mod 7).
struct sCopyStage {
    std::int32_t stageId = -1;
    std::int8_t cleared = 0;
    std::vector<sCopyEnemy> enemies;
};
struct CCopyObj {
    std::int32_t id = -1;
    std::int32_t joinCount = 0;
    std::int32_t passed = 1;
    std::int32_t resetCount = 0;
};
// The copies of a stage by star level; star level 3 is not listed.
struct CCopyStage {
    std::int32_t id = -1;
    std::vector<std::int32_t> star1;
    std::vector<std::int32_t> star2;

    const std::vector<std::int32_t>* Star(int level) const {
        return level == 1 ? &star1 : level == 2 ? &star2 : nullptr;
    }
    // A level is passed when it lists copies and every one is passed; an
    // empty level is not passed.
    bool IsStarPassed(int level, const std::map<int, CCopyObj>& passed) const {
        const std::vector<std::int32_t>* list = Star(level);
        if (!list || list->empty()) return false;
        for (std::int32_t id : *list)
            if (!passed.count(id)) return false;
        return true;
    }
};
struct sTaskInfoList {
    std::int32_t nId = -1;
    std::int32_t nState = 0;  // 1: can be completed
    std::int32_t nGetTime = 0;
    std::int32_t nCompleteTimes = 0;
    std::int32_t nNeedCompleteTimes = 0;
    std::int32_t nNewFlag = 0;
};
// The rewards of the last battle or sweep.
struct AwardData {
    std::int32_t base[4] = {0, 0, 0, 0};
    std::int32_t keys[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t counts[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t number = 0;
    void Clear() { *this = AwardData(); }
};
// One friend: values 1 to 6 are the list item's info_1, info_2, info_4,
// flag_1, flag_2 (sign-extended) and info_3.
struct FriendData {
    std::int64_t id = 0;
    std::string name;
    std::int32_t values[6] = {0, 0, 0, 0, 0, 0};
};
// One invitation received: the inviting player and its name.
struct FriendMessage {
    std::int64_t id = 0;
    std::string text1;
    std::string text2;
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
};
struct sEmailCommonData {
    std::int32_t number1 = 0;
    std::int32_t number2 = 0;
    std::int32_t unread = 1;
    std::int32_t spare = -1;
    std::string text2;
    std::string content;
    std::int32_t affix6 = 0;
    void Reset() { *this = sEmailCommonData(); }
};
struct sAffixData {
    std::int32_t values[5] = {0, 0, 0, 0, 0};
    std::vector<sCardInfo> items;
};
struct sMailData {
    std::int64_t refId = -1;
    std::string text1;
    sEmailCommonData common;
    sAffixData affix;
};
struct sSigninInfo {
    std::int32_t value1 = 0;
    std::int32_t signedToday = 0;  // 1 once signed today
    std::int32_t value2 = 0;
    void Reset() { *this = sSigninInfo(); }
};
// One goods entry: a row id of the shop table, and its extra value or the
// buy count.
struct sSellItem {
    std::int32_t id = 0;
    std::int32_t value = 0;
};
struct sShopGoodsInfo {
    std::int32_t value1 = 0;
    std::int32_t value2 = 0;
    std::vector<sSellItem> goods;
    void Reset() {
        value1 = value2 = 0;
        goods.clear();
    }
};
// One ranked player.
struct CRankData {
    std::int32_t values[6] = {0, 0, 0, 0, 0, 0};
    bool flag = false;
    std::int64_t id = 0;
    std::string name;
};
// The ranking pages: the score ranking (filled by the ladder replies) and
// the win ranking (kept for the scripts), each by page.
class CPVPRank {
public:
    using Page = std::vector<CRankData>;
    std::int32_t ownScore[7] = {0, 0, 0, 0, 0, 0, 0};
    std::int32_t ownWin[2] = {0, 0};

    const Page* GetRankScorePage(int page) const { return pageOf(m_score, page); }
    const Page* GetRankWinPage(int page) const { return pageOf(m_win, page); }
    const CRankData* GetRankScoreData(int page, int index) const { return dataOf(m_score, page, index); }
    const CRankData* GetRankWinData(int page, int index) const { return dataOf(m_win, page, index); }
    const CRankData* GetRankScoreDataByID(std::int64_t id) const { return byId(m_score, id); }
    const CRankData* GetRankWinDataByID(std::int64_t id) const { return byId(m_win, id); }
    void ClearRankScoreInPage(int page) { clearPage(m_score, page); }
    void ClearRankWinInPage(int page) { clearPage(m_win, page); }
    void AddRankScoreToPage(int page, const CRankData& d) { m_score[page].push_back(d); }
    void AddRankWinToPage(int page, const CRankData& d) { m_win[page].push_back(d); }
    void Reset() {
        m_score.clear();
        m_win.clear();
    }

private:
    using Pages = std::map<int, Page>;
    static const Page* pageOf(const Pages& p, int page) {
        auto it = p.find(page);
        return it == p.end() ? nullptr : &it->second;
    }
    static const CRankData* dataOf(const Pages& p, int page, int index) {
        const Page* list = pageOf(p, page);
        if (!list || index < 0 || index >= static_cast<int>(list->size())) return nullptr;
        return &(*list)[index];
    }
    static const CRankData* byId(const Pages& p, std::int64_t id) {
        for (const auto& page : p)
            for (const CRankData& d : page.second)
                if (d.id == id) return &d;
        return nullptr;
    }
    static void clearPage(Pages& p, int page) {
        auto it = p.find(page);
        if (it != p.end()) it->second.clear();
    }
    Pages m_score;
    Pages m_win;
};
// The current arena run.
struct CArenaHall {
    std::vector<std::int32_t> selectedCards;
    std::int32_t selectedSkills[3] = {-1, -1, -1};
    std::int32_t offeredCards[5] = {-1, -1, -1, -1, -1};
    std::int32_t state = 0;
    bool pickingDone = false;
    std::int32_t m_nWinCount = 0;
    std::int32_t m_nLoseCount = 0;
    // The counts stay.
    void ResetArenaHall() {
        const int wins = m_nWinCount, losses = m_nLoseCount;
        *this = CArenaHall();
        m_nWinCount = wins;
        m_nLoseCount = losses;
    }
    void Reset() { ResetArenaHall(); }
};
// The draft hall: kept by the scripts.
struct CBullHall {
    std::vector<std::int32_t> myCards;
    std::vector<std::int32_t> bossCards;
    std::int32_t baseValues[4] = {0, 0, 0, 0};
    std::int32_t mySkills[3] = {-1, -1, -1};
    std::vector<std::int32_t> pools[3];
    bool poolFlags[10] = {};
    std::int32_t poolValues[10] = {};
    std::int32_t turn = 0;
    std::int32_t step = 0;
    bool baseFlag = false;
    bool secondFlag = true;
    // The step stays.
    void ResetBullHall() {
        const int held = step;
        *this = CBullHall();
        step = held;
    }
    void Reset() { ResetBullHall(); }
    bool IsTurnEnd() const { return turn >= 2 && myCards.size() == 15 && bossCards.size() == 15; }
    void TryToNextTurn() {
        const std::size_t n = bossCards.size();
        turn = n < 6 ? 0 : (n <= 10 ? 1 : 2);
    }
    int GetCurTurnCard(unsigned position) const {
        if (turn < 0 || turn > 2 || position > 9 || position >= pools[turn].size()) return -1;
        return pools[turn][position];
    }
    // The step is the number of leading step sizes whose running sum first
    // exceeds 10 - n; 1 when none does.
    void RebuildData(int n) {
        static const int sizes[] = {1, 2, 2, 2, 2, 1};
        int sum = 0;
        step = 1;
        for (int k = 0; k < 6; ++k) {
            sum += sizes[k];
            if (sum > 10 - n) {
                step = k + 1;
                return;
            }
        }
    }
};
// One star level: value_1, value_5, value_3, value_4, value_6, value_7 of
// its entry.
struct sChampionStar {
    std::int32_t values[6] = {0, 0, -1, 0, 0, 0};
};
struct sChampionShip {
    std::int32_t base1 = 0;
    std::int32_t base2 = 0;
    sChampionStar stars[7];
    void Reset() { *this = sChampionShip(); }
};
struct sDailyInfo {
    std::int32_t id = -1;
    std::int32_t values[4] = {0, 0, 0, 0};
};
// One activity of a group: its id and three values, -1 when not sent.
struct sActivity {
    std::int32_t id = -1;
    std::int32_t values[3] = {-1, -1, -1};
};
struct sMatchBaseInfo {
    std::int32_t matchType = 0;
    std::int32_t valueA = 0;
    std::int32_t valueC = 0;
    std::int32_t valueD = 0;
    std::int64_t valueE = 0;
    std::int32_t valueF = 0;
    std::int32_t valueG = 0;
    std::int32_t valueB = 0;
};
struct sMatchPlayerInfo {
    std::string name;
    std::int32_t value = 0;
    std::int64_t id = 0;
    bool isPlayer = false;
    bool marked = false;
};
// One pairing of a round.
struct sMatchInfoEachRound {
    sMatchPlayerInfo side1;
    sMatchPlayerInfo side2;
};
