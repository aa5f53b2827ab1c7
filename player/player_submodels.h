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
    std::int32_t nId = -1;
    std::int32_t nState = 0;  // 1: can be completed
    std::int32_t nGetTime = 0;
    std::int32_t nCompleteTimes = 0;
    std::int32_t nNeedCompleteTimes = 0;
    std::int32_t nNewFlag = 0;
};
struct AwardData {
    std::vector<std::int32_t> items;
    void Reset() { items.clear(); }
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
    std::int32_t values[4] = {0, 0, 0, 0};
};
// One activity of a group: its id and three values, -1 when not sent.
struct sActivity {
    std::int32_t id = -1;
    std::int32_t values[3] = {-1, -1, -1};
};
struct sMatchBaseInfo {
    std::int32_t matchId = -1;
};
struct sMatchInfoEachRound {
    std::int32_t round = -1;
};
