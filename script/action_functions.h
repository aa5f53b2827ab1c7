// The script actions' usertypes, on the engine's timed-action type: their
// class tables and "create" functions.
#pragma once

struct lua_State;

namespace script {

// Declares "CCTimeRolling" and "CCUITextureProgressTimer" and enters their
// "create" (duration, first value, last value).
void openActionTypes(lua_State* L);

}  // namespace script
