// The registered script functions, one null-terminated list per table.
#pragma once

#include "engine/script/lua_api.h"

namespace script {

struct ScriptFunction {
    const char* name;
    lua_CFunction fn;
};

// Null when the table has no functions yet.
const ScriptFunction* functionsOf(const char* table);

}  // namespace script
