// The battle instance: kinds, the singleton, object ids, the end of a battle
// and its termination.
#include <gtest/gtest.h>

#include "net/messages/combat.h"

#include "combat/object_card.h"
#include "combat/object_cmd.h"
#include "combat/random_source.h"
#include "tests/combat/support/combat_fixture.h"

namespace battle {
namespace {

using fixture::combat_tables;
using fixture::recording_battle;
using fixture::store_scope;
using V = std::vector<int32_t>;

// Leaves the singleton as it was found, whatever a test did.
struct instance_guard {
    ~instance_guard() {
        if (combat*& b = combat::instance()) b->term();
        combat::s_type = COMBAT_INVALID;
        combat::s_battle_number = nullptr;
    }
};

std::vector<int32_t> ids_of(const object_list& list) {
    std::vector<int32_t> out;
    for (object* o : list) out.push_back(o ? o->get_id() : 0);
    return out;
}

// Guards against a kind accepted or refused wrongly: the mask of valid kinds.
TEST(CombatInstance, ValidKinds) {
    for (int k = -2; k <= 40; ++k) {
        bool expected =
            k == 0 || k == 1 || k == 2 || k == 3 || k == 4 || k == 10 || k == 11 || k == 20 || k == 30 || k == 31;
        EXPECT_EQ(combat::valid_combat_type(k), expected) << k;
        EXPECT_EQ(combat::server_combat_type(k), expected && k != 0) << k;
    }
}

// Guards against the singleton: null while the kind is invalid, a local
// battle for kind 0, a server battle with the player data's battle number
// otherwise, and `term` leaving no battle and an invalid kind behind.
TEST(CombatInstance, InstanceFollowsTheKind) {
    instance_guard guard;
    combat::s_type = COMBAT_INVALID;
    EXPECT_EQ(combat::instance(), nullptr);

    combat::s_type = COMBAT_PVE;
    combat* local = combat::instance();
    ASSERT_NE(local, nullptr);
    EXPECT_TRUE(local->is_pve());
    EXPECT_EQ(combat::instance(), local);
    EXPECT_TRUE(local->init());
    EXPECT_EQ(local->host_camp(), 0);
    EXPECT_EQ(local->enemy_camp(), 1);
    local->term();
    EXPECT_EQ(combat::s_type, COMBAT_INVALID);
    EXPECT_EQ(combat::instance(), nullptr);

    combat::s_battle_number = [] { return 4711; };
    combat::s_type = 20;
    combat* remote = combat::instance();
    ASSERT_NE(remote, nullptr);
    EXPECT_TRUE(remote->is_pvp());
    EXPECT_EQ(remote->battle_number(), 4711);
    EXPECT_EQ(remote->kind(), COMBAT_PVP);  // the handler stores the real kind
    EXPECT_EQ(remote->host_camp(), -1);
}

// Guards against the competitor defaults and the set-up calls that fill them.
TEST(CombatInstance, CompetitorSetUp) {
    recording_battle b;
    const competitor& c = b.get_competitor(0);
    EXPECT_EQ((V{static_cast<int32_t>(c.player_id), c.npc_id, c.camp, c.hp, c.maxhp, c.sp, c.maxsp}),
              (V{0, -1, -1, 30, 30, 10, 10}));
    b.add_init_card(0, COMBAT_AREA_POOL, -1, 11);
    b.add_init_card(0, COMBAT_AREA_HAND, -1, 12);
    b.add_init_card(0, COMBAT_AREA_GRAVEYARD, -1, 13);
    b.add_init_card(0, COMBAT_AREA_FIELD, 0, 14);  // stored, never created
    b.add_init_card(0, COMBAT_AREA_FIELD, 7, 15);  // out of range: dropped
    b.add_init_card(0, COMBAT_AREA_OUTSIDE, -1, 16);
    b.add_init_card(2, COMBAT_AREA_POOL, -1, 17);
    b.add_init_skill(1, 61, -1);
    b.init_command_hp_and_sp(1, 40, 3);
    b.init_command_hp_and_sp(5, 1, 1);
    b.init_combat_skins(1, 7, 8);
    EXPECT_EQ(c.pool_card_ids, V{11});
    EXPECT_EQ(c.hand_card_ids, V{12});
    EXPECT_EQ(c.grave_card_ids, V{13});
    EXPECT_EQ(c.field_card_ids[0], 14);
    const competitor& d = b.get_competitor(1);
    EXPECT_EQ(d.cmd_skill_ids, V{61});
    EXPECT_EQ(d.cmd_skill_levels, V{-1});
    EXPECT_EQ((V{d.hp, d.maxhp, d.sp, d.maxsp, d.skin1, d.skin2}), (V{40, 30, 3, 10, 7, 8}));
    b.get_competitor(0).player_id = 77;
    b.get_competitor(1).player_id = 88;
    EXPECT_EQ((V{b.get_camp(77), b.get_camp(88), b.get_camp(99)}), (V{0, 1, -1}));
}

// Guards against the id scheme: commanders 1 and 2, stubs 3..15 odd and
// 4..16 even, cards from 101/102 by twos, server pool ids taken first.
TEST(CombatObjectIds, CreateAllObjectsGivesTheIds) {
    store_scope s(combat_tables::minimal_local_battle());
    struct Case {
        V pool_ids_camp1;
        int cards_per_camp;
        V camp0_pool;
        V camp1_pool;
    };
    const Case cases[] = {
        {{}, 2, {101, 103}, {102, 104}},
        {{500, 600}, 3, {101, 103, 105}, {500, 600, 102}},
    };
    for (const Case& c : cases) {
        recording_battle b;
        b.init();
        for (int i = 0; i < c.cards_per_camp; ++i) {
            b.add_init_card(0, COMBAT_AREA_POOL, -1, 1001);
            b.add_init_card(1, COMBAT_AREA_POOL, -1, 1001);
        }
        b.get_competitor(1).pool_object_ids = c.pool_ids_camp1;
        ASSERT_TRUE(b.create_all_objects());
        EXPECT_EQ(ids_of(b.obj_stub(0)), (V{3, 5, 7, 9, 11, 13, 15}));
        EXPECT_EQ(ids_of(b.obj_stub(1)), (V{4, 6, 8, 10, 12, 14, 16}));
        EXPECT_EQ(b.cmd(0)->get_id(), OBJ_ID_CMD_ATTACKER);
        EXPECT_EQ(b.cmd(1)->get_id(), OBJ_ID_CMD_DEFENDER);
        EXPECT_EQ(ids_of(b.obj_pool(0)), c.camp0_pool);
        EXPECT_EQ(ids_of(b.obj_pool(1)), c.camp1_pool);
        for (object* o : b.obj_pool(1)) EXPECT_EQ(b.find_object(o->get_id()), o);
    }
}

// Guards against the other id rules and the set-up of field cards: quiet
// placement (no move hooks), hand and graveyard lists, the commander taking
// the competitor's values and a failed card creation stopping the set-up.
TEST(CombatObjectIds, CreateAllObjectsPlacesEveryArea) {
    store_scope s(combat_tables::minimal_local_battle());
    recording_battle b;
    b.init();
    EXPECT_EQ(b.gen_object_id(2, OBJECT_TYPE_STUB), 0);
    EXPECT_EQ(b.gen_object_id(-1, OBJECT_TYPE_STUB), 0);
    EXPECT_EQ(b.gen_object_id(0, 7), 0);
    b.add_init_card(0, COMBAT_AREA_HAND, -1, 1001);
    b.add_init_card(0, COMBAT_AREA_GRAVEYARD, -1, 1001);
    b.add_init_card(1, COMBAT_AREA_FIELD, 2, 1001);
    b.add_init_skill(1, 61, 3);
    b.init_command_hp_and_sp(1, 40, 4);
    b.get_competitor(1).computer = true;
    ASSERT_TRUE(b.create_all_objects());
    EXPECT_EQ(ids_of(b.obj_hand(0)), V{101});
    EXPECT_EQ(ids_of(b.obj_graveyard(0)), V{103});
    object* field_card = b.field_object(1, 2);
    ASSERT_NE(field_card, nullptr);
    EXPECT_EQ(field_card->get_id(), 102);
    EXPECT_TRUE(b.events.empty());                    // quiet: no move event
    EXPECT_TRUE(fixture::queued_entries(b).empty());  // quiet: no born skills
    auto* cmd1 = static_cast<object_cmd*>(b.cmd(1));
    EXPECT_EQ((V{cmd1->get_hp(), cmd1->get_maxhp(), cmd1->get_sp(), cmd1->get_maxsp()}), (V{40, 30, 4, 10}));
    EXPECT_EQ(cmd1->get_cmdskill(0), 61);
    EXPECT_EQ(cmd1->data(OD_CMDSKILLLEVEL0), 3);
    EXPECT_TRUE(cmd1->computer());
    EXPECT_FALSE(static_cast<object_cmd*>(b.cmd(0))->computer());

    recording_battle bad;
    bad.add_init_card(0, COMBAT_AREA_POOL, -1, 999);  // no such card
    EXPECT_FALSE(bad.create_all_objects());
    EXPECT_NE(bad.cmd(1), nullptr);  // what was made stays
}

// Guards against an object created under an id already in use leaving the
// earlier object dangling in its area.
TEST(CombatObjectIds, ReplacingAnIdRemovesTheEarlierObject) {
    store_scope s(combat_tables::minimal_local_battle());
    fixture::recording_server_battle b;
    object_card* first = b.new_object_card(1001, 0, 300);
    ASSERT_NE(first, nullptr);
    b.add(first, 0, COMBAT_AREA_HAND, -1);
    ASSERT_EQ(b.obj_hand(0).size(), 1u);
    object_card* second = b.new_object_card(1001, 1, 300);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(b.find_object(300), second);
    EXPECT_TRUE(b.obj_hand(0).empty());
    EXPECT_EQ(b.new_object_card(999, 0, 0), nullptr);
    EXPECT_EQ(b.new_object_card(1001, 2, 0), nullptr);
    EXPECT_EQ(b.new_object_stub(-1, 0), nullptr);
    EXPECT_EQ(b.objects().size(), 1u);
}

// Guards against the end rules: the first result sticks, damage to the enemy
// commander is taken from the start hp, and the end test's draw and wins.
TEST(CombatEnd, ResultAndDamage) {
    store_scope s(combat_tables::minimal_local_battle());
    struct Case {
        int hp0;
        int hp1;
        int result;
        int damage_by_0;
        int damage_by_1;
    };
    const Case cases[] = {
        {30, -4, COMBAT_RESULT_ATTACKER_WIN, 34, 0},
        {0, 35, COMBAT_RESULT_DEFENDER_WIN, 0, 30},
        {0, 0, COMBAT_RESULT_DRAW, 30, 30},
        {5, 5, COMBAT_RESULT_UNDECIDED, 0, 0},
    };
    for (const Case& c : cases) {
        recording_battle b;
        b.init();
        ASSERT_TRUE(b.create_all_objects());
        b.cmd(0)->set_hp(c.hp0);
        b.cmd(1)->set_hp(c.hp1);
        b.test_end();
        EXPECT_EQ(b.result(), c.result) << c.hp0 << "/" << c.hp1;
        EXPECT_EQ(b.end_damage(0), c.damage_by_0);
        EXPECT_EQ(b.end_damage(1), c.damage_by_1);
    }
    recording_battle b;
    EXPECT_TRUE(b.end(COMBAT_RESULT_DEFENDER_WIN));
    EXPECT_FALSE(b.end(COMBAT_RESULT_ATTACKER_WIN));
    EXPECT_EQ(b.result(), COMBAT_RESULT_DEFENDER_WIN);
    EXPECT_EQ(b.get_winner_camp(), 1);
}

// Guards against `term` leaving objects behind, including one never placed
// in an area, and against an init that leaks its agent when run twice.
TEST(CombatEnd, TermDeletesEveryObject) {
    store_scope s(combat_tables::minimal_local_battle());
    recording_battle b;
    b.init();
    skill_agent* agent = b.agent();
    b.init();
    EXPECT_EQ(b.agent(), agent);
    b.add_init_card(0, COMBAT_AREA_POOL, -1, 1001);
    ASSERT_TRUE(b.create_all_objects());
    b.new_object_card(1001, 0, 0);  // made, never placed
    b.combat::term();
    EXPECT_TRUE(b.objects().empty());
    EXPECT_TRUE(b.obj_pool(0).empty());
    EXPECT_EQ(b.cmd(0), nullptr);
    EXPECT_EQ(b.agent(), nullptr);
    EXPECT_EQ(b.obj_field(0).size(), 7u);
}

// Guards against irreproducible battles: target sets follow object ids, not
// addresses, and the default random source is the C library's lrand48.
TEST(CombatDeterminism, TargetSetsAndRandomSource) {
    store_scope s(combat_tables::minimal_local_battle());
    recording_battle b;
    std::vector<object*> made;
    for (int32_t id : {140, 120, 160, 100}) made.push_back(b.new_object_card(1001, 0, id));
    object_set set(made.begin(), made.end());
    std::vector<int32_t> order;
    for (object* o : set) order.push_back(o->get_id());
    EXPECT_EQ(order, (V{100, 120, 140, 160}));

    srand48(99);
    long expected[3] = {lrand48(), lrand48(), lrand48()};
    srand48(99);
    EXPECT_EQ(random_next(), expected[0]);
    EXPECT_EQ(random_below(7), static_cast<int>(expected[1] % 7));
    scripted_random rolls({29, 30});
    random_source* previous = set_random_source(&rolls);
    EXPECT_EQ((V{random_below(100), random_below(100), random_below(100)}), (V{29, 30, 30}));
    EXPECT_EQ(random_below(0), 0);
    set_random_source(previous);
    EXPECT_EQ(random_next(), expected[2]);
}

}  // namespace
}  // namespace battle

#include "combat/combat_hooks.h"
#include "core/tab/game_table_manager.h"

namespace battle {
namespace {

// Guards against the core's calls: entering without a valid kind makes no
// battle, update and leave drive the instance, and releasing the template
// store ends a running battle before its templates go.
TEST(CombatHooks, GameStateCallsDriveTheInstance) {
    instance_guard guard;
    skill_manager* previous = skill_manager::_instance;
    skill_manager::_instance = nullptr;
    skill_manager_create();
    ASSERT_NE(skill_manager::_instance, nullptr);
    EXPECT_EQ(skill_manager::_instance->card_count(), 0u);  // no tables loaded

    combat::s_type = COMBAT_INVALID;
    EXPECT_FALSE(combat_exists());
    combat_init();
    combat_term();
    EXPECT_EQ(combat::current(), nullptr);

    combat::s_type = COMBAT_PVE;
    EXPECT_TRUE(combat_exists());
    EXPECT_FALSE(combat_is_pvp());
    combat_init();
    ASSERT_NE(combat::current()->agent(), nullptr);
    combat::current()->begin();
    combat_update(1.0f / 38);
    skill_manager_purge();
    EXPECT_EQ(skill_manager::_instance, nullptr);
    EXPECT_EQ(combat::current(), nullptr);
    EXPECT_EQ(combat::s_type, COMBAT_INVALID);
    skill_manager::_instance = previous;
    CGameTableManager::purgeShared();
}

}  // namespace
}  // namespace battle

namespace battle {
namespace {

// Guards against the local-battle set-up drifting from the minimal tables:
// the copy set-up's calls give a battle with its card in the pool, the
// commanders at 30/10 and the round values of configurations 1 and 2.
TEST(CombatSetUp, MinimalLocalBattle) {
    instance_guard guard;
    store_scope s(combat_tables::minimal_local_battle(), true);
    combat::s_type = COMBAT_PVE;
    combat* b = combat::instance();
    ASSERT_NE(b, nullptr);
    b->add_init_card(0, COMBAT_AREA_POOL, -1, 1001);
    b->init_round_config(0, 1);
    b->init_round_config(1, 2);
    b->init_command_hp_and_sp(0, 30, 10);
    b->init_command_hp_and_sp(1, 30, 10);
    ASSERT_TRUE(b->init());
    EXPECT_EQ(b->host_camp(), 0);
    ASSERT_TRUE(b->create_all_objects());
    EXPECT_EQ(ids_of(b->obj_pool(0)), V{101});
    EXPECT_EQ((V{b->cmd(1)->get_hp(), b->cmd(1)->get_sp()}), (V{30, 10}));
    EXPECT_EQ((V{b->get_deploy_num(0, 1), b->get_deal_num(0, 1), b->get_round_card_leadership_limit(0, 1)}),
              (V{1, 1, 10}));
    EXPECT_EQ((V{b->get_deploy_num(0, 2), b->get_deal_num(0, 5)}), (V{0, 0}));
    EXPECT_EQ((V{b->get_deploy_num(1, 1), b->get_round_card_leadership_limit(1, 1)}), (V{0, 0}));
    EXPECT_TRUE(b->begin());  // enters the begin state at once
    EXPECT_EQ(b->current_state_id(), COMBAT_STATE_BEGIN);
}

}  // namespace
// The snapshot fill of a battle is the base behaviour for both kinds.
TEST(CombatBattle, CombatInfoOfBothKindsIsZero) {
    pve local;
    pvp server(1);
    XNetProto::SC_Combat_All_Info snapshot{};
    EXPECT_EQ(local.cs_combat_info(10001, snapshot), 0);
    EXPECT_EQ(server.cs_combat_info(10001, snapshot), 0);
}

}  // namespace battle
