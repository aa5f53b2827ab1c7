// The commander of a camp (id 1 attacker, 2 defender, field position 0) and
// the seven position stubs of each camp. The commander holds the camp's
// skill points, deal and deploy numbers and up to three command skills,
// runs the camp's round mechanics from its state hooks and checks the
// deploy operations. A stub stands for a position: it carries the position
// buffs and remembers the card deployed on it this round.
#pragma once

#include <vector>

#include "combat/object.h"

namespace battle {

// Numbers such as skill points, deal count and deploy count sit in the base object's data slots
// under OD_ ids, while the target list and two flags are plain members. The class is final, and
// pve casts what cmd(camp) returns straight to object_cmd, so a camp's commander must be created
// as this type.
class object_cmd final : public object {
public:
    object_cmd(const std::vector<int32_t>& skills, const std::vector<int32_t>& levels, int count);
    static object_cmd* create(const std::vector<int32_t>& skills, const std::vector<int32_t>& levels, int count);

    int object_type() const override { return OBJECT_TYPE_CMD; }
    bool is_cmd() const override { return true; }
    bool init() override;
    void term() override {}
    void die() override;

    bool enter_state_roundbegin() override;
    bool enter_state_roundrecover() override;
    bool enter_state_rounddeal() override;
    bool enter_state_rounddeploy() override;
    bool on_state_rounddeploy() override;
    bool leave_state_rounddeploy() override;
    bool enter_state_roundenter() override;
    bool enter_state_roundskillselect() override;
    bool on_state_roundskillselect() override;
    bool leave_state_roundskillselect() override;
    bool enter_state_roundskillfire() override;
    bool leave_state_roundskillfire() override;
    bool enter_state_roundsupport() override;
    bool enter_state_roundfight() override;
    bool enter_state_roundend() override;

    // The id -1 says that no card is behind this object. pve::deploy_card and
    // pve::cancel_deploy_card refuse an object whose card id is -1, so a commander's id passed in
    // place of a card's is turned down there.
    int32_t get_originalcardid() const override { return -1; }
    int32_t get_cardid() const override { return -1; }
    object* peer_object() const override;

    int32_t get_sp() const override { return data(OD_SP); }
    int32_t get_maxsp() const override { return data(OD_MAXSP); }
    int32_t get_spdiscount() const override { return data(OD_SPDISCOUNT); }
    int32_t get_spincrement() const override { return data(OD_SPINCREMENT); }
    int32_t get_expratio() const override { return data(OD_EXPRATIO); }
    int32_t get_dealnum() const override { return data(OD_DEALNUM); }
    int32_t get_deploynum() const override { return data(OD_DEPLOYNUM); }
    int32_t get_cmdskillusenum() const override { return data(OD_CMDSKILLUSENUM); }
    int32_t get_cmdskillselected() const override { return data(OD_CMDSKILLSELECTED); }
    // Hands out the live list, not a copy. A caller that keeps the pointer sees later add, del and
    // clr calls, and iterators into the list do not survive those changes.
    const std::vector<int32_t>* get_cmdskilltarget() const override { return &m_targets; }
    int32_t get_cmdskill(signed char i) const override;
    int32_t get_cmdskillnum() const override;
    bool is_skill_end() const override { return m_skill_end; }
    void set_skill_end(bool on) override { m_skill_end = on; }
    // One flag serves both the deploy and the skill selection state. pve::operation_done returns
    // early while it is set, so operation_reset has to run between the two states or the camp
    // could not finish the second one.
    bool is_operation_done() const override { return data(OD_OPERATIONDONE) != 0; }
    // The slot is a counter, not a flag, so several effects can block support at once. After two
    // disable_support calls and one enable_support it holds 1 and support stays blocked; the
    // second enable brings it to 0 and frees it. Each enable must therefore match an earlier
    // disable. The command skill counter works the same way.
    bool is_support_disabled() const override { return data(OD_SUPPORTDISABLED) >= 1; }
    bool is_cmdskill_disabled() const override { return data(OD_CMDSKILLDISABLED) >= 1; }

    void set_sp(short v) override { set(OD_SP, v); }
    void set_maxsp(short v) override;
    void set_spdiscount(int v) override { set(OD_SPDISCOUNT, v); }
    void set_spincrement(int v) override { set(OD_SPINCREMENT, v); }
    void set_dealnum(int v) override { set(OD_DEALNUM, v); }
    void set_deploynum(int v) override { set(OD_DEPLOYNUM, v); }
    void set_cmdskillusenum(int v) override { set(OD_CMDSKILLUSENUM, v); }
    void set_cmdskillselected(int id) override;
    void add_cmdskilltarget(int id) override;
    void del_cmdskilltarget(int id) override;
    void clr_cmdskilltarget() override { m_targets.clear(); }
    void modify_sp(short d) override;
    void modify_maxsp(short d) override;
    // The inline modify methods add a signed delta and do not clamp, so a result below zero is
    // stored as it is. Callers keep the balance themselves: pve takes 1 from the deploy number for
    // a deployment and gives 1 back for a cancel.
    void modify_spdiscount(int d) override { set(OD_SPDISCOUNT, data(OD_SPDISCOUNT) + d); }
    void modify_spincrement(int d) override { set(OD_SPINCREMENT, data(OD_SPINCREMENT) + d); }
    void modify_dealnum(int d) override { set(OD_DEALNUM, data(OD_DEALNUM) + d); }
    void modify_deploynum(int d) override { set(OD_DEPLOYNUM, data(OD_DEPLOYNUM) + d); }
    void modify_cmdskillusenum(int d) override { set(OD_CMDSKILLUSENUM, data(OD_CMDSKILLUSENUM) + d); }
    void modify_expratio(int d) override { set(OD_EXPRATIO, data(OD_EXPRATIO) + d); }
    void operation_done() override { set(OD_OPERATIONDONE, 1); }
    void operation_reset() override { set(OD_OPERATIONDONE, 0); }
    void disable_support() override { set(OD_SUPPORTDISABLED, data(OD_SUPPORTDISABLED) + 1); }
    void enable_support() override { set(OD_SUPPORTDISABLED, data(OD_SUPPORTDISABLED) - 1); }
    void disable_cmdskill() override { set(OD_CMDSKILLDISABLED, data(OD_CMDSKILLDISABLED) + 1); }
    void enable_cmdskill() override { set(OD_CMDSKILLDISABLED, data(OD_CMDSKILLDISABLED) - 1); }
    void consume_sp(int& cost) override;
    skill_entry_ptr skill_enqueue(int queue_id, int run_group, int skill_id, int group, int count,
                                  int32_t target_id) override;

    bool deploy_card(int32_t card_id, int pos) override;
    bool cancel_deploy_card(int pos) override;
    bool redeploy_card(int32_t card_id, int new_pos, int old_pos) override;
    // The test methods answer whether an operation is allowed and are meant to be asked before it.
    // pve::search_and_deploy does so for the computer and places the card after a positive answer.
    bool test_deploy_card(int32_t card_id, int pos) override;
    bool test_redeploy_card(int32_t card_id, int new_pos, int old_pos) override;
    bool test_cancel_deploy_card(int pos) override;

    int32_t get_skill_valid_count(int32_t skill_id) const;
    void modify_skill_valid_count(int32_t skill_id, int delta);
    // Stands in for the deploy number during skill selection: pve::deploy_card clears it when a
    // card is placed in that state, and pve::cancel_deploy_card sets it again when the card is
    // taken back.
    bool get_skill_urgent_flag() const { return data(OD_URGENTFLAG) >= 1; }
    void set_skill_urgent_flag(bool on) { set(OD_URGENTFLAG, on ? 1 : 0); }
    int32_t get_max_skill_level() const;
    int32_t get_min_skill_level() const;
    void trigger_passive_skill(int state);
    bool use_urgent_support_skill();
    bool computer_use_exact_direct_skill(object* card);

    bool computer() const { return m_computer; }
    void set_computer(bool on) { m_computer = on; }

private:
    object* own_stub(int pos) const;
    int camp() const { return get_combatcamp(); }
    bool frozen_now() const;

    std::vector<int32_t> m_targets;
    // Off until set_computer turns it on, so a new commander counts as a human player's.
    bool m_computer = false;
    bool m_skill_end = false;
};

// Stubs are held apart from the field objects: pve reaches them through stub_object and
// for_each_stub_obj, and its group walk over the field does not visit them. Whatever a stub must
// do in a state therefore needs its own call, as pve makes for the deploy state.
class object_stub final : public object {
public:
    static object_stub* create();

    int object_type() const override { return OBJECT_TYPE_STUB; }
    bool is_stub() const override { return true; }
    bool init() override;
    void term() override {}
    void die() override {}
    int32_t get_originalcardid() const override { return -1; }
    int32_t get_cardid() const override { return -1; }
    // Holds an object id, which pve passes to find_object, not a card id. The value 0 means that
    // no card was deployed here, and pve::cancel_deploy_card then has nothing to cancel.
    int32_t get_deploycard() const override { return data(OD_DEPLOYCARD); }
    void set_deploycard(int id) override { set(OD_DEPLOYCARD, id); }
    object* peer_object() const override;
    int32_t get_skillnum() const override;
    int32_t is_only_id_attack() const override;
    bool enter_state_rounddeploy() override;
    void add_buff(const buff_ptr& b) override;
    bool calc() override;
    using object::remove_buff;
    // Declaring this overload would hide the base class's other remove_buff overloads by name. The
    // using declaration above keeps them callable on a stub.
    void remove_buff(int32_t user_id) override;
    void remove_buff_on_user_move(object* user) override;
};

}  // namespace battle
