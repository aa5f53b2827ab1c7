/*
 * Validates arguments that Lua passes to bound functions and converts them to C++ values. The
 * checks chain on one ArgCheck, which keeps the first failure and skips later tests; raise() then
 * turns the stored message into a Lua error. The free functions below do no such reporting and
 * fall back to null, a shorter list or a clamped number.
 */
#include "script/script_check.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace script {

void ArgCheck::fail(int pos, const char* type) {
    if (m_failed) return;
    m_failed = true;
    std::snprintf(m_message, sizeof m_message, "ToLua Error '%s::%s' Param %d is not %s.", m_cls, m_method, pos,
                  type);
}

ArgCheck& ArgCheck::table(const char* name) {
    tolua_Error err;
    if (!m_failed && !tolua_isusertable(m_L, 1, name, 0, &err)) fail(1, name);
    return *this;
}

ArgCheck& ArgCheck::number(int pos) {
    tolua_Error err;
    if (!m_failed && !tolua_isnumber(m_L, pos, 0, &err)) fail(pos, "Number");
    return *this;
}

ArgCheck& ArgCheck::text(int pos) {
    tolua_Error err;
    if (!m_failed && !tolua_isstring(m_L, pos, 0, &err)) fail(pos, "String");
    return *this;
}

ArgCheck& ArgCheck::object(int pos, const char* type) {
    tolua_Error err;
    if (!m_failed && !tolua_isusertype(m_L, pos, type, 0, &err)) fail(pos, type);
    return *this;
}

int ArgCheck::raise() const { return luaL_error(m_L, "%s", m_message); }

// Null also results from a value that is neither string nor number, such as a table. Lua owns the
// text, so copy it if it must outlive the stack slot.
const char* optText(lua_State* L, int pos) {
    if (lua_isnoneornil(L, pos)) return nullptr;
    return lua_tostring(L, pos);
}

// Stops at the first other type, so "a", nil, "b" yields just "a".
std::vector<std::string> textList(lua_State* L, int first, int max) {
    std::vector<std::string> out;
    for (int pos = first; pos < first + max; ++pos) {
        int t = lua_type(L, pos);
        if (t != LUA_TSTRING && t != LUA_TNUMBER) break;
        std::size_t len = 0;
        // Taking the length keeps embedded zero bytes; a number is converted to a string in its
        // stack slot.
        const char* s = lua_tolstring(L, pos, &len);
        out.emplace_back(s, len);
    }
    return out;
}

int toInt(lua_State* L, int pos) {
    double v = lua_tonumber(L, pos);
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(v)) return 0;
    v = std::trunc(v);
    // Clamping keeps the cast in range: 1e12 gives the int maximum, while -3.9 has already been
    // truncated to -3.
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace script
