// The window usertypes and the window functions of the table "Global".
#pragma once

#include "engine/script/script_fn.h"

struct lua_State;

namespace script {

// Declares the usertypes "CUIInterface" (on the engine's layer type),
// "CUINode" (on the node type), "CUISkeleton", "CUICustom", "CUIText",
// "CUIText_BMFont", "CUITexture", "CUISpriteButton", "CUIActionBtn" and
// "CUISliderBar", and enters their methods.
void openUITypes(lua_State* L);

// Global functions (argument 1 is the table).
int GetUIInterface(eng::ScriptCall& c);
int UIShow(eng::ScriptCall& c);
int UIHide(eng::ScriptCall& c);
int IsUIShow(eng::ScriptCall& c);
int AllUIHide(eng::ScriptCall& c);
int SetUIActionDelayTime(eng::ScriptCall& c);

}  // namespace script
