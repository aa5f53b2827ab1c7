// The server-side checks of a player's operation and their result codes.
#include <gtest/gtest.h>

#include "combat/object_card.h"
#include "combat/object_cmd.h"
#include "tests/combat/support/combat_fixture.h"

namespace battle {
namespace {

using fixture::combat_tables;
using fixture::store_scope;

struct checking_battle : pve {
    bool deploy_card(int camp, int32_t card_id, int pos) override {
        deployed.push_back({camp, card_id, pos});
        return cmd(camp)->deploy_card(card_id, pos);
    }
    bool cancel_deploy_card(int camp, int pos) override { return cmd(camp)->cancel_deploy_card(pos); }
    void operation_done(int camp) override { cmd(camp)->operation_done(); }
    void skill_camp_end(int camp) override { ended.push_back(camp); }
    void on_surrender(int camp) override { surrendered.push_back(camp); }
    std::vector<std::vector<int32_t>> deployed;
    std::vector<int> ended;
    std::vector<int> surrendered;
};

struct validator_battle : ::testing::Test {
    validator_battle() : store(tables()) {
        b.init();
        b.get_competitor(0).player_id = 1000;
        b.get_competitor(1).player_id = 2000;
        b.add_init_skill(0, 801, 1);
        EXPECT_TRUE(b.create_all_objects());
        b.init_round_config(0, 1);
        b.set_round(1);
        hand_card = b.new_object_card(1001, 0, 0);
        b.add(hand_card, 0, COMBAT_AREA_HAND, -1);
    }
    static combat_tables tables() {
        combat_tables t = combat_tables::minimal_local_battle();
        t.add(TABLE_SKILL, {{0, "801"}, {2, "1"}});
        t.add(TABLE_CARD, {{0, "1003"}, {9, "1"}, {10, "1"}, {11, "1|2|3"}, {23, "1"}});
        return t;
    }
    store_scope store;
    checking_battle b;
    object_card* hand_card = nullptr;
};

// Guards against the order of the checks and their codes for deployment and
// the end of an operation.
TEST_F(validator_battle, DeployAndOperationCodes) {
    b.set_current_state(COMBAT_STATE_ROUND_DEPLOY, 2);
    static_cast<object_cmd*>(b.cmd(0))->set_deploynum(1);
    const int32_t card = hand_card->get_id();
    struct Case {
        int64_t player;
        int32_t round;
        int state;
        int pos;
        int expected;
    };
    const Case cases[] = {
        {3000, 1, 5, 1, 33},                      // not a player
        {1000, 2, 5, 1, 29},                      // other round
        {1000, 1, 4, 1, 3},                       // not a deploy state
        {1000, 1, 7, 1, 30},                      // not the current state
        {1000, 1, 5, 5, 1},                       // the commander's test fails (nothing in front)
        {1000, 1, 5, 1, 0},  {1000, 1, 5, 2, 1},  // already deployed this round
    };
    for (const Case& c : cases)
        EXPECT_EQ(b.cs_deploy_card(c.player, c.round, c.state, card, c.pos), c.expected) << c.pos;
    ASSERT_EQ(b.deployed.size(), 1u);
    EXPECT_EQ(b.get_deployed_pos(card), 1);
    EXPECT_EQ(b.cs_cancel_deploy_card(1000, 1, 5, 2), 1);
    EXPECT_EQ(b.cs_redeploy_card(1000, 1, 5, card, 1, 3), 0);
    EXPECT_EQ(b.get_deployed_pos(card), 3);
    EXPECT_EQ(b.cs_cancel_deploy_card(1000, 1, 5, 3), 0);

    EXPECT_EQ(b.cs_operation_done(1000, 1, 4), 3);
    EXPECT_EQ(b.cs_operation_done(1000, 2, 5), 29);
    EXPECT_EQ(b.cs_operation_done(1000, 1, 5), 0);
    EXPECT_EQ(b.cs_operation_done(1000, 1, 5), 32);
    EXPECT_EQ(b.cs_operation_done(2000, 1, 7), 30);
}

// Guards against the skill-select checks, the skill-end sub-phase check
// and surrender deciding the battle once.
TEST_F(validator_battle, SkillSelectSkillEndAndSurrender) {
    b.set_current_state(COMBAT_STATE_ROUND_DEPLOY, 2);
    EXPECT_EQ(b.cs_select_skill(1000, 1, 801), 30);
    b.set_current_state(COMBAT_STATE_ROUND_SKILL_SELECT, 2);
    EXPECT_EQ(b.cs_select_skill(1000, 0, 801), 29);
    EXPECT_EQ(b.cs_select_skill(2000, 1, 801), 1);  // camp 1 holds no such skill
    EXPECT_EQ(b.cs_select_skill(1000, 1, 801), 0);
    EXPECT_EQ(b.cs_add_skill_target(1000, 1, 0, 7), 0);
    EXPECT_EQ(b.cs_clear_skill_target(1000, 1, 0), 0);
    EXPECT_EQ(b.cs_cancel_skill(1000, 1), 0);
    EXPECT_EQ(b.cs_add_skill_target(1000, 1, 0, 7), 1);  // nothing selected

    EXPECT_EQ(b.cs_skill_end(1000, 1, 6, 2), 30);
    EXPECT_EQ(b.cs_skill_end(1000, 1, 7, 1), 31);
    EXPECT_EQ(b.cs_skill_end(2000, 1, 7, 2), 0);
    EXPECT_EQ(b.ended, std::vector<int>{1});

    EXPECT_EQ(b.cs_surrender(3000), 33);
    EXPECT_EQ(b.cs_surrender(1000), 0);
    EXPECT_EQ(b.result(), COMBAT_RESULT_DEFENDER_WIN);
    EXPECT_EQ(b.cs_surrender(2000), 0);
    EXPECT_EQ(b.result(), COMBAT_RESULT_DEFENDER_WIN);
    EXPECT_EQ(b.surrendered, std::vector<int>{0});
}

// Guards against a blink request moving a card it may not move: only the
// player's own blinking card changes, and its old back stub is cleared.
TEST_F(validator_battle, BlinkRequests) {
    b.set_current_state(COMBAT_STATE_ROUND_DEPLOY, 2);
    object_card* blinker = b.new_object_card(1003, 0, 0);
    blinker->set_quiet(true);
    b.move(blinker, COMBAT_AREA_FIELD, 1);
    object_card* foe = b.new_object_card(1003, 1, 0);
    foe->set_quiet(true);
    b.move(foe, COMBAT_AREA_FIELD, 1);
    b.stub_object(0, 4)->set_deploycard(555);
    EXPECT_EQ(b.cs_blink_card(1000, 1, 5, 9999, 2), 3);
    EXPECT_EQ(b.cs_blink_card(1000, 1, 7, blinker->get_id(), 2), 30);
    EXPECT_EQ(b.cs_blink_card(1000, 1, 5, foe->get_id(), 2), 0);
    EXPECT_EQ(foe->data(OD_BLINKPOS), -1);
    EXPECT_EQ(b.cs_blink_card(1000, 1, 5, blinker->get_id(), 2), 0);
    EXPECT_EQ(blinker->data(OD_BLINKPOS), 2);
    EXPECT_EQ(b.stub_object(0, 4)->get_deploycard(), 0);
}

}  // namespace
}  // namespace battle
