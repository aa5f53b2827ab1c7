// The battle driver as a user runs it: the small local battle from the demo
// data, repeatable by seed, replayable through the server flow.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "net/codec.h"
#include "net/frame.h"
#include "net/messages/messages.h"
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

options random_battle(long seed) {
    options opt = seeded(seed);
    opt.data = std::string(GAME_SOURCE_DIR) + "/tests/combat/battle/random_data";
    opt.camp0_computer = true;
    opt.computer_card = 1001;
    opt.frame_limit = 4000;
    return opt;
}

// Both computers hold cards and the attack picks one of its enemy targets at
// random (the demo tables with a random keep on the attack's target row), so
// the seed decides the battle: the same seed must give the same bytes, the
// same winner, and a record of it replays to that winner.
TEST(CombatBattleDriver, SameSeedSameBytes) {
    std::set<std::string> outputs;
    for (long seed : {2L, 6L, 10L}) {
        options opt = random_battle(seed);
        outcome a = play(opt), b = play(opt);
        EXPECT_EQ(a.out, b.out) << seed;
        ASSERT_EQ(a.report.exit, EXIT_RESULT) << seed << "\n" << a.out;
        EXPECT_EQ(b.report.exit, EXIT_RESULT) << seed;
        EXPECT_EQ(a.report.result, 1) << seed;                                 // the attacker wins
        EXPECT_NE(a.out.find("skill 1 user 102"), std::string::npos) << seed;  // the computer's card fights
        outputs.insert(a.out);

        const std::string file =
            std::string(GAME_BINARY_DIR) + "/combat_battle_seed" + std::to_string(seed) + ".frames";
        opt.record = file;
        ASSERT_EQ(play(opt).report.exit, EXIT_RESULT) << seed;
        options rep;
        rep.replay = file;
        const outcome replay = play(rep);
        EXPECT_EQ(replay.report.exit, EXIT_RESULT) << seed << replay.err;
        EXPECT_EQ(replay.report.result, a.report.result) << seed;
        std::remove(file.c_str());
    }
    outputs.insert(play(random_battle(1)).out);
    EXPECT_GT(outputs.size(), 1u);  // the draws decide something
}

// Both cards fall in round 2, the pools are empty, and every later round
// changes nothing: the run says so at once instead of playing to its limit.
TEST(CombatBattleDriver, ABattleThatCannotEndIsUndecided) {
    for (log_mode mode : {log_mode::trace, log_mode::story}) {
        options opt = random_battle(1);
        opt.frame_limit = 200000;
        opt.log = mode;
        const outcome o = play(opt);
        EXPECT_EQ(o.report.exit, EXIT_UNDECIDED);
        EXPECT_NE(o.out.find("undecided after round 3: no card left to deal or act\n"), std::string::npos) << o.out;
        EXPECT_EQ(o.out.find("NO RESULT"), std::string::npos);
    }
}

// The story of the demo's battle, line for line, with its summary.
TEST(CombatBattleDriver, StoryTellsTheBattle) {
    options opt = seeded(1);
    opt.log = log_mode::story;
    const outcome o = play(opt);
    EXPECT_EQ(o.report.exit, EXIT_RESULT);
    EXPECT_EQ(o.out, read(std::string(GAME_SOURCE_DIR) + "/tests/combat/battle/seed1.story"));
    EXPECT_NE(o.out.find("attacker wins in round 3: commander HP 30 : 0, 1 card played, 0 killed\n"),
              std::string::npos);
    // A replay says what it cannot count.
    const std::string file = std::string(GAME_BINARY_DIR) + "/combat_battle_story.frames";
    options rec = seeded(1);
    rec.record = file;
    ASSERT_EQ(play(rec).report.exit, EXIT_RESULT);
    options rep;
    rep.replay = file;
    rep.log = log_mode::story;
    const outcome replay = play(rep);
    EXPECT_NE(replay.out.find("a replayed battle counts no kills"), std::string::npos) << replay.out;
    std::remove(file.c_str());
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
         EXIT_UNDECIDED, "victim 101 camp 0 pos 1"},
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
         EXIT_UNDECIDED, "undecided after round"},
    };
    for (const variation& v : cases) {
        options opt = seeded(1);
        v.apply(opt);
        outcome o = play(opt);
        EXPECT_EQ(o.report.exit, v.exit) << v.name;
        EXPECT_NE(o.out.find(v.expect), std::string::npos) << v.name << "\n" << o.out;
    }
}

// The players a recording's begin names: the first frame of the file.
std::vector<int64_t> recorded_players(const std::string& file) {
    const std::string bytes = read(file);
    std::vector<int64_t> ids;
    if (bytes.size() < net::kFrameHeaderSize) return ids;
    const net::FrameHeader h = net::readHeader(reinterpret_cast<const uint8_t*>(bytes.data()));
    if (h.id != static_cast<int>(net::MsgId::PktSC_Combat_Begin) || bytes.size() < h.total) return ids;
    PktSC_Combat_Begin begin;
    net::SpanSource src(bytes.data() + net::kFrameHeaderSize, h.total - net::kFrameHeaderSize);
    if (net::decodeBody(netRecordDesc(&begin.body), &begin.body, src) < 0) return ids;
    for (const auto& c : begin.body.competitors) ids.push_back(c.player_id);
    return ids;
}

// A recording names camp 0's player: the tool's own (10001), or the one a
// client replaying it logs in as; a client of another id only watches.
TEST(CombatBattleDriver, RecordingNamesThePlayerOfCampZero) {
    const std::string file = std::string(GAME_BINARY_DIR) + "/combat_battle_player.frames";
    const struct {
        int64_t player_id;
        std::vector<int64_t> want;
    } cases[] = {{0, {10001, -2}}, {1001, {1001, -2}}};
    for (const auto& c : cases) {
        options rec = seeded(1);
        rec.camp0_computer = true;
        rec.record = file;
        rec.player_id = c.player_id;
        const outcome local = play(rec);
        ASSERT_EQ(local.report.exit, EXIT_RESULT) << local.err;
        EXPECT_EQ(recorded_players(file), c.want) << c.player_id;
        // The battle itself is the same whoever it names.
        EXPECT_EQ(local.out, play(seeded(1)).out);
    }
    std::remove(file.c_str());
}

TEST(CombatBattleDriver, BadUsageAndBadData) {
    const std::vector<std::vector<const char*>> bad = {
        {"game_battle"},
        {"game_battle", "--data"},
        {"game_battle", "--data", "d", "--seed", "x"},
        {"game_battle", "--data", "d", "--camp0", "human"},
        {"game_battle", "--data", "d", "--record", "a", "--replay", "b"},
        {"game_battle", "--data", "d", "--bogus"},
        {"game_battle", "--data", "d", "--log", "prose"},
        // Numbers past an int are refused, never wrapped.
        {"game_battle", "--data", "d", "--computer-card", "4294968297"},
        {"game_battle", "--data", "d", "--frames", "99999999999"},
        {"game_battle", "--data", "d", "--seed", "99999999999999999999"},
        {"game_battle", "--data", "d", "--freeze", "0,4294967297,1"},
        {"game_battle", "--data", "d", "--surrender", "0,1,4294967301"},
        {"game_battle", "--data", "d", "--player-id", "0"},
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
    // A card the table does not hold is named.
    options unknown_card = seeded(1);
    unknown_card.computer_card = 9999;
    const outcome refused = play(unknown_card);
    EXPECT_EQ(refused.report.exit, EXIT_BAD_USAGE);
    EXPECT_NE(refused.err.find("card 9999 is not in the card table"), std::string::npos) << refused.err;
    options help;
    const std::vector<const char*> asked = {"game_battle", "--help"};
    std::string none;
    EXPECT_TRUE(parse_options(2, asked.data(), help, none));
    EXPECT_NE(help.help.find("--surrender"), std::string::npos);
}

// A replay reads only a regular file of a record's size: a device, a folder
// or an oversized file is refused at once with its reason; a record to a
// path that cannot be written is refused before the battle is played.
TEST(CombatBattleDriver, RefusesWhatIsNoRecordAndAnUnwritableRecord) {
    const std::string big = std::string(GAME_BINARY_DIR) + "/combat_battle_big.frames";
    {
        std::ofstream f(big, std::ios::binary);
        f << std::string(2u << 20, '\0');
    }
    const struct {
        std::string path;
        const char* says;
    } cases[] = {{"/dev/zero", "is not a readable file"},
                 {GAME_BINARY_DIR, "is not a readable file"},
                 {big, "past the 1048576 a battle record may have"}};
    for (const auto& c : cases) {
        options opt;
        opt.replay = c.path;
        const outcome o = play(opt);
        EXPECT_EQ(o.report.exit, EXIT_BAD_USAGE) << c.path;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    }
    std::remove(big.c_str());
    options rec = seeded(1);
    rec.record = "/nonexistent-folder/battle.frames";
    const outcome o = play(rec);
    EXPECT_EQ(o.report.exit, EXIT_BAD_USAGE);
    EXPECT_EQ(o.out, "");  // nothing was played
    EXPECT_NE(o.err.find("cannot write the record"), std::string::npos);
}

}  // namespace
}  // namespace battle_tool
