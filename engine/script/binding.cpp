/*
 * Gives Lua scripts access to engine objects through tolua++ and empties their references when the
 * objects die. Opening the binding declares the usertypes, registers the node methods and puts the
 * interpreter on a shared list. Pushed objects are filed by address in a registry table; the death
 * hook walks the list and uses that address to find and empty the userdata. An interpreter has to
 * leave the list before it is closed, or the next object death would use a closed state.
 */
#include "engine/script/binding.h"

#include <algorithm>
#include <vector>

#include "engine/scene/action/action.h"
#include "engine/base/object.h"
#include "engine/scene/node.h"
#include "engine/script/lua_api.h"
#include "engine/script/script_fn.h"

namespace eng {

namespace {

// The interpreters that hold script views of objects. Never destroyed: an
// interpreter held in a static may close during exit, after this list would
// be gone.
std::vector<lua_State*>& watched() {
    static auto* states = new std::vector<lua_State*>();
    return *states;
}

void onObjectDeath(Object* dying) {
    for (lua_State* L : watched()) forgetScriptObject(L, dying);
}

// Node methods. Argument 1 is the node; null when the script holds a freed one.

int startAction(ScriptCall& c) {
    Node* node = c.object<Node>(1);
    auto* action = c.object<TimedAction>(2);
    if (node && action) node->runAction(action);
    return 0;
}

int addChild(ScriptCall& c) {
    Node* node = c.object<Node>(1);
    Node* child = c.object<Node>(2);
    // A child that already has a parent is refused without an error, as is a node added to itself.
    if (!node || !child || child == node || child->parent()) return 0;
    // Tested from the longest argument list down, because a call that gives a tag also gives z.
    if (c.given(4))
        node->addChild(child, c.i32(3), c.i32(4));
    else if (c.given(3))
        node->addChild(child, c.i32(3));
    else
        node->addChild(child);
    return 0;
}

int setPosition(ScriptCall& c) {
    if (Node* node = c.object<Node>(1)) node->setPosition(c.f32(2), c.f32(3));
    return 0;
}

int getPosition(ScriptCall& c) {
    Node* node = c.object<Node>(1);
    if (!node) return 0;
    c.pushNumber(node->position().x);
    c.pushNumber(node->position().y);
    return 2;
}

int childByTag(ScriptCall& c) {
    Node* node = c.object<Node>(1);
    if (!node) return 0;
    c.pushObject(static_cast<Object*>(node->childByTag(c.i32(2))), usertype::kNode);
    return 1;
}

int removeSelf(ScriptCall& c) {
    Node* node = c.object<Node>(1);
    if (!node) return 0;
    // nil or absent: the default.
    const bool cleanup = c.given(2) && !lua_isnil(c.state(), 2) ? c.boolean(2) : true;
    node->removeFromParent(cleanup);
    return 0;
}

const ScriptFn kNodeMethods[] = {
    {usertype::kNode, "startAction", "Node", "startAction", "Uu(TimedAction)", startAction},
    {usertype::kNode, "addChild", "Node", "addChild", "Uu(Node)?n?n", addChild},
    {usertype::kNode, "setPosition", "Node", "setPosition", "Unn", setPosition},
    {usertype::kNode, "getPosition", "Node", "getPosition", "U", getPosition},
    {usertype::kNode, "childByTag", "Node", "childByTag", "Un", childByTag},
    {usertype::kNode, "removeSelf", "Node", "removeSelf", "U?b", removeSelf},
};

struct TypeEntry {
    const char* name;
    const char* base;
};

// A base stands before the types derived from it, because tolua++ copies the base's known
// ancestors when it declares a class. Keep that order when adding a type; an empty base means
// none.
const TypeEntry kTypes[] = {
    {usertype::kObject, ""},
    {usertype::kNode, usertype::kObject},
    {usertype::kLayer, usertype::kNode},
    {usertype::kItemMenu, usertype::kLayer},
    {usertype::kTimedAction, usertype::kObject},
    {usertype::kInstantAction, usertype::kTimedAction},
    {usertype::kProgressNode, usertype::kNode},
    {usertype::kColor3, ""},
    {usertype::kSplineMove, usertype::kTimedAction},
    {usertype::kSplineMoveBy, usertype::kSplineMove},
    {usertype::kCatmullRomMove, usertype::kSplineMove},
};

}  // namespace

void openEngineBinding(lua_State* L) {
    tolua_open(L);
    // The metatables for all types are made first, since the class declarations below link them by
    // name.
    for (const TypeEntry& t : kTypes) tolua_usertype(L, t.name);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    for (const TypeEntry& t : kTypes) tolua_cclass(L, t.name, t.name, t.base, nullptr);
    tolua_beginmodule(L, usertype::kNode);
    addScriptFns(L, kNodeMethods);
    tolua_endmodule(L);
    tolua_endmodule(L);
    // Opening the same interpreter again must not list it twice.
    if (std::find(watched().begin(), watched().end(), L) == watched().end()) watched().push_back(L);
    setObjectDeathHook(onObjectDeath);
}

void closeEngineBinding(lua_State* L) {
    auto& states = watched();
    states.erase(std::remove(states.begin(), states.end(), L), states.end());
}

void fileScriptObject(lua_State* L, void* p, int index) {
    // Room for the table, the address and the copy of the userdata.
    if (!p || !lua_checkstack(L, 3)) return;
    // A relative index has to become absolute before anything is pushed: with 3 values on the
    // stack, -1 becomes 3 - 1 + 1 = 3.
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    lua_getfield(L, LUA_REGISTRYINDEX, kScriptObjectTable);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushlightuserdata(L, p);
    lua_pushvalue(L, index);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void forgetScriptViews(Node* node) {
    if (!node) return;
    // The cast to Object* comes before the conversion to void*, so the key is the address the
    // death hook reports. A node that is not script-visible is passed over, but its children are
    // still visited.
    if (node->scriptVisible())
        for (lua_State* L : watched()) forgetScriptObject(L, static_cast<Object*>(node));
    for (const auto& child : node->children()) forgetScriptViews(child.get());
}

void forgetScriptObject(lua_State* L, void* p) {
    if (!p || !lua_checkstack(L, 4)) return;
    const int top = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, kScriptObjectTable);
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return;
    }
    lua_pushlightuserdata(L, p);
    lua_rawget(L, -2);
    // Stack: objects, userdata (or nil once collected).
    if (lua_type(L, -1) == LUA_TUSERDATA) {
        void** slot = static_cast<void**>(lua_touserdata(L, -1));
        // The userdata holds a pointer to the object. It is cleared only while it still points at
        // p, so a view of another object stays intact.
        if (slot && *slot == p) *slot = nullptr;
        // tolua++ keeps one userdata per address in the "tolua_ubox" table of
        // the type's metatable, or of the registry.
        bool dropped = false;
        // Pushes nothing when there is no metatable, so the pop of two values belongs inside this
        // branch.
        if (lua_getmetatable(L, -1)) {
            lua_pushstring(L, "tolua_ubox");
            lua_rawget(L, -2);
            if (lua_istable(L, -1)) {
                lua_pushlightuserdata(L, p);
                lua_pushnil(L);
                lua_rawset(L, -3);
                dropped = true;
            }
            lua_pop(L, 2);
        }
        if (!dropped) {
            lua_pushstring(L, "tolua_ubox");
            lua_rawget(L, LUA_REGISTRYINDEX);
            if (lua_istable(L, -1)) {
                lua_pushlightuserdata(L, p);
                lua_pushnil(L);
                lua_rawset(L, -3);
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    // The table's own entry goes too, even when its userdata was already collected.
    lua_pushlightuserdata(L, p);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_settop(L, top);
}

}  // namespace eng
