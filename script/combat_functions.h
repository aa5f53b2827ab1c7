// The "Combat" table: the combat window's view of the running battle (flow,
// camps and deployment; objects, command skills and targets; the replay
// records).
#pragma once

#include <vector>

#include "engine/script/script_fn.h"

struct lua_State;

namespace script {

// The descriptors, in registration order.
const std::vector<eng::ScriptFn>& combatFunctions();

// Sets them in the class table "Combat" of the module on top of the stack.
void openCombatFunctions(lua_State* L);

}  // namespace script
