// The player-data functions of the table "Global" (binding class
// "CScriptFunctionPlayerData"): account and attributes, tasks, copies,
// decks, competitive modes, the draft hall, friends, mail, shops, settings
// and the tutorial, over the player model and its card model.
#pragma once

#include <vector>

#include "engine/script/script_fn.h"

namespace script {

// The descriptors, in registration order.
const std::vector<eng::ScriptFn>& playerFunctions();

}  // namespace script
