/*
 * Turns Lua calls into operations on skeleton and spine objects and registers those calls as
 * classes. Each implementation reads its arguments by stack position, with the receiver or class
 * table at 1 and the script's own arguments from 2, and returns how many results it pushed. The
 * descriptor tables pair implementations with script names and signatures. engineExFunctions
 * merges them with the action sets in class order; openEngineExTypes declares the type names
 * first, then opens one class per set.
 */
#include "script/engine_ex_functions.h"

#include <cstring>
#include <iterator>
#include <string>

#include "engine/render/frame_store.h"
#include "engine/render/renderer.h"
#include "engine/script/binding.h"
#include "engine/script/lua_api.h"
#include "engine/scene/spine/spine_node.h"
#include "script/action_functions.h"
#include "ui/skeleton/key_frame_data.h"
#include "ui/skeleton/skeleton_data_cache.h"
#include "ui/skeleton/skeleton_node_action.h"
#include "ui/skeleton/skeleton_sprite.h"

// The engine-extension usertypes over the keyframe skeleton (the action that
// plays one part of a skeleton file, the sprite that plays a whole file, and
// the parsed file itself) and the spine node; the action usertypes come from
// action_functions.cpp. Scripts never own these objects (no collector): a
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
const char* const kSpine = "CCSpine";
const char* const kSpineBinding = "CLua_Spine";

// A null text becomes an empty string, because building a std::string from a null pointer is
// undefined.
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

// create pushes the object as an eng::Object pointer, so it has to be read back as that same type
// before the downcast. A receiver of another class gives null, and the callers then do nothing.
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

// Does nothing, but its row keeps a script that calls it from failing on a nil method.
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
    // A number 1 here counts as false, although Lua itself treats it as true.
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

// Total frames over frame rate: 90 frames at rate 30 give 3. A zero rate is replaced by 1 to avoid
// dividing by zero, so the same 90 frames then give 90; null data gives 0.
int GetAnimTotalTime(ScriptCall& c) {
    const CSkeletonKeyFrameData* s = loadSkeleton(textOr(c, 2));
    const int rate = s && s->frameRate != 0 ? s->frameRate : 1;
    c.pushNumber(s ? static_cast<float>(s->totalFrames) / static_cast<float>(rate) : 0.0f);
    return 1;
}

// Replaces the image of one key in the loaded skeleton data, not in a particular sprite. A missing
// file, part or key ends the call quietly with no result.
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
        // Stopping at the first hit leaves the keys that later skins hold for this frame
        // unchanged.
        if (key) break;
    }
    if (!key) return 0;
    const std::string name = textOr(c, 5);
    eng::Renderer* r = eng::Renderer::current();
    // Without a current renderer the key gets a null frame, while its image name is still changed.
    key->SetSpriteFrame(r ? r->frames().find(name) : nullptr);
    key->imageName = name;
    return 0;
}

// ---- CCSpine ----

int SpineCreate(ScriptCall& c) {
    c.pushObject(static_cast<eng::Object*>(eng::SpineNode::createWithFile(textOr(c, 2), textOr(c, 3), c.f32(4))),
                 kSpine);
    return 1;
}

// Track 0; the entry loops when the number truncates to exactly 1. The
// result is the entry's end time, 0 when no entry was made.
int pushEndTime(ScriptCall& c, const eng::SpineTrackEntry* e) {
    c.pushNumber(e ? e->endTime : 0.0f);
    return 1;
}

// A loop argument of 1.5 truncates to 1 and loops, while 0 and 2 do not. A wrong receiver returns
// nothing, whereas a null entry returns 0.
int SpineSetAnimation(ScriptCall& c) {
    auto* s = dynamic_cast<eng::SpineNode*>(c.object<eng::Object>(1));
    if (!s) return 0;
    return pushEndTime(c, s->setAnimation(0, textOr(c, 2), c.i32(3) == 1));
}

int SpineAddAnimation(ScriptCall& c) {
    auto* s = dynamic_cast<eng::SpineNode*>(c.object<eng::Object>(1));
    if (!s) return 0;
    return pushEndTime(c, s->addAnimation(0, textOr(c, 2), c.i32(3) == 1, c.f32(4)));
}

ScriptFn row(const char* owner, const char* name, const char* cls, const char* sig, eng::ScriptImpl impl) {
    return {owner, name, cls, name, sig, impl};
}

// Signatures hold one letter per stack position, so they must change together with the positions
// an implementation reads: for "Tssb", create reads text at 2 and 3 and a boolean at 4.
const ScriptFn kNodeActionFns[] = {
    row(kNodeAction, "create", kNodeActionBinding, "Tssb", NodeActionCreate),
    row(kNodeAction, "setTimes", kNodeActionBinding, "Un", NodeActionSetTimes),
    row(kNodeAction, "setMaxDuration", kNodeActionBinding, "Un", NodeActionSetMaxDuration),
    row(kNodeAction, "setTargetInitData", kNodeActionBinding, "Unnnn", NodeActionSetTargetInitData),
    row(kNodeAction, "setTargetInitAnchor", kNodeActionBinding, "Unn", NodeActionSetTargetInitAnchor),
    row(kNodeAction, "getActionTime", kNodeActionBinding, "U", NodeActionGetActionTime),
    row(kNodeAction, "SetFlip", kNodeActionBinding, "Ubb", NodeActionSetFlip),
};

// The signature ends at the file name; the two flags SpriteCreate reads at 3 and 4 are not part of
// it.
const ScriptFn kSpriteFns[] = {
    row(kSprite, "create", kSpriteBinding, "Ts", SpriteCreate),
};

const ScriptFn kKeyFrameDataFns[] = {
    row(kKeyFrameData, "SetKeyFrameAnim", kKeyFrameDataBinding, "Tssns", SetKeyFrameAnim),
    row(kKeyFrameData, "GetAnimTotalTime", kKeyFrameDataBinding, "Ts", GetAnimTotalTime),
};

const ScriptFn kSpineFns[] = {
    row(kSpine, "create", kSpineBinding, "Tssn", SpineCreate),
    row(kSpine, "setAnimation", kSpineBinding, "Usn", SpineSetAnimation),
    row(kSpine, "addAnimation", kSpineBinding, "Usnn", SpineAddAnimation),
};

// The order the names are declared in; the class entries follow the order of
// engineExFunctions().
const char* const kDeclarationOrder[] = {
    "CCRepeatRoll",
    "CCExecuteScriptFunction",
    "CCRemoveChild",
    "CCTimeRolling",
    kNodeAction,
    kKeyFrameData,
    "CCSequenceEx",
    "CCUITextureProgressTimer",
    "CCRepeatForeverEx",
    kSprite,
    eng::usertype::kSplineMove,
    eng::usertype::kSplineMoveBy,
    eng::usertype::kCatmullRomMove,
    kSpine,
};

// A set whose type is not listed here is dropped by engineExFunctions, so a new class needs an
// entry in this list as well as in kDeclarationOrder. The two orders differ: kSprite is sixth here
// but tenth there.
const char* const kClassOrder[] = {
    "CCRepeatRoll",
    "CCExecuteScriptFunction",
    "CCRemoveChild",
    "CCTimeRolling",
    kNodeAction,
    kSprite,
    "CCSequenceEx",
    "CCUITextureProgressTimer",
    kKeyFrameData,
    "CCRepeatForeverEx",
    eng::usertype::kSplineMove,
    eng::usertype::kSplineMoveBy,
    eng::usertype::kCatmullRomMove,
    kSpine,
};

}  // namespace

std::vector<FunctionSet> engineExFunctions() {
    std::vector<FunctionSet> sets = actionFunctions();
    sets.push_back({kNodeAction, kNodeActionFns, std::size(kNodeActionFns), eng::usertype::kTimedAction});
    sets.push_back({kSprite, kSpriteFns, std::size(kSpriteFns), eng::usertype::kNode});
    sets.push_back({kKeyFrameData, kKeyFrameDataFns, std::size(kKeyFrameDataFns), eng::usertype::kObject});
    sets.push_back({kSpine, kSpineFns, std::size(kSpineFns), eng::usertype::kNode});
    std::vector<FunctionSet> ordered;
    // Names are compared by content, since equal literals from different source files may have
    // different addresses.
    for (const char* name : kClassOrder)
        for (const FunctionSet& set : sets)
            if (std::strcmp(set.type, name) == 0) ordered.push_back(set);
    return ordered;
}

// The names come first because tolua_cclass looks up metatables by type name. The null module
// stands for the global table, and each tolua_beginmodule needs its tolua_endmodule to keep the
// Lua stack balanced.
void openEngineExTypes(lua_State* L) {
    for (const char* name : kDeclarationOrder) tolua_usertype(L, name);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    for (const FunctionSet& set : engineExFunctions()) {
        tolua_cclass(L, set.type, set.type, set.base, nullptr);
        tolua_beginmodule(L, set.type);
        eng::addScriptFns(L, set.fns, set.count);
        tolua_endmodule(L);
    }
    tolua_endmodule(L);
}

}  // namespace script
