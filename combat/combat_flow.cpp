// The battle's state machine steps, round rules that need the current
// state, the operation countdown and the statistics.
#include <algorithm>

#include "combat/combat.h"
#include "combat/object_card.h"
#include "combat/object_cmd.h"
#include "core/base/game_event_table.h"

namespace battle {

// Without a registered s_push_game_event hook the event is silently dropped, so battle code can
// call this whether or not anyone listens.
void combat::queue_game_event(int id, const std::vector<std::string>& args) {
    if (s_push_game_event) s_push_game_event(id, args);
}

// ---- state machine ----

bool combat::begin() {
    change_state(COMBAT_STATE_BEGIN);
    return true;
}

void combat::update(float dt) {
    (void)dt;
    if (m_cur_state) m_cur_state->update(this);
}

// Only records a request: m_cur_state stays as it is until enter_state() picks up m_next_state.
// Asking for the state already current does nothing, and a request that was pending before stays
// pending.
void combat::change_state_ptr(combat_state_base* state) {
    if (state != m_cur_state) m_next_state = state;
}

void combat::change_state(int id) { change_state_ptr(combat_state_base::get(id)); }

// Unlike change_state(), this overwrites m_next_state unconditionally, even with the current state
// or with null for an id the registry does not know.
void combat::set_state_switch_to(int id) { m_next_state = combat_state_base::get(id); }

// Makes the pending state current. With no pending state while one is current, the machine ends:
// m_cur_state becomes null and m_over is set. If both pointers are equal, nothing runs, neither
// event nor hook.
void combat::enter_state() {
    if (m_cur_state == m_next_state) return;
    m_cur_state = m_next_state;
    // Cleared before the enter hook runs, so a state change requested inside that hook is kept for
    // the next switch.
    m_next_state = nullptr;
    if (!m_cur_state) {
        m_sub_phase = 0;
        m_over = true;
        return;
    }
    m_sub_phase = 1;
    event_enter_state();
    m_cur_state->enter(this);
    // Assigned after the hook, so the configured time replaces any value enter() may have put in
    // m_state_timer.
    m_state_timer = static_cast<float>(get_combat_state_pair(m_cur_state->id()).first);
}

void combat::on_state() {
    if (!m_cur_state) return;
    m_sub_phase = 2;
    m_cur_state->on(this);
}

void combat::leave_state() {
    if (!m_cur_state) return;
    m_sub_phase = 3;
    event_leave_state();
    // Keeps the state being left, so the freeze clean-up below uses its id even if leave() alters
    // m_cur_state.
    combat_state_base* left = m_cur_state;
    left->leave(this);
    for (int camp = 0; camp < 2; ++camp)
        if (test_freezed(camp, m_round, left->id())) clear_freezed_data(camp, m_round, left->id());
}

// Runs one step of a given state directly, bypassing the usual request: 1 enters, 2 runs and 3
// leaves. Any other sub_phase is merely stored, with the current state untouched.
void combat::jump_state(int id, int sub_phase) {
    combat_state_base* state = combat_state_base::get(id);
    if (!state && sub_phase >= 1 && sub_phase <= 3) {
        // A state id the registry does not know names no moment of the
        // battle: the machine goes idle (no state, no sub-phase) and no hook
        // or stage event runs, rather than keeping the old state under the
        // new sub-phase.
        m_cur_state = nullptr;
        m_next_state = nullptr;
        m_sub_phase = 0;
        return;
    }
    m_sub_phase = static_cast<int8_t>(sub_phase);
    switch (sub_phase) {
        case 2:
            m_cur_state = state;
            on_state();
            break;
        case 3:
            m_cur_state = state;
            leave_state();
            break;
        case 1:
            // enter_state() returns early when current and next are equal. Clearing the current
            // state first lets a jump re-enter the state the machine is already in.
            m_cur_state = nullptr;
            m_next_state = state;
            enter_state();
            break;
        default: break;
    }
}

float combat::cal_sub_state_timer() const { return current_state_id() == COMBAT_STATE_END ? 2.0f : 90.0f; }

// ---- client steps and countdown ----

void combat_client::send_stage_changed() {
    // Without a current state there is nothing to name: the flow stays idle.
    if (!m_cur_state) return;
    queue_game_event(GED_COMBAT_STAGE_CHANGED,
                     {std::to_string(m_cur_state->id()), std::to_string(static_cast<int>(m_sub_phase))});
}

// The base step runs first, then skill_run(), and the stage event goes out last, so it reports the
// state and sub-phase left after both. The other two steps below keep the same order.
void combat_client::enter_state() {
    combat::enter_state();
    skill_run();
    send_stage_changed();
}

void combat_client::on_state() {
    combat::on_state();
    skill_run();
    send_stage_changed();
}

void combat_client::leave_state() {
    combat::leave_state();
    skill_run();
    send_stage_changed();
}

// Arms the countdown, replacing one already running. A limit of zero or less leaves it idle,
// because schedule_update() returns at once.
void combat_client::schedule_set(float seconds, bool time_out) {
    m_schedule_limit = seconds;
    m_schedule_elapsed = 0.0f;
    m_schedule_skip = true;
    m_schedule_timeout = time_out;
}

void combat_client::schedule_close() {
    m_schedule_limit = 0.0f;
    m_schedule_elapsed = 0.0f;
    m_schedule_skip = false;
}

// The first update after arming is not counted. With a limit of 1.0 and steps of 0.5, the first
// call is skipped, the second reaches 0.5 and the third reaches 1.0 and fires.
void combat_client::schedule_update(float dt) {
    if (m_schedule_limit <= 0.0f) return;
    if (m_schedule_skip) {
        m_schedule_skip = false;
        return;
    }
    m_schedule_elapsed += dt;
    if (m_schedule_elapsed < m_schedule_limit) return;
    bool time_out = m_schedule_timeout;
    // Closing before the event is queued makes it fire once per arming, and a countdown that a
    // listener arms during the call is not wiped.
    schedule_close();
    queue_game_event(time_out ? GED_COMBAT_TIME_OUT : GED_COMBAT_SCHEDULING);
}

// ---- command-skill selection ----

const skill_manager::round_map* combat::get_round_config_template(int id) const {
    // Null also when no skill_manager instance exists, so callers must check the result.
    return skill_manager::_instance ? skill_manager::_instance->find_round_config_template(id) : nullptr;
}

bool combat::test_cmd_skill_select(int camp, int32_t skill_id) const {
    if (!valid_camp(camp) || current_state_id() != COMBAT_STATE_ROUND_SKILL_SELECT) return false;
    object* c = cmd(camp);
    if (!c || c->is_operation_done() || skill_id <= 0) return false;
    if (test_freezed(camp, m_round, current_state_id())) return false;
    bool held = false;
    for (int i = 0; i < c->get_cmdskillnum(); ++i)
        if (c->get_cmdskill(static_cast<signed char>(i)) == skill_id) held = true;
    if (!held) return false;
    // This skill also needs a position from 1 to 3 that is not free while the one three higher is
    // free. Position 2 taken and 5 free is enough; with 1 to 3 all free it is refused.
    if (skill_id == SKILL_ID_URGENT_SUPPORT) {
        for (int p = 1; p <= 3; ++p)
            if (!test_oper_pos_free(camp, p) && test_oper_pos_free(camp, p + 3)) return true;
        return false;
    }
    return true;
}

// Stricter than test_cmd_skill_select(): command skills must not be disabled for the camp, and the
// skill needs a template with a positive active value.
bool combat::set_cmd_skill_selected(int camp, int32_t skill_id) {
    if (!valid_camp(camp)) return false;
    object* c = cmd(camp);
    if (!c || c->is_cmdskill_disabled()) return false;
    const skill_template* t = skill_tpl(skill_id);
    if (!t || t->active <= 0 || !test_cmd_skill_select(camp, skill_id)) return false;
    if (test_freezed(camp, m_round, current_state_id())) return false;
    c->set_cmdskillselected(skill_id);
    return true;
}

bool combat::clear_cmd_skill_Selected(int camp) {
    object* c = valid_camp(camp) ? cmd(camp) : nullptr;
    if (!c || c->is_cmdskill_disabled()) return false;
    // Selection and targets are dropped together, so no target outlives the skill it was chosen
    // for.
    c->set_cmdskillselected(0);
    c->clr_cmdskilltarget();
    return true;
}

bool combat::add_cmd_skill_target(int camp, int32_t id) {
    object* c = valid_camp(camp) ? cmd(camp) : nullptr;
    // A skill must be selected before targets can be added; a selection of 0 means none.
    if (!c || c->is_cmdskill_disabled() || c->get_cmdskillselected() == 0) return false;
    c->add_cmdskilltarget(id);
    return true;
}

// Reports success for any valid camp, even when cmd(camp) is null and nothing was removed.
bool combat::del_cmd_skill_target(int camp, int32_t id) {
    object* c = valid_camp(camp) ? cmd(camp) : nullptr;
    if (!valid_camp(camp)) return false;
    if (c) c->del_cmdskilltarget(id);
    return true;
}

bool combat::clr_cmd_skill_target(int camp) {
    object* c = valid_camp(camp) ? cmd(camp) : nullptr;
    if (!c || c->is_cmdskill_disabled()) return false;
    c->clr_cmdskilltarget();
    return true;
}

int32_t combat::get_cmd_skill_selected(int camp) const {
    object* c = valid_camp(camp) ? cmd(camp) : nullptr;
    return c ? c->get_cmdskillselected() : 0;
}

bool combat::test_deploy_flag(const object* card) const {
    if (!card) return false;
    auto* c = static_cast<object_cmd*>(cmd(card->get_combatcamp()));
    if (!c || !card->is_card()) return false;
    const card_template* t = static_cast<const object_card*>(card)->tpl();
    // A card whose leadership equals the round limit still passes: with a limit of 5, a 5 is
    // allowed and a 6 is refused.
    if (!t || t->leadership > get_round_card_leadership_limit(card->get_combatcamp(), m_round)) return false;
    switch (current_state_id()) {
        case COMBAT_STATE_ROUND_DEPLOY: return c->get_deploynum() > 0;
        // Outside the deploy state a card can be placed only during skill selection, and then the
        // urgent flag decides instead of the remaining deploy count.
        case COMBAT_STATE_ROUND_SKILL_SELECT: return c->get_skill_urgent_flag();
        default: return false;
    }
}

// ---- statistics ----

void combat::on_use_cmd_skill(int camp, int32_t skill_id) {
    // The camp indexes m_records, so an invalid one is ignored here and in the kill counter below.
    if (valid_camp(camp)) m_records[camp].on_use_cmd_skill(skill_id);
}

void combat::on_kill_ememy_hero_card(int camp, int32_t card_id) {
    if (valid_camp(camp)) m_records[camp].on_kill_hero_card(card_id);
}

void combat::fill_record(XNetProto::Combat_Record& record, int camp) const {
    const combat_record& r = statistics(camp);
    // The maps iterate in ascending id, so a full list keeps the lowest ids.
    for (const auto& [id, count] : r.kills) {
        XNetProto::CombatRecordEntry e;
        e.id = id;
        e.count = count;
        // A full list ends only this loop; the skill entries and the damage are still written.
        if (!record.killed_cards.push_back(e)) break;
    }
    for (const auto& [id, count] : r.skill_uses) {
        XNetProto::CombatRecordEntry e;
        e.id = id;
        e.count = count;
        if (!record.cmd_skills.push_back(e)) break;
    }
    record.cmd_damage = r.damage;
}

}  // namespace battle
