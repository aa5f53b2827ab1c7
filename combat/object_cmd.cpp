/*
 * Plays a camp's commander through the states of a round and implements the stubs that stand for
 * the field's slots. On entering a state the commander queues the passive skills bound to it and
 * does that state's own work, such as recovering sp, dealing or bringing in cards. Deploys are
 * first planned as object ids on the stubs and turned into queued entries in
 * enter_state_roundenter(). The selected skill and its targets are kept until the skill fire state
 * uses them. A stub stages new buffs and merges them in calc(), ready for a card that takes the
 * slot.
 */
#include "combat/object_cmd.h"

#include <algorithm>
#include <climits>

#include "combat/combat.h"
#include "combat/object_card.h"
#include "combat/skill.h"
#include "combat/skill_manager.h"

namespace battle {

namespace {

bool contains(const std::vector<int32_t>& list, int32_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

}  // namespace

object_cmd::object_cmd(const std::vector<int32_t>& skills, const std::vector<int32_t>& levels, int count) {
    // At most three skills are kept, fewer when count or the list is shorter: count 5 with two
    // skills gives 2. A skill without a level gets 0.
    int n = std::min({count, 3, static_cast<int>(skills.size())});
    for (int i = 0; i < n; ++i) {
        set(OD_CMDSKILL0 + i, skills[i]);
        set(OD_CMDSKILLLEVEL0 + i, i < static_cast<int>(levels.size()) ? levels[i] : 0);
        // The remaining uses start from the skill's sp cost column, as the
        // tables are written; a negative value means unlimited.
        if (const skill_template* t = skill_tpl(skills[i]))
            set(OD_CMDSKILLVALIDCOUNT0 + i, t->sp_cost < 0 ? INT32_MAX : t->sp_cost);
    }
    set(OD_SPINCREMENT, 0);
}

object_cmd* object_cmd::create(const std::vector<int32_t>& skills, const std::vector<int32_t>& levels, int count) {
    auto* c = new object_cmd(skills, levels, count);
    if (!c->init()) {
        delete c;
        return nullptr;
    }
    return c;
}

// Leaves the skill slots filled by the constructor alone, so a second run would refill hp and sp
// without losing skills.
bool object_cmd::init() {
    set(OD_MAXHP, 30);
    set(OD_MAXSP, 10);
    set(OD_HP, 30);
    set(OD_SP, 10);
    return true;
}

object* object_cmd::peer_object() const { return m_battle ? m_battle->cmd(enemy_camp_of(camp())) : nullptr; }

object* object_cmd::own_stub(int pos) const { return m_battle ? m_battle->stub_object(camp(), pos) : nullptr; }

// A freeze depends on camp, round and state together, and refuses deploy, redeploy and cancel
// alike.
bool object_cmd::frozen_now() const {
    return m_battle && m_battle->test_freezed(camp(), m_battle->round(), m_battle->current_state_id());
}

// An index outside 0 to 2 gives 0, like an empty slot, instead of reading a neighbouring data
// slot.
int32_t object_cmd::get_cmdskill(signed char i) const { return (i >= 0 && i <= 2) ? data(OD_CMDSKILL0 + i) : 0; }

int32_t object_cmd::get_cmdskillnum() const {
    int n = 0;
    for (int i = 0; i < 3; ++i)
        if (data(OD_CMDSKILL0 + i) != 0) ++n;
    return n;
}

void object_cmd::set_maxsp(short v) {
    set(OD_MAXSP, v);
    // A lowered maximum pulls the current sp down with it: sp 8 with a new maximum of 6 applies
    // -2.
    if (get_sp() > v) modify_sp(static_cast<short>(v - get_sp()));
}

// Limits the change before applying it. With sp 7 of 10, a gain of 5 becomes 3 and a loss of 9
// becomes 7.
void object_cmd::modify_sp(short d) {
    short sp = static_cast<short>(get_sp());
    short maxsp = static_cast<short>(get_maxsp());
    if (d < 0 && d < -sp) d = static_cast<short>(-sp);
    if (d > 0 && d > maxsp - sp) d = static_cast<short>(maxsp - sp);
    set(OD_SP, static_cast<short>(sp + d));
}

void object_cmd::modify_maxsp(short d) {
    if (d < -get_maxsp()) d = static_cast<short>(-get_maxsp());
    set(OD_MAXSP, get_maxsp() + d);
}

// The caller reads the discounted price back: cost 5 with discount 2 becomes 3, and a larger
// discount gives 0, not a gain. modify_sp() merely stops at 0, so whether the camp can afford the
// cost has to be tested beforehand.
void object_cmd::consume_sp(int& cost) {
    cost = std::max(cost - get_spdiscount(), 0);
    modify_sp(static_cast<short>(-cost));
}

// Accepts 0, which clears the selection, or an id from the three slots; other ids are ignored.
void object_cmd::set_cmdskillselected(int id) {
    bool held = id == 0;
    for (int i = 0; i < 3; ++i)
        if (id != 0 && data(OD_CMDSKILL0 + i) == id) held = true;
    if (!held || id == get_cmdskillselected()) return;
    // Read before the slot is overwritten, because leaving urgent support is what drops the flag
    // that test_deploy_card() relies on.
    int previous = get_cmdskillselected();
    set(OD_CMDSKILLSELECTED, id);
    if (id == SKILL_ID_URGENT_SUPPORT)
        set(OD_URGENTFLAG, 1);
    else if (previous == SKILL_ID_URGENT_SUPPORT)
        set(OD_URGENTFLAG, 0);
}

// Duplicates are skipped and order is kept; skill_enqueue() judges the side by the first target.
void object_cmd::add_cmdskilltarget(int id) {
    if (!contains(m_targets, id)) m_targets.push_back(id);
}

void object_cmd::del_cmdskilltarget(int id) {
    m_targets.erase(std::remove(m_targets.begin(), m_targets.end(), id), m_targets.end());
}

// Only notes the plan on the stub; no card moves yet. The rules are not checked here, so
// test_deploy_card() has to be asked first.
bool object_cmd::deploy_card(int32_t card_id, int pos) {
    if (object* s = own_stub(pos)) s->set_deploycard(card_id);
    return true;
}

bool object_cmd::cancel_deploy_card(int pos) {
    if (object* s = own_stub(pos)) s->set_deploycard(0);
    return true;
}

bool object_cmd::redeploy_card(int32_t card_id, int new_pos, int old_pos) {
    // The old slot is cleared first, so the card is not planned in two places.
    cancel_deploy_card(old_pos);
    deploy_card(card_id, new_pos);
    return true;
}

// The id names an object in the battle, not a row of the card table; the row is reached through
// the object found.
bool object_cmd::test_deploy_card(int32_t card_id, int pos) {
    if (!m_battle || frozen_now() || pos < 0 || pos > 6) return false;
    object* o = m_battle->find_object(card_id);
    if (!o || !o->is_card()) return false;
    const card_template* t = static_cast<object_card*>(o)->tpl();
    if (!t) return false;
    if (m_battle->get_round_card_leadership_limit(camp(), m_battle->round()) < o->get_leadership()) return false;
    if (o->get_cardid() <= 0) return false;
    int state = m_battle->current_state_id();
    if (state == COMBAT_STATE_ROUND_DEPLOY) {
        if (get_deploynum() <= 0) return false;
    } else if (state == COMBAT_STATE_ROUND_SKILL_SELECT) {
        // In the skill select state only urgent support opens a deploy, and only to the back line.
        if (!get_skill_urgent_flag() || pos < 4) return false;
    } else {
        return false;
    }
    // A back slot needs its front slot taken: 5 is refused while 2 is free.
    if (pos >= 4 && m_battle->test_oper_pos_free(camp(), pos - 3)) return false;
    if (!m_battle->test_oper_pos_free(camp(), pos)) return false;
    // A card that already has a planned position is refused here; changing it goes through the
    // redeploy pair.
    if (m_battle->get_deployed_pos(card_id) != -1) return false;
    return contains(t->deploy_positions, pos);
}

bool object_cmd::test_redeploy_card(int32_t card_id, int new_pos, int old_pos) {
    if (!m_battle || frozen_now()) return false;
    if (new_pos < 0 || new_pos > 6 || old_pos < 0 || old_pos > 6 || new_pos == old_pos) return false;
    // Moving a plan includes withdrawing it, so whatever blocks a cancel blocks the move too.
    if (!test_cancel_deploy_card(old_pos)) return false;
    if (new_pos >= 4 && m_battle->test_oper_pos_free(camp(), new_pos - 3)) return false;
    if (!m_battle->test_oper_pos_free(camp(), new_pos)) return false;
    object* o = m_battle->find_object(card_id);
    if (!o || !o->is_card()) return false;
    const card_template* t = static_cast<object_card*>(o)->tpl();
    if (!t || o->get_cardid() == -1) return false;
    return contains(t->deploy_positions, new_pos);
}

bool object_cmd::test_cancel_deploy_card(int pos) {
    if (!m_battle || frozen_now() || pos < 0 || pos > 6) return false;
    object* s = own_stub(pos);
    if (!s || s->get_deploycard() == 0) return false;
    // A front plan stays while another sits behind it: with plans on 1 and 4, slot 4 must be
    // cancelled first.
    if (pos >= 1 && pos <= 3) {
        object* behind = own_stub(pos + 3);
        if (behind && behind->get_deploycard() != 0) return false;
    }
    return true;
}

// Returns 0 both for a skill that is used up and for one not held. Id 0 is excluded, as it would
// match an empty slot.
int32_t object_cmd::get_skill_valid_count(int32_t skill_id) const {
    for (int i = 0; i < 3; ++i)
        if (skill_id != 0 && data(OD_CMDSKILL0 + i) == skill_id) return data(OD_CMDSKILLVALIDCOUNT0 + i);
    return 0;
}

void object_cmd::modify_skill_valid_count(int32_t skill_id, int delta) {
    for (int i = 0; i < 3; ++i) {
        if (skill_id == 0 || data(OD_CMDSKILL0 + i) != skill_id) continue;
        // Unlimited is stored as INT32_MAX, so adding to it would overflow 32 bits. The sum is
        // made in 64 bits and clamped to 0 through INT32_MAX.
        int64_t v = static_cast<int64_t>(data(OD_CMDSKILLVALIDCOUNT0 + i)) + delta;
        set(OD_CMDSKILLVALIDCOUNT0 + i, static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX)));
        return;
    }
}

// Gives -1 when no slot has a skill template.
int32_t object_cmd::get_max_skill_level() const {
    int32_t best = -1;
    for (int i = 0; i < 3; ++i)
        if (const skill_template* t = skill_tpl(data(OD_CMDSKILL0 + i))) best = std::max(best, t->level);
    return best;
}

// Gives INT32_MAX when no slot has a skill template, so callers have to expect that value.
int32_t object_cmd::get_min_skill_level() const {
    int32_t best = INT32_MAX;
    for (int i = 0; i < 3; ++i)
        if (const skill_template* t = skill_tpl(data(OD_CMDSKILL0 + i))) best = std::min(best, t->level);
    return best;
}

// Works out which side the skill reaches and passes it on as part of the order. Side 0 is the own
// camp, 1 the enemy, 2 both or neither, 3 undecided. The explicit target decides first, then the
// first chosen target, then which buff lists the skill has.
skill_entry_ptr object_cmd::skill_enqueue(int queue_id, int run_group, int skill_id, int group, int count,
                                          int32_t target_id) {
    if (!m_battle) return std::make_shared<skill_q_entry>();
    int side = 3;
    object* target = m_battle->find_object(target_id);
    const skill_template* t = skill_tpl(skill_id);
    if (target) {
        side = is_enemy(target) ? 1 : 0;
    } else if (!m_targets.empty()) {
        object* first = m_battle->find_object(m_targets.front());
        side = first ? (is_enemy(first) ? 1 : 0) : 3;
    } else if (!t || (t->friend_buffs.empty() && t->enemy_buffs.empty())) {
        side = 3;
    } else if (t->friend_buffs.empty()) {
        side = 1;
    } else if (t->enemy_buffs.empty()) {
        side = 0;
    } else {
        // A skill with both kinds of buffs: a probe of its target search
        // tells which side it reaches now; both sides, or none, is 2.
        skill_ptr probe = skill::create(m_battle, skill_id, get_id(), 0);
        skill_searcher s(m_battle, probe.get(), this);
        s.run();
        const bool enemies = !probe->target_enemy_empty();
        const bool friends = !probe->target_friend_empty();
        side = enemies == friends ? 2 : enemies ? 1 : 0;
    }
    // The side outweighs the group as long as groups stay below 65536: side 1 with group 7 gives
    // 65543, above side 0 with whatever group.
    int32_t order = side * 65536 + (t ? t->group : 0);
    skill_agent* a = m_battle->agent();
    if (!a) return std::make_shared<skill_q_entry>();
    return a->skill_enqueue(queue_id, run_group, skill_id, group, count, get_id(), target_id, order);
}

void object_cmd::trigger_passive_skill(int state) {
    if (!m_battle) return;
    for (int i = 0; i < 3; ++i) {
        int32_t id = data(OD_CMDSKILL0 + i);
        const skill_template* t = id > 0 ? skill_tpl(id) : nullptr;
        // Skills with active above 0 wait to be selected and are not fired by a state.
        if (!t || t->active > 0) continue;
        // A skill bound to the battle's begin fires at round begin of round 1 only; the others
        // fire each time their state comes up.
        bool fire = t->trigger_state == COMBAT_STATE_BEGIN
                        ? (state == COMBAT_STATE_ROUND_BEGIN && m_battle->round() == 1)
                        : state == t->trigger_state;
        if (fire) skill_enqueue(m_battle->current_queueid(), 0, id, SKILL_GROUP_CMD, 1, 0);
    }
}

bool object_cmd::enter_state_roundbegin() {
    trigger_passive_skill(COMBAT_STATE_ROUND_BEGIN);
    operation_reset();
    return true;
}

bool object_cmd::enter_state_roundrecover() {
    if (!m_battle) return false;
    trigger_passive_skill(COMBAT_STATE_ROUND_RECOVER);
    // Round 1 queues no recovery, as init() starts the commander with full sp.
    if (m_battle->round() == 1) return true;
    skill_entry_ptr e = skill_enqueue(m_battle->current_queueid(), 0, SKILL_ID_RECOVER, SKILL_GROUP_CMD, 1, 0);
    bool ok = e && e->queued;
    if (ok) {
        // The increment may be negative, so the total stops at 0: 3 with an increment of -5
        // recovers nothing.
        int v = m_battle->get_sp_recover_num(camp(), m_battle->round()) + get_spincrement();
        e->set_friend_param(0, 0, std::max(v, 0));
    }
    operation_reset();
    return ok;
}

bool object_cmd::enter_state_rounddeal() {
    if (!m_battle) return false;
    trigger_passive_skill(COMBAT_STATE_ROUND_DEAL);
    skill_entry_ptr e = skill_enqueue(m_battle->current_queueid(), 0, SKILL_ID_DEAL, SKILL_GROUP_CMD, 1, 0);
    if (e) e->set_friend_param(0, 0, m_battle->get_deal_num(camp(), m_battle->round()));
    operation_reset();
    return true;
}

bool object_cmd::enter_state_rounddeploy() {
    if (!m_battle) return false;
    trigger_passive_skill(COMBAT_STATE_ROUND_DEPLOY);
    // Adds to the number already there, so deploys granted since leave_state_rounddeploy() zeroed
    // the slot still count.
    modify_deploynum(m_battle->get_deploy_num(camp(), m_battle->round()));
    operation_reset();
    return true;
}

// True means that the battle has just ended by surrender. Camp 0 is the attacking side, so its
// surrender gives the defender the win.
bool object_cmd::on_state_rounddeploy() {
    if (!m_battle || !m_battle->test_auto_surrender(camp())) return false;
    m_battle->end(camp() == 0 ? COMBAT_RESULT_DEFENDER_WIN : COMBAT_RESULT_ATTACKER_WIN);
    return true;
}

bool object_cmd::on_state_roundskillselect() { return on_state_rounddeploy(); }

bool object_cmd::leave_state_rounddeploy() {
    set(OD_DEPLOYNUM, 0);
    return true;
}

bool object_cmd::enter_state_roundenter() {
    if (!m_battle) return false;
    trigger_passive_skill(COMBAT_STATE_ROUND_ENTER);
    // Front slots come before back slots, and each position becomes the run group of its entry.
    for (int p = 1; p <= 6; ++p) {
        object* s = own_stub(p);
        if (!s || s->get_deploycard() == 0) continue;
        int32_t card_id = s->get_deploycard();
        // The plan is used up before the card is looked up, so an id that no longer resolves is
        // not tried again.
        s->set_deploycard(0);
        object* o = m_battle->find_object(card_id);
        if (!o || !o->is_card()) continue;
        // Clears silence before queuing; a silenced card's skill_enqueue() would refuse the enter
        // skill.
        o->init();
        skill_entry_ptr e =
            o->skill_enqueue(m_battle->current_queueid(), p, SKILL_ID_ENTER, SKILL_GROUP_CMD, 1, card_id);
        if (e) {
            e->set_friend_param(0, 0, p);
            e->set_friend_param(0, 1, 0);
        }
        // Keeps enter skills from firing when the card lands on the field; the card's own
        // on_state_roundenter() lifts this and queues them.
        o->disable_enterskill();
    }
    operation_reset();
    return true;
}

bool object_cmd::enter_state_roundskillselect() {
    trigger_passive_skill(COMBAT_STATE_ROUND_SKILL_SELECT);
    set(OD_CMDSKILLUSENUM, 1);
    // Starts the choice with an empty list, since a leftover first target would decide the side of
    // the next skill.
    m_targets.clear();
    operation_reset();
    return true;
}

bool object_cmd::leave_state_roundskillselect() {
    set(OD_CMDSKILLUSENUM, 0);
    return true;
}

bool object_cmd::enter_state_roundskillfire() {
    if (!m_battle) return false;
    trigger_passive_skill(COMBAT_STATE_ROUND_SKILL_FIRE);
    int32_t selected = get_cmdskillselected();
    if (selected <= 0) return false;
    // Through the setter, so that firing urgent support also ends its
    // back-line deploy window.
    set_cmdskillselected(0);
    // Tested after the selection is cleared, so a disabled commander loses the choice instead of
    // firing it in a later round.
    if (is_cmdskill_disabled()) return false;
    skill_enqueue(m_battle->current_queueid(), 0, selected, SKILL_GROUP_CMD, 1, 0);
    skill_event e;
    e.kind = SKILL_EVENT_CMD_SKILL;
    e.camp = camp();
    e.value = selected;
    m_battle->push_event(e);
    m_battle->on_use_cmd_skill(camp(), selected);
    operation_reset();
    return true;
}

// Targets are dropped on leaving, not on entry, because queuing the selected skill still reads
// them.
bool object_cmd::leave_state_roundskillfire() {
    m_targets.clear();
    return true;
}

bool object_cmd::enter_state_roundsupport() {
    operation_reset();
    trigger_passive_skill(COMBAT_STATE_ROUND_SUPPORT);
    return true;
}

bool object_cmd::enter_state_roundfight() {
    if (!m_battle) return false;
    operation_reset();
    // If surrender ends the battle here, the fight passives are not queued.
    if (m_battle->test_auto_surrender(camp())) {
        m_battle->end(camp() == 0 ? COMBAT_RESULT_DEFENDER_WIN : COMBAT_RESULT_ATTACKER_WIN);
        return true;
    }
    trigger_passive_skill(COMBAT_STATE_ROUND_FIGHT);
    return true;
}

bool object_cmd::enter_state_roundend() {
    operation_reset();
    trigger_passive_skill(COMBAT_STATE_ROUND_END);
    return true;
}

void object_cmd::die() {
    if (!m_battle) return;
    skill_event e;
    e.kind = SKILL_EVENT_KILL;
    e.target_id = get_id();
    // Zero tells a commander's kill event from a card's, which carries its card id.
    e.card_id = 0;
    e.source_id = data(OD_ATTACKER);
    e.camp = camp();
    e.run_group = m_battle->current_run_group_id();
    m_battle->push_event(e);
}

// Finds a hand or planned card and a back position behind an occupied front slot, then queues the
// card's entry. Sp is compared with the cost but not taken here. The result is true once both card
// and position are found.
bool object_cmd::use_urgent_support_skill() {
    if (!m_battle) return false;
    const skill_template* t = skill_tpl(SKILL_ID_URGENT_SUPPORT);
    const object_list& hand = m_battle->obj_hand(camp());
    if (hand.empty() || !t || get_sp() < t->sp_cost) return false;
    object* card = nullptr;
    int pos = -1;
    // The computer prefers the current card of its deploy plan. If the plan has run out or that
    // card is not in hand, the strongest hand card is taken; on a tie the earlier one stays, and
    // strength 0 is not picked.
    if (m_computer) {
        const auto& plan = m_battle->ai_deploy();
        int idx = m_battle->ai_deploy_index();
        if (idx < static_cast<int>(plan.size())) {
            for (object* o : hand)
                if (o && o->get_cardid() == plan[idx]) {
                    card = o;
                    break;
                }
        }
        if (!card) {
            int best = 0;
            for (object* o : hand)
                if (o && o->get_strength() > best) {
                    best = o->get_strength();
                    card = o;
                }
        }
        // Takes the first empty back slot with a card before it: with only slot 2 filled, that is
        // 5.
        for (int p = 4; p <= 6; ++p)
            if (!m_battle->field_object(camp(), p) && m_battle->field_object(camp(), p - 3)) {
                pos = p;
                break;
            }
    } else {
        for (int p = 4; p <= 6; ++p) {
            object* s = own_stub(p);
            object* o = s ? m_battle->find_object(s->get_deploycard()) : nullptr;
            // Otherwise the card comes from a plan on a back stub, and the slot before it must
            // hold a card on the field, not just another plan.
            if (s && s->get_deploycard() != 0 && o && m_battle->field_object(camp(), p - 3)) {
                card = o;
                pos = p;
                break;
            }
        }
    }
    if (!card || pos < 0) return false;
    if (card->is_card()) {
        card->init();
        skill_entry_ptr e =
            card->skill_enqueue(m_battle->current_queueid(), 0, SKILL_ID_ENTER, SKILL_GROUP_CMD, 1, card->get_id());
        // The entry receives the id of the card in front instead of a position: for position 5,
        // the card on 2.
        object* front = m_battle->field_object(camp(), pos - 3);
        if (e) {
            e->set_friend_param(0, 0, front ? front->get_id() : 0);
            e->set_friend_param(0, 1, 2);
        }
    }
    return true;
}

// Looks for a front position other than the card's own and records the card and that position as
// targets. It neither queues the skill nor takes sp; the cost is only compared.
bool object_cmd::computer_use_exact_direct_skill(object* card) {
    if (!m_battle || !card || !card->is_card() || card->get_area() != COMBAT_AREA_FIELD) return false;
    int own = card->get_pos();
    if (own < 1 || own > 3) return false;
    const skill_template* t = skill_tpl(SKILL_ID_EXACT_DIRECT);
    if (!t || get_sp() < t->sp_cost) return false;
    int enemy = enemy_camp_of(camp());
    int chosen = -1;
    // Rules form the outer loop, so a better rule beats a lower position. First comes an empty
    // enemy slot, then an enemy whose attack is below the card's hp, then one whose hp is below
    // the card's attack. An empty slot 3 wins over a weak enemy on 1.
    for (int rule = 0; rule < 3 && chosen < 0; ++rule) {
        for (int p = 1; p <= 3; ++p) {
            if (p == own) continue;
            object* o = m_battle->field_object(enemy, p);
            bool ok = rule == 0   ? o == nullptr
                      : rule == 1 ? (o && o->get_attack() < card->get_hp())
                                  : (o && o->get_hp() < card->get_attack());
            if (ok) {
                chosen = p;
                break;
            }
        }
    }
    if (chosen < 0) return false;
    add_cmdskilltarget(card->get_id());
    // The second target is this camp's stub at the chosen position, not the enemy slot searched
    // above.
    if (object* s = own_stub(chosen)) add_cmdskilltarget(s->get_id());
    return true;
}

// ---- stubs ----

object_stub* object_stub::create() {
    auto* s = new object_stub();
    s->init();
    return s;
}

bool object_stub::init() {
    set(OD_HP, 1);
    set(OD_MAXHP, 1);
    return true;
}

// Faces the front line as a card does, 5 looking at 2, but returns the opposing stub, whether or
// not a card stands there.
object* object_stub::peer_object() const {
    int p = get_pos();
    if (!m_battle || p < 1 || p > 6) return nullptr;
    return m_battle->stub_object(enemy_camp_of(get_combatcamp()), p > 3 ? p - 3 : p);
}

// Answers for the card now standing on the slot, so the value changes with the occupant and is 0
// when empty.
int32_t object_stub::get_skillnum() const {
    object* o = m_battle ? m_battle->field_object(get_combatcamp(), get_pos()) : nullptr;
    return o ? o->get_skillnum() : 0;
}

int32_t object_stub::is_only_id_attack() const {
    object* o = m_battle ? m_battle->field_object(get_combatcamp(), get_pos()) : nullptr;
    return o ? o->is_only_id_attack() : 0;
}

// Drops a plan left on the slot, so the deploy state starts without one.
bool object_stub::enter_state_rounddeploy() {
    set(OD_DEPLOYCARD, 0);
    return true;
}

// Only stages the buff; m_buffs does not contain it until calc(). Setting stub_id ties it to this
// slot, which the removal code compares before touching a buff on a card.
void object_stub::add_buff(const buff_ptr& b) {
    if (!b) return;
    b->reset();
    b->stub_id = get_id();
    b->taken = false;
    m_to_add.push_back(b);
}

// Staged buffs are ordered first and then go behind those already held. Clearing the staging list
// keeps the next call from adding them twice.
bool object_stub::calc() {
    sort_buff_to_add();
    m_buffs.insert(m_buffs.end(), m_to_add.begin(), m_to_add.end());
    m_to_add.clear();
    return true;
}

// A circle buff from this slot may sit on the occupant or still wait in the stub, so both places
// are searched for the given user.
void object_stub::remove_buff(int32_t user_id) {
    object* o = m_battle ? m_battle->field_object(get_combatcamp(), get_pos()) : nullptr;
    if (o) {
        std::vector<buff_ptr> copy = o->attached_buffs();
        for (const buff_ptr& b : copy) {
            if (b->type != BUFF_TYPE_CIRCLE || b->user_id != user_id || b->stub_id != get_id()) continue;
            // The tie to the slot is cut before term(), so the buff no longer counts as this
            // stub's while it ends.
            b->stub_id = 0;
            b->term(o, -1, -1);
            b->removed_by_stub = true;
        }
    }
    m_buffs.erase(
        std::remove_if(m_buffs.begin(), m_buffs.end(),
                       [user_id](const buff_ptr& b) { return b->type == BUFF_TYPE_CIRCLE && b->user_id == user_id; }),
        m_buffs.end());
}

// Called for each slot when the user moves. On the occupant only circle buffs from this slot that
// also pass check() are ended.
void object_stub::remove_buff_on_user_move(object* user) {
    if (!user) return;
    object* o = m_battle ? m_battle->field_object(get_combatcamp(), get_pos()) : nullptr;
    if (o) {
        std::vector<buff_ptr> copy = o->attached_buffs();
        for (const buff_ptr& b : copy) {
            if (b->type != BUFF_TYPE_CIRCLE || b->user_id != user->get_id() || b->stub_id != get_id()) continue;
            if (!check(b.get(), user)) continue;
            b->stub_id = 0;
            b->term(o, -1, -1);
        }
    }
    // Among the stub's waiting buffs there is no type test, unlike in remove_buff(): the user and
    // check() alone decide.
    m_buffs.erase(
        std::remove_if(m_buffs.begin(), m_buffs.end(),
                       [&](const buff_ptr& b) { return b->user_id == user->get_id() && check(b.get(), user); }),
        m_buffs.end());
}

}  // namespace battle
