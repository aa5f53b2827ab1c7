// Target searchers: each target-row column's condition or selector, stubs
// against cards, the taunt stop, and the selectors' ties and draws.
#include <gtest/gtest.h>

#include <climits>

#include "combat/object_cmd.h"
#include "combat/skill.h"
#include "tests/combat/support/combat_fixture.h"

namespace battle {
namespace {

using fixture::cells;
using fixture::combat_tables;
using fixture::store_scope;
using V = std::vector<int32_t>;

V ids_of(const target_set_list& sets) {
    V out;
    for (const skillTargetSet& s : sets)
        for (const object* o : s.targets) out.push_back(o->get_id());
    return out;
}

// Skill 500: friend buff 900 with target row 50, enemy buff 901 with row 51.
combat_tables search_tables(const cells& friend_row, const cells& enemy_row) {
    combat_tables t = combat_tables::minimal_local_battle();
    t.add(TABLE_CARD, {{0, "2001"}, {5, "1"}, {6, "3"}, {7, "7"}, {9, "5"}, {10, "10"}});
    t.add(TABLE_CARD, {{0, "2002"}, {5, "2"}, {6, "4"}, {7, "8"}, {9, "9"}, {10, "10"}});
    t.add(TABLE_SKILL, {{0, "500"}, {4, "900"}, {8, "50"}, {11, "901"}, {15, "51"}, {24, "100"}});
    t.add(TABLE_SKILL, {{0, "501"}, {11, "901|902"}, {15, "51"}, {16, "51"}, {24, "100"}});
    t.add(TABLE_BUFF, {{0, "900"}, {3, "52"}});
    t.add(TABLE_BUFF, {{0, "901"}, {3, "52"}});
    t.add(TABLE_BUFF, {{0, "902"}, {3, "52"}});
    cells f = friend_row, e = enemy_row;
    f[0] = "50";
    e[0] = "51";
    t.add(TABLE_SKILLTARGET, f);
    t.add(TABLE_SKILLTARGET, e);
    return t;
}

// The user (101, card 2001) at position 2 of camp 0 with friends 103 (2002)
// at 1 and 105 (2001) at 5; enemies 102 (2001) at 1, 104 (2002) at 2, 106
// (2001) at 4 and 108 (2002) at 5. Stub ids: 3 + 2 * position, camp 1 one more.
struct search_battle {
    explicit search_battle(const combat_tables& t) : store(t) {
        b.init();
        EXPECT_TRUE(b.create_all_objects());
        user = fixture::place_card(b, 2001, 0, COMBAT_AREA_FIELD, 2);
        fixture::place_card(b, 2002, 0, COMBAT_AREA_FIELD, 1);
        fixture::place_card(b, 2001, 0, COMBAT_AREA_FIELD, 5);
        const int32_t enemies[][2] = {{2001, 1}, {2002, 2}, {2001, 4}, {2002, 5}};
        for (const auto& e : enemies) fixture::place_card(b, e[0], 1, COMBAT_AREA_FIELD, e[1]);
    }
    skill_ptr search(int skill_id = 500, int32_t target = 0) {
        skill_ptr s = skill::create(&b, skill_id, user->get_id(), target);
        skill_searcher searcher(&b, s.get(), user);
        searcher.run();
        return s;
    }
    store_scope store;
    fixture::recording_battle b;
    object* user = nullptr;
};

// Guards against a target-row column giving the wrong condition or selector.
TEST(CombatSearcher, EachColumnGivesItsConditionOrSelector) {
    const cells all_enemies = {{5, "1|2|4|5"}};
    auto with = [&](cells c, int col, const char* v) {
        c[col] = v;
        return c;
    };
    struct Case {
        const char* what;
        cells friend_row;
        cells enemy_row;
        V friends;
        V enemies;
    };
    const Case cases[] = {
        {"enemy positions", {}, {{5, "1|4"}}, {}, {102, 106}},
        {"enemy position 0 is the commander's", {}, {{5, "0"}}, {}, {2}},
        {"enemy direction behind the user", {}, {{6, "2"}}, {}, {108}},
        {"a direction off the field adds nothing", {}, {{6, "1"}}, {}, {}},
        {"peer front and back", {}, {{8, "1"}, {9, "1"}}, {}, {104, 108}},
        {"friend positions with the commander's", {{2, "0|1"}}, {}, {1, 103}, {}},
        {"friend directions above and below", {{3, "3|4"}}, {}, {103}, {}},
        {"the user itself", {{4, "1"}}, {}, {101}, {}},
        {"included and excluded self", {{4, "1"}, {19, "1"}}, {}, {}, {}},
        {"rejectors without acceptors pass nothing", {{13, "1"}}, {}, {}, {}},
        {"allowed races", {}, with(all_enemies, 13, "1"), {}, {102, 106}},
        {"barred races", {}, with(all_enemies, 14, "1"), {}, {104, 108}},
        {"allowed core names", {}, with(all_enemies, 15, "8"), {}, {104, 108}},
        {"barred core names", {}, with(all_enemies, 16, "8"), {}, {102, 106}},
        {"allowed card camps", {}, with(all_enemies, 17, "3"), {}, {102, 106}},
        {"barred card camps", {}, with(all_enemies, 18, "3"), {}, {104, 108}},
        {"target condition", {}, with(all_enemies, 20, "attack>5"), {}, {104, 108}},
        {"lowest attack, tie to the first id", {}, with(all_enemies, 21, "attack"), {}, {102}},
        {"highest attack, tie to the first id", {}, with(all_enemies, 22, "attack"), {}, {104}},
        {"unknown attribute adds no selector", {}, with(all_enemies, 22, "nosuch"), {}, {102, 104, 106, 108}},
        {"random enemy keep draws index 1", {}, with(all_enemies, 12, "1"), {}, {104}},
        {"friend-side random keep on an enemy buff never acts",
         {},
         with(all_enemies, 11, "1"),
         {},
         {102, 104, 106, 108}},
        {"only stubs when the row affects stubs", {}, {{1, "1"}, {5, "2"}}, {}, {8}},
        {"commander fallback without targets", {}, {{7, "1"}}, {}, {2}},
        {"fallback only when nothing was found", {}, {{5, "1"}, {7, "1"}}, {}, {102}},
        {"neighbours of a single target", {}, {{5, "2"}, {10, "1"}}, {}, {102, 104}},
    };
    for (const Case& c : cases) {
        search_battle sb(search_tables(c.friend_row, c.enemy_row));
        fixture::random_scope draws({1});
        skill_ptr s = sb.search();
        EXPECT_EQ(ids_of(s->friend_sets()), c.friends) << c.what;
        EXPECT_EQ(ids_of(s->enemy_sets()), c.enemies) << c.what;
    }
}

// Guards against a taunting card: it draws a single-target enemy skill onto
// itself and stops the walk over its camp's remaining field objects, while a
// skill with two enemy buffs is not drawn.
TEST(CombatSearcher, TauntDrawsSingleTargetSkillsAndStopsTheWalk) {
    search_battle sb(search_tables({}, {{5, "4|5"}}));
    object* taunter = sb.b.field_object(1, 1);
    object* second = sb.b.field_object(1, 2);
    taunter->taunt(true);
    second->taunt(true);
    skill_ptr s = sb.search();
    EXPECT_TRUE(s->taunted());
    EXPECT_EQ(ids_of(s->enemy_sets()), (V{102}));
    EXPECT_FALSE(s->clear_target_enemy());  // a taunted skill keeps its target

    skill_ptr two = sb.search(501);
    EXPECT_FALSE(two->taunted());
    EXPECT_EQ(ids_of(two->enemy_sets()), (V{106, 108, 106, 108}));

    // The enemy commander comes before the field cards: a taunting
    // commander takes the skill before any card is offered.
    taunter->taunt(false);
    second->taunt(false);
    sb.b.cmd(1)->taunt(true);
    EXPECT_EQ(ids_of(sb.search()->enemy_sets()), (V{2}));
}

// Guards against the main target, an earlier search's target and the
// user's current skill.
TEST(CombatSearcher, MainTargetEarlierTargetsAndCurrentSkill) {
    search_battle sb(search_tables({}, {}));
    // A hand card stands in no walked area: only the main target reaches it.
    object* hand = fixture::place_card(sb.b, 2001, 0, COMBAT_AREA_HAND);
    skill_ptr s = sb.search(500, hand->get_id());
    EXPECT_EQ(ids_of(s->friend_sets()), (V{hand->get_id()}));
    EXPECT_EQ(sb.user->current_skill(), nullptr);

    skill_searcher again(&sb.b, s.get(), sb.user);
    object* other = sb.b.field_object(0, 1);
    EXPECT_TRUE(again.search_target(hand));    // added by the earlier search
    EXPECT_FALSE(again.search_target(other));  // no entry accepts it
    EXPECT_FALSE(again.search_target(other, 900));
    EXPECT_FALSE(again.search_target(hand, 777));  // no entry of that buff

    skill_ptr missing = skill::create(&sb.b, 4242, sb.user->get_id(), 0);
    skill_searcher none(&sb.b, missing.get(), sb.user);
    EXPECT_FALSE(none.init());
    EXPECT_FALSE(none.run());
    EXPECT_EQ(sb.user->current_skill(), nullptr);
}

// Guards against the selectors' edge cases.
TEST(CombatSearcher, Selectors) {
    search_battle sb(search_tables({}, {}));
    object_set set;
    for (int p : {1, 2, 4, 5}) set.insert(sb.b.field_object(1, p));
    auto ids = [](const object_set& s) {
        V out;
        for (const object* o : s) out.push_back(o->get_id());
        return out;
    };
    for (object* o : set) o->set_attack(INT32_MIN);
    object_set lowest = set;
    selector_max(find_getter("attack")).run(lowest, true);
    EXPECT_EQ(ids(lowest), (V{102}));
    object_set highest = set;
    for (object* o : set) o->set_attack(INT32_MAX);
    selector_min(find_getter("attack")).run(highest, false);
    EXPECT_EQ(ids(highest), (V{102}));
    object_set by_expr = set;
    selector_expr_max(nullptr).run(by_expr, true);
    EXPECT_EQ(ids(by_expr), (V{102}));

    object_set kept = set;
    selector_random(1, false, 4).run(kept, true);
    EXPECT_EQ(ids(kept), (V{102, 104, 106, 108}));  // count not below the size
    selector_random(0, false, 1).run(kept, true);
    EXPECT_EQ(kept.size(), 4u);  // a friend-side selector on an enemy set
    fixture::random_scope draws({3, 0});
    selector_random(0, true, 2).run(kept, true);
    // Draw 3 takes 108 and moves it into place 3; draw 0 then takes 102.
    EXPECT_EQ(ids(kept), (V{102, 108}));
    object_set empty;
    selector_max(find_getter("attack")).run(empty, false);
    EXPECT_TRUE(empty.empty());
}

}  // namespace
}  // namespace battle
