// A camp's tally of one battle: enemy cards killed (by current card id),
// command skills used, and the damage its enemy's commander took. Counts
// are 16-bit and wrap. `combat::fill_record` turns it into the record the
// copy-stop request reports (XNetProto::Combat_Record): at most 100 kill
// entries and 3 skill entries, lowest ids first.
#pragma once

#include <cstdint>
#include <map>

namespace battle {

struct combat_record {
    void on_kill_hero_card(int32_t card_id) { ++kills[card_id]; }
    void on_use_cmd_skill(int32_t skill_id) { ++skill_uses[skill_id]; }
    void on_combat_end(int dealt) { damage = static_cast<uint16_t>(dealt); }

    std::map<int32_t, uint16_t> kills;
    std::map<int32_t, uint16_t> skill_uses;
    uint16_t damage = 0;
};

}  // namespace battle
