// Texts of the few script functions that convert between the scripts' GBK
// and the UTF-8 of the interface, the fonts and the server. Every other
// function passes texts unchanged (ScriptCall::text, ScriptCall::pushText).
#pragma once

#include <string>

#include "engine/script/script_fn.h"

namespace script {

// The GBK text argument at `pos` converted to UTF-8; false (and `out`
// empty) when the argument holds no text.
bool utf8FromScript(const eng::ScriptCall& call, int pos, std::string& out);
// Pushes a UTF-8 text converted to GBK.
void pushAsScriptText(eng::ScriptCall& call, const std::string& utf8);

}  // namespace script
