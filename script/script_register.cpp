#include "script/script_register.h"

#include "core/states/script_system.h"
#include "engine/script/lua_api.h"
#include "script/script_tables.h"

// The engine-extension usertypes (extra actions, skeleton classes, spline
// actions) join here with the parts that define them.
int tolua_EngineEx_open(lua_State* L) {
    tolua_open(L);
    return 0;
}

// The UI usertypes (the window and the widgets) join here with the UI.
int ToLua_UI_Open(lua_State* L) {
    tolua_open(L);
    return 0;
}

void GameScriptRegister::ScriptRegister() {
    lua_State* L = CScriptSystem::LuaState();
    if (!L) return;
    tolua_open(L);
    script::registerTables(L);
    lua_settop(L, 0);
}
