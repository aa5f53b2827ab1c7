// The script functions of the class tables, as descriptors in one array per
// table (see engine/script/script_fn.h).
#pragma once

#include <cstddef>
#include <vector>

#include "engine/script/script_fn.h"

namespace script {

struct FunctionList {
    const eng::ScriptFn* fns = nullptr;
    std::size_t count = 0;
};

// The functions registered into a class table ("Global", "GameState", ...),
// as the arrays that hold their descriptors, in registration order; empty
// for a table whose functions are not built yet.
std::vector<FunctionList> functionsOf(const char* table);

}  // namespace script
