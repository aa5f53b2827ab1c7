// The 58 effect kinds. Each class is made through `effect::create`; the
// rules are in effect_attributes.cpp (attributes, immunities, disables,
// stances) and effect_flow.cpp (moves, card flow, follow-up skills).
#pragma once

#include "combat/effect.h"

namespace battle {

// Each class passes itself as the first template argument, so the base template knows the concrete
// type at compile time. The second argument is the number of the kind, and no two classes in this
// header share one. `final` closes the hierarchy at this level, so a variant needs a class and a
// number of its own rather than a subclass.
class effect_modify_hp final : public effect_of<effect_modify_hp, 1> {
public:
    // The owner comes as a non-const reference, so there is no null case to handle and the effect
    // may change the object. `override` makes the compiler reject this line if the virtual
    // function in the base changes its signature; without it a mismatch would quietly declare a
    // second, unrelated function.
    void activate(object& owner) override;
    // Declared beside activate in each class here. A kind with nothing to do at this point still
    // needs a body, because a declared virtual function without a definition fails at link time.
    void deactivate(object& owner) override;
    // Takes the user of the effect, not its owner. Two kinds override this, the other being
    // effect_swap; the rest keep the behaviour they inherit.
    void set_param_by_user(object& user) override;

    // Both numbers belong to the instance, so two effects of this kind on different owners do not
    // disturb each other. The zero initialisers give a defined value if one is read before
    // anything has been stored.
    int32_t m_attackplus = 0;
    int32_t m_heavyattack = 0;
};

// Has no fields, as is true of most kinds here. Whatever must be remembered from activate to
// deactivate has to be held outside this class, for example in the base or in the owner.
class effect_modify_maxhp final : public effect_of<effect_modify_maxhp, 2> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_modify_sp final : public effect_of<effect_modify_sp, 3> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_modify_maxsp final : public effect_of<effect_modify_maxsp, 4> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_modify_attack final : public effect_of<effect_modify_attack, 5> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_modify_defense final : public effect_of<effect_modify_defense, 6> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_modify_deploy_num final : public effect_of<effect_modify_deploy_num, 7> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_modify_sp_discount final : public effect_of<effect_modify_sp_discount, 8> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

// Declared exactly like kind 8 apart from its name and number. The two can differ only in their
// function bodies, so nothing in this header would reveal that their numbers had been exchanged.
class effect_modify_sp_increment final : public effect_of<effect_modify_sp_increment, 9> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_modify_multi_attack final : public effect_of<effect_modify_multi_attack, 10> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_modify_attack_plus final : public effect_of<effect_modify_attack_plus, 11> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_modify_heavy_attack_rate final : public effect_of<effect_modify_heavy_attack_rate, 12> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_modify_heavy_attack final : public effect_of<effect_modify_heavy_attack, 13> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_modify_dodge final : public effect_of<effect_modify_dodge, 14> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

// Unlike kind 5, this one carries a field, so an instance has state of its own. Using one instance
// for several owners would make them share that value.
class effect_modify_attack_with_hp final : public effect_of<effect_modify_attack_with_hp, 15> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;

    // Starts at 0, while the field of the same name in effect_set_damaged_limit starts at -1. Code
    // that tests for an untouched value therefore cannot treat the two alike.
    int32_t m_kept = 0;
};

// The unbroken run of numbers from 1 to 16 ends here and the next class has 20. A number is thus
// not a position in the list: effect_restore_hp is the 17th class but kind 20.
class effect_modify_skill_validcount final : public effect_of<effect_modify_skill_validcount, 16> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_restore_hp final : public effect_of<effect_restore_hp, 20> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_set_maxhp final : public effect_of<effect_set_maxhp, 30> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_set_sp final : public effect_of<effect_set_sp, 31> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_set_damaged_limit final : public effect_of<effect_set_damaged_limit, 32> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;

    // Starts at -1 instead of 0, which leaves 0 free to be stored as a real value and still be
    // told apart from a field that was never written.
    int32_t m_kept = -1;
};

// Kinds 40 to 44 have the same shape but are five separate types, so each has its own pair of
// bodies. A change to how one of them activates does not reach the other four by itself.
class effect_immune_class final : public effect_of<effect_immune_class, 40> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_immune_group final : public effect_of<effect_immune_group, 41> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_immune_skill final : public effect_of<effect_immune_skill, 42> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_immune_cmd final : public effect_of<effect_immune_cmd, 43> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_immune_card final : public effect_of<effect_immune_card, 44> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_dispel_group final : public effect_of<effect_dispel_group, 50> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_dispel_buff final : public effect_of<effect_dispel_buff, 51> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

// A full kind with its own number and both overrides, so code that calls effects through the base
// needs no special case for it.
class effect_empty final : public effect_of<effect_empty, 52> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_kill final : public effect_of<effect_kill, 60> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_deal final : public effect_of<effect_deal, 61> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_move final : public effect_of<effect_move, 62> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_taunt final : public effect_of<effect_taunt, 63> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

// activate sees the owner alone, while set_param_by_user sees the user alone. Anything activate
// needs to know about the user must therefore already be stored in the effect by the time it runs.
class effect_swap final : public effect_of<effect_swap, 64> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
    void set_param_by_user(object& user) override;

    // A plain integer rather than a pointer, so it keeps no object alive and cannot dangle. To act
    // on an object, code has to look it up first and be ready for it to be gone.
    int32_t m_partner = 0;
};

class effect_transformation final : public effect_of<effect_transformation, 65> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_select final : public effect_of<effect_select, 66> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_hook final : public effect_of<effect_hook, 67> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_goback final : public effect_of<effect_goback, 68> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_rebound_damage final : public effect_of<effect_rebound_damage, 69> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_silent final : public effect_of<effect_silent, 70> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_disable_support final : public effect_of<effect_disable_support, 71> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

// The numbers jump from 71 to 74 here, then run without a break up to 86.
class effect_gofront final : public effect_of<effect_gofront, 74> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_exchange final : public effect_of<effect_exchange, 75> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_call_in final : public effect_of<effect_call_in, 76> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_call_off final : public effect_of<effect_call_off, 77> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_disable_cmd_skill final : public effect_of<effect_disable_cmd_skill, 78> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_blink final : public effect_of<effect_blink, 79> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_discard final : public effect_of<effect_discard, 80> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_disable_attack final : public effect_of<effect_disable_attack, 81> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

// Holds three fields, the most of any kind in this header. Code that copies or resets such an
// effect has to treat them together, or values from two different moments end up mixed.
class effect_freeze_state final : public effect_of<effect_freeze_state, 82> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;

    // -1 marks a field not yet written, since 0 could be a stored value. It must not be used as an
    // array index before that has been checked.
    int m_camp = -1;
    int32_t m_round = 0;
    // The type is signed, so a value with its top bit set is negative. Test it with `!= 0`; a test
    // with `> 0` would miss that case.
    int32_t m_mask = 0;
};

class effect_exp_addition final : public effect_of<effect_exp_addition, 83> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_disable_defense final : public effect_of<effect_disable_defense, 84> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_disable_immune final : public effect_of<effect_disable_immune, 85> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_disable_group_skill final : public effect_of<effect_disable_group_skill, 86> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_random_move final : public effect_of<effect_random_move, 90> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_judge final : public effect_of<effect_judge, 91> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_specify_attack final : public effect_of<effect_specify_attack, 92> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

class effect_trigger_skill final : public effect_of<effect_trigger_skill, 100> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

// The highest number in this header. A table indexed directly by kind would need 102 slots, 0 to
// 101, for 58 classes, so 44 slots would be empty and a lookup has to allow for that.
class effect_back_skill final : public effect_of<effect_back_skill, 101> {
public:
    void activate(object& owner) override;
    void deactivate(object& owner) override;
};

}  // namespace battle
