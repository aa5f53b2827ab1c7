// A buff: one row of the buff table applied to one owner by one skill use.
// It carries one effect, decides from the battle's events when that effect
// is activated and deactivated, and ends by its template's rules. A buff
// whose skill affects stubs lives on a position stub and is handed to the
// card standing there. Buffs refer to objects by id only; the owner holds
// the buff.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "combat/skill_event.h"

namespace battle {

class combat;
class effect;
class object;
struct buff_template;

enum BUFF_TYPE : int { BUFF_TYPE_ORDINARY = 0, BUFF_TYPE_CIRCLE = 1, BUFF_TYPE_ONCE = 2 };

// The trigger bits of a buff (bit numbers of `trigger_flags`).
enum BUFF_TRIGGER : int {
    BUFF_TRIGGER_DAMAGE = 1,
    BUFF_TRIGGER_HIT_ON_OWNER = 2,
    BUFF_TRIGGER_HIT_BY_OWNER = 3,
    BUFF_TRIGGER_OTHER_HIT = 4,
    BUFF_TRIGGER_FRIEND_FRONT = 5,
    BUFF_TRIGGER_ENEMY_FRONT = 6,
    BUFF_TRIGGER_ENTER_STATE = 7,
    BUFF_TRIGGER_LEAVE_STATE = 8,
    BUFF_TRIGGER_INHIBIT = 9,
    BUFF_TRIGGER_OWNER_DEATH = 10,
    BUFF_TRIGGER_OTHER_DEATH = 11,
    BUFF_TRIGGER_OWN_CMD_SKILL = 12,
    BUFF_TRIGGER_ENEMY_CMD_SKILL = 13,
    BUFF_TRIGGER_CARD_SKILL = 14,
};

enum BUFF_ACTION : int {
    BUFF_ACTION_ACTIVATE = 0,
    BUFF_ACTION_DEACTIVATE = 1,
    BUFF_ACTION_ATTACH = 2,
    BUFF_ACTION_DETACH = 3
};

// One effect parameter: whether it was given, and its value.
struct effect_param_pair {
    bool set = false;
    int32_t value = 0;
};

class buff;
using buff_ptr = std::shared_ptr<buff>;

class buff {
public:
    // A buff without template or effect; every buff gets the next serial.
    buff();
    explicit buff(int32_t id);
    virtual ~buff();
    buff(const buff&) = delete;
    buff& operator=(const buff&) = delete;

    // A new buff of a buff-table row with its effect; null when the row or
    // its effect kind is unknown.
    static buff_ptr create(int32_t buff_id);
    bool init();

    // Called when the buff joins / leaves its owner's attached list.
    virtual void on_attach(object* owner);
    virtual void on_detach(object* owner);
    // Whether `target` is a target of this buff's skill (with the check, the
    // user must also stand on a use position of the skill).
    virtual bool test_target(object* target, bool user_pos_check);
    // Back to a fresh, never activated buff (a stub hands it on).
    virtual void reset();
    // Ends the buff once; a deactivation is queued when one is owed.
    virtual void term(object* owner, int queue_id, int run_group);
    virtual void on_event(object* owner, const skill_event& e);
    virtual bool activate(object* owner);
    virtual bool deactivate(object* owner);
    // The move handler alone (a card moved to the graveyard).
    virtual void on_event_move(object* owner, const skill_event& e);
    bool test_activate(object* owner);

    // Effect parameters.
    void set_effect_param(int index, int32_t value);
    void set_effect_param_array(const std::array<effect_param_pair, 5>& params);
    int32_t get_effect_param(int index) const;
    void get_effect_param_list(int32_t out[5]) const;
    void set_effect_param_by_user(object& user);
    int get_active_type() const;
    bool is_circle_buff() const;
    static bool test_valid_element_contain(const std::vector<int32_t>& list, int32_t value);

    // Records an action (BUFF_ACTION_*) of this buff on its owner; returns the tag.
    uint32_t record(object* owner, int action);
    void record_dead(object* owner);

    combat* battle = nullptr;
    const buff_template* tpl = nullptr;
    std::shared_ptr<effect> eff;
    uint32_t serial = 0;  // names the buff in queue entries; never 0
    int32_t trigger_flags = 0;
    int32_t buff_id = 0;
    int32_t skill_id = 0;  // the skill that made the buff
    int32_t user_id = 0;
    int32_t owner_id = -1;
    int32_t owner_area = -1;  // the owner's area when the buff was added
    int32_t stub_id = 0;      // the stub the buff came from, 0 none
    uint32_t record_tag = 0;
    skill_run_id run_id;  // of the use that made it
    int type = BUFF_TYPE_ORDINARY;
    int order = 0;  // order number among buffs waiting to be added
    bool hostile = false;
    bool taken = false;  // a stub's buff handed to an object
    bool never_return = false;
    bool removed_by_stub = false;
    bool heavy = false;       // made by a heavy hit
    bool cmd_target = false;  // made by a normal attack on a commander

    bool is_terminated() const { return m_terminated; }
    bool is_term_pending() const { return m_term_pending; }
    bool is_exhausted() const { return m_exhausted; }
    bool is_active() const { return m_active; }
    bool ever_activated() const { return m_activations > 0; }
    bool is_activating() const { return m_activating; }
    bool is_attached() const { return m_attached; }
    int activation_count() const { return m_activations; }
    int deactivation_count() const { return m_deactivations; }
    int round_end_count() const { return m_round_ends; }
    // Activations not yet undone.
    int active_count() const { return m_activations > m_deactivations ? m_activations - m_deactivations : 0; }

    static uint32_t next_serial();

protected:
    combat* owner_battle(object* owner) const;
    void queue_activation(object* owner, int queue_id, int run_group, int bit);
    void set_bit(int bit) { trigger_flags |= 1 << bit; }
    bool has_bit(int bit) const { return (trigger_flags >> bit) & 1; }
    bool trigger_rule() const;
    bool skill_has_target_positions() const;
    bool in_target_positions(int pos) const;

    std::array<effect_param_pair, 5> m_params{};
    int m_round_ends = 0;
    int m_activations = 0;
    int m_deactivations = 0;
    bool m_active = false;
    bool m_exhausted = false;
    bool m_activating = false;
    bool m_terminated = false;
    bool m_term_pending = false;
    bool m_attached = false;
};

}  // namespace battle
