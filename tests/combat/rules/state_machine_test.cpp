// The state machine, the round rules that depend on it, the operation
// countdown and the statistics.
#include <gtest/gtest.h>

#include "combat/object_card.h"
#include "combat/object_cmd.h"
#include "core/base/game_event_table.h"
#include "tests/combat/support/combat_fixture.h"

namespace battle {
namespace {

using fixture::cells;
using fixture::combat_tables;
using fixture::store_scope;
using V = std::vector<int32_t>;

// Records the game events the battle queues, and the hooks it runs.
struct event_log {
    event_log() {
        combat::s_push_game_event = [this](int id, const std::vector<std::string>& args) {
            events.push_back({id, args});
        };
    }
    ~event_log() { combat::s_push_game_event = nullptr; }
    std::vector<std::pair<int, std::vector<std::string>>> events;
};

// The state machine of the client side alone, without a flow's hooks.
struct hook_battle : combat_client {
    hook_battle() : combat_client(COMBAT_PVE) {}
    void enter_state_rounddeploy() override {
        hooks.push_back("enter deploy");
        set_state_timer(99.0f);  // overwritten by the state's limit
    }
    void on_state_rounddeploy() override { hooks.push_back("on deploy"); }
    void leave_state_rounddeploy() override { hooks.push_back("leave deploy"); }
    void enter_state_roundbegin() override { set_round(round() + 1); }
    void skill_run() override { ++skill_runs; }
    std::vector<std::string> hooks;
    int skill_runs = 0;
};

// Guards against the state table: limits, names, successors and unknown ids.
TEST(CombatStates, TableOfStates) {
    const int limits[13] = {0, 10, 10, 10, 10, 45, 10, 45, 10, 10, 10, 2, 1};
    for (int id = 0; id <= 13; ++id) {
        auto pair = get_combat_state_pair(id);
        bool known = id >= 1 && id <= 12;
        EXPECT_EQ(pair.first, known ? limits[id] : 0) << id;
        EXPECT_EQ(combat_state_base::get(id) != nullptr, known) << id;
        if (known) {
            EXPECT_EQ(combat_state_base::get(id)->id(), id);
        } else {
            EXPECT_EQ(pair.second, "INVALID STATE");
        }
    }
    EXPECT_EQ(get_combat_state_pair(5).second, "COMBAT_STATE_ROUND_DEPLOY");
    EXPECT_EQ(next_combat_state(11), 2);
    EXPECT_EQ(next_combat_state(12), 0);
    for (int id = 1; id <= 12; ++id)
        for (int phase = 1; phase <= 3; ++phase)
            EXPECT_EQ(combat_state_base::get(id)->skip_send_change(phase), !(phase == 2 && (id == 5 || id == 7)))
                << id << "/" << phase;
}

// Guards against the three sub-phase steps: the timer set after the enter
// hook, leave selecting the successor, the freeze bit of the left state
// cleared, queue ids, and a second enter without a successor ending the
// machine with its hook run once.
TEST(CombatStates, SubPhaseSteps) {
    event_log log;
    hook_battle b;
    b.set_round(3);
    b.set_state_switch_to(COMBAT_STATE_ROUND_DEPLOY);
    b.enter_state();
    EXPECT_EQ(b.current_state_id(), 5);
    EXPECT_EQ(b.sub_phase(), 1);
    EXPECT_FLOAT_EQ(b.state_timer(), 45.0f);
    EXPECT_EQ(b.current_queueid(), 3 * 65536 + 5 * 256 + 1);
    b.on_state();
    b.freeze(1, 3, (1 << 5) | (1 << 7));
    b.leave_state();
    EXPECT_EQ(b.current_state_id(), 5);  // current until the next enter
    EXPECT_EQ(b.next_state(), combat_state_base::get(6));
    EXPECT_FALSE(b.test_freezed(1, 3, 5));
    EXPECT_TRUE(b.test_freezed(1, 3, 7));
    EXPECT_EQ(b.hooks, (std::vector<std::string>{"enter deploy", "on deploy", "leave deploy"}));
    EXPECT_EQ(b.skill_runs, 3);
    ASSERT_EQ(log.events.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log.events[i].first, GED_COMBAT_STAGE_CHANGED);
        EXPECT_EQ(log.events[i].second, (std::vector<std::string>{"5", std::to_string(i + 1)}));
    }

    b.set_state_switch_to(COMBAT_STATE_ROUND_SKILL_SELECT);
    b.set_round(3);
    b.enter_state();
    b.set_current_state(7, 2);
    EXPECT_EQ(b.current_queueid(), 198402);

    hook_battle c;
    c.set_state_switch_to(COMBAT_STATE_ROUND_DEPLOY);
    c.enter_state();
    c.enter_state();  // nothing new selected: the next state is null
    EXPECT_EQ(c.current_state(), nullptr);
    EXPECT_TRUE(c.is_over());
    EXPECT_EQ(c.sub_phase(), 0);
    EXPECT_EQ(c.hooks, (std::vector<std::string>{"enter deploy"}));
    std::size_t before = log.events.size();
    c.on_state();
    c.leave_state();
    c.enter_state();
    EXPECT_EQ(log.events.size(), before);  // no state, no stage event
}

// Guards against the timer rule under frame steps, `change_state` to the
// current state, unknown ids and the sub-state timer.
TEST(CombatStates, TimerAndSelection) {
    hook_battle b;
    b.set_current_state(COMBAT_STATE_ROUND_DEPLOY, 2);
    b.set_state_timer(0.5f);
    b.update(1.0f / 38);
    EXPECT_EQ(b.next_state(), nullptr);
    b.set_state_timer(0.0f);
    b.update(1.0f / 38);
    EXPECT_EQ(b.next_state(), combat_state_base::get(6));
    b.change_state(5);  // the current state: nothing
    EXPECT_EQ(b.next_state(), combat_state_base::get(6));
    b.change_state(13);
    EXPECT_EQ(b.next_state(), nullptr);
    EXPECT_FLOAT_EQ(b.cal_sub_state_timer(), 90.0f);
    b.set_current_state(COMBAT_STATE_END, 1);
    EXPECT_FLOAT_EQ(b.cal_sub_state_timer(), 2.0f);
    b.set_state_timer(0.0f);
    b.set_state_switch_to(3);
    b.update(0.1f);
    EXPECT_EQ(b.next_state(), nullptr);  // the end state has no successor
    EXPECT_TRUE(b.begin());
    EXPECT_EQ(b.next_state(), combat_state_base::get(1));
}

// Guards against the time limits of the states and the countdown under a
// scaled frame time: entering a state sets its timer to the state's limit,
// and a timer counted down in battle time (dt already scaled by the game's
// time scale) lets the state's update select the successor exactly on the
// frame the limit is used up, at any scale. The countdown likewise fires
// after limit / dt charged frames plus the uncharged frame that set it.
TEST(CombatStates, TimeLimitsUnderAScaledFrameTime) {
    const float frame = 1.0f / 32;  // exact in binary, so frame counts are exact
    for (float scale : {0.5f, 1.0f, 2.0f, 4.0f}) {
        const float dt = frame * scale;
        for (int id = 1; id <= 12; ++id) {
            SCOPED_TRACE(testing::Message() << "state " << id << " scale " << scale);
            hook_battle b;
            b.jump_state(id, 1);
            const int limit = get_combat_state_pair(id).first;
            ASSERT_FLOAT_EQ(b.state_timer(), static_cast<float>(limit));
            int frames = 0;
            bool changed = false;
            while (!changed && frames < 10000) {
                b.set_state_timer(b.state_timer() - dt);
                changed = b.current_state()->update(&b);
                ++frames;
            }
            EXPECT_EQ(frames, static_cast<int>(limit / dt));
            EXPECT_EQ(b.current_state_id(), id);  // the change waits for the next enter
            EXPECT_EQ(b.next_state(), combat_state_base::get(next_combat_state(id)));
        }
        event_log log;
        pve b;
        b.schedule_set(10, true);
        int calls = 0;
        while (log.events.empty() && calls < 100000) {
            b.schedule_update(dt);
            ++calls;
        }
        EXPECT_EQ(calls, 1 + static_cast<int>(10 / dt)) << scale;
        ASSERT_EQ(log.events.size(), 1u);
        EXPECT_EQ(log.events[0].first, GED_COMBAT_TIME_OUT);
    }
}

// Guards against the jump to a snapshot state: each sub-phase runs only its
// own step, and an unknown state id leaves the machine idle: no hook, no
// event, no old state kept under the new sub-phase.
TEST(CombatStates, JumpState) {
    event_log log;
    hook_battle b;
    b.jump_state(5, 2);
    EXPECT_EQ(b.current_state_id(), 5);
    EXPECT_EQ(b.hooks, (std::vector<std::string>{"on deploy"}));
    b.jump_state(5, 1);
    EXPECT_FLOAT_EQ(b.state_timer(), 45.0f);
    b.jump_state(5, 3);
    EXPECT_EQ(b.hooks, (std::vector<std::string>{"on deploy", "enter deploy", "leave deploy"}));
    EXPECT_EQ(b.next_state(), combat_state_base::get(6));
    std::size_t events = log.events.size();
    std::size_t hooks = b.hooks.size();
    // Unknown ids leave the machine idle: no state, no sub-phase, no
    // successor, and no later step reaches the old state's hooks.
    for (auto [id, phase] : std::vector<std::pair<int, int>>{{13, 2}, {0, 1}, {-1, 3}}) {
        b.jump_state(5, 2);
        std::size_t before = log.events.size();
        b.jump_state(id, phase);
        EXPECT_EQ(b.current_state(), nullptr) << id;
        EXPECT_EQ(b.next_state(), nullptr) << id;
        EXPECT_EQ(b.sub_phase(), 0) << id;
        EXPECT_EQ(log.events.size(), before) << id;
        b.on_state();
        b.leave_state();
        EXPECT_EQ(log.events.size(), before) << id;
    }
    EXPECT_EQ(log.events.size(), events + 3);  // the three valid jumps only
    EXPECT_EQ(b.hooks.size(), hooks + 3);      // their on steps only
    b.jump_state(6, 0);
    EXPECT_EQ(b.sub_phase(), 0);
}

// Guards against the succession of a whole battle: the begin state, two
// rounds of the ten round states, then the end state and the idle machine,
// seen as the sequence of stage events.
TEST(CombatStates, ScriptedBattleVisitsAllTwelveStates) {
    event_log log;
    hook_battle b;
    b.begin();
    std::vector<int> visited;
    int rounds_done = 0;
    for (int step = 0; step < 100 && !b.is_over(); ++step) {
        b.enter_state();
        if (!b.current_state()) break;
        visited.push_back(b.current_state_id());
        b.on_state();
        if (b.current_state_id() == COMBAT_STATE_ROUND_END && ++rounds_done == 2)
            b.set_state_switch_to(COMBAT_STATE_END);
        else
            b.leave_state();
    }
    EXPECT_TRUE(b.is_over());
    std::vector<int> expected{1};
    for (int r = 0; r < 2; ++r)
        for (int s = 2; s <= 11; ++s) expected.push_back(s);
    expected.push_back(12);
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(b.round(), 2);
    // Three stage events per state, except the round-end state left for the end.
    std::vector<std::vector<std::string>> stages;
    for (const auto& e : log.events) {
        EXPECT_EQ(e.first, GED_COMBAT_STAGE_CHANGED);
        stages.push_back(e.second);
    }
    ASSERT_EQ(stages.size(), 3u * 22 - 1);
    std::vector<std::vector<std::string>> want;
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (int phase = 1; phase <= 3; ++phase) {
            bool switched = i + 2 == expected.size() && phase == 3;  // the last round end is never left
            if (!switched) want.push_back({std::to_string(expected[i]), std::to_string(phase)});
        }
    EXPECT_EQ(stages, want);
}

combat_tables round_tables() {
    combat_tables t = combat_tables::minimal_local_battle();
    t.add(TABLE_ROUNDCONFIG, {{1, "7"}, {2, "1"}, {3, "300"}, {4, "1"}, {5, "2"}, {6, "300"}});
    t.add(TABLE_ROUNDCONFIG, {{1, "7"}, {2, "5"}, {3, "4"}, {4, "3"}, {5, "0"}, {6, "12"}});
    t.add(TABLE_SKILL, {{0, "60205"}, {2, "1"}});
    t.add(TABLE_SKILL, {{0, "801"}, {2, "1"}});
    t.add(TABLE_SKILL, {{0, "802"}, {2, "0"}});
    return t;
}

// Guards against the round lookups: the greatest configured round not above
// the asked one, the smallest for earlier rounds, 8-bit values, untouched
// tables for an unknown configuration and 0 for a camp never configured.
TEST(CombatRounds, RoundValues) {
    store_scope s(round_tables());
    pve b;
    b.init_round_config(0, 7);
    b.init_round_config(1, 7);
    b.init_round_config(1, 4242);  // unknown: camp 1 keeps configuration 7
    struct Case {
        int round;
        V expected;  // deal, deploy, sp, leadership
    };
    const Case cases[] = {
        {0, {2, 1, 44, 300}}, {1, {2, 1, 44, 300}}, {4, {2, 1, 44, 300}}, {5, {0, 3, 4, 12}}, {9, {0, 3, 4, 12}}};
    for (const Case& c : cases)
        for (int camp = 0; camp < 2; ++camp)
            EXPECT_EQ((V{b.get_deal_num(camp, c.round), b.get_deploy_num(camp, c.round),
                         b.get_sp_recover_num(camp, c.round), b.get_round_card_leadership_limit(camp, c.round)}),
                      c.expected)
                << "round " << c.round << " camp " << camp;
    pve fresh;
    fresh.init_round_config(0, 4242);
    EXPECT_EQ((V{fresh.get_deal_num(0, 3), fresh.get_deploy_num(0, 3), fresh.get_sp_recover_num(0, 3),
                 fresh.get_round_card_leadership_limit(0, 3)}),
              (V{0, 0, 0, 0}));
    EXPECT_NE(b.get_round_config_template(7), nullptr);
    EXPECT_EQ(b.get_round_config_template(4242), nullptr);
    // A single entry set for a camp keeps its width and leaves the other
    // camp alone; a camp out of range stores nothing.
    b.set_round_sp_recover_num(0, 3, 300);
    b.set_round_deal_num(0, 3, 257);
    b.set_round_card_leadship_limit(0, 3, 300);
    b.set_round_deploy_num(2, 3, 9);
    EXPECT_EQ((V{b.get_deal_num(0, 3), b.get_sp_recover_num(0, 3), b.get_round_card_leadership_limit(0, 3)}),
              (V{1, 44, 300}));
    EXPECT_EQ(b.get_sp_recover_num(1, 3), 44);  // still configuration 7's round 1 row
}

// Guards against the server's freeze data being merged into the old one, or
// a local battle taking it: the server-driven battle replaces it whole, the
// local battle keeps its own freezes.
TEST(CombatRounds, ServerReplacesTheFreezeData) {
    const combat::freeze_map incoming{{1, {{4, 1 << 5}}}};
    pvp server(0);
    server.freeze(0, 2, 1 << 7);
    server.set_freezed_data(incoming);
    EXPECT_FALSE(server.test_freezed(0, 2, 7));
    EXPECT_TRUE(server.test_freezed(1, 4, 5));
    EXPECT_EQ(server.freezed_data(), incoming);
    pve local;
    local.freeze(0, 2, 1 << 7);
    local.set_freezed_data(incoming);
    EXPECT_TRUE(local.test_freezed(0, 2, 7));
    EXPECT_FALSE(local.test_freezed(1, 4, 5));
}

// Guards against freezes (never replaced, flipped off by their state) and
// the planned surrender mark.
TEST(CombatRounds, FreezesAndSurrender) {
    pve b;
    b.freeze(0, 2, 1 << 5);
    b.freeze(0, 2, (1 << 5) | (1 << 7));  // kept as it was
    EXPECT_TRUE(b.test_freezed(0, 2, 5));
    EXPECT_FALSE(b.test_freezed(0, 2, 7));
    EXPECT_FALSE(b.test_freezed(0, 3, 5));
    EXPECT_FALSE(b.test_freezed(1, 2, 5));
    b.clear_freezed_data(0, 2, 5);
    EXPECT_FALSE(b.test_freezed(0, 2, 5));
    b.freeze(0, 2, 1 << 7);  // the round entry was removed, so a new mask is taken
    EXPECT_TRUE(b.test_freezed(0, 2, 7));

    b.set_surrender_round_state(1, 3, 5);
    b.set_round(3);
    b.set_current_state(5, 2);
    EXPECT_TRUE(b.test_auto_surrender(1));
    EXPECT_FALSE(b.test_auto_surrender(0));
    b.set_current_state(7, 2);
    EXPECT_FALSE(b.test_auto_surrender(1));
    EXPECT_FALSE(b.test_auto_surrender(4));
}

// Guards against command-skill selection: the state, held and active
// skills, the urgent-support position rule, frozen camps and targets.
TEST(CombatRounds, CommandSkillSelection) {
    store_scope s(round_tables());
    pve b;
    b.init();
    for (int id : {60205, 801, 802}) b.add_init_skill(0, id, 1);
    ASSERT_TRUE(b.create_all_objects());
    b.set_round(1);
    b.set_current_state(COMBAT_STATE_ROUND_DEPLOY, 2);
    EXPECT_FALSE(b.set_cmd_skill_selected(0, 801));  // wrong state
    b.set_current_state(COMBAT_STATE_ROUND_SKILL_SELECT, 2);
    EXPECT_FALSE(b.set_cmd_skill_selected(0, 802));    // passive
    EXPECT_FALSE(b.set_cmd_skill_selected(0, 61));     // not held
    EXPECT_FALSE(b.set_cmd_skill_selected(0, 60205));  // every front position empty
    EXPECT_FALSE(b.add_cmd_skill_target(0, 5));        // nothing selected
    EXPECT_TRUE(b.set_cmd_skill_selected(0, 801));
    EXPECT_EQ(b.get_cmd_skill_selected(0), 801);
    EXPECT_TRUE(b.add_cmd_skill_target(0, 5));
    EXPECT_TRUE(b.add_cmd_skill_target(0, 5));
    EXPECT_EQ(*b.cmd(0)->get_cmdskilltarget(), V{5});

    object_card* front = b.new_object_card(1001, 0, 0);
    front->set_quiet(true);
    b.move(front, COMBAT_AREA_FIELD, 2);
    EXPECT_TRUE(b.test_cmd_skill_select(0, 60205));
    object_card* behind = b.new_object_card(1001, 0, 0);
    behind->set_quiet(true);
    b.move(behind, COMBAT_AREA_FIELD, 5);
    EXPECT_FALSE(b.test_cmd_skill_select(0, 60205));  // its back position is taken

    EXPECT_TRUE(b.clear_cmd_skill_Selected(0));
    EXPECT_EQ(b.get_cmd_skill_selected(0), 0);
    EXPECT_TRUE(b.cmd(0)->get_cmdskilltarget()->empty());
    b.freeze(0, 1, 1 << COMBAT_STATE_ROUND_SKILL_SELECT);
    EXPECT_FALSE(b.set_cmd_skill_selected(0, 801));
    b.cmd(0)->disable_cmdskill();
    EXPECT_FALSE(b.clear_cmd_skill_Selected(0));
    EXPECT_FALSE(b.clr_cmd_skill_target(0));
    EXPECT_TRUE(b.del_cmd_skill_target(0, 5));
    EXPECT_FALSE(b.del_cmd_skill_target(2, 5));
    EXPECT_EQ(b.get_cmd_skill_selected(3), 0);
}

// Guards against the deploy flag shown on hand cards.
TEST(CombatRounds, DeployFlag) {
    store_scope s(round_tables());
    pve b;
    b.init();
    ASSERT_TRUE(b.create_all_objects());
    b.init_round_config(0, 1);
    b.set_round(1);
    object_card* c = b.new_object_card(1001, 0, 0);
    b.add(c, 0, COMBAT_AREA_HAND, -1);
    auto* cmd = static_cast<object_cmd*>(b.cmd(0));
    b.set_current_state(COMBAT_STATE_ROUND_DEPLOY, 2);
    EXPECT_FALSE(b.test_deploy_flag(c));
    cmd->set_deploynum(1);
    EXPECT_TRUE(b.test_deploy_flag(c));
    b.set_current_state(COMBAT_STATE_ROUND_SKILL_SELECT, 2);
    EXPECT_FALSE(b.test_deploy_flag(c));
    cmd->set_skill_urgent_flag(true);
    EXPECT_TRUE(b.test_deploy_flag(c));
    b.set_current_state(COMBAT_STATE_ROUND_FIGHT, 2);
    EXPECT_FALSE(b.test_deploy_flag(c));
    EXPECT_FALSE(b.test_deploy_flag(cmd));
}

// Guards against the countdown: the frame that set it is not charged, it
// closes when the limit is reached and raises the right event once.
TEST(CombatRounds, OperationCountdown) {
    event_log log;
    pve b;
    struct Case {
        bool time_out;
        int event;
    };
    for (const Case c : {Case{false, GED_COMBAT_SCHEDULING}, Case{true, GED_COMBAT_TIME_OUT}}) {
        log.events.clear();
        b.schedule_set(10, c.time_out);
        const float steps[] = {4, 4, 4};
        for (float dt : steps) b.schedule_update(dt);
        EXPECT_TRUE(log.events.empty());
        b.schedule_update(4);
        ASSERT_EQ(log.events.size(), 1u);
        EXPECT_EQ(log.events[0].first, c.event);
        EXPECT_FLOAT_EQ(b.schedule_limit(), 0.0f);
        b.schedule_update(100);
        EXPECT_EQ(log.events.size(), 1u);
    }
    b.schedule_set(1, false);
    b.schedule_close();
    b.schedule_update(5);
    EXPECT_EQ(log.events.size(), 1u);
}

// Guards against the result record: lowest ids first within the limits,
// repeated kills counted together, commanders never counted, damage stored.
TEST(CombatStatistics, FillRecord) {
    store_scope s(combat_tables::minimal_local_battle());
    pve b;
    for (int id = 1; id <= 120; ++id) b.on_kill_ememy_hero_card(0, 1000 + (121 - id));
    b.on_kill_ememy_hero_card(0, 1005);
    for (int id : {40, 10, 30, 20, 10}) b.on_use_cmd_skill(0, id);
    b.on_kill_ememy_hero_card(3, 1);
    XNetProto::Combat_Record r;
    b.fill_record(r, 0);
    EXPECT_EQ(r.killed_cards.size(), 100);
    EXPECT_EQ(r.killed_cards[0].id, 1001);
    EXPECT_EQ(r.killed_cards[99].id, 1100);
    EXPECT_EQ(r.killed_cards[4].id, 1005);
    EXPECT_EQ(r.killed_cards[4].count, 2);
    EXPECT_EQ(r.cmd_skills.size(), 3);
    EXPECT_EQ((V{r.cmd_skills[0].id, r.cmd_skills[0].count, r.cmd_skills[1].id, r.cmd_skills[2].id}),
              (V{10, 2, 20, 30}));

    b.init();
    ASSERT_TRUE(b.create_all_objects());
    b.cmd(1)->set_hp(12);
    b.cmd(0)->set_hp(45);  // healed above its start: no damage
    b.end(COMBAT_RESULT_ATTACKER_WIN);
    XNetProto::Combat_Record after;
    b.fill_record(after, 0);
    EXPECT_EQ(after.cmd_damage, 18);
    XNetProto::Combat_Record other;
    b.fill_record(other, 1);
    EXPECT_EQ(other.cmd_damage, 0);
    EXPECT_EQ(other.killed_cards.size(), 0);
}

// Guards against the commander's skill-fire counting its use once.
TEST(CombatStatistics, SkillFireCountsTheUse) {
    combat_tables t = round_tables();
    store_scope s(t);
    pve b;
    b.init();
    b.add_init_skill(0, 801, 1);
    ASSERT_TRUE(b.create_all_objects());
    b.set_round(1);
    b.set_current_state(COMBAT_STATE_ROUND_SKILL_SELECT, 2);
    ASSERT_TRUE(b.set_cmd_skill_selected(0, 801));
    b.set_current_state(COMBAT_STATE_ROUND_SKILL_FIRE, 1);
    EXPECT_TRUE(b.cmd(0)->enter_state_roundskillfire());
    EXPECT_EQ(b.statistics(0).skill_uses.at(801), 1);
    EXPECT_EQ(b.get_cmd_skill_selected(0), 0);
    EXPECT_FALSE(b.cmd(0)->enter_state_roundskillfire());  // nothing selected any more
}

}  // namespace
}  // namespace battle
