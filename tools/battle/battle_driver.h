// The battle driver: sets up the small local battle from the game's combat
// tables and plays the presentation's part frame by frame (it prints each
// stage and its records, runs the player's and the computer's operations in
// the deploy and skill-select phases and says the records were shown), or
// replays a recorded server-driven battle through the server flow. The
// host links it to offer the same run; game_battle is its command line.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace battle {
class combat;
}

namespace battle_tool {

// story: one line per event and a summary, for a person; trace: the
// stages and their records as the battle reports them (what tests and
// recorded traces compare).
enum class log_mode { trace, story };

struct options {
    std::string data;  // the data folder; its tables/ holds the tab tables
    bool camp0_computer = false;
    bool seeded = false;
    long seed = 0;
    std::string record;  // write the frames a server would send
    std::string replay;  // play such a file through the server flow
    int frame_limit = 20000;
    // The battle's values.
    int32_t player_card = 1001;  // the player's pool card; 0 for an empty pool
    int32_t computer_card = 0;   // a pool card for the computer, 0 for none
    // The id a recording's begin gives camp 0's player, so that a client of
    // that id replaying it plays camp 0; 0: the tool's own player's id.
    int64_t player_id = 0;
    int cmd_hp = 30;
    int cmd_sp = 10;
    // A freeze: camp, round, state mask (camp -1: none).
    int freeze_camp = -1;
    int32_t freeze_round = 0;
    int32_t freeze_mask = 0;
    // A planned surrender: camp, round, state (camp -1: none).
    int surrender_camp = -1;
    int32_t surrender_round = 0;
    int surrender_state = 0;
    log_mode log = log_mode::trace;
    bool log_given = false;  // --log on the command line (else a terminal gets the story)
    std::string help;        // --help: the text to print (the run is not made)
};

// EXIT_UNDECIDED: a round changed nothing and neither camp holds a card to
// deal or act with, so the battle can never end.
enum exit_code : int { EXIT_RESULT = 0, EXIT_NO_RESULT = 1, EXIT_BAD_USAGE = 2, EXIT_UNDECIDED = 3 };

// Parses the command line; false (with a one-line message) on bad usage.
// On --help, `out.help` holds the text to print.
bool parse_options(int argc, const char* const* argv, options& out, std::string& error);
const char* usage();

// One request the server flow sent, decoded.
struct sent_request {
    int message_id = 0;
    std::string text;  // the fields after the session header
};

struct run_report {
    int exit = EXIT_NO_RESULT;
    int result = 0;
    std::vector<sent_request> requests;
};

// Runs one battle, printing to `out` (errors to `err`).
run_report run(const options& opt, std::ostream& out, std::ostream& err);

// The presentation's part of one stage the battle reported: prints "STAGE
// state phase" and the stage's records, then either plays the operations of
// a deploy or skill-select on phase (a local battle: camp 0 by the
// first-hand-card rule or, with `camp0_computer`, by the computer, camp 1 by
// the computer; a server battle: the local player's first hand card at
// position 1) or says the stage was shown (`skill_end`). `watch_only` plays
// no operation at all, as for a recorded battle.
void present_stage(battle::combat& b, int state, int phase, bool camp0_computer, bool watch_only, std::ostream& out);

// "RESULT r" and the tally of camp 0's record, as the run ends.
void print_tally(battle::combat& b, std::ostream& out);

}  // namespace battle_tool
