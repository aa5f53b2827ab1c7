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

struct sCopyEnemy {
    std::int32_t id = -1;
};
struct sCopyStage {
    std::int32_t stageId = -1;
    std::vector<sCopyEnemy> enemies;
};
struct CCopyStage {
    std::int32_t id = -1;
};
struct CCopyObj {
    std::int32_t id = -1;
};
struct sTaskInfoList {
    std::int32_t id = -1;
};
struct AwardData {
    std::vector<std::int32_t> items;
    void Reset() { items.clear(); }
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
