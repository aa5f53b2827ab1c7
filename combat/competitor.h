// One camp's participant record: who plays it, its commander's start
// values, its command skills and the cards it brings, filled by the
// message handlers or the local copy set-up before the battle begins.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace battle {

struct competitor {
    competitor() { clear(); }
    void clear();

    int64_t player_id = 0;  // -1 for the computer in a local battle
    bool computer = false;
    int32_t npc_id = -1;
    int8_t camp = -1;
    std::string name;
    int32_t level = 0;
    int32_t value2 = 0;  // the player's attribute 3, or the server's value
    int32_t skin1 = 0;
    int32_t skin_server = 0;
    int32_t skin2 = 0;
    uint16_t hp = 30;
    uint16_t maxhp = 30;
    uint16_t sp = 10;
    uint16_t maxsp = 10;
    int32_t value3 = 0;
    std::vector<int32_t> pool_object_ids;  // server-given ids of the pool cards
    std::vector<int32_t> cmd_skill_ids;
    std::vector<int32_t> cmd_skill_levels;
    std::vector<int32_t> pool_card_ids;
    std::vector<int32_t> hand_card_ids;
    std::vector<int32_t> grave_card_ids;
    std::array<int32_t, 7> field_card_ids{};  // by position; 0 empty, 0 unused
};

}  // namespace battle
