// The game's script class tables and what is registered into them.
#pragma once

#include <vector>

#include "engine/script/script_fn.h"

struct lua_State;

namespace script {

// The four tables GameScriptRegister enters first, in order.
extern const char* const kMainTables[4];

// Enters the class table `name` (own name as both names, no base, no
// collector) into the module on top of the stack, with the functions built
// so far. Safe to run again: each entry is set to the same function.
void enterTable(lua_State* L, const char* name);

// Adds descriptors to the class table `name` of the module on top of the
// stack (entered before).
void addToTable(lua_State* L, const char* name, const std::vector<eng::ScriptFn>& fns);

}  // namespace script
