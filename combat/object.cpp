/*
 * Keeps an object's attributes and runs the life of its buffs, from pending to attached to
 * detached or handed back to a stub. Attribute changes after construction go through `set`, which
 * leaves a dirty bit behind. `add_buff` only queues; `calc` collects buffs from the stub at the
 * same position, attaches the queue and drops terminated buffs, and events end with that same
 * removal. Whatever concerns other objects goes through `m_battle`, and without a battle those
 * paths do nothing or give a neutral result. An `object_update` applies received values, moves
 * first and attributes after, and leaves no dirty bits.
 */
#include "combat/object.h"

#include <algorithm>

#include "combat/combat.h"
#include "combat/object_card.h"
#include "combat/skill.h"
#include "combat/skill_manager.h"
#include "engine/base/diagnostics.h"

namespace battle {

// Writes the array directly instead of calling `set`, so a new object has no dirty attribute
// although seven of them start at -1. With -1 as position the geometry helpers below answer -1
// until the object is placed.
object::object() {
    std::fill(std::begin(m_data), std::end(m_data), 0);
    m_data[OD_COMBATCAMP] = -1;
    m_data[OD_AREA] = -1;
    m_data[OD_OLDAREA] = -1;
    m_data[OD_POS] = -1;
    m_data[OD_OLDPOS] = -1;
    m_data[OD_BLINKPOS] = -1;
    m_data[OD_DAMAGEDLIMIT] = -1;
}

// An equal value returns early, so storing the same number again does not mark anything. The bit
// is not compared with an older value: 5 to 7 and back to 5 leaves the attribute dirty until
// `dirty_clear`.
void object::set(int index, int32_t value) {
    if (index < 0 || index >= OD_COUNT) {
        eng::logLine("Combat object %d: attribute index %d out of range 0-58, value %d ignored.", m_data[OD_ID], index,
                     value);
        return;
    }
    if (m_data[index] == value) return;
    m_data[index] = value;
    m_dirty.set(index);
}

// Reads out of range give 0 without a log line, unlike `set`, so the caller cannot tell them from
// a stored 0.
int32_t object::data(int index) const {
    if (index < 0 || index >= OD_COUNT) return 0;
    return m_data[index];
}

bool object::is_dirty(int index) const { return index >= 0 && index < OD_COUNT && m_dirty.test(index); }

int32_t object::get_lostmaxhp() const {
    // Wraps like the 32-bit arithmetic the tables were written against.
    uint32_t lost = static_cast<uint32_t>(get_maxhp()) - static_cast<uint32_t>(get_hp());
    // Max HP 100 and HP 70 give 30 * 65536 + 100 = 1966180. Unsigned arithmetic keeps the overflow
    // defined; a loss of 32768 reaches the sign bit, so the result can be negative.
    return static_cast<int32_t>(lost * 65536u + static_cast<uint32_t>(get_maxhp()));
}

// A stored round above 0 limits the ban to that round; 0 or less makes it hold in every round.
// After `disable_attack(3)` on a fresh object the answer is true for round 3 and false for round
// 4, while the counter stays at 1.
bool object::is_attack_disabled(int round) const {
    int32_t r = data(OD_ATTACKDISABLEDROUND);
    if (r > 0 && r != round) return false;
    return data(OD_DISABLE_ATTACK) > 0;
}

// Group g is bit g of the mask, so group 3 tests the value 8 and bit 0 is not used. The range
// check also keeps the shift inside 32 bits.
bool object::is_disable_group_skill(int g) const {
    if (g < 1 || g > 11) return false;
    return (static_cast<uint32_t>(data(OD_DISABLEDGROUPSKILLS)) >> g) & 1u;
}

// The counter nests, but there is one slot for the round and it holds the round of the latest
// call.
void object::disable_attack(int round) {
    set(OD_DISABLE_ATTACK, data(OD_DISABLE_ATTACK) + 1);
    set(OD_ATTACKDISABLEDROUND, round);
}

void object::enable_attack() {
    set(OD_DISABLE_ATTACK, data(OD_DISABLE_ATTACK) - 1);
    set(OD_ATTACKDISABLEDROUND, 0);
}

// A flag and not a counter: disabling a group twice is undone by one `enable_group_skill`.
void object::disable_group_skill(int g) {
    if (g < 1 || g > 11) return;
    set(OD_DISABLEDGROUPSKILLS, static_cast<int32_t>(static_cast<uint32_t>(data(OD_DISABLEDGROUPSKILLS)) | (1u << g)));
}

void object::enable_group_skill(int g) {
    if (g < 1 || g > 11) return;
    set(OD_DISABLEDGROUPSKILLS, static_cast<int32_t>(static_cast<uint32_t>(data(OD_DISABLEDGROUPSKILLS)) & ~(1u << g)));
}

// `delta` goes in as the wish and, for healing, comes out as what was applied: HP 80 of 100 with
// +50 stores 100 and returns 20. Damage is not cut at 0, so HP 10 with -30 stores -20 and `delta`
// stays -30.
void object::modify_hp(int& delta) {
    int hp = get_hp();
    if (delta > 0) {
        int applied = std::min(delta, get_maxhp() - hp);
        set(OD_HP, hp + applied);
        delta = applied;
    } else if (delta < 0 && hp > 0) {
        set(OD_HP, hp + delta);
        // The branch needs HP above 0 beforehand, so further damage to an object already at 0 or
        // below does not call `die` again.
        if (get_hp() < 1) die();
    }
}

// The limit keeps max HP from dropping below 0 and tells the caller the change really made: 30
// with -50 becomes 0 and `delta` becomes -30. Current HP is not adjusted here.
void object::modify_maxhp(int& delta) {
    if (delta < -get_maxhp()) delta = -get_maxhp();
    set(OD_MAXHP, get_maxhp() + delta);
}

// Paying HP is reported as damage the object does to itself, with a negative value. The event is
// pushed before the HP changes, so it carries the amount asked for.
void object::consume_hp(int& amount) {
    if (m_battle) {
        skill_event e;
        e.kind = SKILL_EVENT_DAMAGE;
        e.target_id = get_id();
        e.source_id = get_id();
        e.value = -amount;
        if (m_battle->agent()) e.run_id = m_battle->agent()->get_skill_run_id();
        e.flag = 1;
        m_battle->push_event(e);
    }
    // `modify_hp` works on signed changes, so the amount is negated on the way in and again on the
    // way out. A cost of 10 becomes -10 and returns as 10; a cost that brings HP below 1 ends in
    // `die`.
    int delta = -amount;
    modify_hp(delta);
    amount = -delta;
}

skill_entry_ptr object::skill_enqueue(int queue_id, int run_group, int skill_id, int group, int count,
                                      int32_t target_id) {
    // Returns an empty entry and not null, so a caller can use the result without testing for a
    // battle.
    if (!m_battle) return std::make_shared<skill_q_entry>();
    return m_battle->skill_enqueue(queue_id, run_group, skill_id, group, count, get_id(), target_id);
}

void object::buff_enqueue(int queue_id, int run_group, const buff* b, int action) {
    if (m_battle) m_battle->buff_enqueue(queue_id, run_group, b, this, action);
}

namespace {

record_effect effect_record(int effect_kind, const int32_t* values, int count, int32_t object_id) {
    record_effect e;
    e.effect_kind = effect_kind;
    // Cuts the count to between 0 and the capacity of the record, and to 0 when there is no array,
    // so the copy loop cannot run past the record's own array.
    int n = values ? std::min(std::max(count, 0), static_cast<int>(e.values.size())) : 0;
    for (int i = 0; i < n; ++i) e.values[static_cast<std::size_t>(i)] = values[i];
    e.object_id = object_id;
    return e;
}

}  // namespace

// Without an agent the tag comes back unchanged, so callers can store the result in either case.
uint32_t object::record_effect_activate(uint32_t tag, int effect_kind, const int32_t* values, int count) {
    skill_agent* a = m_battle ? m_battle->agent() : nullptr;
    if (!a) return tag;
    return a->record_effect_activate(tag, effect_record(effect_kind, values, count, get_id()));
}

uint32_t object::record_effect_activate(uint32_t tag, int effect_kind, const std::vector<int32_t>& values) {
    // An empty vector may give a null pointer here; its count is 0 and `effect_record` handles
    // both.
    return record_effect_activate(tag, effect_kind, values.data(), static_cast<int>(values.size()));
}

uint32_t object::record_effect_deactivate(uint32_t tag, int effect_kind, const int32_t* values, int count) {
    skill_agent* a = m_battle ? m_battle->agent() : nullptr;
    if (!a) return tag;
    return a->record_effect_deactivate(tag, effect_record(effect_kind, values, count, get_id()));
}

int32_t object::get_handcardnum() const {
    return m_battle ? m_battle->get_area_card_num(get_combatcamp(), COMBAT_AREA_HAND) : 0;
}
int32_t object::get_gravecardnum() const {
    return m_battle ? m_battle->get_area_card_num(get_combatcamp(), COMBAT_AREA_GRAVEYARD) : 0;
}
// Counts the enemy's cards on the field only; the enemy's hand has its own getter below.
int32_t object::get_enemycardnum() const {
    return m_battle ? m_battle->get_area_card_num(enemy_camp_of(get_combatcamp()), COMBAT_AREA_FIELD) : 0;
}
int32_t object::get_enemyhandcardnum() const {
    return m_battle ? m_battle->get_area_card_num(enemy_camp_of(get_combatcamp()), COMBAT_AREA_HAND) : 0;
}

// Counts the cards of one area that pass the filters of the named template. No store, no battle,
// an unknown name, an area outside 0-5 or an invalid camp all give 0.
int32_t object::get_count_card(const std::string& name) const {
    const skill_manager* store = skill_manager::_instance;
    if (!store || !m_battle) return 0;
    const count_card_template* tpl = store->find_count_card_template(name);
    if (!tpl || tpl->area < 0 || tpl->area > 5) return 0;
    int camp = get_combatcamp();
    if (tpl->other_camp) camp = enemy_camp_of(camp);
    if (!valid_camp(camp)) return 0;
    // A negative filter accepts everything, while 0 is a real value: filter -1 matches race 4,
    // filter 0 does not.
    auto matches = [](int32_t filter, int32_t value) { return filter < 0 || filter == value; };
    int n = 0;
    // The list can hold null slots, which are skipped, and so is an object whose card id has no
    // template, since there is nothing to compare.
    for (object* o : m_battle->obj_area(camp, tpl->area)) {
        if (!o) continue;
        const card_template* c = store->find_card_template(o->get_cardid());
        if (!c) continue;
        if (matches(tpl->corename, c->corename) && matches(tpl->race, c->race) && matches(tpl->cardcamp, c->cardcamp) &&
            matches(tpl->rarity, c->rarity))
            ++n;
    }
    return n;
}

// An object is its own friend. For null both this and `is_enemy` are false, so one is not simply
// the negation of the other.
bool object::is_friend(const object* other) const { return other && other->get_combatcamp() == get_combatcamp(); }
bool object::is_enemy(const object* other) const { return other && other->get_combatcamp() != get_combatcamp(); }

void object::add_to(int camp, int area, int pos) {
    if (m_battle) m_battle->add(this, camp, area, pos);
}

bool object::move_to(int area, int pos) { return m_battle ? m_battle->move(this, area, pos) : false; }

// Off the field and stub areas the old position is used, so neighbours can still be worked out for
// an object that has left its place.
int object::get_field_pos() const {
    int area = get_area();
    if (area == COMBAT_AREA_FIELD || area == COMBAT_AREA_STUB) return get_pos();
    return data(OD_OLDPOS);
}

// The front position in the object's own row: 5 gives 2, and 2 gives 2 itself. Outside 1-6 the
// answer is -1.
int object::get_peerfront() const {
    int p = get_field_pos();
    if (p < 1 || p > 6) return -1;
    return p > 3 ? p - 3 : p;
}

// The back position in the same row: 2 gives 5, and 5 gives 5 itself.
int object::get_peerback() const {
    int p = get_field_pos();
    if (p < 1 || p > 6) return -1;
    return p > 3 ? p : p + 3;
}

// Directions 1 to 4 are forward, back, up and down, with -1 at the edge of the grid. From position
// 5 they give 2, -1, 4 and 6.
int object::get_relpos(int direction) const {
    int p = get_field_pos();
    switch (direction) {
        case 1: return (p >= 4 && p <= 6) ? p - 3 : -1;
        case 2: return (p >= 1 && p <= 3) ? p + 3 : -1;
        // Positions 1 and 4 are the top row. Without excluding them, 4 - 1 would give 3, the
        // bottom of the front line.
        case 3: return (p >= 1 && p <= 6 && p != 1 && p != 4) ? p - 1 : -1;
        case 4: return (p >= 1 && p <= 6 && p != 3 && p != 6) ? p + 1 : -1;
        // Directions 5 and 6 name fixed front positions and do not depend on where the object
        // stands.
        case 5: return 1;
        case 6: return 3;
        default: return -1;
    }
}

// Directions 1 to 4 test exactly one neighbour and do not look further when it is taken. The check
// for a negative position comes first so that -1 is not passed on to the battle.
int object::search_free_pos(int direction) const {
    if (!m_battle) return -1;
    if (direction >= 1 && direction <= 4) {
        int p = get_relpos(direction);
        return (p >= 0 && m_battle->test_pos_free(get_combatcamp(), p)) ? p : -1;
    }
    // Here 5 and 6 ask the battle for a free place in the camp, instead of using the fixed
    // positions `get_relpos` gives for them.
    if (direction == 5) return m_battle->get_topmost_free(get_combatcamp());
    if (direction == 6) return m_battle->get_bottommost_free(get_combatcamp());
    return -1;
}

// Compares the old place with the present one, so it describes the last recorded move: 1 is front
// to back, 2 back to front, 3 off the field, 0 none of these. Moving from 2 to 5 gives 1; from 1
// to 2 stays in the line and gives 0.
int object::get_leave_type() const {
    if (data(OD_OLDAREA) != COMBAT_AREA_FIELD) return 0;
    if (get_area() != COMBAT_AREA_FIELD) return 3;
    int from = data(OD_OLDPOS);
    int to = get_pos();
    if (from >= 1 && from <= 3 && to >= 4 && to <= 6) return 1;
    if (from >= 4 && from <= 6 && to >= 1 && to <= 3) return 2;
    return 0;
}

// Changes state despite its name: each call adds one, then returns the new count, so the first
// call on a fresh object gives 1.
int object::get_deal_nil_damage() {
    set(OD_DEALNILDAMAGE, data(OD_DEALNILDAMAGE) + 1);
    return data(OD_DEALNILDAMAGE);
}

// Grants are counted, so overlapping ones end separately; a surplus `off` leaves the counter at 0.
void object::update_immune_card(bool on) {
    if (on)
        ++m_immune_card;
    else if (m_immune_card > 0)
        --m_immune_card;
}

void object::update_immune_cmd(bool on) {
    if (on)
        ++m_immune_cmd;
    else if (m_immune_cmd > 0)
        --m_immune_cmd;
}

// An entry is erased when its count reaches 0, because `test_immune` asks whether a map is empty
// or holds a key and does not read the count. On, on, off keeps the entry with count 1.
void object::update_count(std::map<int, int>& m, int value, bool on) {
    if (on) {
        ++m[value];
        return;
    }
    auto it = m.find(value);
    if (it == m.end()) return;
    if (--it->second <= 0) m.erase(it);
}

bool object::test_immune() const {
    if (is_immune_disabled()) return false;
    return m_immune_card != 0 || m_immune_cmd != 0 || !m_immune_class.empty() || !m_immune_group.empty() ||
           !m_immune_skill.empty();
}

// One match among class, group and skill id is enough. The card and cmd counters play no part
// here; `test_immune_skill_use` adds them.
bool object::test_immune(int skill_class, int group, int skill_id) const {
    if (is_immune_disabled()) return false;
    return m_immune_class.count(skill_class) || m_immune_group.count(group) || m_immune_skill.count(skill_id);
}

// Users 1 and 2 are measured against the cmd counter, ids from `OBJ_ID_CARD_BEGIN` up against the
// card counter. If neither applies, the template decides; without a template class and group count
// as 0 and the skill id is still tested.
bool object::test_immune_skill_use(int32_t user_id, int skill_id) const {
    if (is_immune_disabled()) return false;
    if ((user_id == 1 || user_id == 2) && m_immune_cmd != 0) return true;
    if (user_id >= OBJ_ID_CARD_BEGIN && m_immune_card != 0) return true;
    const skill_template* tpl = skill_tpl(skill_id);
    return test_immune(tpl ? tpl->skill_class : 0, tpl ? tpl->group : 0, skill_id);
}

// Lower `order` goes first, then buffs that are not hostile, then lower template priority.
bool object::compare_buff(const buff_ptr& a, const buff_ptr& b) {
    if (a->order != b->order) return a->order < b->order;
    if (a->hostile != b->hostile) return !a->hostile;
    if (a->tpl && b->tpl) return a->tpl->priority < b->tpl->priority;
    return false;
}

// The stable sort keeps buffs that compare equal in the order they were added, so attaching does
// not vary between runs.
void object::sort_buff_to_add() { std::stable_sort(m_to_add.begin(), m_to_add.end(), compare_buff); }

// Only fills in owner data and queues; the buff has no effect on this object until `calc` attaches
// it. Hostility is decided now and counts as false when the user cannot be found.
void object::add_buff(const buff_ptr& b) {
    if (!b) return;
    b->owner_area = get_area();
    b->owner_id = get_id();
    object* user = m_battle ? m_battle->find_object(b->user_id) : nullptr;
    b->hostile = user && is_enemy(user);
    m_to_add.push_back(b);
}

bool object::calc() {
    if (m_battle) {
        object* stub = m_battle->stub_object(get_combatcamp(), get_pos());
        // A stub also runs `calc`; this test keeps it from collecting its own buffs.
        if (stub && stub != this) {
            auto& pos_buffs = stub->attached_buffs();
            std::vector<buff_ptr> keep;
            std::vector<buff_ptr> take;
            for (const buff_ptr& b : pos_buffs) {
                // Two lists are built because the stub's list must not change while it is walked.
                // A buff marked `taken` stays with the stub.
                if (!b->taken && b->test_target(this, false))
                    take.push_back(b);
                else
                    keep.push_back(b);
            }
            pos_buffs = keep;
            for (const buff_ptr& b : take) add_buff(b);
        }
    }
    sort_buff_to_add();
    std::vector<buff_ptr> added;
    // Emptying the pending list before the hooks run means a buff queued by `on_attach` waits for
    // the next `calc` and cannot disturb the loop.
    added.swap(m_to_add);
    m_buffs.insert(m_buffs.end(), added.begin(), added.end());
    // The whole batch is in the list before the first hook, so a hook sees the buffs that arrive
    // with it.
    for (const buff_ptr& b : added) b->on_attach(this);
    remove_the_marked();
    return true;
}

void object::calc_to_add_stub_buf_immediately() {
    sort_buff_to_add();
    std::vector<buff_ptr> added;
    added.swap(m_to_add);
    for (const buff_ptr& b : added) {
        // A pending buff that did not come from a stub is dropped here without being attached,
        // since the swap has already emptied the queue.
        if (b->stub_id == 0) continue;
        m_buffs.push_back(b);
        b->on_attach(this);
    }
}

void object::remove_the_marked() {
    std::vector<buff_ptr> marked;
    for (const buff_ptr& b : m_buffs)
        if (b->is_terminated() && !b->is_term_pending()) marked.push_back(b);
    // Walks a separate list because `on_detach` may change `m_buffs`. Erasing by value then finds
    // the right entry, or none if a hook has already removed it.
    for (const buff_ptr& b : marked) {
        b->on_detach(this);
        return_buff_to_stub(b, true);
        m_buffs.erase(std::remove(m_buffs.begin(), m_buffs.end(), b), m_buffs.end());
    }
}

void object::remove_buff(buff* b) {
    auto it = std::find_if(m_buffs.begin(), m_buffs.end(), [b](const buff_ptr& p) { return p.get() == b; });
    if (it == m_buffs.end()) return;
    // Holds a reference because the list may own the last one, and `on_detach` and the return to
    // the stub still need the buff.
    buff_ptr held = *it;
    m_buffs.erase(it);
    held->on_detach(this);
    return_buff_to_stub(held, true);
}

// Hands a detached buff back to its stub while its user is still on the field, and returns whether
// it did. Buffs without a stub or marked `never_return` stay gone.
bool object::return_buff_to_stub(const buff_ptr& b, bool allow) {
    if (!b || !m_battle || b->stub_id == 0 || b->never_return) return false;
    object* user = m_battle->find_object(b->user_id);
    if (!user || user->get_area() != COMBAT_AREA_FIELD) return false;
    object* stub = m_battle->find_object(b->stub_id);
    if (!stub) return false;
    const skill_template* st = skill_tpl(b->skill_id);
    if (!st) return false;
    // The user must still stand on a position it may use the skill from:
    // the same positions a stub's buff checks before it is handed on.
    const auto& positions = st->use_positions;
    if (std::find(positions.begin(), positions.end(), user->get_pos()) == positions.end()) return false;
    bool circle = b->type == BUFF_TYPE_CIRCLE;
    // Circle buffs may return whatever their history; other buffs need `allow` and must not have
    // been activated or be activating.
    if (!circle && !(allow && !b->ever_activated() && !b->is_activating())) return false;
    // The mark goes on before the stub's `calc`, and an object at that position passes the buff
    // over while it is set.
    b->taken = true;
    stub->add_buff(b);
    stub->calc();
    return true;
}

// Tells whether the user's last move ends the buff. A user going from 2 to 5, or leaving the field
// from 2, ends one with `end_user_leaves_front`; going from 2 to 3 does not.
bool object::check(const buff* b, const object* o) const {
    if (!b || !o || b->user_id != o->get_id() || !b->tpl) return false;
    int from = o->data(OD_OLDPOS);
    int to = o->get_pos();
    bool left = o->get_area() != COMBAT_AREA_FIELD && o->data(OD_OLDAREA) == COMBAT_AREA_FIELD;
    bool from_front = from >= 1 && from <= 3;
    bool from_back = from >= 4 && from <= 6;
    bool on_field = o->get_area() == COMBAT_AREA_FIELD;
    if (b->tpl->end_user_leaves_front > 0 && ((on_field && from_front && to >= 4 && to <= 6) || (left && from_front)))
        return true;
    if (b->tpl->end_user_leaves_back > 0 && ((on_field && from_back && to >= 1 && to <= 3) || (left && from_back)))
        return true;
    return false;
}

// Damage reaches only the buffs of the object that was hit; other kinds of event reach the buffs
// of every object asked.
void object::on_event(const skill_event& e) {
    if (e.kind == SKILL_EVENT_DAMAGE && e.target_id != get_id()) return;
    on_event_for_each_buff(e);
}

void object::on_event_for_each_buff(const skill_event& e) {
    // Handlers may add or remove buffs. The copy keeps the walk valid and the buffs alive, so one
    // removed midway still gets the event and one added midway does not.
    std::vector<buff_ptr> copy = m_buffs;
    for (const buff_ptr& b : copy) b->on_event(this, e);
    remove_the_marked();
}

void object::on_search_me(object* searcher) {
    if (!searcher || searcher == this || data(OD_TAUNT) <= 0) return;
    skill* s = searcher->current_skill();
    // Taunting works on skills of class 0 with exactly one enemy buff; others keep the targets
    // they found.
    if (!s || !s->tpl() || s->tpl()->skill_class != 0 || s->tpl()->enemy_buffs.size() != 1) return;
    s->clear_target_enemy();
    s->add_target(this, s->tpl()->enemy_buffs.front());
    s->set_taunted(true);
}

// Silence is counted, and lifting it lowers the count without bringing back any buff. Turning it
// on strips the buffs that are not circles, then rebuilds those that depend on position.
void object::silent(bool on) {
    if (!on) {
        if (data(OD_SILENT) >= 1) set(OD_SILENT, data(OD_SILENT) - 1);
        return;
    }
    set(OD_SILENT, data(OD_SILENT) + 1);
    remove_not_circle_buff();
    if (m_battle) {
        if (object* stub = m_battle->stub_object(get_combatcamp(), get_pos())) stub->calc();
        if (is_card() && get_area() == COMBAT_AREA_FIELD) {
            // `on_silent` runs between taking the stub buffs off and putting them back, so they
            // are set up again for the silenced state.
            m_battle->remove_stub_buff(this);
            on_silent();
            m_battle->add_stub_buff(this);
        }
    }
    calc_to_add_stub_buf_immediately();
}

void object_update::clear() {
    std::fill(std::begin(values), std::end(values), 0);
    m_present.reset();
}

// The presence bit separates a given 0 from a value not given. Putting the same index twice keeps
// the later value.
void object_update::put(int index, int32_t value) {
    if (index < 0 || index >= OD_COUNT) {
        eng::logLine("Combat update: attribute index %d out of range 0-58, value %d ignored.", index, value);
        return;
    }
    values[index] = value;
    m_present.set(index);
}

// Needs an id to do anything. An unknown id creates a card if it is in the card range and the card
// id and camp are given; otherwise the update is dropped.
void object_update::update(combat* battle) const {
    if (!battle || !has(OD_ID)) return;
    int32_t id = values[OD_ID];
    object* o = battle->find_object(id);
    if (!o) {
        if (id >= OBJ_ID_CARD_BEGIN && has(OD_ORIGINALCARDID) && has(OD_COMBATCAMP))
            o = battle->new_object_card(values[OD_ORIGINALCARDID], values[OD_COMBATCAMP], id);
        if (!o) return;
    }
    bool area = has(OD_AREA);
    bool pos = has(OD_POS);
    if (has(OD_COMBATCAMP) && values[OD_COMBATCAMP] != o->get_combatcamp() && valid_area(o->get_area())) {
        // The object changes sides: it leaves its old camp's list before the
        // new camp is stored, so the move below (or the old place, when no
        // move is given) puts it in the new camp's list. Stored afterwards,
        // the camp would name a list the object does not stand in, and its
        // next removal would empty the other camp's slot.
        int old_area = o->get_area();
        int old_pos = o->get_pos();
        battle->remove(o);
        o->set_combatcamp(values[OD_COMBATCAMP]);
        if (!area && !pos && valid_camp(values[OD_COMBATCAMP]))
            battle->move_sync(o, old_area, old_pos);
        else if (!area && pos)
            battle->move_sync(o, old_area, values[OD_POS]);
        // After a change of side the flags tell what is still to be done. A position without an
        // area has been used above, so it is cleared to avoid a second move.
        area = area && valid_camp(values[OD_COMBATCAMP]);
        pos = area && pos;
    }
    if (area && pos)
        battle->move_sync(o, values[OD_AREA], values[OD_POS]);
    else if (area)
        battle->move_sync(o, values[OD_AREA], -1);
    else if (pos)
        battle->move_sync(o, o->get_area(), values[OD_POS]);
    // Area and position are left to `move_sync`, which has to know the place the object comes
    // from. Other values follow the moves, so an old area or position in the update has the last
    // word.
    for (int i = 0; i < OD_COUNT; ++i) {
        if (i == OD_AREA || i == OD_POS || !m_present.test(i)) continue;
        o->set(i, values[i]);
    }
    // Received values are not local changes, so none of them may stay marked as dirty.
    o->dirty_clear();
}

}  // namespace battle
