/*
 * Lets scripts build interface actions and spline moves and get each one back as an engine object
 * labelled with its usertype name. A create function reads its values from argument 2 on, because
 * argument 1 is the receiver, makes the object and passes it to pushAction as the single result.
 * Each usertype has a small constant descriptor array, and actionFunctions gathers these arrays
 * into sets that also name the base usertype. Nothing is remembered between calls.
 */
#include "script/action_functions.h"

#include <iterator>
#include <utility>
#include <vector>

#include "engine/scene/action/spline.h"
#include "engine/script/binding.h"
#include "engine/script/lua_api.h"
#include "engine/script/script_fn.h"
#include "ui/actions/ui_actions.h"

namespace script {

namespace {

using eng::ScriptCall;
using eng::ScriptFn;
namespace ut = eng::usertype;

const char* const kRepeatRoll = "CCRepeatRoll";
const char* const kExecuteScript = "CCExecuteScriptFunction";
const char* const kRemoveChild = "CCRemoveChild";
const char* const kTimeRolling = "CCTimeRolling";
const char* const kSequenceEx = "CCSequenceEx";
const char* const kTextureProgress = "CCUITextureProgressTimer";
const char* const kRepeatForeverEx = "CCRepeatForeverEx";

// The object arrives as a plain eng::Object, so the type string is the only thing that still says
// which kind it is. It must name the class that was just created.
void pushAction(ScriptCall& c, eng::Object* a, const char* type) { c.pushObject(a, type); }

int RepeatRollCreate(ScriptCall& c) {
    pushAction(c, CCRepeatRoll::create(c.i32(2), c.f32(3), c.f32(4), c.f32(5), c.f32(6)), kRepeatRoll);
    return 1;
}

int ExecuteScriptCreate(ScriptCall& c) {
    // A text that reads as null becomes an empty string, so create is not handed a null pointer.
    const char* text = c.text(2);
    pushAction(c, CCExecuteScriptFunction::create(text ? text : ""), kExecuteScript);
    return 1;
}

int RemoveChildCreate(ScriptCall& c) {
    pushAction(c, CCRemoveChild::create(c.i32(2), c.f32(3)), kRemoveChild);
    return 1;
}

int TimeRollingCreate(ScriptCall& c) {
    pushAction(c, CCTimeRolling::create(c.f32(2), c.f32(3), c.f32(4)), kTimeRolling);
    return 1;
}

int SequenceExCreate(ScriptCall& c) {
    pushAction(c, CCSequenceEx::create(), kSequenceEx);
    return 1;
}

int SequenceExAddAction(ScriptCall& c) {
    // Each cast yields null for a null or wrongly typed object; then nothing is added and no error
    // is raised. The sequence is argument 1 because this is called on an instance: create takes no
    // actions, and they are added here one per call.
    auto* seq = dynamic_cast<CCSequenceEx*>(c.object<eng::Object>(1));
    auto* action = dynamic_cast<eng::TimedAction*>(c.object<eng::Object>(2));
    if (seq && action) seq->addAction(action);
    return 0;
}

int TextureProgressCreate(ScriptCall& c) {
    pushAction(c, CCUITextureProgressTimer::create(c.f32(2), c.f32(3), c.f32(4)), kTextureProgress);
    return 1;
}

int RepeatForeverExCreate(ScriptCall& c) {
    // The wrapped action must be an InstantAction, although the result itself is registered with a
    // TimedAction base. For anything else no value is returned, which a script reads as nil, and
    // create is not called with null.
    auto* action = dynamic_cast<eng::InstantAction*>(c.object<eng::Object>(2));
    if (!action) return 0;
    pushAction(c, CCRepeatForeverEx::create(action, c.f32(3)), kRepeatForeverEx);
    return 1;
}

// Control points in pairs from `first`, while both values of the next pair
// are numbers, at most ten pairs; anything else ends the list quietly.
std::vector<eng::Point> splinePoints(const ScriptCall& c, int first) {
    // From position 4, ten pairs cover arguments 4 to 23. If only 4, 5 and 6 are numbers, one
    // point is kept and the value at 6 is dropped for want of a partner. lua_isnumber also accepts
    // a string that converts to a number, and it answers false past the last argument, which ends
    // the loop.
    constexpr int kMaxPairs = 10;
    std::vector<eng::Point> points;
    lua_State* L = c.state();
    for (int pos = first; points.size() < kMaxPairs; pos += 2) {
        if (!lua_isnumber(L, pos) || !lua_isnumber(L, pos + 1)) break;
        points.emplace_back(c.f32(pos), c.f32(pos + 1));
    }
    return points;
}

// The moves are made from the points as read, however few: one with fewer
// than two points leaves its target where it is.
template <class Move, class... Args>
Move* makeMove(Args&&... args) {
    // The reference made by new is handed over to autorelease, so no function here deletes the
    // move.
    auto* m = new Move(std::forward<Args>(args)...);
    m->autorelease();
    return m;
}

int SplineMoveCreate(ScriptCall& c) {
    // The script gives both numbers before the points, while the constructor takes the points
    // between them. That is why the points start at argument 4.
    pushAction(c, makeMove<eng::SplineMove>(c.f32(2), splinePoints(c, 4), c.f32(3)), ut::kSplineMove);
    return 1;
}

int SplineMoveByCreate(ScriptCall& c) {
    pushAction(c, makeMove<eng::SplineMoveBy>(c.f32(2), splinePoints(c, 4), c.f32(3)), ut::kSplineMoveBy);
    return 1;
}

int CatmullRomMoveCreate(ScriptCall& c) {
    // Only one number comes before the points here, so they start at argument 3.
    pushAction(c, makeMove<eng::CatmullRomMove>(c.f32(2), splinePoints(c, 3)), ut::kCatmullRomMove);
    return 1;
}

const ScriptFn kRepeatRollFns[] = {
    {kRepeatRoll, "create", "CLua_RepeatRoll", "create", "Tnnnnn", RepeatRollCreate},
};
const ScriptFn kExecuteScriptFns[] = {
    {kExecuteScript, "create", "CLua_ExecuteScriptFunction", "create", "Ts", ExecuteScriptCreate},
};
const ScriptFn kRemoveChildFns[] = {
    {kRemoveChild, "create", "CLua_RemoveChild", "create", "Tnn", RemoveChildCreate},
};
const ScriptFn kTimeRollingFns[] = {
    {kTimeRolling, "create", "CLua_TimeRolling", "create", "Tnnn", TimeRollingCreate},
};
const ScriptFn kSequenceExFns[] = {
    {kSequenceEx, "create", "CLua_SequenceEx", "create", "T", SequenceExCreate},
    {kSequenceEx, "addAction", "CLua_SequenceEx", "addAction", "Uu(TimedAction)", SequenceExAddAction},
};
const ScriptFn kTextureProgressFns[] = {
    {kTextureProgress, "create", "CLua_UITextureProgressTimer", "create", "Tnnn", TextureProgressCreate},
};
const ScriptFn kRepeatForeverExFns[] = {
    {kRepeatForeverEx, "create", "CLua_CCRepeatForeverEx", "create", "Tu(InstantAction)n", RepeatForeverExCreate},
};
// The signature covers just the two leading numbers; the points that follow are checked by
// splinePoints itself.
const ScriptFn kSplineMoveFns[] = {
    {ut::kSplineMove, "create", "CLua_CardinalSplineTo", "create", "Tnn", SplineMoveCreate},
};
const ScriptFn kSplineMoveByFns[] = {
    {ut::kSplineMoveBy, "create", "CLua_CardinalSplineBy", "create", "Tnn", SplineMoveByCreate},
};
const ScriptFn kCatmullRomMoveFns[] = {
    {ut::kCatmullRomMove, "create", "CLua_CatmullRomTo", "create", "Tn", CatmullRomMoveCreate},
};

}  // namespace

std::vector<FunctionSet> actionFunctions() {
    // std::size takes each count from its array, so a descriptor added to an array needs no edit
    // here, while a new usertype needs its own entry. The last two sets name the spline move as
    // their base, not the timed action.
    return {
        {kRepeatRoll, kRepeatRollFns, std::size(kRepeatRollFns), ut::kTimedAction},
        {kExecuteScript, kExecuteScriptFns, std::size(kExecuteScriptFns), ut::kInstantAction},
        {kRemoveChild, kRemoveChildFns, std::size(kRemoveChildFns), ut::kInstantAction},
        {kTimeRolling, kTimeRollingFns, std::size(kTimeRollingFns), ut::kTimedAction},
        {kSequenceEx, kSequenceExFns, std::size(kSequenceExFns), ut::kTimedAction},
        {kTextureProgress, kTextureProgressFns, std::size(kTextureProgressFns), ut::kTimedAction},
        {kRepeatForeverEx, kRepeatForeverExFns, std::size(kRepeatForeverExFns), ut::kTimedAction},
        {ut::kSplineMove, kSplineMoveFns, std::size(kSplineMoveFns), ut::kTimedAction},
        {ut::kSplineMoveBy, kSplineMoveByFns, std::size(kSplineMoveByFns), ut::kSplineMove},
        {ut::kCatmullRomMove, kCatmullRomMoveFns, std::size(kCatmullRomMoveFns), ut::kSplineMove},
    };
}

}  // namespace script
