// One use of a skill by one user: it checks whether the user may use it,
// searches its targets per buff, pays its costs, records itself, rolls the
// hit once for the whole use and creates one buff per buff and target. The
// agent makes one for every queued skill entry; scripts and buffs make
// probes (no parameter rows) to ask where a skill would reach.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "combat/searcher.h"
#include "combat/skill_agent.h"
#include "combat/skill_event.h"

namespace battle {

class combat;
class object;
struct skill_template;

enum HIT_RESULT : int {
    HIT_OK = 0,
    HIT_MISS = 1,
    HIT_IMMUNE = 2,
    HIT_REBOUND = 3,
    HIT_REJECT = 4,
    HIT_DODGE = 5,
    HIT_HEAVY_ATTACK = 6,
    HIT_PLUS_ATTACK = 7,
};

enum : int { SKILL_ID_RANGE_ATTACK = 2 };

using effect_param_row = std::array<effect_param_pair, 5>;
using effect_param_rows = std::vector<effect_param_row>;

class skill;
using skill_ptr = std::shared_ptr<skill>;

class skill {
public:
    static skill_ptr create(combat* battle, int32_t skill_id, int32_t user_id, int32_t target_id,
                            const effect_param_rows& friend_rows, const effect_param_rows& enemy_rows);
    // A probe: no parameter rows.
    static skill_ptr create(combat* battle, int32_t skill_id, int32_t user_id, int32_t target_id);
    // A skill for a queued entry: its rows, group, order and trigger flags.
    static skill_ptr create(combat* battle, const skill_q_entry& entry);

    bool init();
    void term() {}
    void clear();

    static bool is_normal_attack_skill(int32_t id) { return id == 1 || id == SKILL_ID_RANGE_ATTACK; }

    int32_t id() const { return m_id; }
    uint32_t tag() const { return m_tag; }
    const skill_template* tpl() const { return m_tpl; }
    combat* battle() const { return m_battle; }
    object* user() const { return m_user; }
    int32_t user_id() const { return m_user_id; }
    object* main_target() const { return m_main_target; }
    int32_t get_main_target_id() const;
    const skill_run_id& run_id() const { return m_run_id; }
    int group() const { return m_group; }
    void set_group(int g) { m_group = g; }
    int32_t order() const { return m_order; }
    void set_order(int32_t o) { m_order = o; }
    int32_t trigger_flags() const { return m_trigger_flags; }
    void set_trigger_flags(int32_t f) { m_trigger_flags = f; }
    bool taunted() const { return m_taunted; }
    void set_taunted(bool on) { m_taunted = on; }

    // ---- targets ----
    bool target_friend_empty() const;
    bool target_enemy_empty() const;
    bool has_target() const;
    bool has_target(const object* o) const;
    skillTargetSet* get_target_friend(int32_t buff_id);
    skillTargetSet* get_target_enemy(int32_t buff_id);
    void get_target(object_set& out) const;
    const target_set_list& friend_sets() const { return m_friend_sets; }
    const target_set_list& enemy_sets() const { return m_enemy_sets; }
    target_set_list& friend_sets() { return m_friend_sets; }
    target_set_list& enemy_sets() { return m_enemy_sets; }
    bool add_target(object* o, int32_t buff_id);
    bool clear_target_friend();
    bool clear_target_enemy();

    // ---- buffs and parameters ----
    int get_buff_friend_index(int32_t buff_id) const;
    int get_buff_enemy_index(int32_t buff_id) const;
    bool get_buff_param(effect_param_pair& pair, const std::string& formula) const;
    bool get_buff_friend_param(int row, effect_param_row& out) const;
    bool get_buff_enemy_param(int row, effect_param_row& out) const;
    // The affects-stubs column of the buff's target row; 0 when missing.
    static int32_t get_affect_stub(int32_t skill_id, int32_t buff_id, bool enemy);

    // ---- probes and conditions ----
    bool test_auto_select_target() const;
    bool test_select_target(int32_t object_id);
    void get_selectable_target_pos(int friend_pos[7], int enemy_pos[7]);
    bool test_use_condition() const;
    bool test_user_pos_condition() const;
    bool test_user_flag_condition() const;

    // ---- the use ----
    int consume_sp();
    int consume_hp();
    void record_use(int32_t fill, int sp, int hp, const skill_run_id& run_id);
    void hit_target();
    bool search_target();
    // The computer's narrowing of the targets (a commander the computer
    // plays): its computer-target rows pick, and only the first n of all
    // picked objects, by id, are kept.
    bool search_ai_target();
    void search_target_enemy_cmd();
    void search_target_neighbour();
    bool run(const skill_run_id& run_id);

private:
    bool hit_target(object* target, int32_t buff_id, int buff_index, int hit_roll, int dodge_roll, int heavy_roll);
    bool run_searcher();
    int32_t target_row(int index, bool enemy) const;

    int32_t m_id = 0;
    uint32_t m_tag = 0;
    bool m_found = false;
    skill_run_id m_run_id;
    const skill_template* m_tpl = nullptr;
    combat* m_battle = nullptr;
    effect_param_rows m_friend_rows;
    effect_param_rows m_enemy_rows;
    object* m_user = nullptr;
    int32_t m_user_id = 0;
    object* m_main_target = nullptr;
    target_set_list m_friend_sets;
    target_set_list m_enemy_sets;
    bool m_taunted = false;
    int32_t m_trigger_flags = 0;
    int m_group = 101;
    int32_t m_order = 0;
};

// Makes a skill a user's current skill for the life of the scope; the
// previous one (normally none) comes back afterwards.
class current_skill_scope {
public:
    current_skill_scope(object* user, skill* s);
    ~current_skill_scope();
    current_skill_scope(const current_skill_scope&) = delete;
    current_skill_scope& operator=(const current_skill_scope&) = delete;

private:
    object* m_user;
    skill* m_previous;
};

}  // namespace battle
