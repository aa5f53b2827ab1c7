/*
 * Exposes the UI windows and widget kinds to Lua. Each function reads its arguments by stack
 * position from a ScriptCall, acts on the C++ object and returns how many values it pushed; 0
 * leaves the script with nothing. Widget methods go through uiNodeCheck, which also builds engine
 * nodes on first use, and then a dynamic_cast to the kind they serve. Tables of ScriptFn rows tie
 * the functions to usertype names, and openUITypes registers those tables with tolua, base classes
 * before the kinds derived from them. The functions at the end drive the shared window manager
 * instead of a widget.
 */
#include "script/ui_functions.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/diagnostics.h"
#include "engine/script/binding.h"
#include "engine/script/lua_api.h"
#include "ui/interface/ui_interface.h"
#include "ui/interface/ui_interface_manager.h"
#include "ui/layout/ui_data.h"
#include "ui/ui_window_manager.h"
#include "ui/widgets/ui_effect.h"
#include "ui/widgets/ui_list.h"
#include "ui/widgets/ui_note_pads.h"
#include "ui/widgets/ui_menu.h"
#include "ui/widgets/ui_shader_widgets.h"
#include "ui/widgets/ui_button.h"
#include "ui/widgets/ui_skeleton.h"
#include "ui/widgets/ui_slider_bar.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/ui_texture.h"

namespace script {

namespace {

using eng::ScriptCall;
using eng::ScriptFn;

// These usertype names serve twice: openUITypes registers the classes under them, and pushObject
// labels the objects handed to scripts with them. Both sides must use the same string, or a pushed
// object would not find the methods registered for its class.
const char* const kInterface = "CUIInterface";
const char* const kNode = "CUINode";
const char* const kCustom = "CUICustom";
const char* const kSkeleton = "CUISkeleton";
const char* const kText = "CUIText";
const char* const kBMFont = "CUIText_BMFont";
const char* const kTexture = "CUITexture";
const char* const kSpriteButton = "CUISpriteButton";
const char* const kList = "CUIList";
const char* const kEffect = "CUIEffect";
const char* const kActionBtn = "CUIActionBtn";
const char* const kNotePad = "CUINotePad";
const char* const kFloatPad = "CUIFloatPad";
const char* const kSliderBar = "CUISliderBar";
const char* const kMapLayer = "CUIMapLayer";
const char* const kUVAnimation = "CUIUVAnimation";
const char* const kHeatDisturb = "CUIHeatDisturbSprite";
const char* const kFlowBall = "CUIFlowBall";
const char* const kSpine = "CUISpine";
const char* const kMenu = "CUIMenu";
const char* const kBinding = "CLuaUI_Interface";

// The usertype each widget kind is handed out under, by kind; null for the
// two kinds scripts never receive.
const char* const kKindUsertypes[UI_NODE_TYPE_COUNT] = {
    kCustom,   kTexture,   kSpriteButton, kText,        kList,   kSkeleton, kEffect,   kActionBtn, kNotePad,
    kFloatPad, kSliderBar, kMapLayer,     kUVAnimation, nullptr, nullptr,   kFlowBall, kSpine,     kBMFont,
};

// Reads a window argument, giving null when the slot holds no object. The pointer passes through
// eng::Object* first because that is the type pushWindow stores; casting straight from void* could
// give a wrong address if the base is not at offset zero. The static_cast checks nothing at run
// time, so the argument must really be a window.
CUIInterface* windowAt(ScriptCall& c, int pos) {
    void* p = c.object(pos);
    return p ? static_cast<CUIInterface*>(static_cast<eng::Object*>(p)) : nullptr;
}

// The counterpart of windowAt: it converts to eng::Object* before pushing, so that the address
// stored in Lua is the one windowAt expects to read back.
void pushWindow(ScriptCall& c, CUIInterface* w) { c.pushObject(static_cast<eng::Object*>(w), kInterface); }

// Called on the class and not on an instance, so position 1 is the class itself and the file name
// is argument 2. A missing name returns nothing and loads nothing.
int CreateNewInterface(ScriptCall& c) {
    const char* file = c.text(2);
    if (!file) return 0;
    pushWindow(c, CUIInterfaceManager::sharedManager()->LoadNewUIInterface(file));
    return 1;
}

// The pattern the window getters here follow: a null window returns 0, so the script receives no
// value at all, while a successful call returns the number of values pushed.
int GetName(ScriptCall& c) {
    CUIInterface* w = windowAt(c, 1);
    if (!w) return 0;
    c.pushText(w->GetName());
    return 1;
}

// The widget under the usertype of its kind; two kinds not at all.
int GetUINodeByName(ScriptCall& c) {
    CUIInterface* w = windowAt(c, 1);
    const char* name = c.text(2);
    if (!w || !name) return 0;
    // The two failures differ: a null window or nil name returns quietly, while a name the window
    // does not know is reported through fail with the name in the message.
    CUINode* node = w->GetUINodeByName(name);
    if (!node) {
        c.fail("Not Found UI Node = %s", name);
        return 0;
    }
    const int type = node->GetType();
    // A kind outside the table is still handed out, under the plain node usertype, so only the
    // common node methods reach it. A kind inside the table whose entry is null (13 or 14,
    // counting from 0) stops at the next test and returns nothing, without an error.
    const char* usertype = type >= 0 && type < UI_NODE_TYPE_COUNT ? kKindUsertypes[type] : kNode;
    if (!usertype) return 0;
    c.pushObject(static_cast<eng::Object*>(node), usertype);
    return 1;
}

int GetOpacity(ScriptCall& c) {
    CUIInterface* w = windowAt(c, 1);
    if (!w) return 0;
    c.pushInt(w->getOpacity());
    return 1;
}

// Only the low eight bits of the number are kept, so values wrap and are not clamped: 255 stays
// 255, 256 becomes 0 and 300 becomes 44.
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

// Rows are positional: the usertype, the method's name there, the binding class and function
// names, the argument signature and the C++ function. In the signatures "s", "n" and "b" line up
// with the text, number and boolean reads, and "?" marks an argument that may be left out. Keep a
// signature in step with the positions its function reads.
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
    // The same route as windowAt: the stored address is that of the eng::Object base, so it has to
    // be cast back through that type before it becomes a CUINode.
    void* p = c.object(1);
    CUINode* node = p ? static_cast<CUINode*>(static_cast<eng::Object*>(p)) : nullptr;
    if (!node) {
        eng::assertBox("UIScriptInterface", "uiNodeCheck", 47);
        return nullptr;
    }
    // The building happens here so that the methods behind this guard can rely on engine nodes
    // even when the window was never shown. It runs once per widget, as IsNodeInited turns later
    // calls away, and it is told whether the interface system itself is already up.
    if (!node->IsNodeInited()) node->InitNode(CUIInterfaceManager::sharedManager()->IsUIInterfaceInited());
    return node;
}

// A widget kind's name getter: the name after the guard, nothing on a widget
// of another kind.
template <class W, const std::string& (W::*Get)() const>
int NameOf(ScriptCall& c) {
    // The guard runs before the kind is tested, so a widget of the wrong kind is still built, and
    // a null one raises the assertion box once before dynamic_cast passes the null on. The other
    // templates and the *Check helpers below behave the same way.
    auto* w = dynamic_cast<W*>(uiNodeCheck(c));
    if (!w) return 0;
    c.pushText((w->*Get)());
    return 1;
}

// A widget kind's image or file setter, loading at once; a nil name changes
// nothing.
template <class W, void (W::*Set)(const std::string&, bool)>
int SetLoaded(ScriptCall& c) {
    // The widget is guarded before the name is looked at, so a call with a nil name still builds
    // the widget's nodes although it sets nothing.
    auto* w = dynamic_cast<W*>(uiNodeCheck(c));
    const char* name = c.text(2);
    if (w && name) (w->*Set)(name, true);
    return 0;
}

// One value got or set on a widget of kind W after the guard; nothing on a
// widget of another kind.
template <class W, class R, R (W::*Get)() const>
int KindGet(ScriptCall& c) {
    auto* w = dynamic_cast<W*>(uiNodeCheck(c));
    if (!w) return 0;
    // The type has to be chosen at compile time because a bool pushed as a number would reach Lua
    // as 0 or 1, and Lua counts 0 as true in a condition. Other result types, int and float in the
    // rows below, go out as numbers.
    if constexpr (std::is_same_v<R, bool>)
        c.pushBool((w->*Get)());
    else
        c.pushNumber((w->*Get)());
    return 1;
}

// The member pointer is a template argument, so each instantiation is an ordinary function taking
// a ScriptCall and fits a table row directly. The setter must be declared by W itself with exactly
// this signature: a pointer to a base class member is not converted when used as a template
// argument.
template <class W, void (W::*Set)(int)>
int KindSetInt(ScriptCall& c) {
    if (auto* w = dynamic_cast<W*>(uiNodeCheck(c))) (w->*Set)(c.i32(2));
    return 0;
}

// As KindSetInt, for setters that take a float; argument 2 is read as a float, so fractions
// survive.
template <class W, void (W::*Set)(float)>
int KindSetFloat(ScriptCall& c) {
    if (auto* w = dynamic_cast<W*>(uiNodeCheck(c))) (w->*Set)(c.f32(2));
    return 0;
}

// As KindSetInt, for setters that take a bool. ListSetListType and NotePadSetOverDragEnable are
// separate functions because their rows declare a number for what ends up as a truth value.
template <class W, void (W::*Set)(bool)>
int KindSetBool(ScriptCall& c) {
    if (auto* w = dynamic_cast<W*>(uiNodeCheck(c))) (w->*Set)(c.boolean(2));
    return 0;
}

// A text setter; a nil text changes nothing.
template <class W, void (W::*Set)(const std::string&)>
int KindSetText(ScriptCall& c) {
    // The text is passed on exactly as the script gave it, with no conversion from GBK. A setter
    // that needs the conversion has to use fromScript in a function of its own, as NotePadSetText
    // does.
    auto* w = dynamic_cast<W*>(uiNodeCheck(c));
    const char* text = c.text(2);
    if (w && text) (w->*Set)(text);
    return 0;
}

// For actions without arguments or results, such as RemoveAllItem or ClearAllNotes; anything else
// the script passes is ignored.
template <class W, void (W::*Run)()>
int KindRun(ScriptCall& c) {
    if (auto* w = dynamic_cast<W*>(uiNodeCheck(c))) (w->*Run)();
    return 0;
}

const char* const kNodeBinding = "CLuaUI_Node";

int NodeGetName(ScriptCall& c) {
    CUINode* n = uiNodeCheck(c);
    if (!n) return 0;
    c.pushText(n->GetName());
    return 1;
}

// Binds a script function, given by name, to an event of the widget. Both names are required; with
// either one nil the binding stays as it was.
int NodeSetEvent(ScriptCall& c) {
    CUINode* n = uiNodeCheck(c);
    const char* event = c.text(2);
    const char* fn = c.text(3);
    if (n && event && fn) n->SetScriptFunction(event, fn);
    return 0;
}

int NodeIsEnable(ScriptCall& c) {
    CUINode* n = uiNodeCheck(c);
    if (!n) return 0;
    c.pushBool(n->IsEnable());
    return 1;
}

// The widget has separate Enable and Disable calls where scripts have one setter, so the boolean
// picks between them and KindSetBool does not fit.
int NodeSetEnable(ScriptCall& c) {
    CUINode* n = uiNodeCheck(c);
    if (!n) return 0;
    if (c.boolean(2))
        n->Enable();
    else
        n->Disable();
    return 0;
}

// Position and size as the layout record holds them (0 without a record).
int NodeGetOriginPos(ScriptCall& c) {
    CUINode* n = uiNodeCheck(c);
    if (!n) return 0;
    // These values come from the layout record and not from the engine node, whereas
    // GetParentRelativePos works from live engine positions. The two can therefore describe
    // different coordinates for the same widget. Two numbers are pushed even without a record, so
    // scripts can unpack both.
    const CUIBaseData* record = n->GetLayoutData();
    c.pushNumber(record ? record->rect.origin.x : 0.0f);
    c.pushNumber(record ? record->rect.origin.y : 0.0f);
    return 2;
}

int NodeSetOriginPos(ScriptCall& c) {
    if (CUINode* n = uiNodeCheck(c)) n->SetAbsolutePos(eng::Point(c.f32(2), c.f32(3)));
    return 0;
}

// Width and height from the same layout record as GetOriginPos, again two zeros when the widget
// has none.
int NodeGetSize(ScriptCall& c) {
    CUINode* n = uiNodeCheck(c);
    if (!n) return 0;
    const CUIBaseData* record = n->GetLayoutData();
    c.pushNumber(record ? record->rect.size.width : 0.0f);
    c.pushNumber(record ? record->rect.size.height : 0.0f);
    return 2;
}

int NodeSetSize(ScriptCall& c) {
    if (CUINode* n = uiNodeCheck(c)) n->SetAbsoluteSize(eng::Size(c.f32(2), c.f32(3)));
    return 0;
}

// Sums positions up to the ancestor; without it on the way, a box once and
// the sum up to the root.
int NodeGetParentRelativePos(ScriptCall& c) {
    CUINode* n = uiNodeCheck(c);
    if (!n) return 0;
    // A nil ancestor stays null through the casts. It never matches in the loop, since a null
    // parent is tested first, so such a call sums up to the root and shows the message box.
    const eng::Node* ancestor = static_cast<eng::Node*>(static_cast<eng::Object*>(c.object(2)));
    float x = n->position().x;
    float y = n->position().y;
    // Starts from the node's own position and adds one ancestor's offset per turn. The loop has no
    // condition of its own: it ends at the ancestor or, after the message box, when the parents
    // run out, and the sum reached by then is pushed either way.
    for (const eng::Node* parent = n->parent();; parent = parent->parent()) {
        if (!parent) {
            eng::messageBox("No Found Parent!", "GetParentRelativePos");
            break;
        }
        // The test comes before the additions, so the ancestor's own position is left out and the
        // result is relative to the ancestor's origin.
        if (parent == ancestor) break;
        x += parent->position().x;
        y += parent->position().y;
        // A parent with a non-zero anchor is taken as centred, so half its size is removed to get
        // from its position to its corner. For a node at (10, 5) in a parent at (100, 50) of size
        // 40 by 20 anchored at its middle, x is 10 + 100 - 20 = 90 and y is 5 + 50 - 10 = 45.
        if (parent->anchorPoint().x != 0 || parent->anchorPoint().y != 0) {
            x -= parent->contentSize().width * 0.5f;
            y -= parent->contentSize().height * 0.5f;
        }
    }
    c.pushNumber(x);
    c.pushNumber(y);
    return 2;
}

int NodeSetOpacity(ScriptCall& c) {
    if (CUINode* n = uiNodeCheck(c)) n->setOpacity(static_cast<std::uint8_t>(c.u32(2) & 0xffu));
    return 0;
}

int NodeGetOpacity(ScriptCall& c) {
    CUINode* n = uiNodeCheck(c);
    if (!n) return 0;
    c.pushInt(n->getOpacity());
    return 1;
}

// One colour channel from an argument, wrapped to its low eight bits as for opacity: 256 gives 0,
// not full brightness.
std::uint8_t low8(ScriptCall& c, int pos) { return static_cast<std::uint8_t>(c.u32(pos) & 0xffu); }

int NodeSetColor(ScriptCall& c) {
    if (CUINode* n = uiNodeCheck(c)) n->setColor(eng::Color3B{low8(c, 2), low8(c, 3), low8(c, 4)});
    return 0;
}

int NodeSetPriority(ScriptCall& c) {
    if (CUINode* n = uiNodeCheck(c)) n->SetPriority(c.i32(2));
    return 0;
}

// The answer is pushed as an integer, so scripts must compare it with a number: in Lua a plain
// condition would take 0 as true.
int NodeRectContainsPoint(ScriptCall& c) {
    CUINode* n = uiNodeCheck(c);
    if (!n) return 0;
    // Argument 4 is optional and is read as a number, not a boolean. Left out it means true;
    // given, anything but 0 means true.
    const bool respond = c.given(4) ? c.i32(4) != 0 : true;
    c.pushInt(n->RectContainsPoint(eng::Point(c.f32(2), c.f32(3)), respond));
    return 1;
}

// Turns the bool into the number 1 or 0, in line with RectContainsPoint, so here too scripts
// compare with a number.
int NodeCheckContainsByWorldPos(ScriptCall& c) {
    CUINode* n = uiNodeCheck(c);
    if (!n) return 0;
    c.pushInt(n->CheckContainsByWorldPos(eng::Point(c.f32(2), c.f32(3))) ? 1 : 0);
    return 1;
}

// Kept for old scripts: both debug-name functions do nothing.
int NodeDebugName(ScriptCall&) { return 0; }

int NodeSetViewCut(ScriptCall& c) {
    if (CUINode* n = uiNodeCheck(c)) n->SetViewCut(c.boolean(2));
    return 0;
}

// The four numbers are read as floats and then cut towards zero: 10.9 becomes 10 and -0.5 becomes
// 0. Fractions of a unit are lost on the way to the widget, which takes whole numbers.
int NodeSetViewCutRect(ScriptCall& c) {
    if (CUINode* n = uiNodeCheck(c))
        n->SetViewCutRect(static_cast<int>(c.f32(2)), static_cast<int>(c.f32(3)), static_cast<int>(c.f32(4)),
                          static_cast<int>(c.f32(5)));
    return 0;
}

// Takes the point as two numbers and gives the converted one back as two numbers, which the script
// receives as x, y and not as a point object.
int NodeGetDeviceConvertPos(ScriptCall& c) {
    CUINode* n = uiNodeCheck(c);
    if (!n) return 0;
    const eng::Point p = n->GetDeviceConvertPos(c.f32(2), c.f32(3));
    c.pushNumber(p.x);
    c.pushNumber(p.y);
    return 2;
}

// Methods common to the widget kinds. They are registered once, on the node usertype, and reach
// the kinds through the base class named in openUITypes, so they need no copy in the tables of the
// kinds.
const ScriptFn kNodeMethods[] = {
    {kNode, "GetName", kNodeBinding, "GetName", "U", NodeGetName},
    {kNode, "IsEnable", kNodeBinding, "IsEnable", "U", NodeIsEnable},
    {kNode, "SetEnable", kNodeBinding, "SetEnable", "Ub", NodeSetEnable},
    {kNode, "GetOriginPos", kNodeBinding, "GetOriginPos", "U", NodeGetOriginPos},
    {kNode, "SetOriginPos", kNodeBinding, "SetOriginPos", "Unn", NodeSetOriginPos},
    {kNode, "GetSize", kNodeBinding, "GetSize", "U", NodeGetSize},
    {kNode, "SetSize", kNodeBinding, "SetSize", "Unn", NodeSetSize},
    {kNode, "SetEvent", kNodeBinding, "SetEvent", "Uss", NodeSetEvent},
    {kNode, "GetParentRelativePos", kNodeBinding, "GetParentRelativePos", "Uu(Node)", NodeGetParentRelativePos},
    {kNode, "SetOpacity", kNodeBinding, "SetOpacity", "Un", NodeSetOpacity},
    {kNode, "GetOpacity", kNodeBinding, "GetOpacity", "U", NodeGetOpacity},
    {kNode, "SetColor", kNodeBinding, "SetColor", "Unnn", NodeSetColor},
    {kNode, "SetPriority", kNodeBinding, "SetPriority", "Un", NodeSetPriority},
    {kNode, "RectContainsPoint", kNodeBinding, "RectContainsPoint", "Unn?n", NodeRectContainsPoint},
    {kNode, "CheckContainsByWorldPos", kNodeBinding, "CheckContainsByWorldPos", "Unn", NodeCheckContainsByWorldPos},
    {kNode, "SetDebugName", kNodeBinding, "SetDebugName", "X", NodeDebugName},
    {kNode, "GetDebugName", kNodeBinding, "GetDebugName", "X", NodeDebugName},
    {kNode, "SetViewCut", kNodeBinding, "SetViewCut", "Ub", NodeSetViewCut},
    {kNode, "SetViewCutRect", kNodeBinding, "SetViewCutRect", "Unnnn", NodeSetViewCutRect},
    {kNode, "GetDeviceConvertPos", kNodeBinding, "GetDeviceConvertPos", "Unn", NodeGetDeviceConvertPos},
};

// ---------------------------------------------------------------- touch areas

const char* const kCustomBinding = "CLuaUI_Custom";

// Where the area's last touch was, in world points.
int CustomGetTouchPos(ScriptCall& c) {
    // Two results, x then y; a widget that is not a touch area gives none instead of zeros, so a
    // script can tell the cases apart.
    auto* w = dynamic_cast<CUICustom*>(uiNodeCheck(c));
    if (!w) return 0;
    c.pushNumber(w->LastTouch().x);
    c.pushNumber(w->LastTouch().y);
    return 2;
}

const ScriptFn kCustomMethods[] = {
    {kCustom, "GetTouchPos", kCustomBinding, "GetTouchPos", "U", CustomGetTouchPos},
};

// ---------------------------------------------------------------- skeletons

const char* const kSkeletonBinding = "CLuaUI_Skeleton";

// The skeleton widget of argument 1 after the node guard, when it has its
// sprite; the methods do nothing otherwise.
CUISkeleton* skeletonCheck(ScriptCall& c) {
    // The sprite is tested after uiNodeCheck because that call may have only just built the
    // widget's nodes; testing earlier could turn away a widget that was about to be ready.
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

// Both flags are optional and count as false when left out, the opposite of StopAction, where a
// missing flag means true. Testing given first keeps an absent argument from being read.
int SkeletonResetAction(ScriptCall& c) {
    if (CUISkeleton* w = skeletonCheck(c)) w->ResetAction(c.given(2) && c.boolean(2), c.given(3) && c.boolean(3));
    return 0;
}

// This goes through skeletonCheck like the other methods, so the widget must already have its
// sprite for the new file to be taken; without one the call does nothing.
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

// ---------------------------------------------------------------- texts

const char* const kTextBinding = "CLuaUI_Text";
// From here on come the text helpers. Text written by scripts passes through fromScript on its way
// in and text read back passes through toScript on its way out, with the same optional flag
// switching off both conversions.
const char* const kBMFontBinding = "CLuaUI_BMFont";

// Script texts are GBK; the widgets keep UTF-8. Only the boolean true at
// `flagPos` says the script's text is UTF-8 already.
bool saysUtf8(ScriptCall& c, int flagPos) { return c.given(flagPos) && c.boolean(flagPos); }

// flagPos is the position of the optional flag, which comes right after the text: a text at 2 has
// its flag at 3. The text pointer must not be null, since a std::string is built from it at once,
// so callers test it first.
std::string fromScript(ScriptCall& c, const char* text, int flagPos) {
    const std::string in(text);
    return saysUtf8(c, flagPos) ? in : UIToUtf8(in);
}

// The reverse of fromScript. A getter has no text argument, so its flag moves up to position 2. A
// script that sets a text with the flag should also read it with the flag, or it gets the GBK form
// back.
std::string toScript(ScriptCall& c, const std::string& utf8, int flagPos) {
    return saysUtf8(c, flagPos) ? utf8 : UIToMultibyte(utf8);
}

// Wraps to the low eight bits just as low8 does for the node colour.
std::uint8_t byteAt(ScriptCall& c, int pos) { return static_cast<std::uint8_t>(c.u32(pos) & 0xffu); }
// Reads three neighbouring arguments starting at pos as red, green and blue. With pos 2, as in the
// setters here, these are arguments 2, 3 and 4.
eng::Color3B colorAt(ScriptCall& c, int pos) { return {byteAt(c, pos), byteAt(c, pos + 1), byteAt(c, pos + 2)}; }

// Null for a null widget as well as for one that is not a text, so callers need a single test. The
// same holds for the one-line *Check helpers of the other kinds.
CUIText* textCheck(ScriptCall& c) { return dynamic_cast<CUIText*>(uiNodeCheck(c)); }

// The flag at position 2 asks for the UTF-8 the widget holds; without it the script receives the
// multibyte form.
int TextGetText(ScriptCall& c) {
    CUIText* w = textCheck(c);
    if (!w) return 0;
    c.pushText(toScript(c, w->GetText(), 2));
    return 1;
}

// The third argument is read and has no effect.
int TextSetText(ScriptCall& c) {
    CUIText* w = textCheck(c);
    const char* text = c.text(2);
    // The last argument tells the widget whether the interface system is up, the same state
    // uiNodeCheck passes to InitNode.
    if (w && text) w->SetText(fromScript(c, text, 3), CUIInterfaceManager::sharedManager()->IsUIInterfaceInited());
    return 0;
}

// The size is not checked: an absent one reads as 0.
int TextSetTextFont(ScriptCall& c) {
    CUIText* w = textCheck(c);
    const char* font = c.text(2);
    if (w && font) w->SetFont(font, c.f32(3));
    return 0;
}

int TextSetPlaceHolder(ScriptCall& c) {
    CUIText* w = textCheck(c);
    const char* text = c.text(2);
    if (w && text) w->SetPlaceHolder(fromScript(c, text, 3));
    return 0;
}

// The colour arrives as one Color3B object, not as three numbers like in SetColor. A nil colour
// leaves the placeholder as it is.
int TextSetColorPlaceHolder(ScriptCall& c) {
    CUIText* w = textCheck(c);
    const auto* color = c.object<eng::Color3B>(2);
    if (w && color) w->SetColorPlaceHolder(*color);
    return 0;
}

// Two results, the font name and then its size, in the order SetFont takes them, so a script can
// pass the results of one call on to the other. The name goes out unconverted.
int TextGetFont(ScriptCall& c) {
    CUIText* w = textCheck(c);
    if (!w) return 0;
    c.pushText(w->GetFont());
    c.pushNumber(w->GetFontSize());
    return 2;
}

// Does the same work as SetTextFont. The rows differ only in their signatures: this one requires
// the size as a number, the other leaves it unchecked.
int TextSetFont(ScriptCall& c) {
    CUIText* w = textCheck(c);
    const char* font = c.text(2);
    if (w && font) w->SetFont(font, c.f32(3));
    return 0;
}

int TextIsReadOnly(ScriptCall& c) {
    CUIText* w = textCheck(c);
    if (!w) return 0;
    c.pushBool(w->IsReadOnly());
    return 1;
}

int TextSetReadOnly(ScriptCall& c) {
    if (CUIText* w = textCheck(c)) w->SetReadOnly(c.boolean(2));
    return 0;
}

int TextGetDockType(ScriptCall& c) {
    CUIText* w = textCheck(c);
    if (!w) return 0;
    c.pushInt(w->GetDockType());
    return 1;
}

int TextSetDockType(ScriptCall& c) {
    if (CUIText* w = textCheck(c)) w->SetDockType(c.i32(2));
    return 0;
}

int TextGetTextDockType(ScriptCall& c) {
    CUIText* w = textCheck(c);
    if (!w) return 0;
    c.pushInt(w->GetTextDockType());
    return 1;
}

int TextSetTextDockType(ScriptCall& c) {
    if (CUIText* w = textCheck(c)) w->SetTextDockType(c.i32(2));
    return 0;
}

// The colour of the widget's label; nothing while it has none.
int TextGetColor(ScriptCall& c) {
    CUIText* w = textCheck(c);
    // The label is tested separately because a text widget may have none even after the guard.
    // Returning no values, not three zeros, keeps that case distinct from black.
    if (!w || !w->GetTextField()) return 0;
    const eng::Color3B& color = w->GetTextField()->getColor();
    c.pushInt(color.r);
    c.pushInt(color.g);
    c.pushInt(color.b);
    return 3;
}

int TextSetColor(ScriptCall& c) {
    if (CUIText* w = textCheck(c)) w->setColor(colorAt(c, 2));
    return 0;
}

// The script's boolean becomes the widget's edit type: 1 for several lines, 0 for one.
int TextSetMultiLineEnable(ScriptCall& c) {
    if (CUIText* w = textCheck(c)) w->SetTextEditType(c.boolean(2) ? 1 : 0);
    return 0;
}

// Kept for the scripts that call it; the width comes from the dimensions.
int TextSetMultiTextWidth(ScriptCall& c) {
    // The guard still runs although nothing is set, so a null widget raises the assertion box and
    // an unbuilt one is built, as with the other text methods.
    textCheck(c);
    return 0;
}

// The limit is argument 2. The optional flag after it counts as false when it is left out.
int TextSetInputCountLimit(ScriptCall& c) {
    if (CUIText* w = textCheck(c)) w->SetInputCountLimit(c.i32(2), c.given(3) && c.boolean(3));
    return 0;
}

int TextSetIMEKeyBoardType(ScriptCall& c) {
    if (CUIText* w = textCheck(c)) w->SetIMEKeyBoardType(c.i32(2));
    return 0;
}

// Takes three numbers like SetColor, with the same wrap to eight bits per channel.
int TextSetBlinkLabelColor(ScriptCall& c) {
    if (CUIText* w = textCheck(c)) w->SetBlinkLabelColor(colorAt(c, 2));
    return 0;
}

int TextSetInputMask(ScriptCall& c) {
    if (CUIText* w = textCheck(c)) w->setInputMask(c.boolean(2));
    return 0;
}

int TextDetachWithIME(ScriptCall& c) {
    if (CUIText* w = textCheck(c)) w->DetachWithIME();
    return 0;
}

int TextSetDimensions(ScriptCall& c) {
    if (CUIText* w = textCheck(c)) w->SetDimensions(c.f32(2), c.f32(3));
    return 0;
}

// The widget ignores kinds other than "Insert" and "Delete".
int TextAddScriptFunctionOnLength(ScriptCall& c) {
    CUIText* w = textCheck(c);
    // The arguments are the length, the kind and the script, in that order. The length is read
    // only when both texts are present, so a nil in either adds nothing.
    const char* kind = c.text(3);
    const char* script = c.text(4);
    if (w && kind && script) w->AddScriptFunctionOnLength(c.i32(2), kind, script);
    return 0;
}

// Pushes the duration and the height of the keyboard's end rectangle; the rest of the keyboard
// information stays on this side. Scripts can use the pair to move the interface along with the
// keyboard.
int TextGetKeyBoardNotificationInfo(ScriptCall& c) {
    CUIText* w = textCheck(c);
    if (!w) return 0;
    const eng::KeyboardInfo& k = w->KeyboardNotification();
    c.pushNumber(k.duration);
    c.pushNumber(k.end.size.height);
    return 2;
}

// The optional "?b" after a text is the UTF-8 flag read by saysUtf8. If a row gains an argument
// before it, the flag position passed to fromScript or toScript has to move as well.
const ScriptFn kTextMethods[] = {
    {kText, "GetText", kTextBinding, "GetText", "U?b", TextGetText},
    {kText, "SetText", kTextBinding, "SetText", "Us?b?b", TextSetText},
    {kText, "SetTextFont", kTextBinding, "SetTextFont", "Us~", TextSetTextFont},
    {kText, "SetPlaceHolder", kTextBinding, "SetPlaceHolder", "Us?b", TextSetPlaceHolder},
    {kText, "SetColorPlaceHolder", kTextBinding, "SetColorPlaceHolder", "Uu(Color3)", TextSetColorPlaceHolder},
    {kText, "GetFont", kTextBinding, "GetFont", "U", TextGetFont},
    {kText, "SetFont", kTextBinding, "SetFont", "Usn", TextSetFont},
    {kText, "IsReadOnly", kTextBinding, "IsReadOnly", "U", TextIsReadOnly},
    {kText, "SetReadOnly", kTextBinding, "SetReadOnly", "Ub", TextSetReadOnly},
    {kText, "GetDockType", kTextBinding, "GetDockType", "U", TextGetDockType},
    {kText, "SetDockType", kTextBinding, "SetDockType", "Un", TextSetDockType},
    {kText, "GetTextDockType", kTextBinding, "GetTextDockType", "U", TextGetTextDockType},
    {kText, "SetTextDockType", kTextBinding, "SetTextDockType", "Un", TextSetTextDockType},
    {kText, "GetColor", kTextBinding, "GetColor", "U", TextGetColor},
    {kText, "SetColor", kTextBinding, "SetColor", "Unnn", TextSetColor},
    {kText, "SetMultiLineEnable", kTextBinding, "SetMultiLineEnable", "Ub", TextSetMultiLineEnable},
    {kText, "SetMultiTextWidth", kTextBinding, "SetMultiTextWidth", "Un", TextSetMultiTextWidth},
    {kText, "SetInputCountLimit", kTextBinding, "SetInputCountLimit", "Un?b", TextSetInputCountLimit},
    {kText, "SetIMEKeyBoardType", kTextBinding, "SetIMEKeyBoardType", "Un", TextSetIMEKeyBoardType},
    {kText, "SetBlinkLabelColor", kTextBinding, "SetBlinkLabelColor", "Unnn", TextSetBlinkLabelColor},
    {kText, "SetInputMask", kTextBinding, "SetInputMask", "Ub", TextSetInputMask},
    {kText, "DetachWithIME", kTextBinding, "DetachWithIME", "U", TextDetachWithIME},
    {kText, "SetDimensions", kTextBinding, "SetDimensions", "Unn", TextSetDimensions},
    {kText, "AddScriptFunctionOnLength", kTextBinding, "AddScriptFunctionOnLength", "Unss",
     TextAddScriptFunctionOnLength},
    {kText, "GetKeyBoardNotificationInfo", kTextBinding, "GetKeyBoardNotificationInfo", "U",
     TextGetKeyBoardNotificationInfo},
};

// Guards the bitmap font text, which has its own usertype, binding and methods apart from those of
// CUIText.
CUIText_BMFont* bmFontCheck(ScriptCall& c) { return dynamic_cast<CUIText_BMFont*>(uiNodeCheck(c)); }

// Unlike TextSetText, the text goes to the widget unconverted and there is no encoding flag.
// BMFontGetText mirrors this, so a script reads back whatever encoding the widget holds.
int BMFontSetText(ScriptCall& c) {
    CUIText_BMFont* w = bmFontCheck(c);
    const char* text = c.text(2);
    if (w && text) w->SetText(text, true);
    return 0;
}

int BMFontGetText(ScriptCall& c) {
    CUIText_BMFont* w = bmFontCheck(c);
    if (!w) return 0;
    c.pushText(w->GetText());
    return 1;
}

int BMFontSetFont(ScriptCall& c) {
    CUIText_BMFont* w = bmFontCheck(c);
    const char* font = c.text(2);
    if (w && font) w->SetFont(font);
    return 0;
}

int BMFontSetScaleSize(ScriptCall& c) {
    if (CUIText_BMFont* w = bmFontCheck(c)) w->SetScaleSize(c.f32(2));
    return 0;
}

int BMFontSetKerning(ScriptCall& c) {
    if (CUIText_BMFont* w = bmFontCheck(c)) w->SetKerning(c.f32(2));
    return 0;
}

const ScriptFn kBMFontMethods[] = {
    {kBMFont, "SetText", kBMFontBinding, "SetText", "Us", BMFontSetText},
    {kBMFont, "GetText", kBMFontBinding, "GetText", "U", BMFontGetText},
    {kBMFont, "SetFont", kBMFontBinding, "SetFont", "Us", BMFontSetFont},
    {kBMFont, "SetScaleSize", kBMFontBinding, "SetScaleSize", "Un", BMFontSetScaleSize},
    {kBMFont, "SetKerning", kBMFontBinding, "SetKerning", "Un", BMFontSetKerning},
};

// ---------------------------------------------------------------- effect, map, flow ball and spine widgets

const char* const kEffectBinding = "CLuaUI_Effect";

// The effect methods differ from the skeleton ones in that they test only the kind and not whether
// anything is loaded.
CUIEffect* effectCheck(ScriptCall& c) { return dynamic_cast<CUIEffect*>(uiNodeCheck(c)); }

int EffectStopSystem(ScriptCall& c) {
    if (CUIEffect* w = effectCheck(c)) w->StopSystem();
    return 0;
}

int EffectResetSystem(ScriptCall& c) {
    if (CUIEffect* w = effectCheck(c)) w->ResetSystem();
    return 0;
}

// Stop and reset have small functions of their own, while the file setter comes from SetLoaded, so
// setting an effect file loads it at once and a nil name leaves the present effect alone.
const ScriptFn kEffectMethods[] = {
    {kEffect, "StopSystem", kEffectBinding, "StopSystem", "U", EffectStopSystem},
    {kEffect, "ResetSystem", kEffectBinding, "ResetSystem", "U", EffectResetSystem},
    {kEffect, "SetEffectByFile", kEffectBinding, "SetEffectByFile", "Us",
     SetLoaded<CUIEffect, &CUIEffect::SetEffectByFile>},
};

int FlowBallSetProgress(ScriptCall& c) {
    if (auto* w = dynamic_cast<CUIFlowBall*>(uiNodeCheck(c))) w->SetProgress(c.f32(2));
    return 0;
}

// Kept as it has always answered: the flow ball reports no progress, whatever
// was set.
int FlowBallGetProgress(ScriptCall& c) {
    // The kind is checked even though the answer is fixed, so a widget of another kind gives
    // nothing while a flow ball gives the number 0.
    if (!dynamic_cast<CUIFlowBall*>(uiNodeCheck(c))) return 0;
    c.pushNumber(0);
    return 1;
}

const ScriptFn kFlowBallMethods[] = {
    {kFlowBall, "SetProgress", "CLuaUI_FlowBall", "SetProgress", "Un", FlowBallSetProgress},
    {kFlowBall, "GetProgress", "CLuaUI_FlowBall", "GetProgress", "U", FlowBallGetProgress},
};

// The two shader widgets that show one image by name with a horizontal flip.
template <class W>
int ShaderSetTextrueName(ScriptCall& c) {
    // W is tied to no common base: any widget class with a SetTextrueName that can be called with
    // a name alone will do. It is used for CUIUVAnimation and CUIHeatDisturbSprite.
    auto* w = dynamic_cast<W*>(uiNodeCheck(c));
    const char* name = c.text(2);
    if (w && name) w->SetTextrueName(name);
    return 0;
}

template <class W>
int ShaderSetFlipX(ScriptCall& c) {
    if (auto* w = dynamic_cast<W*>(uiNodeCheck(c))) w->SetFlipX(c.boolean(2));
    return 0;
}

int UVSetMaskTextureName(ScriptCall& c) {
    auto* w = dynamic_cast<CUIUVAnimation*>(uiNodeCheck(c));
    const char* name = c.text(2);
    if (w && name) w->SetMaskTextureName(name);
    return 0;
}

const char* const kUVBinding = "CLuaUI_UVAnimation";
const char* const kHeatBinding = "CLuaUI_HeatDisturbSprite";

// The unusual spelling in names such as "GetTextrueName" is part of what scripts call, so changing
// it in a string would break them. The C++ method names can differ from the row names without
// harm, as the slider rows show.
const ScriptFn kUVAnimationMethods[] = {
    {kUVAnimation, "GetTextrueName", kUVBinding, "GetTextrueName", "U",
     NameOf<CUIUVAnimation, &CUIUVAnimation::GetTextrueName>},
    {kUVAnimation, "SetTextrueName", kUVBinding, "SetTextrueName", "Us", ShaderSetTextrueName<CUIUVAnimation>},
    {kUVAnimation, "SetMaskTextureName", kUVBinding, "SetMaskTextureName", "Us", UVSetMaskTextureName},
    {kUVAnimation, "SetFlipX", kUVBinding, "SetFlipX", "Ub", ShaderSetFlipX<CUIUVAnimation>},
};

// Registered although scripts are never handed this kind.
const ScriptFn kHeatDisturbMethods[] = {
    {kHeatDisturb, "GetTextrueName", kHeatBinding, "GetTextrueName", "U",
     NameOf<CUIHeatDisturbSprite, &CUIHeatDisturbSprite::GetTextrueName>},
    {kHeatDisturb, "SetTextrueName", kHeatBinding, "SetTextrueName", "Us", ShaderSetTextrueName<CUIHeatDisturbSprite>},
    {kHeatDisturb, "SetFlipX", kHeatBinding, "SetFlipX", "Ub", ShaderSetFlipX<CUIHeatDisturbSprite>},
};

// The new node under the engine's node usertype, or nothing.
int MapLayerCreateObj(ScriptCall& c) {
    auto* w = dynamic_cast<CUIMapLayer*>(uiNodeCheck(c));
    const char* name = c.text(2);
    // createObj runs only when both the widget and the name are there. Its result may itself be
    // null, so one test afterwards covers a wrong widget, a nil name and a failed creation.
    eng::Node* n = w && name ? w->createObj(name) : nullptr;
    if (!n) return 0;
    c.pushObject(static_cast<eng::Object*>(n), eng::usertype::kNode);
    return 1;
}

const ScriptFn kMapLayerMethods[] = {
    {kMapLayer, "createObj", "CLuaUI_MapLayer", "createObj", "Us", MapLayerCreateObj},
};

const char* const kSpineBinding = "CLuaUI_Spine";

CUISpine* spineCheck(ScriptCall& c) { return dynamic_cast<CUISpine*>(uiNodeCheck(c)); }

// Takes the skeleton file, the atlas file and a number, in that order. Both file names must be
// present; with only one of them nothing is changed, so the widget never gets half a pair.
int SpineSetSpineWithFile(ScriptCall& c) {
    CUISpine* w = spineCheck(c);
    const char* json = c.text(2);
    const char* atlas = c.text(3);
    if (w && json && atlas) w->SetSpineWithFile(json, atlas, c.f32(4), true);
    return 0;
}

// Track 0; the animation loops only when the number is 1.
int SpineSetAnimation(ScriptCall& c) {
    CUISpine* w = spineCheck(c);
    const char* name = c.text(2);
    // Comparing with 1 and not testing for non-zero means that 2 or -1 plays the animation once,
    // just as 0 does.
    if (w && name) w->SetAnimation(0, name, c.i32(3) == 1);
    return 0;
}

// Works on track 0 as SetAnimation does and reads the loop number by the same rule. The extra
// number, argument 4, is handed on as a float.
int SpineAddAnimation(ScriptCall& c) {
    CUISpine* w = spineCheck(c);
    const char* name = c.text(2);
    if (w && name) w->AddAnimation(0, name, c.i32(3) == 1, c.f32(4));
    return 0;
}

int SpineSetSkin(ScriptCall& c) {
    CUISpine* w = spineCheck(c);
    const char* name = c.text(2);
    if (w && name) w->SetSkin(name);
    return 0;
}

int SpineClearSkeletonAnimation(ScriptCall& c) {
    if (CUISpine* w = spineCheck(c)) w->ClearSkeletonAnimation();
    return 0;
}

const ScriptFn kSpineMethods[] = {
    {kSpine, "SetSpineWithFile", kSpineBinding, "SetSpineWithFile", "Ussn", SpineSetSpineWithFile},
    {kSpine, "SetAnimation", kSpineBinding, "SetAnimation", "Usn", SpineSetAnimation},
    {kSpine, "AddAnimation", kSpineBinding, "AddAnimation", "Usnn", SpineAddAnimation},
    {kSpine, "SetSkin", kSpineBinding, "SetSkin", "Us", SpineSetSkin},
    {kSpine, "ClearSkeletonAnimation", kSpineBinding, "ClearSkeletonAnimation", "U", SpineClearSkeletonAnimation},
};

// ---- images, buttons and the slider

const char* const kTextureBinding = "CLuaUI_Texture";
const char* const kButtonBinding = "CLuaUI_Button";
const char* const kActionBtnBinding = "CLuaUI_ActionBtn";
const char* const kSliderBinding = "CLuaUI_SliderBar";

// Each of these runs uiNodeCheck and so may build the widget; call it once per function and keep
// the result instead of calling it again for each use.
CUITexture* textureCheck(ScriptCall& c) { return dynamic_cast<CUITexture*>(uiNodeCheck(c)); }
CUISpriteButton* buttonCheck(ScriptCall& c) { return dynamic_cast<CUISpriteButton*>(uiNodeCheck(c)); }
CUIActionBtn* actionBtnCheck(ScriptCall& c) { return dynamic_cast<CUIActionBtn*>(uiNodeCheck(c)); }
CUISliderBar* sliderCheck(ScriptCall& c) { return dynamic_cast<CUISliderBar*>(uiNodeCheck(c)); }

// Shown now, or recorded for the texture store's loader thread.
int setTexture(ScriptCall& c, bool async) {
    CUITexture* w = textureCheck(c);
    const char* name = c.text(2);
    // The two flags are opposites, so exactly one is set: (true, false) for the plain call and
    // (false, true) for the asynchronous one.
    if (w && name) w->SetTextrue(name, !async, async);
    return 0;
}

int TextureSetTextrueName(ScriptCall& c) { return setTexture(c, false); }
int TextureSetTextrueNameAsync(ScriptCall& c) { return setTexture(c, true); }

// The folder answers the image's look-up for this call only; the widget
// refuses a folder outside the resource and writable folders.
int setTextureWithPath(ScriptCall& c, bool async) {
    CUITexture* w = textureCheck(c);
    const char* name = c.text(2);
    const char* folder = c.text(3);
    // The order changes here: scripts give the name at 2 and the folder at 3, while the widget
    // takes the folder first. Both are plain strings, so swapping them by mistake would still
    // compile.
    if (w && name && folder) w->SetTextrueWithPath(folder, name, !async, async);
    return 0;
}

int TextureSetTextrueNameWithPath(ScriptCall& c) { return setTextureWithPath(c, false); }
int TextureSetTextrueNameWithPathAsync(ScriptCall& c) { return setTextureWithPath(c, true); }

// The four numbers go into the rectangle in argument order, as floats and without rounding, unlike
// the whole numbers of SetViewCutRect.
int TextureSetDrawRect(ScriptCall& c) {
    if (CUITexture* w = textureCheck(c)) w->SetDrawRect(eng::Rect(c.f32(2), c.f32(3), c.f32(4), c.f32(5)));
    return 0;
}

int TextureSetProgressType(ScriptCall& c) {
    if (CUITexture* w = textureCheck(c)) w->SetProgressType(c.i32(2));
    return 0;
}

int TextureSetProgress(ScriptCall& c) {
    if (CUITexture* w = textureCheck(c)) w->SetProgress(c.f32(2));
    return 0;
}

int TextureGetProgress(ScriptCall& c) {
    CUITexture* w = textureCheck(c);
    if (!w) return 0;
    c.pushNumber(w->GetProgress());
    return 1;
}

int TextureSetColor(ScriptCall& c) {
    if (CUITexture* w = textureCheck(c)) w->setColor(colorAt(c, 2));
    return 0;
}

int TextureSetFlipX(ScriptCall& c) {
    if (CUITexture* w = textureCheck(c)) w->SetFlipX(c.boolean(2));
    return 0;
}

int TextureSetFlipY(ScriptCall& c) {
    if (CUITexture* w = textureCheck(c)) w->SetFlipY(c.boolean(2));
    return 0;
}

// The timer is an engine node and goes out under the engine's own usertype, so scripts use the
// engine's progress methods on it and not those of the widget kinds.
void pushProgressTimer(ScriptCall& c, eng::ProgressNode* timer) {
    c.pushObject(static_cast<eng::Object*>(timer), eng::usertype::kProgressNode);
}

// The timer has to be created before it is fetched, as GetProgressTimer only returns what the
// widget holds. Scripts get the result in one call.
int TextureCreateProgressTimer(ScriptCall& c) {
    CUITexture* w = textureCheck(c);
    if (!w) return 0;
    w->CreateProgressTimer();
    pushProgressTimer(c, w->GetProgressTimer());
    return 1;
}

// Only fetches and never creates. A script that needs a timer to exist should call
// CreateProgressTimer first.
int TextureGetProgressTimer(ScriptCall& c) {
    CUITexture* w = textureCheck(c);
    if (!w) return 0;
    pushProgressTimer(c, w->GetProgressTimer());
    return 1;
}

int TextureSetUseShaderProgram(ScriptCall& c) {
    CUITexture* w = textureCheck(c);
    const char* name = c.text(2);
    if (w && name) w->SetUseShaderProgram(name);
    return 0;
}

// The plain and asynchronous setters have the same signature and differ only in the function
// behind them, so a script can switch between them by changing the name alone.
const ScriptFn kTextureMethods[] = {
    {kTexture, "GetTextrueName", kTextureBinding, "GetTextrueName", "U",
     NameOf<CUITexture, &CUITexture::GetTextrueName>},
    {kTexture, "SetTextrueName", kTextureBinding, "SetTextrueName", "Us", TextureSetTextrueName},
    {kTexture, "SetTextrueNameAsync", kTextureBinding, "SetTextrueNameAsync", "Us", TextureSetTextrueNameAsync},
    {kTexture, "SetTextrueNameWithPath", kTextureBinding, "SetTextrueNameWithPath", "Uss",
     TextureSetTextrueNameWithPath},
    {kTexture, "SetTextrueNameWithPathAsync", kTextureBinding, "SetTextrueNameWithPathAsync", "Uss",
     TextureSetTextrueNameWithPathAsync},
    {kTexture, "SetDrawRect", kTextureBinding, "SetDrawRect", "Unnnn", TextureSetDrawRect},
    {kTexture, "SetProgressType", kTextureBinding, "SetProgressType", "Un", TextureSetProgressType},
    {kTexture, "SetProgress", kTextureBinding, "SetProgress", "Un", TextureSetProgress},
    {kTexture, "GetProgress", kTextureBinding, "GetProgress", "U", TextureGetProgress},
    {kTexture, "SetColor", kTextureBinding, "SetColor", "Unnn", TextureSetColor},
    {kTexture, "SetFlipX", kTextureBinding, "SetFlipX", "Ub", TextureSetFlipX},
    {kTexture, "SetFlipY", kTextureBinding, "SetFlipY", "Ub", TextureSetFlipY},
    {kTexture, "CreateProgressTimer", kTextureBinding, "CreateProgressTimer", "U", TextureCreateProgressTimer},
    {kTexture, "GetProgressTimer", kTextureBinding, "GetProgressTimer", "U", TextureGetProgressTimer},
    {kTexture, "SetUseShaderProgram", kTextureBinding, "SetUseShaderProgram", "Us", TextureSetUseShaderProgram},
};

// ---- sprite buttons

int ButtonSetSelected(ScriptCall& c) {
    // Calls the button's own selection handlers and does not merely set a flag, so whatever those
    // handlers do on a selection also happens when a script asks for it.
    CUISpriteButton* w = buttonCheck(c);
    if (!w) return 0;
    if (c.boolean(2))
        w->OnSelected();
    else
        w->OnUnselected();
    return 0;
}

int ButtonSetFlipX(ScriptCall& c) {
    if (CUISpriteButton* w = buttonCheck(c)) w->SetFlipX(c.boolean(2));
    return 0;
}

int ButtonSetFlipY(ScriptCall& c) {
    if (CUISpriteButton* w = buttonCheck(c)) w->SetFlipY(c.boolean(2));
    return 0;
}

// The point is taken into a local once and its two halves are pushed separately, giving the script
// x and y. Another kind of widget gives no values.
int ButtonGetTounchPos(ScriptCall& c) {
    CUISpriteButton* w = buttonCheck(c);
    if (!w) return 0;
    const eng::Point p = w->GetTounchPos();
    c.pushNumber(p.x);
    c.pushNumber(p.y);
    return 2;
}

// The image getters and setters are built from NameOf and SetLoaded, one instantiation for each of
// the three states. A nil image name therefore keeps the present image, and there is no call here
// that clears one.
const ScriptFn kSpriteButtonMethods[] = {
    {kSpriteButton, "GetNormalImageName", kButtonBinding, "GetNormalImageName", "U",
     NameOf<CUISpriteButton, &CUISpriteButton::GetNormalImageName>},
    {kSpriteButton, "GetSelelctImageName", kButtonBinding, "GetSelelctImageName", "U",
     NameOf<CUISpriteButton, &CUISpriteButton::GetSelelctImageName>},
    {kSpriteButton, "GetDisableImageName", kButtonBinding, "GetDisableImageName", "U",
     NameOf<CUISpriteButton, &CUISpriteButton::GetDisableImageName>},
    {kSpriteButton, "SetNormalImage", kButtonBinding, "SetNormalImage", "Us",
     SetLoaded<CUISpriteButton, &CUISpriteButton::SetNormalImage>},
    {kSpriteButton, "SetSelectImage", kButtonBinding, "SetSelectImage", "Us",
     SetLoaded<CUISpriteButton, &CUISpriteButton::SetSelectImage>},
    {kSpriteButton, "SetDisableImage", kButtonBinding, "SetDisableImage", "Us",
     SetLoaded<CUISpriteButton, &CUISpriteButton::SetDisableImage>},
    {kSpriteButton, "SetSelected", kButtonBinding, "SetSelected", "Ub", ButtonSetSelected},
    {kSpriteButton, "SetFlipX", kButtonBinding, "SetFlipX", "Ub", ButtonSetFlipX},
    {kSpriteButton, "SetFlipY", kButtonBinding, "SetFlipY", "Ub", ButtonSetFlipY},
    {kSpriteButton, "GetTounchPos", kButtonBinding, "GetTounchPos", "U", ButtonGetTounchPos},
};

// ---- action buttons

int ActionBtnGetDragPos(ScriptCall& c) {
    CUIActionBtn* w = actionBtnCheck(c);
    if (!w) return 0;
    c.pushNumber(w->GetDragPos().x);
    c.pushNumber(w->GetDragPos().y);
    return 2;
}

int ActionBtnSetDragEnable(ScriptCall& c) {
    if (CUIActionBtn* w = actionBtnCheck(c)) w->SetDragEnable(c.boolean(2));
    return 0;
}

int ActionBtnIsDragEnable(ScriptCall& c) {
    CUIActionBtn* w = actionBtnCheck(c);
    if (!w) return 0;
    c.pushBool(w->IsDragEnable());
    return 1;
}

// The texture pair comes from the shared templates. Dragging has a switch of its own, and
// GetDragPos does not look at it: it reports whatever position the button holds.
const ScriptFn kActionBtnMethods[] = {
    {kActionBtn, "SetTexture", kActionBtnBinding, "SetTexture", "Us",
     SetLoaded<CUIActionBtn, &CUIActionBtn::SetTexture>},
    {kActionBtn, "GetTextureName", kActionBtnBinding, "GetTextureName", "U",
     NameOf<CUIActionBtn, &CUIActionBtn::GetTextureName>},
    {kActionBtn, "GetDragPos", kActionBtnBinding, "GetDragPos", "U", ActionBtnGetDragPos},
    {kActionBtn, "SetDragEnable", kActionBtnBinding, "SetDragEnable", "Ub", ActionBtnSetDragEnable},
    {kActionBtn, "IsDragEnable", kActionBtnBinding, "IsDragEnable", "U", ActionBtnIsDragEnable},
};

// ---- slider bars

int SliderSetProgress(ScriptCall& c) {
    if (CUISliderBar* w = sliderCheck(c)) w->SetProgress(c.f32(2));
    return 0;
}

int SliderGetProgress(ScriptCall& c) {
    CUISliderBar* w = sliderCheck(c);
    if (!w) return 0;
    c.pushNumber(w->GetProgress());
    return 1;
}

// The script names and the C++ names part here: "SetCapTextureName" leads to SetCapTextrue and
// "SetBtnTextureName" to SetBtnTextrue. Only the strings matter to scripts.
const ScriptFn kSliderMethods[] = {
    {kSliderBar, "GetCapTextureName", kSliderBinding, "GetCapTextureName", "U",
     NameOf<CUISliderBar, &CUISliderBar::GetCapTextureName>},
    {kSliderBar, "SetCapTextureName", kSliderBinding, "SetCapTextureName", "Us",
     SetLoaded<CUISliderBar, &CUISliderBar::SetCapTextrue>},
    {kSliderBar, "GetBtnTextureName", kSliderBinding, "GetBtnTextureName", "U",
     NameOf<CUISliderBar, &CUISliderBar::GetBtnTextureName>},
    {kSliderBar, "SetBtnTextureName", kSliderBinding, "SetBtnTextureName", "Us",
     SetLoaded<CUISliderBar, &CUISliderBar::SetBtnTextrue>},
    {kSliderBar, "SetProgress", kSliderBinding, "SetProgress", "Un", SliderSetProgress},
    {kSliderBar, "GetProgress", kSliderBinding, "GetProgress", "U", SliderGetProgress},
};

// ---- lists

const char* const kListBinding = "CLuaUI_List";

// The usual guard, for rows that may touch the list's engine nodes; listAt below is the lighter
// way in, which neither builds nodes nor raises the assertion box.
CUIList* listCheck(ScriptCall& c) { return dynamic_cast<CUIList*>(uiNodeCheck(c)); }

// The six rows that skip the guard still act on nothing when the list is null.
CUIList* listAt(ScriptCall& c) {
    void* p = c.object(1);
    return p ? dynamic_cast<CUIList*>(static_cast<eng::Object*>(p)) : nullptr;
}

// Reads an optional group number, with -1 standing for none given. Since that value goes to the
// list as it is, a script passing -1 itself gets the same result as one leaving the argument out.
int groupAt(ScriptCall& c, int pos) { return c.given(pos) ? c.i32(pos) : -1; }

// Pushes a point as two numbers and returns 2, so that a getter can return its result directly and
// the count cannot drift from what was pushed.
int pushPoint(ScriptCall& c, const eng::Point& p) {
    c.pushNumber(p.x);
    c.pushNumber(p.y);
    return 2;
}

// A missing item becomes an explicit nil, so the caller can return 1 in both cases. A script then
// sees nil for an item that is not there, and no value at all only when the list itself is wrong.
void pushItem(ScriptCall& c, CUIInterface* item) {
    if (item)
        pushWindow(c, item);
    else
        c.pushNil();
}

// Stored as written: the list is not relaid until its next layout pass.
int ListSetItemDist(ScriptCall& c) {
    if (CUIList* w = listCheck(c)) w->SetItemDist(c.f32(2));
    return 0;
}

// Kept as the scripts have always seen it: the truth value of the argument
// is stored, so any number (0 too) stores 1.
int ListSetListType(ScriptCall& c) {
    // lua_toboolean is false only for nil and false, so a script passing 0 to mean the first type
    // still gets 1.
    if (CUIList* w = listAt(c)) w->SetListType(lua_toboolean(c.state(), 2) ? 1 : 0);
    return 0;
}

// Stored without relaying, as above.
int ListSetDockType(ScriptCall& c) {
    if (CUIList* w = listAt(c)) w->SetItemDockType(c.i32(2));
    return 0;
}

// Once the list is there, one number is returned in any case: a nil kind gives 0 and does not
// reach the list.
int ListGetTurnPageThreShold(ScriptCall& c) {
    CUIList* w = listAt(c);
    if (!w) return 0;
    const char* kind = c.text(2);
    c.pushNumber(kind ? w->GetTurnPageThreshold(kind) : 0.0f);
    return 1;
}

// The kind is argument 2 and the threshold argument 3. Nothing is stored when the kind is nil.
int ListSetTurnPageThreShold(ScriptCall& c) {
    CUIList* w = listAt(c);
    if (const char* kind = c.text(2); w && kind) w->SetTurnPageThreshold(kind, c.f32(3));
    return 0;
}

int ListSetGestureVerticalEnable(ScriptCall& c) {
    if (CUIList* w = listAt(c)) w->SetGestureVerticalEnable(c.boolean(2));
    return 0;
}

int ListSetGestureHorizontalEnable(ScriptCall& c) {
    if (CUIList* w = listAt(c)) w->SetGestureHorizontalEnable(c.boolean(2));
    return 0;
}

// The item's tag, -1 when the layout gives no window.
int ListAddListItemWithUIFile(ScriptCall& c) {
    CUIList* w = listCheck(c);
    const char* file = c.text(2);
    if (!w || !file) return 0;
    // The group is optional and sits after the file name; groupAt turns a missing one into -1
    // before the list sees it.
    c.pushInt(w->AddListItemWithUIFile(file, groupAt(c, 3)));
    return 1;
}

// As AddListItemWithUIFile, but a required number comes between the file and the group, so the
// optional group moves to position 4.
int ListAddSharedItemWithUIFile(ScriptCall& c) {
    CUIList* w = listCheck(c);
    const char* file = c.text(2);
    if (!w || !file) return 0;
    c.pushInt(w->AddSharedItemWithUIFile(file, c.i32(3), groupAt(c, 4)));
    return 1;
}

// The group is read for the scripts that pass one; the shared list has one.
int ListAddSharedItemAfter(ScriptCall& c) {
    CUIList* w = listCheck(c);
    // The number comes first here and the file is argument 3, the reverse of
    // AddSharedItemWithUIFile. The "At" functions below use this order too.
    const char* file = c.text(3);
    if (!w || !file) return 0;
    c.pushInt(w->AddSharedItemAfter(c.i32(2), file));
    return 1;
}

// Starts an insertion and returns nothing, so a script that needs a result from the insertion has
// to use AddItemWithUIFileAt.
int ListBeginAddItemAt(ScriptCall& c) {
    CUIList* w = listCheck(c);
    if (const char* file = c.text(3); w && file) w->BeginAddItemAt(c.i32(2), file);
    return 0;
}

int ListAddItemWithUIFileAt(ScriptCall& c) {
    CUIList* w = listCheck(c);
    const char* file = c.text(3);
    if (!w || !file) return 0;
    c.pushInt(w->AddItemWithUIFileAt(c.i32(2), file));
    return 1;
}

int ListGenTagAndPosOnInit(ScriptCall& c) {
    CUIList* w = listCheck(c);
    if (const char* file = c.text(2); w && file) w->GenTagAndPosOnInit(file);
    return 0;
}

// Counts through GetItemNum with an optional group, while the "GetItemCount" row asks
// GetMenuItemCount and takes no group. The two are separate questions to the list.
int ListGetListItemTotalNum(ScriptCall& c) {
    CUIList* w = listCheck(c);
    if (!w) return 0;
    c.pushInt(w->GetItemNum(groupAt(c, 2)));
    return 1;
}

// The index is argument 2 and the optional group argument 3. The item comes back as a window, so
// the window methods apply to it and not the node methods.
int ListGetListItem(ScriptCall& c) {
    CUIList* w = listCheck(c);
    if (!w) return 0;
    pushItem(c, w->GetItem(c.i32(2), groupAt(c, 3)));
    return 1;
}

// When there is no list the count is 0 and nothing is pushed; otherwise pushPoint supplies both
// the values and the count.
int ListGetItemPosition(ScriptCall& c) {
    CUIList* w = listCheck(c);
    return w ? pushPoint(c, w->GetItemPosition(c.i32(2))) : 0;
}

int ListGetItemByTag(ScriptCall& c) {
    CUIList* w = listCheck(c);
    if (!w) return 0;
    pushItem(c, w->GetItemByTag(c.i32(2)));
    return 1;
}

int ListGetVisibleRang(ScriptCall& c) {
    CUIList* w = listCheck(c);
    if (!w) return 0;
    // Both ends start at -1, so they hold a defined value if GetVisibleRang leaves them untouched,
    // and a script can then read -1 as no visible item.
    int first = -1, last = -1;
    w->GetVisibleRang(first, last);
    c.pushInt(first);
    c.pushInt(last);
    return 2;
}

int ListRemoveItem(ScriptCall& c) {
    if (CUIList* w = listCheck(c)) w->RemoveItem(c.i32(2), groupAt(c, 3));
    return 0;
}

int ListRemoveItemByTag(ScriptCall& c) {
    if (CUIList* w = listCheck(c)) w->RemoveItemByTag(c.i32(2), groupAt(c, 3));
    return 0;
}

int ListSetViewCut(ScriptCall& c) {
    if (CUIList* w = listCheck(c)) w->SetViewCut(c.boolean(2));
    return 0;
}

int ListGetMenuPos(ScriptCall& c) {
    CUIList* w = listCheck(c);
    return w ? pushPoint(c, w->GetMenuPos()) : 0;
}

int ListSetMenuPos(ScriptCall& c) {
    if (CUIList* w = listCheck(c)) w->SetMenuPos(c.f32(2), c.f32(3));
    return 0;
}

// Unlike most list actions this one answers: the list's own bool is passed on, and a script can
// act on it.
int ListShowListAtColumn(ScriptCall& c) {
    CUIList* w = listCheck(c);
    if (!w) return 0;
    c.pushBool(w->ShowListAtColumn(c.i32(2)));
    return 1;
}

int ListGetTouchPos(ScriptCall& c) {
    CUIList* w = listCheck(c);
    return w ? pushPoint(c, w->GetTouchPos()) : 0;
}

int ListGetItemIndexByTag(ScriptCall& c) {
    CUIList* w = listCheck(c);
    if (!w) return 0;
    c.pushInt(w->GetItemIndexByTag(c.i32(2)));
    return 1;
}

int ListSetMaxLoadItemAndStep(ScriptCall& c) {
    if (CUIList* w = listCheck(c)) w->SetMaxLoadItemAndStep(c.i32(2), c.i32(3));
    return 0;
}

// The menu goes out under its own usertype, which openUITypes registers with the engine's item
// menu as base and without methods of its own. Scripts use it through the inherited ones.
int ListGetUIMenu(ScriptCall& c) {
    CUIList* w = listCheck(c);
    if (!w) return 0;
    c.pushObject(static_cast<eng::Object*>(w->GetUIMenu()), kMenu);
    return 1;
}

// Only the low 16 bits reach the list: 65538, which is 0x10002, sets flag 2. ClearFlag masks in
// the same way, so a value given to one can be undone with the other.
int ListSetFlag(ScriptCall& c) {
    if (CUIList* w = listCheck(c)) w->SetFlag(c.i32(2) & 0xffff);
    return 0;
}

int ListClearFlag(ScriptCall& c) {
    if (CUIList* w = listCheck(c)) w->ClearFlag(c.i32(2) & 0xffff);
    return 0;
}

int ListUpdateAllItemPos(ScriptCall& c) {
    CUIList* w = listCheck(c);
    if (!w) return 0;
    // The items are placed first, for one group or with -1 when none is given, and RecoverPos
    // follows so that it works from the new positions. Reversing the two would recover against the
    // old layout.
    w->UpdateAllItemPos(groupAt(c, 2));
    w->RecoverPos();
    return 0;
}

// Uses one name for both the script method and the binding function. An implementation written as
// a template with several arguments must be wrapped in parentheses, or the preprocessor would
// split it at the commas. A row whose two names differ, such as "GetCurDragItem", has to be
// written out.
#define LIST_ROW(name, sig, impl) \
    { kList, name, kListBinding, name, sig, impl }

// Getters and setters without special handling are built from the Kind templates; those with
// optional arguments, several results or masks have functions above. Going back to a template for
// one of these would lose that handling, for example the -1 for an absent group.
const ScriptFn kListMethods[] = {
    LIST_ROW("GetItemDist", "U", (KindGet<CUIList, float, &CUIList::GetItemDist>)),
    LIST_ROW("SetItemDist", "Un", ListSetItemDist),
    LIST_ROW("GetListType", "U", (KindGet<CUIList, int, &CUIList::GetListType>)),
    LIST_ROW("SetListType", "Un", ListSetListType),
    LIST_ROW("GetDockType", "U", (KindGet<CUIList, int, &CUIList::GetItemDockType>)),
    LIST_ROW("SetDockType", "Un", ListSetDockType),
    LIST_ROW("GetTurnPageThreShold", "Us", ListGetTurnPageThreShold),
    LIST_ROW("SetTurnPageThreShold", "Usn", ListSetTurnPageThreShold),
    LIST_ROW("SetGestureVerticalEnable", "Ub", ListSetGestureVerticalEnable),
    LIST_ROW("SetGestureHorizontalEnable", "Ub", ListSetGestureHorizontalEnable),
    LIST_ROW("AddListItemWithUIFile", "Us?n", ListAddListItemWithUIFile),
    LIST_ROW("AddSharedItemWithUIFile", "Usn?n", ListAddSharedItemWithUIFile),
    LIST_ROW("AddSharedItemAfter", "Uns?n", ListAddSharedItemAfter),
    LIST_ROW("BeginAddItemAt", "Uns", ListBeginAddItemAt),
    LIST_ROW("AddItemWithUIFileAt", "Uns", ListAddItemWithUIFileAt),
    LIST_ROW("GenTagAndPosOnInit", "Us", ListGenTagAndPosOnInit),
    LIST_ROW("GetListItemTotalNum", "U?n", ListGetListItemTotalNum),
    LIST_ROW("GetItemCount", "U", (KindGet<CUIList, int, &CUIList::GetMenuItemCount>)),
    LIST_ROW("GetListItem", "Un?n", ListGetListItem),
    LIST_ROW("GetItemPosition", "Un", ListGetItemPosition),
    LIST_ROW("GetItemByTag", "Un", ListGetItemByTag),
    LIST_ROW("GetLoadLeft", "U", (KindGet<CUIList, int, &CUIList::GetLoadLeft>)),
    LIST_ROW("GetLoadRight", "U", (KindGet<CUIList, int, &CUIList::GetLoadRight>)),
    LIST_ROW("GetVisibleTag1", "U", (KindGet<CUIList, int, &CUIList::GetVisibleTag1>)),
    LIST_ROW("GetVisibleRang", "U", ListGetVisibleRang),
    LIST_ROW("RemoveSharedItem", "Un", (KindSetInt<CUIList, &CUIList::RemoveSharedItem>)),
    LIST_ROW("RemoveItem", "Un?n", ListRemoveItem),
    LIST_ROW("RemoveItemByTag", "Un?n", ListRemoveItemByTag),
    LIST_ROW("RemoveAllItem", "U", (KindRun<CUIList, &CUIList::RemoveAllItem>)),
    LIST_ROW("RecoverPos", "U", (KindRun<CUIList, &CUIList::RecoverPos>)),
    LIST_ROW("GetMenuPos", "U", ListGetMenuPos),
    LIST_ROW("SetMenuPos", "Unn", ListSetMenuPos),
    LIST_ROW("SetViewCut", "Ub", ListSetViewCut),
    LIST_ROW("HasListFilled", "U", (KindGet<CUIList, bool, &CUIList::HasListFilled>)),
    LIST_ROW("SetIndicatingDragThreshold", "Un", (KindSetFloat<CUIList, &CUIList::SetIndicatingDragThreshold>)),
    LIST_ROW("SetIndicatingFreshThreshold", "Un", (KindSetFloat<CUIList, &CUIList::SetIndicatingFreshThreshold>)),
    LIST_ROW("SetPushAlignment", "Un", (KindSetInt<CUIList, &CUIList::SetPushAlignment>)),
    LIST_ROW("GetPushAlignment", "U", (KindGet<CUIList, int, &CUIList::GetPushAlignment>)),
    LIST_ROW("MoveListItemToViewTop", "Un", (KindSetInt<CUIList, &CUIList::MoveListItemToViewTop>)),
    LIST_ROW("SetMaxColumnNum", "Un", (KindSetInt<CUIList, &CUIList::SetMaxColumnNum>)),
    LIST_ROW("GetMaxColumnNum", "U", (KindGet<CUIList, int, &CUIList::GetMaxColumnNum>)),
    LIST_ROW("ShowListAtColumn", "Un", ListShowListAtColumn),
    {kList, "GetCurDragItem", kListBinding, "GetCurDragItemTag", "U",
     KindGet<CUIList, int, &CUIList::GetCurDragItemTag>},
    LIST_ROW("GetTouchPos", "U", ListGetTouchPos),
    LIST_ROW("GetItemIndexByTag", "Un", ListGetItemIndexByTag),
    LIST_ROW("DragEndAnimation", "Ub", (KindSetBool<CUIList, &CUIList::DragEndAnimation>)),
    LIST_ROW("SetMaxLoadItemAndStep", "Unn", ListSetMaxLoadItemAndStep),
    LIST_ROW("SetfixMoveSpeed", "Un", (KindSetFloat<CUIList, &CUIList::SetListMoveSpeed>)),
    LIST_ROW("GetUIMenu", "U", ListGetUIMenu),
    LIST_ROW("SetFlag", "Un", ListSetFlag),
    LIST_ROW("ClearFlag", "Un", ListClearFlag),
    LIST_ROW("UpdateAllItemPos", "U?n", ListUpdateAllItemPos),
};

#undef LIST_ROW

// ---- the note pads

const char* const kNotePadBinding = "CLuaUI_NotePad";
// The two pads have separate classes, usertypes and bindings and share no base here beyond the
// node, so functions alike in form are written once for each.
const char* const kFloatPadBinding = "CLuaUI_FloatPad";

CUINotePad* notePadCheck(ScriptCall& c) { return dynamic_cast<CUINotePad*>(uiNodeCheck(c)); }
CUIFloatPad* floatPadCheck(ScriptCall& c) { return dynamic_cast<CUIFloatPad*>(uiNodeCheck(c)); }

// Notes come back as the pad keeps them (UTF-8 markup), not converted to the
// scripts' GBK: the chat and help scripts compare and re-add them as they are.
int NotePadGetText(ScriptCall& c) {
    CUINotePad* w = notePadCheck(c);
    if (!w) return 0;
    // A script that wants to feed this text back through SetText or AddNewNote has to pass the
    // UTF-8 flag, as those otherwise convert from GBK and would convert it a second time.
    c.pushText(w->GetText());
    return 1;
}

// The pad then holds this one note.
int NotePadSetText(ScriptCall& c) {
    CUINotePad* w = notePadCheck(c);
    const char* text = c.text(2);
    if (w && text) w->SetText(fromScript(c, text, 3));
    return 0;
}

// A note is markup (GBK unless the flag says UTF-8): shown, never run.
int NotePadAddNewNote(ScriptCall& c) {
    CUINotePad* w = notePadCheck(c);
    const char* text = c.text(2);
    if (w && text) w->AddNewNote(fromScript(c, text, 3), true);
    return 0;
}

// The font name, unlike the notes, is converted to the multibyte form, and there is no flag to ask
// for UTF-8.
int NotePadGetFont(ScriptCall& c) {
    CUINotePad* w = notePadCheck(c);
    if (!w) return 0;
    c.pushText(UIToMultibyte(w->GetFontName()));
    return 1;
}

// As GetText: the note as kept; "" past either end.
int NotePadGetNote(ScriptCall& c) {
    CUINotePad* w = notePadCheck(c);
    if (!w) return 0;
    // GetNote gives a pointer that is null outside the range. The script still gets a string in
    // that case, so it can use the result without a nil test but cannot tell an empty note from a
    // missing one.
    const std::string* note = w->GetNote(c.i32(2));
    c.pushText(note ? *note : std::string());
    return 1;
}

// The flag after the alignment is optional and counts as true when left out, unlike most optional
// flags in this code, which count as false.
int NotePadSetTextAlignment(ScriptCall& c) {
    if (CUINotePad* w = notePadCheck(c)) w->SetTextAlignment(c.i32(2), c.given(3) ? c.boolean(3) : true);
    return 0;
}

// Kept as the scripts have always seen it: the argument's truth value, so
// any number (0 too) enables.
int NotePadSetOverDragEnable(ScriptCall& c) {
    if (CUINotePad* w = notePadCheck(c)) w->SetOverDragEnable(c.boolean(2));
    return 0;
}

// Three results in a fixed order: the number of lines, the widest line and the total height.
// Scripts unpack them by position, so a new value may only be added at the end.
int NotePadGetLineNumAndSize(ScriptCall& c) {
    CUINotePad* w = notePadCheck(c);
    if (!w) return 0;
    c.pushInt(w->GetLineNum());
    c.pushNumber(w->GetMaxLineWidth());
    c.pushNumber(w->GetTotalLineHeight());
    return 3;
}

// Follows NotePadAddNewNote, conversion flag at position 3 included, but for the floating pad. It
// adds without asking; scripts can call IsAbleToAddNewNote beforehand.
int FloatPadAddNewNote(ScriptCall& c) {
    CUIFloatPad* w = floatPadCheck(c);
    const char* text = c.text(2);
    if (w && text) w->AddNewNote(fromScript(c, text, 3), true);
    return 0;
}

int FloatPadGetFontName(ScriptCall& c) {
    CUIFloatPad* w = floatPadCheck(c);
    if (!w) return 0;
    c.pushText(UIToMultibyte(w->GetFontName()));
    return 1;
}

// Row builders like LIST_ROW, with the same need for parentheses around implementations that
// contain commas. They are undefined after the two tables, so they do not reach the rest of the
// code.
#define NOTE_ROW(name, sig, impl) \
    { kNotePad, name, kNotePadBinding, name, sig, impl }
#define FLOAT_ROW(name, sig, impl) \
    { kFloatPad, name, kFloatPadBinding, name, sig, impl }

// The script names here are "SetFont" and "GetFont", while the floating pad calls the same pair
// "SetFontName" and "GetFontName". Scripts written for one pad do not carry over to the other
// unchanged.
const ScriptFn kNotePadMethods[] = {
    NOTE_ROW("GetText", "U", NotePadGetText),
    NOTE_ROW("SetText", "Us?b", NotePadSetText),
    NOTE_ROW("AddNewNote", "Us?b", NotePadAddNewNote),
    NOTE_ROW("ClearAllNotes", "U", (KindRun<CUINotePad, &CUINotePad::ClearAllNotes>)),
    NOTE_ROW("SetFont", "Us", (KindSetText<CUINotePad, &CUINotePad::SetFontName>)),
    NOTE_ROW("GetFont", "U", NotePadGetFont),
    NOTE_ROW("SetFontSize", "Un", (KindSetFloat<CUINotePad, &CUINotePad::SetFontSize>)),
    NOTE_ROW("GetFontSize", "U", (KindGet<CUINotePad, float, &CUINotePad::GetFontSize>)),
    NOTE_ROW("SetNoteOffset", "Un", (KindSetFloat<CUINotePad, &CUINotePad::SetNoteOffset>)),
    NOTE_ROW("GetNoteOffset", "U", (KindGet<CUINotePad, float, &CUINotePad::GetNoteOffset>)),
    NOTE_ROW("GetNoteNum", "U", (KindGet<CUINotePad, int, &CUINotePad::GetNoteNum>)),
    NOTE_ROW("GetNote", "Un", NotePadGetNote),
    NOTE_ROW("SetTextAlignment", "Un?b", NotePadSetTextAlignment),
    NOTE_ROW("SetOverDragEnable", "Un", NotePadSetOverDragEnable),
    NOTE_ROW("SetIndicatingDragThreshold", "Un", (KindSetFloat<CUINotePad, &CUINotePad::SetIndicatingDragThreshold>)),
    NOTE_ROW("SetIndicatingFreshThreshold", "Un", (KindSetFloat<CUINotePad, &CUINotePad::SetIndicatingFreshThreshold>)),
    NOTE_ROW("GetLineNumAndSize", "U", NotePadGetLineNumAndSize),
    NOTE_ROW("SetViewCut", "Ub", (KindSetBool<CUINotePad, &CUINotePad::SetViewCut>)),
    NOTE_ROW("SetTextLineWidth", "Un", (KindSetFloat<CUINotePad, &CUINotePad::SetTextLineWidth>)),
};

// The floating pad has speed and interval settings where the note pad has dragging and alignment.
// The float settings go straight through the Kind templates, so any limits on their values are up
// to the widget.
const ScriptFn kFloatPadMethods[] = {
    FLOAT_ROW("AddNewNote", "Us?b", FloatPadAddNewNote),
    FLOAT_ROW("ClearAllNotes", "U", (KindRun<CUIFloatPad, &CUIFloatPad::ClearAllNotes>)),
    FLOAT_ROW("SetFontName", "Us", (KindSetText<CUIFloatPad, &CUIFloatPad::SetFontName>)),
    FLOAT_ROW("GetFontName", "U", FloatPadGetFontName),
    FLOAT_ROW("SetFontSize", "Un", (KindSetFloat<CUIFloatPad, &CUIFloatPad::SetFontSize>)),
    FLOAT_ROW("GetFontSize", "U", (KindGet<CUIFloatPad, float, &CUIFloatPad::GetFontSize>)),
    FLOAT_ROW("SetNoteOffset", "Un", (KindSetFloat<CUIFloatPad, &CUIFloatPad::SetNoteOffset>)),
    FLOAT_ROW("GetNoteOffset", "U", (KindGet<CUIFloatPad, float, &CUIFloatPad::GetNoteOffset>)),
    FLOAT_ROW("SetFloatSpeed", "Un", (KindSetFloat<CUIFloatPad, &CUIFloatPad::SetFloatSpeed>)),
    FLOAT_ROW("GetFloatSpeed", "U", (KindGet<CUIFloatPad, float, &CUIFloatPad::GetFloatSpeed>)),
    FLOAT_ROW("SetNoteInterval", "Un", (KindSetFloat<CUIFloatPad, &CUIFloatPad::SetNoteInterval>)),
    FLOAT_ROW("GetNoteInterval", "U", (KindGet<CUIFloatPad, float, &CUIFloatPad::GetNoteInterval>)),
    FLOAT_ROW("GetNoteNum", "U", (KindGet<CUIFloatPad, int, &CUIFloatPad::GetNoteNum>)),
    FLOAT_ROW("IsAbleToAddNewNote", "U", (KindGet<CUIFloatPad, bool, &CUIFloatPad::IsAbleToAddNewNote>)),
};

#undef NOTE_ROW
#undef FLOAT_ROW

// Short access to the one shared window manager. The functions below use it and not the object at
// position 1, which is why their own arguments begin at 2.
CUIWindowManager* windows() { return CUIWindowManager::SharedManager(); }

}  // namespace

// Gathers the tables of these widget kinds into one list, as copies, so a caller may change it
// without touching the tables that openUITypes registers. The window, node, touch area, skeleton,
// text and bitmap font tables are not part of it.
std::vector<eng::ScriptFn> widgetKindMethods() {
    std::vector<ScriptFn> rows;
    // Taking the table by reference to its array type keeps its length, which std::begin and
    // std::end need. Passed as a pointer, the length would be lost and the call would not compile.
    auto add = [&rows](const auto& table) { rows.insert(rows.end(), std::begin(table), std::end(table)); };
    add(kTextureMethods);
    add(kSpriteButtonMethods);
    add(kEffectMethods);
    add(kActionBtnMethods);
    add(kSliderMethods);
    add(kListMethods);
    add(kMapLayerMethods);
    add(kUVAnimationMethods);
    add(kHeatDisturbMethods);
    add(kFlowBallMethods);
    add(kSpineMethods);
    add(kNotePadMethods);
    add(kFloatPadMethods);
    return rows;
}

void openUITypes(lua_State* L) {
    // Declared in this order, then entered in the class order below, where
    // the touch area is entered twice (its methods with the second entry).
    for (const char* type : {kInterface,   kNode,        kTexture,   kSpriteButton, kText,     kList,      kEffect,
                             kSkeleton,    kCustom,      kActionBtn, kNotePad,      kFloatPad, kSliderBar, kMapLayer,
                             kUVAnimation, kHeatDisturb, kFlowBall,  kSpine,        kMenu,     kBMFont})
        tolua_usertype(L, type);
    // A null name stands for Lua's global table, so the classes below become globals. The matching
    // tolua_endmodule at the end must stay, as begin and end calls have to balance on the Lua
    // stack.
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    // One class to enter: its usertype name, the name of its base, and its method table with the
    // length, which has to be carried along because the array decays to a pointer here.
    struct Entry {
        const char* type;
        const char* base;
        const ScriptFn* methods;
        std::size_t count;
    };
    // Windows derive from the engine's layer, plain nodes from the engine's node, the widget kinds
    // from the plain node and the menu from the engine's item menu. A base must stand before the
    // classes built on it, since tolua takes over the base's known ancestors at the moment a class
    // is entered.
    const Entry entries[] = {
        {kInterface, eng::usertype::kLayer, kInterfaceMethods, std::size(kInterfaceMethods)},
        {kNode, eng::usertype::kNode, kNodeMethods, std::size(kNodeMethods)},
        {kTexture, kNode, kTextureMethods, std::size(kTextureMethods)},
        {kSpriteButton, kNode, kSpriteButtonMethods, std::size(kSpriteButtonMethods)},
        {kText, kNode, kTextMethods, std::size(kTextMethods)},
        {kList, kNode, kListMethods, std::size(kListMethods)},
        {kEffect, kNode, kEffectMethods, std::size(kEffectMethods)},
        {kSkeleton, kNode, kSkeletonMethods, std::size(kSkeletonMethods)},
        {kCustom, kNode, nullptr, 0},
        {kActionBtn, kNode, kActionBtnMethods, std::size(kActionBtnMethods)},
        {kNotePad, kNode, kNotePadMethods, std::size(kNotePadMethods)},
        {kFloatPad, kNode, kFloatPadMethods, std::size(kFloatPadMethods)},
        {kSliderBar, kNode, kSliderMethods, std::size(kSliderMethods)},
        {kMapLayer, kNode, kMapLayerMethods, std::size(kMapLayerMethods)},
        {kUVAnimation, kNode, kUVAnimationMethods, std::size(kUVAnimationMethods)},
        {kHeatDisturb, kNode, kHeatDisturbMethods, std::size(kHeatDisturbMethods)},
        {kFlowBall, kNode, kFlowBallMethods, std::size(kFlowBallMethods)},
        {kCustom, kNode, kCustomMethods, std::size(kCustomMethods)},
        {kSpine, kNode, kSpineMethods, std::size(kSpineMethods)},
        {kBMFont, kNode, kBMFontMethods, std::size(kBMFontMethods)},
        {kMenu, eng::usertype::kItemMenu, nullptr, 0},
    };
    // The usertypes have to be declared by now, because entering a class links its metatable with
    // that of its base and both must exist. Each class is opened as a module so that its methods
    // land in its own table, and closed before the next one begins.
    for (const Entry& e : entries) {
        tolua_cclass(L, e.type, e.type, e.base, nullptr);
        tolua_beginmodule(L, e.type);
        // Two entries carry no methods, a null table with a count of 0, and are entered for their
        // name and base alone.
        if (e.count) eng::addScriptFns(L, e.methods, e.count);
        tolua_endmodule(L);
    }
    tolua_endmodule(L);
}

int GetUIInterface(ScriptCall& c) {
    const char* name = c.text(2);
    if (!name) return 0;
    // Scripts pass a base name, which the window manager first maps to the name the interface
    // manager knows. Both the look-up and the error message use the mapped name, so the message
    // may show a different name than the script wrote.
    const std::string mapped = windows()->GetUIInterfaceNameByBaseName(name);
    CUIInterface* w = CUIInterfaceManager::sharedManager()->GetUIInterface(mapped);
    if (!w) {
        c.fail("Not Found UIInterface = %s", mapped.c_str());
        return 0;
    }
    pushWindow(c, w);
    return 1;
}

// The window is argument 2, after the receiver. A null window is ignored without an error, as in
// UIHide.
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
    // Both types are tested strictly, so a number written as a string does not count. UIHide(w,
    // true, 0.5) stores 0.5 and waits; UIHide(w, false, 0.5) stores 0.5 but hides at once;
    // UIHide(w, true) has no number, so it hides at once and leaves the stored time alone.
    if (lua_isboolean(L, 3) && lua_type(L, 4) == LUA_TNUMBER) {
        windows()->SetUIActionDelayTime(c.f32(4));
        delayed = lua_toboolean(L, 3) != 0;
    }
    // The delay time has to be stored before this call, so that a delayed hide finds the new value
    // and not the one of an earlier call.
    windows()->UIHide(w, delayed);
    return 0;
}

// Gives one boolean whatever is passed: a null window counts as not shown, and its tag is then
// never read. The manager is asked by tag, not by pointer.
int IsUIShow(ScriptCall& c) {
    CUIInterface* w = windowAt(c, 2);
    c.pushBool(w && windows()->IsUIShow(w->tag()));
    return 1;
}

// Passes false where UIHide passes its delayed flag, and reads no arguments, so a script cannot
// ask for a delay here.
int AllUIHide(ScriptCall&) {
    windows()->AllUIHide(false);
    return 0;
}

// Sets the same delay time that UIHide overwrites when it is given a number, so a value set here
// lasts only until such a call.
int SetUIActionDelayTime(ScriptCall& c) {
    windows()->SetUIActionDelayTime(c.f32(2));
    return 0;
}

}  // namespace script
