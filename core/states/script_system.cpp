/*
 * Brings up the Lua interpreter, runs the logic scripts listed in a table and forwards native
 * calls into Lua. Init creates a runtime only when the engine slot is empty, but registers the
 * interface and runs the logic scripts on each call. The calls into scripts fetch the runtime from
 * that slot every time and return false while there is none. The interface entries have to be set
 * before Init, because the runtime's open hooks and the registration step read them. Update only
 * advances the garbage collection timer.
 */
#include "core/states/script_system.h"

#include <cstdio>

#include "core/states/lua_error_manager.h"
#include "core/tab/game_table_manager.h"
#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"
#include "engine/script/lua_api.h"
#include "engine/script/lua_runtime.h"

extern "C" {
#include <lua5.1/lua-cjson.h>
}

namespace {

CScriptSystem* g_shared = nullptr;
CScriptSystem::Interface g_interface;

// Opens lua-cjson and makes it reachable both as the global "cjson" and
// through require "cjson" (the module itself only returns its table).
void openJson(lua_State* L) {
    lua_pushcfunction(L, luaopen_cjson);
    // On failure the single value left on the stack is the error; popping it leaves the stack as
    // it was found.
    if (lua_pcall(L, 0, 1, 0) != 0) {
        eng::messageBox(lua_tostring(L, -1) ? lua_tostring(L, -1) : "cjson", "Lua Error");
        lua_pop(L, 1);
        return;
    }
    lua_pushvalue(L, -1);
    lua_setglobal(L, "cjson");
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "loaded");
        if (lua_istable(L, -1)) {
            // The stack holds module, package, loaded, so -3 is the module. Once its copy is
            // pushed, loaded sits at -2, and lua_setfield pops the copy.
            lua_pushvalue(L, -3);
            lua_setfield(L, -2, "cjson");
        }
        lua_pop(L, 1);
    }
    // Pops the "package" value and the module, which balances the stack whether or not the tables
    // were found.
    lua_pop(L, 2);
}

eng::LuaRuntime* runtime() { return eng::ScriptEngineSlot::current(); }

}  // namespace

CScriptSystem* CScriptSystem::SharedManager() {
    if (!g_shared) g_shared = new CScriptSystem();
    return g_shared;
}

CScriptSystem* CScriptSystem::Existing() { return g_shared; }

void CScriptSystem::purgeShared() {
    if (g_shared) {
        // The global is cleared before the release, so anything the release sets off already finds
        // no instance through Existing.
        CScriptSystem* s = g_shared;
        g_shared = nullptr;
        s->release();
    }
}

void CScriptSystem::SetInterface(const Interface& entries) { g_interface = entries; }

lua_State* CScriptSystem::LuaState() {
    eng::LuaRuntime* rt = runtime();
    return rt ? rt->state() : nullptr;
}

void CScriptSystem::Init() {
    if (!eng::ScriptEngineSlot::has()) {
        eng::LuaHooks hooks;
        // The lambda captures nothing and reads g_interface when the hook runs, so the entry is
        // tested for null at that moment.
        hooks.engineExOpen = [](lua_State* L) {
            if (g_interface.engineExOpen) g_interface.engineExOpen(L);
        };
        hooks.uiOpen = [](lua_State* L) {
            if (g_interface.uiOpen) g_interface.uiOpen(L);
        };
        hooks.onError = [](const char* text) { CLuaErrorManager::getInstance()->AddErrorLog(text); };
        auto rt = eng::LuaRuntime::create(std::move(hooks));
        if (!rt) {
            eng::messageBox("The script interpreter could not be created", "Lua Error");
            return;
        }
        // Has to come before the move into the slot, after which rt can no longer be used.
        openJson(rt->state());
        eng::ScriptEngineSlot::set(std::move(rt));
    }
    // Registered ahead of the logic scripts so that their top-level code can already use the
    // interface.
    if (g_interface.registerInterface) g_interface.registerInterface();
    InitLogicScript();
}

void CScriptSystem::InitLogicScript() {
    const LoadTable* table = CGameTableManager::SharedManager()->GetTableData(1);
    if (!table) return;
    // The loop below reads this column with str(), so its type is checked once here. A table with
    // no columns at all ends quietly, without the log line.
    if (table->GetColumnType(1) != TAB_ELE_STRING) {
        if (table->GetColumnCount() > 0)
            eng::logLine("Table 'logicScript': column 2 must be text; no logic script runs");
        return;
    }
    for (int line = 0;; ++line) {
        const TabEleData* row = table->GetFieldDataByLine(line);
        if (!row) break;
        // Copied: a script may change the tables while it runs.
        const std::string name = row[1].str();
        // A failing script is reported and the next one runs. The function
        // is called through the Lua API, never pasted into source text.
        DoFile(name.c_str());
        // Runs even when DoFile returned false; neither result stops the loop.
        CallHook(name.c_str(), "_Init");
    }
}

bool CScriptSystem::DoFile(const char* name) {
    eng::LuaRuntime* rt = runtime();
    if (!rt || !name) return false;
    // Script names come from tables a patch package may replace: they name
    // resources, never a file elsewhere on disk.
    if (!eng::isResourceName(name)) {
        eng::messageBox(
            std::string(name) + ".lua: script name is outside the resources (absolute names and '..' are refused)",
            "Lua Error");
        return false;
    }
    std::string path = eng::FileAccess::shared().fullPath(std::string(name) + ".lua");
    eng::Bytes text;
    if (!eng::FileAccess::shared().readFile(path, "rt", false, text)) {
        char msg[128];
        std::snprintf(msg, sizeof msg, "DoFile '%s' Open Failed", path.c_str());
        eng::messageBox(msg, "Lua Error");
        return false;
    }
    // An empty buffer may have a null data pointer, so an empty file is passed as "" with length
    // 0.
    const char* data = text.empty() ? "" : reinterpret_cast<const char*>(text.data());
    return rt->doBuffer(data, text.size(), name) == 0;
}

bool CScriptSystem::DoString(const char* source) {
    eng::LuaRuntime* rt = runtime();
    if (!rt || !source) return false;
    // The runtime reports success as 0, which becomes true here and in the other calls.
    return rt->runString(source) == 0;
}

bool CScriptSystem::DoFunction(const char* name, const char* arguments) {
    if (!name) return false;
    char source[512];
    if (arguments)
        std::snprintf(source, sizeof source, "%s(%s)", name, arguments);
    else
        std::snprintf(source, sizeof source, "%s()", name);
    return DoString(source);
}

bool CScriptSystem::CallFunction(const char* name, const std::vector<std::string>& args) {
    eng::LuaRuntime* rt = runtime();
    if (!rt || !name) return false;
    return rt->callGlobal(name, args) == 0;
}

bool CScriptSystem::CallHook(const char* scriptName, const char* hook) {
    eng::LuaRuntime* rt = runtime();
    if (!rt || !scriptName || !hook) return false;
    return rt->callHook(scriptName, hook) == 0;
}

bool CScriptSystem::CallEventFunction(const char* scriptName, const char* eventName) {
    eng::LuaRuntime* rt = runtime();
    if (!rt || !scriptName || !eventName) return false;
    return rt->callEventFunction(scriptName, eventName) == 0;
}

bool CScriptSystem::RunScriptText(const char* text) { return DoString(text); }

void CScriptSystem::CollectMemory() {
    // Reset even when there is no runtime, so a direct call also puts off the next timed
    // collection by a full 10 seconds.
    m_gcTimer = 0.0f;
    if (eng::LuaRuntime* rt = runtime()) rt->collectMemory();
}

void CScriptSystem::Update(float dt) {
    float sum = m_gcTimer + dt;
    // With the timer at 9.99, a frame of 0.016 gives 10.006: the collection runs and the timer
    // restarts at 0, dropping the extra 0.006.
    if (sum >= 10.0f) {
        CollectMemory();
    } else {
        m_gcTimer = sum;
    }
}
