#include "script/action_functions.h"

#include "engine/script/binding.h"
#include "engine/script/lua_api.h"
#include "engine/script/script_fn.h"
#include "ui/actions/ui_actions.h"

namespace script {

namespace {

using eng::ScriptCall;
using eng::ScriptFn;

const char* const kTimeRolling = "CCTimeRolling";
const char* const kTextureProgress = "CCUITextureProgressTimer";

int TimeRollingCreate(ScriptCall& c) {
    c.pushObject(static_cast<eng::Object*>(CCTimeRolling::create(c.f32(2), c.f32(3), c.f32(4))), kTimeRolling);
    return 1;
}

int TextureProgressCreate(ScriptCall& c) {
    c.pushObject(static_cast<eng::Object*>(CCUITextureProgressTimer::create(c.f32(2), c.f32(3), c.f32(4))),
                 kTextureProgress);
    return 1;
}

const ScriptFn kTimeRollingFns[] = {
    {kTimeRolling, "create", "CLua_TimeRolling", "create", "Tnnn", TimeRollingCreate},
};
const ScriptFn kTextureProgressFns[] = {
    {kTextureProgress, "create", "CLua_UITextureProgressTimer", "create", "Tnnn", TextureProgressCreate},
};

}  // namespace

void openActionTypes(lua_State* L) {
    tolua_usertype(L, kTimeRolling);
    tolua_usertype(L, kTextureProgress);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, kTimeRolling, kTimeRolling, eng::usertype::kTimedAction, nullptr);
    tolua_beginmodule(L, kTimeRolling);
    eng::addScriptFns(L, kTimeRollingFns);
    tolua_endmodule(L);
    tolua_cclass(L, kTextureProgress, kTextureProgress, eng::usertype::kTimedAction, nullptr);
    tolua_beginmodule(L, kTextureProgress);
    eng::addScriptFns(L, kTextureProgressFns);
    tolua_endmodule(L);
    tolua_endmodule(L);
}

}  // namespace script
