/*
 * Runs a card through a battle: it copies the card's table row into data slots, queues the row's
 * skills when a state hook or a move calls for them, and trades buffs with the stub of its slot.
 * init() fills the slots and runs again in reset() and transformation(), overwriting what the
 * battle changed there. Skills are queued through skill_enqueue(), where silence filters them.
 * on_move() reacts to moves by comparing the old area and position slots with the current ones.
 * Death takes two steps: die() marks the card and reports the kill, then move_to_grave() moves it.
 */
#include "combat/object_card.h"

#include <algorithm>

#include "combat/combat.h"
#include "combat/skill_manager.h"

namespace battle {

namespace {

bool contains(const std::vector<int32_t>& list, int32_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// Positions 1 to 3 are the front line and 4 to 6 the back line, so the slot behind p is p + 3; 0
// belongs to neither.
bool front(int p) { return p >= 1 && p <= 3; }
bool back(int p) { return p >= 4 && p <= 6; }

}  // namespace

object_card::object_card(int32_t card_id) { m_data[OD_ORIGINALCARDID] = card_id; }

// The constructor stores the id without looking it up, so a bad id only shows in init(), and the
// half-built card is deleted here.
object_card* object_card::create(int32_t card_id) {
    auto* c = new object_card(card_id);
    if (!c->init()) {
        delete c;
        return nullptr;
    }
    return c;
}

// The row is found through get_cardid(), so a transformed card is filled from its new form. A
// missing row returns false before a slot is touched. Success always means full hp, no silence and
// an alive grave state, even for a card that was dead.
bool object_card::init() {
    const card_template* t = card_tpl(get_cardid());
    if (!t) return false;
    m_tpl = t;
    set(OD_MAXHP, t->maxhp);
    set(OD_HP, t->maxhp);
    set(OD_ATTACK, t->attack);
    set(OD_CORENAME, t->corename);
    set(OD_LEADERSHIP, t->leadership);
    set(OD_CARDCAMP, t->cardcamp);
    set(OD_RACE, t->race);
    set(OD_RARITY, t->rarity);
    set(OD_DEFENSE, 0);
    set(OD_DODGE, 0);
    set(OD_MULTIATTACK, 0);
    set(OD_ATTACKPLUS, 0);
    set(OD_HEAVYATTACKRATE, 0);
    set(OD_HEAVYATTACK, 0);
    set(OD_DAMAGEDLIMIT, -1);
    m_immune_card = 0;
    m_immune_cmd = 0;
    set(OD_TAUNT, 0);
    set(OD_SILENT, 0);
    set(OD_DISABLE_ATTACK, 0);
    m_grave = GRAVE_ALIVE;
    return true;
}

// A nonzero transformation wins: original 100 with transformation 205 gives 205, and 100 again
// once the slot is cleared.
int32_t object_card::get_cardid() const {
    int32_t t = data(OD_TRANSFORMATION);
    return t != 0 ? t : data(OD_ORIGINALCARDID);
}

// The commander is the object at field position 0. Without a battle or a commander this is null,
// and the sp and deploy methods below give 0 or do nothing.
object* object_card::my_cmd() const { return m_battle ? m_battle->field_object(get_combatcamp(), 0) : nullptr; }

int32_t object_card::get_sp() const {
    object* c = my_cmd();
    return c ? c->get_sp() : 0;
}
int32_t object_card::get_maxsp() const {
    object* c = my_cmd();
    return c ? c->get_maxsp() : 0;
}
int32_t object_card::get_spdiscount() const {
    object* c = my_cmd();
    return c ? c->get_spdiscount() : 0;
}
int32_t object_card::get_spincrement() const {
    object* c = my_cmd();
    return c ? c->get_spincrement() : 0;
}
int32_t object_card::get_dealnum() const {
    object* c = my_cmd();
    return c ? c->get_dealnum() : 0;
}
int32_t object_card::get_deploynum() const {
    object* c = my_cmd();
    return c ? c->get_deploynum() : 0;
}
bool object_card::is_support_disabled() const {
    object* c = my_cmd();
    return c && c->is_support_disabled();
}
void object_card::modify_spdiscount(int d) {
    if (object* c = my_cmd()) c->modify_spdiscount(d);
}
void object_card::modify_spincrement(int d) {
    if (object* c = my_cmd()) c->modify_spincrement(d);
}
// The cost is a reference because the commander writes the discounted price back into it.
void object_card::consume_sp(int& cost) {
    if (object* c = my_cmd()) c->consume_sp(cost);
}
// The change must fit in 16 bits. The commander limits its own copy, so the caller's d comes back
// unchanged.
void object_card::modify_sp(int& d) {
    if (object* c = my_cmd()) c->modify_sp(static_cast<short>(d));
}
void object_card::modify_maxsp(int& d) {
    if (object* c = my_cmd()) c->modify_maxsp(static_cast<short>(d));
}

bool object_card::test_skill_group(signed char g) const {
    if (g < 1 || g > 11 || !m_tpl) return false;
    return !m_tpl->group(g).empty();
}

bool object_card::test_skill_id(int id) const {
    if (!m_tpl) return false;
    for (const auto& list : m_tpl->skills)
        if (contains(list, id)) return true;
    return false;
}

bool object_card::is_born_skill(int id) const { return m_tpl && contains(m_tpl->group(SKILL_GROUP_BORN), id); }

// Adds list sizes, so an id listed in two groups counts twice.
int32_t object_card::get_skillnum() const {
    if (!m_tpl) return 0;
    int32_t n = 0;
    for (const auto& list : m_tpl->skills) n += static_cast<int32_t>(list.size());
    return n;
}

// Gives 1 when the attack group holds just the plain attack and the other groups are empty. An
// extra die skill makes it 0, and so does a card with no skills, whose attack group has size 0.
int32_t object_card::is_only_id_attack() const {
    if (!m_tpl) return 0;
    for (int g = 1; g <= 11; ++g) {
        const auto& list = m_tpl->group(g);
        if (g == SKILL_GROUP_FIGHT_ATTACK) {
            if (list.size() != 1 || list[0] != SKILL_ID_ATTACK) return 0;
        } else if (!list.empty()) {
            return 0;
        }
    }
    return 1;
}

bool object_card::is_front_line() const { return get_area() == COMBAT_AREA_FIELD && front(get_pos()); }
bool object_card::is_back_line() const { return get_area() == COMBAT_AREA_FIELD && back(get_pos()); }

// Both lines face the enemy front line, so a back position drops by 3 first: 5 looks at enemy slot
// 2, just as 2 does.
object* object_card::peer_object() const {
    int p = get_pos();
    if (!m_battle || p < 1 || p > 6) return nullptr;
    int f = p > 3 ? p - 3 : p;
    return m_battle->field_object(enemy_camp_of(get_combatcamp()), f);
}

int32_t object_card::get_peercard_num() const {
    if (!m_battle) return 0;
    int enemy = enemy_camp_of(get_combatcamp());
    int n = 0;
    int f = get_peerfront();
    int b = get_peerback();
    // Peer positions of 0 or less are skipped, since slot 0 would count the enemy commander as a
    // card.
    if (f > 0 && m_battle->field_object(enemy, f)) ++n;
    if (b > 0 && m_battle->field_object(enemy, b)) ++n;
    return n;
}

// The row's maximum replaces one changed in battle, so the returned difference can be negative: hp
// 8 with a row maximum of 5 gives -3.
int object_card::restore_hp() {
    if (!m_tpl) return 0;
    int before = get_hp();
    set(OD_MAXHP, m_tpl->maxhp);
    set(OD_HP, m_tpl->maxhp);
    return get_hp() - before;
}

// At 0 hp or below a card needs one of two flag bits, or a skill from its leave or die group, as
// those still have to run after death.
bool object_card::test_use_skill(const use_skill_info& info) const {
    if (get_hp() > 0) return true;
    if (info.flags & (2 | 1024)) return true;
    if (m_tpl && (contains(m_tpl->group(SKILL_GROUP_LEAVE), info.skill_id) ||
                  contains(m_tpl->group(SKILL_GROUP_DIE), info.skill_id)))
        return true;
    return false;
}

bool object_card::test_blink(signed char pos) const {
    if (!m_battle || !m_tpl || m_tpl->blink == 0) return false;
    if (get_area() != COMBAT_AREA_FIELD || !front(get_pos()) || !front(pos)) return false;
    // Staying put passes in whatever state; a different front position must be free and needs the
    // deploy state.
    if (pos == get_pos()) return true;
    return m_battle->test_oper_pos_free(get_combatcamp(), pos) &&
           m_battle->current_state_id() == COMBAT_STATE_ROUND_DEPLOY;
}

void object_card::move_to_grave() {
    if (m_grave == GRAVE_DIED && m_battle) m_battle->move(this, COMBAT_AREA_GRAVEYARD, -1);
}

skill_entry_ptr object_card::skill_enqueue(int queue_id, int run_group, int skill_id, int group, int count,
                                           int32_t target_id) {
    // Silence lets through only the plain attack and the effect group. A refused request still
    // returns a fresh entry, so the caller gets a pointer that was simply not queued.
    bool allowed = skill_id > 0 && (data(OD_SILENT) <= 0 || skill_id == SKILL_ID_ATTACK || group == SKILL_GROUP_EFFECT);
    if (!allowed) return std::make_shared<skill_q_entry>();
    return object::skill_enqueue(queue_id, run_group, skill_id, group, count, target_id);
}

void object_card::enqueue_list(const std::vector<int32_t>* list, int queue_id, int run_group, int group, int count) {
    if (!list) return;
    // The copy keeps the loop independent of changes to the caller's list while skills are being
    // queued.
    std::vector<int32_t> copy = *list;
    for (int32_t id : copy) skill_enqueue(queue_id, run_group, id, group, count, 0);
}

void object_card::check_run_born_skill(int queue_id, int run_group) {
    if (!m_tpl) return;
    for (int32_t id : std::vector<int32_t>(m_tpl->group(SKILL_GROUP_BORN))) {
        const skill_template* st = skill_tpl(id);
        if (!st) continue;
        // Fires on stepping into the allowed positions from outside them. With {1, 2, 3}, a move
        // from 5 to 2 queues the skill, but 1 to 2 does not, as the old position already
        // qualified.
        if (contains(st->use_positions, get_pos()) && !contains(st->use_positions, data(OD_OLDPOS)))
            skill_enqueue(queue_id, run_group, id, SKILL_GROUP_BORN, 1, 0);
    }
}

void object_card::check_run_support_skill(int queue_id, int run_group) {
    if (is_support_disabled() || is_disable_group_skill(SKILL_GROUP_SUPPORT)) return;
    enqueue_list(group(SKILL_GROUP_SUPPORT), queue_id, run_group, SKILL_GROUP_SUPPORT, 1);
}

void object_card::check_run_enter_front_skill(int queue_id, int run_group) {
    if (is_enterskill_disabled() || is_disable_group_skill(SKILL_GROUP_ENTER_FRONT)) return;
    enqueue_list(group(SKILL_GROUP_ENTER_FRONT), queue_id, run_group, SKILL_GROUP_ENTER_FRONT, 1);
}

void object_card::check_run_enter_back_skill(int queue_id, int run_group) {
    if (is_enterskill_disabled() || is_disable_group_skill(SKILL_GROUP_ENTER_BACK)) return;
    enqueue_list(group(SKILL_GROUP_ENTER_BACK), queue_id, run_group, SKILL_GROUP_ENTER_BACK, 1);
}

// Die skills look at the current position alone, so this must run while the card still stands
// where it died.
void object_card::check_run_die_skill(int queue_id, int run_group) {
    if (!m_tpl || is_disable_group_skill(SKILL_GROUP_DIE)) return;
    for (int32_t id : std::vector<int32_t>(m_tpl->group(SKILL_GROUP_DIE))) {
        const skill_template* st = skill_tpl(id);
        if (st && contains(st->use_positions, get_pos())) skill_enqueue(queue_id, run_group, id, SKILL_GROUP_DIE, 1, 0);
    }
}

bool object_card::enter_state_begin() {
    // The position doubles as the run group, so cards on the same position number share one.
    if (m_battle && get_area() == COMBAT_AREA_FIELD) check_run_born_skill(m_battle->current_queueid(), get_pos());
    return true;
}

bool object_card::enter_state_roundbegin() {
    if (!m_battle || is_disable_group_skill(SKILL_GROUP_ROUND_BEGIN)) return false;
    enqueue_list(group(SKILL_GROUP_ROUND_BEGIN), m_battle->current_queueid(), get_pos(), SKILL_GROUP_ROUND_BEGIN, 1);
    // True means the row has such skills, even if silence kept them out of the queue.
    return m_tpl && !m_tpl->group(SKILL_GROUP_ROUND_BEGIN).empty();
}

bool object_card::enter_state_roundsupport() {
    if (!m_battle || is_support_disabled() || is_disable_group_skill(SKILL_GROUP_SUPPORT) || !is_back_line())
        return false;
    // A back card advances when the slot before it is empty: from 5 it checks 2. Its support
    // skills are queued later, by on_move_to_field(), once it stands in front.
    if (!m_battle->field_object(get_combatcamp(), get_pos() - 3))
        skill_enqueue(m_battle->current_queueid(), 0, SKILL_ID_GOFRONT, SKILL_GROUP_SUPPORT, 1, 0);
    return true;
}

bool object_card::on_state_roundenter() {
    if (is_enterskill_disabled() && m_battle) {
        // Must come before the two calls below, which return at once while the switch is on. The
        // commander sets it when queuing the card's entry, so enter skills wait until this state.
        enable_enterskill();
        int q = m_battle->current_queueid();
        if (front(get_pos()))
            check_run_enter_front_skill(q, get_pos());
        else if (back(get_pos()))
            check_run_enter_back_skill(q, get_pos());
    }
    return true;
}

bool object_card::enter_state_roundfight() {
    if (!m_battle || is_disable_group_skill(SKILL_GROUP_FIGHT_OPENING)) return false;
    enqueue_list(group(SKILL_GROUP_FIGHT_OPENING), m_battle->current_queueid(), get_pos(), SKILL_GROUP_FIGHT_OPENING,
                 1);
    return true;
}

bool object_card::on_state_roundfight() {
    if (!m_battle) return true;
    // Both the attack and the follow-up skills answer to the attack group's switch.
    if (is_disable_group_skill(SKILL_GROUP_FIGHT_ATTACK)) return true;
    int q = m_battle->current_queueid();
    if (!is_attack_disabled(m_battle->round()) && front(get_pos()) && get_area() == COMBAT_AREA_FIELD) {
        // The slot counts extra attacks: 0 gives one attack, 2 gives three.
        int count = data(OD_MULTIATTACK) + 1;
        // A silenced card falls back to the plain attack, even when its row lists a different
        // attack skill that skill_enqueue() would refuse.
        if (data(OD_SILENT) > 0)
            skill_enqueue(q, get_pos(), SKILL_ID_ATTACK, SKILL_GROUP_FIGHT_ATTACK, count, 0);
        else
            enqueue_list(group(SKILL_GROUP_FIGHT_ATTACK), q, get_pos(), SKILL_GROUP_FIGHT_ATTACK, count);
    }
    // The next queue id keeps follow-ups apart from the attack. They are requested even if the
    // card could not attack, for example from the back line.
    enqueue_list(group(SKILL_GROUP_FIGHT_FOLLOWUP), q + 1, get_pos(), SKILL_GROUP_FIGHT_FOLLOWUP, 1);
    return true;
}

bool object_card::enter_state_roundend() {
    if (!m_battle || is_disable_group_skill(SKILL_GROUP_ROUND_END)) return false;
    enqueue_list(group(SKILL_GROUP_ROUND_END), m_battle->current_queueid(), get_pos(), SKILL_GROUP_ROUND_END, 1);
    return m_tpl && !m_tpl->group(SKILL_GROUP_ROUND_END).empty();
}

// The die skills go first because they need the position. The mark then allows move_to_grave() to
// act; until that call the card stays in its slot.
void object_card::die() {
    check_run_die_skill(-1, -1);
    m_grave = GRAVE_DIED;
    if (!m_battle) return;
    skill_event e;
    e.kind = SKILL_EVENT_KILL;
    e.target_id = get_id();
    e.card_id = get_cardid();
    e.source_id = data(OD_ATTACKER);
    e.camp = get_combatcamp();
    e.run_group = m_battle->current_run_group_id();
    m_battle->push_event(e);
}

void object_card::push_move_event() {
    if (!m_battle) return;
    skill_event e;
    e.kind = SKILL_EVENT_MOVE;
    e.target_id = get_id();
    e.old_area = data(OD_OLDAREA);
    e.area = get_area();
    e.old_pos = data(OD_OLDPOS);
    e.pos = get_pos();
    m_battle->push_event(e);
}

// Relies on the area, position and old slots being updated beforehand. Outside the field only a
// departure from it matters, so a move between two other areas ends early.
void object_card::on_move() {
    if (m_quiet || !m_battle) return;
    int area = get_area();
    if (area == COMBAT_AREA_FIELD) {
        on_move_to_field();
        return;
    }
    if (area == COMBAT_AREA_STUB || area < 0 || data(OD_OLDAREA) != COMBAT_AREA_FIELD) return;
    // The old camp and position name the slot being left; the current ones already point to the
    // destination.
    remove_from_stub(m_battle->stub_object(data(OD_OLDCOMBATCAMP), data(OD_OLDPOS)));
    skill_event e;
    e.kind = SKILL_EVENT_MOVE;
    e.target_id = get_id();
    e.old_area = data(OD_OLDAREA);
    e.area = area;
    e.old_pos = data(OD_OLDPOS);
    e.pos = get_pos();
    if (area == COMBAT_AREA_GRAVEYARD) {
        // Set before buffs and the battle handle the event, so moved_to_grave() is already true
        // for them. The graveyard event is run directly, while other destinations push theirs.
        m_grave = GRAVE_MOVED;
        handle_move_event_on_dead(e);
        m_battle->run_event(e);
    } else {
        // A dead card sent outside counts as moved too, so move_to_grave() will not move it again.
        if (area == COMBAT_AREA_OUTSIDE && m_grave == GRAVE_DIED) m_grave = GRAVE_MOVED;
        m_battle->push_event(e);
    }
}

void object_card::on_move_to_field() {
    int q = m_battle->back_queue_id();
    int g = m_battle->current_run_group_id();
    int pos = get_pos();
    int old_pos = data(OD_OLDPOS);
    if (data(OD_OLDAREA) != COMBAT_AREA_FIELD) {
        // An arriving card starts from its row with no buffs. The slot's buffs are added last in
        // this branch, because reset() empties the list.
        reset();
        check_run_born_skill(q, g);
        if (back(pos))
            check_run_enter_back_skill(q, g);
        else
            check_run_enter_front_skill(q, g);
        add_to_stub(m_battle->stub_object(get_combatcamp(), pos));
        return;
    }
    if (pos == old_pos) return;
    remove_from_stub(m_battle->stub_object(data(OD_OLDCOMBATCAMP), old_pos));
    add_to_stub(m_battle->stub_object(get_combatcamp(), pos));
    if (back(old_pos) && front(pos)) {
        reset();
        check_run_born_skill(q, g);
        // Of the moves handled here, only back to front, such as 5 to 2, queues support skills; a
        // direct arrival in front does not.
        check_run_support_skill(q, g);
        check_run_enter_front_skill(q, g);
    } else if (front(old_pos) && back(pos)) {
        backup();
        check_run_born_skill(q, g);
        check_run_enter_back_skill(q, g);
    } else {
        // A shift within one line, such as 1 to 3, normally fires no enter skills. If they are
        // still held back, they are released here, and on_state_roundenter() then finds the switch
        // clear and does not repeat them.
        if (is_enterskill_disabled()) {
            enable_enterskill();
            if (front(pos))
                check_run_enter_front_skill(q, g);
            else
                check_run_enter_back_skill(q, g);
        }
        calc_to_add_stub_buf_immediately();
    }
    push_move_event();
}

// Buffs are dropped without term(); init() has already overwritten the slots it fills.
void object_card::reset() {
    init();
    m_buffs.clear();
}

void object_card::handle_move_event_on_dead(const skill_event& e) {
    std::vector<buff_ptr> copy = m_buffs;
    for (const buff_ptr& b : copy) b->on_event_move(this, e);
}

// Moves buffs from the stub to the card: those that accept it as a target come over, the rest keep
// waiting in the slot.
void object_card::add_to_stub(object* stub) {
    if (!stub) return;
    auto& pos_buffs = stub->attached_buffs();
    std::vector<buff_ptr> keep;
    std::vector<buff_ptr> give;
    for (const buff_ptr& b : pos_buffs) {
        if (b->test_target(this, true))
            give.push_back(b);
        else
            keep.push_back(b);
    }
    // The stub's list shrinks before the first add_buff(), so a buff is not listed on both sides
    // during the handover.
    pos_buffs = keep;
    for (const buff_ptr& b : give) {
        b->reset();
        add_buff(b);
    }
}

// Only buffs whose stub_id names this slot are sorted out. Circle buffs end on the card, unused
// others return to the stub, and ones already activated stay with the card.
void object_card::remove_from_stub(object* stub) {
    if (!stub || !m_battle) return;
    std::vector<buff_ptr> copy = m_buffs;
    for (const buff_ptr& b : copy) {
        if (b->stub_id != stub->get_id() || !skill_tpl(b->skill_id)) continue;
        if (b->type == BUFF_TYPE_CIRCLE) {
            b->term(this, -1, -1);
            if (check(b.get(), this)) b->stub_id = 0;
        } else if (!b->ever_activated() && !b->is_activating()) {
            m_buffs.erase(std::remove(m_buffs.begin(), m_buffs.end(), b), m_buffs.end());
            stub->add_buff(b);
            // The stub's add_buff() only stages the buff; calc() merges it into the list the next
            // card takes from.
            stub->calc();
        }
    }
    remove_stub_buff();
    remove_the_marked();
}

// Visits the slots of both camps, because buffs this card laid out can wait on either side.
void object_card::remove_stub_buff() {
    if (!m_battle) return;
    for (int camp = 0; camp < 2; ++camp)
        for (int p = 0; p < COMBAT_SLOT_NUM; ++p)
            if (object* s = m_battle->stub_object(camp, p)) s->remove_buff_on_user_move(this);
}

void object_card::remove_not_circle_buff() {
    std::vector<buff_ptr> copy;
    // The swap empties the card's list, circle buffs included, before return_buff_to_stub()
    // decides about each one.
    copy.swap(m_buffs);
    for (const buff_ptr& b : copy) return_buff_to_stub(b, false);
}

void object_card::on_silent() {
    if (!m_tpl) return;
    set(OD_MAXHP, m_tpl->maxhp);
    set(OD_ATTACK, m_tpl->attack);
    set(OD_CORENAME, m_tpl->corename);
    set(OD_LEADERSHIP, m_tpl->leadership);
    set(OD_CARDCAMP, m_tpl->cardcamp);
    set(OD_RACE, m_tpl->race);
    set(OD_DODGE, 0);
    set(OD_DAMAGEDLIMIT, -1);
    set(OD_MULTIATTACK, 0);
    set(OD_ATTACKPLUS, 0);
    set(OD_HEAVYATTACKRATE, 0);
    set(OD_HEAVYATTACK, 0);
    set(OD_DEFENSE, 0);
    set(OD_TAUNT, 0);
    m_immune_card = 0;
    m_immune_cmd = 0;
    set(OD_DISABLE_ATTACK, 0);
    // Current hp survives silence unless it exceeds the restored maximum: 7 against 5 gives d =
    // -2, while 3 stays 3.
    if (get_hp() > get_maxhp()) {
        int d = get_maxhp() - get_hp();
        modify_hp(d);
    }
}

// An unknown id is refused before anything changes. Buffs leave while the old form is in place,
// and the id is stored ahead of init(), which picks the row by it.
bool object_card::transformation(int card_id) {
    if (!card_tpl(card_id)) return false;
    remove_not_circle_buff();
    if (m_battle)
        if (object* s = m_battle->stub_object(get_combatcamp(), get_pos())) s->calc();
    set(OD_TRANSFORMATION, card_id);
    // init() would revive a dead card at full hp, so the death is noted here and written back
    // afterwards.
    bool dead = get_hp() <= 0;
    int grave = m_grave;
    init();
    if (dead) {
        m_grave = grave;
        set(OD_HP, 0);
    }
    // Turning back into the original card clears the slot; get_cardid() then gives the same id
    // from the original one.
    if (card_id == get_originalcardid()) set(OD_TRANSFORMATION, 0);
    if (m_battle) {
        m_battle->on_transfomation(this);
        if (get_area() == COMBAT_AREA_FIELD) {
            check_run_born_skill(m_battle->back_queue_id(), m_battle->current_run_group_id());
            m_battle->add_stub_buff(this);
        }
    }
    calc_to_add_stub_buf_immediately();
    return true;
}

}  // namespace battle
