// The engine-extension usertypes the scripts animate the interface with:
// the extra and spline actions, the skeleton part action, the skeleton
// sprite, the parsed skeleton file and the spine node.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/script/script_fn.h"

struct lua_State;

namespace script {

struct FunctionSet {
    const char* type;  // the usertype the functions are entered in
    const eng::ScriptFn* fns;
    std::size_t count;
    const char* base;  // the engine usertype its class entry derives from
};

// The usertypes' functions, in the order of their class entries.
std::vector<FunctionSet> engineExFunctions();

// Declares the usertypes and enters their classes and functions.
void openEngineExTypes(lua_State* L);

}  // namespace script
