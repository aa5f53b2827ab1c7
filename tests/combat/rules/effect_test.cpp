// Effects: the registry, and one row per kind for activation,
// deactivation and recorded values, with the edge cases of the damage,
// set-maxhp, move, card-flow and follow-up kinds.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <typeinfo>

#include "combat/effect_kinds.h"
#include "combat/object_cmd.h"
#include "combat/skill.h"
#include "tests/combat/support/combat_fixture.h"

namespace battle {
namespace {

using fixture::cells;
using fixture::combat_tables;
using fixture::store_scope;
using V = std::vector<int32_t>;

// Tests combat effects by putting a buff on a live battle object, activating it, and comparing the
// object's attribute with what the battle's agent recorded. kKinds drives both the registry check
// and the buff table, so every listed kind gets a buff row. Each effect_battle loads those tables,
// starts a battle in round 3 and places one card. Its make() attaches a buff without activating
// it, and rec() later finds the record through the buff's record_tag, so activate() has to run
// between the two. The table-driven tests build a new effect_battle per row, so no row sees
// another's changes.
const int kKinds[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 20,  30, 31, 32,
                      40, 41, 42, 43, 44, 50, 51, 52, 60, 61, 62, 63, 64, 65, 66, 67, 68,  69, 70, 71,
                      74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 90, 91, 92, 100, 101};

// Guards against a kind missing from the registry or made as another class.
TEST(CombatEffect, RegistryMakesEveryKindAsItsClass) {
    // Both counts must change together with kKinds. With 58 distinct kinds listed, each one
    // creatable, and a registry of exactly 58, a kind that is registered but not listed also fails
    // the test.
    static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == 58, "58 kinds");
    EXPECT_EQ(effect::registry().size(), 58u);
    for (int kind : kKinds) {
        effect_ptr e = effect::create(kind);
        ASSERT_NE(e, nullptr) << kind;
        EXPECT_EQ(e->kind(), kind);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(e->param(i), 0) << kind;
        const effect& made = *e;
        // The text of typeid().name() is implementation-defined and often mangled, so the class
        // name is searched for inside it instead of compared for equality. typeid sees the derived
        // class because it is applied to a reference to a polymorphic object.
        std::string name = typeid(made).name();
        ASSERT_NE(effect::class_name(kind), nullptr);
        EXPECT_NE(name.find(effect::class_name(kind)), std::string::npos) << kind << " " << name;
        effect_ptr copy = e->clone();
        const effect& copied = *copy;
        EXPECT_EQ(typeid(copied), typeid(made));
        // Equal types alone would also hold if clone() handed back the same object, so the
        // pointers must differ too.
        EXPECT_NE(copy.get(), e.get());
    }
    EXPECT_NE(dynamic_cast<effect_call_in*>(effect::create(76).get()), nullptr);
    EXPECT_NE(dynamic_cast<effect_modify_hp*>(effect::create(1).get()), nullptr);
    // Probes the edges of the used ranges: 0 lies just below 1, 17 follows 16, 53 follows 52 and
    // 102 follows 101. An unknown kind gives null, not a default effect.
    for (int unknown : {0, 17, 53, 102, -1, 1000}) EXPECT_EQ(effect::create(unknown), nullptr) << unknown;
}

// Buff 1000 + k carries effect kind k; skill 800 only has to exist.
combat_tables effect_tables() {
    combat_tables t = combat_tables::minimal_local_battle();
    // The loop covers kKinds, so kind 76 becomes buff 1076. Buff 1500 below is a second row for
    // kind 2, with an id clear of this 1001 to 1101 range.
    for (int kind : kKinds) t.add(TABLE_BUFF, {{0, std::to_string(1000 + kind)}, {3, std::to_string(kind)}, {13, "1"}});
    t.add(TABLE_BUFF, {{0, "1500"}, {3, "2"}, {13, "1"}});  // an aura: circle maxhp
    t.add(TABLE_SKILL, {{0, "800"}, {24, "100"}});
    // Column 21 of these two skills, 3 and 4, matches the starting counts that
    // SkillValidCountBySelection works from. Changing it here shifts the expected counts there.
    t.add(TABLE_SKILL, {{0, "60001"}, {21, "3"}, {23, "1"}, {24, "100"}});
    t.add(TABLE_SKILL, {{0, "60002"}, {21, "4"}, {23, "2"}, {24, "100"}});
    // The card that the transformation row turns its owner into.
    t.add(TABLE_CARD, {{0, "2002"}, {7, "7"}, {9, "4"}, {10, "8"}});
    t.add(TABLE_CARD, {{0, "3001"}, {3, "1"}, {9, "2"}, {10, "5"}});  // goes outside
    t.add(TABLE_SELECT, {{0, "5"}, {1, "0"}, {2, "-1"}, {3, "-1"}, {9, "1"}, {10, "-1"}, {11, "-1"}, {14, "15"}});
    return t;
}

// Battle shared by the tests below. Members are built in declaration order, so store takes the
// tables before b is constructed and is destroyed after it; keep store declared ahead of b.
struct effect_battle {
    effect_battle() : store(effect_tables()) {
        b.add_init_skill(0, 60001, 1);
        b.add_init_skill(0, 60002, 2);
        b.init();
        EXPECT_TRUE(b.create_all_objects());
        // Rows depend on this round: "disable attack next round" expects 4, which is 3 + 1, and
        // the frozen reader asks about round 3.
        b.set_round(3);
        card = fixture::place_card(b, 1001, 0, COMBAT_AREA_FIELD, 2);
        b.agent()->record_add_queue(5);
    }
    // A buff of that kind on the owner, in place, with the parameters.
    buff_ptr make(int kind, object* owner, V p = {}, int32_t user = 0) {
        buff_ptr x = buff::create(1000 + kind);
        EXPECT_NE(x, nullptr) << kind;
        x->skill_id = 800;
        // A user of 0 means the owner is its own user. The damage test passes another object's id
        // to get a separate source.
        x->user_id = user ? user : owner->get_id();
        x->battle = &b;
        x->owner_area = owner->get_area();
        x->owner_id = owner->get_id();
        // Parameters past the fifth are dropped without notice, matching the five slots the
        // registry test reads. Slots that are not given keep the value buff::create left.
        for (std::size_t i = 0; i < p.size() && i < 5; ++i) x->set_effect_param(static_cast<int>(i), p[i]);
        owner->attached_buffs().push_back(x);
        return x;
    }
    // The recorded values of an action (0 activation, 1 deactivation): null
    // when nothing was recorded.
    std::shared_ptr<record_effect> rec(const buff_ptr& x, int action) {
        // The cast is unchecked, so record_tag must belong to a buff record. A lookup that finds
        // nothing stays null through the cast and becomes a null result.
        auto r = std::static_pointer_cast<record_buff>(b.agent()->find_record(x->record_tag));
        return r ? r->effects[action] : nullptr;
    }
    // Copies the leading n values so a row can state only the part it cares about. There is no
    // bounds check; n must not exceed what values holds.
    static V first(const std::shared_ptr<record_effect>& e, std::size_t n) {
        V out;
        for (std::size_t i = 0; i < n; ++i) out.push_back(e->values[i]);
        return out;
    }
    object* cmd() { return b.cmd(0); }
    store_scope store;
    fixture::recording_battle b;
    object* card = nullptr;
};

// Guards against the attribute, immunity, disable and stance kinds: what
// activation and deactivation change, and what they record.
TEST(CombatEffect, AttributeKindsActivateDeactivateAndRecord) {
    using reader = std::function<int32_t(effect_battle&, object&)>;
    // Builds a reader for one attribute. The index is captured by value because the returned
    // lambda outlives this call's argument.
    auto attr = [](int index) -> reader { return [index](effect_battle&, object& o) { return o.data(index); }; };
    const reader immune = [](effect_battle&, object& o) { return o.test_immune() ? 1 : 0; };
    // Ignores the object and asks the battle: 3 is the current round and 5 is the second parameter
    // of both freeze rows.
    const reader frozen = [](effect_battle& eb, object&) { return eb.b.test_freezed(0, 3, 5) ? 1 : 0; };
    // Marks "no record expected", which differs from an empty list: {} demands a record whose
    // first value is 0.
    const V none{-99};
    struct Case {
        const char* what;
        int kind;
        V params;
        bool on_cmd;
        reader read;
        int32_t after_activate;
        int32_t after_deactivate;
        V act;  // {-99}: nothing recorded
        V deact;
        std::function<void(effect_battle&, object&)> setup;
    };
    // Undoing differs by kind. Raising maxhp by 5 moves hp from 10 to 15 and back, but after a cut
    // of 4 hp stays at 6 even though maxhp returns to 10. Cutting maxsp by 4 gives sp 6 and then
    // restores 10, while a plain sp change of -4 is kept. The damage limit starts at -1, so
    // setting 5 records a change of 6, and -6 on the way back. Disabling skill group 3 sets bit 3,
    // hence 8.
    const Case cases[] = {
        {"modify attack", 5, {3}, false, attr(OD_ATTACK), 13, 10, {3, 13}, {-3, 10}, nullptr},
        {"modify attack by 0", 5, {0}, false, attr(OD_ATTACK), 10, 10, none, none, nullptr},
        {"modify defense", 6, {2}, false, attr(OD_DEFENSE), 2, 0, none, none, nullptr},
        {"deploy number", 7, {2}, true, attr(OD_DEPLOYNUM), 2, 2, none, none, nullptr},
        {"sp discount", 8, {2}, true, attr(OD_SPDISCOUNT), 2, 0, {2}, {-2}, nullptr},
        {"sp increment", 9, {3}, true, attr(OD_SPINCREMENT), 3, 0, {3}, {-3}, nullptr},
        {"multi attack", 10, {1}, false, attr(OD_MULTIATTACK), 1, 1, none, none, nullptr},
        {"attack plus", 11, {4}, false, attr(OD_ATTACKPLUS), 4, 0, {4}, {-4}, nullptr},
        {"heavy attack rate", 12, {20}, false, attr(OD_HEAVYATTACKRATE), 20, 0, {20}, {20}, nullptr},
        {"heavy attack", 13, {150}, false, attr(OD_HEAVYATTACK), 150, 0, {150}, {150}, nullptr},
        {"dodge", 14, {30}, false, attr(OD_DODGE), 30, 0, {30}, {30}, nullptr},
        {"experience ratio", 83, {5}, true, attr(OD_EXPRATIO), 5, 0, none, none, nullptr},
        {"modify sp", 3, {-4}, true, attr(OD_SP), 6, 6, {-4, 6}, none, nullptr},
        {"cut maxsp undone exactly", 4, {-4}, true, attr(OD_SP), 6, 10, {6, 6}, {10, 10}, nullptr},
        {"raise maxsp undone exactly", 4, {5}, true, attr(OD_SP), 15, 10, {15, 15}, {10, 10}, nullptr},
        {"raise maxhp heals", 2, {5}, false, attr(OD_HP), 15, 10, {15, 5, 5, 15}, {10, -5, -5, 10}, nullptr},
        {"cut maxhp cuts hp", 2, {-4}, false, attr(OD_HP), 6, 6, {6, -4, -4, 6}, {10, 0, 0, 6}, nullptr},
        {"attack with hp", 15, {}, false, attr(OD_ATTACK), 20, 10, {10, 20}, {-10, 10}, nullptr},
        {"restore hp",
         20,
         {},
         false,
         attr(OD_HP),
         10,
         10,
         {6, 6, 10},
         none,
         [](effect_battle&, object& o) { o.set_hp(4); }},
        {"set sp", 31, {3}, true, attr(OD_SP), 3, 3, {3, -7}, none, nullptr},
        {"damaged limit", 32, {5}, false, attr(OD_DAMAGEDLIMIT), 5, -1, {6}, {-6}, nullptr},
        {"immune class", 40, {7}, false, immune, 1, 0, none, none, nullptr},
        {"immune group", 41, {7}, false, immune, 1, 0, none, none, nullptr},
        {"immune skill", 42, {7}, false, immune, 1, 0, none, none, nullptr},
        {"immune commanders", 43, {}, false, immune, 1, 0, {10}, {10}, nullptr},
        {"immune cards", 44, {}, false, immune, 1, 0, none, none, nullptr},
        {"disable support", 71, {1}, true, attr(OD_SUPPORTDISABLED), 1, 0, none, none, nullptr},
        {"enable support", 71, {-1}, true, attr(OD_SUPPORTDISABLED), -1, 0, none, none, nullptr},
        {"disable command skills", 78, {1}, true, attr(OD_CMDSKILLDISABLED), 1, 0, {}, {}, nullptr},
        {"disable attack next round", 81, {1, 1}, false, attr(OD_ATTACKDISABLEDROUND), 4, 0, {}, {}, nullptr},
        {"disable attack other values", 81, {2}, false, attr(OD_DISABLE_ATTACK), 0, 0, none, none, nullptr},
        {"disable defense", 84, {1}, false, attr(OD_DEFENSEDISABLED), 1, 0, none, none, nullptr},
        {"disable immunity", 85, {1}, false, attr(OD_IMMUNEDISABLED), 1, 0, none, none, nullptr},
        {"disable a skill group", 86, {3}, false, attr(OD_DISABLEDGROUPSKILLS), 8, 0, none, none, nullptr},
        {"freeze this round, lifted by nothing", 82, {0, 5}, true, frozen, 1, 1, {}, {}, nullptr},
        {"freeze with p0 2 does nothing", 82, {2, 5}, true, frozen, 0, 0, none, none, nullptr},
        {"kill", 60, {}, false, attr(OD_HP), 0, 0, {-10, 0}, none, nullptr},
        {"taunt", 63, {}, false, attr(OD_TAUNT), 1, 0, none, none, nullptr},
        {"transformation", 65, {2002}, false, attr(OD_TRANSFORMATION), 2002, 0, {1, 2002}, {0, 1001}, nullptr},
        {"silence",
         70,
         {},
         false,
         attr(OD_SILENT),
         1,
         0,
         {10, 10, 10},
         {10, 10, 10},
         [](effect_battle&, object& o) { o.set_attack(30); }},
        {"dispel group", 50, {}, false, attr(OD_ATTACK), 10, 10, none, none, nullptr},
        {"dispel buff", 51, {}, false, attr(OD_ATTACK), 10, 10, none, none, nullptr},
        {"empty", 52, {}, false, attr(OD_ATTACK), 10, 10, {}, {}, nullptr},
    };
    for (const Case& c : cases) {
        effect_battle eb;
        object& owner = c.on_cmd ? *eb.cmd() : *eb.card;
        // Runs before the buff exists, so the effect meets the prepared state: restore hp starts
        // from hp 4 and records a gain of 6 up to 10.
        if (c.setup) c.setup(eb, owner);
        buff_ptr x = eb.make(c.kind, &owner, c.params);
        // A failed ASSERT leaves the whole test, so the remaining rows do not run. The record
        // checks below use EXPECT or ADD_FAILURE and let the loop go on.
        ASSERT_TRUE(x->activate(&owner)) << c.what;
        EXPECT_EQ(c.read(eb, owner), c.after_activate) << c.what;
        auto act = eb.rec(x, 0);
        if (c.act == none) {
            EXPECT_EQ(act, nullptr) << c.what;
        } else if (!act) {
            ADD_FAILURE() << c.what << ": nothing recorded";
        } else {
            // An empty expectation still compares one value, 0. Otherwise only as many leading
            // values as the row lists are compared, so extra recorded values go unnoticed.
            EXPECT_EQ(effect_battle::first(act, std::max<std::size_t>(c.act.size(), 1)), c.act.empty() ? V{0} : c.act)
                << c.what;
        }
        if (act) {
            // Two kinds record under another kind's number: attack with hp (15) as modify attack
            // (5), and restore hp (20) as modify hp (1). Code that reads records cannot tell them
            // apart by effect_kind.
            EXPECT_EQ(act->effect_kind, c.kind == 15 ? 5 : c.kind == 20 ? 1 : c.kind) << c.what;
        }
        x->deactivate(&owner);
        EXPECT_EQ(c.read(eb, owner), c.after_deactivate) << c.what;
        // Uses the same record_tag as the activation; only the slot differs, so both halves sit in
        // one record.
        auto deact = eb.rec(x, 1);
        if (c.deact == none) {
            EXPECT_EQ(deact, nullptr) << c.what;
        } else if (!deact) {
            ADD_FAILURE() << c.what << ": no deactivation recorded";
        } else {
            EXPECT_EQ(effect_battle::first(deact, std::max<std::size_t>(c.deact.size(), 1)),
                      c.deact.empty() ? V{0} : c.deact)
                << c.what;
        }
    }
}

// Guards against the damage rule: defense, heavy hits, the damage limit,
// the commander's extra attack, dead owners and the damage event.
TEST(CombatEffect, ModifyHpDamage) {
    struct Case {
        const char* what;
        bool on_cmd;
        int defense;
        bool heavy;
        int heavyattack;
        int limit;
        bool cmd_target;
        int attackplus;
        int hp;
        V record;  // amount, applied, hp; empty: nothing
    };
    // Each row deals 10. Defense 3 leaves 7, and defense 12 stops at 0 rather than healing, yet is
    // still recorded. Heavy 150 leaves 10 and 250 gives 20, which fits dividing by 100 in whole
    // numbers before multiplying. A limit of 5 cuts a card's damage to 5, while the commander
    // takes 10 + 4 = 14 in spite of it. The two attack plus rows both hit a commander and differ
    // in cmd_target, so that flag on the buff decides, not the owner's type.
    const Case cases[] = {
        {"defense 3", false, 3, false, 0, -1, false, 0, 10, {-7, -7, 3}},
        {"defense 12", false, 12, false, 0, -1, false, 0, 10, {0, 0, 10}},
        {"heavy with 150", false, 0, true, 150, -1, false, 0, 30, {-10, -10, 20}},
        {"heavy with 250", false, 0, true, 250, -1, false, 0, 30, {-20, -20, 10}},
        {"damage limit 5", false, 0, false, 0, 5, false, 0, 10, {-5, -5, 5}},
        {"a commander ignores the limit, takes the attack plus", true, 0, false, 0, 5, true, 4, 30, {-14, -14, 16}},
        {"the attack plus needs a commander target", true, 0, false, 0, -1, false, 4, 30, {-10, -10, 20}},
        {"an owner at hp 0", false, 0, false, 0, -1, false, 0, 0, {}},
    };
    for (const Case& c : cases) {
        effect_battle eb;
        object& owner = c.on_cmd ? *eb.cmd() : *eb.card;
        object* user = fixture::place_card(eb.b, 1001, 1, COMBAT_AREA_FIELD, 1);
        user->set_heavyattack(c.heavyattack);
        user->set_attackplus(c.attackplus);
        // Raised from the card's usual 10 so that rows starting at hp 30 fit under the maximum.
        owner.set_maxhp(30);
        owner.set_hp(c.hp);
        owner.set_defense(c.defense);
        owner.set_damagedlimit(c.limit);
        buff_ptr x = eb.make(1, &owner, {-10}, user->get_id());
        x->heavy = c.heavy;
        x->cmd_target = c.cmd_target;
        // Keep this after the user's heavyattack and attackplus are set and before activate(), as
        // it takes the user as its input.
        x->set_effect_param_by_user(*user);
        x->run_id = {5, 1};
        // Drops whatever the setup raised, so the size check below counts only events from the
        // activation.
        eb.b.events.clear();
        x->activate(&owner);
        auto act = eb.rec(x, 0);
        // A dead owner must leave neither a record nor an event, so both are checked before moving
        // to the next row.
        if (c.record.empty()) {
            EXPECT_EQ(act, nullptr) << c.what;
            EXPECT_TRUE(eb.b.events.empty()) << c.what;
            continue;
        }
        ASSERT_NE(act, nullptr) << c.what;
        EXPECT_EQ(effect_battle::first(act, 3), c.record) << c.what;
        ASSERT_EQ(eb.b.events.size(), 1u) << c.what;
        const skill_event& e = eb.b.events[0];
        // The event carries the amount after defense, limit and bonuses, not the raw -10. The run
        // group 1 is the second part of the run_id set above.
        EXPECT_EQ((V{e.kind, e.target_id, e.source_id, e.value, e.flag, e.run_id.run_group}),
                  (V{SKILL_EVENT_DAMAGE, owner.get_id(), user->get_id(), c.record[0], 1, 1}))
            << c.what;
    }
    // Healing is capped at maxhp and records the applied amount.
    effect_battle eb;
    eb.card->set_hp(7);
    buff_ptr heal = eb.make(1, eb.card, {5});
    heal->activate(eb.card);
    // From hp 7 a heal of 5 would reach 12; maxhp 10 leaves 3 applied, and the asked amount 5 is
    // still recorded first.
    EXPECT_EQ(effect_battle::first(eb.rec(heal, 0), 3), (V{5, 3, 10}));
}

// Guards against set_maxhp and specify_attack against auras and each other.
TEST(CombatEffect, SetMaxhpUnderAnAuraAndSpecifyAttack) {
    effect_battle eb;
    object* stub = eb.b.stub_object(0, 2);
    // Built by hand because make() derives the buff id from a kind and sets neither the circle
    // type nor the stub that this aura needs.
    buff_ptr aura = buff::create(1500);
    aura->skill_id = 800;
    aura->user_id = eb.card->get_id();
    aura->battle = &eb.b;
    aura->type = BUFF_TYPE_CIRCLE;
    aura->stub_id = stub->get_id();
    aura->owner_area = eb.card->get_area();
    aura->set_effect_param(0, 5);
    eb.card->attached_buffs().push_back(aura);
    ASSERT_TRUE(aura->activate(eb.card));
    // Base 10 plus the aura's 5. The later set_maxhp checks depend on this aura staying active.
    EXPECT_EQ(eb.card->get_maxhp(), 15);
    buff_ptr set20 = eb.make(30, eb.card, {20});
    ASSERT_TRUE(set20->activate(eb.card));
    // set_maxhp replaces the base, not the total: 20 + 5 from the aura gives 25, and hp follows to
    // the same value.
    EXPECT_EQ((V{eb.card->get_maxhp(), eb.card->get_hp()}), (V{25, 25}));
    EXPECT_EQ(effect_battle::first(eb.rec(set20, 0), 2), (V{25, 25}));
    buff_ptr set12 = eb.make(30, eb.card, {12});
    ASSERT_TRUE(set12->activate(eb.card));
    // 12 + 5 = 17: the aura still counts, but nothing of the earlier 20 is left, and hp comes down
    // from 25 with the maximum.
    EXPECT_EQ((V{eb.card->get_maxhp(), eb.card->get_hp()}), (V{17, 17}));
    // The second replaced the first, which left the owner's list.
    EXPECT_EQ(std::count(eb.card->attached_buffs().begin(), eb.card->attached_buffs().end(), set20), 0);

    buff_ptr plus = eb.make(5, eb.card, {3});
    ASSERT_TRUE(plus->activate(eb.card));
    buff_ptr fixed = eb.make(92, eb.card, {7});
    ASSERT_TRUE(fixed->activate(eb.card));
    EXPECT_EQ(eb.card->get_attack(), 7);
    EXPECT_EQ(std::count(eb.card->attached_buffs().begin(), eb.card->attached_buffs().end(), plus), 0);
    // The change is measured from the boosted attack: 10 + 3 = 13, and 7 - 13 = -6. The +3 buff is
    // then gone from the list, so it cannot add to the fixed 7.
    EXPECT_EQ(effect_battle::first(eb.rec(fixed, 0), 2), (V{-6, 7}));
}

// Guards against the command skills' remaining uses chosen by level.
TEST(CombatEffect, SkillValidCountBySelection) {
    struct Case {
        V params;  // level, change, selection
        V counts;
    };
    // Counts start at {3, 4}. Selection 0 changes both skills. Selections 1 and 2 with level 2
    // change only the second, and selection 3 with level 1 only the first. With level 0, selection
    // 4 changes the second and selection 5 the first, where 3 - 9 stops at 0.
    const Case cases[] = {
        {{0, -1, 0}, {2, 3}}, {{2, -1, 1}, {3, 3}}, {{2, 5, 2}, {3, 9}},
        {{1, 5, 3}, {8, 4}},  {{0, 1, 4}, {3, 5}},  {{0, -9, 5}, {0, 4}},
    };
    for (const Case& c : cases) {
        effect_battle eb;
        // get_skill_valid_count is called through object_cmd, so the object* from cmd() is cast
        // down. The cast is unchecked and relies on b.cmd(0) being a commander.
        auto* cmd = static_cast<object_cmd*>(eb.cmd());
        buff_ptr x = eb.make(16, cmd, c.params);
        x->activate(cmd);
        EXPECT_EQ((V{cmd->get_skill_valid_count(60001), cmd->get_skill_valid_count(60002)}), c.counts) << c.params[2];
    }
}

}  // namespace
}  // namespace battle
