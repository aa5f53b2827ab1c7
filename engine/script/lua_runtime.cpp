#include "engine/script/lua_runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"
#include "engine/script/binding.h"
#include "engine/script/lua_api.h"
#include "engine/script/lua_patterns.h"

namespace eng {

namespace {

const char* const kObjectTableKey = kScriptObjectTable;
// Registry key of the runtime a state belongs to (for the count hook).
const char kRuntimeKey = 0;
// Instructions between two looks of the watchdog.
constexpr int kHookStep = 10000;

const char* errorText(lua_State* L) {
    const char* text = lua_tostring(L, -1);
    return text ? text : "(error object is not a string)";
}

// Loads text as a chunk; a precompiled chunk is refused, since its loader
// trusts its bytes. Leaves the chunk or an error message on the stack.
int loadText(lua_State* L, const char* data, std::size_t size, const char* chunkName) {
    if (isPrecompiledChunk(data, size)) {
        const bool nameIsChunk = chunkName == data || isPrecompiledChunk(chunkName, std::strlen(chunkName));
        lua_pushfstring(L, "%s: precompiled chunks are refused, scripts load as text only",
                        nameIsChunk ? "(string)" : chunkName);
        return LUA_ERRSYNTAX;
    }
    return luaL_loadbuffer(L, data, size, chunkName);
}

// Lua raises errors by a long jump, which runs no C++ destructor: the
// functions below keep their C++ objects inside an inner scope and raise
// only after it has closed, pushing the message first.

// Pushes the refusal message and returns false unless the name stays inside
// the resource tree.
bool resourceNameOrMessage(lua_State* L, const std::string& name, const char* what) {
    if (isResourceName(name)) return true;
    lua_pushfstring(L, "%s '%s' is outside the resources (absolute names and '..' are refused)", what, name.c_str());
    return false;
}

// Reads a named script file through the game's file reads (packages first)
// and loads it as text. false with nothing pushed when there is no such file.
bool readScript(lua_State* L, const std::string& file, const char* chunkName, int& rc) {
    Bytes text;
    if (!FileAccess::shared().readFile(file, "rt", false, text)) return false;
    const char* data = text.empty() ? "" : reinterpret_cast<const char*>(text.data());
    rc = loadText(L, data, text.size(), chunkName);
    return true;
}

// A name as the script gave it, NUL bytes included (they must not cut it).
// Checked before any C++ object lives, since the check may raise.
const char* nameArgument(lua_State* L, int index, std::size_t& size) { return luaL_checklstring(L, index, &size); }

// How a file step ended: the chunk (or value) is on the stack, a message for
// the caller is, or an error message to raise is.
enum class Step { kPushed, kMissing, kRaise };

// package.loaders entry: `require "a.b"` reads "a/b.lua" through the game's
// file access (packages first). Returns the chunk, or a message for the
// require error list when there is no such file.
int packageLoader(lua_State* L) {
    std::size_t size = 0;
    const char* text = nameArgument(L, 1, size);
    Step step = Step::kPushed;
    {
        const std::string given(text, size);
        std::string name = given;
        for (char& c : name) {
            if (c == '.') c = '/';
        }
        const std::string file = name + ".lua";
        int rc = 0;
        if (!resourceNameOrMessage(L, given, "module") || !resourceNameOrMessage(L, file, "module")) {
            step = Step::kRaise;
        } else if (!readScript(L, file, name.c_str(), rc)) {
            lua_pushfstring(L, "\n\tno file '%s' in the resources", file.c_str());
            step = Step::kMissing;
        } else if (rc != 0) {
            // Loading errors are raised as require errors, like the built-in loaders do.
            lua_pushfstring(L, "error loading module '%s':\n\t%s", name.c_str(), lua_tostring(L, -1));
            step = Step::kRaise;
        }
    }
    if (step == Step::kRaise) return lua_error(L);
    return 1;
}

// One loader: the preload table, then the resource files. No search path,
// no native modules.
void installPackageLoader(lua_State* L) {
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, "loaders");
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, 1);  // the preload loader
        lua_newtable(L);
        lua_insert(L, -2);
        lua_rawseti(L, -2, 1);
        lua_pushcfunction(L, packageLoader);
        lua_rawseti(L, -2, 2);
        lua_setfield(L, -3, "loaders");
    }
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setfield(L, -2, "loadlib");
    lua_pushstring(L, "");
    lua_setfield(L, -2, "path");
    lua_pushstring(L, "");
    lua_setfield(L, -2, "cpath");
    lua_pop(L, 1);
}

// loadstring(text [, name]): text only.
int safeLoadString(lua_State* L) {
    std::size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const char* chunkName = luaL_optstring(L, 2, text);
    if (loadText(L, text, size, chunkName) == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// load(reader [, name]): the pieces are gathered, then loaded as text.
int safeLoad(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char* chunkName = luaL_optstring(L, 2, "=(load)");
    lua_settop(L, 2);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (;;) {
        lua_pushvalue(L, 1);
        lua_call(L, 0, 1);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        if (!lua_isstring(L, -1)) {
            lua_pop(L, 1);
            luaL_pushresult(&b);
            lua_pushnil(L);
            lua_pushliteral(L, "reader function must return a string");
            return 2;
        }
        if (lua_objlen(L, -1) == 0) {
            lua_pop(L, 1);
            break;
        }
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    std::size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    if (loadText(L, text, size, chunkName) == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// Reads and loads a resource file named by argument 1: the chunk pushed, a
// message pushed for a missing file or a failed load, or an error to raise.
Step loadNamedFile(lua_State* L, bool& loadFailed) {
    std::size_t size = 0;
    const char* text = nameArgument(L, 1, size);
    loadFailed = false;
    const std::string name(text, size);
    if (!resourceNameOrMessage(L, name, "file")) return Step::kRaise;
    int rc = 0;
    if (!readScript(L, name, name.c_str(), rc)) {
        lua_pushfstring(L, "cannot read '%s' from the resources", name.c_str());
        return Step::kMissing;
    }
    loadFailed = rc != 0;
    return Step::kPushed;
}

// loadfile(name): a resource file, as text; nil and a message when missing.
int safeLoadFile(lua_State* L) {
    bool loadFailed = false;
    const Step step = loadNamedFile(L, loadFailed);
    if (step == Step::kRaise) return lua_error(L);
    if (step == Step::kPushed && !loadFailed) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// dofile(name): a resource file, run; its errors are raised.
int safeDoFile(lua_State* L) {
    lua_settop(L, 1);
    bool loadFailed = false;
    const Step step = loadNamedFile(L, loadFailed);
    if (step != Step::kPushed || loadFailed) return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

LuaRuntime* runtimeOf(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kRuntimeKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* rt = static_cast<LuaRuntime*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return rt;
}

// The message handler of xpcall, around the script's own (upvalue 1). The
// interpreter runs message handlers without hooks when the error came from
// one, so while a runaway call is being stopped the script's handler is
// skipped and the error passes as it is.
int xpcallHandler(lua_State* L) {
    LuaRuntime* rt = runtimeOf(L);
    if (rt && rt->stoppingRunaway()) return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// xpcall(f, handler), as the standard one, through the handler above.
int safeXpcall(lua_State* L) {
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_pushcclosure(L, xpcallHandler, 1);  // f, wrapped handler
    lua_insert(L, 1);                       // wrapped handler, f
    const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
    lua_pushboolean(L, status == 0);
    lua_replace(L, 1);
    return lua_gettop(L);
}

void openLibrary(lua_State* L, lua_CFunction open, const char* name) {
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

// Keeps only the listed fields of the global table `name`.
void keepOnly(lua_State* L, const char* name, std::initializer_list<const char*> keep) {
    lua_getglobal(L, name);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    std::vector<std::string> drop;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
        lua_pop(L, 1);
        if (lua_type(L, -1) != LUA_TSTRING) continue;
        const std::string key = lua_tostring(L, -1);
        bool kept = false;
        for (const char* k : keep) kept = kept || key == k;
        if (!kept) drop.push_back(key);
    }
    for (const std::string& key : drop) {
        lua_pushnil(L);
        lua_setfield(L, -2, key.c_str());
    }
    lua_pop(L, 1);
}

void setGlobalFunction(lua_State* L, const char* name, lua_CFunction f) {
    lua_pushcfunction(L, f);
    lua_setglobal(L, name);
}

// The standard libraries a script may use.
void openScriptLibraries(lua_State* L) {
    openLibrary(L, luaopen_base, "");
    openLibrary(L, luaopen_package, LUA_LOADLIBNAME);
    openLibrary(L, luaopen_table, LUA_TABLIBNAME);
    openLibrary(L, luaopen_string, LUA_STRLIBNAME);
    openPatternFunctions(L);  // matching that cannot outlast the watchdog
    openLibrary(L, luaopen_math, LUA_MATHLIBNAME);
    openLibrary(L, luaopen_os, LUA_OSLIBNAME);
    openLibrary(L, luaopen_debug, LUA_DBLIBNAME);
    keepOnly(L, LUA_OSLIBNAME, {"time", "clock", "date", "difftime"});
    keepOnly(L, LUA_DBLIBNAME, {"traceback"});
    setGlobalFunction(L, "loadstring", safeLoadString);
    setGlobalFunction(L, "load", safeLoad);
    setGlobalFunction(L, "loadfile", safeLoadFile);
    setGlobalFunction(L, "dofile", safeDoFile);
    setGlobalFunction(L, "xpcall", safeXpcall);
    // Finalizers run without hooks: no script-made userdata with a metatable.
    lua_pushnil(L);
    lua_setglobal(L, "newproxy");
    installPackageLoader(L);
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
    // The name is already an interned string: index with it as it is.
    lua_pushvalue(L, 1);
    lua_gettable(L, LUA_GLOBALSINDEX);
    if (!lua_isfunction(L, -1))
        return luaL_error(L, "attempt to call global '%s' (a %s value)", lua_tostring(L, 1), luaL_typename(L, -1));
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

void* LuaRuntime::allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize) {
    auto* rt = static_cast<LuaRuntime*>(ud);
    Memory& m = rt->m_memory;
    // Lua passes the old size of a live block only; for a new block it is 0.
    const std::size_t held = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        m.used -= held;
        return nullptr;
    }
    if (newSize > held && newSize - held > m.limit - std::min(m.used, m.limit)) {
        if (!m.refusalLogged) {
            m.refusalLogged = true;
            logLine("script memory: %zu bytes more refused, the interpreter holds %zu of its limit of %zu",
                    newSize - held, m.used, m.limit);
        }
        return nullptr;  // Lua raises its memory error in the running call
    }
    void* grown = std::realloc(block, newSize);
    if (!grown) return nullptr;
    m.used = m.used - held + newSize;
    return grown;
}

namespace {
int panic(lua_State* L) {
    logLine("PANIC: unprotected error in call to Lua API (%s)", errorText(L));
    return 0;
}
}  // namespace

std::unique_ptr<LuaRuntime> LuaRuntime::create(LuaHooks hooks) {
    std::unique_ptr<LuaRuntime> rt(new LuaRuntime());
    rt->m_hooks = std::move(hooks);
    const char* memorySetting = std::getenv("GAME_SCRIPT_MEMORY_LIMIT_MIB");
    const long long mib = memorySetting ? std::atoll(memorySetting) : 0;
    rt->m_memory.limit = rt->m_hooks.memoryLimit > 0    ? rt->m_hooks.memoryLimit
                         : mib > 0 && mib < (1LL << 40) ? static_cast<std::size_t>(mib) << 20
                                                        : kDefaultMemoryLimit;
    lua_State* L = lua_newstate(&LuaRuntime::allocate, rt.get());
    if (!L) return nullptr;
    lua_atpanic(L, panic);
    rt->m_L = L;
    const char* setting = std::getenv("GAME_SCRIPT_INSTRUCTION_LIMIT");
    rt->setInstructionLimit(rt->m_hooks.instructionLimit > 0 ? rt->m_hooks.instructionLimit
                                                             : (setting ? std::atoll(setting) : 0));
    lua_pushlightuserdata(L, const_cast<char*>(&kRuntimeKey));
    lua_pushlightuserdata(L, rt.get());
    lua_rawset(L, LUA_REGISTRYINDEX);
    // Threads made later inherit the hook.
    lua_sethook(L, &LuaRuntime::countHook, LUA_MASKCOUNT, kHookStep);
    openScriptLibraries(L);
    openEngineBinding(L);
    if (rt->m_hooks.engineExOpen) rt->m_hooks.engineExOpen(L);
    if (rt->m_hooks.uiOpen) rt->m_hooks.uiOpen(L);
    prepareObjectTable(L);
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

// Counts one call from native code into Lua: the outermost one starts the
// instruction count afresh. The hook stays set for the interpreter's life
// (setting it per call costs on every call); its count runs on across calls,
// so the first step seen in a call may hold fewer than a step of the call's
// own instructions and counts as none: a call is never stopped before it
// has run more than its limit, and a runaway is stopped within two steps
// past it.
LuaRuntime::NativeCall::NativeCall(LuaRuntime& rt) : m_rt(rt) {
    if (m_rt.m_depth++ == 0) {
        m_rt.m_used = -kHookStep;
        m_rt.m_memory.refusalLogged = false;
    }
}

LuaRuntime::NativeCall::~NativeCall() {
    // A stopped call left the hook at every instruction: back to its pace.
    if (--m_rt.m_depth == 0 && m_rt.m_everyInstruction) {
        m_rt.m_everyInstruction = false;
        lua_sethook(m_rt.m_L, &LuaRuntime::countHook, LUA_MASKCOUNT, kHookStep);
    }
}

void LuaRuntime::countHook(lua_State* L, lua_Debug* ar) {
    LuaRuntime* rt = runtimeOf(L);
    // Lua entered without a watched call (a binding's own lua_pcall) is not
    // counted: it has no start to count from.
    if (!rt || rt->m_depth == 0) return;
    const int step = lua_gethookcount(L);
    rt->m_used += step > 0 ? step : 1;
    if (rt->m_used <= rt->m_limit) return;
    // From now on every instruction of this call raises again, so a script
    // that catches the error cannot go on looping.
    if (step != 1) lua_sethook(L, &LuaRuntime::countHook, LUA_MASKCOUNT, 1);
    rt->m_everyInstruction = true;
    const bool where = lua_getinfo(L, "Sl", ar) != 0 && ar->currentline > 0;
    char limit[32];
    if (rt->m_limit >= 1000000)
        std::snprintf(limit, sizeof limit, "%lld million", rt->m_limit / 1000000);
    else
        std::snprintf(limit, sizeof limit, "%lld", rt->m_limit);
    luaL_error(L, "%s:%d: script stopped: it ran past its limit of %s instructions in one call",
               where ? ar->short_src : "?", where ? ar->currentline : 0, limit);
}

int LuaRuntime::runString(const char* source) {
    if (g_callObserver) observeCall(source ? source : "", {}, true);
    if (!source) source = "";
    NativeCall call(*this);
    int top = lua_gettop(m_L);
    int rc = loadText(m_L, source, std::strlen(source), source);
    if (rc == 0) rc = lua_pcall(m_L, 0, LUA_MULTRET, 0);
    if (rc != 0) {
        reportError(true);
        lua_settop(m_L, top);
        return rc;
    }
    lua_settop(m_L, top);
    return 0;
}

int LuaRuntime::callHandler(int ref, int arg) {
    if (g_callObserver) observeCall("handler " + std::to_string(ref), {std::to_string(arg)}, false);
    NativeCall call(*this);
    const int top = lua_gettop(m_L);
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, ref);
    int rc = LUA_ERRRUN;
    if (lua_isfunction(m_L, -1)) {
        lua_pushnumber(m_L, arg);
        rc = lua_pcall(m_L, 1, 0, 0);
    } else {
        lua_pop(m_L, 1);
        lua_pushfstring(m_L, "no script handler %d", ref);
    }
    if (rc != 0) reportError(true);
    lua_settop(m_L, top);
    return rc;
}

int LuaRuntime::doBuffer(const char* text, std::size_t length, const char* chunkName) {
    NativeCall call(*this);
    int top = lua_gettop(m_L);
    int rc = loadText(m_L, text ? text : "", text ? length : 0, chunkName ? chunkName : "?");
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
    return callGlobal(name, args.data(), args.size());
}

int LuaRuntime::callGlobal(const char* name, const std::string* args, std::size_t count) {
    if (count && !args) return LUA_ERRRUN;
    if (g_callObserver) observeCall(name ? name : "", std::vector<std::string>(args, args + count), false);
    return callNamed(name, count, nullptr, args);  // null: `args` are strings
}

int LuaRuntime::callNamed(const char* name, std::size_t count, void (*push)(lua_State*, const void*, std::size_t),
                          const void* args) {
    if (!name) return LUA_ERRRUN;
    NativeCall call(*this);
    int top = lua_gettop(m_L);
    if (count > static_cast<std::size_t>(LUAI_MAXCSTACK) || !lua_checkstack(m_L, static_cast<int>(count) + 3)) {
        lua_pushstring(m_L, "too many arguments for a script call");
        reportError(true);
        lua_settop(m_L, top);
        return LUA_ERRRUN;
    }
    // A script may give the globals a metatable whose __index raises, and an
    // error outside a protected call would end the process. Without one the
    // look-up is a plain read that cannot raise: a function found that way is
    // called directly. Anything else is looked up again inside the protected
    // call, which also words the error for a missing function.
    bool direct = false;
    if (!lua_getmetatable(m_L, LUA_GLOBALSINDEX)) {
        lua_pushstring(m_L, name);
        lua_rawget(m_L, LUA_GLOBALSINDEX);
        direct = lua_isfunction(m_L, -1);
        if (!direct) lua_pop(m_L, 1);
    } else {
        lua_pop(m_L, 1);
    }
    if (!direct) {
        if (m_callRef == LUA_NOREF) {
            lua_pushcfunction(m_L, callNamedGlobal);
            m_callRef = luaL_ref(m_L, LUA_REGISTRYINDEX);
        }
        lua_rawgeti(m_L, LUA_REGISTRYINDEX, m_callRef);
        lua_pushstring(m_L, name);
    }
    if (push) {
        for (std::size_t i = 0; i < count; ++i) push(m_L, args, i);
    } else {
        const auto* texts = static_cast<const std::string*>(args);
        for (std::size_t i = 0; i < count; ++i) lua_pushlstring(m_L, texts[i].data(), texts[i].size());
    }
    int rc = lua_pcall(m_L, static_cast<int>(count) + (direct ? 0 : 1), 0, 0);
    if (rc != 0) {
        reportError(true);
        lua_settop(m_L, top);
        return rc;
    }
    lua_settop(m_L, top);
    return 0;
}

namespace {

// "<scriptName><suffix>" in `buffer` when it fits, else in `spill`.
const char* joinName(const char* scriptName, const char* suffix, char (&buffer)[128], std::string& spill) {
    const std::size_t a = std::strlen(scriptName), b = std::strlen(suffix);
    if (a + b < sizeof buffer) {
        std::memcpy(buffer, scriptName, a);
        std::memcpy(buffer + a, suffix, b + 1);
        return buffer;
    }
    spill = std::string(scriptName) + suffix;
    return spill.c_str();
}

}  // namespace

bool isResourceName(const std::string& name) {
    return name.find('\0') == std::string::npos && FileAccess::isContainedPath(name);
}

bool isPrecompiledChunk(const char* data, std::size_t size) { return data && size > 0 && data[0] == LUA_SIGNATURE[0]; }

int LuaRuntime::callHook(const char* scriptName, const char* hook) {
    if (!scriptName || !hook) return LUA_ERRRUN;
    char buffer[128];
    std::string spill;
    const char* name = joinName(scriptName, hook, buffer, spill);
    if (g_callObserver) observeCall(name, {}, false);
    return callNamed(name, 0, nullptr, nullptr);
}

int LuaRuntime::callEventFunction(const char* scriptName, const char* eventName) {
    if (!scriptName || !eventName) return LUA_ERRRUN;
    char buffer[128];
    std::string spill;
    const char* name = joinName(scriptName, "_OnEvent", buffer, spill);
    if (g_callObserver) observeCall(name, {eventName}, false);
    return callNamed(
        name, 1, [](lua_State* L, const void* a, std::size_t) { lua_pushstring(L, static_cast<const char*>(a)); },
        eventName);
}

void LuaRuntime::collectMemory() { lua_gc(m_L, LUA_GCCOLLECT, 0); }

bool ScriptEngineSlot::has() { return slot() != nullptr; }
LuaRuntime* ScriptEngineSlot::current() { return slot().get(); }
void ScriptEngineSlot::set(std::unique_ptr<LuaRuntime> runtime) {
    slot().reset();
    slot() = std::move(runtime);
}
void ScriptEngineSlot::purge() { slot().reset(); }
void ScriptEngineSlot::installOwner(std::unique_ptr<LuaRuntime>* owner) { g_owner = owner; }

}  // namespace eng
