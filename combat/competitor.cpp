/*
 * Resets a participant record to an empty one with 30 hp and 10 sp. The constructor runs it too,
 * so these values override the defaults in the header.
 */
#include "combat/competitor.h"

namespace battle {

void competitor::clear() {
    player_id = 0;
    computer = false;
    npc_id = -1;
    camp = -1;
    name.clear();
    level = 0;
    value2 = 0;
    value3 = 0;
    skin1 = skin_server = skin2 = 0;
    hp = 30;
    maxhp = 30;
    sp = 10;
    maxsp = 10;
    pool_object_ids.clear();
    cmd_skill_ids.clear();
    cmd_skill_levels.clear();
    pool_card_ids.clear();
    hand_card_ids.clear();
    grave_card_ids.clear();
    field_card_ids.fill(0);
}

}  // namespace battle
