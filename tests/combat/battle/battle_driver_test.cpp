// The battle driver as a user runs it: the small local battle from the demo
// data, repeatable by seed, replayable through the server flow.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "tools/battle/battle_driver.h"

namespace battle_tool {
namespace {

const std::string kData = std::string(GAME_SOURCE_DIR) + "/demo";

struct outcome {
    run_report report;
    std::string out;
    std::string err;
};

outcome play(options opt) {
    if (opt.data.empty()) opt.data = kData;
    std::ostringstream out, err;
    outcome o;
    o.report = run(opt, out, err);
    o.out = out.str();
    o.err = err.str();
    return o;
}

options seeded(long seed) {
    options o;
    o.seeded = true;
    o.seed = seed;
    return o;
}

std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string without_first_line(const std::string& s) { return s.substr(s.find('\n') + 1); }

// Guards the whole local flow against the hand-checked trace: the deal at
// (4, 1), the entry at (6, 1), the attack falling back on commander 2 at
// (10, 2) in rounds 1 to 3, the end state at once after the kill, result 1.
TEST(CombatBattleDriver, SeedOneMatchesTheCheckedTrace) {
    outcome o = play(seeded(1));
    EXPECT_EQ(o.report.exit, EXIT_RESULT);
    EXPECT_EQ(o.out, read(std::string(GAME_SOURCE_DIR) + "/tests/combat/battle/seed1.trace"));
    for (const char* line : {"STAGE 1 1\n", "effect 61 [6619137, 0, 0] object 1 action 0\n",
                             "effect 62 [2, 1, 1, -1] object 101 action 0\n", "queue 68098 group 1 batch 0\n",
                             "buff 1 user 101 target 2 hit 7 flags 1111\n", "effect 1 [-10, -10, 20] object 2",
                             "effect 1 [-10, -10, 10] object 2", "effect 1 [-10, -10, 0] object 2",
                             "RESULT 1\nTALLY damage 30 kills 0 skills 0\n"})
        EXPECT_NE(o.out.find(line), std::string::npos) << line;
    // The kill is followed at once by the end state.
    EXPECT_NE(o.out.find("killed 2\nSTAGE 12 1\nSTAGE 12 2\nSTAGE 12 3\nRESULT 1"), std::string::npos);
}

TEST(CombatBattleDriver, ComputerPlayingCampZeroPlaysTheSameBattle) {
    options opt = seeded(1);
    opt.camp0_computer = true;
    outcome o = play(opt);
    EXPECT_EQ(o.report.exit, EXIT_RESULT);
    EXPECT_EQ(o.out, play(seeded(1)).out);
}

// Both computers hold cards and the attack picks one of its enemy targets at
// random (the demo tables with a random keep on the attack's target row), so
// the seed decides the battle: the same seed must give the same bytes.
TEST(CombatBattleDriver, SameSeedSameBytes) {
    std::set<std::string> outputs;
    for (long seed : {1L, 2L, 123456789L}) {
        options opt = seeded(seed);
        opt.data = std::string(GAME_SOURCE_DIR) + "/tests/combat/battle/random_data";
        opt.camp0_computer = true;
        opt.computer_card = 1001;
        opt.frame_limit = 4000;
        outcome a = play(opt), b = play(opt);
        EXPECT_EQ(a.out, b.out) << seed;
        EXPECT_EQ(a.report.exit, b.report.exit) << seed;
        EXPECT_NE(a.out.find("skill 1 user 102"), std::string::npos) << seed;  // the computer's card fights
        outputs.insert(a.out);
    }
    EXPECT_GT(outputs.size(), 1u);  // the draws decide something
}

TEST(CombatBattleDriver, RecordThenReplayPrintsTheSameRun) {
    std::string file = std::string(GAME_BINARY_DIR) + "/combat_battle_replay.frames";
    options rec = seeded(1);
    rec.record = file;
    outcome local = play(rec);
    ASSERT_EQ(local.report.exit, EXIT_RESULT) << local.err;
    options rep;
    rep.replay = file;
    outcome replay = play(rep);
    ASSERT_EQ(replay.report.exit, EXIT_RESULT) << replay.err;
    EXPECT_EQ(local.out.substr(0, local.out.find('\n')), "FLOW local");
    EXPECT_EQ(replay.out.substr(0, replay.out.find('\n')), "FLOW replay");
    EXPECT_EQ(without_first_line(local.out), without_first_line(replay.out));
    // The replay tells the server when everything was shown: after each
    // deploy and skill-select on phase, and once the list ran dry.
    int skill_ends = 0;
    for (const sent_request& r : replay.report.requests)
        if (r.text == "PktCS_Combat_Skill_End") ++skill_ends;
    EXPECT_GE(skill_ends, 6);  // rounds 1 to 3, states 5 and 7
    EXPECT_TRUE(local.report.requests.empty());
    std::remove(file.c_str());
}

struct variation {
    const char* name;
    void (*apply)(options&);
    int exit;
    const char* expect;
};

TEST(CombatBattleDriver, Variations) {
    const variation cases[] = {
        // The camps' cards meet at position 1 and kill each other.
        {"computer card",
         [](options& o) {
             o.computer_card = 1001;
             o.frame_limit = 3000;
         },
         EXIT_NO_RESULT, "victim 101 camp 0 pos 1"},
        // Camp 0 frozen in the fight of round 1: its card first strikes in
        // round 2, and the commander falls in round 4.
        {"freeze",
         [](options& o) {
             o.freeze_camp = 0;
             o.freeze_round = 1;
             o.freeze_mask = 1 << 10;
         },
         EXIT_RESULT, "STAGE 10 2\nSTAGE 10 3"},
        {"freeze, last blow",
         [](options& o) {
             o.freeze_camp = 0;
             o.freeze_round = 1;
             o.freeze_mask = 1 << 10;
         },
         EXIT_RESULT, "queue 264706 group 1 batch 0"},
        {"surrender round 2 state 5",
         [](options& o) {
             o.surrender_camp = 0;
             o.surrender_round = 2;
             o.surrender_state = 5;
         },
         EXIT_RESULT, "RESULT 2\nTALLY damage 10"},
        {"empty pool",
         [](options& o) {
             o.player_card = 0;
             o.frame_limit = 3000;
         },
         EXIT_NO_RESULT, "NO RESULT"},
    };
    for (const variation& v : cases) {
        options opt = seeded(1);
        v.apply(opt);
        outcome o = play(opt);
        EXPECT_EQ(o.report.exit, v.exit) << v.name;
        EXPECT_NE(o.out.find(v.expect), std::string::npos) << v.name << "\n" << o.out;
    }
}

TEST(CombatBattleDriver, BadUsageAndBadData) {
    const std::vector<std::vector<const char*>> bad = {
        {"game_battle"},
        {"game_battle", "--data"},
        {"game_battle", "--data", "d", "--seed", "x"},
        {"game_battle", "--data", "d", "--camp0", "human"},
        {"game_battle", "--data", "d", "--record", "a", "--replay", "b"},
        {"game_battle", "--data", "d", "--bogus"},
    };
    for (const auto& args : bad) {
        options opt;
        std::string error;
        EXPECT_FALSE(parse_options(static_cast<int>(args.size()), args.data(), opt, error)) << args.back();
        EXPECT_FALSE(error.empty());
    }
    options missing;
    missing.data = std::string(GAME_BINARY_DIR) + "/no-such-data";
    EXPECT_EQ(play(missing).report.exit, EXIT_BAD_USAGE);
    options garbage;
    garbage.replay = std::string(GAME_BINARY_DIR) + "/no-such-file.frames";
    EXPECT_EQ(play(garbage).report.exit, EXIT_BAD_USAGE);
}

}  // namespace
}  // namespace battle_tool
