// The engine's own script binding: the base usertypes that game usertypes
// name as their bases or that game functions push, and the few node methods
// scripts need to use the objects they receive.
//
// Usertypes (base in brackets): Object; Node [Object]; Layer [Node];
// ItemMenu [Layer]; TimedAction [Object]; InstantAction [TimedAction];
// ProgressNode [Node]; Color3; SplineMove [TimedAction];
// SplineMoveBy [SplineMove]; CatmullRomMove [SplineMove].
//
// Node methods (colon form, the node first):
//   node:startAction(action)          runs a TimedAction on the node
//   node:addChild(child [, z [, tag]])
//   node:setPosition(x, y)
//   node:getPosition()                -> x, y
//   node:childByTag(tag)              -> Node or nil
//   node:removeSelf([cleanup])        cleanup defaults to true
// A method called on a freed node (its userdata emptied) does nothing.
//
// Object lifetimes: scripts never own objects and no usertype has a
// collector. Objects pushed through ScriptCall::pushObject are filed in the
// interpreter's weak object table; when one dies, its userdata is emptied
// and dropped from tolua++'s per-address cache, so a stale reference reads
// as no object and a new object at the same address gets a fresh userdata.
#pragma once

struct lua_State;

namespace eng {

class Node;

namespace usertype {
inline constexpr const char* kObject = "Object";
inline constexpr const char* kNode = "Node";
inline constexpr const char* kLayer = "Layer";
inline constexpr const char* kItemMenu = "ItemMenu";
inline constexpr const char* kTimedAction = "TimedAction";
inline constexpr const char* kInstantAction = "InstantAction";
inline constexpr const char* kProgressNode = "ProgressNode";
inline constexpr const char* kColor3 = "Color3";
inline constexpr const char* kSplineMove = "SplineMove";
inline constexpr const char* kSplineMoveBy = "SplineMoveBy";
inline constexpr const char* kCatmullRomMove = "CatmullRomMove";
}  // namespace usertype

// Registry field of the weak object table (native address -> userdata).
inline constexpr const char* kScriptObjectTable = "eng.objects";

// Declares the usertypes and registers the node methods (see above); also
// starts watching the interpreter for dying objects.
void openEngineBinding(lua_State* L);
// Stops watching the interpreter (before it is closed).
void closeEngineBinding(lua_State* L);

// Files the userdata at `index` as the script view of `p`.
void fileScriptObject(lua_State* L, void* p, int index);
// Empties the script view of `p` in one interpreter, if it has one.
void forgetScriptObject(lua_State* L, void* p);
// Empties the script views of `node` and of every node under it in every
// watched interpreter: for nodes that live on to be handed out again as
// something else (pooled list items), so a kept view reads as no object.
void forgetScriptViews(Node* node);

}  // namespace eng
