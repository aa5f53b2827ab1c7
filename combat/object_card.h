// A card in a battle, bound to its row of the card table. It owns the card's
// skills by trigger group (1 born ... 11 die), fires them from the state
// hooks and from its moves, and trades position buffs with the stubs.
#pragma once

#include "combat/object.h"
#include "combat/templates.h"

namespace battle {

// Input for object_card::test_use_skill(). The id is looked up in the leave and die groups, and
// the flags can let a card act without hp.
struct use_skill_info {
    int32_t skill_id = 0;
    int32_t flags = 0;
};

class object_card final : public object {
public:
    // die() moves the state from alive to died, and on_move() sets it to moved when the card
    // reaches the graveyard, or when a dead card goes outside. A successful init() returns it to
    // alive.
    enum GRAVE_STATE : int { GRAVE_ALIVE = 0, GRAVE_DIED = 1, GRAVE_MOVED = 2 };

    explicit object_card(int32_t card_id);
    // Null when the card id has no template.
    static object_card* create(int32_t card_id);

    int object_type() const override { return OBJECT_TYPE_CARD; }
    bool is_card() const override { return true; }
    bool init() override;
    void term() override {}
    void die() override;

    bool enter_state_begin() override;
    bool enter_state_roundbegin() override;
    bool enter_state_roundsupport() override;
    bool on_state_roundenter() override;
    bool enter_state_roundfight() override;
    bool on_state_roundfight() override;
    bool enter_state_roundend() override;

    void on_move() override;
    bool transformation(int card_id) override;
    void add_to_stub(object* stub) override;
    void remove_from_stub(object* stub) override;
    bool test_skill_id(int id) const override;
    bool test_skill_group(signed char g) const override;
    // The list belongs to the table row, not to the card. The result is null before init() has
    // found a row, and after a transformation it points into another row, so fetch it again
    // instead of keeping it.
    const std::vector<int32_t>* get_born_skill() const override { return group(SKILL_GROUP_BORN); }
    const std::vector<int32_t>* get_support_skill() const override { return group(SKILL_GROUP_SUPPORT); }
    const std::vector<int32_t>* get_enter_front_skill() const override { return group(SKILL_GROUP_ENTER_FRONT); }
    const std::vector<int32_t>* get_enter_back_skill() const override { return group(SKILL_GROUP_ENTER_BACK); }
    const std::vector<int32_t>* get_leave_skill() const override { return group(SKILL_GROUP_LEAVE); }
    const std::vector<int32_t>* get_die_skill() const override { return group(SKILL_GROUP_DIE); }
    bool is_born_skill(int id) const override;
    object* peer_object() const override;
    void on_silent() override;
    void move_to_grave() override;
    // Still false between die() and the actual move, when the card is dead but occupies its slot.
    bool moved_to_grave() const override { return m_grave == GRAVE_MOVED; }

    int32_t get_originalcardid() const override { return data(OD_ORIGINALCARDID); }
    int32_t get_cardid() const override;
    int32_t get_attack() const override { return data(OD_ATTACK); }
    int32_t get_sp() const override;
    int32_t get_maxsp() const override;
    int32_t get_spdiscount() const override;
    int32_t get_spincrement() const override;
    int32_t get_dealnum() const override;
    int32_t get_deploynum() const override;
    bool is_support_disabled() const override;
    void modify_spdiscount(int d) override;
    void modify_spincrement(int d) override;
    void consume_sp(int& cost) override;
    int32_t get_skillnum() const override;
    int32_t is_only_id_attack() const override;
    // Skill value and strength are read from the row on each call, so they follow a transformation
    // but not changes made to the data slots.
    int32_t get_skillvalue() const override { return m_tpl ? m_tpl->skillvalue : 0; }
    int32_t get_strength() const override { return m_tpl ? m_tpl->strength : 0; }
    int32_t get_peercard_num() const override;
    // Holds back the enter skills of a card whose entry the commander has queued. init() does not
    // touch this slot, so the reset on arrival leaves the hold in place.
    bool is_enterskill_disabled() const override { return data(OD_ENTERSKILLDISABLED) >= 1; }
    void disable_enterskill() override { set(OD_ENTERSKILLDISABLED, 1); }
    void enable_enterskill() override { set(OD_ENTERSKILLDISABLED, 0); }
    bool is_front_line() const override;
    bool is_back_line() const override;
    int restore_hp() override;
    bool test_blink(signed char pos) const override;
    void remove_not_circle_buff() override;
    skill_entry_ptr skill_enqueue(int queue_id, int run_group, int skill_id, int group, int count,
                                  int32_t target_id) override;

    // The card's own slots: sp changes pass to the commander as 16-bit values.
    // The object's own 16-bit forms stay callable on a card.
    using object::modify_maxsp;
    using object::modify_sp;
    // An int variable binds to this overload, while a short or a literal goes to the object's
    // 16-bit form.
    void modify_sp(int& d);
    void modify_maxsp(int& d);
    void handle_move_event_on_dead(const skill_event& e);

    bool test_use_skill(const use_skill_info& info) const;
    void reset();
    // Used when a card falls from front to back. Unlike reset(), it keeps hp, buffs and the other
    // values.
    void backup() { set(OD_TAUNT, 0); }
    void remove_stub_buff();
    void check_run_born_skill(int queue_id, int run_group);
    void check_run_support_skill(int queue_id, int run_group);
    void check_run_enter_front_skill(int queue_id, int run_group);
    void check_run_enter_back_skill(int queue_id, int run_group);
    void check_run_die_skill(int queue_id, int run_group);

    const card_template* tpl() const { return m_tpl; }
    int grave_state() const { return m_grave; }
    bool quiet() const { return m_quiet; }
    void set_quiet(bool on) { m_quiet = on; }

private:
    // Makes no range check of its own, unlike test_skill_group(), so g has to be a valid group
    // number.
    const std::vector<int32_t>* group(int g) const { return m_tpl ? &m_tpl->group(g) : nullptr; }
    object* my_cmd() const;
    void enqueue_list(const std::vector<int32_t>* list, int queue_id, int run_group, int group, int count);
    void on_move_to_field();
    void push_move_event();

    // Borrowed from the card table and not deleted here. It is null until init() succeeds, and a
    // failed init() keeps the former row.
    const card_template* m_tpl = nullptr;
    int m_grave = GRAVE_ALIVE;
    // While on, on_move() returns at once, so a move brings no skills, buff trades or events.
    // init() does not clear it; it lasts until set_quiet(false).
    bool m_quiet = false;
};

}  // namespace battle
