#include "script/script_functions.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/states/game_state_flow.h"
#include "core/tab/game_table_manager.h"
#include "script/core_access.h"
#include "script/script_check.h"

// Each script function is a thin entry that checks its arguments (raising
// the argument error with nothing alive that needs destroying) and then
// calls the work in a separate function, which never raises.

namespace script {

namespace {

const char* const kGlobal = "CGlobalScriptFunction";
const char* const kGameState = "CScriptFunctionGameState";

// Global.

int pushEventWork(lua_State* L) {
    const char* name = optText(L, 2);
    if (!name) return 0;
    eventBus()->PushCommand(name, textList(L, 3, 10));
    return 0;
}

int PushEvent(lua_State* L) {
    ArgCheck c(L, kGlobal, "PushEvent");
    if (c.table("Global").text(2).failed()) return c.raise();
    return pushEventWork(L);
}

int GetEventParam(lua_State* L) {
    ArgCheck c(L, kGlobal, "GetEventParam");
    if (c.table("Global").number(2).failed()) return c.raise();
    const sCommand* cmd = eventBus()->CurrentCommand();
    const int index = toInt(L, 2);
    if (!cmd || index < 0 || index >= static_cast<int>(cmd->args.size())) return 0;
    const std::string& arg = cmd->args[static_cast<std::size_t>(index)];
    lua_pushlstring(L, arg.data(), arg.size());
    return 1;
}

int HasEventParam(lua_State* L) {
    ArgCheck c(L, kGlobal, "HasEventParam");
    if (c.table("Global").number(2).failed()) return c.raise();
    const sCommand* cmd = eventBus()->CurrentCommand();
    const int index = toInt(L, 2);
    const bool has = cmd && index >= 0 && index < static_cast<int>(cmd->args.size());
    lua_pushnumber(L, has ? 1 : 0);
    return 1;
}

int uiCommandRegisterWork(lua_State* L) {
    void* window = tolua_tousertype(L, 2, nullptr);
    const char* name = optText(L, 3);
    WindowHooks& hooks = windowHooks();
    if (!window || !name || !hooks.tagOf || !hooks.onWindowEvent) return 0;
    eventBus()->CommandRegisterHandler(name, hooks.onWindowEvent, hooks.tagOf(window));
    return 0;
}

int UICommandRegister(lua_State* L) {
    ArgCheck c(L, kGlobal, "UICommandRegister");
    if (c.table("Global").object(2, "CUIInterface").text(3).failed()) return c.raise();
    return uiCommandRegisterWork(L);
}

int NewCommandRegister(lua_State* L) {
    ArgCheck c(L, kGlobal, "NewCommandRegister");
    if (c.table("Global").text(2).failed()) return c.raise();
    const char* name = optText(L, 2);
    tolua_Error err;
    const bool first = tolua_isnumber(L, 3, 0, &err) && toInt(L, 3) == 1;
    const bool second = tolua_isnumber(L, 4, 0, &err) && toInt(L, 4) == 1;
    if (name) eventBus()->NewCommandRegister(name, first, second);
    return 0;
}

int addDelayGroupWork(lua_State* L) {
    const char* group = optText(L, 2);
    const float seconds = static_cast<float>(lua_tonumber(L, 3));
    const char* event = optText(L, 4);
    if (!group || !event) return 0;
    eventBus()->AddDelayGroupCommand(group, seconds, event, textList(L, 5, 10));
    return 0;
}

int AddDelayGroupCommand(lua_State* L) {
    ArgCheck c(L, kGlobal, "AddDelayGroupCommand");
    if (c.table("Global").text(2).number(3).text(4).failed()) return c.raise();
    return addDelayGroupWork(L);
}

int ClearDelayGroupCommand(lua_State* L) {
    ArgCheck c(L, kGlobal, "ClearDelayGroupCommand");
    if (c.table("Global").text(2).failed()) return c.raise();
    if (const char* group = optText(L, 2)) eventBus()->ClearDelayGroupCommand(group);
    return 0;
}

int analysisTableWork(lua_State* L) {
    const char* name = optText(L, 2);
    std::size_t available = 0;
    const char* text = lua_isnoneornil(L, 3) ? nullptr : lua_tolstring(L, 3, &available);
    if (!name || !text) return 0;
    // The script's length never reaches past the text it passed.
    const int asked = toInt(L, 4);
    const std::size_t length = asked <= 0 ? 0 : std::min(static_cast<std::size_t>(asked), available);
    CGameTableManager::SharedManager()->AnalysisTable(name, text, length);
    return 0;
}

int AnalysisTable(lua_State* L) {
    ArgCheck c(L, kGlobal, "AnalysisTable");
    if (c.table("Global").text(2).text(3).number(4).failed()) return c.raise();
    return analysisTableWork(L);
}

// GameState.

int changeTo(lua_State* L, const char* method, int type) {
    ArgCheck c(L, kGameState, method);
    if (c.table("GameState").failed()) return c.raise();
    stateFlow()->ChangeGameState(type, "");
    return 0;
}

int StateChangeToNull(lua_State* L) { return changeTo(L, "StateChangeToNull", -1); }
int StateChangeToDownload(lua_State* L) { return changeTo(L, "StateChangeToDownload", 0); }
int StateChangeToLogin(lua_State* L) { return changeTo(L, "StateChangeToLogin", 1); }
int StateChangeToCombat(lua_State* L) { return changeTo(L, "StateChangeToCombat", 3); }

int StateChangeToRun(lua_State* L) {
    ArgCheck c(L, kGameState, "StateChangeToRun");
    if (c.table("GameState").failed()) return c.raise();
    stateFlow()->ChangeGameState(2, "");
    // Optional: a text (or number) names an event to queue afterwards.
    const int t = lua_type(L, 2);
    if (t == LUA_TSTRING || t == LUA_TNUMBER) eventBus()->PushCommand(lua_tostring(L, 2), std::vector<std::string>{});
    return 0;
}

int GetGameState(lua_State* L) {
    ArgCheck c(L, kGameState, "GetGameState");
    if (c.table("GameState").failed()) return c.raise();
    lua_pushnumber(L, stateFlow()->GetCurrentStateType());
    return 1;
}

int GameStateRelease(lua_State* L) {
    ArgCheck c(L, kGameState, "GameStateRelease");
    if (c.table("GameState").failed()) return c.raise();
    // The release itself runs at the start of the next frame.
    stateFlow()->RequestPatchRestart();
    return 0;
}

const ScriptFunction kGlobalFunctions[] = {
    {"UICommandRegister", UICommandRegister},
    {"GetEventParam", GetEventParam},
    {"HasEventParam", HasEventParam},
    {"PushEvent", PushEvent},
    {"NewCommandRegister", NewCommandRegister},
    {"AddDelayGroupCommand", AddDelayGroupCommand},
    {"ClearDelayGroupCommand", ClearDelayGroupCommand},
    {"AnalysisTable", AnalysisTable},
    {nullptr, nullptr},
};

const ScriptFunction kGameStateFunctions[] = {
    {"GetGameState", GetGameState},
    {"StateChangeToNull", StateChangeToNull},
    {"StateChangeToDownload", StateChangeToDownload},
    {"StateChangeToLogin", StateChangeToLogin},
    {"StateChangeToRun", StateChangeToRun},
    {"StateChangeToCombat", StateChangeToCombat},
    {"GameStateRelease", GameStateRelease},
    {nullptr, nullptr},
};

}  // namespace

const ScriptFunction* functionsOf(const char* table) {
    if (!table) return nullptr;
    if (std::strcmp(table, "Global") == 0) return kGlobalFunctions;
    if (std::strcmp(table, "GameState") == 0) return kGameStateFunctions;
    return nullptr;
}

}  // namespace script
