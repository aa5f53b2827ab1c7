#include "script/ui_functions.h"

#include <string>

#include "engine/base/diagnostics.h"
#include "engine/script/binding.h"
#include "engine/script/lua_api.h"
#include "ui/interface/ui_interface.h"
#include "ui/interface/ui_interface_manager.h"
#include "ui/layout/ui_data.h"
#include "ui/ui_window_manager.h"
#include "ui/widgets/ui_button.h"
#include "ui/widgets/ui_skeleton.h"
#include "ui/widgets/ui_slider_bar.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/ui_texture.h"

namespace script {

namespace {

using eng::ScriptCall;
using eng::ScriptFn;

const char* const kInterface = "CUIInterface";
const char* const kNode = "CUINode";
const char* const kCustom = "CUICustom";
const char* const kSkeleton = "CUISkeleton";
const char* const kText = "CUIText";
const char* const kBMFont = "CUIText_BMFont";
const char* const kBinding = "CLuaUI_Interface";
// Images, buttons and the slider.
const char* const kTexture = "CUITexture";
const char* const kSpriteButton = "CUISpriteButton";
const char* const kActionBtn = "CUIActionBtn";
const char* const kSliderBar = "CUISliderBar";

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
    const char* usertype = kNode;
    switch (type) {
        case UI_NODE_CUSTOM: usertype = kCustom; break;
        case UI_NODE_SKELETON: usertype = kSkeleton; break;
        case UI_NODE_TEXT: usertype = kText; break;
        case UI_NODE_BMFONT: usertype = kBMFont; break;
        // Images, buttons and the slider.
        case UI_NODE_TEXTURE: usertype = kTexture; break;
        case UI_NODE_SPRITE_BUTTON: usertype = kSpriteButton; break;
        case UI_NODE_ACTION_BTN: usertype = kActionBtn; break;
        case UI_NODE_SLIDER_BAR: usertype = kSliderBar; break;
        default: break;
    }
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

// ---------------------------------------------------------------- texts

const char* const kTextBinding = "CLuaUI_Text";
const char* const kBMFontBinding = "CLuaUI_BMFont";

// Script texts are GBK; the widgets keep UTF-8. Only the boolean true at
// `flagPos` says the script's text is UTF-8 already.
bool saysUtf8(ScriptCall& c, int flagPos) { return c.given(flagPos) && c.boolean(flagPos); }

std::string fromScript(ScriptCall& c, const char* text, int flagPos) {
    const std::string in(text);
    return saysUtf8(c, flagPos) ? in : UIToUtf8(in);
}

std::string toScript(ScriptCall& c, const std::string& utf8, int flagPos) {
    return saysUtf8(c, flagPos) ? utf8 : UIToMultibyte(utf8);
}

std::uint8_t byteAt(ScriptCall& c, int pos) { return static_cast<std::uint8_t>(c.u32(pos) & 0xffu); }
eng::Color3B colorAt(ScriptCall& c, int pos) { return {byteAt(c, pos), byteAt(c, pos + 1), byteAt(c, pos + 2)}; }

CUIText* textCheck(ScriptCall& c) { return dynamic_cast<CUIText*>(uiNodeCheck(c)); }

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

int TextSetColorPlaceHolder(ScriptCall& c) {
    CUIText* w = textCheck(c);
    const auto* color = c.object<eng::Color3B>(2);
    if (w && color) w->SetColorPlaceHolder(*color);
    return 0;
}

int TextGetFont(ScriptCall& c) {
    CUIText* w = textCheck(c);
    if (!w) return 0;
    c.pushText(w->GetFont());
    c.pushNumber(w->GetFontSize());
    return 2;
}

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

int TextSetMultiLineEnable(ScriptCall& c) {
    if (CUIText* w = textCheck(c)) w->SetTextEditType(c.boolean(2) ? 1 : 0);
    return 0;
}

// Kept for the scripts that call it; the width comes from the dimensions.
int TextSetMultiTextWidth(ScriptCall& c) {
    textCheck(c);
    return 0;
}

int TextSetInputCountLimit(ScriptCall& c) {
    if (CUIText* w = textCheck(c)) w->SetInputCountLimit(c.i32(2), c.given(3) && c.boolean(3));
    return 0;
}

int TextSetIMEKeyBoardType(ScriptCall& c) {
    if (CUIText* w = textCheck(c)) w->SetIMEKeyBoardType(c.i32(2));
    return 0;
}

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
    const char* kind = c.text(3);
    const char* script = c.text(4);
    if (w && kind && script) w->AddScriptFunctionOnLength(c.i32(2), kind, script);
    return 0;
}

int TextGetKeyBoardNotificationInfo(ScriptCall& c) {
    CUIText* w = textCheck(c);
    if (!w) return 0;
    const eng::KeyboardInfo& k = w->KeyboardNotification();
    c.pushNumber(k.duration);
    c.pushNumber(k.end.size.height);
    return 2;
}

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

CUIText_BMFont* bmFontCheck(ScriptCall& c) { return dynamic_cast<CUIText_BMFont*>(uiNodeCheck(c)); }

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

// ---- images, buttons and the slider

const char* const kTextureBinding = "CLuaUI_Texture";
const char* const kSliderBinding = "CLuaUI_SliderBar";

CUITexture* textureCheck(ScriptCall& c) { return dynamic_cast<CUITexture*>(uiNodeCheck(c)); }
CUISliderBar* sliderCheck(ScriptCall& c) { return dynamic_cast<CUISliderBar*>(uiNodeCheck(c)); }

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

int SliderGetProgress(ScriptCall& c) {
    CUISliderBar* w = sliderCheck(c);
    if (!w) return 0;
    c.pushNumber(w->GetProgress());
    return 1;
}

const ScriptFn kTextureMethods[] = {
    {kTexture, "SetProgress", kTextureBinding, "SetProgress", "Un", TextureSetProgress},
    {kTexture, "GetProgress", kTextureBinding, "GetProgress", "U", TextureGetProgress},
};

const ScriptFn kSliderMethods[] = {
    {kSliderBar, "GetProgress", kSliderBinding, "GetProgress", "U", SliderGetProgress},
};

CUIWindowManager* windows() { return CUIWindowManager::SharedManager(); }

}  // namespace

void openUITypes(lua_State* L) {
    tolua_usertype(L, kInterface);
    tolua_usertype(L, kNode);
    tolua_usertype(L, kSkeleton);
    tolua_usertype(L, kCustom);
    tolua_usertype(L, kText);
    tolua_usertype(L, kBMFont);
    for (const char* t : {kTexture, kSpriteButton, kActionBtn, kSliderBar}) tolua_usertype(L, t);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, kInterface, kInterface, eng::usertype::kLayer, nullptr);
    tolua_cclass(L, kNode, kNode, eng::usertype::kNode, nullptr);
    tolua_cclass(L, kSkeleton, kSkeleton, kNode, nullptr);
    tolua_cclass(L, kCustom, kCustom, kNode, nullptr);
    tolua_cclass(L, kText, kText, kNode, nullptr);
    tolua_cclass(L, kBMFont, kBMFont, kNode, nullptr);
    for (const char* t : {kTexture, kSpriteButton, kActionBtn, kSliderBar}) tolua_cclass(L, t, t, kNode, nullptr);
    tolua_beginmodule(L, kInterface);
    eng::addScriptFns(L, kInterfaceMethods);
    tolua_endmodule(L);
    tolua_beginmodule(L, kNode);
    eng::addScriptFns(L, kNodeMethods);
    tolua_endmodule(L);
    tolua_beginmodule(L, kSkeleton);
    eng::addScriptFns(L, kSkeletonMethods);
    tolua_endmodule(L);
    tolua_beginmodule(L, kText);
    eng::addScriptFns(L, kTextMethods);
    tolua_endmodule(L);
    tolua_beginmodule(L, kBMFont);
    eng::addScriptFns(L, kBMFontMethods);
    tolua_endmodule(L);
    tolua_beginmodule(L, kTexture);
    eng::addScriptFns(L, kTextureMethods);
    tolua_endmodule(L);
    tolua_beginmodule(L, kSliderBar);
    eng::addScriptFns(L, kSliderMethods);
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
