#include "script/script_functions.h"

#include <cstring>

namespace script {

const ScriptFunction* functionsOf(const char* /*table*/) { return nullptr; }

}  // namespace script
