// The common object: attributes and the dirty set, hit points, disables,
// immunity, geometry and the update record.
#include <gtest/gtest.h>

#include "combat/object_card.h"
#include "combat/object_cmd.h"
#include "engine/testing/captures.h"
#include "tests/combat/support/combat_fixture.h"

namespace battle {
namespace {

using fixture::combat_tables;
using fixture::recording_battle;
using fixture::recording_server_battle;
using fixture::store_scope;
using V = std::vector<int32_t>;

// A stub counts its deaths; it is the plainest concrete object.
struct probe : object {
    int object_type() const override { return OBJECT_TYPE_STUB; }
    bool init() override { return true; }
    void term() override {}
    void die() override { ++deaths; }
    int deaths = 0;
};

// Guards against the construction defaults and the dirty set: an equal value
// leaves the bit alone, a change sets it, and an index out of range is
// ignored with a log line instead of throwing.
TEST(CombatObject, DefaultsAndDirtySet) {
    probe o;
    for (int i : {OD_COMBATCAMP, OD_AREA, OD_OLDAREA, OD_POS, OD_OLDPOS, OD_BLINKPOS, OD_DAMAGEDLIMIT})
        EXPECT_EQ(o.data(i), -1) << i;
    EXPECT_EQ(o.data(OD_OLDCOMBATCAMP), 0);
    EXPECT_FALSE(o.any_dirty());
    o.set(OD_ATTACK, 0);
    EXPECT_FALSE(o.is_dirty(OD_ATTACK));
    o.set(OD_ATTACK, 5);
    EXPECT_TRUE(o.is_dirty(OD_ATTACK));
    o.dirty_clear();
    o.set(OD_ATTACK, 5);
    EXPECT_FALSE(o.is_dirty(OD_ATTACK));

    eng::testing::LogCapture log;
    o.set(59, 1);
    o.set(255, 1);
    o.set(-1, 1);
    EXPECT_FALSE(o.any_dirty());
    EXPECT_EQ(o.data(59), 0);
    EXPECT_TRUE(log.contains("attribute index 59 out of range"));
    EXPECT_TRUE(log.contains("attribute index 255 out of range"));
}

// Guards against the hit-point rules: healing up to maxhp (negative above
// it), damage below 0 running `die` once, maxhp cuts and the lost values.
TEST(CombatObject, HitPointRules) {
    struct Case {
        int hp;
        int maxhp;
        int delta;
        int hp_after;
        int delta_after;
        int deaths;
    };
    const Case cases[] = {
        {8, 10, 5, 10, 2, 0},    // heal capped
        {12, 10, 5, 10, -2, 0},  // heal above maxhp pulls down
        {3, 10, -5, -2, -5, 1},  // damage past 0 dies
        {0, 10, -5, 0, -5, 0},   // already down: nothing
        {5, 10, 0, 5, 0, 0},
    };
    for (const Case& c : cases) {
        probe o;
        o.set_maxhp(c.maxhp);
        o.set_hp(c.hp);
        int d = c.delta;
        o.modify_hp(d);
        EXPECT_EQ((V{o.get_hp(), d, o.deaths}), (V{c.hp_after, c.delta_after, c.deaths}))
            << c.hp << "/" << c.maxhp << " by " << c.delta;
    }
    probe o;
    o.set_maxhp(30);
    o.set_hp(20);
    EXPECT_EQ(o.get_losthp(), 10);
    EXPECT_EQ(o.get_lostmaxhp(), 655390);
    int cut = -50;
    o.modify_maxhp(cut);
    EXPECT_EQ((V{o.get_maxhp(), cut, o.get_hp()}), (V{0, -30, 20}));
}

// Guards against the disable counters and their round rule.
TEST(CombatObject, DisableCounters) {
    struct Case {
        int counter;
        int round_stored;
        int asked;
        bool disabled;
    };
    const Case cases[] = {{1, 2, 3, false}, {1, 0, 3, true}, {1, 3, 3, true}, {0, 0, 3, false}};
    for (const Case& c : cases) {
        probe o;
        o.set_disable_attack(c.counter);
        o.set(OD_ATTACKDISABLEDROUND, c.round_stored);
        EXPECT_EQ(o.is_attack_disabled(c.asked), c.disabled) << c.counter << " " << c.round_stored;
    }
    probe o;
    o.disable_attack(4);
    EXPECT_EQ((V{o.data(OD_DISABLE_ATTACK), o.data(OD_ATTACKDISABLEDROUND)}), (V{1, 4}));
    o.enable_attack();
    EXPECT_EQ((V{o.data(OD_DISABLE_ATTACK), o.data(OD_ATTACKDISABLEDROUND)}), (V{0, 0}));
    o.set_defense(7);
    o.disable_defense();
    EXPECT_EQ(o.get_defense(), 0);
    o.enable_defense();
    EXPECT_EQ(o.get_defense(), 7);
    o.disable_group_skill(7);
    o.disable_group_skill(12);
    o.disable_group_skill(0);
    EXPECT_EQ(o.data(OD_DISABLEDGROUPSKILLS), 1 << 7);
    EXPECT_TRUE(o.is_disable_group_skill(7));
    EXPECT_FALSE(o.is_disable_group_skill(8));
    o.enable_group_skill(7);
    EXPECT_EQ(o.data(OD_DISABLEDGROUPSKILLS), 0);
}

// Guards against immunity counting: entries leave only after as many offs
// as ons, counters never go below 0, and a disabled immunity counts nothing.
TEST(CombatObject, ImmunityCounts) {
    store_scope s(combat_tables::minimal_local_battle());
    probe o;
    o.update_immune_skill(7, false);
    EXPECT_FALSE(o.test_immune());
    o.update_immune_skill(7, true);
    o.update_immune_skill(7, true);
    o.update_immune_skill(7, false);
    EXPECT_TRUE(o.test_immune(0, 0, 7));
    o.update_immune_skill(7, false);
    EXPECT_FALSE(o.test_immune(0, 0, 7));
    EXPECT_FALSE(o.test_immune());
    o.update_immune_card(false);
    o.update_immune_card(true);
    EXPECT_TRUE(o.test_immune());
    EXPECT_TRUE(o.test_immune_skill_use(101, 1));  // a card's skill
    EXPECT_FALSE(o.test_immune_skill_use(1, 1));   // a commander's
    o.update_immune_class(0, true);                // skill 1 has class 0
    EXPECT_TRUE(o.test_immune_skill_use(1, 1));
    o.disable_immune();
    EXPECT_FALSE(o.test_immune());
    EXPECT_FALSE(o.test_immune_skill_use(101, 1));
}

// Guards against the field geometry: relative positions, peers, the field
// position of a card that left and its leave type.
TEST(CombatObject, Geometry) {
    struct Rel {
        int pos;
        int direction;
        int expected;
    };
    const Rel rel[] = {{4, 1, 1},  {1, 1, -1}, {2, 2, 5}, {5, 2, -1}, {4, 3, -1}, {5, 3, 4},
                       {6, 4, -1}, {2, 4, 3},  {2, 5, 1}, {2, 6, 3},  {2, 7, -1}, {0, 3, -1}};
    for (const Rel& r : rel) {
        probe o;
        o.set_area(COMBAT_AREA_FIELD);
        o.set_pos(r.pos);
        EXPECT_EQ(o.get_relpos(r.direction), r.expected) << r.pos << " dir " << r.direction;
    }
    probe o;
    o.set_area(COMBAT_AREA_FIELD);
    o.set_pos(5);
    EXPECT_EQ((V{o.get_peerfront(), o.get_peerback()}), (V{2, 5}));
    o.set_pos(0);
    EXPECT_EQ((V{o.get_peerfront(), o.get_peerback()}), (V{-1, -1}));

    struct Leave {
        int old_area;
        int old_pos;
        int area;
        int pos;
        int type;
    };
    const Leave leave[] = {
        {COMBAT_AREA_FIELD, 2, COMBAT_AREA_GRAVEYARD, -1, 3}, {COMBAT_AREA_FIELD, 2, COMBAT_AREA_FIELD, 5, 1},
        {COMBAT_AREA_FIELD, 6, COMBAT_AREA_FIELD, 3, 2},      {COMBAT_AREA_FIELD, 1, COMBAT_AREA_FIELD, 3, 0},
        {COMBAT_AREA_HAND, -1, COMBAT_AREA_FIELD, 3, 0},
    };
    for (const Leave& l : leave) {
        probe p;
        p.set_oldarea(l.old_area);
        p.set_oldpos(l.old_pos);
        p.set_area(l.area);
        p.set_pos(l.pos);
        EXPECT_EQ(p.get_leave_type(), l.type) << l.old_pos << "->" << l.pos;
        if (l.area == COMBAT_AREA_GRAVEYARD) {
            EXPECT_EQ(p.get_field_pos(), 2);
        }
    }
}

// Guards against the area counts and count-card rows that formulas read.
TEST(CombatObject, AreaCountsAndCountCards) {
    combat_tables t = combat_tables::minimal_local_battle();
    t.add(TABLE_CARD, {{0, "1002"}, {5, "3"}, {10, "5"}});
    t.add(TABLE_COUNTCARD, {{1, "cardCountHand"}, {3, "1"}, {4, "-1"}, {5, "-1"}, {6, "-1"}, {7, "-1"}});
    t.add(TABLE_COUNTCARD, {{1, "cardCountEnemyRace3"}, {2, "1"}, {3, "1"}, {4, "-1"}, {5, "3"}, {6, "-1"}, {7, "-1"}});
    t.add(TABLE_COUNTCARD, {{1, "cardCountBad"}, {3, "6"}, {4, "-1"}});
    store_scope s(t);
    recording_battle b;
    b.init();
    ASSERT_TRUE(b.create_all_objects());
    for (int id : {1001, 1002}) b.add(b.new_object_card(id, 0, 0), 0, COMBAT_AREA_HAND, -1);
    for (int id : {1002, 1002, 1001}) b.add(b.new_object_card(id, 1, 0), 1, COMBAT_AREA_HAND, -1);
    object* c0 = b.cmd(0);
    EXPECT_EQ(c0->get_handcardnum(), 2);
    EXPECT_EQ(c0->get_enemyhandcardnum(), 3);
    EXPECT_EQ(c0->get_gravecardnum(), 0);
    EXPECT_EQ(c0->get_count_card("cardCountHand"), 2);
    EXPECT_EQ(c0->get_count_card("cardCountEnemyRace3"), 2);
    EXPECT_EQ(c0->get_count_card("cardCountBad"), 0);
    EXPECT_EQ(c0->get_count_card("cardCountMissing"), 0);
}

// Guards against the update record: it creates a missing card only with its
// card id and camp, places through the synchronised move, stores the other
// values, ignores bad indices and leaves the object clean.
TEST(CombatObject, UpdateRecordApplies) {
    store_scope s(combat_tables::minimal_local_battle());
    recording_server_battle b;
    b.init();
    ASSERT_TRUE(b.create_all_objects());
    eng::testing::LogCapture log;
    object_update u;
    u.put(OD_ID, 321);
    u.put(OD_AREA, COMBAT_AREA_FIELD);
    u.put(OD_POS, 4);
    u.put(OD_HP, 3);
    u.put(200, 9);
    u.update(&b);
    b.exec_move_objects();  // the server flow applies the collected moves
    b.clear_move_objects();
    EXPECT_EQ(b.find_object(321), nullptr);  // no card id, no camp
    EXPECT_TRUE(log.contains("attribute index 200 out of range"));

    u.put(OD_ORIGINALCARDID, 1001);
    u.put(OD_COMBATCAMP, 1);
    u.update(&b);
    b.exec_move_objects();  // the server flow applies the collected moves
    b.clear_move_objects();
    object* o = b.find_object(321);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(b.field_object(1, 4), o);
    EXPECT_EQ(o->get_hp(), 3);
    EXPECT_FALSE(o->any_dirty());

    object_update only_pos;
    only_pos.put(OD_ID, 321);
    only_pos.put(OD_POS, 6);
    only_pos.update(&b);
    b.exec_move_objects();  // the server flow applies the collected moves
    b.clear_move_objects();
    EXPECT_EQ(b.field_object(1, 6), o);
    EXPECT_EQ(b.field_object(1, 4), nullptr);

    object_update none;
    none.put(OD_HP, 1);
    none.update(&b);
    b.exec_move_objects();   // the server flow applies the collected moves
    b.clear_move_objects();  // no id: nothing
    EXPECT_EQ(o->get_hp(), 3);
    b.cmd(0)->set_hp(12);
    EXPECT_TRUE(b.cmd(0)->any_dirty());
    b.dirty_reset();
    EXPECT_FALSE(b.cmd(0)->any_dirty());
}

// Guards against an update that changes an object's camp leaving it in the
// old camp's list while its camp names the other one: the next removal would
// then empty the wrong camp's slot and the object would stand in a list it
// no longer knows.
TEST(CombatObject, UpdateRecordChangingTheCampMovesTheObjectAcross) {
    struct change {
        const char* name;
        bool area, pos;       // which placement values the update carries
        int to_area, to_pos;  // where the object ends, in camp 1
    };
    const change cases[] = {
        {"camp only", false, false, COMBAT_AREA_FIELD, 2},
        {"camp and position", false, true, COMBAT_AREA_FIELD, 5},
        {"camp, area and position", true, true, COMBAT_AREA_FIELD, 3},
        {"camp and area", true, false, COMBAT_AREA_HAND, -1},
    };
    for (const change& c : cases) {
        SCOPED_TRACE(c.name);
        store_scope s(combat_tables::minimal_local_battle());
        recording_server_battle b;
        b.init();
        ASSERT_TRUE(b.create_all_objects());
        object* card = b.new_object_card(1001, 0, 0);
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(b.move(card, COMBAT_AREA_FIELD, 2));
        object_update u;
        u.put(OD_ID, card->get_id());
        u.put(OD_COMBATCAMP, 1);
        if (c.area) u.put(OD_AREA, c.to_area);
        if (c.pos) u.put(OD_POS, c.to_pos);
        u.update(&b);
        b.exec_move_objects();  // the server flow applies the collected moves
        b.clear_move_objects();
        EXPECT_EQ(card->get_combatcamp(), 1);
        EXPECT_EQ(card->get_area(), c.to_area);
        EXPECT_EQ(card->get_pos(), c.to_pos);
        EXPECT_EQ(b.field_object(0, 2), nullptr);  // the old camp's slot is free
        if (c.to_area == COMBAT_AREA_FIELD) {
            EXPECT_EQ(b.field_object(1, c.to_pos), card);
        } else {
            EXPECT_EQ(b.obj_hand(1).size(), 1u);
            EXPECT_EQ(b.obj_hand(1).front(), card);
        }
        // A later removal finds the object where its camp says it stands.
        b.remove(card);
        for (int p = 1; p < COMBAT_SLOT_NUM; ++p) EXPECT_EQ(b.field_object(1, p), nullptr);
        EXPECT_TRUE(b.obj_hand(1).empty());
    }
}

}  // namespace
}  // namespace battle
