#include "script/engine_ex_functions.h"

#include <string>

#include "engine/render/frame_store.h"
#include "engine/render/renderer.h"
#include "engine/script/binding.h"
#include "engine/script/lua_api.h"
#include "ui/skeleton/key_frame_data.h"
#include "ui/skeleton/skeleton_data_cache.h"
#include "ui/skeleton/skeleton_node_action.h"
#include "ui/skeleton/skeleton_sprite.h"

// The engine-extension usertypes over the keyframe skeleton: the action that
// plays one part of a skeleton file, the sprite that plays a whole file, and
// the parsed file itself. Scripts never own these objects (no collector): a
// "create" hands out an autoreleased object the script runs or adds at once.

namespace script {

namespace {

using eng::ScriptCall;
using eng::ScriptFn;

const char* const kNodeAction = "CSkeletonNodeAction";
const char* const kKeyFrameData = "CSkeletonKeyFrameData";
const char* const kSprite = "CSkeletonSprite";
const char* const kNodeActionBinding = "CLua_SkeletonNodeAction";
const char* const kSpriteBinding = "CLua_SkeletonSprite";
const char* const kKeyFrameDataBinding = "CLua_SkeletonKeyFrameData";

std::string textOr(const ScriptCall& c, int pos) {
    const char* t = c.text(pos);
    return t ? t : "";
}

// ---- CSkeletonNodeAction ----

int NodeActionCreate(ScriptCall& c) {
    CSkeletonNodeAction* a = CSkeletonNodeAction::create(textOr(c, 2), textOr(c, 3), c.boolean(4));
    c.pushObject(static_cast<eng::Object*>(a), kNodeAction);
    return 1;
}

CSkeletonNodeAction* nodeAction(ScriptCall& c) { return dynamic_cast<CSkeletonNodeAction*>(c.object<eng::Object>(1)); }

int NodeActionSetTimes(ScriptCall& c) {
    if (CSkeletonNodeAction* a = nodeAction(c)) a->setMaxTimes(c.i32(2));
    return 0;
}

int NodeActionSetMaxDuration(ScriptCall& c) {
    if (CSkeletonNodeAction* a = nodeAction(c)) a->setMaxDuration(c.f32(2));
    return 0;
}

int NodeActionSetTargetInitData(ScriptCall& c) {
    // The four numbers are part of the call's form only.
    if (CSkeletonNodeAction* a = nodeAction(c)) a->setRelativeMode(true);
    return 0;
}

int NodeActionSetTargetInitAnchor(ScriptCall&) { return 0; }

int NodeActionGetActionTime(ScriptCall& c) {
    CSkeletonNodeAction* a = nodeAction(c);
    if (!a) return 0;
    c.pushNumber(a->GetActionTime());
    return 1;
}

int NodeActionSetFlip(ScriptCall& c) {
    if (CSkeletonNodeAction* a = nodeAction(c)) {
        a->setFlipHorizontal(c.boolean(2));
        a->setFlipVertical(c.boolean(3));
    }
    return 0;
}

// ---- CSkeletonSprite ----

int SpriteCreate(ScriptCall& c) {
    const std::string file = textOr(c, 2);
    // The two flags count only when given as booleans.
    const bool clean = lua_isboolean(c.state(), 3) && c.boolean(3);
    const bool loop = lua_isboolean(c.state(), 4) && c.boolean(4);
    CSkeletonSprite* s = CSkeletonSprite::create();
    s->InitWithSkeletonParts(file.c_str(), "");
    s->SetActionLoop(loop);
    s->PlayAction(true, clean, -1);
    c.pushObject(static_cast<eng::Object*>(s), kSprite);
    return 1;
}

// ---- CSkeletonKeyFrameData ----

CSkeletonKeyFrameData* loadSkeleton(const std::string& file) {
    return CSkeletonDataCache::sharedSkeletonDataCache()->LoadSkeletonParts(file);
}

int GetAnimTotalTime(ScriptCall& c) {
    const CSkeletonKeyFrameData* s = loadSkeleton(textOr(c, 2));
    const int rate = s && s->frameRate != 0 ? s->frameRate : 1;
    c.pushNumber(s ? static_cast<float>(s->totalFrames) / static_cast<float>(rate) : 0.0f);
    return 1;
}

int SetKeyFrameAnim(ScriptCall& c) {
    const CSkeletonKeyFrameData* s = loadSkeleton(textOr(c, 2));
    const std::string part = textOr(c, 3);
    const CSpriteKeyFrameData* node = s ? s->GetSpriteKeyFrameDataByName(part.c_str()) : nullptr;
    if (!node) return 0;
    const auto frame = static_cast<std::uint32_t>(c.i32(4));
    CKeyFrameAnimation* key = nullptr;
    // The image key in effect at that frame, in the first skin that has one.
    for (const auto& skin : node->skins) {
        key = CSpriteKeyFrameData::GetKeyFrameAnimation(skin.second.get(), frame);
        if (key) break;
    }
    if (!key) return 0;
    const std::string name = textOr(c, 5);
    eng::Renderer* r = eng::Renderer::current();
    key->SetSpriteFrame(r ? r->frames().find(name) : nullptr);
    key->imageName = name;
    return 0;
}

ScriptFn row(const char* owner, const char* name, const char* cls, const char* sig, eng::ScriptImpl impl) {
    return {owner, name, cls, name, sig, impl};
}

const ScriptFn kNodeActionFns[] = {
    row(kNodeAction, "create", kNodeActionBinding, "Tssb", NodeActionCreate),
    row(kNodeAction, "setTimes", kNodeActionBinding, "Un", NodeActionSetTimes),
    row(kNodeAction, "setMaxDuration", kNodeActionBinding, "Un", NodeActionSetMaxDuration),
    row(kNodeAction, "setTargetInitData", kNodeActionBinding, "Unnnn", NodeActionSetTargetInitData),
    row(kNodeAction, "setTargetInitAnchor", kNodeActionBinding, "Unn", NodeActionSetTargetInitAnchor),
    row(kNodeAction, "getActionTime", kNodeActionBinding, "U", NodeActionGetActionTime),
    row(kNodeAction, "SetFlip", kNodeActionBinding, "Ubb", NodeActionSetFlip),
};

const ScriptFn kSpriteFns[] = {
    row(kSprite, "create", kSpriteBinding, "Ts", SpriteCreate),
};

const ScriptFn kKeyFrameDataFns[] = {
    row(kKeyFrameData, "SetKeyFrameAnim", kKeyFrameDataBinding, "Tssns", SetKeyFrameAnim),
    row(kKeyFrameData, "GetAnimTotalTime", kKeyFrameDataBinding, "Ts", GetAnimTotalTime),
};

}  // namespace

std::vector<FunctionSet> engineExFunctions() {
    return {{kNodeAction, kNodeActionFns, sizeof kNodeActionFns / sizeof *kNodeActionFns},
            {kSprite, kSpriteFns, sizeof kSpriteFns / sizeof *kSpriteFns},
            {kKeyFrameData, kKeyFrameDataFns, sizeof kKeyFrameDataFns / sizeof *kKeyFrameDataFns}};
}

void openEngineExTypes(lua_State* L) {
    // Names first, then the class entries, each under its engine base.
    tolua_usertype(L, kNodeAction);
    tolua_usertype(L, kKeyFrameData);
    tolua_usertype(L, kSprite);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, kNodeAction, kNodeAction, eng::usertype::kTimedAction, nullptr);
    tolua_cclass(L, kSprite, kSprite, eng::usertype::kNode, nullptr);
    tolua_cclass(L, kKeyFrameData, kKeyFrameData, eng::usertype::kObject, nullptr);
    for (const FunctionSet& set : engineExFunctions()) {
        tolua_beginmodule(L, set.type);
        eng::addScriptFns(L, set.fns, set.count);
        tolua_endmodule(L);
    }
    tolua_endmodule(L);
}

}  // namespace script
