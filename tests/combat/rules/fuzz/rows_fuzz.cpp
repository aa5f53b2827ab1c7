// Arbitrary skill, target, buff and effect rows in the tables of a small
// local battle, which then plays its first round: deal, deploy, enter and
// fight. Whatever the rows say, the rules must neither crash nor hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/combat/support/combat_fixture.h"

namespace {

using battle::fixture::cells;

// Cells that a small number cannot express, such as formulas, conditions and lists. "1|61|76"
// names the ids of the rows built below, so a changed cell can point at rows that exist.
const char* const kTexts[] = {"-attack",     "1|2|3",    "attack>5", "hp",    "",      "-1",      "0|1|4", "nosuch",
                              "attack*2|hp", "maxhp-hp", "-1|5",     "60203", "60205", "1|61|76", "99",    "2"};

const int kKinds[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 20,  30,  31, 32,
                      40, 41, 42, 43, 44, 50, 51, 52, 60, 61, 62, 63, 64, 65, 66, 67, 68,  69,  70, 71,
                      74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 90, 91, 92, 100, 101, 17};

// Values 0 to 199 become the numbers -100 to 99. The rest index kTexts and wrap at its 16 entries:
// 210 gives "-1|5", and 216 starts again at "-attack".
std::string cell_text(uint8_t v) {
    if (v < 200) return std::to_string(static_cast<int>(v) - 100);
    return kTexts[(v - 200) % (sizeof(kTexts) / sizeof(kTexts[0]))];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace battle;
    // The rows of the minimal battle, each open to changes.
    std::vector<cells> skills = {
        {{0, "1"}, {11, "1"}, {12, "-attack"}, {15, "1"}, {24, "100"}},
        {{0, "61"}, {4, "61"}, {8, "2"}, {24, "100"}},
        {{0, "76"}, {4, "76"}, {8, "3"}, {24, "100"}},
    };
    std::vector<cells> buffs = {
        {{0, "1"}, {3, "1"}, {13, "1"}, {28, "1"}},
        {{0, "61"}, {3, "61"}, {13, "1"}, {28, "1"}},
        {{0, "76"}, {3, "76"}, {13, "1"}, {28, "1"}},
    };
    std::vector<cells> targets = {{{0, "1"}, {7, "1"}, {8, "1"}}, {{0, "2"}, {4, "1"}}, {{0, "3"}}};
    // Each change takes four bytes, and at most 48 are applied. An incomplete tail is dropped, so
    // 10 bytes make two changes.
    for (std::size_t i = 0; i + 3 < size && i < 4 * 48; i += 4) {
        uint8_t which = data[i] % 4, row = data[i + 1] % 3, col = data[i + 2], value = data[i + 3];
        switch (which) {
            // The added 1 keeps column 0, the row's id, out of reach; here the columns run from 1
            // to 32.
            case 0: skills[row][1 + col % 32] = cell_text(value); break;
            case 1: buffs[row][1 + col % 35] = cell_text(value); break;
            case 2: targets[row][1 + col % 22] = cell_text(value); break;
            default:  // an effect kind and its default parameters
                // The kind comes straight from kKinds, and the column byte serves twice. For bytes
                // 3, 1, 130, 5, row 1 gets kind 6 in column 3 and "2" in column 4.
                buffs[row][3] = std::to_string(kKinds[value % (sizeof(kKinds) / sizeof(kKinds[0]))]);
                buffs[row][4 + col % 5] = std::to_string(static_cast<int>(col) - 128);
                break;
        }
    }
    fixture::combat_tables t;
    t.add(TABLE_ROUNDCONFIG, {{0, "1"}, {1, "1"}, {2, "1"}, {3, "0"}, {4, "1"}, {5, "1"}, {6, "10"}});
    t.add(TABLE_ROUNDCONFIG, {{0, "3"}, {1, "2"}, {2, "1"}});
    t.add(TABLE_CARD, {{0, "1001"},
                       {1, "Militia"},
                       {3, "0"},
                       {8, "1"},
                       {9, "10"},
                       {10, "10"},
                       {11, "1|2|3"},
                       {18, "1"},
                       {24, "1"},
                       {26, "1"}});
    t.add(TABLE_SELECT, {{0, "5"}, {1, "0"}, {2, "-1"}, {3, "-1"}, {9, "1"}, {10, "-1"}, {11, "-1"}, {14, "15"}});
    for (const auto& r : skills) t.add(TABLE_SKILL, r);
    for (const auto& r : buffs) t.add(TABLE_BUFF, r);
    for (const auto& r : targets) t.add(TABLE_SKILLTARGET, r);
    // Both scopes are declared before the battle, so they are destroyed after it and stay in place
    // for its whole life.
    fixture::store_scope store(t);
    // The first byte also chose the table of the first change; empty input gives 0 here.
    fixture::random_scope draws({size > 0 ? static_cast<long>(data[0]) : 0, 7, 42, 99, 3});
    pve b;
    b.add_init_card(0, COMBAT_AREA_POOL, -1, 1001);
    b.add_init_card(1, COMBAT_AREA_FIELD, 2, 1001);
    // Configs 1 and 3 are the two rows added to TABLE_ROUNDCONFIG above, one for each camp.
    b.init_round_config(0, 1);
    b.init_round_config(1, 3);
    b.init_command_hp_and_sp(0, 30, 10);
    b.init_command_hp_and_sp(1, 30, 10);
    b.init();
    // Changed rows may make the set-up fail; the round is then skipped, but the effect records are
    // still read.
    if (b.create_all_objects()) fixture::play_first_round(b);
    (void)fixture::effect_records(b);
    return 0;
}
