// The effects that change attributes, immunities, disables and stances.
#include <algorithm>

#include "combat/buff.h"
#include "combat/combat.h"
#include "combat/effect_kinds.h"
#include "combat/object_card.h"
#include "combat/object_cmd.h"
#include "combat/skill_manager.h"

namespace battle {

namespace {

// Sp lives on the commander; a card passes its changes on.
void change_sp(object& o, int d) {
    // The cast picks object_card's own version, which takes the change as an int. For other owners
    // the change is narrowed to a short, so it has to fit one.
    if (o.is_card())
        static_cast<object_card&>(o).modify_sp(d);
    else
        o.modify_sp(static_cast<short>(d));
}

// Same split as change_sp, applied to the sp limit; callers change the limit first and then adjust
// sp against it.
void change_maxsp(object& o, int d) {
    if (o.is_card())
        static_cast<object_card&>(o).modify_maxsp(d);
    else
        o.modify_maxsp(static_cast<short>(d));
}

// One half of the filter the set_maxhp and specify_attack effects use when they walk the owner's
// buffs: a buff that is inactive or exhausted contributes nothing to the recomputed value and is
// not erased by them.
bool acting(const buff& b) { return b.is_active() && !b.is_exhausted(); }

// The other half of that filter. A buff without a template, or one that waits for a trigger, fails
// it, so the recomputations neither erase it nor count its parameter.
bool untriggered(const buff& b) { return b.tpl && b.tpl->activate_without_trigger > 0; }

// A buff with no effect yields 0, which equals no EFFECT_TYPE value, so the kind comparisons fail
// without a separate null test.
int effect_kind_of(const buff& b) { return b.eff ? b.eff->kind() : 0; }

// The amount a maxhp or attack buff contributes; a buff with no effect counts as 0 and leaves a
// sum unchanged.
int32_t effect_p0(const buff& b) { return b.eff ? b.eff->param(0) : 0; }

// Moves maxhp to `target`: a rise heals by the rise, otherwise hp above the
// target is cut to it.
void apply_maxhp(object& o, int target) {
    // With maxhp 10 and hp 8, a target of 15 gives a rise of 5 and hp 13. A target of 6 gives a
    // rise of -4, and hp 8 is then cut by 2 to 6. With hp 5 the second case leaves hp alone.
    int rise = target - o.get_maxhp();
    // The limit has to move first: the comparison and the cut below read the new maxhp.
    o.modify_maxhp(rise);
    if (rise > 0) {
        o.modify_hp(rise);
    } else if (o.get_hp() > o.get_maxhp()) {
        int cut = o.get_maxhp() - o.get_hp();
        o.modify_hp(cut);
    }
}

}  // namespace

// ---- 1 modify_hp ----

void effect_modify_hp::set_param_by_user(object& user) {
    // The user's values are copied here, before activation, so activate needs no access to the
    // user and is unaffected by later changes to these attributes.
    m_attackplus = user.data(OD_ATTACKPLUS);
    m_heavyattack = user.data(OD_HEAVYATTACK);
}

// A negative amount is damage and passes through heavy hit, defense, damage limit and attack plus
// in that order; a positive one is a heal and goes to hp unmodified.
void effect_modify_hp::activate(object& owner) {
    // An owner already at 0 hp can be neither healed nor hurt again by this effect, and one that
    // has left its area since the buff was added is skipped.
    if (owner.get_hp() < 1 || !in_place(owner)) return;
    int amount = m_p[0];
    if (amount < 0) {
        // Integer division makes the factor a whole number of at least 1: 250 gives 2, while 150
        // and 50 both give 1. An amount of -4 with 250 becomes -8. Multiplying before defense
        // means defense is subtracted once from the full hit.
        if (m_buff && m_buff->heavy) amount *= std::max(m_heavyattack / 100, 1);
        // Defense brings the damage towards 0 but the cap keeps it from turning into a heal: -8
        // against defense 3 is -5, against defense 10 it is 0.
        amount = std::min(amount + owner.get_defense(), 0);
        // A limit of 0 or more caps the loss of a non-commander, so 0 blocks the hit completely
        // and 2 turns -5 into -2. A negative limit means there is no cap.
        if (!owner.is_cmd() && owner.data(OD_DAMAGEDLIMIT) >= 0)
            amount = std::max(amount, -owner.data(OD_DAMAGEDLIMIT));
        // Added after defense, so defense does not reduce it: a commander hit for -5 with attack
        // plus 2 takes -7. It needs a buff whose cmd_target is set.
        if (owner.is_cmd() && m_buff && m_buff->cmd_target) amount -= m_attackplus;
        // The event carries the amount left after the reductions and is pushed even when that is
        // 0. It goes out before hp changes, so the target's hp at this point is still the old one.
        if (combat* b = owner.battle()) {
            skill_event e;
            e.kind = SKILL_EVENT_DAMAGE;
            e.target_id = owner.get_id();
            e.source_id = m_buff ? m_buff->user_id : 0;
            e.value = amount;
            if (m_buff) e.run_id = m_buff->run_id;
            e.flag = 1;
            b->push_event(e);
        }
    }
    int applied = amount;
    // The record below reads hp after this call, so its third value is the result of the hit or
    // heal.
    owner.modify_hp(applied);
    record_activate(owner, {amount, applied, owner.get_hp()});
}

// Damage and healing are lasting: the end of the buff gives nothing back.
void effect_modify_hp::deactivate(object&) {}

// ---- 2 modify_maxhp ----

void effect_modify_maxhp::activate(object& owner) {
    // A dead owner is left out, since the rise below would otherwise add hp to it.
    if (owner.get_hp() < 1) return;
    owner.modify_maxhp(m_p[0]);
    int change = 0;
    // A reduction or a zero takes hp only where it exceeds the new limit, while an increase raises
    // hp by the same amount. At 6 of 10, -3 gives 6 of 7 and +3 gives 9 of 13.
    if (m_p[0] < 1) {
        if (owner.get_hp() > owner.get_maxhp()) {
            change = owner.get_maxhp() - owner.get_hp();
            owner.modify_hp(change);
        }
    } else {
        change = m_p[0];
        owner.modify_hp(change);
    }
    // This overwrites the second parameter with the hp change actually requested, so param(1)
    // reads differently after activation.
    m_p[1] = change;
    // Being out of place suppresses only the record; the attribute change above has already been
    // made.
    if (in_place(owner)) record_activate(owner, {owner.get_maxhp(), change, change, owner.get_hp()});
}

// Takes back the limit but not the hp granted with it. A card raised from 10 of 10 to 15 of 15 and
// then hurt to 8 ends at 8 of 10; unhurt, it is cut to 10 of 10. After a reduction the limit
// returns but the lost hp does not.
void effect_modify_maxhp::deactivate(object& owner) {
    int d = -m_p[0];
    owner.modify_maxhp(d);
    int change = 0;
    if (owner.get_hp() > owner.get_maxhp()) {
        change = owner.get_maxhp() - owner.get_hp();
        owner.modify_hp(change);
    }
    if (in_place(owner)) record_deactivate(owner, {owner.get_maxhp(), change, change, owner.get_hp()});
}

// ---- 3 modify_sp, 4 modify_maxsp ----

void effect_modify_sp::activate(object& owner) {
    // Sp has no area condition: both the change and its record happen wherever the owner is.
    change_sp(owner, m_p[0]);
    record_activate(owner, {m_p[0], owner.get_sp()});
}

// Sp gained or spent this way stays changed when the buff ends.
void effect_modify_sp::deactivate(object&) {}

void effect_modify_maxsp::activate(object& owner) {
    change_maxsp(owner, m_p[0]);
    // Taken after the limit has moved and before sp is adjusted, so the difference computed below
    // covers just the sp step.
    int before = owner.get_sp();
    if (m_p[0] < 1) {
        // With sp 10 of 10 and a parameter of -3, the limit becomes 7 and sp is cut by 3, leaving
        // -3 in m_p[1]. Deactivation then adds 3 to both. Had sp been 5, nothing would be cut and
        // nothing returned.
        if (owner.get_sp() > owner.get_maxsp()) change_sp(owner, owner.get_maxsp() - owner.get_sp());
    } else {
        change_sp(owner, m_p[0]);
    }
    // The signed change it made, so that the deactivation undoes exactly that.
    m_p[1] = owner.get_sp() - before;
    record_activate(owner, {owner.get_maxsp(), owner.get_sp()});
}

// Relies on m_p[1] as activate left it; the limit goes back before sp, the same order as in
// activation.
void effect_modify_maxsp::deactivate(object& owner) {
    change_maxsp(owner, -m_p[0]);
    change_sp(owner, -m_p[1]);
    record_deactivate(owner, {owner.get_maxsp(), owner.get_sp()});
}

// ---- plain attribute changes ----

void effect_modify_attack::activate(object& owner) {
    // A zero change would only add an empty record, so both directions skip it.
    if (m_p[0] == 0) return;
    owner.modify_attack(m_p[0]);
    if (in_place(owner)) record_activate(owner, {m_p[0], owner.get_attack()});
}

// Subtracts the same parameter that activation added, so m_p[0] must not change while the buff is
// active.
void effect_modify_attack::deactivate(object& owner) {
    if (m_p[0] == 0) return;
    owner.modify_attack(-m_p[0]);
    if (in_place(owner)) record_deactivate(owner, {-m_p[0], owner.get_attack()});
}

// Defense is undone symmetrically but leaves no record in either direction.
void effect_modify_defense::activate(object& owner) { owner.modify_defense(m_p[0]); }
void effect_modify_defense::deactivate(object& owner) { owner.modify_defense(-m_p[0]); }

// A one-time grant: the matching deactivate is empty, so the deploy count is not taken back.
void effect_modify_deploy_num::activate(object& owner) { owner.modify_deploynum(m_p[0]); }
void effect_modify_deploy_num::deactivate(object&) {}

// Discount, increment and attack plus share one pattern: add p0, subtract it on removal, and
// record the signed change without regard to the owner's area.
void effect_modify_sp_discount::activate(object& owner) {
    owner.modify_spdiscount(m_p[0]);
    record_activate(owner, {m_p[0]});
}
void effect_modify_sp_discount::deactivate(object& owner) {
    owner.modify_spdiscount(-m_p[0]);
    record_deactivate(owner, {-m_p[0]});
}

void effect_modify_sp_increment::activate(object& owner) {
    owner.modify_spincrement(m_p[0]);
    record_activate(owner, {m_p[0]});
}
void effect_modify_sp_increment::deactivate(object& owner) {
    owner.modify_spincrement(-m_p[0]);
    record_deactivate(owner, {-m_p[0]});
}

// Like the deploy count, this change outlasts the buff and is not recorded.
void effect_modify_multi_attack::activate(object& owner) { owner.modify_multiattack(m_p[0]); }
void effect_modify_multi_attack::deactivate(object&) {}

void effect_modify_attack_plus::activate(object& owner) {
    owner.modify_attackplus(m_p[0]);
    record_activate(owner, {m_p[0]});
}
void effect_modify_attack_plus::deactivate(object& owner) {
    owner.modify_attackplus(-m_p[0]);
    record_deactivate(owner, {-m_p[0]});
}

void effect_modify_heavy_attack_rate::activate(object& owner) {
    owner.modify_heavyattackrate(m_p[0]);
    if (in_place(owner)) record_activate(owner, {m_p[0]});
}
void effect_modify_heavy_attack_rate::deactivate(object& owner) {
    owner.modify_heavyattackrate(-m_p[0]);
    // The record carries p0 with its sign unchanged, unlike the attack plus record above; heavy
    // attack and dodge do the same.
    if (in_place(owner)) record_deactivate(owner, {m_p[0]});
}

void effect_modify_heavy_attack::activate(object& owner) {
    owner.modify_heavyattack(m_p[0]);
    if (in_place(owner)) record_activate(owner, {m_p[0]});
}
void effect_modify_heavy_attack::deactivate(object& owner) {
    owner.modify_heavyattack(-m_p[0]);
    if (in_place(owner)) record_deactivate(owner, {m_p[0]});
}

void effect_modify_dodge::activate(object& owner) {
    owner.modify_dodge(m_p[0]);
    if (in_place(owner)) record_activate(owner, {m_p[0]});
}
void effect_modify_dodge::deactivate(object& owner) {
    owner.modify_dodge(-m_p[0]);
    if (in_place(owner)) record_deactivate(owner, {m_p[0]});
}

// Reversible like defense, and likewise unrecorded.
void effect_exp_addition::activate(object& owner) { owner.modify_expratio(m_p[0]); }
void effect_exp_addition::deactivate(object& owner) { owner.modify_expratio(-m_p[0]); }

// ---- 15 modify_attack_with_hp ----

void effect_modify_attack_with_hp::activate(object& owner) {
    // Hp is captured once, so later damage or healing does not change the bonus. An owner with 7
    // hp gains 7 attack and loses exactly 7 on removal, even if only 2 hp are left by then.
    m_kept = owner.get_hp();
    if (m_kept <= 0) return;
    owner.modify_attack(m_kept);
    // Recorded as an ordinary attack change, so a reader of the records needs no knowledge of
    // where the amount came from.
    if (in_place(owner)) record_activate_as(owner, EFFECT_MODIFY_ATTACK, {m_kept, owner.get_attack()});
}

void effect_modify_attack_with_hp::deactivate(object& owner) {
    int v = -m_kept;
    // Matches the early return in activate: if the kept hp was 0 or less, no attack was added and
    // none may be removed.
    if (v >= 0) return;
    owner.modify_attack(v);
    if (in_place(owner)) record_deactivate_as(owner, EFFECT_MODIFY_ATTACK, {v, owner.get_attack()});
}

// ---- 16 modify_skill_validcount ----

void effect_modify_skill_validcount::activate(object& owner) {
    // The casts below depend on this check; other owners have no commander skills to change.
    if (!owner.is_cmd()) return;
    auto& c = static_cast<object_cmd&>(owner);
    if (c.get_cmdskillnum() == 0) return;
    // Both extremes are read once before the loop, so each slot is compared with the same pair.
    int32_t highest = c.get_max_skill_level();
    int32_t lowest = c.get_min_skill_level();
    for (int i = 0; i < 3; ++i) {
        int32_t id = c.get_cmdskill(static_cast<signed char>(i));
        const skill_template* t = id > 0 ? skill_tpl(id) : nullptr;
        // An empty slot, an id without a template and a skill with a negative sp cost are passed
        // over.
        if (!t || t->sp_cost < 0) continue;
        bool picked = false;
        // Parameter 2 chooses the comparison and parameter 0 is its level. For skills of level 1,
        // 2 and 3 with level 2: mode 0 picks the three, 1 picks level 2, 2 picks levels 2 and 3, 3
        // picks levels 1 and 2, 4 picks level 3, 5 picks level 1. Another mode picks none.
        switch (m_p[2]) {
            case 0: picked = true; break;
            case 1: picked = t->level == m_p[0]; break;
            case 2: picked = t->level >= m_p[0]; break;
            case 3: picked = t->level <= m_p[0]; break;
            case 4: picked = t->level == highest; break;
            case 5: picked = t->level == lowest; break;
            default: break;
        }
        // Parameter 1 is the signed change to the count, narrowed to a short.
        if (picked) c.modify_skill_valid_count(id, static_cast<short>(m_p[1]));
    }
}

void effect_modify_skill_validcount::deactivate(object&) {}

// ---- 20 restore_hp ----

void effect_restore_hp::activate(object& owner) {
    // Full hp leaves nothing to heal or record, and a dead owner is not revived.
    if (owner.get_hp() <= 0 || owner.get_hp() >= owner.get_maxhp()) return;
    int healed = owner.get_maxhp() - owner.get_hp();
    owner.modify_hp(healed);
    // Uses the modify_hp layout of amount, applied amount and resulting hp: an owner at 3 of 10
    // records 7, 7, 10.
    record_activate_as(owner, EFFECT_MODIFY_HP, {healed, healed, owner.get_hp()});
}

void effect_restore_hp::deactivate(object&) {}

// ---- 30 set_maxhp, 92 specify_attack ----

void effect_set_maxhp::activate(object& owner) {
    // The new maximum has to be at least 1; a lower value leaves the buffs and hp untouched.
    if (!owner.is_card() || m_p[0] < 1) return;
    auto& list = owner.attached_buffs();
    // Plain maxhp buffs are dropped without running their deactivate. That works because
    // apply_maxhp moves to an absolute target, which swallows what they had added. The buff that
    // owns this effect is excluded, as it is the one being activated.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const buff_ptr& b) {
                                  return b.get() != m_buff && acting(*b) && !b->is_circle_buff() && untriggered(*b) &&
                                         (effect_kind_of(*b) == EFFECT_MODIFY_MAX_HP ||
                                          effect_kind_of(*b) == EFFECT_SET_MAXHP);
                              }),
               list.end());
    int bonus = 0;
    // Circle buffs survive the erase and keep adding on top. With p0 5 and a circle buff of +2 the
    // target is 7, so a card at 9 of 9 is cut to 7 of 7.
    for (const buff_ptr& b : list)
        if (b.get() != m_buff && acting(*b) && b->is_circle_buff() && untriggered(*b) &&
            effect_kind_of(*b) == EFFECT_MODIFY_MAX_HP)
            bonus += effect_p0(*b);
    apply_maxhp(owner, m_p[0] + bonus);
    record_activate(owner, {owner.get_maxhp(), owner.get_hp()});
}

void effect_set_maxhp::deactivate(object& owner) {
    // The maximum is recomputed only when a circle buff ends; for another buff the set value stays
    // in force.
    if (!owner.is_card() || !m_buff || !m_buff->is_circle_buff()) return;
    const card_template* t = static_cast<object_card&>(owner).tpl();
    // The rebuild starts from the template value, or from the current maximum when the card has no
    // template.
    int base = t ? t->maxhp : owner.get_maxhp();
    int bonus = 0;
    for (const buff_ptr& b : owner.attached_buffs()) {
        // The ending buff may still be in the list and acting, so it is skipped explicitly.
        if (b.get() == m_buff || !acting(*b) || !untriggered(*b)) continue;
        if (effect_kind_of(*b) == EFFECT_MODIFY_MAX_HP) {
            if (b->is_circle_buff())
                bonus += effect_p0(*b);
            else
                base += effect_p0(*b);
        } else if (effect_kind_of(*b) == EFFECT_SET_MAXHP && !b->is_circle_buff()) {
            // List order matters: a set replaces what was gathered in base so far, while circle
            // bonuses are summed apart and survive it. Template 5 followed by plain +2, set 8,
            // plain +1 and circle +3 runs 5, 7, 8, 9 and ends at 12.
            base = effect_p0(*b);
        }
    }
    apply_maxhp(owner, base + bonus);
    record_deactivate(owner, {owner.get_maxhp(), owner.get_hp()});
}

void effect_specify_attack::activate(object& owner) {
    // Unlike the maximum hp, an attack of 0 is a valid value to set.
    if (!owner.is_card() || m_p[0] < 0) return;
    auto& list = owner.attached_buffs();
    // Same replacement as in set_maxhp, here for the three kinds that shape attack; the absolute
    // difference computed below cancels whatever the erased buffs had contributed.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](const buff_ptr& b) {
                                  int k = effect_kind_of(*b);
                                  return b.get() != m_buff && acting(*b) && !b->is_circle_buff() && untriggered(*b) &&
                                         (k == EFFECT_MODIFY_ATTACK || k == EFFECT_MODIFY_ATTACK_WITH_HP ||
                                          k == EFFECT_SPECIFY_ATTACK);
                              }),
               list.end());
    int bonus = 0;
    for (const buff_ptr& b : list) {
        if (b.get() == m_buff || !acting(*b) || !b->is_circle_buff() || !untriggered(*b)) continue;
        if (effect_kind_of(*b) == EFFECT_MODIFY_ATTACK)
            bonus += effect_p0(*b);
        else if (effect_kind_of(*b) == EFFECT_MODIFY_ATTACK_WITH_HP)
            bonus += owner.get_hp();
    }
    // Attack is changed by a difference rather than assigned. With p0 4, a circle bonus of 1 and a
    // current attack of 7, the change is -2. A difference of 0 is neither applied nor recorded.
    int diff = m_p[0] + bonus - owner.get_attack();
    if (diff == 0) return;
    owner.modify_attack(diff);
    if (in_place(owner)) record_activate_as(owner, EFFECT_MODIFY_ATTACK, {diff, owner.get_attack()});
}

void effect_specify_attack::deactivate(object& owner) {
    // Recomputes for plain and circle buffs alike, unlike set_maxhp.
    if (!owner.is_card()) return;
    const card_template* t = static_cast<object_card&>(owner).tpl();
    int base = t ? t->attack : owner.get_attack();
    int bonus = 0;
    for (const buff_ptr& b : owner.attached_buffs()) {
        if (b.get() == m_buff || !acting(*b) || !untriggered(*b)) continue;
        int k = effect_kind_of(*b);
        int add = k == EFFECT_MODIFY_ATTACK ? effect_p0(*b) : k == EFFECT_MODIFY_ATTACK_WITH_HP ? owner.get_hp() : 0;
        if (k == EFFECT_MODIFY_ATTACK || k == EFFECT_MODIFY_ATTACK_WITH_HP) {
            if (b->is_circle_buff())
                bonus += add;
            else
                base += add;
        } else if (k == EFFECT_SPECIFY_ATTACK && !b->is_circle_buff()) {
            // As with maximum hp, the last plain specify in list order restarts the base, and only
            // plain changes after it still count towards it.
            base = effect_p0(*b);
        }
    }
    int diff = base + bonus - owner.get_attack();
    if (diff == 0) return;
    owner.modify_attack(diff);
    if (in_place(owner)) record_deactivate_as(owner, EFFECT_MODIFY_ATTACK, {diff, owner.get_attack()});
}

// ---- 31 set_sp, 32 set_damaged_limit ----

void effect_set_sp::activate(object& owner) {
    // Setting is done as a difference through change_sp, so a card's change still reaches the
    // commander. Sp 3 with p0 5 applies +2 and records 5 and 2.
    int before = owner.get_sp();
    change_sp(owner, m_p[0] - before);
    record_activate(owner, {m_p[0], m_p[0] - before});
}

void effect_set_sp::deactivate(object&) {}

void effect_set_damaged_limit::activate(object& owner) {
    // The previous limit is kept for deactivate. Going from -1, no limit, to 3 records 4, and
    // restoring it records -4.
    m_kept = owner.data(OD_DAMAGEDLIMIT);
    owner.set_damagedlimit(m_p[0]);
    record_activate(owner, {m_p[0] - m_kept});
}

void effect_set_damaged_limit::deactivate(object& owner) {
    // Read before the restore, because the record needs the difference between the two limits.
    int current = owner.data(OD_DAMAGEDLIMIT);
    owner.set_damagedlimit(m_kept);
    record_deactivate(owner, {m_kept - current});
}

// ---- immunity ----

void effect_immune_class::activate(object& owner) { owner.update_immune_class(m_p[0], true); }
// The immunity kinds pass the same key with true on activation and false here. Except for the
// commander immunity, they write no record.
void effect_immune_class::deactivate(object& owner) { owner.update_immune_class(m_p[0], false); }
void effect_immune_group::activate(object& owner) { owner.update_immune_group(m_p[0], true); }
void effect_immune_group::deactivate(object& owner) { owner.update_immune_group(m_p[0], false); }
void effect_immune_skill::activate(object& owner) { owner.update_immune_skill(m_p[0], true); }
void effect_immune_skill::deactivate(object& owner) { owner.update_immune_skill(m_p[0], false); }
void effect_immune_card::activate(object& owner) { owner.update_immune_card(true); }
void effect_immune_card::deactivate(object& owner) { owner.update_immune_card(false); }

void effect_immune_cmd::activate(object& owner) {
    owner.update_immune_cmd(true);
    // The effect does not touch hp; the current value is simply the content of the record.
    if (in_place(owner)) record_activate(owner, {owner.get_hp()});
}

void effect_immune_cmd::deactivate(object& owner) {
    owner.update_immune_cmd(false);
    if (in_place(owner)) record_deactivate(owner, {owner.get_hp()});
}

// ---- disables: p0 1 disables on activation, -1 enables ----

void effect_disable_support::activate(object& owner) {
    if (m_p[0] == 1)
        owner.disable_support();
    else if (m_p[0] == -1)
        owner.enable_support();
}
// Mirrors activation for both signs. A parameter other than 1 or -1 does nothing in either
// direction.
void effect_disable_support::deactivate(object& owner) {
    if (m_p[0] == 1)
        owner.enable_support();
    else if (m_p[0] == -1)
        owner.disable_support();
}

void effect_disable_cmd_skill::activate(object& owner) {
    if (m_p[0] == 1)
        owner.disable_cmdskill();
    else if (m_p[0] == -1)
        owner.enable_cmdskill();
    else
        return;
    // A record without values marks that the switch happened; the return above keeps parameters
    // that switch nothing from producing one.
    record_activate(owner, nullptr, 0);
}
void effect_disable_cmd_skill::deactivate(object& owner) {
    if (m_p[0] == 1)
        owner.enable_cmdskill();
    else if (m_p[0] == -1)
        owner.disable_cmdskill();
    else
        return;
    record_deactivate(owner, nullptr, 0);
}

void effect_disable_attack::activate(object& owner) {
    if (m_p[0] == 1) {
        int32_t round = owner.battle() ? owner.battle()->round() : 0;
        // Parameter 1 chooses the round passed on: in round 4, 0 passes 4, 1 passes 5 and other
        // values pass 0. An owner outside a battle counts as round 0.
        owner.disable_attack(m_p[1] == 0 ? round : m_p[1] == 1 ? round + 1 : 0);
    } else if (m_p[0] == -1) {
        owner.enable_attack();
    } else {
        return;
    }
    record_activate(owner, nullptr, 0);
}
// Ending a -1 effect disables attack again with round 0, whatever parameter 1 says.
void effect_disable_attack::deactivate(object& owner) {
    if (m_p[0] == 1)
        owner.enable_attack();
    else if (m_p[0] == -1)
        owner.disable_attack(0);
    else
        return;
    record_deactivate(owner, nullptr, 0);
}

void effect_disable_defense::activate(object& owner) {
    if (m_p[0] == 1)
        owner.disable_defense();
    else if (m_p[0] == -1)
        owner.enable_defense();
}
void effect_disable_defense::deactivate(object& owner) {
    if (m_p[0] == 1)
        owner.enable_defense();
    else if (m_p[0] == -1)
        owner.disable_defense();
}

void effect_disable_immune::activate(object& owner) {
    if (m_p[0] == 1)
        owner.disable_immune();
    else if (m_p[0] == -1)
        owner.enable_immune();
}
void effect_disable_immune::deactivate(object& owner) {
    if (m_p[0] == 1)
        owner.enable_immune();
    else if (m_p[0] == -1)
        owner.disable_immune();
}

// Here p0 names the skill group itself rather than an on or off switch.
void effect_disable_group_skill::activate(object& owner) { owner.disable_group_skill(m_p[0]); }
void effect_disable_group_skill::deactivate(object& owner) { owner.enable_group_skill(m_p[0]); }

// ---- 82 freeze_state ----

void effect_freeze_state::activate(object& owner) {
    combat* b = owner.battle();
    // Cleared first, so an activation that returns early leaves deactivate with nothing to record.
    m_mask = 0;
    if (!b || (m_p[0] != 0 && m_p[0] != 1)) return;
    // Parameters 1 to 4 each name a bit from 1 to 31; 2 and 5 give 4 + 32 = 36. Zeros and values
    // out of range are ignored, and a duplicate sets the same bit again. The shift is unsigned so
    // that bit 31 does not overflow a signed int.
    int32_t mask = 0;
    for (int i = 1; i <= 4; ++i)
        if (m_p[i] > 0 && m_p[i] < 32) mask |= static_cast<int32_t>(1u << m_p[i]);
    if (mask == 0) return;
    m_camp = owner.get_combatcamp();
    // Parameter 0 is the delay: 0 freezes the current round, 1 the next one.
    m_round = b->round() + m_p[0];
    m_mask = mask;
    b->freeze(m_camp, m_round, m_mask);
    record_activate(owner, nullptr, 0);
}

void effect_freeze_state::deactivate(object& owner) {
    // The freeze ends with its state or its round; lifting it here could
    // set bits of another freeze of the same round.
    if (m_mask != 0) record_deactivate(owner, nullptr, 0);
}

// ---- stances and states ----

void effect_kill::activate(object& owner) {
    // Takes exactly the hp the owner has, bypassing the defense, damage limit and damage event of
    // modify_hp.
    int d = -owner.get_hp();
    owner.modify_hp(d);
    record_activate(owner, {d, owner.get_hp()});
}
void effect_kill::deactivate(object&) {}

void effect_taunt::activate(object& owner) { owner.taunt(true); }
void effect_taunt::deactivate(object& owner) { owner.taunt(false); }

void effect_transformation::activate(object& owner) {
    // A refused transformation leaves no record; the leading 1 marks a change and the 0 in
    // deactivate a return.
    if (owner.transformation(m_p[0])) record_activate(owner, {1, m_p[0]});
}
void effect_transformation::deactivate(object& owner) {
    // Goes back to the original card, not to the form held just before, which matters when
    // transformations follow one another.
    int32_t original = owner.get_originalcardid();
    if (owner.transformation(original)) record_deactivate(owner, {0, original});
}

void effect_silent::activate(object& owner) {
    if (!owner.is_card()) return;
    const card_template* t = static_cast<object_card&>(owner).tpl();
    // The values are gathered before silent is switched on. The record announces template maxhp
    // and attack, with hp held to that maximum: hp 9 on a template of 6 is recorded as 6.
    int hp = owner.get_hp();
    int maxhp = t ? t->maxhp : owner.get_maxhp();
    int attack = t ? t->attack : owner.get_attack();
    owner.silent(true);
    if (in_place(owner)) record_activate(owner, {maxhp, std::min(maxhp, hp), attack});
}
void effect_silent::deactivate(object& owner) {
    if (!owner.is_card()) return;
    owner.silent(false);
    // Read after silence is lifted, so this record shows the owner's actual values instead of the
    // template's.
    if (in_place(owner)) record_deactivate(owner, {owner.get_maxhp(), owner.get_hp(), owner.get_attack()});
}

// Neither dispel kind acts on the owner or leaves a record through these calls, whereas the empty
// effect below records both its start and its end.
void effect_dispel_group::activate(object&) {}
void effect_dispel_group::deactivate(object&) {}
void effect_dispel_buff::activate(object&) {}
void effect_dispel_buff::deactivate(object&) {}

void effect_empty::activate(object& owner) { record_activate(owner, nullptr, 0); }
void effect_empty::deactivate(object& owner) { record_deactivate(owner, nullptr, 0); }

}  // namespace battle
