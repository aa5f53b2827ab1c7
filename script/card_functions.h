// The "Global" functions over the player's card model: owned items, the
// lottery results, recommended decks and their requests.
#pragma once

#include <vector>

#include "engine/script/script_fn.h"

namespace script {

// The descriptors, in registration order.
const std::vector<eng::ScriptFn>& cardFunctions();

}  // namespace script
