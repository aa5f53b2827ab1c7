// The computer's choices: the seeded source's draws, each placement method
// of the deploy searcher, its rows, and the computer target searcher.
#include <gtest/gtest.h>

#include <cstdlib>

#include "combat/computer_searcher.h"
#include "combat/object_cmd.h"
#include "combat/skill.h"
#include "tests/combat/support/combat_fixture.h"

namespace battle {
namespace {

using fixture::combat_tables;
using fixture::place_card;
using fixture::store_scope;

// Guards against a draw sequence that differs from the C library's for the
// same seed (a recorded battle would then replay differently elsewhere).
TEST(CombatSeededRandom, DrawsAsTheLibraryGeneratorSeededTheSameWay) {
    for (long seed : {0L, 1L, 42L, -5L, 123456789L, 0x7FFFFFFFL}) {
        srand48(seed);
        seeded_random r(seed);
        for (int i = 0; i < 200; ++i) ASSERT_EQ(r.next(), lrand48()) << "seed " << seed << " draw " << i;
    }
    seeded_random a(9);
    random_source* previous = set_random_source(&a);
    seeded_random b(9);
    EXPECT_EQ(random_next(), b.next());
    EXPECT_EQ(random_below(10), static_cast<int>(b.next() % 10));
    set_random_source(previous);
}

combat_tables deploy_tables() {
    combat_tables t = combat_tables::minimal_local_battle();
    // 5: enemy select with row 1, deploy behind (col 9 = 2); 6: friend select
    // on the back line; 7: friend select with a bad line; 8: no method.
    t.add(TABLE_AIDEPLOY, {{0, "5"}, {8, "1"}, {9, "2"}});
    t.add(TABLE_AIDEPLOY, {{0, "6"}, {10, "1"}, {11, "2"}});
    t.add(TABLE_AIDEPLOY, {{0, "7"}, {10, "1"}, {11, "3"}});
    t.add(TABLE_AIDEPLOY, {{0, "8"}});
    t.add(TABLE_AIDEPLOY, {{0, "9"}, {2, "1"}});
    // Target-select row 1: empty positions match, cards never (no formula).
    t.add(TABLE_TARGETSELECT, {{0, "1"}, {10, "1"}});
    return t;
}

struct deploy_bed {
    explicit deploy_bed(const std::vector<int>& own, const std::vector<int>& enemy = {}) : store(deploy_tables()) {
        b.init();
        b.create_all_objects();
        card = place_card(b, 1001, 0, COMBAT_AREA_HAND);
        for (int p : own) place_card(b, 1001, 0, COMBAT_AREA_FIELD, p);
        for (int p : enemy) place_card(b, 1001, 1, COMBAT_AREA_FIELD, p);
    }
    store_scope store;
    pve b;
    object_card* card = nullptr;
};

using method = bool (deploy_searcher::*)(uint8_t&) const;

// Guards each placement method's order and its refusals.
TEST(CombatDeploySearcher, PlacementMethods) {
    struct row {
        const char* name;
        method m;
        std::vector<int> occupied;
        int want;  // -1: fails
    } cases[] = {
        {"free: first free of 1-6", &deploy_searcher::deploy_to_free_pos, {1, 2}, 3},
        {"free: all taken", &deploy_searcher::deploy_to_free_pos, {1, 2, 3, 4, 5, 6}, -1},
        {"front topmost", &deploy_searcher::front_topmost_free_pos, {1}, 2},
        {"front topmost, front full", &deploy_searcher::front_topmost_free_pos, {1, 2, 3}, -1},
        {"front bottommost", &deploy_searcher::front_bottommost_free_pos, {3}, 2},
        {"back topmost behind 1 and 2, 5 taken", &deploy_searcher::back_topmost_free_pos, {1, 2, 5}, 4},
        {"back topmost behind 3 only", &deploy_searcher::back_topmost_free_pos, {3}, 6},
        {"back topmost, no front card", &deploy_searcher::back_topmost_free_pos, {}, -1},
        {"back bottommost", &deploy_searcher::back_bottommost_free_pos, {1, 2}, 5},
        {"free column front", &deploy_searcher::free_column_placement_front, {4}, 2},
        {"free column front, back line full", &deploy_searcher::free_column_placement_front, {4, 5, 6}, -1},
        {"front of occupied back", &deploy_searcher::front_of_pos_back_occupied, {5}, 2},
        {"front of occupied back, none", &deploy_searcher::front_of_pos_back_occupied, {}, -1},
    };
    for (const row& c : cases) {
        deploy_bed bed(c.occupied);
        deploy_searcher s(&bed.b, bed.card, 0);
        uint8_t pos = deploy_searcher::kNone;
        bool ok = (s.*c.m)(pos);
        EXPECT_EQ(ok, c.want >= 0) << c.name;
        EXPECT_EQ(static_cast<int>(pos), c.want >= 0 ? c.want : deploy_searcher::kNone) << c.name;
    }
}

TEST(CombatDeploySearcher, DestinationAndListPositions) {
    struct row {
        std::vector<int> occupied;
        int dest;
        int want;
    } cases[] = {
        {{}, 2, 2}, {{2}, 2, -1}, {{}, 4, -1}, {{1}, 4, 4}, {{1, 4}, 4, -1}, {{}, 0, -1}, {{}, 7, -1},
    };
    for (const row& c : cases) {
        deploy_bed bed(c.occupied);
        deploy_searcher s(&bed.b, bed.card, 0);
        uint8_t pos = deploy_searcher::kNone;
        EXPECT_EQ(s.deploy_to_dest_pos(c.dest, pos), c.want >= 0) << c.dest;
        EXPECT_EQ(static_cast<int>(pos), c.want >= 0 ? c.want : deploy_searcher::kNone) << c.dest;
    }
    deploy_bed bed({5});
    deploy_searcher s(&bed.b, bed.card, 0);
    uint8_t pos = deploy_searcher::kNone;
    EXPECT_TRUE(s.deploy_to_list_pos({5, 2, 1}, pos));
    EXPECT_EQ(pos, 2);
}

int run_with_hint(deploy_bed& bed, int32_t hint, bool* ok = nullptr) {
    deploy_searcher s(&bed.b, bed.card, hint);
    bool r = s.run();
    if (ok) *ok = r;
    return s.position() == deploy_searcher::kNone ? -1 : s.position();
}

// Guards the select methods' standing-object rule and the row loop.
TEST(CombatDeploySearcher, RowsSelectMethods) {
    {
        // The first matching enemy stands in row 2 (row 1 holds a card, which
        // matches nothing): behind own position 2 when that is taken.
        deploy_bed bed({2}, {1});
        EXPECT_EQ(run_with_hint(bed, 5), 5);
    }
    {
        // Own position 2 free: behind it is refused; the card's own row 1
        // (any free) then places it at 1.
        deploy_bed bed({}, {1});
        EXPECT_EQ(run_with_hint(bed, 5), 1);
    }
    {
        // Friend select on the back line: empty 4 matches, but 1 is free.
        deploy_bed bed({});
        EXPECT_EQ(run_with_hint(bed, 6), 1);  // falls through to row 1
        deploy_bed behind({1});
        EXPECT_EQ(run_with_hint(behind, 6), 4);
    }
    {
        // A bad line value fails at the first match; row 1 follows.
        deploy_bed bed({1});
        EXPECT_EQ(run_with_hint(bed, 7), 2);
    }
    {
        // A row naming no method ends the run: success without a position.
        deploy_bed bed({});
        bool ok = false;
        EXPECT_EQ(run_with_hint(bed, 8, &ok), -1);
        EXPECT_TRUE(ok);
    }
    {
        // A missing row stops the iteration even though the card's row exists.
        deploy_bed bed({});
        bool ok = true;
        EXPECT_EQ(run_with_hint(bed, 999, &ok), -1);
        EXPECT_FALSE(ok);
    }
    {
        // The hint first, then the card's rows.
        deploy_bed bed({});
        EXPECT_EQ(run_with_hint(bed, 9), 1);
    }
}

TEST(CombatDeploySearcher, CardWithoutTemplateHasNoRows) {
    deploy_bed bed({});
    bed.card->set(OD_ORIGINALCARDID, 4242);
    deploy_searcher s(&bed.b, bed.card, 0);
    EXPECT_FALSE(s.run());
    EXPECT_EQ(s.position(), deploy_searcher::kNone);
}

// ---- computer targets ----

combat_tables target_tables() {
    combat_tables t = combat_tables::minimal_local_battle();
    // Skill 500: hits every enemy field object; aitarget rows 11 (keep one at
    // random), 12 (commanders only), 13 (nothing passes).
    t.add(TABLE_SKILL, {{0, "500"}, {1, "Volley"}, {11, "1"}, {15, "4"}, {24, "100"}, {30, "11"}});
    t.add(TABLE_SKILL, {{0, "501"}, {1, "Volley"}, {11, "1"}, {15, "4"}, {24, "100"}});
    t.add(TABLE_SKILLTARGET, {{0, "4"}, {7, "1"}, {14, "1"}});
    t.add(TABLE_AITARGET, {{0, "11"}, {13, "1"}});
    t.add(TABLE_AITARGET, {{0, "12"}, {2, "2"}});
    t.add(TABLE_AITARGET, {{0, "13"}, {1, "2"}});
    return t;
}

struct target_bed {
    target_bed() : store(target_tables()) {
        b.init();
        b.create_all_objects();
        for (int p : {1, 2, 3}) place_card(b, 1001, 0, COMBAT_AREA_FIELD, p);
        user = static_cast<object_cmd*>(b.cmd(1));
        user->set_computer(true);
    }
    skill_ptr make(int32_t skill_id) {
        skill_ptr s = skill::create(&b, skill_id, user->get_id(), 0);
        for (int p : {1, 2, 3}) s->add_target(b.field_object(0, p), 1);
        s->add_target(b.cmd(0), 1);
        return s;
    }
    store_scope store;
    pve b;
    object_cmd* user = nullptr;
};

std::size_t target_count(const skill& s) {
    object_set all;
    s.get_target(all);
    return all.size();
}

TEST(CombatComputerSearcher, RowsNarrowTheSearchersTargets) {
    target_bed bed;
    {
        // No rows and no hint: the skill searcher's targets stand.
        skill_ptr s = bed.make(501);
        computer_searcher c(&bed.b, s.get(), bed.user, 0);
        EXPECT_TRUE(c.run());
        EXPECT_EQ(target_count(*s), 4u);
    }
    {
        // A random keep of one leaves one target, drawn through the source.
        fixture::random_scope rolls({2});
        skill_ptr s = bed.make(500);
        computer_searcher c(&bed.b, s.get(), bed.user, 0);
        EXPECT_TRUE(c.run());
        EXPECT_EQ(target_count(*s), 1u);
        EXPECT_EQ(bed.user->current_skill(), nullptr);  // cleared when the run ends
    }
    {
        // The hint first: commanders only.
        skill_ptr s = bed.make(500);
        computer_searcher c(&bed.b, s.get(), bed.user, 12);
        EXPECT_TRUE(c.run());
        object_set all;
        s->get_target(all);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ((*all.begin())->get_id(), OBJ_ID_CMD_ATTACKER);
    }
    {
        // A row refusing everything leaves the skill without targets, then
        // the next row (11) is tried.
        fixture::random_scope rolls({0});
        skill_ptr s = bed.make(500);
        computer_searcher c(&bed.b, s.get(), bed.user, 13);
        EXPECT_TRUE(c.run());
        EXPECT_EQ(target_count(*s), 1u);
    }
}

TEST(CombatComputerSearcher, StubsAreJudgedByTheirFieldObject) {
    target_bed bed;
    skill_ptr s = skill::create(&bed.b, 500, bed.user->get_id(), 0);
    object* stub_taken = bed.b.stub_object(0, 1);
    object* stub_empty = bed.b.stub_object(0, 5);
    s->add_target(stub_taken, 1);
    s->add_target(stub_empty, 1);
    computer_searcher c(&bed.b, s.get(), bed.user, 0);
    fixture::random_scope rolls({0});
    EXPECT_TRUE(c.run());
    EXPECT_TRUE(s->has_target(stub_taken));
    EXPECT_FALSE(s->has_target(stub_empty));
}

TEST(CombatComputerSearcher, SkillChoiceKeepsFirstTargetsOnlyForTheComputer) {
    target_bed bed;
    skill_ptr s = bed.make(501);
    EXPECT_TRUE(s->search_ai_target());
    EXPECT_EQ(target_count(*s), 4u);  // 7 kept at most
    bed.user->set_computer(false);
    skill_ptr human = bed.make(501);
    EXPECT_FALSE(human->search_ai_target());
    EXPECT_EQ(target_count(*human), 4u);
}

}  // namespace
}  // namespace battle
