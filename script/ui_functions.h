// The window usertypes and the window functions of the table "Global".
#pragma once

#include <vector>

#include "engine/script/script_fn.h"

struct lua_State;

namespace script {

// Declares the window usertype "CUIInterface" (on the engine's layer type),
// the widget base "CUINode" (on the node type) and one usertype per widget
// kind on it, and enters their methods.
void openUITypes(lua_State* L);

// The methods of the image, button, action button, slider, effect, map,
// shader, flow ball and spine widgets, kind by kind in registration order.
std::vector<eng::ScriptFn> widgetKindMethods();

// Global functions (argument 1 is the table).
int GetUIInterface(eng::ScriptCall& c);
int UIShow(eng::ScriptCall& c);
int UIHide(eng::ScriptCall& c);
int IsUIShow(eng::ScriptCall& c);
int AllUIHide(eng::ScriptCall& c);
int SetUIActionDelayTime(eng::ScriptCall& c);

}  // namespace script
