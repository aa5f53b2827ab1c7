// Attribute formulas (expression trees and expr_evaluation) and conditions.
#include <gtest/gtest.h>

#include "combat/condition.h"
#include "combat/expression.h"
#include "combat/object_card.h"
#include "combat/object_cmd.h"
#include "tests/combat/support/combat_fixture.h"

namespace battle {
namespace {

using fixture::combat_tables;
using fixture::recording_battle;
using fixture::store_scope;

struct formula_battle : ::testing::Test {
    formula_battle() : store(tables()) {
        b.init();
        EXPECT_TRUE(b.create_all_objects());
        card = b.new_object_card(1001, 0, 0);
        card->set_quiet(true);
        b.move(card, COMBAT_AREA_FIELD, 1);
        card->set_attack(7);
        card->set_hp(9);
        foe = b.new_object_card(1001, 1, 0);
        foe->set_quiet(true);
        b.move(foe, COMBAT_AREA_FIELD, 1);
        foe->set_attack(4);
        b.add(b.new_object_card(1001, 0, 0), 0, COMBAT_AREA_HAND, -1);
    }
    static combat_tables tables() {
        combat_tables t = combat_tables::minimal_local_battle();
        t.add(TABLE_COUNTCARD, {{1, "cardCountHand"}, {3, "1"}, {4, "-1"}, {5, "-1"}, {6, "-1"}, {7, "-1"}});
        return t;
    }
    store_scope store;
    recording_battle b;
    object_card* card = nullptr;
    object_card* foe = nullptr;
};

// Guards against names matched loosely: case and spaces count.
TEST(CombatFormula, GetterNamesMatchExactly) {
    EXPECT_NE(find_getter("hp"), nullptr);
    EXPECT_NE(find_getter("lostmaxhp"), nullptr);
    EXPECT_EQ(find_getter("HP"), nullptr);
    EXPECT_EQ(find_getter("hp "), nullptr);
    EXPECT_EQ(find_getter(""), nullptr);
}

// Guards against the expression tree rules: right grouping, constants from
// texts with digits, operator runs, peers and unknown names.
TEST_F(formula_battle, ExpressionTreeCases) {
    struct Case {
        const char* text;
        bool built;
        int32_t value;
    };
    const Case cases[] = {
        {"10-2-3", true, 11},  // 10 - (2 - 3)
        {"2*3+4", true, 14},   // 2 * (3 + 4)
        {"2+3*4", true, 14},  {"   ", false, 0},      {"3+-2", false, 0},
        {"2**3", false, 0},   {"-5", true, -5},       {"7-", true, 7},
        {"attack", true, 7},  {"attack*2", true, 14}, {"peer_attack", true, 4},
        {"abc", true, 0},     {"12abc", true, 12},    {"peer_attack2", true, 0},  // a digit makes a constant
        {"hp/0", true, 0},    {"hp/2", true, 4},      {" hp - attack ", true, 2},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        auto e = expression::create(text);
        ASSERT_EQ(e != nullptr, c.built) << c.text;
        if (!e) continue;
        e->set_object(card);
        EXPECT_EQ(e->evaluate(), c.value) << c.text;
    }
    std::string peer = "peer_attack";
    auto e = expression::create(peer);
    e->set_object(b.find_object(b.obj_hand(0)[0]->get_id()));  // not on the field: no peer
    EXPECT_EQ(e->evaluate(), 0);
    e->set_object(nullptr);
    EXPECT_EQ(e->evaluate(), 0);
}

// Guards against the parameter evaluator: precedence, parentheses, the sum
// and difference clamps, the six-digit rounding and name tokens.
TEST_F(formula_battle, ExprEvaluationCases) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"-attack", -7},
        {"attack-3", 0},  // a difference must be negative
        {"3-attack", -4},
        {"2-5+1", 0},    // -3 + 1 is not above 0
        {"hp*1.5", 13},  // 13.5 truncated
        {"hp / 2", 0},   // "hp " is not a name
        {"hp/2", 4},
        {"attack*-1", -7},
        {"1234567*10", 12345700},  // 1.23457e+07 after the six-digit round trip
        {"1234567+1", 1234570},
        {"cardCountHand*3", 3},
        {"cardCountNone+5", 5},
        {"", 0},
        {"((2)", 2},
        {"1/0", 2147483647},
    };
    for (const Case& c : cases) EXPECT_EQ(expr_evaluation(card, c.text), c.value) << c.text;
    EXPECT_EQ(expr_evaluation(nullptr, "attack+2"), 2);
    card->set_hp(7);
    EXPECT_EQ(expr_evaluation(card, "hp*1.5"), 10);
}

// Guards against a malformed formula of a patched table running the stack
// out: very deep texts are refused or read as 0.
TEST_F(formula_battle, DeepFormulasAreRefused) {
    auto chain = [](int ops) {
        std::string t = "1";
        for (int i = 0; i < ops; ++i) t += "+1";
        return t;
    };
    std::string shallow = chain(200);
    auto e = expression::create(shallow);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->evaluate(), 201);
    std::string deep = chain(100000);
    EXPECT_EQ(expression::create(deep), nullptr);
    EXPECT_EQ(condition_compare::create("hp<" + chain(100000)), nullptr);
    EXPECT_EQ(expr_evaluation(card, chain(100000)), 100001);  // flat: no nesting
    EXPECT_EQ(expr_evaluation(card, std::string(100000, '(') + "2"), 0);
    EXPECT_EQ(expr_evaluation(card, std::string(100000, '-') + "2"), 0);
    EXPECT_EQ(expr_evaluation(card, "(((2)))*3"), 6);
}

// Guards against the comparison parser: exact operators, both parts needed,
// and the rule that comparisons hold for every object that is not a card.
TEST_F(formula_battle, ComparisonConditions) {
    struct Case {
        const char* text;
        bool built;
        bool on_card;  // the card: hp 9, attack 7
        bool on_commander;
    };
    const Case cases[] = {
        {"hp < 10", true, true, true},    {"hp<=maxhp", true, true, true},    {"hp > 10", true, false, true},
        {"attack==7", true, true, true},  {"attack!=7", true, false, true},   {"hp>=9", true, true, true},
        {"hp = 10", false, false, false}, {"hp <> 10", false, false, false},  {"hp <", false, false, false},
        {"< 10", false, false, false},    {"hp < 3+-2", false, false, false}, {"  ", false, false, false},
    };
    for (const Case& c : cases) {
        auto cond = condition_compare::create(c.text);
        ASSERT_EQ(cond != nullptr, c.built) << c.text;
        if (!cond) continue;
        EXPECT_EQ(cond->test(card), c.on_card) << c.text;
        EXPECT_EQ(cond->test(b.cmd(0)), c.on_commander) << c.text;
    }
    EXPECT_EQ(condition_expression::create("  "), nullptr);
    auto attack = condition_expression::create("attack");
    ASSERT_NE(attack, nullptr);
    EXPECT_TRUE(attack->test(card));
    card->set_attack(0);
    EXPECT_FALSE(attack->test(card));
    EXPECT_TRUE(attack->test(b.cmd(0)));
    auto compare = condition_expression::create("hp<3");
    ASSERT_NE(compare, nullptr);
    EXPECT_FALSE(compare->test(card));
    auto unparsable = condition_expression::create("3+-2");
    ASSERT_NE(unparsable, nullptr);  // a missing expression always holds
    EXPECT_TRUE(unparsable->test(card));
}

// Guards against the plain predicates and their modes.
TEST_F(formula_battle, PredicateCases) {
    object* cmd = b.cmd(0);
    const int32_t me = card->get_id();
    struct Case {
        const char* name;
        std::shared_ptr<condition> cond;
        bool on_card;
        bool on_foe;
        bool on_cmd;
    };
    const Case cases[] = {
        {"id", std::make_shared<condition_object_id>(me), true, false, false},
        {"type card", std::make_shared<condition_object_type>(OBJECT_TYPE_CARD), true, true, false},
        {"self 0", std::make_shared<condition_self>(0, me), true, true, true},
        {"self 1", std::make_shared<condition_self>(1, me), true, false, false},
        {"self 2", std::make_shared<condition_self>(2, me), false, true, true},
        {"friend", std::make_shared<condition_friend_enemy>(card, 2), true, false, true},
        {"enemy", std::make_shared<condition_friend_enemy>(card, 1), false, true, false},
        {"pos camp 1", std::make_shared<condition_pos>(1, std::vector<int32_t>{1}), false, true, false},
        {"pos camp 5", std::make_shared<condition_pos>(5, std::vector<int32_t>{1, 0}), true, true, true},
        {"front empty", std::make_shared<condition_front_pos_empty>(), false, false, false},
        {"back occupied", std::make_shared<condition_back_pos_notempty>(), false, false, false},
        {"peer empty", std::make_shared<condition_peer_pos_empty>(), false, false, false},
        {"no immune", std::make_shared<condition_no_immune>(), true, true, true},
        {"attr in", std::make_shared<condition_attribute_include>(OD_ATTACK, std::set<int32_t>{7}), true, false, true},
        {"attr out", std::make_shared<condition_attribute_exclude>(OD_ATTACK, std::set<int32_t>{7}), false, true, true},
        {"skill in", std::make_shared<condition_skill_id_include>(std::set<int32_t>{1}), true, true, false},
        {"skill out", std::make_shared<condition_skill_id_exclude>(std::set<int32_t>{1}), false, false, true},
        {"group in", std::make_shared<condition_skill_group_include>(std::set<int32_t>{7}), true, true, false},
        {"group out", std::make_shared<condition_skill_group_exclude>(std::set<int32_t>{1}), true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.cond->test(card), c.on_card) << c.name;
        EXPECT_EQ(c.cond->test(foe), c.on_foe) << c.name;
        EXPECT_EQ(c.cond->test(cmd), c.on_cmd) << c.name;
    }
    // The position predicates, with a back-line card and an empty front.
    object_card* back = b.new_object_card(1001, 0, 0);
    back->set_quiet(true);
    b.move(back, COMBAT_AREA_FIELD, 5);
    EXPECT_TRUE(condition_front_pos_empty().test(back));
    EXPECT_FALSE(condition_peer_pos_empty().test(card));  // the foe stands opposite
    EXPECT_TRUE(condition_peer_pos_empty().test(back));   // enemy position 2 is free
    b.move(back, COMBAT_AREA_FIELD, 4);
    EXPECT_FALSE(condition_front_pos_empty().test(back));
    EXPECT_TRUE(condition_back_pos_notempty().test(card));
    object_card loose(1001);
    ASSERT_TRUE(loose.init());
    EXPECT_TRUE(condition_front_pos_empty().test(&loose));  // no battle
}

}  // namespace
}  // namespace battle
