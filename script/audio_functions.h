// The "Global" functions over the game's audio manager: music, effects by
// file or sound key, the two switches and the volumes.
#pragma once

#include <vector>

#include "engine/script/script_fn.h"

namespace script {

// The descriptors, in registration order.
const std::vector<eng::ScriptFn>& audioFunctions();

}  // namespace script
