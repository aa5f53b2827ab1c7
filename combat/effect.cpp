/*
 * Creates effects by their kind number and gives them shared helpers for parameters, buff data and
 * battle records. An effect starts in create, which finds its maker in the registry; set_param
 * then stores its five numbers and lets read_param interpret them. The record helpers report
 * activation, deactivation and moves through the owner object. A tag kept in the buff links these
 * calls: it is handed to the owner with each record, and the effect's own records store the
 * returned tag for the next one.
 */
#include "combat/effect.h"

#include <algorithm>

#include "combat/buff.h"
#include "combat/effect_kinds.h"
#include "combat/object.h"

namespace battle {

// The entries must stay in ascending order of kind, because create finds them by binary search. An
// entry added out of order could make its own kind or others impossible to find. Gaps are allowed:
// 17 to 19 and 72 to 73, for example, have no entry. The table is built once, and later calls
// return the same one.
const std::vector<effect::registration>& effect::registry() {
    // Built on first use: no effect depends on the order in which static
    // objects of other files are constructed.
    static const std::vector<effect::registration> table = {
        {1, "effect_modify_hp", [] { return effect_ptr(std::make_shared<effect_modify_hp>()); }},
        {2, "effect_modify_maxhp", [] { return effect_ptr(std::make_shared<effect_modify_maxhp>()); }},
        {3, "effect_modify_sp", [] { return effect_ptr(std::make_shared<effect_modify_sp>()); }},
        {4, "effect_modify_maxsp", [] { return effect_ptr(std::make_shared<effect_modify_maxsp>()); }},
        {5, "effect_modify_attack", [] { return effect_ptr(std::make_shared<effect_modify_attack>()); }},
        {6, "effect_modify_defense", [] { return effect_ptr(std::make_shared<effect_modify_defense>()); }},
        {7, "effect_modify_deploy_num", [] { return effect_ptr(std::make_shared<effect_modify_deploy_num>()); }},
        {8, "effect_modify_sp_discount", [] { return effect_ptr(std::make_shared<effect_modify_sp_discount>()); }},
        {9, "effect_modify_sp_increment", [] { return effect_ptr(std::make_shared<effect_modify_sp_increment>()); }},
        {10, "effect_modify_multi_attack", [] { return effect_ptr(std::make_shared<effect_modify_multi_attack>()); }},
        {11, "effect_modify_attack_plus", [] { return effect_ptr(std::make_shared<effect_modify_attack_plus>()); }},
        {12, "effect_modify_heavy_attack_rate",
         [] { return effect_ptr(std::make_shared<effect_modify_heavy_attack_rate>()); }},
        {13, "effect_modify_heavy_attack", [] { return effect_ptr(std::make_shared<effect_modify_heavy_attack>()); }},
        {14, "effect_modify_dodge", [] { return effect_ptr(std::make_shared<effect_modify_dodge>()); }},
        {15, "effect_modify_attack_with_hp",
         [] { return effect_ptr(std::make_shared<effect_modify_attack_with_hp>()); }},
        {16, "effect_modify_skill_validcount",
         [] { return effect_ptr(std::make_shared<effect_modify_skill_validcount>()); }},
        {20, "effect_restore_hp", [] { return effect_ptr(std::make_shared<effect_restore_hp>()); }},
        {30, "effect_set_maxhp", [] { return effect_ptr(std::make_shared<effect_set_maxhp>()); }},
        {31, "effect_set_sp", [] { return effect_ptr(std::make_shared<effect_set_sp>()); }},
        {32, "effect_set_damaged_limit", [] { return effect_ptr(std::make_shared<effect_set_damaged_limit>()); }},
        {40, "effect_immune_class", [] { return effect_ptr(std::make_shared<effect_immune_class>()); }},
        {41, "effect_immune_group", [] { return effect_ptr(std::make_shared<effect_immune_group>()); }},
        {42, "effect_immune_skill", [] { return effect_ptr(std::make_shared<effect_immune_skill>()); }},
        {43, "effect_immune_cmd", [] { return effect_ptr(std::make_shared<effect_immune_cmd>()); }},
        {44, "effect_immune_card", [] { return effect_ptr(std::make_shared<effect_immune_card>()); }},
        {50, "effect_dispel_group", [] { return effect_ptr(std::make_shared<effect_dispel_group>()); }},
        {51, "effect_dispel_buff", [] { return effect_ptr(std::make_shared<effect_dispel_buff>()); }},
        {52, "effect_empty", [] { return effect_ptr(std::make_shared<effect_empty>()); }},
        {60, "effect_kill", [] { return effect_ptr(std::make_shared<effect_kill>()); }},
        {61, "effect_deal", [] { return effect_ptr(std::make_shared<effect_deal>()); }},
        {62, "effect_move", [] { return effect_ptr(std::make_shared<effect_move>()); }},
        {63, "effect_taunt", [] { return effect_ptr(std::make_shared<effect_taunt>()); }},
        {64, "effect_swap", [] { return effect_ptr(std::make_shared<effect_swap>()); }},
        {65, "effect_transformation", [] { return effect_ptr(std::make_shared<effect_transformation>()); }},
        {66, "effect_select", [] { return effect_ptr(std::make_shared<effect_select>()); }},
        {67, "effect_hook", [] { return effect_ptr(std::make_shared<effect_hook>()); }},
        {68, "effect_goback", [] { return effect_ptr(std::make_shared<effect_goback>()); }},
        {69, "effect_rebound_damage", [] { return effect_ptr(std::make_shared<effect_rebound_damage>()); }},
        {70, "effect_silent", [] { return effect_ptr(std::make_shared<effect_silent>()); }},
        {71, "effect_disable_support", [] { return effect_ptr(std::make_shared<effect_disable_support>()); }},
        {74, "effect_gofront", [] { return effect_ptr(std::make_shared<effect_gofront>()); }},
        {75, "effect_exchange", [] { return effect_ptr(std::make_shared<effect_exchange>()); }},
        {76, "effect_call_in", [] { return effect_ptr(std::make_shared<effect_call_in>()); }},
        {77, "effect_call_off", [] { return effect_ptr(std::make_shared<effect_call_off>()); }},
        {78, "effect_disable_cmd_skill", [] { return effect_ptr(std::make_shared<effect_disable_cmd_skill>()); }},
        {79, "effect_blink", [] { return effect_ptr(std::make_shared<effect_blink>()); }},
        {80, "effect_discard", [] { return effect_ptr(std::make_shared<effect_discard>()); }},
        {81, "effect_disable_attack", [] { return effect_ptr(std::make_shared<effect_disable_attack>()); }},
        {82, "effect_freeze_state", [] { return effect_ptr(std::make_shared<effect_freeze_state>()); }},
        {83, "effect_exp_addition", [] { return effect_ptr(std::make_shared<effect_exp_addition>()); }},
        {84, "effect_disable_defense", [] { return effect_ptr(std::make_shared<effect_disable_defense>()); }},
        {85, "effect_disable_immune", [] { return effect_ptr(std::make_shared<effect_disable_immune>()); }},
        {86, "effect_disable_group_skill", [] { return effect_ptr(std::make_shared<effect_disable_group_skill>()); }},
        {90, "effect_random_move", [] { return effect_ptr(std::make_shared<effect_random_move>()); }},
        {91, "effect_judge", [] { return effect_ptr(std::make_shared<effect_judge>()); }},
        {92, "effect_specify_attack", [] { return effect_ptr(std::make_shared<effect_specify_attack>()); }},
        {100, "effect_trigger_skill", [] { return effect_ptr(std::make_shared<effect_trigger_skill>()); }},
        {101, "effect_back_skill", [] { return effect_ptr(std::make_shared<effect_back_skill>()); }},
    };
    return table;
}

// Returns a new object on each call, or null for a kind without an entry, so the caller must check
// the result before using it.
effect_ptr effect::create(int kind) {
    const auto& table = registry();
    auto it =
        std::lower_bound(table.begin(), table.end(), kind, [](const registration& r, int k) { return r.kind < k; });
    // lower_bound gives the first entry not below the kind, which need not be the kind itself: 17
    // lands on the entry for 20 and is refused by the second test. A kind above the last entry
    // gives end, which must be ruled out before it is read.
    if (it == table.end() || it->kind != kind) return nullptr;
    return it->make();
}

// Scans the whole table, so it does not rely on the order of entries. The name is a string literal
// that stays valid for the life of the program, and an unknown kind gives null instead of an empty
// text.
const char* effect::class_name(int kind) {
    for (const registration& r : registry())
        if (r.kind == kind) return r.class_name;
    return nullptr;
}

// The array size in the parameter is not enforced by the language, so the caller must pass a
// pointer to at least five values.
void effect::set_param(const int32_t p[5]) {
    for (int i = 0; i < 5; ++i) m_p[i] = p[i];
    // Runs after the loop so that it sees all five new values and none left from an earlier call.
    read_param();
}

// An effect without a buff uses tag 0, and area falls back to 0 in the same way.
uint32_t effect::tag() const { return m_buff ? m_buff->record_tag : 0; }

int effect::area() const { return m_buff ? m_buff->owner_area : 0; }

// Compares the area stored in the buff with the one the owner is in now, so it turns false once
// the owner has moved elsewhere. Without a buff it holds only in area 0.
bool effect::in_place(const object& owner) const { return area() == owner.get_area(); }

// The tag goes in and the returned one replaces it in the buff, so the next record of this effect
// continues from it. The method is const because only the buff changes, not the effect. Without a
// buff the returned tag is dropped.
void effect::record_activate(object& owner, const int32_t* values, int count) const {
    uint32_t t = owner.record_effect_activate(tag(), m_kind, values, count);
    if (m_buff) m_buff->record_tag = t;
}

// Lets callers write the values in braces; the count comes from the list, so it cannot disagree
// with the data.
void effect::record_activate(object& owner, std::initializer_list<int32_t> values) const {
    record_activate(owner, values.begin(), static_cast<int>(values.size()));
}

void effect::record_deactivate(object& owner, const int32_t* values, int count) const {
    // A card already moved to the graveyard shows nothing more.
    if (owner.moved_to_grave()) return;
    // The early return above also leaves the buff's tag as it was. Otherwise the tag is passed on
    // and replaced just as in record_activate.
    uint32_t t = owner.record_effect_deactivate(tag(), m_kind, values, count);
    if (m_buff) m_buff->record_tag = t;
}

void effect::record_deactivate(object& owner, std::initializer_list<int32_t> values) const {
    record_deactivate(owner, values.begin(), static_cast<int>(values.size()));
}

// Records under another kind than the effect's own. The tag is passed along but the returned one
// is ignored, so the buff keeps the tag of the effect's own records.
void effect::record_activate_as(object& owner, int kind, std::initializer_list<int32_t> values) const {
    owner.record_effect_activate(tag(), kind, values.begin(), static_cast<int>(values.size()));
}

// Follows the same graveyard rule as record_deactivate and, like record_activate_as, does not
// update the buff's tag.
void effect::record_deactivate_as(object& owner, int kind, std::initializer_list<int32_t> values) const {
    if (owner.moved_to_grave()) return;
    owner.record_effect_deactivate(tag(), kind, values.begin(), static_cast<int>(values.size()));
}

// Moves the owner and records the move as EFFECT_MOVE, whatever kind this effect has. A refused
// move records nothing and returns false.
bool effect::move_recorded(object& owner, int area, int pos) const {
    // The old place has to be read before move_to, since afterwards the owner reports the new one.
    int old_area = owner.get_area();
    int old_pos = owner.get_pos();
    if (!owner.move_to(area, pos)) return false;
    // The new place is read back from the owner instead of taken from the arguments. The order is
    // new area, new position, old area, old position: a move from area 1, position 2 to area 3,
    // position 4 gives {3, 4, 1, 2}.
    record_activate_as(owner, EFFECT_MOVE, {owner.get_area(), owner.get_pos(), old_area, old_pos});
    return true;
}

}  // namespace battle
