#include "engine/script/lua_runtime.h"

#include <string>

#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"
#include "engine/script/binding.h"
#include "engine/script/lua_api.h"

namespace eng {

namespace {

const char* const kObjectTableKey = kScriptObjectTable;

const char* errorText(lua_State* L) {
    const char* text = lua_tostring(L, -1);
    return text ? text : "(error object is not a string)";
}

// package.loaders entry: `require "a.b"` reads "a/b.lua" through the game's
// file access (packages first). Returns the chunk, or a message for the
// require error list when there is no such file.
int packageLoader(lua_State* L) {
    std::string name = luaL_checkstring(L, 1);
    for (char& c : name) {
        if (c == '.') c = '/';
    }
    std::string file = name + ".lua";
    Bytes text;
    if (!FileAccess::shared().readFile(file, "rt", false, text)) {
        lua_pushfstring(L, "\n\tno file '%s' in the resources", file.c_str());
        return 1;
    }
    const char* data = text.empty() ? "" : reinterpret_cast<const char*>(text.data());
    if (luaL_loadbuffer(L, data, text.size(), name.c_str()) != 0) {
        // Loading errors are raised as require errors, like the built-in loaders do.
        return luaL_error(L, "error loading module '%s':\n\t%s", name.c_str(), lua_tostring(L, -1));
    }
    return 1;
}

void addPackageLoader(lua_State* L) {
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, "loaders");
    if (lua_istable(L, -1)) {
        int n = static_cast<int>(lua_objlen(L, -1));
        lua_pushcfunction(L, packageLoader);
        lua_rawseti(L, -2, n + 1);
    }
    lua_pop(L, 2);
}

// A weak-valued table in the registry where bindings keep script-side views
// of native objects.
void prepareObjectTable(lua_State* L) {
    lua_newtable(L);
    lua_newtable(L);
    lua_pushstring(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, kObjectTableKey);
}

// Stack: the global's name, then its arguments. Looks the global up and
// calls it, discarding its results.
int callNamedGlobal(lua_State* L) {
    const char* name = lua_tostring(L, 1);
    lua_getglobal(L, name);
    if (!lua_isfunction(L, -1))
        return luaL_error(L, "attempt to call global '%s' (a %s value)", name, luaL_typename(L, -1));
    lua_replace(L, 1);
    lua_call(L, lua_gettop(L) - 1, 0);
    return 0;
}

std::unique_ptr<LuaRuntime>* g_owner = nullptr;

std::unique_ptr<LuaRuntime>& slot() {
    if (g_owner) return *g_owner;
    static std::unique_ptr<LuaRuntime> process;
    return process;
}

}  // namespace

std::unique_ptr<LuaRuntime> LuaRuntime::create(LuaHooks hooks) {
    lua_State* L = luaL_newstate();
    if (!L) return nullptr;
    std::unique_ptr<LuaRuntime> rt(new LuaRuntime());
    rt->m_L = L;
    rt->m_hooks = std::move(hooks);
    luaL_openlibs(L);
    openEngineBinding(L);
    if (rt->m_hooks.engineExOpen) rt->m_hooks.engineExOpen(L);
    if (rt->m_hooks.uiOpen) rt->m_hooks.uiOpen(L);
    prepareObjectTable(L);
    addPackageLoader(L);
    lua_settop(L, 0);
    return rt;
}

LuaRuntime::~LuaRuntime() {
    if (!m_L) return;
    closeEngineBinding(m_L);
    lua_close(m_L);
}

void LuaRuntime::reportError(bool toLog) {
    std::string text = errorText(m_L);
    if (toLog) {
        if (m_hooks.onError) m_hooks.onError(text.c_str());
        logLine("Lua Error");
    }
    messageBox(text, "Lua Error");
    lua_pop(m_L, 1);
}

namespace {
LuaRuntime::CallObserver g_callObserver;
void observeCall(const std::string& what, const std::vector<std::string>& args, bool isText) {
    if (g_callObserver) g_callObserver(what, args, isText);
}
}  // namespace

void LuaRuntime::setCallObserver(CallObserver observer) { g_callObserver = std::move(observer); }

int LuaRuntime::runString(const char* source) {
    observeCall(source ? source : "", {}, true);
    if (!source) source = "";
    int top = lua_gettop(m_L);
    int rc = luaL_loadstring(m_L, source);
    if (rc == 0) rc = lua_pcall(m_L, 0, LUA_MULTRET, 0);
    if (rc != 0) {
        reportError(true);
        lua_settop(m_L, top);
        return rc;
    }
    lua_settop(m_L, top);
    return 0;
}

int LuaRuntime::doBuffer(const char* text, std::size_t length, const char* chunkName) {
    int top = lua_gettop(m_L);
    int rc = luaL_loadbuffer(m_L, text ? text : "", text ? length : 0, chunkName ? chunkName : "?");
    if (rc == 0) rc = lua_pcall(m_L, 0, 0, 0);
    if (rc != 0) {
        reportError(false);
        lua_settop(m_L, top);
        return rc;
    }
    lua_settop(m_L, top);
    return 0;
}

int LuaRuntime::callGlobal(const char* name, const std::vector<std::string>& args) {
    observeCall(name ? name : "", args, false);
    if (!name) return LUA_ERRRUN;
    int top = lua_gettop(m_L);
    if (!lua_checkstack(m_L, static_cast<int>(args.size()) + 3)) {
        lua_pushstring(m_L, "too many arguments for a script call");
        reportError(true);
        lua_settop(m_L, top);
        return LUA_ERRRUN;
    }
    // The look-up runs inside the protected call too: a script may give the
    // globals a metatable whose __index raises, and an error outside a
    // protected call would end the process.
    lua_pushcfunction(m_L, callNamedGlobal);
    lua_pushstring(m_L, name);
    for (const std::string& a : args) lua_pushlstring(m_L, a.data(), a.size());
    int rc = lua_pcall(m_L, static_cast<int>(args.size()) + 1, 0, 0);
    if (rc != 0) {
        reportError(true);
        lua_settop(m_L, top);
        return rc;
    }
    lua_settop(m_L, top);
    return 0;
}

int LuaRuntime::callHook(const char* scriptName, const char* hook) {
    if (!scriptName || !hook) return LUA_ERRRUN;
    return callGlobal((std::string(scriptName) + hook).c_str(), {});
}

int LuaRuntime::callEventFunction(const char* scriptName, const char* eventName) {
    if (!scriptName || !eventName) return LUA_ERRRUN;
    return callGlobal((std::string(scriptName) + "_OnEvent").c_str(), {eventName});
}

void LuaRuntime::collectMemory() {
    lua_gc(m_L, LUA_GCCOLLECT, 0);
}

bool ScriptEngineSlot::has() { return slot() != nullptr; }
LuaRuntime* ScriptEngineSlot::current() { return slot().get(); }
void ScriptEngineSlot::set(std::unique_ptr<LuaRuntime> runtime) {
    slot().reset();
    slot() = std::move(runtime);
}
void ScriptEngineSlot::purge() { slot().reset(); }
void ScriptEngineSlot::installOwner(std::unique_ptr<LuaRuntime>* owner) { g_owner = owner; }

}  // namespace eng
