// The local battle's flow: record and wait, the group walk, the event
// handling with the commander-kill stop, the player's and the computer's
// operations, and the jump to the end state.
#include <gtest/gtest.h>

#include "combat/object_cmd.h"
#include "core/base/game_event_table.h"
#include "tests/combat/support/combat_fixture.h"

namespace battle {
namespace {

using fixture::combat_tables;
using fixture::event_sink;
using fixture::place_card;
using fixture::player_scope;
using fixture::store_scope;

using stage_list = std::vector<std::pair<int, int>>;

// Adds three cards, a deploy row and two commander skills to the minimal tables. Apart from id and
// name, cards 3001 and 3003 differ in column 24 alone (1 against 5), which makes 3003 the stronger
// choice in the deployment tests. Card 3004 has 9 there but 50 in column 8, so a choice by
// strength that ignored the limit would take it.
combat_tables flow_tables() {
    combat_tables t = combat_tables::minimal_local_battle();
    t.add(TABLE_CARD,
          {{0, "3001"}, {1, "Scout"}, {8, "1"}, {9, "1"}, {10, "10"}, {11, "1|2|3"}, {18, "1"}, {24, "1"}, {26, "1"}});
    t.add(TABLE_CARD,
          {{0, "3003"}, {1, "Knight"}, {8, "1"}, {9, "1"}, {10, "10"}, {11, "1|2|3"}, {18, "1"}, {24, "5"}, {26, "1"}});
    t.add(TABLE_CARD,
          {{0, "3004"}, {1, "Giant"}, {8, "50"}, {9, "1"}, {10, "10"}, {11, "1|2|3"}, {18, "1"}, {24, "9"}, {26, "1"}});
    t.add(TABLE_AIDEPLOY, {{0, "2"}, {3, "1"}});  // front bottommost
    t.add(TABLE_SKILL, {{0, "801"}, {1, "Rally"}, {2, "1"}});
    t.add(TABLE_SKILL, {{0, "802"}, {1, "Storm"}, {2, "1"}});
    return t;
}

// The minimal battle of the fixture tables, begun: both commanders, card
// 101 in the player's pool.
struct local_bed {
    // The cards, round configuration, commander values and skills are handed over before init(),
    // and begin() comes last. With start false the battle is set up but not begun.
    explicit local_bed(bool start = true) : store(flow_tables()) {
        b.add_init_card(0, COMBAT_AREA_POOL, -1, 1001);
        b.init_round_config(0, 1);
        b.init_round_config(1, 1);
        b.init_command_hp_and_sp(0, 30, 10);
        b.init_command_hp_and_sp(1, 30, 10);
        // The order matters: 801 is camp 1's first skill and 802 its second, and the round plan
        // picks a skill by this position.
        b.add_init_skill(1, 801, 1);
        b.add_init_skill(1, 802, 1);
        b.init();
        if (start) b.begin();
    }
    // SkillEnd, then one frame; the stages that frame queued.
    stage_list step() {
        b.skill_end();
        b.update(1.0f / 38.0f);
        // Reading the stages also takes them out of the sink, so each call returns what was queued
        // since the last one.
        return sink.stages();
    }
    // The table store is declared before the battle, so the tables are in place when the battle is
    // built and, as members are destroyed in reverse order, are still there when it goes.
    store_scope store;
    player_scope player;
    event_sink sink;
    pve b;
};

// Each stage is a pair of state and sub-phase. State 1 runs through sub-phases 1, 2 and 3, one per
// step, and the next step enters state 2 at sub-phase 1.
TEST(CombatLocalFlow, BeginEntersStateOneAndEachSkillEndStepsOnce) {
    local_bed bed;
    EXPECT_EQ(bed.sink.stages(), (stage_list{{1, 1}}));
    EXPECT_EQ(bed.b.current_state_id(), COMBAT_STATE_BEGIN);
    EXPECT_EQ(bed.b.sub_phase(), 1);
    EXPECT_EQ(bed.b.agent()->status(), skill_agent::STATUS_RUNNING);
    // The host competitor comes from the player values, the enemy is the computer.
    EXPECT_EQ(bed.b.get_competitor(0).player_id, 7001);
    EXPECT_EQ(bed.b.get_competitor(0).name, "tester");
    EXPECT_EQ(bed.b.get_competitor(0).level, 12);
    EXPECT_EQ(bed.b.get_competitor(0).value2, 5);
    EXPECT_EQ(bed.b.get_competitor(1).player_id, -1);
    EXPECT_TRUE(bed.b.get_competitor(1).computer);
    // Without SkillEnd, frames change nothing.
    for (int i = 0; i < 50; ++i) bed.b.update(0.1f);
    // The fifty frames add up to 5 units of time, so no timer moves state 1 on within that span;
    // the flow waits for skill_end().
    EXPECT_TRUE(bed.sink.stages().empty());
    EXPECT_EQ(bed.step(), (stage_list{{1, 2}}));
    EXPECT_EQ(bed.step(), (stage_list{{1, 3}}));
    // The round is still 0 when state 1 reaches its last sub-phase; entering state 2 raises it to
    // 1.
    EXPECT_EQ(bed.b.round(), 0);
    EXPECT_EQ(bed.step(), (stage_list{{2, 1}}));
    EXPECT_EQ(bed.b.round(), 1);
}

// Steps the battle until it stands at the given state and sub-phase. The position is checked
// before stepping, so a battle already there is not moved.
void run_to(local_bed& bed, int state, int phase) {
    for (int guard = 0; guard < 200; ++guard) {
        if (bed.b.current_state_id() == state && bed.b.sub_phase() == phase) return;
        bed.step();
    }
    // The bound of 200 steps turns an unreachable target into a failure instead of an endless
    // loop. FAIL leaves this helper alone; the calling test goes on.
    FAIL() << "never reached " << state << "," << phase;
}

TEST(CombatLocalFlow, OperationDoneWaitsForTheOtherCampUnlessFrozen) {
    {
        local_bed bed;
        run_to(bed, COMBAT_STATE_ROUND_DEPLOY, 2);
        bed.b.operation_done(0);
        EXPECT_TRUE(bed.b.cmd(0)->is_operation_done());
        EXPECT_FALSE(bed.b.cmd(1)->is_operation_done());
        // A camp that is done has no deployments left to spend.
        EXPECT_EQ(bed.b.cmd(0)->get_deploynum(), 0);
        EXPECT_EQ(bed.b.agent()->status(), skill_agent::STATUS_RUNNING);
        bed.b.operation_done(0);  // once only
        bed.b.operation_done(1);
        // The agent finishes once both camps are done. The repeated call for camp 0 did not stand
        // in for camp 1.
        EXPECT_EQ(bed.b.agent()->status(), skill_agent::STATUS_FINISHED);
    }
    {
        local_bed bed;
        // The states are given as a bit mask: the deploy state is 5, so the mask is 1 << 5 = 32.
        // The freeze is set in state 1 and must still hold when the deploy state is reached.
        bed.b.freeze(1, 1, 1 << COMBAT_STATE_ROUND_DEPLOY);
        run_to(bed, COMBAT_STATE_ROUND_DEPLOY, 2);
        bed.b.operation_done(0);
        // The frozen camp counts as done without a call of its own, so camp 0 alone can finish the
        // phase.
        EXPECT_TRUE(bed.b.cmd(1)->is_operation_done());
        EXPECT_EQ(bed.b.agent()->status(), skill_agent::STATUS_FINISHED);
    }
    {
        local_bed bed;
        run_to(bed, COMBAT_STATE_ROUND_FIGHT, 2);
        bed.b.operation_done(0);  // not an operation state
        EXPECT_FALSE(bed.b.cmd(0)->is_operation_done());
    }
}

// Counts what the handling reaches.
struct counting_battle : pve {
    using pve::handle_event;
    // Notes the kind before passing the event on, so the event that stops a batch is listed too.
    // Declaring this overload would hide the inherited handle_event() without arguments, which is
    // why the using declaration above is needed.
    int handle_event(const skill_event& e) override {
        handled.push_back(e.kind);
        return pve::handle_event(e);
    }
    void move_to_grave() override {
        ++graves;
        pve::move_to_grave();
    }
    std::vector<int> handled;
    int graves = 0;
};

TEST(CombatLocalFlow, CommanderKillStopsTheBatchsEvents) {
    store_scope store(flow_tables());
    counting_battle b;
    b.init();
    // This battle is not begun, so its objects are created by hand before a card is placed and a
    // commander is named as target.
    b.create_all_objects();
    object_card* card = place_card(b, 1001, 1, COMBAT_AREA_FIELD, 2);
    skill_event move;
    move.kind = SKILL_EVENT_MOVE;
    skill_event kill_cmd;
    kill_cmd.kind = SKILL_EVENT_KILL;
    kill_cmd.target_id = OBJ_ID_CMD_DEFENDER;
    b.push_event(move);
    b.push_event(kill_cmd);
    // Must never be handled: the commander's kill stands before it in the batch, so two of the
    // three events get through.
    b.push_event(move);
    b.handle_event();
    EXPECT_EQ(b.handled, (std::vector<int>{SKILL_EVENT_MOVE, SKILL_EVENT_KILL}));
    // After a commander's kill the graveyard step is skipped; the card's kill further down does
    // reach it, once.
    EXPECT_EQ(b.graves, 0);
    // The dropped move does not come back with the next batch.
    b.handled.clear();
    skill_event kill_card;
    kill_card.kind = SKILL_EVENT_KILL;
    kill_card.target_id = card->get_id();
    // Kills are counted under the card id, not the object id, so this is the key looked up in the
    // statistics.
    kill_card.card_id = 1001;
    b.push_event(kill_card);
    b.handle_event();
    EXPECT_EQ(b.handled, (std::vector<int>{SKILL_EVENT_KILL}));
    EXPECT_EQ(b.graves, 1);
    // A card's kill counts for the enemy of its camp.
    EXPECT_EQ(b.statistics(0).kills.at(1001), 1);
    EXPECT_TRUE(b.statistics(1).kills.empty());
}

TEST(CombatLocalFlow, ComputerDeploymentFollowsThePlan) {
    local_bed bed;
    run_to(bed, COMBAT_STATE_ROUND_DEPLOY, 2);
    object_card* scout = place_card(bed.b, 3001, 1, COMBAT_AREA_HAND);
    object_card* knight = place_card(bed.b, 3003, 1, COMBAT_AREA_HAND);
    place_card(bed.b, 3004, 1, COMBAT_AREA_HAND);  // too costly for the limit
    auto* c = static_cast<object_cmd*>(bed.b.cmd(1));
    c->set_deploynum(2);
    // Planned cards 3001 and 3002; the position plan names deploy rows.
    bed.b.set_ai_deploy({3001, 3002});
    // The two plans run side by side. Entry one sends card 3001 by deploy row 1, the first free
    // position, to 1. Entry two uses row 2, the bottommost free front position, which is 3.
    bed.b.set_ai_deployfix({1, 2});
    bed.b.computer_deploy_card();
    EXPECT_EQ(bed.b.stub_object(1, 1)->get_deploycard(), scout->get_id());
    // 3002 is not in the hand: the strongest affordable card, by row 2.
    EXPECT_EQ(bed.b.stub_object(1, 3)->get_deploycard(), knight->get_id());
    EXPECT_EQ(c->get_deploynum(), 0);
    // Both entries were used up, the one whose card was missing as well.
    EXPECT_EQ(bed.b.ai_deploy_index(), 2);
}

TEST(CombatLocalFlow, ComputerDeploymentWithoutPlanTakesTheStrongestAffordable) {
    local_bed bed;
    run_to(bed, COMBAT_STATE_ROUND_DEPLOY, 2);
    place_card(bed.b, 3001, 1, COMBAT_AREA_HAND);
    object_card* knight = place_card(bed.b, 3003, 1, COMBAT_AREA_HAND);
    place_card(bed.b, 3004, 1, COMBAT_AREA_HAND);
    static_cast<object_cmd*>(bed.b.cmd(1))->set_deploynum(1);
    bed.b.computer_deploy_card();
    EXPECT_EQ(bed.b.get_deployed_pos(knight->get_id()), 1);  // card row 1: any free
    // The computer may play camp 0 too, by the same rules.
    object_card* mine = static_cast<object_card*>(bed.b.obj_hand(0).empty() ? nullptr : bed.b.obj_hand(0).front());
    // Camp 0's card has been dealt from the pool to the hand on the way here; the check ends the
    // test before a null pointer is used.
    ASSERT_NE(mine, nullptr);
    bed.b.computer_deploy_card(0);
    // Positions are separate for each camp: camp 1 already has a card planned for 1, and camp 0
    // still gets its own 1.
    EXPECT_EQ(bed.b.get_deployed_pos(mine->get_id()), 1);
}

// The plan holds one entry per round, and an entry counts the camp's skills from 1. Plan {0, 2} in
// round 2 gives entry 2, hence 802. Entry 4 exceeds the two skills, and plan {1} has nothing for
// round 2, so both select 0.
TEST(CombatLocalFlow, ComputerCommandSkillByRoundPlan) {
    struct row {
        std::vector<int32_t> plan;
        int32_t round;
        int32_t want;
    } cases[] = {{{0, 2}, 2, 802}, {{4}, 1, 0}, {{1}, 2, 0}, {{1}, 1, 801}, {{}, 1, 0}};
    for (const row& c : cases) {
        local_bed bed;
        run_to(bed, COMBAT_STATE_ROUND_SKILL_SELECT, 2);
        // Sets the round directly, so later plan entries can be tried without playing the rounds
        // before them.
        bed.b.set_round(c.round);
        bed.b.set_ai_skill(c.plan);
        bed.b.computer_use_cmd_skill();
        EXPECT_EQ(bed.b.get_cmd_skill_selected(1), c.want) << c.round;
    }
}

TEST(CombatLocalFlow, AResultJumpsToTheEndStateAtTheNextSkillEnd) {
    local_bed bed;
    run_to(bed, COMBAT_STATE_ROUND_DEAL, 2);
    // Empties the sink first, so the stage read after the result comes from the jump itself.
    bed.sink.deliver();
    bed.b.end(COMBAT_RESULT_DEFENDER_WIN);
    bed.b.skill_end();  // no frame needed
    EXPECT_EQ(bed.sink.stages(), (stage_list{{12, 1}}));
    EXPECT_EQ(bed.step(), (stage_list{{12, 2}}));
    EXPECT_EQ(bed.step(), (stage_list{{12, 3}}));
    // Past the end state the battle stays idle, whatever is called.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(bed.step().empty());
    EXPECT_EQ(bed.b.current_state(), nullptr);
    EXPECT_TRUE(bed.b.is_over());
}

TEST(CombatLocalFlow, PlayerOperationsTakeTheCampAndState) {
    local_bed bed;
    // The card is still in the pool here. The same object is used after it has been dealt, as its
    // id does not change between areas.
    object* card = bed.b.obj_pool(0).front();
    EXPECT_FALSE(bed.b.deploy_card(0, card->get_id(), 1));  // state 1
    run_to(bed, COMBAT_STATE_ROUND_DEPLOY, 2);
    auto* c = static_cast<object_cmd*>(bed.b.cmd(0));
    int before = c->get_deploynum();
    EXPECT_TRUE(bed.b.deploy_card(0, card->get_id(), 1));
    EXPECT_EQ(c->get_deploynum(), before - 1);
    EXPECT_EQ(bed.b.get_deployed_pos(card->get_id()), 1);
    EXPECT_TRUE(bed.b.redeploy_card(0, card->get_id(), 2));
    EXPECT_EQ(bed.b.get_deployed_pos(card->get_id()), 2);
    EXPECT_TRUE(bed.b.cancel_deploy_card(0, 2));
    // One deployment was spent by deploy_card() and one given back by the cancel, so moving the
    // card from 1 to 2 in between cost nothing.
    EXPECT_EQ(c->get_deploynum(), before);
    EXPECT_FALSE(bed.b.cancel_deploy_card(0, 2));  // nothing deployed there now
    EXPECT_FALSE(bed.b.cancel_deploy_card(0, 9));
    EXPECT_FALSE(bed.b.deploy_card(0, 4242, 1));
    EXPECT_FALSE(bed.b.blink_card(1, card->get_id(), 2));  // not the camp's card
}

}  // namespace
}  // namespace battle
