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

// The copies of one enemy slot of a stage, one entry per star level 1 to 3.
struct sCopyEnemy {
    struct Entry {
        std::int32_t copyId = 0;
        std::int8_t passed = 0;
    };
    Entry entries[3];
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
    std::int32_t id = -1;
};
// The rewards of the last battle or sweep.
struct AwardData {
    std::int32_t base[4] = {0, 0, 0, 0};
    std::int32_t keys[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t counts[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t number = 0;
    void Clear() { *this = AwardData(); }
};
struct FriendData {
    std::int64_t id = 0;
};
struct FriendMessage {
    std::int64_t from = 0;
};
struct sMailData {
    std::int64_t id = 0;
};
struct sSigninInfo {
    std::vector<std::int32_t> days;
    void Reset() { days.clear(); }
};
struct sShopGoodsInfo {
    std::vector<std::int32_t> goods;
    void Reset() { goods.clear(); }
};
struct CPVPRank {
    std::map<int, std::vector<std::int64_t>> pages[2];
    void Reset() {
        pages[0].clear();
        pages[1].clear();
    }
};
struct CArenaHall {
    std::vector<std::int32_t> cards;
    void Reset() { cards.clear(); }
};
struct CBullHall {
    std::vector<std::int32_t> cards;
    void Reset() { cards.clear(); }
};
struct sChampionShip {
    std::int32_t stars[7] = {-1, -1, -1, -1, -1, -1, -1};
    void Reset() {
        for (auto& s : stars) s = -1;
    }
};
struct sDailyInfo {
    std::int32_t id = -1;
};
struct sActivity {
    std::int32_t id = -1;
};
struct sMatchBaseInfo {
    std::int32_t matchId = -1;
};
struct sMatchInfoEachRound {
    std::int32_t round = -1;
};
