// Registration of the game's script interface into the interpreter.
//
// The Lua engine's creation calls tolua_EngineEx_open and then ToLua_UI_Open
// (the engine-extension and UI usertypes); the script host calls
// GameScriptRegister::ScriptRegister at every start-up, also again on the
// same interpreter after a patch restart, which registers everything anew.
#pragma once

struct lua_State;

int tolua_EngineEx_open(lua_State* L);
int ToLua_UI_Open(lua_State* L);

class GameScriptRegister {
public:
    // Registers the script tables ("Global" first), their functions and the
    // numeric constants on the current script engine's state.
    static void ScriptRegister();
};
