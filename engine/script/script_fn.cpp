/*
 * Runs engine functions for Lua from plain descriptors. addScriptFns enters each one in a table as
 * a closure of scriptEntry; when a script calls it, scriptEntry builds a ScriptCall, tests the
 * arguments against the signature, runs the implementation and raises any error that was recorded.
 * The checks, pushers and late errors share one failure flag and message, so a failure is first
 * noted and then thrown only from scriptEntry. The pushers also share a count of free stack slots.
 */
#include "engine/script/script_fn.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/base/object.h"
#include "engine/script/binding.h"
#include "engine/script/lua_api.h"

namespace eng {

namespace {

// Stack slots reserved beyond what a push needs.
constexpr int kReserveBlock = 32;

// Registry field: descriptor (light userdata) -> its closure.
const char* const kClosureTable = "eng.scriptfns";

}  // namespace

int scriptEntry(lua_State* L) {
    const auto* fn = static_cast<const ScriptFn*>(lua_touserdata(L, lua_upvalueindex(1)));
    // Trivially destructible: the long jumps below skip nothing.
    ScriptCall call(L, fn, LUA_MINSTACK);
    // luaL_error copies the message into a Lua string before it jumps, so the buffer inside call
    // may vanish with this frame.
    if (!call.checkArguments()) return luaL_error(L, "%s", call.message());
    const int results = fn->impl(call);
    // A late failure from require(), fail() or a push that found no stack space discards the
    // results already pushed.
    if (call.failed()) return luaL_error(L, "%s", call.message());
    return results;
}

void addScriptFns(lua_State* L, const ScriptFn* fns, std::size_t count) {
    // At its deepest the loop holds five values above the target: closures, name, closure, key,
    // closure. If the stack cannot grow, the function returns with nothing registered.
    if (!lua_checkstack(L, 8)) return;
    lua_getfield(L, LUA_REGISTRYINDEX, kClosureTable);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, kClosureTable);
    }
    // Stack: target, closures.
    for (std::size_t i = 0; i < count; ++i) {
        void* key = const_cast<ScriptFn*>(&fns[i]);
        lua_pushstring(L, fns[i].name);
        lua_pushlightuserdata(L, key);
        // The descriptor's address is the key, so registering it again finds the same closure.
        // When there is none yet, it is made and stored under that key, index -5 being the
        // closures table by then.
        lua_rawget(L, -3);
        if (!lua_isfunction(L, -1)) {
            lua_pop(L, 1);
            lua_pushlightuserdata(L, key);
            lua_pushcclosure(L, scriptEntry, 1);
            lua_pushlightuserdata(L, key);
            lua_pushvalue(L, -2);
            lua_rawset(L, -5);
        }
        // Stack: target, closures, name, closure.
        lua_rawset(L, -4);
    }
    lua_pop(L, 1);
}

bool ScriptCall::checkArguments() {
    const char* s = m_fn->sig;
    // X, an empty signature and a missing one accept whatever is passed, and given() then stays
    // false.
    if (!s || !*s || *s == 'X') return true;
    tolua_Error err;
    if (*s == 'T') {
        if (!tolua_isusertable(m_L, 1, m_fn->owner, 0, &err)) {
            argumentError(1, m_fn->owner);
            return false;
        }
    } else if (*s == 'U') {
        if (!tolua_isusertype(m_L, 1, m_fn->owner, 0, &err)) {
            argumentError(1, m_fn->owner);
            return false;
        }
    }
    // The first letter stood for argument 1, so parameters count from 2. With "Tn?s", argument 2
    // must pass as a number and 3 may be a text; a table at 3 raises nothing and leaves given(3)
    // false.
    ++s;
    for (int pos = 2; *s; ++pos) {
        const bool optional = *s == '?';
        if (optional) ++s;
        const char kind = *s ? *s++ : '~';
        bool ok = true;
        const char* word = "";
        char type[64];
        switch (kind) {
            case 'n':
                ok = tolua_isnumber(m_L, pos, 0, &err) != 0;
                word = "Number";
                break;
            case 's':
                ok = tolua_isstring(m_L, pos, 0, &err) != 0;
                word = "String";
                break;
            case 'b':
                ok = tolua_isboolean(m_L, pos, 0, &err) != 0;
                word = "Bool";
                break;
            case 'u': {
                std::size_t n = 0;
                if (*s == '(') {
                    ++s;
                    while (*s && *s != ')' && n + 1 < sizeof type) type[n++] = *s++;
                    while (*s && *s != ')') ++s;
                    if (*s == ')') ++s;
                }
                // At most 63 characters of the name are kept; the rest up to the bracket is
                // skipped, so parsing resumes at the next letter.
                type[n] = '\0';
                ok = tolua_isusertype(m_L, pos, type, 0, &err) != 0;
                // This points into the current iteration's buffer, which is enough because
                // argumentError formats it at once.
                word = type;
                break;
            }
            default:  // '~': read as it comes
                break;
        }
        if (!ok && !optional) {
            argumentError(pos, word);
            return false;
        }
        // One bit per position: position 3 sets the value 8. Positions from 32 on have no bit, as
        // a shift that wide would be undefined.
        if (ok && optional && pos < 32) m_given |= 1u << pos;
    }
    return true;
}

void ScriptCall::argumentError(int pos, const char* type) {
    if (m_failed) return;
    m_failed = true;
    std::snprintf(m_message, sizeof m_message, "ToLua Error '%s::%s' Param %d is not %s.", m_fn->cls, m_fn->method, pos,
                  type);
}

// Throws nothing itself: after a false the implementation can unwind and return normally, and
// scriptEntry then raises the message. A kind not listed here passes.
bool ScriptCall::require(int pos, char kind) {
    tolua_Error err;
    switch (kind) {
        case 'n':
            if (tolua_isnumber(m_L, pos, 0, &err)) return true;
            argumentError(pos, "Number");
            return false;
        case 's':
            if (tolua_isstring(m_L, pos, 0, &err)) return true;
            argumentError(pos, "String");
            return false;
        case 'b':
            if (tolua_isboolean(m_L, pos, 0, &err)) return true;
            argumentError(pos, "Bool");
            return false;
        default: return true;
    }
}

void ScriptCall::fail(const char* format, const char* text) {
    if (m_failed) return;
    m_failed = true;
    // The text is an argument, never part of the format.
    std::snprintf(m_message, sizeof m_message, format, text ? text : "");
}

double ScriptCall::number(int pos) const { return lua_tonumber(m_L, pos); }

int ScriptCall::i32(int pos) const {
    double v = lua_tonumber(m_L, pos);
    if (std::isnan(v)) return 0;
    v = std::trunc(v);
    // The limits come before the cast because converting an out-of-range double to int is
    // undefined. So -3.7 gives -3, and 3e9 gives 2147483647.
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

bool ScriptCall::boolean(int pos) const { return lua_toboolean(m_L, pos) != 0; }

const char* ScriptCall::text(int pos) const {
    const int t = lua_type(m_L, pos);
    if (t != LUA_TSTRING && t != LUA_TNUMBER) return nullptr;
    // For a number, lua_tostring turns the stack slot itself into a string. Lua owns the
    // characters, which stay valid while that value is on the stack.
    return lua_tostring(m_L, pos);
}

std::uint64_t ScriptCall::id64(int pos) const { return textToId64(text(pos)); }

void* ScriptCall::object(int pos) const {
    if (lua_type(m_L, pos) != LUA_TUSERDATA) return nullptr;
    return tolua_tousertype(m_L, pos, nullptr);
}

std::vector<std::string> ScriptCall::texts(int first, int max) const {
    std::vector<std::string> out;
    for (int pos = first; pos < first + max; ++pos) {
        const int t = lua_type(m_L, pos);
        if (t != LUA_TSTRING && t != LUA_TNUMBER) break;
        std::size_t len = 0;
        const char* s = lua_tolstring(m_L, pos, &len);
        // The explicit length keeps zero bytes inside a text. texts(2, 3) reads positions 2 to 4
        // at most.
        out.emplace_back(s, len);
    }
    return out;
}

// Accounts for slots before they are used. From a room of 20, twenty single pushes only count
// down; the next asks Lua for 33, uses one and leaves 32. Values pushed without going through here
// would leave the count too high. On false the caller must push nothing.
bool ScriptCall::reserve(int n) {
    // Reserves in blocks: one check serves the next pushes of a wide row.
    if (m_room >= n) {
        m_room -= n;
        return true;
    }
    if (lua_checkstack(m_L, n + kReserveBlock)) {
        m_room = kReserveBlock;
        return true;
    }
    m_room = 0;
    if (!m_failed) {
        m_failed = true;
        std::snprintf(m_message, sizeof m_message, "'%s::%s' has too many results for the script stack", m_fn->cls,
                      m_fn->method);
    }
    return false;
}

void ScriptCall::pushBool(bool v) {
    if (reserve(1)) lua_pushboolean(m_L, v ? 1 : 0);
}

void ScriptCall::pushText(const char* s) {
    if (!reserve(1)) return;
    if (s)
        lua_pushstring(m_L, s);
    else
        lua_pushnil(m_L);
}

void ScriptCall::pushText(const std::string& s) {
    if (reserve(1)) lua_pushlstring(m_L, s.data(), s.size());
}

// A double is exact for whole numbers only up to 2^53, so a full 64-bit id crosses as text.
void ScriptCall::pushId64(std::uint64_t id) { pushText(id64ToText(id)); }

void ScriptCall::pushNil() {
    if (reserve(1)) lua_pushnil(m_L);
}

void ScriptCall::pushObject(void* p, const char* type) {
    // tolua++ and the object table need a few more slots while pushing.
    if (!reserve(8)) return;
    if (!p) {
        lua_pushnil(m_L);
        return;
    }
    const int top = lua_gettop(m_L);
    tolua_pushusertype(m_L, p, type);
    if (lua_gettop(m_L) == top) {  // an undeclared type pushes nothing
        lua_pushnil(m_L);
        return;
    }
    fileScriptObject(m_L, p, lua_gettop(m_L));
}

void ScriptCall::pushObject(Object* p, const char* type) {
    if (p) p->markScriptVisible();
    // The cast selects the void* overload; without it this method would call itself forever.
    pushObject(static_cast<void*>(p), type);
}

std::string id64ToText(std::uint64_t id) {
    char buf[24];
    // The largest value has 20 digits, so 24 bytes hold it with its terminator.
    std::snprintf(buf, sizeof buf, "%" PRIu64, id);
    return buf;
}

std::uint64_t textToId64(const char* text) {
    if (!text) return 0;
    while (*text == ' ' || *text == '\t') ++text;
    if (*text == '+') ++text;
    // Demanding a digit here keeps out a minus sign, which strtoull would accept and wrap, so "-1"
    // gives 0. Parsing ends at the first non-digit, so "12ab" gives 12; a number too large gives
    // 18446744073709551615.
    if (*text < '0' || *text > '9') return 0;
    return std::strtoull(text, nullptr, 10);
}

}  // namespace eng
