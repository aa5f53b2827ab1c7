// The script functions of the class tables, as descriptors in one array per
// table (see engine/script/script_fn.h).
#pragma once

#include <cstddef>

#include "engine/script/script_fn.h"

namespace script {

struct FunctionList {
    const eng::ScriptFn* fns = nullptr;
    std::size_t count = 0;
};

// The functions registered into a class table ("Global", "GameState", ...);
// empty for a table whose functions are not built yet.
FunctionList functionsOf(const char* table);

}  // namespace script
