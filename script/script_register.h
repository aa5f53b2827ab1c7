// Registration of the game's script interface into the interpreter.
//
// The Lua engine's creation calls tolua_EngineEx_open and then ToLua_UI_Open
// (the engine-extension and UI usertypes); the script host calls
// GameScriptRegister::ScriptRegister at every start-up, also again on the
// same interpreter after a patch restart, which registers everything anew
// with the same values: the interface is then as it was.
#pragma once

struct lua_State;

int tolua_EngineEx_open(lua_State* L);
int ToLua_UI_Open(lua_State* L);

// Declares the usertypes of the class tables "Global", "Combat", "GameState"
// and "TalkingData", in this order.
void GameScriptTypeReg(lua_State* L);
// Declares the usertype "Global_platform".
void GameScripPlatformTypeReg(lua_State* L);

class GameScriptRegister {
public:
    // On the current script engine's state, in order: opens tolua++, declares
    // the table usertypes, enters "Global", "Combat", "GameState" and
    // "TalkingData" with their functions, registers the numeric constants,
    // then the "ZunSdk" and "Global_platform" tables.
    static void ScriptRegister();
};

class GameScriptFunctionZunSdk {
public:
    // Declares and enters the class table "ZunSdk" with its functions.
    static void ScriptRegister();
};

class CGlobalScriptFuntion_Platform {
public:
    // Declares and enters the empty class table "Global_platform".
    static void ScriptRegister();
};
