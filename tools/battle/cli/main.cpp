// game_battle: plays the small local battle from a data folder, or replays
// a recorded one, and tells it (a story on a terminal, the trace otherwise).
#include <unistd.h>

#include <iostream>

#include "tools/battle/battle_driver.h"

int main(int argc, char** argv) {
    battle_tool::options opt;
    std::string error;
    if (!battle_tool::parse_options(argc, argv, opt, error)) {
        std::cerr << error << "\n" << battle_tool::usage() << "\n";
        return battle_tool::EXIT_BAD_USAGE;
    }
    if (!opt.help.empty()) {
        std::cout << opt.help;
        return 0;
    }
    if (!opt.log_given && ::isatty(STDOUT_FILENO)) opt.log = battle_tool::log_mode::story;
    return battle_tool::run(opt, std::cout, std::cerr).exit;
}
