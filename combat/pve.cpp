// The local battle against the computer: the state hooks walk the field,
// the agent resolves what the objects queued, and each sub-phase waits for
// the presentation's `SkillEnd` before the next one runs.
#include <set>

#include "combat/combat.h"
#include "combat/computer_searcher.h"
#include "combat/object_card.h"
#include "combat/object_cmd.h"

namespace battle {

// ---- the group walk (shared by both flows) ----

void combat::for_each_group_handler_state(bool (object::*hook)(), bool per_group) {
    // Clearing first means the record holds what this walk produces and nothing from the step
    // before it.
    if (m_agent) m_agent->record_clear();
    int state = current_state_id();
    for (int p = 0; p < COMBAT_SLOT_NUM; ++p) {
        // The result is checked once per position, not per camp. If camp 0's object decides the
        // battle at position 3, camp 1's object there still gets its hook, and the walk stops
        // before position 4.
        if (m_result != COMBAT_RESULT_UNDECIDED) break;
        for (int camp = 0; camp < 2; ++camp) {
            // A frozen camp's objects get no hook in this state. The test is repeated at each
            // position, so a freeze that changes during the walk counts from the next object on.
            if (test_freezed(camp, m_round, state)) continue;
            if (object* o = field_object(camp, p)) (o->*hook)();
        }
        // With per_group set, what both camps queued at this position is resolved before the next
        // position's hooks run, so later objects act on the changed field. Otherwise all hooks run
        // first and the queue is resolved once after the loop.
        if (per_group) skill_run_group();
    }
    if (!per_group) skill_run_group();
    // Entries left in the queue must not leak into the next state's walk.
    if (m_agent) m_agent->clear_queue();
}

// ---- start and frame ----

bool pve::init() {
    combat::init();
    host_camp(0);
    return true;
}

void pve::init_competitor() {
    // Any host value other than 1 counts as camp 0, so host and enemy are always the two different
    // camps.
    int host = m_host_camp == 1 ? 1 : 0;
    int enemy = host == 0 ? 1 : 0;
    player_values me = current_player_values();
    competitor& h = m_competitors[host];
    h.player_id = me.id;
    h.computer = false;
    h.name = me.name;
    h.level = me.level;
    h.value2 = me.value3;
    h.camp = static_cast<int8_t>(host);
    competitor& e = m_competitors[enemy];
    // The computer has no player account, so its id is -1. The other fields are written as well,
    // so nothing from an earlier use of the slot remains.
    e.player_id = -1;
    e.computer = true;
    e.name.clear();
    e.level = 1;
    e.value2 = 0;
    e.camp = static_cast<int8_t>(enemy);
}

bool pve::begin() {
    init_competitor();
    // On failure neither combat::begin nor the first enter_state runs, so no state hook meets a
    // half-built field.
    if (!create_all_objects()) return false;
    combat::begin();
    enter_state();
    return true;
}

void pve::update(float dt) {
    schedule_update(dt);
    skill_update();
    // The state timer belongs to the scripts here; its rule only re-selects
    // the successor the leave step already chose.
    if (m_cur_state) m_cur_state->update(this);
}

// ---- record and wait ----

void pve::skill_run() {
    if (m_agent) m_agent->set_status(skill_agent::STATUS_RUNNING);
}

void pve::skill_end() {
    // Accepted only while a presentation is running. A second SkillEnd for the same sub-phase
    // finds the status already FINISHED and does nothing, so it cannot skip a step.
    if (!m_agent || m_agent->status() != skill_agent::STATUS_RUNNING) return;
    if (!m_cur_state && m_over) {
        // Past the end state: nothing is left to show or to enter.
        m_agent->set_status(skill_agent::STATUS_IDLE);
        return;
    }
    // Only marks the step as finished; skill_update starts the next one. The end state is let
    // through although the result is decided, because otherwise each SkillEnd in it would enter
    // the end state again.
    if (m_result == COMBAT_RESULT_UNDECIDED || current_state_id() == COMBAT_STATE_END) {
        m_agent->set_status(skill_agent::STATUS_FINISHED);
        return;
    }
    // Decided: whatever sub-phase ran, the end state comes next, at once.
    m_agent->set_status(skill_agent::STATUS_IDLE);
    // What the interrupted state still had queued or recorded is dropped before the switch, so it
    // cannot run or show in the end state.
    m_agent->clear_queue();
    m_agent->record_clear();
    set_state_switch_to(COMBAT_STATE_END);
    enter_state();
}

void pve::skill_update() {
    if (!m_agent || m_agent->status() != skill_agent::STATUS_FINISHED) return;
    // The status is used up before the step runs. One FINISHED thus advances one sub-phase, and a
    // status that the step itself sets is not overwritten.
    m_agent->set_status(skill_agent::STATUS_IDLE);
    m_agent->record_clear();
    switch (m_sub_phase) {
        // The number names the step that has just finished: after enter (1) comes on_state, after
        // on (2) comes leave_state, and after leave (3) the next state is entered. Any other value
        // advances nothing.
        case 1: on_state(); break;
        case 2: leave_state(); break;
        case 3: enter_state(); break;
        default: break;
    }
}

void pve::skill_run_group() {
    if (!m_agent) return;
    // The test is repeated after each entry, so skills queued by a running skill can be resolved
    // in the same call. The entry is erased only after run_queue returns, because q refers to it
    // until then.
    while (m_agent->run_test()) {
        q_exec& q = m_agent->get_queue(-1);
        m_agent->run_queue(*this, q);
        m_agent->erase_queue_head();
    }
}

// Asks each field object in turn, whether or not its camp is frozen. handle_event calls this after
// the whole batch, so the dead keep their places while the remaining events are delivered.
void pve::move_to_grave() {
    for (int p = 0; p < COMBAT_SLOT_NUM; ++p)
        for (int camp = 0; camp < 2; ++camp)
            if (object* o = field_object(camp, p)) o->move_to_grave();
}

// ---- the state hooks ----

#define BATTLE_PVE_WALK(s)                                                                  \
    void pve::on_state_##s() { for_each_group_handler_state(&object::on_state_##s, true); } \
    void pve::leave_state_##s() { for_each_group_handler_state(&object::leave_state_##s, true); }
// Generates the on and leave hooks for each listed state. The enter hooks are written out below
// because some do extra work or resolve the queue differently, so a new state name also needs an
// enter hook by hand.
BATTLE_STATE_NAMES(BATTLE_PVE_WALK)
#undef BATTLE_PVE_WALK

void pve::enter_state_begin() { for_each_group_handler_state(&object::enter_state_begin, true); }
void pve::enter_state_roundbegin() {
    // Counted up before the walk, so the freeze test and the objects' hooks already see the new
    // round number.
    ++m_round;
    for_each_group_handler_state(&object::enter_state_roundbegin, true);
}
void pve::enter_state_roundrecover() { for_each_group_handler_state(&object::enter_state_roundrecover, true); }
void pve::enter_state_rounddeal() { for_each_group_handler_state(&object::enter_state_rounddeal, true); }
void pve::enter_state_rounddeploy() {
    // The stubs forget last round's deployments first.
    for_each_stub_obj([](object* o) { o->enter_state_rounddeploy(); });
    // This walk must come second: a card deployed during it would otherwise be forgotten when the
    // stubs are reset.
    for_each_group_handler_state(&object::enter_state_rounddeploy, true);
}
void pve::enter_state_roundenter() { for_each_group_handler_state(&object::enter_state_roundenter, true); }
void pve::enter_state_roundskillselect() { for_each_group_handler_state(&object::enter_state_roundskillselect, true); }
void pve::enter_state_roundskillfire() { for_each_group_handler_state(&object::enter_state_roundskillfire, true); }
// The one enter walk that passes false: every support is queued before any is resolved, so the
// effect of an early position cannot change what a later one queues.
void pve::enter_state_roundsupport() { for_each_group_handler_state(&object::enter_state_roundsupport, false); }
void pve::enter_state_roundfight() { for_each_group_handler_state(&object::enter_state_roundfight, true); }
void pve::enter_state_roundend() { for_each_group_handler_state(&object::enter_state_roundend, true); }
void pve::enter_state_end() {
    schedule_close();
    for_each_group_handler_state(&object::enter_state_end, true);
}

// ---- events ----

void pve::handle_event() {
    std::vector<skill_event> taken;
    // Swapping empties the member list first. An event raised while this batch is handled lands in
    // the fresh list and waits for the next call, and the loop's iterators stay valid.
    taken.swap(m_events);
    for (const skill_event& e : taken)
        // A commander's death stops the batch's events; the rest are dropped.
        if (!handle_event(e)) return;
    move_to_grave();
}

int pve::handle_event(const skill_event& e) {
    int r = on_event(e);
    // A zero from on_event keeps the event from all objects and tells the caller to stop the
    // batch.
    if (!r) return r;
    for (int p = 0; p < COMBAT_SLOT_NUM; ++p)
        for (int camp = 0; camp < 2; ++camp) {
            if (object* o = field_object(camp, p)) o->on_event(e);
            if (object* s = stub_object(camp, p)) s->on_event(e);
        }
    return r;
}

int pve::on_event(const skill_event& e) { return e.kind == SKILL_EVENT_KILL ? on_event_kill(e) : 1; }

int pve::on_event_kill(const skill_event& e) {
    // Returning 0 for a commander ends the batch in handle_event, which then also skips the move
    // to the grave.
    if (e.target_id == OBJ_ID_CMD_ATTACKER || e.target_id == OBJ_ID_CMD_DEFENDER) return 0;
    object* dead = find_object(e.target_id);
    // The dead object's own camp comes first; the event's camp is used when the object is gone or
    // has no valid camp. A death in camp 0 is credited to camp 1. With no valid camp nobody is
    // credited, but the event still reaches the objects.
    int camp = dead && valid_camp(dead->get_combatcamp()) ? dead->get_combatcamp() : e.camp;
    if (valid_camp(camp)) on_kill_ememy_hero_card(enemy_camp_of(camp), e.card_id);
    return 1;
}

void pve::event_enter_state() {
    skill_event e;
    e.kind = SKILL_EVENT_ENTER_STATE;
    e.queue_id = current_queueid();
    e.state_id = current_state_id();
    run_event(e);
}

// Reads the state at the time of the call, so it must be raised before the switch to the next
// state.
void pve::event_leave_state() {
    skill_event e;
    e.kind = SKILL_EVENT_LEAVE_STATE;
    e.queue_id = current_queueid();
    e.state_id = current_state_id();
    run_event(e);
}

// ---- the player's operations ----

void pve::operation_done(int camp) {
    object* c = valid_camp(camp) ? cmd(camp) : nullptr;
    int state = current_state_id();
    if (!c || c->is_operation_done()) return;
    if (state != COMBAT_STATE_ROUND_DEPLOY && state != COMBAT_STATE_ROUND_SKILL_SELECT) return;
    c->operation_done();
    // Gives up the deployments left, so a later computer_deploy_card for this camp finds 0 and
    // places nothing.
    c->set_deploynum(0);
    object* other = cmd(enemy_camp_of(camp));
    if (other && !other->is_operation_done()) {
        // A frozen camp cannot finish by itself, so it is marked done here. Otherwise the first
        // camp to finish just returns, and the second camp's call goes on to skill_end.
        if (!test_freezed(enemy_camp_of(camp), m_round, state)) return;  // wait for the other camp
        other->operation_done();
    }
    skill_end();
}

bool pve::deploy_card(int camp, int32_t card_id, int pos) {
    object* card = find_object(card_id);
    // The cast gives access to the urgent flag, whose methods do not override anything in object.
    // A null stays null through the cast and is caught by the next test.
    auto* c = static_cast<object_cmd*>(valid_camp(camp) ? cmd(camp) : nullptr);
    if (!card || card->get_cardid() == -1 || !c) return false;
    int state = current_state_id();
    // A normal deployment uses up one of the round's deploy numbers, say 2 to 1; one made during
    // skill selection uses the urgent flag instead. In any other state nothing is changed.
    if (state == COMBAT_STATE_ROUND_DEPLOY)
        c->modify_deploynum(-1);
    else if (state == COMBAT_STATE_ROUND_SKILL_SELECT)
        c->set_skill_urgent_flag(false);
    else
        return false;
    c->deploy_card(card_id, pos);
    return true;
}

bool pve::cancel_deploy_card(int camp, int pos) {
    if (!valid_camp(camp) || !valid_pos(pos)) return false;
    auto* c = static_cast<object_cmd*>(cmd(camp));
    object* s = stub_object(camp, pos);
    // The card is looked up through the stub before the commander cancels, so an empty position or
    // a vanished card is refused before any count changes.
    object* card = s && s->get_deploycard() != 0 ? find_object(s->get_deploycard()) : nullptr;
    if (!c || !card || card->get_cardid() == -1) return false;
    int state = current_state_id();
    if (state == COMBAT_STATE_ROUND_DEPLOY)
        c->modify_deploynum(1);
    else if (state == COMBAT_STATE_ROUND_SKILL_SELECT)
        c->set_skill_urgent_flag(true);
    else
        return false;
    c->cancel_deploy_card(pos);
    return true;
}

bool pve::redeploy_card(int camp, int32_t card_id, int pos) {
    object* c = valid_camp(camp) ? cmd(camp) : nullptr;
    if (!c) return false;
    // The old position is looked up, not passed in. The deploy number stays as it is, since the
    // card was already counted when it was first placed.
    return c->redeploy_card(card_id, pos, get_deployed_pos(card_id));
}

bool pve::blink_card(int camp, int32_t card_id, int pos) {
    object* card = find_object(card_id);
    // Refuses a card of the other camp. On success only the wanted position is stored; the card is
    // not moved here.
    if (!card || card->get_combatcamp() != camp || !card->test_blink(static_cast<signed char>(pos))) return false;
    card->set_blinkpos(pos);
    return true;
}

// ---- the computer ----

void pve::computer_use_cmd_skill(int camp) {
    // Runs only in the on step of skill selection. The round must be at least 1 because the plan
    // is indexed with the round minus one.
    if (!valid_camp(camp) || current_state_id() != COMBAT_STATE_ROUND_SKILL_SELECT || m_sub_phase != 2 || m_round < 1)
        return;
    // The plan is the enemy computer's; a computer playing camp 0 has none.
    const std::vector<int32_t> none;
    const std::vector<int32_t>& plan = camp == 1 ? m_ai_skill : none;
    if (m_round > static_cast<int32_t>(plan.size())) return;
    // Plan entries count from 1: an entry of 2 in round 1 picks command skill index 1, and an
    // entry of 0 gives -1, meaning no skill this round. A plan shorter than the battle also
    // selects nothing.
    int32_t index = plan[static_cast<std::size_t>(m_round - 1)] - 1;
    if (index < 0 || index > 2) return;
    object* c = cmd(camp);
    int32_t skill_id = c ? c->get_cmdskill(static_cast<signed char>(index)) : 0;
    if (skill_id > 0) set_cmd_skill_selected(camp, skill_id);
}

bool pve::search_and_deploy(object* card, int32_t hint) {
    // The card must not be null. A false return ends the computer's whole deploy pass, while true
    // lets it go on to the next card.
    deploy_searcher searcher(this, card, hint);
    if (!searcher.run()) return false;
    int pos = searcher.position();
    if (!valid_pos(pos)) return true;  // success without a position: nothing to place
    int camp = card->get_combatcamp();
    object* c = cmd(camp);
    if (!c || !c->test_deploy_card(card->get_id(), pos)) return false;
    deploy_card(camp, card->get_id(), pos);
    return true;
}

void pve::computer_deploy_card(int camp) {
    object* c = valid_camp(camp) ? cmd(camp) : nullptr;
    if (!c) return;
    int n = c->get_deploynum();
    // A copy, so cards leaving the hand during deployment do not disturb the loops. The used set
    // keeps a placed card from being picked twice.
    const object_list hand = obj_hand(camp);
    std::size_t h = hand.size();
    std::set<int32_t> used;
    int32_t limit = get_round_card_leadership_limit(camp, m_round);
    auto strongest = [&]() -> object* {
        object* best = nullptr;
        for (object* o : hand) {
            // Cards above the leadership limit are passed over. The comparison below is strict, so
            // on equal strength the earlier card wins: strengths 5, 8, 8 give the second card.
            if (!o || used.count(o->get_id()) || o->get_leadership() > limit) continue;
            if (!best || o->get_strength() > best->get_strength()) best = o;
        }
        return best;
    };
    while (n > 0 && used.size() < h) {
        object* card = nullptr;
        int32_t hint = -1;
        if (camp == 1 && m_ai_deploy_index < m_ai_deploy.size()) {
            // The index is a member and moves on with each pick, so the plan continues across
            // rounds. An entry is used up even when its card is not in the hand.
            std::size_t at = m_ai_deploy_index++;
            int32_t planned = m_ai_deploy[at];
            // The position plan names a deploy row for the searcher.
            hint = at < m_ai_deployfix.size() ? m_ai_deployfix[at] : -1;
            // A planned value of 0 or less takes the first unused card in the hand; a positive one
            // must match the card id.
            for (object* o : hand)
                if (o && !used.count(o->get_id()) && (planned <= 0 || o->get_cardid() == planned)) {
                    card = o;
                    break;
                }
            // A missing card, or one above the limit, is replaced by the strongest that fits, and
            // the plan's row hint still applies to it.
            if (!card || card->get_leadership() > limit) card = strongest();
        } else {
            card = strongest();
        }
        if (!card) break;
        if (!search_and_deploy(card, hint)) break;
        // Also reached when the searcher succeeded without a position, so such a card uses up one
        // of the picks too.
        used.insert(card->get_id());
        --n;
    }
}

// ---- the player values ----

std::function<player_values()>& player_values_source() {
    // Created on the first call, so it can be set at any time, even during static initialisation.
    // The caller installs its source by assigning to the returned reference.
    static std::function<player_values()> source;
    return source;
}

player_values current_player_values() {
    auto& source = player_values_source();
    // Calling an empty std::function would throw, so without a source the default player values
    // are returned.
    return source ? source() : player_values{};
}

}  // namespace battle
