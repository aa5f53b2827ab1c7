// Argument checks shared by the script functions.
//
// Every script function tests its arguments in position order before it
// reads any of them; the first failure raises the script error
// "ToLua Error '<class>::<method>' Param <n> is not <type>." and the
// function has no effect. Lua errors are long jumps, so the error is raised
// only from the thin entry function, while no C++ object with a destructor
// is alive; the work itself happens in a separate function afterwards.
#pragma once

#include <string>
#include <vector>

#include "engine/script/lua_api.h"

namespace script {

class ArgCheck {
public:
    ArgCheck(lua_State* L, const char* cls, const char* method) : m_L(L), m_cls(cls), m_method(method) {}

    // Argument 1 must be the class table registered under `name` (the colon call).
    ArgCheck& table(const char* name);
    ArgCheck& number(int pos);
    // A text or a number; nil passes.
    ArgCheck& text(int pos);
    // An object of the usertype (or derived); nil passes.
    ArgCheck& object(int pos, const char* type);

    bool failed() const { return m_failed; }
    // Raises the recorded error; call as `return check.raise();`.
    int raise() const;

private:
    void fail(int pos, const char* type);

    lua_State* m_L;
    const char* m_cls;
    const char* m_method;
    bool m_failed = false;
    char m_message[128] = {};
};

// A text argument, or null for nil/absent.
const char* optText(lua_State* L, int pos);
// Texts from `first` on, at most `max`, ending at the first absent, nil or
// non-text value.
std::vector<std::string> textList(lua_State* L, int first, int max);
// A number truncated toward zero into 32 bits (saturating outside the range).
int toInt(lua_State* L, int pos);

}  // namespace script
