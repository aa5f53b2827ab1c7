// The card object (template binding, skills by group, moves, death,
// transformation) and the commander (sp, selection, deploy checks, round
// hooks).
#include <gtest/gtest.h>

#include <algorithm>

#include "combat/object_card.h"
#include "combat/object_cmd.h"
#include "tests/combat/support/combat_fixture.h"

namespace battle {
namespace {

using fixture::cells;
using fixture::combat_tables;
using fixture::queued_entries;
using fixture::recording_battle;
using fixture::store_scope;
using V = std::vector<int32_t>;

// Card 5001 has one skill per group (group g holds skill 500 + g); skill 501
// (born) may be used from positions 1 to 3, skill 511 (die) from any.
combat_tables card_tables() {
    combat_tables t = combat_tables::minimal_local_battle();
    cells card{{0, "5001"}, {9, "6"}, {10, "9"}, {11, "1|2|3|4|5|6"}, {23, "1"}};
    for (int g = 1; g <= 11; ++g) card[11 + g] = std::to_string(500 + g);
    t.add(TABLE_CARD, card);
    t.add(TABLE_CARD, {{0, "5002"}, {8, "5"}, {9, "2"}, {10, "4"}, {11, "4|5|6"}});
    t.add(TABLE_SKILL, {{0, "501"}, {25, "1|2|3"}});
    t.add(TABLE_SKILL, {{0, "511"}, {25, "1|2|3|4|5|6"}});
    t.add(TABLE_SKILL, {{0, "74"}});
    t.add(TABLE_SKILL, {{0, "3"}});
    t.add(TABLE_SKILL, {{0, "900"}, {2, "0"}, {3, "1"}});    // passive, at the battle's begin
    t.add(TABLE_SKILL, {{0, "901"}, {2, "0"}, {3, "8"}});    // passive, at skill fire
    t.add(TABLE_SKILL, {{0, "902"}, {2, "1"}, {21, "-4"}});  // active; negative cost column
    t.add(TABLE_SKILL, {{0, "60205"}, {2, "1"}, {21, "2"}});
    return t;
}

struct card_battle : ::testing::Test {
    card_battle() : store(card_tables()) {
        b.init();
        b.add_init_skill(0, 900, 1);
        b.add_init_skill(0, 901, 1);
        b.add_init_skill(0, 60205, 1);
        EXPECT_TRUE(b.create_all_objects());
    }
    object_card* card(int camp, int id = 5001) { return b.new_object_card(id, camp, 0); }
    object_card* quiet_on_field(int camp, int pos, int id = 5001) {
        object_card* c = card(camp, id);
        c->set_quiet(true);
        EXPECT_TRUE(b.move(c, COMBAT_AREA_FIELD, pos));
        c->set_quiet(false);
        return c;
    }
    // (skill id, group, count) of every queued entry.
    std::vector<V> queued() const {
        std::vector<V> out;
        for (const auto& e : queued_entries(b)) out.push_back({e->skill_id, e->group});
        std::sort(out.begin(), out.end());
        return out;
    }
    object_cmd* cmd0() { return static_cast<object_cmd*>(b.cmd(0)); }
    store_scope store;
    recording_battle b;
};

// Guards against a move on the field from the back line to the front line
// keeping buffed values: the card is reset and its born, support and
// enter-front skills fire; a move within the line keeps its values.
TEST_F(card_battle, MovesAcrossAndWithinTheLines) {
    object_card* c = quiet_on_field(0, 5);
    c->set_attack(40);
    c->attached_buffs().push_back(std::make_shared<buff>());
    ASSERT_TRUE(b.move(c, COMBAT_AREA_FIELD, 2));
    EXPECT_EQ(c->get_attack(), 6);
    EXPECT_TRUE(c->attached_buffs().empty());
    EXPECT_EQ(queued(), (std::vector<V>{{501, 1}, {502, 2}, {505, 5}}));

    b.agent()->clear_queue();
    c->set_attack(40);
    ASSERT_TRUE(b.move(c, COMBAT_AREA_FIELD, 3));
    EXPECT_EQ(c->get_attack(), 40);
    EXPECT_TRUE(queued().empty());  // born skill 501 fires only onto 1-3 from elsewhere
    c->disable_enterskill();
    ASSERT_TRUE(b.move(c, COMBAT_AREA_FIELD, 1));
    EXPECT_EQ(queued(), (std::vector<V>{{502, 2}}));
    EXPECT_FALSE(c->is_enterskill_disabled());
}

// Guards against the born skill's position rule on entering from the hand,
// and the entering card joining its position's stub.
TEST_F(card_battle, EnteringFromTheHand) {
    object_card* c = card(0);
    b.add(c, 0, COMBAT_AREA_HAND, -1);
    ASSERT_TRUE(b.move(c, COMBAT_AREA_FIELD, 2));
    EXPECT_EQ(queued(), (std::vector<V>{{501, 1}, {502, 2}}));
    b.agent()->clear_queue();
    ASSERT_TRUE(b.move(c, COMBAT_AREA_FIELD, 5));
    EXPECT_EQ(queued(), (std::vector<V>{{503, 3}}));  // front to back: no born (5 is not a use position)
}

// Guards against the fight: a silenced card attacks with skill 1 only and
// the attack-group switch holds back both the attack and the follow-up.
TEST_F(card_battle, FightSkills) {
    object_card* c = quiet_on_field(0, 1);
    b.set_round(1);
    b.set_current_state(COMBAT_STATE_ROUND_FIGHT, 2);
    c->set_multiattack(1);
    c->set_silent(1);
    ASSERT_TRUE(c->on_state_roundfight());
    auto entries = queued_entries(b);
    ASSERT_EQ(entries.size(), 2u);  // skill 1 twice (main and repeat); follow-up refused while silent
    EXPECT_EQ((V{entries[0]->skill_id, entries[1]->skill_id}), (V{1, 1}));

    b.agent()->clear_queue();
    c->set_silent(0);
    c->set_multiattack(0);
    ASSERT_TRUE(c->on_state_roundfight());
    EXPECT_EQ(queued(), (std::vector<V>{{507, 7}, {508, 8}}));
    int fight_queue = b.current_queueid();
    for (const auto& e : queued_entries(b)) EXPECT_EQ(e->queue_id, e->skill_id == 508 ? fight_queue + 1 : fight_queue);

    struct Case {
        int disabled_group;
        std::vector<V> expected;
    };
    const Case cases[] = {{SKILL_GROUP_FIGHT_ATTACK, {}}, {SKILL_GROUP_FIGHT_FOLLOWUP, {{507, 7}, {508, 8}}}};
    for (const Case& k : cases) {
        b.agent()->clear_queue();
        c->set(OD_DISABLEDGROUPSKILLS, 0);
        c->disable_group_skill(k.disabled_group);
        c->on_state_roundfight();
        EXPECT_EQ(queued(), k.expected) << k.disabled_group;
    }
}

// Guards against death and use after death: the die skill, the kill event
// with the killer, and which skills a dead card may still use.
TEST_F(card_battle, DeathAndUseAfterDeath) {
    object_card* c = quiet_on_field(1, 2);
    c->set_attacker(1);
    int damage = -20;
    c->modify_hp(damage);
    EXPECT_EQ(c->grave_state(), object_card::GRAVE_DIED);
    ASSERT_EQ(b.events.size(), 1u);
    const skill_event& e = b.events[0];
    EXPECT_EQ((V{e.kind, e.target_id, e.card_id, e.source_id, e.camp}), (V{SKILL_EVENT_KILL, c->get_id(), 5001, 1, 1}));
    EXPECT_EQ(queued(), (std::vector<V>{{511, 11}}));
    EXPECT_TRUE(c->test_use_skill({511, 0}));
    EXPECT_TRUE(c->test_use_skill({504, 0}));
    EXPECT_TRUE(c->test_use_skill({7, 1024}));
    EXPECT_FALSE(c->test_use_skill({507, 0}));

    // To the graveyard the move event runs at once; back to the hand the
    // card keeps grave state 2 until it enters the field again.
    c->move_to_grave();
    EXPECT_EQ(c->get_area(), COMBAT_AREA_GRAVEYARD);
    EXPECT_EQ(c->grave_state(), object_card::GRAVE_MOVED);
    ASSERT_EQ(b.handled.size(), 1u);
    EXPECT_EQ(b.handled[0].kind, SKILL_EVENT_MOVE);
    ASSERT_TRUE(b.move(c, COMBAT_AREA_HAND, -1));
    EXPECT_EQ(c->grave_state(), object_card::GRAVE_MOVED);
    ASSERT_TRUE(b.move(c, COMBAT_AREA_FIELD, 3));
    EXPECT_EQ(c->grave_state(), object_card::GRAVE_ALIVE);
    EXPECT_EQ(c->get_hp(), 9);
}

// Guards against transformation: an unknown id is refused, the new template
// applies, a dead card stays dead, and transforming back clears the mark.
TEST_F(card_battle, Transformation) {
    object_card* c = quiet_on_field(0, 4);
    EXPECT_FALSE(c->transformation(777));
    ASSERT_TRUE(c->transformation(5002));
    EXPECT_EQ((V{c->get_cardid(), c->get_attack(), c->get_maxhp(), c->get_leadership()}), (V{5002, 2, 4, 5}));
    ASSERT_TRUE(c->transformation(5001));
    EXPECT_EQ(c->data(OD_TRANSFORMATION), 0);
    EXPECT_EQ(c->get_cardid(), 5001);
    c->set_hp(0);
    ASSERT_TRUE(c->transformation(5002));
    EXPECT_EQ(c->get_hp(), 0);
}

// Guards against the card's template-derived reads: skill counts, the
// single-attack test, peers and blinking.
TEST_F(card_battle, TemplateReadsPeersAndBlink) {
    object_card* c = quiet_on_field(0, 2);
    EXPECT_EQ(c->get_skillnum(), 11);
    EXPECT_EQ(c->is_only_id_attack(), 0);
    object_card* plain = card(0, 1001);
    EXPECT_EQ(plain->is_only_id_attack(), 1);
    EXPECT_EQ(c->peer_object(), nullptr);
    object_card* front = quiet_on_field(1, 2);
    quiet_on_field(1, 5);
    EXPECT_EQ(c->peer_object(), front);
    EXPECT_EQ(c->get_peercard_num(), 2);
    EXPECT_EQ(c->get_sp(), 10);  // the commander's

    b.set_current_state(COMBAT_STATE_ROUND_DEPLOY, 2);
    EXPECT_TRUE(c->test_blink(2));
    EXPECT_TRUE(c->test_blink(1));
    EXPECT_FALSE(c->test_blink(4));
    b.set_current_state(COMBAT_STATE_ROUND_SKILL_SELECT, 2);
    EXPECT_FALSE(c->test_blink(1));
    EXPECT_TRUE(c->test_blink(2));
    object_card* no_blink = quiet_on_field(0, 3, 1001);
    EXPECT_FALSE(no_blink->test_blink(3));
}

// Guards against the commander's sp arithmetic, costs and skill selection.
TEST_F(card_battle, CommanderSpAndSelection) {
    object_cmd* c = cmd0();
    struct Case {
        int sp;
        int maxsp;
        short delta;
        int after;
    };
    const Case cases[] = {{8, 10, 5, 10}, {8, 10, -20, 0}, {3, 10, 4, 7}};
    for (const Case& k : cases) {
        c->set_maxsp(static_cast<short>(k.maxsp));
        c->set_sp(static_cast<short>(k.sp));
        c->modify_sp(k.delta);
        EXPECT_EQ(c->get_sp(), k.after) << k.sp << " by " << k.delta;
    }
    c->set_sp(8);
    c->set_spdiscount(5);
    int cost = 3;
    c->consume_sp(cost);
    EXPECT_EQ((V{cost, c->get_sp()}), (V{0, 8}));
    c->set_maxsp(6);
    EXPECT_EQ(c->get_sp(), 6);

    EXPECT_EQ(c->get_cmdskillnum(), 3);
    c->set_cmdskillselected(60205);
    EXPECT_TRUE(c->get_skill_urgent_flag());
    c->set_cmdskillselected(4242);  // not held: ignored
    EXPECT_EQ(c->get_cmdskillselected(), 60205);
    c->set_cmdskillselected(0);
    EXPECT_FALSE(c->get_skill_urgent_flag());

    object_cmd negative({902}, {1}, 1);
    EXPECT_EQ(negative.get_skill_valid_count(902), INT32_MAX);
    EXPECT_EQ(c->get_skill_valid_count(60205), 2);
    c->modify_skill_valid_count(60205, -5);
    EXPECT_EQ(c->get_skill_valid_count(60205), 0);
}

// Guards against the commander's round hooks: passive skills by trigger
// state, no recovery in round 1, and deployed cards entering with skill 76.
TEST_F(card_battle, CommanderRoundHooks) {
    object_cmd* c = cmd0();
    b.set_round(1);
    b.set_current_state(COMBAT_STATE_ROUND_BEGIN, 1);
    c->enter_state_roundbegin();
    EXPECT_EQ(queued(), (std::vector<V>{{900, SKILL_GROUP_CMD}}));
    b.agent()->clear_queue();
    b.set_round(2);
    c->enter_state_roundbegin();
    EXPECT_TRUE(queued().empty());

    b.set_round(1);
    b.set_current_state(COMBAT_STATE_ROUND_RECOVER, 1);
    c->enter_state_roundrecover();
    EXPECT_TRUE(queued().empty());
    b.set_round(2);
    EXPECT_TRUE(c->enter_state_roundrecover());
    EXPECT_EQ(queued(), (std::vector<V>{{3, SKILL_GROUP_CMD}}));

    b.agent()->clear_queue();
    object_card* deployed = card(0);
    b.add(deployed, 0, COMBAT_AREA_HAND, -1);
    c->deploy_card(deployed->get_id(), 3);
    b.set_current_state(COMBAT_STATE_ROUND_ENTER, 1);
    c->enter_state_roundenter();
    EXPECT_EQ(b.stub_object(0, 3)->get_deploycard(), 0);
    auto entries = queued_entries(b);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ((V{entries[0]->skill_id, entries[0]->user_id, entries[0]->target_id, entries[0]->run_group}),
              (V{76, deployed->get_id(), deployed->get_id(), 3}));
    EXPECT_EQ((V{entries[0]->friend_params[0][0].value, entries[0]->friend_params[0][1].value}), (V{3, 0}));
    EXPECT_TRUE(deployed->is_enterskill_disabled());
}

// Guards against urgent support leaving its back-line deploy window open
// after it fired: the flag goes with the selection.
TEST_F(card_battle, FiringUrgentSupportEndsItsFlag) {
    object_cmd* c = cmd0();
    c->set_sp(9);
    b.set_round(1);
    b.set_current_state(COMBAT_STATE_ROUND_SKILL_SELECT, 2);
    c->set_cmdskillselected(60205);
    ASSERT_TRUE(c->get_skill_urgent_flag());
    b.set_current_state(COMBAT_STATE_ROUND_SKILL_FIRE, 1);
    c->enter_state_roundskillfire();
    EXPECT_EQ(c->get_cmdskillselected(), 0);
    EXPECT_FALSE(c->get_skill_urgent_flag());
}

// Guards against the deploy checks: cancelling a front deployment while the
// one behind it stands, leadership limits, frozen camps and deploy counts.
TEST_F(card_battle, DeployChecks) {
    object_cmd* c = cmd0();
    b.init_round_config(0, 1);  // leadership 10, one deploy in round 1
    b.set_round(1);
    b.set_current_state(COMBAT_STATE_ROUND_DEPLOY, 2);
    object_card* a = card(0);
    object_card* heavy = card(0, 5002);  // back line only
    b.add(a, 0, COMBAT_AREA_HAND, -1);
    b.add(heavy, 0, COMBAT_AREA_HAND, -1);
    EXPECT_FALSE(c->test_deploy_card(a->get_id(), 2));  // no deploys left yet
    c->set_deploynum(1);
    EXPECT_TRUE(c->test_deploy_card(a->get_id(), 2));
    EXPECT_FALSE(c->test_deploy_card(a->get_id(), 7));
    EXPECT_FALSE(c->test_deploy_card(a->get_id(), 5));  // back line needs a front card
    c->deploy_card(a->get_id(), 2);
    EXPECT_EQ(b.get_deployed_pos(a->get_id()), 2);
    EXPECT_FALSE(c->test_deploy_card(a->get_id(), 1));  // already deployed this round
    EXPECT_TRUE(c->test_cancel_deploy_card(2));
    b.stub_object(0, 5)->set_deploycard(heavy->get_id());
    EXPECT_FALSE(c->test_cancel_deploy_card(2));
    EXPECT_TRUE(c->test_cancel_deploy_card(5));
    EXPECT_FALSE(c->test_cancel_deploy_card(1));  // nothing there

    b.freeze(0, 1, 1 << COMBAT_STATE_ROUND_DEPLOY);
    EXPECT_FALSE(c->test_cancel_deploy_card(5));
}

}  // namespace
}  // namespace battle
