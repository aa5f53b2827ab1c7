/*
 * Turns battle events into activations and deactivations of one effect on the buff's owner. An
 * event is compared with the template's columns; a match sets a trigger bit and either activates
 * at once, as for kills and damage, or puts an entry in the owner's queue. When activate runs, it
 * repeats the tests, reads the trigger bits through trigger_rule, resolves the parameters and then
 * calls the effect. The bits and parameter slots are thus the link between an event and a later
 * activation, and must be filled by the time it runs. Ending a buff marks it terminated first and
 * queues a deactivation only if one is owed.
 */
#include "combat/buff.h"

#include <algorithm>

#include "combat/combat.h"
#include "combat/effect.h"
#include "combat/object.h"
#include "combat/searcher.h"
#include "combat/skill.h"
#include "combat/skill_manager.h"

namespace battle {

namespace {

bool contains(const std::vector<int32_t>& list, int32_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// Positions 1 to 3 are the front row and 4 to 6 the back row. Position 0, where the commander
// stands, belongs to neither, so it takes no part in the row rules below.
bool front(int p) { return p >= 1 && p <= 3; }
bool back(int p) { return p >= 4 && p <= 6; }

}  // namespace

uint32_t buff::next_serial() {
    // Process-wide; 0 never names a buff, also after the counter wraps.
    static uint32_t counter = 0;
    // From 4294967295 the first increment wraps to 0 and the second makes it 1.
    if (++counter == 0) ++counter;
    return counter;
}

buff::buff() : serial(next_serial()) {}

buff::buff(int32_t id) : serial(next_serial()) { buff_id = id; }

buff::~buff() = default;

buff_ptr buff::create(int32_t buff_id) {
    auto b = std::make_shared<buff>(buff_id);
    if (!b->init()) return nullptr;
    return b;
}

// The template comes first because it names the effect kind. The effect receives a plain pointer
// to this buff, which stays valid because buffs cannot be copied, but only as long as the buff
// lives.
bool buff::init() {
    tpl = buff_tpl(buff_id);
    if (!tpl) return false;
    eff = effect::create(tpl->effect_kind);
    if (!eff) return false;
    eff->set_buff(this);
    return true;
}

// The buff's own battle wins; the owner's is the fallback for a buff that was given none. Null
// when neither is known.
combat* buff::owner_battle(object* owner) const {
    if (battle) return battle;
    return owner ? owner->battle() : nullptr;
}

void buff::reset() {
    m_round_ends = 0;
    m_activations = 0;
    trigger_flags = 0;
    m_active = false;
    m_exhausted = false;
    m_term_pending = false;
    m_terminated = false;
    heavy = false;
    cmd_target = false;
    m_activating = false;
    removed_by_stub = false;
}

// ---- parameters ----

void buff::set_effect_param(int index, int32_t value) {
    // A written slot counts as set and from then on hides the template's value, even when the
    // value is 0. An index outside 0 to 4 is ignored.
    if (index >= 0 && index < 5) m_params[static_cast<std::size_t>(index)] = {true, value};
}

void buff::set_effect_param_array(const std::array<effect_param_pair, 5>& params) { m_params = params; }

// Reads the slot alone, with no fallback to the template: a slot never written gives 0, a bad
// index -1.
int32_t buff::get_effect_param(int index) const {
    if (index < 0 || index > 4) return -1;
    return m_params[static_cast<std::size_t>(index)].value;
}

// With slot 1 set to 7 and a template value of 3, out[1] is 7; an unset slot takes the template's
// number, or 0 without a template.
void buff::get_effect_param_list(int32_t out[5]) const {
    for (std::size_t i = 0; i < 5; ++i) out[i] = m_params[i].set ? m_params[i].value : (tpl ? tpl->params[i] : 0);
}

void buff::set_effect_param_by_user(object& user) {
    if (eff) eff->set_param_by_user(user);
}

// The lowest set bit wins, so bits 2 and 12 together give 2. Trigger numbers start at 1, which
// leaves 0 free to mean none.
int buff::get_active_type() const {
    for (int b = 0; b <= 14; ++b)
        if (has_bit(b)) return b;
    return 0;
}

bool buff::is_circle_buff() const {
    combat* bt = battle;
    return stub_id != 0 && bt && bt->find_object(stub_id) && type == BUFF_TYPE_CIRCLE;
}

// An empty list matches nothing, and a negative first entry matches everything. Otherwise the
// value must be listed: {5, 8} accepts 8 and refuses 7.
bool buff::test_valid_element_contain(const std::vector<int32_t>& list, int32_t value) {
    if (list.empty()) return false;
    if (list.front() < 0) return true;
    return contains(list, value);
}

// An empty list, or a skill without a template, means that the skill ties its buff to no
// positions.
bool buff::skill_has_target_positions() const {
    const skill_template* st = skill_tpl(skill_id);
    return st && !st->owner_leave_positions.empty();
}

bool buff::in_target_positions(int pos) const {
    const skill_template* st = skill_tpl(skill_id);
    return st && contains(st->owner_leave_positions, pos);
}

// ---- records ----

uint32_t buff::record(object* owner, int action) {
    combat* bt = owner_battle(owner);
    skill_agent* a = bt ? bt->agent() : nullptr;
    // Without an agent or an owner nothing is written and the last tag stays in force.
    if (!a || !owner) return record_tag;
    object* user = bt->find_object(user_id);
    uint32_t tag = 0;
    // The old tag is passed on only while the skill run that made the buff is still the current
    // one and the skill is not one the user was born with. In other cases the agent is given 0.
    if (run_id == a->get_skill_run_id() && !(user && user->is_born_skill(skill_id))) tag = record_tag;
    int32_t owner_id_now = owner->get_id();
    switch (action) {
        case BUFF_ACTION_ACTIVATE:
            tag = a->record_buff_activate(tag, buff_id, user_id, user ? user->get_field_pos() : -1, owner_id_now);
            break;
        case BUFF_ACTION_DEACTIVATE: tag = a->record_buff_deactivate(tag, buff_id, user_id, owner_id_now); break;
        case BUFF_ACTION_ATTACH: tag = a->record_buff_attach(tag, buff_id, user_id, owner_id_now); break;
        case BUFF_ACTION_DETACH: tag = a->record_buff_detach(tag, buff_id, user_id, owner_id_now); break;
        default: return record_tag;
    }
    // Keeping the tag lets the next record of the same run, and the target record in activate,
    // refer to this one.
    record_tag = tag;
    return tag;
}

void buff::record_dead(object* owner) {
    combat* bt = owner_battle(owner);
    if (bt && bt->agent() && owner)
        bt->agent()->record_dead(owner->get_id(), owner->get_combatcamp(), owner->get_field_pos());
}

// ---- tests ----

bool buff::test_target(object* target, bool user_pos_check) {
    combat* bt = owner_battle(target);
    if (!bt || !target) return false;
    object* user = bt->find_object(user_id);
    skill_ptr probe = skill::create(bt, skill_id, user_id, 0);
    if (!user || !probe->tpl()) return false;
    if (user_pos_check && !contains(probe->tpl()->use_positions, user->get_field_pos())) return false;
    // A named object rather than a temporary, so it lives until the return and spans the whole
    // search.
    current_skill_scope current(user, probe.get());
    skill_searcher s(bt, probe.get(), user);
    return s.search_target(target, buff_id);
}

// Asked when an event arrives and again inside activate, because a queued activation runs later,
// when the owner may have moved or the buff may have ended. Stubs never activate a buff. A
// max_activations of 0 or less sets no limit; with 2, the third attempt fails.
bool buff::test_activate(object* owner) {
    if (m_terminated || !owner || owner->is_stub()) return false;
    if (tpl && tpl->max_activations > 0 && m_activations >= tpl->max_activations) return false;
    if (owner->test_immune_skill_use(user_id, skill_id)) return false;
    if (!skill_tpl(skill_id) || !skill_has_target_positions()) return true;
    return in_target_positions(owner->get_field_pos());
}

bool buff::trigger_rule() const {
    if (!tpl) return false;
    // Such a buff needs no event at all; on_attach activates it straight away.
    if (tpl->activate_without_trigger > 0) return true;
    const std::pair<int, int32_t> direct[] = {
        {BUFF_TRIGGER_HIT_BY_OWNER, tpl->hit_by_owner},       {BUFF_TRIGGER_DAMAGE, tpl->react_to_damage},
        {BUFF_TRIGGER_HIT_ON_OWNER, tpl->hit_on_owner},       {BUFF_TRIGGER_OTHER_HIT, tpl->other_hit},
        {BUFF_TRIGGER_FRIEND_FRONT, tpl->friend_moves_front}, {BUFF_TRIGGER_ENEMY_FRONT, tpl->enemy_moves_front},
        {BUFF_TRIGGER_ENTER_STATE, tpl->activation_state},    {BUFF_TRIGGER_LEAVE_STATE, tpl->leave_state},
    };
    // These triggers are looked at before the inhibit bit and so win over it. With damage and
    // inhibit both set and their columns positive the answer is true; with owner death and inhibit
    // it is false.
    for (const auto& d : direct)
        if (has_bit(d.first) && d.second > 0) return true;
    if (has_bit(BUFF_TRIGGER_INHIBIT) && tpl->inhibit > 0) return false;
    if (has_bit(BUFF_TRIGGER_OWNER_DEATH) && tpl->owner_death > 0) return true;
    if (has_bit(BUFF_TRIGGER_OTHER_DEATH) && tpl->other_death > 0) return true;
    // Slot 2 holds the id of the skill that was used, stored there by on_event for the commander
    // and card skill events.
    int32_t used = get_effect_param(2);
    if (has_bit(BUFF_TRIGGER_OWN_CMD_SKILL) && test_valid_element_contain(tpl->own_cmd_skills, used)) return true;
    if (has_bit(BUFF_TRIGGER_ENEMY_CMD_SKILL) && test_valid_element_contain(tpl->enemy_cmd_skills, used)) return true;
    if (has_bit(BUFF_TRIGGER_CARD_SKILL) && test_valid_element_contain(tpl->card_skills, used)) return true;
    return false;
}

// ---- activation ----

bool buff::activate(object* owner) {
    if (!owner) return false;
    combat* bt = owner_battle(owner);
    // The early exits that set the terminated flag end the buff directly, without the queued
    // deactivation that term may add.
    if (!skill_tpl(skill_id)) {
        m_terminated = true;
        return false;
    }
    if (type == BUFF_TYPE_ONCE && owner->is_stub()) {
        m_terminated = true;
        return false;
    }
    // A buff that came from a stub works only at that stub's position: with the stub at 2 and the
    // owner now at 5, it ends. If the stub can no longer be found, this check is passed over.
    if (stub_id != 0 && bt) {
        object* stub = bt->find_object(stub_id);
        if (stub && stub->get_pos() != owner->get_pos()) {
            m_terminated = true;
            return false;
        }
    }
    if (!eff || !tpl) return false;
    if (!test_activate(owner)) return false;
    if (!trigger_rule()) return false;
    if (tpl->role == 1)
        owner->set_attacker(user_id);
    else if (tpl->role == 2)
        owner->set_defender(user_id);
    // Written before the effect runs, because it sets the tag that the target record after the
    // effect uses.
    record(owner, BUFF_ACTION_ACTIVATE);
    m_activating = true;
    int32_t p[5];
    get_effect_param_list(p);
    eff->set_param(p);
    int hp_before = owner->get_hp();
    eff->activate(*owner);
    if (bt && bt->agent()) bt->agent()->record_buff_target(record_tag, owner->get_id());
    m_activating = false;
    ++m_activations;
    m_active = true;
    m_exhausted = false;
    // Only the step from living to dead is recorded: 5 to -2 counts, while an owner already at 0
    // who drops further is not recorded again.
    if (hp_before > 0 && owner->get_hp() < 1) record_dead(owner);
    // Comes after the counters and flags, since deactivate does nothing unless the buff is active
    // and not exhausted.
    if (tpl->one_shot > 0) {
        deactivate(owner);
        m_terminated = true;
    }
    return true;
}

// Does not look at the terminated flag, and must not: the entry queued by term arrives here after
// that flag is set.
bool buff::deactivate(object* owner) {
    if (!owner || !m_active || m_exhausted || owner->is_stub()) return false;
    record(owner, BUFF_ACTION_DEACTIVATE);
    int hp_before = owner->get_hp();
    if (eff) eff->deactivate(*owner);
    if (hp_before > 0 && owner->get_hp() < 1) record_dead(owner);
    ++m_deactivations;
    // Each call undoes one activation. After two activations the first call leaves the buff open
    // and the second exhausts it.
    if (m_deactivations >= m_activations) m_exhausted = true;
    m_term_pending = false;
    return true;
}

void buff::on_attach(object* owner) {
    m_attached = true;
    if (!owner) return;
    combat* bt = owner_battle(owner);
    // An immune owner ends the buff before any attach record or activation; only the immunity
    // itself is recorded.
    if (owner->test_immune_skill_use(user_id, skill_id)) {
        if (bt && bt->agent()) bt->agent()->record_buff_issume(record_tag, user_id, owner->get_id());
        m_terminated = true;
        return;
    }
    record(owner, BUFF_ACTION_ATTACH);
    if (tpl && tpl->activate_without_trigger > 0) activate(owner);
}

void buff::on_detach(object* owner) {
    m_attached = false;
    if (owner && tpl) record(owner, BUFF_ACTION_DETACH);
}

void buff::term(object* owner, int queue_id, int run_group) {
    if (m_terminated) return;
    // Set before anything else, so a second call returns at once and activations still waiting in
    // the queue fail test_activate.
    m_terminated = true;
    // A deactivation is owed only for an activation not yet undone; a buff
    // that never acted leaves at once rather than waiting on a queue entry.
    if (m_exhausted || m_term_pending || !m_active || !owner) return;
    combat* bt = owner_battle(owner);
    if (!bt || !bt->agent()) return;
    // Stays set until deactivate runs.
    m_term_pending = true;
    owner->buff_enqueue(queue_id, run_group, this, BUFF_ACTION_DEACTIVATE);
}

// The bit must be set for the queued entry to have any effect, since activate gives up when
// trigger_rule finds no matching trigger.
void buff::queue_activation(object* owner, int queue_id, int run_group, int bit) {
    set_bit(bit);
    owner->buff_enqueue(queue_id, run_group, this, BUFF_ACTION_ACTIVATE);
}

// ---- events ----

void buff::on_event(object* owner, const skill_event& e) {
    if (m_terminated || !owner || !tpl) return;
    switch (e.kind) {
        case SKILL_EVENT_ENTER_STATE:
            // Round ends are counted before the state columns are read. With a duration of 2 the
            // second round end terminates the buff, and the return keeps it from being activated
            // by that same event.
            if (e.state_id == COMBAT_STATE_ROUND_END) {
                ++m_round_ends;
                if (tpl->duration_round_ends > 0 && m_round_ends >= tpl->duration_round_ends) {
                    term(owner, e.queue_id, owner->get_pos());
                    return;
                }
            }
            // The activation state takes precedence: if both columns name the same state, the buff
            // is activated there and not ended.
            if (e.state_id != tpl->activation_state) {
                if (e.state_id == tpl->end_state) term(owner, e.queue_id, owner->get_pos());
            } else if (test_activate(owner)) {
                queue_activation(owner, e.queue_id, owner->get_pos(), BUFF_TRIGGER_ENTER_STATE);
            }
            break;
        case SKILL_EVENT_LEAVE_STATE:
            if (e.state_id == tpl->leave_state && test_activate(owner))
                queue_activation(owner, e.queue_id, owner->get_pos(), BUFF_TRIGGER_LEAVE_STATE);
            break;
        case SKILL_EVENT_HIT: {
            // The target is tested first, so an owner who hits itself counts as hit, not as
            // hitting.
            int bit = e.target_id == owner->get_id()   ? BUFF_TRIGGER_HIT_ON_OWNER
                      : e.source_id == owner->get_id() ? BUFF_TRIGGER_HIT_BY_OWNER
                                                       : BUFF_TRIGGER_OTHER_HIT;
            int32_t column = bit == BUFF_TRIGGER_HIT_ON_OWNER   ? tpl->hit_on_owner
                             : bit == BUFF_TRIGGER_HIT_BY_OWNER ? tpl->hit_by_owner
                                                                : tpl->other_hit;
            if (column > 0) {
                set_bit(bit);
                if (test_activate(owner)) owner->buff_enqueue(-1, e.run_group, this, BUFF_ACTION_ACTIVATE);
            }
            break;
        }
        case SKILL_EVENT_KILL:
            // A positive other_death column rules out the owner_death reaction, even when the
            // owner is the one killed.
            if (tpl->other_death <= 0) {
                if (tpl->owner_death > 0 && e.target_id == owner->get_id() && test_activate(owner)) {
                    set_bit(BUFF_TRIGGER_OWNER_DEATH);
                    activate(owner);
                    // Death and damage activations run on the spot, so their bits are cleared
                    // afterwards and cannot let a later activation through.
                    trigger_flags = 0;
                }
            } else if (e.target_id != owner->get_id() && test_activate(owner)) {
                set_bit(BUFF_TRIGGER_OTHER_DEATH);
                activate(owner);
            }
            break;
        case SKILL_EVENT_DAMAGE:
            // Damage arrives as a negative value; zero and positive changes are passed over. The
            // slots have to be written before activate, which reads them when it hands the
            // parameters to the effect.
            if (e.value < 0 && tpl->react_to_damage > 0 && test_activate(owner)) {
                if ((eff && eff->kind() == 69) || e.flag == 1) set_effect_param(3, e.value);
                set_effect_param(4, e.run_id.run_group);
                set_bit(BUFF_TRIGGER_DAMAGE);
                activate(owner);
                trigger_flags = 0;
            }
            // Checked after the reaction, so a buff can still answer the very damage that ends it.
            if (tpl->end_on_damage > 0) term(owner, -1, e.run_id.run_group);
            break;
        case SKILL_EVENT_MOVE: on_event_move(owner, e); break;
        case SKILL_EVENT_CMD_SKILL:
            if (test_activate(owner)) {
                bool own = e.camp == owner->get_combatcamp();
                int bit = 0;
                if (own && contains(tpl->own_cmd_skills, e.value))
                    bit = BUFF_TRIGGER_OWN_CMD_SKILL;
                else if (!own && contains(tpl->enemy_cmd_skills, e.value))
                    bit = BUFF_TRIGGER_ENEMY_CMD_SKILL;
                if (bit) {
                    queue_activation(owner, -1, -1, bit);
                    // The queued activation needs the skill id in slot 2, because trigger_rule
                    // compares it with the same list once more.
                    set_effect_param(2, e.value);
                }
            }
            break;
        case SKILL_EVENT_CARD_SKILL:
            if (e.source_id == owner->get_id() && test_activate(owner) && contains(tpl->card_skills, e.value)) {
                queue_activation(owner, -1, -1, BUFF_TRIGGER_CARD_SKILL);
                set_effect_param(2, e.value);
            }
            break;
        default: break;
    }
}

void buff::on_event_move(object* owner, const skill_event& e) {
    if (m_terminated || !owner || !tpl) return;
    const skill_template* st = skill_tpl(skill_id);
    bool owner_moved = e.target_id == owner->get_id();
    bool user_moved = e.target_id == user_id;
    bool from_field = e.old_area == COMBAT_AREA_FIELD;
    bool to_field = e.area == COMBAT_AREA_FIELD;
    auto front_bit = [&]() {
        // The lowest id bit stands for the camp, as generated ids advance in steps of two: 101 and
        // 103 are on one side, 101 and 102 on opposite ones.
        bool same_camp = (e.target_id & 1) == (owner->get_id() & 1);
        int bit = same_camp ? BUFF_TRIGGER_FRIEND_FRONT : BUFF_TRIGGER_ENEMY_FRONT;
        int32_t column = same_camp ? tpl->friend_moves_front : tpl->enemy_moves_front;
        if (column > 0) queue_activation(owner, -1, -1, bit);
    };
    if (from_field && !to_field) {
        bool ends = false;
        // The owner leaving the field ends the buff if its skill lists positions or the template
        // asks for it.
        if (owner_moved && (skill_has_target_positions() || tpl->end_owner_leaves_field > 0)) ends = true;
        if (user_moved) {
            bool left_front = front(e.old_pos), left_back = back(e.old_pos);
            // Only the row the user left counts, and either the buff's or the skill's template may
            // ask for the end.
            if ((left_front && (tpl->end_user_leaves_front > 0 || (st && st->end_user_leaves_front > 0))) ||
                (left_back && (tpl->end_user_leaves_back > 0 || (st && st->end_user_leaves_back > 0))))
                ends = true;
        }
        if (ends) term(owner, -1, -1);
        return;
    }
    if (!from_field && to_field) {
        if (front(e.pos)) front_bit();
        return;
    }
    if (from_field && to_field && valid_pos(e.old_pos) && valid_pos(e.pos)) {
        // With positions 1, 2 and 3 listed, a move from 2 to 5 ends the buff and one from 2 to 3
        // does not. A start outside the list does not end it either.
        if (owner_moved && skill_has_target_positions() && in_target_positions(e.old_pos) &&
            !in_target_positions(e.pos)) {
            term(owner, -1, -1);
            return;
        }
        if (user_moved) {
            // Going forward counts as leaving the back row and going back as leaving the front, so
            // each direction is paired with the column of the row left behind.
            bool back_to_front = back(e.old_pos) && front(e.pos);
            bool front_to_back = front(e.old_pos) && back(e.pos);
            bool off_use = st && contains(st->use_positions, e.old_pos) && !contains(st->use_positions, e.pos);
            if ((back_to_front && tpl->end_user_leaves_back > 0) || (front_to_back && tpl->end_user_leaves_front > 0) ||
                off_use) {
                term(owner, -1, -1);
                return;
            }
        }
        // Within the field only a step from back to front triggers; 1 to 2 stays in the front row
        // and does nothing. Reached only if the move did not end the buff.
        if (back(e.old_pos) && front(e.pos)) front_bit();
    }
}

}  // namespace battle
