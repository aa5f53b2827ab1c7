// Skills: the three shared rolls, hit codes, manual targets, parameters,
// use conditions, costs and the order of a command skill with both kinds of
// buffs.
#include <gtest/gtest.h>

#include "combat/object_cmd.h"
#include "combat/skill.h"
#include "tests/combat/support/combat_fixture.h"

namespace battle {
namespace {

using fixture::cells;
using fixture::combat_tables;
using fixture::store_scope;
using V = std::vector<int32_t>;

combat_tables skill_tables(const std::string& hit_rate = "100") {
    combat_tables t = combat_tables::minimal_local_battle();
    t.add(TABLE_CARD, {{0, "2001"}, {9, "5"}, {10, "10"}});
    // Skill 2, a normal attack, and skill 610 reach enemy positions 1 and 2.
    t.add(TABLE_SKILL, {{0, "2"}, {11, "901"}, {15, "51"}, {24, hit_rate}});
    t.add(TABLE_SKILL, {{0, "610"}, {11, "901"}, {15, "51"}, {24, hit_rate}});
    // Manual selection of two targets, enemy position 1 searchable.
    t.add(TABLE_SKILL, {{0, "620"}, {11, "901"}, {15, "52"}, {24, "100"}, {31, "2"}});
    // A friend formula for the first parameter only.
    t.add(TABLE_SKILL, {{0, "630"}, {4, "903"}, {5, "attack*2"}, {8, "53"}, {24, "100"}});
    t.add(TABLE_SKILL, {{0, "640"}, {11, "1|901"}, {15, "51"}, {24, "100"}});
    t.add(TABLE_SKILL, {{0, "650"}, {4, "903"}, {8, "53"}, {21, "5"}, {22, "10"}, {24, "100"}, {25, "1|2"}});
    t.add(TABLE_SKILL, {{0, "651"}, {4, "903"}, {8, "53"}, {21, "5"}, {24, "100"}});
    t.add(TABLE_SKILL, {{0, "660"}, {4, "903"}, {8, "53"}, {11, "901"}, {15, "52"}, {19, "4"}, {24, "100"}});
    t.add(TABLE_SKILL, {{0, "661"}, {4, "903"}, {8, "53"}, {11, "901"}, {15, "54"}, {19, "4"}, {24, "100"}});
    // Both kinds of buffs again: 662 finds only enemies, 663 nobody.
    t.add(TABLE_SKILL, {{0, "662"}, {4, "903"}, {8, "56"}, {11, "901"}, {15, "52"}, {19, "4"}, {24, "100"}});
    t.add(TABLE_SKILL, {{0, "663"}, {4, "903"}, {8, "56"}, {11, "901"}, {15, "54"}, {19, "4"}, {24, "100"}});
    // No buffs at all, group 7.
    t.add(TABLE_SKILL, {{0, "670"}, {19, "7"}, {24, "100"}});
    t.add(TABLE_SKILL, {{0, "60203"}, {4, "903"}, {8, "55"}, {24, "100"}, {31, "2"}});
    t.add(TABLE_SKILL, {{0, "60205"}, {4, "903"}, {8, "53"}, {24, "100"}});
    t.add(TABLE_SKILLTARGET, {{0, "55"}, {2, "1|2|3"}});
    t.add(TABLE_BUFF, {{0, "901"}, {3, "52"}});
    t.add(TABLE_BUFF, {{0, "903"}, {3, "5"}});
    t.add(TABLE_SKILLTARGET, {{0, "51"}, {5, "1|2"}});
    t.add(TABLE_SKILLTARGET, {{0, "52"}, {5, "1"}});
    t.add(TABLE_SKILLTARGET, {{0, "53"}, {4, "1"}});
    t.add(TABLE_SKILLTARGET, {{0, "54"}, {5, "6"}});
    t.add(TABLE_SKILLTARGET, {{0, "56"}, {2, "6"}});
    return t;
}

V ids_of_friends(const skill& s) {
    V out;
    for (const skillTargetSet& set : s.friend_sets())
        for (const object* o : set.targets) out.push_back(o->get_id());
    return out;
}

// The user 101 at position 2 of camp 0; enemies 102 and 104 at 1 and 2.
struct skill_battle {
    explicit skill_battle(const combat_tables& t) : store(t) {
        b.init();
        EXPECT_TRUE(b.create_all_objects());
        user = fixture::place_card(b, 2001, 0, COMBAT_AREA_FIELD, 2);
        foes.push_back(fixture::place_card(b, 2001, 1, COMBAT_AREA_FIELD, 1));
        foes.push_back(fixture::place_card(b, 2001, 1, COMBAT_AREA_FIELD, 2));
        b.agent()->record_add_queue(5);
    }
    V hit_codes(const skill_ptr& s) {
        V out;
        auto r = std::static_pointer_cast<record_skill>(b.agent()->find_record(s->tag()));
        if (!r) return out;
        for (const auto& buff_rec : r->buffs) out.push_back(buff_rec->hit_result);
        return out;
    }
    store_scope store;
    fixture::recording_battle b;
    object* user = nullptr;
    std::vector<object*> foes;
};

// Guards against the hit rule: the rate, the dodge of normal attacks, the
// heavy roll, and one set of rolls for all targets of a use.
TEST(CombatSkill, RollsAreSharedAndDecideTheHitCodes) {
    struct Case {
        const char* what;
        int skill;
        const char* rate;
        int dodge;
        int heavy_rate;
        std::vector<long> rolls;  // hit, dodge, heavy
        V codes;
    };
    const Case cases[] = {
        {"rate 100 never misses", 2, "100", 0, 0, {99, 99, 99}, {HIT_OK, HIT_OK}},
        {"rate 0 always misses", 2, "0", 0, 0, {0, 0, 0}, {HIT_MISS, HIT_MISS}},
        {"a roll at the rate misses every target", 2, "50", 0, 0, {50, 0, 0}, {HIT_MISS, HIT_MISS}},
        {"a roll below the rate hits every target", 2, "50", 0, 0, {49, 0, 0}, {HIT_OK, HIT_OK}},
        {"dodge roll 29 against dodge 30", 2, "100", 30, 0, {0, 29, 99}, {HIT_DODGE, HIT_DODGE}},
        {"dodge roll 30 against dodge 30", 2, "100", 30, 0, {0, 30, 99}, {HIT_OK, HIT_OK}},
        {"other skills are never dodged", 610, "100", 30, 0, {0, 0, 0}, {HIT_OK, HIT_OK}},
        {"heavy roll below the rate", 2, "100", 0, 50, {0, 99, 49}, {HIT_HEAVY_ATTACK, HIT_HEAVY_ATTACK}},
        {"other skills are never heavy", 610, "100", 0, 50, {0, 99, 0}, {HIT_OK, HIT_OK}},
    };
    for (const Case& c : cases) {
        skill_battle sb(skill_tables(c.rate));
        for (object* f : sb.foes) f->set_dodge(c.dodge);
        sb.user->set_heavyattackrate(c.heavy_rate);
        fixture::random_scope rolls(c.rolls);
        skill_ptr s = skill::create(&sb.b, c.skill, sb.user->get_id(), 0);
        EXPECT_TRUE(s->run({5, 2})) << c.what;
        EXPECT_EQ(sb.hit_codes(s), c.codes) << c.what;
        std::size_t made = 0;
        for (object* f : sb.foes) made += f->buffs_to_add().size();
        int hits = 0;
        for (int32_t code : c.codes) hits += code == HIT_OK || code == HIT_HEAVY_ATTACK ? 1 : 0;
        EXPECT_EQ(made, static_cast<std::size_t>(hits)) << c.what;
    }

    // A normal attack on a commander is a plus-attack hit.
    skill_battle sb(skill_tables());
    fixture::random_scope rolls({0, 99, 99});
    skill_ptr s = skill::create(&sb.b, SKILL_ID_ATTACK, sb.user->get_id(), 0);
    for (object* f : sb.foes) sb.b.remove(f);
    ASSERT_TRUE(s->run({5, 2}));
    EXPECT_EQ(sb.hit_codes(s), (V{HIT_PLUS_ATTACK}));
    ASSERT_EQ(sb.b.cmd(1)->buffs_to_add().size(), 1u);
    EXPECT_TRUE(sb.b.cmd(1)->buffs_to_add()[0]->cmd_target);
    EXPECT_TRUE(sb.b.has_skillcal_object(sb.b.cmd(1)));
    // The user's card skill event follows the use.
    ASSERT_FALSE(sb.b.events.empty());
    EXPECT_EQ(sb.b.events.back().kind, SKILL_EVENT_CARD_SKILL);
}

// Guards against the manual-target test: 0, 1 or 2 targets chosen.
TEST(CombatSkill, ManualTargets) {
    skill_battle sb(skill_tables());
    auto* cmd = static_cast<object_cmd*>(sb.b.cmd(0));
    auto probe = [&]() { return skill::create(&sb.b, 620, cmd->get_id(), 0); };
    EXPECT_TRUE(probe()->test_select_target(102));   // searched: enemy position 1
    EXPECT_FALSE(probe()->test_select_target(104));  // searched: position 2 is not a target
    EXPECT_FALSE(probe()->test_select_target(0));
    EXPECT_FALSE(probe()->test_select_target(9999));
    cmd->add_cmdskilltarget(102);
    EXPECT_TRUE(probe()->test_select_target(104));   // the second one is taken without a search
    EXPECT_FALSE(probe()->test_select_target(102));  // already chosen
    cmd->add_cmdskilltarget(104);
    EXPECT_FALSE(probe()->test_select_target(sb.user->get_id()));  // the list is full
    // A card has no list of chosen targets.
    EXPECT_FALSE(skill::create(&sb.b, 620, sb.user->get_id(), 0)->test_select_target(102));

    // Selectable positions: the search's targets by position; nothing cleared.
    int friends[7] = {0, 0, 0, 0, 0, 0, 1};
    int enemies[7] = {};
    skill::create(&sb.b, 2, sb.user->get_id(), 0)->get_selectable_target_pos(friends, enemies);
    EXPECT_EQ((V{friends[6], enemies[0], enemies[1], enemies[2], enemies[3]}), (V{1, 0, 1, 1, 0}));
}

// Guards against the parameters: a formula overrides the queued value, an
// empty formula keeps it, a probe has no rows; and against dead targets of
// a skill with buff 1.
TEST(CombatSkill, ParametersAndDeadTargets) {
    skill_battle sb(skill_tables());
    skill_q_entry e;
    e.skill_id = 630;
    e.user_id = sb.user->get_id();
    e.set_friend_param(0, 0, 7);
    e.set_friend_param(0, 1, 3);
    skill_ptr s = skill::create(&sb.b, e);
    effect_param_row row{};
    ASSERT_TRUE(s->get_buff_friend_param(0, row));
    EXPECT_EQ((V{row[0].set, row[0].value, row[1].set, row[1].value, row[2].set}), (V{1, 10, 1, 3, 0}));
    fixture::random_scope rolls({0});
    ASSERT_TRUE(s->run({5, 2}));
    ASSERT_EQ(sb.user->buffs_to_add().size(), 1u);
    EXPECT_EQ(sb.user->buffs_to_add()[0]->get_effect_param(0), 10);

    skill_ptr probe = skill::create(&sb.b, 630, sb.user->get_id(), 0);
    effect_param_row given{};
    given[0] = {true, 42};
    EXPECT_FALSE(probe->get_buff_friend_param(0, given));
    EXPECT_EQ(given[0].value, 42);

    object* dead = sb.foes[0];
    dead->set_hp(0);
    skill_ptr with_one = skill::create(&sb.b, 640, sb.user->get_id(), 0);
    EXPECT_FALSE(with_one->add_target(dead, 901));
    EXPECT_TRUE(with_one->add_target(sb.foes[1], 901));
    skill_ptr without = skill::create(&sb.b, 610, sb.user->get_id(), 0);
    EXPECT_TRUE(without->add_target(dead, 901));
}

// Guards against the use conditions and costs: sp with its discount, use
// positions, an hp cost that kills the user.
TEST(CombatSkill, UseConditionsAndCosts) {
    skill_battle sb(skill_tables());
    auto* cmd = static_cast<object_cmd*>(sb.b.cmd(0));
    cmd->set_sp(3);
    struct Case {
        int discount;
        bool usable;
    };
    for (const Case& c : {Case{2, true}, Case{1, false}, Case{0, false}}) {
        cmd->set_spdiscount(c.discount);
        EXPECT_EQ(skill::create(&sb.b, 651, cmd->get_id(), 0)->test_use_condition(), c.usable) << c.discount;
    }
    cmd->set_spdiscount(2);
    skill_ptr paid = skill::create(&sb.b, 651, cmd->get_id(), 0);
    EXPECT_EQ(paid->consume_sp(), 3);
    EXPECT_EQ(cmd->get_sp(), 0);

    // Use positions 1 and 2 of the skill; the user stands at 2.
    skill_ptr placed = skill::create(&sb.b, 650, sb.user->get_id(), 0);
    EXPECT_TRUE(placed->test_user_pos_condition());
    sb.b.move(sb.user, COMBAT_AREA_FIELD, 5);
    EXPECT_FALSE(placed->test_user_pos_condition());
    placed->set_group(SKILL_GROUP_DIE);
    EXPECT_TRUE(placed->test_user_pos_condition());
    placed->set_group(SKILL_GROUP_CMD);
    sb.b.move(sb.user, COMBAT_AREA_FIELD, 2);
    sb.b.move(sb.user, COMBAT_AREA_GRAVEYARD, -1);
    EXPECT_TRUE(placed->test_user_pos_condition());  // just left the field from 2
    object* in_hand = fixture::place_card(sb.b, 2001, 0, COMBAT_AREA_HAND);
    EXPECT_TRUE(skill::create(&sb.b, 650, in_hand->get_id(), 0)->test_user_pos_condition());

    // The hp cost of 10 kills a user with 10 hp: the use is recorded, then its death.
    object* victim = fixture::place_card(sb.b, 2001, 0, COMBAT_AREA_FIELD, 1);
    fixture::random_scope rolls({0});
    skill_ptr costly = skill::create(&sb.b, 650, victim->get_id(), 0);
    cmd->set_sp(10);
    ASSERT_TRUE(costly->run({5, 1}));
    EXPECT_LT(victim->get_hp(), 1);
    auto use = std::static_pointer_cast<record_skill>(sb.b.agent()->find_record(costly->tag()));
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(use->hp, 10);
    int32_t killed[10] = {};
    EXPECT_EQ(sb.b.agent()->record_get_kill_list(5, 0, killed), 1);
    EXPECT_EQ(killed[0], victim->get_id());
}

// Guards against a command skill with friend and enemy buffs being ordered
// by a guess: a probe of its targets tells the side, and a probe reaching
// both sides or none orders it as reaching both.
TEST(CombatSkill, BothBuffCommandSkillOrderFollowsItsTargets) {
    skill_battle sb(skill_tables());
    object* cmd = sb.b.cmd(0);
    struct Case {
        const char* what;
        int skill;
        int side;
    } const cases[] = {
        {"both sides", 660, 2},
        {"only friends (enemy position 6 is empty)", 661, 0},
        {"only enemies (friend position 6 is empty)", 662, 1},
        {"nobody", 663, 2},
    };
    for (const Case& c : cases) {
        skill_entry_ptr e = cmd->skill_enqueue(5, 0, c.skill, SKILL_GROUP_CMD, 1, 0);
        EXPECT_EQ(e->order, c.side * 65536 + 4) << c.what;
    }
}

// Guards against the battle's own order value: camps decide when user and
// target both exist, else the template's buff lists without any probe, and
// a skill without a template is ordered by the side code alone.
TEST(CombatSkill, BattleEnqueueOrderValue) {
    skill_battle sb(skill_tables());
    const int32_t user = sb.user->get_id();
    const int32_t foe = sb.foes[0]->get_id();
    const int32_t own_cmd = sb.b.cmd(0)->get_id();
    struct Case {
        const char* what;
        int skill;
        int32_t user, target;
        int32_t order;
    } const cases[] = {
        {"user and target in different camps", 660, user, foe, 1 * 65536 + 4},
        {"user and target in one camp", 660, user, own_cmd, 0 * 65536 + 4},
        {"no target, both kinds of buffs", 660, user, 0, 2 * 65536 + 4},
        {"no target, both kinds, reaching only enemies", 662, user, 0, 2 * 65536 + 4},
        {"no target, friend buffs only", 630, user, 0, 0 * 65536 + 0},
        {"no target, enemy buffs only", 2, user, 0, 1 * 65536 + 0},
        {"no target, no buffs", 670, user, 0, 3 * 65536 + 7},
        {"no template", 9999, user, 0, 3},
    };
    for (const Case& c : cases) {
        skill_entry_ptr e = sb.b.skill_enqueue(5, 0, c.skill, SKILL_GROUP_CMD, 1, c.user, c.target);
        EXPECT_EQ(e->order, c.order) << c.what;
    }
}

// Guards against the two special command skills: the exact-direct skill
// needs exactly one friend target, the urgent support a commander whose
// own rule lets it act.
TEST(CombatSkill, ExactDirectAndUrgentSupport) {
    skill_battle sb(skill_tables());
    auto* cmd = static_cast<object_cmd*>(sb.b.cmd(0));
    object* second = fixture::place_card(sb.b, 2001, 0, COMBAT_AREA_FIELD, 1);
    fixture::random_scope rolls({0});
    cmd->add_cmdskilltarget(second->get_id());
    cmd->add_cmdskilltarget(sb.b.stub_object(1, 3)->get_id());
    skill_ptr one = skill::create(&sb.b, SKILL_ID_EXACT_DIRECT, cmd->get_id(), 0);
    EXPECT_TRUE(one->run({5, 0}));
    EXPECT_EQ(ids_of_friends(*one), (V{second->get_id()}));
    cmd->clr_cmdskilltarget();
    // Without chosen targets nothing is offered: the use fails.
    EXPECT_FALSE(skill::create(&sb.b, SKILL_ID_EXACT_DIRECT, cmd->get_id(), 0)->run({5, 0}));
    // A card is no commander; a commander without a hand card has no support to call.
    EXPECT_FALSE(skill::create(&sb.b, SKILL_ID_EXACT_DIRECT, sb.user->get_id(), 0)->run({5, 2}));
    EXPECT_FALSE(skill::create(&sb.b, SKILL_ID_URGENT_SUPPORT, sb.user->get_id(), 0)->run({5, 2}));
    EXPECT_FALSE(skill::create(&sb.b, SKILL_ID_URGENT_SUPPORT, cmd->get_id(), 0)->run({5, 0}));
}

}  // namespace
}  // namespace battle
