// Templates: one plain record per row of the combat data tables. The store
// (`skill_manager`) builds them once; every rule looks rows up by id and
// never reads a table itself. Fields are in the order the rules know them;
// the comment on each names its column.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace battle {

class condition;

// Table 8 "roundconfig", filed by configuration id (col 1) and round (col 2).
struct round_config_template {
    int32_t round = 0;             // 2: the first round the row applies to
    int32_t sp_recovery = 0;       // 3
    int32_t deploy_number = 0;     // 4
    int32_t deal_number = 0;       // 5
    int32_t leadership_limit = 0;  // 6
};

// Table 9 "buff".
struct buff_template {
    int32_t id = 0;                         // 0
    std::string name;                       // 1
    int32_t effect_kind = 0;                // 3
    std::array<int32_t, 5> params{};        // 4-8: default effect parameters
    int32_t role = 0;                       // 2: 1 attacker, 2 defender
    int32_t priority = 0;                   // 9
    int32_t max_activations = 0;            // 12: 0 or less unlimited
    int32_t activate_without_trigger = 0;   // 13
    int32_t react_to_damage = 0;            // 14, trigger bit 1
    std::vector<int32_t> own_cmd_skills;    // 15, 0 dropped, bit 12
    std::vector<int32_t> enemy_cmd_skills;  // 16, 0 dropped, bit 13
    std::vector<int32_t> card_skills;       // 17, 0 dropped, bit 14
    int32_t hit_on_owner = 0;               // 18, bit 2
    int32_t hit_by_owner = 0;               // 19, bit 3
    int32_t other_hit = 0;                  // 20, bit 4
    int32_t friend_moves_front = 0;         // 24, bit 5
    int32_t enemy_moves_front = 0;          // 25, bit 6
    int32_t activation_state = 0;           // 26, bit 7
    int32_t leave_state = 0;                // 27, bit 8
    int32_t inhibit = 0;                    // 21, bit 9
    int32_t owner_death = 0;                // 22, bit 10
    int32_t other_death = 0;                // 23, bit 11
    int32_t one_shot = 0;                   // 28
    int32_t end_state = 0;                  // 32
    int32_t end_owner_leaves_field = 0;     // 29
    int32_t end_user_leaves_front = 0;      // 30
    int32_t end_user_leaves_back = 0;       // 31
    int32_t end_on_damage = 0;              // 34
    int32_t duration_round_ends = 0;        // 35
};

// Table 10 "skill".
struct skill_template {
    int32_t id = 0;                                           // 0
    std::string name;                                         // 1
    int32_t active = 0;                                       // 2
    int32_t trigger_state = 0;                                // 3
    int32_t skill_class = 0;                                  // 18: 99 the computer's fixed targets apply
    int32_t group = 0;                                        // 19
    int32_t sp_cost = 0;                                      // 21
    int32_t hp_cost = 0;                                      // 22
    int32_t level = 0;                                        // 23
    std::string user_condition;                               // 29
    std::vector<int32_t> ai_target_rows;                      // 30, -1 dropped
    std::vector<int32_t> use_positions;                       // 25, -1 dropped
    std::vector<int32_t> owner_leave_positions;               // 26, -1 dropped
    int32_t end_user_leaves_back = 0;                         // 27
    int32_t end_user_leaves_front = 0;                        // 28
    std::vector<int32_t> friend_buffs;                        // 4, 0 and -1 dropped
    std::array<int32_t, 3> friend_target_rows{};              // 8, 9, 10
    std::array<std::vector<std::string>, 3> friend_formulas;  // 5, 6, 7
    std::vector<int32_t> enemy_buffs;                         // 11, 0 and -1 dropped
    std::array<int32_t, 3> enemy_target_rows{};               // 15, 16, 17
    std::array<std::vector<std::string>, 3> enemy_formulas;   // 12, 13, 14
    int32_t hit_rate = 0;                                     // 24: per cent
    int32_t manual_select_count = 0;                          // 31
};

// Table 11 "card". Its lists drop nothing.
struct card_template {
    static constexpr int GROUP_NUM = 11;

    int32_t id = 0;          // 0
    std::string name;        // 1
    int32_t rarity = 0;      // 4
    int32_t race = 0;        // 5
    int32_t cardcamp = 0;    // 6
    int32_t corename = 0;    // 7
    int32_t leadership = 0;  // 8
    int32_t attack = 0;      // 9
    int32_t maxhp = 0;       // 10
    int32_t dodge = 0;       // no column: always 0
    int32_t outside = 0;     // 3: 1 goes outside instead of graveyard/hand
    // Skill lists by group 1 to 11 (index group - 1), read from column 11 + group.
    std::array<std::vector<int32_t>, GROUP_NUM> skills;
    std::vector<int32_t> deploy_positions;  // 11
    std::vector<int32_t> ai_deploy_rows;    // 26
    int32_t strength = 0;                   // 24
    int32_t skillvalue = 0;                 // 25
    std::array<std::string, 11> texts;      // 27, -, 28, 30, 31, 32, 33, 34, -, 35, -
    uint8_t blink = 0;                      // 23: low 8 bits

    const std::vector<int32_t>& group(int g) const { return skills[g - 1]; }
};

// Table 20 "skilltarget".
struct skilltarget_template {
    int32_t id = 0;                          // 0
    int32_t affects_stubs = 0;               // 1: 0 ordinary, 1 circle, 2 once
    std::vector<int32_t> friend_positions;   // 2, -1 dropped
    std::vector<int32_t> friend_directions;  // 3, 0 and -1 dropped
    std::vector<int32_t> enemy_directions;   // 6, 0 and -1 dropped
    std::vector<int32_t> enemy_positions;    // 5, -1 dropped
    int32_t enemy_cmd_fallback = 0;          // 7
    int32_t include_self = 0;                // 4
    int32_t exclude_self = 0;                // 19
    int32_t enemy_peer_front = 0;            // 8
    int32_t enemy_peer_back = 0;             // 9
    int32_t neighbours = 0;                  // 10
    int32_t random_keep_friend = 0;          // 11
    int32_t random_keep_enemy = 0;           // 12
    std::vector<int32_t> allowed_races;      // 13
    std::vector<int32_t> barred_races;       // 14
    std::vector<int32_t> allowed_corenames;  // 15
    std::vector<int32_t> barred_corenames;   // 16
    std::vector<int32_t> allowed_cardcamps;  // 17
    std::vector<int32_t> barred_cardcamps;   // 18
    std::string pick_lowest_by;              // 21
    std::string pick_highest_by;             // 22
    std::string target_condition;            // 20
};

// Table 12 "select".
struct select_template {
    int32_t id = 0;                     // 0
    int8_t source_area = 0;             // 1
    int8_t source_pos = 0;              // 2
    int8_t source_relpos = 0;           // 3
    std::vector<int32_t> corenames;     // 4, 0 and -1 dropped
    std::vector<int32_t> races;         // 5
    std::vector<int32_t> cardcamps;     // 6
    std::vector<int32_t> cardids;       // 7
    std::shared_ptr<condition> filter;  // 8: a comparison, or none
    int8_t dest_area = 0;               // 9
    int8_t dest_pos = 0;                // 10
    int8_t dest_direction = 0;          // 11
    int8_t any_front = 0;               // 12
    int8_t any_back = 0;                // 13
    int32_t count = 0;                  // 14
    int32_t current_index = 0;          // no column; the select effect's pick in progress
};

// Table 13 "aitarget".
struct aitarget_template {
    int32_t id = 0;                          // 0
    int32_t not_immune = 0;                  // 5
    int32_t relation = 0;                    // 1
    int32_t object_type = 0;                 // 2
    int32_t front_pos_empty = 0;             // 6
    int32_t back_pos_occupied = 0;           // 7
    int32_t peer_pos_empty = 0;              // 8
    int32_t random_keep = 0;                 // 13
    std::string pick_highest_by;             // 14
    std::string target_condition;            // 3
    std::vector<int32_t> allowed_groups;     // 9, 0 and -1 dropped
    std::vector<int32_t> barred_groups;      // 10
    std::vector<int32_t> allowed_skill_ids;  // 11
    std::vector<int32_t> barred_skill_ids;   // 12
};

// Table 14 "aideploy".
struct aideploy_template {
    int32_t id = 0;                      // 0
    int32_t any_free = 0;                // 1
    int32_t front_topmost = 0;           // 2
    int32_t front_bottommost = 0;        // 3
    int32_t back_topmost = 0;            // 4
    int32_t back_bottommost = 0;         // 5
    int32_t free_column_front = 0;       // 6
    int32_t front_of_occupied_back = 0;  // 7
    int32_t enemy_select = 0;            // 8
    int32_t enemy_placement = 0;         // 9
    int32_t friend_select = 0;           // 10
    int32_t friend_line = 0;             // 11
};

// Table 15 "targetselect".
struct targetselect_template {
    int32_t id = 0;                      // 0
    std::string condition;               // 1
    std::vector<int32_t> allowed_camps;  // 2, 0 and -1 dropped
    std::vector<int32_t> barred_camps;   // 3
    std::vector<int32_t> barred_races;   // 4
    std::vector<int32_t> allowed_races;  // 5
    int32_t allowed_skill_id = 0;        // 6
    int32_t barred_skill_id = 0;         // 7
    int32_t allowed_skill_group = 0;     // 8
    int32_t barred_skill_group = 0;      // 9
    int32_t stubs_match = 0;             // 10
};

// Table 19 "countcard", filed by the name in column 1.
struct count_card_template {
    bool other_camp = false;  // 2: above 0
    int32_t area = 0;         // 3
    int32_t corename = 0;     // 4: negative matches every card
    int32_t race = 0;         // 5
    int32_t cardcamp = 0;     // 6
    int32_t rarity = 0;       // 7
};

}  // namespace battle
