// Buffs: the trigger rule and its order, the event kinds, activation
// limits, one-shot and ending rules, immunity and record reuse.
#include <gtest/gtest.h>

#include "combat/effect.h"
#include "combat/skill.h"
#include "tests/combat/support/combat_fixture.h"

namespace battle {
namespace {

using fixture::cells;
using fixture::combat_tables;
using fixture::store_scope;
using V = std::vector<int32_t>;

// Buff 700 adds 1 attack (effect kind 5) with the given columns; skill 700
// makes it on the user itself.
combat_tables buff_tables(cells columns) {
    combat_tables t = combat_tables::minimal_local_battle();
    columns[0] = "700";
    columns[3] = "5";
    columns[4] = "1";
    t.add(TABLE_BUFF, columns);
    t.add(TABLE_SKILL, {{0, "700"}, {4, "700"}, {8, "53"}, {24, "100"}});
    t.add(TABLE_SKILL, {{0, "701"}, {4, "700"}, {8, "53"}, {24, "100"}, {26, "1|2"}});
    t.add(TABLE_SKILLTARGET, {{0, "53"}, {4, "1"}});
    return t;
}

struct buff_battle {
    explicit buff_battle(const cells& columns, int skill_id = 700) : store(buff_tables(columns)) {
        b.init();
        EXPECT_TRUE(b.create_all_objects());
        owner = fixture::place_card(b, 1001, 0, COMBAT_AREA_FIELD, 2);
        held = buff::create(700);
        held->skill_id = skill_id;
        held->user_id = owner->get_id();
        held->battle = &b;
        owner->attached_buffs().push_back(held);
    }
    // Activation (0) or deactivation (1) entries queued for the buff.
    int queued(int action = 0) const {
        int n = 0;
        for (const auto& [id, q] : b.agent()->queues())
            for (const q_group& g : q.groups)
                for (const q_batch& batch : g.main)
                    for (const auto& e : batch.entries)
                        if (e->q_type() == 1) {
                            const auto& be = static_cast<const buff_q_entry&>(*e);
                            if (be.serial == held->serial && be.action == action) ++n;
                        }
        return n;
    }
    store_scope store;
    fixture::recording_battle b;
    object* owner = nullptr;
    buff_ptr held;
};

// Guards against the trigger rule: which bit needs which column, the order
// in which bits are looked at (the inhibit bit between them), and the used
// skill id of the command and card skill bits.
TEST(CombatBuff, TriggerBitsNeedTheirColumns) {
    struct Case {
        const char* what;
        cells columns;
        V bits;
        int32_t used_skill;
        bool activates;
    };
    const Case cases[] = {
        {"no trigger, no activation", {}, {}, 0, false},
        {"without a trigger column", {{13, "1"}}, {}, 0, true},
        {"damage", {{14, "1"}}, {1}, 0, true},
        {"damage without its column", {}, {1}, 0, false},
        {"hit on owner", {{18, "1"}}, {2}, 0, true},
        {"hit by owner", {{19, "1"}}, {3}, 0, true},
        {"other hit", {{20, "1"}}, {4}, 0, true},
        {"friend to the front", {{24, "1"}}, {5}, 0, true},
        {"enemy to the front", {{25, "1"}}, {6}, 0, true},
        {"activation state", {{26, "7"}}, {7}, 0, true},
        {"leave state", {{27, "7"}}, {8}, 0, true},
        {"owner's death", {{22, "1"}}, {10}, 0, true},
        {"another's death", {{23, "1"}}, {11}, 0, true},
        {"own command skill listed", {{15, "60001"}}, {12}, 60001, true},
        {"own command skill not listed", {{15, "60001"}}, {12}, 60002, false},
        {"enemy command skill, any", {{16, "-1"}}, {13}, 5, true},
        {"card skill listed", {{17, "9|8"}}, {14}, 8, true},
        {"inhibit stops a death trigger", {{21, "1"}, {22, "1"}}, {9, 10}, 0, false},
        {"a hit bit comes before the inhibit", {{21, "1"}, {19, "1"}}, {9, 3}, 0, true},
        {"inhibit bit without its column", {{22, "1"}}, {9, 10}, 0, true},
    };
    for (const Case& c : cases) {
        buff_battle bb(c.columns);
        for (int bit : c.bits) bb.held->trigger_flags |= 1 << bit;
        bb.held->set_effect_param(2, c.used_skill);
        EXPECT_EQ(bb.held->activate(bb.owner), c.activates) << c.what;
        EXPECT_EQ(bb.owner->get_attack(), c.activates ? 11 : 10) << c.what;
    }
}

// Guards against the event kinds 0 to 7: what each queues, activates or ends.
TEST(CombatBuff, EventKinds) {
    auto event = [](int kind) {
        skill_event e;
        e.kind = kind;
        e.queue_id = 9;
        return e;
    };
    {  // entering the activation state queues an activation; the end state ends it
        buff_battle bb({{26, "7"}, {32, "8"}});
        skill_event e = event(SKILL_EVENT_ENTER_STATE);
        e.state_id = 7;
        bb.held->on_event(bb.owner, e);
        EXPECT_EQ(bb.queued(), 1);
        EXPECT_EQ(bb.held->get_active_type(), BUFF_TRIGGER_ENTER_STATE);
        e.state_id = 8;
        bb.held->on_event(bb.owner, e);
        EXPECT_TRUE(bb.held->is_terminated());
        bb.held->on_event(bb.owner, e);  // a terminated buff ignores events
        EXPECT_EQ(bb.queued(), 1);
    }
    {  // duration 2: the second round end after the attachment ends it
        buff_battle bb({{35, "2"}, {13, "1"}});
        ASSERT_TRUE(bb.held->activate(bb.owner));
        skill_event e = event(SKILL_EVENT_ENTER_STATE);
        e.state_id = COMBAT_STATE_ROUND_END;
        bb.held->on_event(bb.owner, e);
        EXPECT_FALSE(bb.held->is_terminated());
        bb.held->on_event(bb.owner, e);
        EXPECT_TRUE(bb.held->is_terminated());
        EXPECT_EQ(bb.queued(1), 1);  // its deactivation is owed
        bb.held->term(bb.owner, 9, 0);
        EXPECT_EQ(bb.queued(1), 1);  // only once
    }
    {  // leaving the leave state
        buff_battle bb({{27, "5"}});
        skill_event e = event(SKILL_EVENT_LEAVE_STATE);
        e.state_id = 5;
        bb.held->on_event(bb.owner, e);
        EXPECT_EQ(bb.queued(), 1);
        EXPECT_EQ(bb.held->get_active_type(), BUFF_TRIGGER_LEAVE_STATE);
    }
    {  // a hit naming the owner second, first, or not at all
        const std::pair<int, int> parties[] = {
            {2, BUFF_TRIGGER_HIT_ON_OWNER}, {1, BUFF_TRIGGER_HIT_BY_OWNER}, {0, BUFF_TRIGGER_OTHER_HIT}};
        for (const auto& [who, bit] : parties) {
            buff_battle bb({{18, "1"}, {19, "1"}, {20, "1"}});
            skill_event e = event(SKILL_EVENT_HIT);
            e.target_id = who == 2 ? bb.owner->get_id() : 7;
            e.source_id = who == 1 ? bb.owner->get_id() : 7;
            bb.held->on_event(bb.owner, e);
            EXPECT_EQ(bb.held->get_active_type(), bit);
            EXPECT_EQ(bb.queued(), 1);
        }
    }
    {  // the owner's death activates at once and clears the flags
        buff_battle bb({{22, "1"}});
        skill_event e = event(SKILL_EVENT_KILL);
        e.target_id = bb.owner->get_id();
        bb.held->on_event(bb.owner, e);
        EXPECT_EQ(bb.held->activation_count(), 1);
        EXPECT_EQ(bb.held->trigger_flags, 0);
    }
    {  // another's death activates at once and keeps the flags
        buff_battle bb({{23, "1"}});
        skill_event e = event(SKILL_EVENT_KILL);
        e.target_id = 999;
        bb.held->on_event(bb.owner, e);
        EXPECT_EQ(bb.held->activation_count(), 1);
        EXPECT_EQ(bb.held->get_active_type(), BUFF_TRIGGER_OTHER_DEATH);
    }
    {  // damage: parameters 3 and 4 from the event, then the damage ending
        buff_battle bb({{14, "1"}, {34, "1"}});
        skill_event e = event(SKILL_EVENT_DAMAGE);
        e.target_id = bb.owner->get_id();
        e.value = -4;
        e.flag = 1;
        e.run_id = {9, 3};
        bb.held->on_event(bb.owner, e);
        EXPECT_EQ(bb.held->activation_count(), 1);
        EXPECT_EQ((V{bb.held->get_effect_param(3), bb.held->get_effect_param(4)}), (V{-4, 3}));
        EXPECT_TRUE(bb.held->is_terminated());
    }
    {  // command skill of the own camp, then of the other camp
        buff_battle bb({{15, "60001"}, {16, "60002"}});
        skill_event e = event(SKILL_EVENT_CMD_SKILL);
        e.camp = 0;
        e.value = 60002;
        bb.held->on_event(bb.owner, e);
        EXPECT_EQ(bb.queued(), 0);  // own camp, not in the own list
        e.camp = 1;
        bb.held->on_event(bb.owner, e);
        EXPECT_EQ(bb.queued(), 1);
        EXPECT_EQ(bb.held->get_active_type(), BUFF_TRIGGER_ENEMY_CMD_SKILL);
        EXPECT_EQ(bb.held->get_effect_param(2), 60002);
    }
    {  // a card skill used by the owner
        buff_battle bb({{17, "33"}});
        skill_event e = event(SKILL_EVENT_CARD_SKILL);
        e.source_id = 5;
        e.value = 33;
        bb.held->on_event(bb.owner, e);
        EXPECT_EQ(bb.queued(), 0);
        e.source_id = bb.owner->get_id();
        bb.held->on_event(bb.owner, e);
        EXPECT_EQ(bb.queued(), 1);
        EXPECT_EQ(bb.held->get_active_type(), BUFF_TRIGGER_CARD_SKILL);
    }
}

// Guards against the move events: the user leaving its line, a card coming
// into the front line of either camp, the owner leaving a target position.
TEST(CombatBuff, MoveEvents) {
    struct Case {
        const char* what;
        cells columns;
        int skill;
        bool mover_is_owner;
        int32_t mover_id;  // used when the mover is not the owner
        V move;            // old area, old position, area, position
        bool ends;
        int bit;
    };
    const Case cases[] = {
        {"user leaves the field from the front", {{30, "1"}}, 700, true, 0, {2, 2, 3, -1}, true, 0},
        {"user leaves the field from the back", {{30, "1"}}, 700, true, 0, {2, 5, 3, -1}, false, 0},
        {"owner leaves the field", {{29, "1"}}, 700, true, 0, {2, 2, 1, -1}, true, 0},
        {"owner leaves a skill with target positions", {}, 701, true, 0, {2, 2, 1, -1}, true, 0},
        {"owner moves off the target positions", {}, 701, true, 0, {2, 2, 2, 5}, true, 0},
        {"user goes back to front", {{31, "1"}}, 700, true, 0, {2, 5, 2, 2}, true, 0},
        {"a friend enters the front line", {{24, "1"}}, 700, false, 103, {1, -1, 2, 1}, false, 5},
        {"an enemy enters the front line", {{25, "1"}}, 700, false, 104, {1, -1, 2, 1}, false, 6},
        {"a friend moves from the back to the front", {{24, "1"}}, 700, false, 103, {2, 4, 2, 1}, false, 5},
        {"a friend enters the back line", {{24, "1"}}, 700, false, 103, {1, -1, 2, 4}, false, 0},
    };
    for (const Case& c : cases) {
        buff_battle bb(c.columns, c.skill);
        skill_event e;
        e.kind = SKILL_EVENT_MOVE;
        e.target_id = c.mover_is_owner ? bb.owner->get_id() : c.mover_id;
        e.old_area = c.move[0];
        e.old_pos = c.move[1];
        e.area = c.move[2];
        e.pos = c.move[3];
        bb.held->on_event(bb.owner, e);
        EXPECT_EQ(bb.held->is_terminated(), c.ends) << c.what;
        EXPECT_EQ(bb.held->get_active_type(), c.bit) << c.what;
        EXPECT_EQ(bb.queued(), c.bit ? 1 : 0) << c.what;
    }
}

// Guards against the activation limits and ends: maximum activations,
// one-shot buffs, deactivation without activation, an immune owner, the
// parameter reads.
TEST(CombatBuff, LimitsOneShotImmunityAndParameters) {
    {
        buff_battle bb({{13, "1"}, {12, "2"}});
        EXPECT_TRUE(bb.held->activate(bb.owner));
        EXPECT_TRUE(bb.held->activate(bb.owner));
        EXPECT_FALSE(bb.held->test_activate(bb.owner));
        EXPECT_FALSE(bb.held->activate(bb.owner));
        EXPECT_EQ(bb.owner->get_attack(), 12);
    }
    {
        buff_battle bb({{13, "1"}, {28, "1"}});
        EXPECT_FALSE(bb.held->deactivate(bb.owner));  // never activated
        EXPECT_TRUE(bb.held->activate(bb.owner));
        EXPECT_TRUE(bb.held->is_exhausted());
        EXPECT_TRUE(bb.held->is_terminated());
        EXPECT_EQ(bb.owner->get_attack(), 10);
        bb.held->term(bb.owner, 9, 0);
        EXPECT_EQ(bb.queued(1), 0);
    }
    {
        buff_battle bb({{13, "1"}});
        bb.owner->update_immune_skill(700, true);
        bb.b.agent()->record_add_queue(5);
        uint32_t use = bb.b.agent()->record_skill_use(700, bb.owner->get_id(), 2, 0, 0, 0, 0, {}, true);
        bb.held->record_tag = bb.b.agent()->record_buff_hit(use, 700, bb.owner->get_id(), bb.owner->get_id(), 0);
        bb.held->on_attach(bb.owner);
        EXPECT_TRUE(bb.held->is_terminated());
        EXPECT_EQ(bb.held->activation_count(), 0);
        auto rec = std::static_pointer_cast<record_buff>(bb.b.agent()->find_record(bb.held->record_tag));
        EXPECT_EQ(rec->hit_result, HIT_IMMUNE);
    }
    buff_battle bb({});
    EXPECT_EQ(bb.held->get_effect_param(5), -1);
    EXPECT_EQ(bb.held->get_effect_param(2), 0);
    int32_t list[5];
    bb.held->set_effect_param(1, 9);
    bb.held->get_effect_param_list(list);
    EXPECT_EQ((V{list[0], list[1], list[2]}), (V{1, 9, 0}));  // the template's default where unset
    EXPECT_EQ(buff::create(4242), nullptr);
}

// Guards against the record tags: a buff of the running use adds to its
// own record; in another run it makes a new record.
TEST(CombatBuff, RecordTagReuse) {
    buff_battle bb({{13, "1"}});
    skill_agent& a = *bb.b.agent();
    a.record_add_queue(5);
    uint32_t use = a.record_skill_use(700, bb.owner->get_id(), 2, 0, 0, 0, 0, a.get_skill_run_id(), true);
    uint32_t hit = a.record_buff_hit(use, 700, bb.owner->get_id(), bb.owner->get_id(), 0);
    bb.held->record_tag = hit;
    bb.held->run_id = a.get_skill_run_id();
    EXPECT_EQ(bb.held->record(bb.owner, BUFF_ACTION_ATTACH), hit);
    bb.held->run_id = {77, 3};
    uint32_t fresh = bb.held->record(bb.owner, BUFF_ACTION_ACTIVATE);
    EXPECT_NE(fresh, hit);
    EXPECT_EQ(bb.held->record_tag, fresh);
}

}  // namespace
}  // namespace battle
