// game_battle: plays the small local battle from a data folder, or replays
// a recorded one, and prints its stages, records and result.
#include <iostream>

#include "tools/battle/battle_driver.h"

int main(int argc, char** argv) {
    battle_tool::options opt;
    std::string error;
    if (!battle_tool::parse_options(argc, argv, opt, error)) {
        std::cerr << error << "\n" << battle_tool::usage();
        return battle_tool::EXIT_BAD_USAGE;
    }
    return battle_tool::run(opt, std::cout, std::cerr).exit;
}
