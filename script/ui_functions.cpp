#include "script/ui_functions.h"

#include <string>

#include "engine/base/diagnostics.h"
#include "engine/script/binding.h"
#include "engine/script/lua_api.h"
#include "ui/interface/ui_interface.h"
#include "ui/interface/ui_interface_manager.h"
#include "ui/ui_window_manager.h"
#include "ui/widgets/ui_skeleton.h"

namespace script {

namespace {

using eng::ScriptCall;
using eng::ScriptFn;

const char* const kInterface = "CUIInterface";
const char* const kNode = "CUINode";
const char* const kCustom = "CUICustom";
const char* const kSkeleton = "CUISkeleton";
const char* const kBinding = "CLuaUI_Interface";

CUIInterface* windowAt(ScriptCall& c, int pos) {
    void* p = c.object(pos);
    return p ? static_cast<CUIInterface*>(static_cast<eng::Object*>(p)) : nullptr;
}

void pushWindow(ScriptCall& c, CUIInterface* w) { c.pushObject(static_cast<eng::Object*>(w), kInterface); }

int CreateNewInterface(ScriptCall& c) {
    const char* file = c.text(2);
    if (!file) return 0;
    pushWindow(c, CUIInterfaceManager::sharedManager()->LoadNewUIInterface(file));
    return 1;
}

int GetName(ScriptCall& c) {
    CUIInterface* w = windowAt(c, 1);
    if (!w) return 0;
    c.pushText(w->GetName());
    return 1;
}

// The widget under the usertype of its kind; the kinds whose usertypes come
// later are handed out as plain widgets, two kinds not at all.
int GetUINodeByName(ScriptCall& c) {
    CUIInterface* w = windowAt(c, 1);
    const char* name = c.text(2);
    if (!w || !name) return 0;
    CUINode* node = w->GetUINodeByName(name);
    if (!node) {
        c.fail("Not Found UI Node = %s", name);
        return 0;
    }
    const int type = node->GetType();
    if (type == UI_NODE_HEAT_DISTURB_SPRITE || type == UI_NODE_SCENE_DISTURB_SPRITE) return 0;
    const char* usertype = type == UI_NODE_CUSTOM ? kCustom : type == UI_NODE_SKELETON ? kSkeleton : kNode;
    c.pushObject(static_cast<eng::Object*>(node), usertype);
    return 1;
}

int GetOpacity(ScriptCall& c) {
    CUIInterface* w = windowAt(c, 1);
    if (!w) return 0;
    c.pushInt(w->getOpacity());
    return 1;
}

int SetOpacity(ScriptCall& c) {
    if (CUIInterface* w = windowAt(c, 1)) w->setOpacity(static_cast<std::uint8_t>(c.u32(2) & 0xffu));
    return 0;
}

int SetExclusiveLevel(ScriptCall& c) {
    if (CUIInterface* w = windowAt(c, 1)) w->SetExclusiveLevel(c.i32(2));
    return 0;
}

int GetExclusiveLevel(ScriptCall& c) {
    CUIInterface* w = windowAt(c, 1);
    if (!w) return 0;
    c.pushInt(w->GetExclusiveLevel());
    return 1;
}

int SetDragLock(ScriptCall& c) {
    if (CUIInterface* w = windowAt(c, 1)) w->SetDragLock(c.boolean(2));
    return 0;
}

int IsDragLocked(ScriptCall& c) {
    CUIInterface* w = windowAt(c, 1);
    if (!w) return 0;
    c.pushBool(w->IsDragLocked());
    return 1;
}

const ScriptFn kInterfaceMethods[] = {
    {kInterface, "CreateNewInterface", kBinding, "CreateNewInterface", "Ts", CreateNewInterface},
    {kInterface, "GetName", kBinding, "GetName", "U", GetName},
    {kInterface, "GetUINodeByName", kBinding, "GetUINodeByName", "Us", GetUINodeByName},
    {kInterface, "GetOpacity", kBinding, "GetOpacity", "U", GetOpacity},
    {kInterface, "SetOpacity", kBinding, "SetOpacity", "Un", SetOpacity},
    {kInterface, "SetExclusiveLevel", kBinding, "SetExclusiveLevel", "Un", SetExclusiveLevel},
    {kInterface, "GetExclusiveLevel", kBinding, "GetExclusiveLevel", "U", GetExclusiveLevel},
    {kInterface, "SetDragLock", kBinding, "SetDragLock", "Ub", SetDragLock},
    {kInterface, "IsDragLocked", kBinding, "IsDragLocked", "U", IsDragLocked},
};

// Every widget method first: a null widget raises the assertion box; one
// whose window was loaded but never shown builds its engine nodes now.
CUINode* uiNodeCheck(ScriptCall& c) {
    void* p = c.object(1);
    CUINode* node = p ? static_cast<CUINode*>(static_cast<eng::Object*>(p)) : nullptr;
    if (!node) {
        eng::assertBox("UIScriptInterface", "uiNodeCheck", 47);
        return nullptr;
    }
    if (!node->IsNodeInited()) node->InitNode(CUIInterfaceManager::sharedManager()->IsUIInterfaceInited());
    return node;
}

const char* const kNodeBinding = "CLuaUI_Node";

int NodeGetName(ScriptCall& c) {
    CUINode* n = uiNodeCheck(c);
    if (!n) return 0;
    c.pushText(n->GetName());
    return 1;
}

int NodeSetEvent(ScriptCall& c) {
    CUINode* n = uiNodeCheck(c);
    const char* event = c.text(2);
    const char* fn = c.text(3);
    if (n && event && fn) n->SetScriptFunction(event, fn);
    return 0;
}

const ScriptFn kNodeMethods[] = {
    {kNode, "GetName", kNodeBinding, "GetName", "U", NodeGetName},
    {kNode, "SetEvent", kNodeBinding, "SetEvent", "Uss", NodeSetEvent},
};

// ---------------------------------------------------------------- skeletons

const char* const kSkeletonBinding = "CLuaUI_Skeleton";

// The skeleton widget of argument 1 after the node guard, when it has its
// sprite; the methods do nothing otherwise.
CUISkeleton* skeletonCheck(ScriptCall& c) {
    auto* w = dynamic_cast<CUISkeleton*>(uiNodeCheck(c));
    return w && w->GetSkeletonSprite() ? w : nullptr;
}

int SkeletonPlayAction(ScriptCall& c) {
    if (CUISkeleton* w = skeletonCheck(c)) w->PlayAction(c.boolean(2));
    return 0;
}

// Without an argument the actions are removed; with false only paused.
int SkeletonStopAction(ScriptCall& c) {
    if (CUISkeleton* w = skeletonCheck(c)) w->StopAction(c.given(2) ? c.boolean(2) : true);
    return 0;
}

int SkeletonSetActionLoop(ScriptCall& c) {
    if (CUISkeleton* w = skeletonCheck(c)) w->SetActionLoop(c.boolean(2));
    return 0;
}

int SkeletonResetAction(ScriptCall& c) {
    if (CUISkeleton* w = skeletonCheck(c)) w->ResetAction(c.given(2) && c.boolean(2), c.given(3) && c.boolean(3));
    return 0;
}

int SkeletonInitWithFile(ScriptCall& c) {
    CUISkeleton* w = skeletonCheck(c);
    const char* file = c.text(2);
    if (w && file) w->InitWithFile(file);
    return 0;
}

int SkeletonSetFlip(ScriptCall& c) {
    if (CUISkeleton* w = skeletonCheck(c)) w->SetFlip(c.boolean(2), c.boolean(3));
    return 0;
}

int SkeletonSetCurrActionFrame(ScriptCall& c) {
    if (CUISkeleton* w = skeletonCheck(c)) w->SetCurrActionFrame(c.f32(2));
    return 0;
}

int SkeletonGetActionMaxTime(ScriptCall& c) {
    CUISkeleton* w = skeletonCheck(c);
    if (!w) return 0;
    c.pushNumber(w->GetActionMaxTime());
    return 1;
}

const ScriptFn kSkeletonMethods[] = {
    {kSkeleton, "PlayAction", kSkeletonBinding, "PlayAction", "Ub", SkeletonPlayAction},
    {kSkeleton, "StopAction", kSkeletonBinding, "StopAction", "U?b", SkeletonStopAction},
    {kSkeleton, "SetActionLoop", kSkeletonBinding, "SetActionLoop", "Ub", SkeletonSetActionLoop},
    {kSkeleton, "ResetAction", kSkeletonBinding, "ResetAction", "U?b?b", SkeletonResetAction},
    {kSkeleton, "InitWithFile", kSkeletonBinding, "InitWithFile", "Us", SkeletonInitWithFile},
    {kSkeleton, "SetFlip", kSkeletonBinding, "SetFlip", "Ubb", SkeletonSetFlip},
    {kSkeleton, "SetCurrActionFrame", kSkeletonBinding, "SetCurrActionFrame", "Un", SkeletonSetCurrActionFrame},
    {kSkeleton, "GetActionMaxTime", kSkeletonBinding, "GetActionMaxTime", "U", SkeletonGetActionMaxTime},
};

CUIWindowManager* windows() { return CUIWindowManager::SharedManager(); }

}  // namespace

void openUITypes(lua_State* L) {
    tolua_usertype(L, kInterface);
    tolua_usertype(L, kNode);
    tolua_usertype(L, kSkeleton);
    tolua_usertype(L, kCustom);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, kInterface, kInterface, eng::usertype::kLayer, nullptr);
    tolua_cclass(L, kNode, kNode, eng::usertype::kNode, nullptr);
    tolua_cclass(L, kSkeleton, kSkeleton, kNode, nullptr);
    tolua_cclass(L, kCustom, kCustom, kNode, nullptr);
    tolua_beginmodule(L, kInterface);
    eng::addScriptFns(L, kInterfaceMethods);
    tolua_endmodule(L);
    tolua_beginmodule(L, kNode);
    eng::addScriptFns(L, kNodeMethods);
    tolua_endmodule(L);
    tolua_beginmodule(L, kSkeleton);
    eng::addScriptFns(L, kSkeletonMethods);
    tolua_endmodule(L);
    tolua_endmodule(L);
}

int GetUIInterface(ScriptCall& c) {
    const char* name = c.text(2);
    if (!name) return 0;
    const std::string mapped = windows()->GetUIInterfaceNameByBaseName(name);
    CUIInterface* w = CUIInterfaceManager::sharedManager()->GetUIInterface(mapped);
    if (!w) {
        c.fail("Not Found UIInterface = %s", mapped.c_str());
        return 0;
    }
    pushWindow(c, w);
    return 1;
}

int UIShow(ScriptCall& c) {
    if (CUIInterface* w = windowAt(c, 2)) windows()->UIShow(w);
    return 0;
}

// With a boolean and a number after the window, the number becomes the delay
// time first and the boolean says whether to wait; otherwise at once.
int UIHide(ScriptCall& c) {
    CUIInterface* w = windowAt(c, 2);
    if (!w) return 0;
    lua_State* L = c.state();
    bool delayed = false;
    if (lua_isboolean(L, 3) && lua_type(L, 4) == LUA_TNUMBER) {
        windows()->SetUIActionDelayTime(c.f32(4));
        delayed = lua_toboolean(L, 3) != 0;
    }
    windows()->UIHide(w, delayed);
    return 0;
}

int IsUIShow(ScriptCall& c) {
    CUIInterface* w = windowAt(c, 2);
    c.pushBool(w && windows()->IsUIShow(w->tag()));
    return 1;
}

int AllUIHide(ScriptCall&) {
    windows()->AllUIHide(false);
    return 0;
}

int SetUIActionDelayTime(ScriptCall& c) {
    windows()->SetUIActionDelayTime(c.f32(2));
    return 0;
}

}  // namespace script
