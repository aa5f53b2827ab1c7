/*
 * Builds the script-visible interface in the interpreter: usertypes first, then the class tables
 * with their functions, then the constants. GameScriptRegister::ScriptRegister drives the sequence
 * and calls the two smaller registrations at its end. Each of the three fetches the Lua state
 * itself and does nothing when there is none.
 */
#include "script/script_register.h"

#include "core/states/script_system.h"
#include "engine/script/lua_api.h"
#include "script/combat_functions.h"
#include "script/engine_ex_functions.h"
#include "script/event_functions.h"
#include "script/script_constants.h"
#include "script/script_tables.h"
#include "script/ui_functions.h"

// The engine-extension usertypes: the extra and spline actions, the
// keyframe skeleton classes and the spine node.
int tolua_EngineEx_open(lua_State* L) {
    tolua_open(L);
    script::openEngineExTypes(L);
    return 0;
}

// The UI usertypes: the window and the widget base (the widget kinds join
// with their parts).
int ToLua_UI_Open(lua_State* L) {
    tolua_open(L);
    script::openUITypes(L);
    return 0;
}

void GameScriptTypeReg(lua_State* L) {
    for (const char* name : script::kMainTables) tolua_usertype(L, name);
}

void GameScripPlatformTypeReg(lua_State* L) { tolua_usertype(L, "Global_platform"); }

void GameScriptRegister::ScriptRegister() {
    lua_State* L = CScriptSystem::LuaState();
    if (!L) return;
    tolua_open(L);
    GameScriptTypeReg(L);
    // A null name selects the root module, so the tables and constants become globals. Each
    // beginmodule needs its endmodule, since everything entered between them goes into the module
    // on top of the stack.
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    for (const char* name : script::kMainTables) script::enterTable(L, name);
    script::openEventFunctions(L);
    script::openCombatFunctions(L);
    script::registerConstants(L);
    tolua_endmodule(L);
    // These two come after the endmodule because each opens the root module for itself.
    GameScriptFunctionZunSdk::ScriptRegister();
    CGlobalScriptFuntion_Platform::ScriptRegister();
    // Empties the whole stack, so a caller must not keep values of its own on it across this call.
    lua_settop(L, 0);
}

void GameScriptFunctionZunSdk::ScriptRegister() {
    lua_State* L = CScriptSystem::LuaState();
    if (!L) return;
    tolua_open(L);
    tolua_usertype(L, "ZunSdk");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    script::enterTable(L, "ZunSdk");
    tolua_endmodule(L);
}

void CGlobalScriptFuntion_Platform::ScriptRegister() {
    lua_State* L = CScriptSystem::LuaState();
    if (!L) return;
    tolua_open(L);
    GameScripPlatformTypeReg(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    script::enterTable(L, "Global_platform");
    tolua_endmodule(L);
}
