/*
 * Fills class tables from descriptor arrays, either declaring the table first or extending one
 * already entered.
 */
#include "script/script_tables.h"

#include "engine/script/lua_api.h"
#include "engine/script/script_fn.h"
#include "script/script_functions.h"

namespace script {

const char* const kMainTables[4] = {"Global", "Combat", "GameState", "TalkingData"};

void enterTable(lua_State* L, const char* name) {
    tolua_cclass(L, name, name, "", nullptr);
    // Pushes the table just declared, so the functions land in it; endmodule puts the caller's
    // module back on top.
    tolua_beginmodule(L, name);
    for (const FunctionList& list : functionsOf(name))
        if (list.count) eng::addScriptFns(L, list.fns, list.count);
    tolua_endmodule(L);
}

void addToTable(lua_State* L, const char* name, const std::vector<eng::ScriptFn>& fns) {
    tolua_beginmodule(L, name);
    eng::addScriptFns(L, fns.data(), fns.size());
    tolua_endmodule(L);
}

}  // namespace script
