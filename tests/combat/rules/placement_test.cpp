// Areas and placement: add, remove, move, swap, the position tests, the
// walks, recalculation and card selection.
#include <gtest/gtest.h>

#include "combat/condition.h"
#include "combat/object_card.h"
#include "combat/object_cmd.h"
#include "combat/random_source.h"
#include "tests/combat/support/combat_fixture.h"

namespace battle {
namespace {

using fixture::combat_tables;
using fixture::recording_battle;
using fixture::recording_server_battle;
using fixture::store_scope;
using V = std::vector<int32_t>;

combat_tables placement_tables() {
    combat_tables t = combat_tables::minimal_local_battle();
    t.add(TABLE_CARD, {{0, "2001"}, {3, "1"}, {9, "4"}, {10, "6"}});             // goes outside
    t.add(TABLE_CARD, {{0, "3001"}, {5, "7"}, {7, "40"}, {9, "1"}, {10, "2"}});  // race 7, corename 40
    return t;
}

// A battle with its stubs and commanders, and cards created by the test.
struct placed_battle : ::testing::Test {
    placed_battle() : store(placement_tables()) {
        b.init();
        EXPECT_TRUE(b.create_all_objects());
    }
    object_card* card(int camp, int card_id = 1001) { return b.new_object_card(card_id, camp, 0); }
    object_card* on_field(int camp, int pos) {
        object_card* c = card(camp);
        c->set_quiet(true);
        EXPECT_TRUE(b.move(c, COMBAT_AREA_FIELD, pos));
        c->set_quiet(false);
        return c;
    }
    store_scope store;
    recording_battle b;
};

// Guards against the hand limit and the area counts (the commander is not a
// field card; the stub area always counts 7).
TEST_F(placed_battle, CountsAndHandLimit) {
    for (int i = 0; i < 8; ++i) b.add(card(0), 0, COMBAT_AREA_HAND, -1);
    EXPECT_FALSE(b.hand_full(0));
    b.add(card(0), 0, COMBAT_AREA_HAND, -1);
    EXPECT_TRUE(b.hand_full(0));
    on_field(0, 1);
    on_field(0, 5);
    EXPECT_EQ(b.get_area_card_num(0, COMBAT_AREA_FIELD), 2);
    EXPECT_EQ(b.get_area_card_num(0, COMBAT_AREA_STUB), 7);
    EXPECT_EQ(b.get_area_card_num(0, COMBAT_AREA_HAND), 9);
    EXPECT_EQ(b.get_area_card_num(2, COMBAT_AREA_HAND), 0);
    EXPECT_EQ(b.get_area_card_num(0, 6), 0);
    EXPECT_EQ(b.get_card_object_id(0, COMBAT_AREA_FIELD, 0), OBJ_ID_CMD_ATTACKER);
    EXPECT_EQ(b.get_card_object_id(0, COMBAT_AREA_FIELD, 2), 0);  // empty slot
    EXPECT_EQ(b.get_card_object_id(0, COMBAT_AREA_HAND, 9), 0);   // past the end
    EXPECT_EQ(b.stub_object(0, 7), nullptr);
    EXPECT_EQ(b.field_object(3, 0), nullptr);
}

// Guards against placement writing the object's camp, area and position, and
// removal keeping the old values and leaving the object nowhere.
TEST_F(placed_battle, AddAndRemoveKeepTheAttributesInStep) {
    object_card* c = card(0);
    b.add(c, 0, COMBAT_AREA_HAND, 3);
    EXPECT_EQ((V{c->get_combatcamp(), c->get_area(), c->get_pos()}), (V{0, COMBAT_AREA_HAND, -1}));
    b.remove(c);
    EXPECT_EQ((V{c->get_combatcamp(), c->get_area(), c->get_pos()}), (V{-1, -1, -1}));
    EXPECT_EQ((V{c->data(OD_OLDCOMBATCAMP), c->data(OD_OLDAREA), c->data(OD_OLDPOS)}), (V{0, COMBAT_AREA_HAND, -1}));
    EXPECT_TRUE(b.obj_hand(0).empty());
    // Out-of-range camps, areas and positions change nothing.
    b.add(c, 2, COMBAT_AREA_HAND, -1);
    b.add(c, 0, 6, -1);
    b.add(c, 0, COMBAT_AREA_FIELD, 7);
    EXPECT_EQ(c->get_area(), -1);
}

// Guards against the local and server rules for an occupied field slot and
// against `remove` emptying a slot another object holds.
TEST(CombatPlacement, OccupiedFieldSlotLocalAndServer) {
    store_scope store(placement_tables());
    {
        recording_battle b;
        b.init();
        ASSERT_TRUE(b.create_all_objects());
        object_card* a = b.new_object_card(1001, 0, 0);
        object_card* c = b.new_object_card(1001, 0, 0);
        b.add(a, 0, COMBAT_AREA_FIELD, 2);
        b.add(c, 0, COMBAT_AREA_FIELD, 2);
        EXPECT_EQ(b.field_object(0, 2), a);  // a local battle keeps the occupant
        EXPECT_EQ(c->get_area(), -1);
    }
    {
        recording_server_battle b;
        b.init();
        ASSERT_TRUE(b.create_all_objects());
        object_card* a = b.new_object_card(1001, 0, 0);
        object_card* c = b.new_object_card(1001, 0, 0);
        b.add(a, 0, COMBAT_AREA_FIELD, 2);
        b.add(c, 0, COMBAT_AREA_FIELD, 2);
        EXPECT_EQ(b.field_object(0, 2), c);  // the server's word overwrites
        // The displaced card stands nowhere, so removing it later cannot
        // empty the slot of the card that replaced it.
        EXPECT_EQ((V{a->get_combatcamp(), a->get_area(), a->get_pos()}), (V{-1, -1, -1}));
        b.remove(a);
        EXPECT_EQ(b.field_object(0, 2), c);
        // A stale object still naming the slot does not empty it either.
        a->set_combatcamp(0);
        a->set_area(COMBAT_AREA_FIELD);
        a->set_pos(2);
        b.remove(a);
        EXPECT_EQ(b.field_object(0, 2), c);
        EXPECT_EQ(a->get_area(), -1);
    }
}

// Guards against a rebuilt battle (a server snapshot) placing objects before
// any set-up ran: the field and stub slots of both camps must exist from the
// battle's creation, so stubs, commanders and cards placed by update records
// land in their slots instead of being dropped or written out of range.
TEST(CombatPlacement, SlotsExistBeforeTheSetUp) {
    store_scope store(placement_tables());
    recording_server_battle b;
    b.init();
    for (int camp = 0; camp < 2; ++camp) {
        EXPECT_EQ(b.obj_field(camp).size(), static_cast<std::size_t>(COMBAT_SLOT_NUM));
        EXPECT_EQ(b.obj_stub(camp).size(), static_cast<std::size_t>(COMBAT_SLOT_NUM));
        EXPECT_EQ(b.get_area_card_num(camp, COMBAT_AREA_FIELD), 0);
    }
    object_stub* s = b.new_object_stub(1, 40);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(b.move(s, COMBAT_AREA_STUB, 6));
    EXPECT_EQ(b.stub_object(1, 6), s);
    object_update u;
    u.put(OD_ID, 501);
    u.put(OD_ORIGINALCARDID, 1001);
    u.put(OD_COMBATCAMP, 0);
    u.put(OD_AREA, COMBAT_AREA_FIELD);
    u.put(OD_POS, 3);
    u.update(&b);
    b.exec_move_objects();  // the server flow applies the collected moves
    b.clear_move_objects();
    object* c = b.find_object(501);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(b.field_object(0, 3), c);
    EXPECT_EQ(b.cmd(0), nullptr);  // no commander yet, and no crash asking
}

// Guards against `move` losing an object: onto an occupied slot the object
// stays where it was and the result is false; to its own place it is false
// and no hook runs; a real move runs the local battle's move hook once.
TEST_F(placed_battle, MoveRules) {
    object_card* a = on_field(0, 1);
    object_card* c = card(0);
    b.add(c, 0, COMBAT_AREA_HAND, -1);
    EXPECT_FALSE(b.move(c, COMBAT_AREA_FIELD, 1));
    EXPECT_EQ(c->get_area(), COMBAT_AREA_HAND);
    EXPECT_EQ(b.obj_hand(0).size(), 1u);
    EXPECT_EQ(b.field_object(0, 1), a);

    std::size_t events = b.events.size();
    EXPECT_FALSE(b.move(a, COMBAT_AREA_FIELD, 1));
    EXPECT_EQ(b.events.size(), events);

    EXPECT_TRUE(b.move(a, COMBAT_AREA_FIELD, 3));  // a move on the field
    EXPECT_EQ(b.field_object(0, 1), nullptr);
    EXPECT_EQ(b.field_object(0, 3), a);
    ASSERT_EQ(b.events.size(), events + 1);
    EXPECT_EQ(b.events.back().kind, SKILL_EVENT_MOVE);
    EXPECT_EQ((V{b.events.back().old_pos, b.events.back().pos}), (V{1, 3}));

    EXPECT_FALSE(b.move(a, 6, 0));
    EXPECT_FALSE(b.move(static_cast<int32_t>(9999), COMBAT_AREA_HAND, -1));
    EXPECT_TRUE(b.move(a->get_id(), COMBAT_AREA_HAND, -1));
    EXPECT_EQ(a->get_area(), COMBAT_AREA_HAND);
}

// Guards against cards landing in the wrong list: the outside flag diverts
// them; a transformed card arrives as the card it was created as.
TEST_F(placed_battle, OutsideFlagAndTransformedCards) {
    object_card* o = card(0, 2001);
    b.add(o, 0, COMBAT_AREA_GRAVEYARD, -1);
    EXPECT_EQ(o->get_area(), COMBAT_AREA_OUTSIDE);
    EXPECT_EQ(b.obj_outside(0).size(), 1u);
    EXPECT_TRUE(b.obj_graveyard(0).empty());

    object_card* t = card(0);
    ASSERT_TRUE(t->transformation(3001));
    EXPECT_EQ(t->get_cardid(), 3001);
    EXPECT_EQ(t->get_attack(), 1);
    b.add(t, 0, COMBAT_AREA_HAND, -1);
    EXPECT_EQ(t->get_cardid(), 1001);
    EXPECT_EQ(t->data(OD_TRANSFORMATION), 0);
    EXPECT_EQ(t->get_attack(), 10);
}

// Guards against swap exchanging places wrongly.
TEST_F(placed_battle, SwapExchangesPlaces) {
    object_card* a = on_field(0, 2);
    object_card* c = on_field(1, 5);
    b.swap(a, c);
    EXPECT_EQ(b.field_object(0, 2), c);
    EXPECT_EQ(b.field_object(1, 5), a);
    EXPECT_EQ((V{a->get_combatcamp(), a->get_pos(), c->get_combatcamp(), c->get_pos()}), (V{1, 5, 0, 2}));
    b.swap(a, nullptr);
    EXPECT_EQ(b.field_object(1, 5), a);
}

// Guards against the free-position rules: deployments, pending blinks and
// the neighbour directions.
TEST_F(placed_battle, FreePositions) {
    EXPECT_TRUE(b.test_pos_free(0, 1));
    EXPECT_FALSE(b.test_pos_free(0, 7));
    EXPECT_FALSE(b.test_pos_free(2, 1));
    object_card* a = on_field(0, 1);
    EXPECT_FALSE(b.test_pos_free(0, 1));
    a->set_blinkpos(3);  // the occupant is about to leave for 3
    EXPECT_TRUE(b.test_pos_free(0, 1));
    EXPECT_FALSE(b.test_pos_free(0, 3));
    EXPECT_EQ(b.get_topmost_free(0), 1);
    EXPECT_EQ(b.get_bottommost_free(0), 2);
    a->set_blinkpos(-1);
    b.stub_object(0, 2)->set_deploycard(555);  // deployed this round
    EXPECT_FALSE(b.test_pos_free(0, 2));
    EXPECT_EQ(b.get_topmost_free(0), 3);
    EXPECT_EQ(b.get_topmost_free(5), -1);

    struct Case {
        int pos;
        int direction;
        bool expected;
    };
    const Case cases[] = {
        {1, 1, false},                               // nothing in front of the front line
        {5, 1, false},                               // position 2 is deployed
        {6, 1, true},                                // position 3
        {4, 1, false},                               // position 1 is taken
        {2, 2, true},                                // position 5
        {4, 2, false}, {3, 3, false},                // position 2
        {1, 3, false}, {2, 4, true},                 // position 3
        {3, 4, false}, {6, 4, false}, {4, 5, true},  // any of 1, 2, 3: 3 is free
        {4, 6, true},  {4, 0, false}, {4, 7, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b.test_pos_free(0, c.pos, c.direction), c.expected) << c.pos << " dir " << c.direction;
        EXPECT_EQ(b.test_oper_pos_free(0, c.pos, c.direction), c.expected) << c.pos << " dir " << c.direction;
    }
    EXPECT_EQ(b.get_deployed_pos(555), -1);  // no such object
}

// Guards against the walk orders: stubs and field by position then camp,
// and the field walk skipping frozen camps and the recalculation list.
TEST_F(placed_battle, WalkOrders) {
    object_card* a = on_field(0, 1);
    object_card* c = on_field(1, 1);
    std::vector<int32_t> seen;
    auto record = [&](object* o) { seen.push_back(o->get_id()); };
    b.for_each_stub_obj(record);
    EXPECT_EQ(seen, (V{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    seen.clear();
    b.for_each_field_obj(record, false);
    EXPECT_EQ(seen, (V{1, 2, a->get_id(), c->get_id()}));
    seen.clear();
    b.set_round(2);
    b.set_current_state(COMBAT_STATE_ROUND_FIGHT, 1);
    b.freeze(1, 2, 1 << COMBAT_STATE_ROUND_FIGHT);
    b.add_skillcal_object(a);
    b.for_each_field_obj(record, true);
    EXPECT_EQ(seen, (V{1}));
}

// Guards against `skill_calc` recalculating a marked field object twice and
// against the list surviving the pass.
TEST_F(placed_battle, SkillCalcRecalculatesMarkedObjectsOnce) {
    object_card* a = on_field(0, 1);
    auto counted = std::make_shared<int>(0);
    struct counting_buff : buff {
        explicit counting_buff(std::shared_ptr<int> n) : count(std::move(n)) {}
        void on_attach(object* o) override {
            ++*count;
            buff::on_attach(o);
        }
        std::shared_ptr<int> count;
    };
    a->buffs_to_add().push_back(std::make_shared<counting_buff>(counted));
    b.add_skillcal_object(a);
    b.add_skillcal_object(a);
    EXPECT_TRUE(b.has_skillcal_object(a));
    EXPECT_TRUE(b.skill_calc());
    EXPECT_EQ(*counted, 1);
    EXPECT_EQ(a->attached_buffs().size(), 1u);
    EXPECT_FALSE(b.has_skillcal_object(a));
}

// Guards against the selection criteria: the first criterion a row sets
// decides, whether or not it finds a card; the fallback needs a count.
TEST_F(placed_battle, SelectCardCriteria) {
    object_list three;
    for (int i = 0; i < 3; ++i) three.push_back(card(0, i == 1 ? 3001 : 1001));
    scripted_random rolls({1});
    random_source* previous = set_random_source(&rolls);
    auto row = [] {
        select_template r;
        r.source_pos = -1;
        r.source_relpos = -1;
        return r;
    };
    {
        select_template r = row();
        r.source_pos = 4;
        r.cardids = {1001};
        EXPECT_EQ(b.select_card(three, &r, false), nullptr);
        r.source_pos = 2;
        EXPECT_EQ(b.select_card(three, &r, false), three[2]);
    }
    {
        select_template r = row();
        r.source_relpos = 5;
        EXPECT_EQ(b.select_card(three, &r, false), three[2]);
        r.source_relpos = 6;
        EXPECT_EQ(b.select_card(three, &r, false), three[0]);
        r.source_relpos = 2;
        r.count = 1;
        EXPECT_EQ(b.select_card(three, &r, false), nullptr);
    }
    {
        select_template r = row();
        r.races = {7};
        EXPECT_EQ(b.select_card(three, &r, true), three[1]);
        r.races = {8};
        r.count = 1;
        EXPECT_EQ(b.select_card(three, &r, true), nullptr);
    }
    {
        select_template r = row();
        r.cardids = {1001};
        EXPECT_EQ(b.select_card(three, &r, false), three[2]);  // backward scan
        EXPECT_EQ(b.select_card(three, &r, true), three[0]);   // roll 1 of {2, 0}
    }
    {
        select_template r = row();
        r.filter = condition_compare::create("attack<5");
        EXPECT_EQ(b.select_card(three, &r, false), three[1]);
    }
    {
        select_template r = row();
        EXPECT_EQ(b.select_card(three, &r, false), nullptr);
        r.count = 1;
        EXPECT_EQ(b.select_card(three, &r, false), three[2]);
        EXPECT_EQ(b.select_card(three, &r, true), three[1]);
        EXPECT_EQ(b.select_card(object_list{}, &r, true), nullptr);
    }
    {
        select_template r = row();
        r.source_area = COMBAT_AREA_OUTSIDE;
        r.cardids = {3001, 1001};
        r.current_index = 1;
        object* made = b.select_card(0, &r);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->get_cardid(), 1001);
        EXPECT_EQ(made->get_area(), -1);
        r.source_area = COMBAT_AREA_FIELD;
        EXPECT_EQ(b.select_card(0, &r), nullptr);
    }
    set_random_source(previous);
}

}  // namespace
}  // namespace battle
