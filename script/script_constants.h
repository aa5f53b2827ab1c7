// The numeric constants the scripts see as globals: combat states, areas,
// positions, hit results, record and effect kinds, skill ids and limits.
#pragma once

#include <cstddef>

struct lua_State;

namespace script {

struct ScriptConstant {
    const char* name;
    double value;
};

// Every registration in order; a name may appear more than once.
extern const ScriptConstant kScriptConstants[];
extern const std::size_t kScriptConstantCount;

// Registers the constants into the module on top of the stack (the root
// module during registration), in order.
void registerConstants(lua_State* L);

}  // namespace script
