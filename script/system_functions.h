// The "Global" functions over the game's clock, version, message boxes,
// quitting, the resend of requests, the UI root and screen metrics.
#pragma once

#include <vector>

#include "engine/script/script_fn.h"

namespace script {

// The descriptors, in registration order.
const std::vector<eng::ScriptFn>& systemFunctions();

}  // namespace script
