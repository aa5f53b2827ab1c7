// The effects that move objects, deal, discard and select cards, decide the
// battle and queue follow-up skills. Moves are recorded under the move kind
// as [new area, new position, old area, old position] unless stated; a move
// the battle refuses leaves the owner where it was and records nothing.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "combat/buff.h"
#include "combat/combat.h"
#include "combat/effect_kinds.h"
#include "combat/object_card.h"
#include "combat/object_cmd.h"
#include "combat/random_source.h"
#include "combat/skill_manager.h"

namespace battle {

namespace {

// Rows pair a front cell with the back cell three higher: 1 with 4, 2 with 5, 3 with 6. Position 0
// belongs to neither line, so the row moves below skip it.
bool front(int p) { return p >= 1 && p <= 3; }
bool back(int p) { return p >= 4 && p <= 6; }
bool on_field(const object& o) { return o.get_area() == COMBAT_AREA_FIELD; }

// A deal record entry: a count or an object id in the high half, the outcome
// in the low one. A count too large for the half wraps like the 32-bit
// arithmetic the records are read with, instead of overflowing.
int32_t deal_entry(int high, int outcome) {
    // Id 7 with outcome 1 gives 7 * 65536 + 1 = 458753. The multiplication is done unsigned
    // because signed overflow would be undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(high) * 65536u + static_cast<uint32_t>(outcome));
}

}  // namespace

// ---- positions on the field ----

void effect_move::activate(object& owner) {
    combat* b = owner.battle();
    if (!b) return;
    // Read before the move, which changes both.
    int old_area = owner.get_area(), old_pos = owner.get_pos();
    bool full = m_p[0] == COMBAT_AREA_HAND && b->hand_full(owner.get_combatcamp());
    // The graveyard takes -1 in place of a position.
    bool moved = full ? owner.move_to(COMBAT_AREA_GRAVEYARD, -1) : owner.move_to(m_p[0], m_p[1]);
    // A full hand sends the card to the graveyard; the record keeps the
    // destination asked for.
    if (moved) record_activate_as(owner, EFFECT_MOVE, {m_p[0], m_p[1], old_area, old_pos});
}
// A move is not undone when its buff ends; the other moving effects have empty deactivates for the
// same reason.
void effect_move::deactivate(object&) {}

void effect_goback::activate(object& owner) {
    combat* b = owner.battle();
    int p = owner.get_pos();
    // Only a front object can step back, and only into the free cell behind it: 2 goes to 5.
    if (!b || !on_field(owner) || !front(p) || !b->test_pos_free(owner.get_combatcamp(), p + 3)) return;
    move_recorded(owner, COMBAT_AREA_FIELD, p + 3);
}
void effect_goback::deactivate(object&) {}

void effect_gofront::activate(object& owner) {
    combat* b = owner.battle();
    int p = owner.get_pos();
    // The reverse step, 5 to 2; an object already standing in the front cell blocks it.
    if (!b || !on_field(owner) || !back(p) || b->field_object(owner.get_combatcamp(), p - 3)) return;
    move_recorded(owner, COMBAT_AREA_FIELD, p - 3);
}
void effect_gofront::deactivate(object&) {}

void effect_blink::activate(object& owner) {
    int target = owner.data(OD_BLINKPOS);
    // Without a valid stored target there is nothing to do, and the stored value is left as it is.
    if (!valid_pos(target)) return;
    if (target != owner.get_pos()) move_recorded(owner, COMBAT_AREA_FIELD, target);
    // Cleared whether or not the move happened, so one stored target serves one blink.
    owner.set_blinkpos(-1);
}
void effect_blink::deactivate(object&) {}

void effect_random_move::activate(object& owner) {
    combat* b = owner.battle();
    if (!b || !on_field(owner)) return;
    // Free cells are collected first and one is drawn by index, so a single draw is enough and the
    // owner's own cell cannot come up.
    std::vector<int> free;
    for (int p = 0; p < COMBAT_SLOT_NUM; ++p)
        if (p != owner.get_pos() && b->test_pos_free(owner.get_combatcamp(), p)) free.push_back(p);
    // An empty list has no index to draw, so this must come before random_below.
    if (free.empty()) return;
    move_recorded(owner, COMBAT_AREA_FIELD,
                  free[static_cast<std::size_t>(random_below(static_cast<int>(free.size())))]);
}
void effect_random_move::deactivate(object&) {}

void effect_swap::set_param_by_user(object& user) {
    const std::vector<int32_t>* targets = user.get_cmdskilltarget();
    // The partner is the second of exactly two chosen targets; with another number of targets it
    // keeps its earlier value.
    if (targets && targets->size() == 2) m_partner = (*targets)[1];
}

void effect_swap::activate(object& owner) {
    combat* b = owner.battle();
    int own = owner.get_pos();
    if (!b || !owner.is_card() || !on_field(owner) || !valid_pos(own)) return;
    int target = -1;
    // Mode 2 takes the partner's position, mode 1 the cell behind a front owner. Another mode, or
    // mode 1 from the back line, leaves the target at -1 and ends below.
    if (m_p[0] == 2) {
        object* partner = b->find_object(m_partner);
        if (!partner) return;
        target = partner->get_pos();
    } else if (m_p[0] == 1) {
        if (front(own)) target = own + 3;
    }
    if (!valid_pos(target) || target == own) return;
    int camp = owner.get_combatcamp();
    // The occupant is looked up in the owner's camp. An occupied cell means a swap; an empty one
    // means a plain move, which may be refused and then goes unrecorded.
    if (object* there = b->field_object(camp, target))
        b->swap(&owner, there);
    else if (!owner.move_to(COMBAT_AREA_FIELD, target))
        return;
    // Holds the camp, the old position and the new one, which is read back after the exchange.
    record_activate_as(owner, EFFECT_SWAP, {camp, own, owner.get_pos()});
}
void effect_swap::deactivate(object&) {}

void effect_exchange::activate(object& owner) {
    combat* b = owner.battle();
    if (!b || !owner.is_cmd()) return;
    int camp = owner.get_combatcamp();
    // Ten values are one count plus three rows of three. If row 1 swaps ids 11 and 14, row 2 is
    // empty and in row 3 only id 13 stands in front, the record is 2, 1, 11, 14, 2, 13, 6, 0, 0,
    // 0.
    int32_t values[10] = {};
    int n = 0;
    // Slot 0 is reserved for the count, known only after the loop.
    int at = 1;
    for (int row = 1; row <= 3; ++row) {
        object* f = b->field_object(camp, row);
        object* k = b->field_object(camp, row + 3);
        int32_t triple[3] = {0, 0, 0};
        if (f && k) {
            b->swap(f, k);
            triple[0] = 1, triple[1] = f->get_id(), triple[2] = k->get_id();
        } else if (f) {
            // A refused move skips the row, so the count and the triples cover completed changes
            // and stay packed without gaps.
            if (!f->move_to(COMBAT_AREA_FIELD, row + 3)) continue;
            triple[0] = 2, triple[1] = f->get_id(), triple[2] = row + 3;
        } else if (k) {
            if (!k->move_to(COMBAT_AREA_FIELD, row)) continue;
            triple[0] = 2, triple[1] = k->get_id(), triple[2] = row;
        } else {
            continue;
        }
        for (int32_t v : triple) values[at++] = v;
        ++n;
    }
    values[0] = n;
    record_activate(owner, values, 10);
}
void effect_exchange::deactivate(object&) {}

void effect_hook::activate(object& owner) {
    combat* b = owner.battle();
    int own = owner.get_pos();
    if (!b || !on_field(owner) || !front(own)) return;
    int foe = enemy_camp_of(owner.get_combatcamp());
    // The enemy cell facing the owner must be empty, since the hooked object is pulled into it.
    // This also means no candidate collected below already stands there.
    if (b->field_object(foe, own)) return;
    std::vector<object*> line;
    for (int p = 1; p <= 3; ++p)
        if (object* o = b->field_object(foe, p)) line.push_back(o);
    if (line.empty()) return;
    object* hooked = line[static_cast<std::size_t>(random_below(static_cast<int>(line.size())))];
    // The hooked object moves, not the owner, so its own old place has to be saved before the
    // move.
    int old_area = hooked->get_area(), old_pos = hooked->get_pos();
    if (!hooked->move_to(COMBAT_AREA_FIELD, own)) return;
    record_activate(owner, {hooked->get_id(), hooked->get_area(), hooked->get_pos(), old_area, old_pos});
}
void effect_hook::deactivate(object&) {}

void effect_call_in::activate(object& owner) {
    combat* b = owner.battle();
    if (!b) return;
    int camp = owner.get_combatcamp();
    int pos = -1;
    // Parameter 1 decides how parameter 0 is read: as a position, as the argument of a free cell
    // search, or as the id of an object whose row partner cell is wanted. Only the first mode
    // requires the owner to be in hand.
    switch (m_p[1]) {
        case 0:
            if (owner.get_area() != COMBAT_AREA_HAND || !valid_pos(m_p[0]) || b->field_object(camp, m_p[0])) return;
            pos = m_p[0];
            break;
        case 1: pos = owner.search_free_pos(m_p[0]); break;
        case 2: {
            object* o = b->find_object(m_p[0]);
            // An object at 2 yields 5 and one at 5 yields 2. A missing object, or one at position
            // 0, leaves pos at -1, which the check after the switch rejects.
            int p = o ? o->get_field_pos() : -1;
            if (front(p))
                pos = p + 3;
            else if (back(p))
                pos = p - 3;
            break;
        }
        default: return;
    }
    if (!valid_pos(pos)) return;
    move_recorded(owner, COMBAT_AREA_FIELD, pos);
}
void effect_call_in::deactivate(object&) {}

void effect_call_off::activate(object& owner) {
    combat* b = owner.battle();
    if (!b || !on_field(owner) || owner.get_hp() <= 0) return;
    // The original card decides the destination, so a transformed card leaves as what it was at
    // first.
    const card_template* t = card_tpl(owner.get_originalcardid());
    if (!t) return;
    int dest = t->outside == 1 ? COMBAT_AREA_OUTSIDE : COMBAT_AREA_HAND;
    // Only a return to hand can be diverted by a full hand; a card bound for the outside area is
    // not affected.
    if (dest == COMBAT_AREA_HAND && b->hand_full(owner.get_combatcamp())) dest = COMBAT_AREA_GRAVEYARD;
    move_recorded(owner, dest, -1);
}
void effect_call_off::deactivate(object&) {}

// ---- cards in hand and pool ----

void effect_deal::activate(object& owner) {
    combat* b = owner.battle();
    if (!b || !owner.is_cmd()) return;
    int camp = owner.get_combatcamp();
    // The request is added to a counter on the commander, and each draw below takes one off, so
    // the loop is bounded by both p0 and that counter.
    owner.modify_dealnum(m_p[0]);
    std::vector<int32_t> values;
    // Each draw from an empty pool costs one more than the last; the sum is
    // kept wide and the damage held to what an int carries.
    long long fatigue = 0;
    for (int i = 0; i < m_p[0] && owner.get_dealnum() >= 1; ++i) {
        object_list& pool = b->obj_pool(camp);
        // Counted before the pool is looked at: an attempt on an empty pool uses up a draw too.
        owner.modify_dealnum(-1);
        if (pool.empty()) {
            int count = owner.get_deal_nil_damage();
            fatigue += count;
            values.push_back(deal_entry(count, 3));
            continue;
        }
        object* card = pool.front();
        int32_t id = card->get_id();
        // Asked again for each card, because earlier draws fill the hand. With one place left and
        // ids 7 and 9 in the pool, three draws record 7 with outcome 1, 9 with outcome 2, then the
        // damage count with outcome 3.
        if (b->hand_full(camp)) {
            b->move(card, COMBAT_AREA_GRAVEYARD, -1);
            values.push_back(deal_entry(id, 2));
        } else {
            b->move(card, COMBAT_AREA_HAND, -1);
            values.push_back(deal_entry(id, 1));
        }
    }
    // The record keeps the first ten entries; further draws still take effect.
    if (!values.empty()) record_activate(owner, values.data(), std::min(static_cast<int>(values.size()), 10));
    if (fatigue > 0) {
        // Damage from the empty draws is summed and applied once, after the record: costs of 1, 2
        // and 3 take 6 hp. Bounding before the cast keeps both the conversion and the negation in
        // range.
        int d = -static_cast<int>(std::min<long long>(fatigue, INT_MAX));
        owner.modify_hp(d);
    }
}
void effect_deal::deactivate(object&) {}

void effect_discard::activate(object& owner) {
    combat* b = owner.battle();
    if (!b) return;
    int camp = owner.get_combatcamp();
    // Limits the count to the cards held; a negative parameter makes the loop run zero times.
    int n = std::min(m_p[0], static_cast<int>(b->obj_hand(camp).size()));
    std::vector<int32_t> ids;
    for (int i = 0; i < n; ++i) {
        object_list& hand = b->obj_hand(camp);
        if (hand.empty()) break;
        object* card = hand[static_cast<std::size_t>(random_below(static_cast<int>(hand.size())))];
        // Stops at the first refusal, so the record lists just the cards that really left the
        // hand.
        if (!b->move(card, COMBAT_AREA_GRAVEYARD, -1)) break;
        ids.push_back(card->get_id());
    }
    if (!ids.empty()) record_activate(owner, ids.data(), std::min(static_cast<int>(ids.size()), 10));
}
void effect_discard::deactivate(object&) {}

namespace {

// The field position a select row puts its card on, -1 when none is free.
int select_field_pos(const combat& b, const object& owner, const select_template& row) {
    int camp = owner.get_combatcamp();
    // The row's fields are tried in a fixed order: any back, any front, an explicit position, then
    // a direction. The first one set decides, without falling through to the next.
    if (row.any_back) {
        for (int p = 4; p <= 6; ++p)
            if (b.test_pos_free(camp, p)) return p;
        return -1;
    }
    if (row.any_front) {
        // Runs on into the back line, so a full front still finds a place at 4 to 6.
        for (int p = 1; p <= 6; ++p)
            if (b.test_pos_free(camp, p)) return p;
        return -1;
    }
    if (row.dest_pos >= 1 && row.dest_pos <= 6) return b.test_pos_free(camp, row.dest_pos) ? row.dest_pos : -1;
    int d = row.dest_direction;
    if (d < 1 || d > 6) return -1;
    // Directions 5 and 6 take the topmost and bottommost free cell; 1 to 4 are relative to the
    // owner. The result may be unusable, so it is checked again before it is returned.
    int p = d == 5 ? b.get_topmost_free(camp) : d == 6 ? b.get_bottommost_free(camp) : owner.get_relpos(d);
    return (p >= 0 && p <= 6 && b.test_pos_free(camp, p)) ? p : -1;
}

// Asked before a card is selected, so no card is picked when its destination has no room.
// Destinations other than hand and field are refused.
bool select_dst_available(const combat& b, const object& owner, const select_template& row) {
    if (row.dest_area == COMBAT_AREA_HAND) return !b.hand_full(owner.get_combatcamp());
    if (row.dest_area != COMBAT_AREA_FIELD) return false;
    if (row.any_back || row.any_front || (row.dest_pos >= 1 && row.dest_pos <= 6))
        return select_field_pos(b, owner, row) >= 0;
    int d = row.dest_direction;
    return d >= 1 && d <= 6 && b.test_pos_free(owner.get_combatcamp(), owner.get_field_pos(), d);
}

}  // namespace

void effect_select::activate(object& owner) {
    combat* b = owner.battle();
    select_template* row = skill_manager::_instance ? skill_manager::_instance->find_select_template(m_p[0]) : nullptr;
    if (!b || !row) return;
    int camp = owner.get_combatcamp();
    // Held to ten, the number of values one record takes.
    int times = std::min(row->count, 10);
    std::vector<int32_t> values;
    for (int i = 0; i < times; ++i) {
        int src = row->source_area;
        if (src != COMBAT_AREA_POOL && src != COMBAT_AREA_HAND && src != COMBAT_AREA_GRAVEYARD &&
            src != COMBAT_AREA_OUTSIDE)
            break;
        if (!select_dst_available(*b, owner, *row)) break;
        // The row is a shared template used as a cursor: select_card receives it with the current
        // pass number, and the reset after the loop keeps that number from leaking into the next
        // use.
        row->current_index = i;
        object* card = b->select_card(camp, row);
        if (!card) break;
        int old_area = card->get_area();
        if (row->dest_area == COMBAT_AREA_HAND) {
            if (!b->move(card, b->hand_full(camp) ? COMBAT_AREA_GRAVEYARD : COMBAT_AREA_HAND, -1)) break;
        } else {
            // Worked out anew for each card, since the previous one may have taken the cell. A
            // direction can pass the availability check and still give no position here.
            int pos = select_field_pos(*b, owner, *row);
            if (pos < 0) break;
            card->init();
            if (!b->move(card, COMBAT_AREA_FIELD, pos)) break;
        }
        // Packs the id in 16 bits, the new position in 8, the new area in 4 and the old area in 4.
        // Id 300 at position 2, area 1, from area 3 gives 0x3102012C. The masks keep a position of
        // -1 from spilling over; it is stored as 0xFF.
        uint32_t v = (static_cast<uint32_t>(card->get_id()) & 0xFFFFu) |
                     ((static_cast<uint32_t>(card->get_pos()) & 0xFFu) << 16) |
                     ((static_cast<uint32_t>(card->get_area()) & 0xFu) << 24) |
                     ((static_cast<uint32_t>(old_area) & 0xFu) << 28);
        values.push_back(static_cast<int32_t>(v));
    }
    row->current_index = 0;
    if (!values.empty()) record_activate(owner, values.data(), std::min(static_cast<int>(values.size()), 10));
}
void effect_select::deactivate(object&) {}

// ---- deciding the battle ----

void effect_judge::activate(object& owner) {
    combat* b = owner.battle();
    if (!b) return;
    int camp = owner.get_combatcamp();
    bool any = false;
    // Each positive parameter must match some object on the owner's side of the field; the first
    // one missing ends the judgement. Zero or negative entries are ignored, and a repeated name
    // can be met by the same object.
    for (int32_t name : m_p) {
        if (name <= 0) continue;
        any = true;
        bool found = false;
        for (int p = 0; p < COMBAT_SLOT_NUM && !found; ++p)
            if (object* o = b->field_object(camp, p)) found = o->get_corename() == name;
        if (!found) return;
    }
    // Without a core name to look for there is nothing to judge.
    if (any) b->end(camp == 0 ? COMBAT_RESULT_ATTACKER_WIN : COMBAT_RESULT_DEFENDER_WIN);
}
void effect_judge::deactivate(object&) {}

// ---- follow-up skills ----

namespace {

// The result may be null or an entry that was not queued, so callers check both before setting
// parameters. The buff's trigger flags are handed on only to a queued entry.
skill_entry_ptr follow_up(object& owner, const buff* b, int run_group, int skill_id, int32_t target_id) {
    skill_entry_ptr e = owner.skill_enqueue(-1, run_group, skill_id, SKILL_GROUP_EFFECT, 1, target_id);
    if (e && e->queued && b) e->flags = b->trigger_flags;
    return e;
}

}  // namespace

void effect_trigger_skill::activate(object& owner) {
    if (m_p[0] == 0) return;
    skill_entry_ptr e = follow_up(owner, m_buff, -1, m_p[0], 0);
    if (!e || !e->queued) return;
    // A zero here means the queued skill keeps its own value. The two effects below write their
    // parameters even when they are zero.
    if (m_p[1] != 0) e->set_friend_param(0, 0, m_p[1]);
    if (m_p[2] != 0) e->set_friend_param(0, 1, m_p[2]);
    if (m_p[3] != 0) e->set_enemy_param(0, 0, m_p[3]);
    if (m_p[4] != 0) e->set_enemy_param(0, 1, m_p[4]);
}
void effect_trigger_skill::deactivate(object&) {}

void effect_back_skill::activate(object& owner) {
    combat* b = owner.battle();
    // The attacker is looked up by the id stored on the owner; if it is no longer found, no
    // counter skill is queued.
    object* attacker = b ? b->find_object(owner.data(OD_ATTACKER)) : nullptr;
    if (!attacker) return;
    // The attacker supplies both the run group, through its field position, and the target id.
    skill_entry_ptr e = follow_up(owner, m_buff, attacker->get_field_pos(), m_p[0], attacker->get_id());
    if (!e || !e->queued) return;
    e->set_enemy_param(0, 0, m_p[1]);
    e->set_enemy_param(0, 1, m_p[2]);
}
void effect_back_skill::deactivate(object&) {}

void effect_rebound_damage::activate(object& owner) {
    // Parameter 4 is the run group and parameter 0 the skill; parameter 3 is then written to both
    // the enemy and the friend side, so it applies whichever side the skill reads.
    skill_entry_ptr e = follow_up(owner, m_buff, m_p[4], m_p[0], 0);
    if (!e || !e->queued) return;
    e->set_enemy_param(0, 0, m_p[3]);
    e->set_friend_param(0, 0, m_p[3]);
}
void effect_rebound_damage::deactivate(object&) {}

}  // namespace battle
