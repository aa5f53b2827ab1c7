// The class tables "ZunSdk" (the account-and-payment SDK over the Java
// bridge) and "TalkingData" (the analytics reports).
#pragma once

#include <vector>

#include "engine/script/script_fn.h"

namespace script {

// The descriptors, in registration order.
const std::vector<eng::ScriptFn>& zunSdkFunctions();
const std::vector<eng::ScriptFn>& talkingDataFunctions();

}  // namespace script
