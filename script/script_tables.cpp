#include "script/script_tables.h"

#include "engine/script/lua_api.h"
#include "script/script_functions.h"

namespace script {

namespace {
const char* const kTables[] = {"Global", "Combat", "GameState", "TalkingData"};
}

void registerTables(lua_State* L) {
    for (const char* name : kTables) tolua_usertype(L, name);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    for (const char* name : kTables) {
        tolua_cclass(L, name, name, "", nullptr);
        tolua_beginmodule(L, name);
        for (const ScriptFunction* f = functionsOf(name); f && f->name; ++f) tolua_function(L, f->name, f->fn);
        tolua_endmodule(L);
    }
    tolua_endmodule(L);
}

}  // namespace script
