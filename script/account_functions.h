// The "Global" functions over the login context of the local settings, the
// platform's game-URL list and lost orders, the fixed platform identifiers
// and keys, the text dictionary, the font aliases and the online flag
// (binding class "CGlobalScriptFunction").
#pragma once

#include <string>
#include <vector>

#include "engine/script/script_fn.h"

namespace script {

// The descriptors, in registration order.
const std::vector<eng::ScriptFn>& accountFunctions();

}  // namespace script
