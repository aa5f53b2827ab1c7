// The script actions' usertypes: the extra timed and instant actions of the
// interface and the engine's three spline moves, each with its "create"
// (and the sequence's "addAction").
#pragma once

#include <vector>

#include "script/engine_ex_functions.h"

namespace script {

// The action usertypes' functions with their bases, one set per usertype.
// openEngineExTypes declares and enters them among the other
// engine-extension usertypes.
std::vector<FunctionSet> actionFunctions();

}  // namespace script
