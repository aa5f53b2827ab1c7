// The "Global" event and utility functions: arming an event for the last
// awaited reply, dictionary texts with arguments, text width, MD5 and URL
// coding, item keys, platform numbers, script URL requests and the web page
// view.
#pragma once

#include <string>
#include <vector>

#include "engine/script/script_fn.h"

struct lua_State;

namespace script {

// The descriptors, in registration order.
const std::vector<eng::ScriptFn>& eventFunctions();

// Sets them in the class table "Global" of the module on top of the stack.
void openEventFunctions(lua_State* L);

// A printf-like format whose every conversion takes the next text ("" when
// none is left); "%%" gives "%". Nothing beyond the texts is read or written,
// "%n" included; the result is cut to 511 bytes on a character boundary.
std::string formatWithTexts(const std::string& format, const std::vector<std::string>& texts);

}  // namespace script
