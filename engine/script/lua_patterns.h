// The script library's pattern functions (string.find, string.match,
// string.gmatch, string.gsub) on a matcher of our own that counts its steps.
//
// A backtracking pattern ("a*a*a*a*b" against a long run of "a") can take
// longer than the game's life inside one library call, where the instruction
// watchdog never looks. This matcher follows the Lua 5.1 pattern rules (same
// results, same error texts) and ends a call that runs past its step budget
// with a script error.
#pragma once

#include <cstddef>

struct lua_State;

namespace eng {

// Steps one call may take: a fixed allowance and so many per byte of the
// subject, far above what a sound pattern needs.
constexpr long long kPatternStepsPerCall = 10000000LL;
constexpr long long kPatternStepsPerByte = 256;

// Replaces the four functions in the `string` table of `L` (which must be
// open already); `stepsPerCall` replaces the fixed allowance when positive.
void openPatternFunctions(lua_State* L, long long stepsPerCall = 0);

}  // namespace eng
