/*
 * Carries out the event, command, game-state and downloader calls of the scripts, and tells the
 * registration which descriptor arrays make up a class table. A script call reaches its function
 * through a descriptor row; the function reads its arguments by position from the ScriptCall,
 * where position 1 is the class table and the script's own arguments begin at 2. The work is then
 * handed to a shared object such as the event bus or the state flow, and the returned int is the
 * number of values pushed for the script. Missing texts usually turn a call into a quiet no-op
 * rather than an error.
 */
#include "script/script_functions.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/states/game_state_flow.h"
#include "core/tab/game_table_manager.h"
#include "script/core_access.h"
#include "script/audio_functions.h"
#include "script/system_functions.h"
#include "script/card_functions.h"
#include "script/account_functions.h"
#include "script/player_functions.h"
#include "script/sdk_functions.h"
#include "script/table_functions.h"
#include "script/ui_functions.h"
#include "services/res_downloader.h"
#include "engine/script/lua_api.h"

// Each function here only does its work: the shared entry has checked its
// arguments against the descriptor's signature before it runs.

namespace script {

namespace {

using eng::ScriptCall;
using eng::ScriptFn;

// These go into the third field of the rows below and differ from the table name in the first
// field: scripts say "Global", while the class name is "CGlobalScriptFunction".
const char* const kGlobal = "CGlobalScriptFunction";
const char* const kGameState = "CScriptFunctionGameState";

// Global.

int PushEvent(ScriptCall& c) {
    // The event's own texts start at position 3 and at most ten are asked for. The signature "Ts"
    // describes only the name, so these extra texts are not part of the declared arguments.
    const char* name = c.text(2);
    if (!name) return 0;
    eventBus()->PushCommand(name, c.texts(3, 10));
    return 0;
}

// The index counts from 0 within the arguments of the command the bus is handling now. With no
// current command, or an index outside the list, nothing is pushed and the script reads nil. The
// negative test comes before the cast, because -1 as a size_t would be a huge index.
int GetEventParam(ScriptCall& c) {
    const sCommand* cmd = eventBus()->CurrentCommand();
    const int index = c.i32(2);
    if (!cmd || index < 0 || index >= static_cast<int>(cmd->args.size())) return 0;
    c.pushText(cmd->args[static_cast<std::size_t>(index)]);
    return 1;
}

// Pushes the number 1 or 0, not a boolean. Lua treats 0 as true, so a script has to compare the
// result with 1. With two arguments, indexes 0 and 1 answer 1 and index 2 answers 0.
int HasEventParam(ScriptCall& c) {
    const sCommand* cmd = eventBus()->CurrentCommand();
    const int index = c.i32(2);
    const bool has = cmd && index >= 0 && index < static_cast<int>(cmd->args.size());
    c.pushInt(has ? 1 : 0);
    return 1;
}

// The bus receives the window's tag instead of its pointer, together with the one shared
// onWindowEvent handler. Both hooks must be installed before a script registers a window,
// otherwise the call leaves no handler behind.
int UICommandRegister(ScriptCall& c) {
    void* window = c.object(2);
    const char* name = c.text(3);
    WindowHooks& hooks = windowHooks();
    if (!window || !name || !hooks.tagOf || !hooks.onWindowEvent) return 0;
    eventBus()->CommandRegisterHandler(name, hooks.onWindowEvent, hooks.tagOf(window));
    return 0;
}

// A flag is on only for exactly 1: an absent argument, 0 and 2 all mean false. The given() test
// keeps an absent argument from being read as a number.
int NewCommandRegister(ScriptCall& c) {
    const char* name = c.text(2);
    const bool first = c.given(3) && c.i32(3) == 1;
    const bool second = c.given(4) && c.i32(4) == 1;
    if (name) eventBus()->NewCommandRegister(name, first, second);
    return 0;
}

// The group is the key ClearDelayGroupCommand later uses to drop the waiting events. Position 4
// holds the event name, so its texts begin at 5 here, not at 3 as in PushEvent.
int AddDelayGroupCommand(ScriptCall& c) {
    const char* group = c.text(2);
    const float seconds = c.f32(3);
    const char* event = c.text(4);
    if (!group || !event) return 0;
    eventBus()->AddDelayGroupCommand(group, seconds, event, c.texts(5, 10));
    return 0;
}

int ClearDelayGroupCommand(ScriptCall& c) {
    if (const char* group = c.text(2)) eventBus()->ClearDelayGroupCommand(group);
    return 0;
}

int AnalysisTable(ScriptCall& c) {
    lua_State* L = c.state();
    const char* name = c.text(2);
    std::size_t available = 0;
    // The text is fetched a second time through lua_tolstring for its byte length, since a Lua
    // string may contain zero bytes and strlen would stop at the first of them.
    const char* text = c.text(3) ? lua_tolstring(L, 3, &available) : nullptr;
    if (!name || !text) return 0;
    // The script's length never reaches past the text it passed.
    const int asked = c.i32(4);
    // With 120 bytes passed, asking for 500 gives 120, asking for 50 gives 50, and 0 or a negative
    // count gives 0. The sign is tested before the cast: -1 would become the largest size_t and so
    // select the whole text.
    const std::size_t length = asked <= 0 ? 0 : std::min(static_cast<std::size_t>(asked), available);
    CGameTableManager::SharedManager()->AnalysisTable(name, text, length);
    return 0;
}

// GameState.

template <int Type>
int changeTo(ScriptCall&) {
    // The state number is a template argument, so each target state gets a plain function of its
    // own that fits a descriptor row and needs no script argument.
    stateFlow()->ChangeGameState(Type, "");
    return 0;
}

int StateChangeToRun(ScriptCall& c) {
    // The state change is requested first, so the event enters the queue behind that request.
    // State 2 has this function of its own because, unlike the changeTo rows, it takes an event
    // name.
    stateFlow()->ChangeGameState(2, "");
    // Optional: a text (or number) names an event to queue afterwards.
    if (const char* event = c.text(2)) eventBus()->PushCommand(event, std::vector<std::string>{});
    return 0;
}

int GetGameState(ScriptCall& c) {
    c.pushInt(stateFlow()->GetCurrentStateType());
    return 1;
}

int GameStateRelease(ScriptCall&) {
    // The release itself runs at the start of the next frame.
    stateFlow()->RequestPatchRestart();
    return 0;
}

int StartDownloader(ScriptCall&) {
    CResDownloader::shared()->Start();
    return 0;
}

int StopDownloader(ScriptCall&) {
    CResDownloader::shared()->Stop();
    return 0;
}

int GetDownloaderState(ScriptCall&) {
    // Looks the state up and hands the scripts nothing: scripts written for
    // this function read nil from it, so it stays that way.
    static_cast<void>(CResDownloader::shared()->GetState());
    return 0;
}

int InitDownloader(ScriptCall& c) {
    // No text (nil) keeps the address the downloader has.
    if (const char* url = c.text(2)) CResDownloader::shared()->Init(url);
    return 0;
}

int IsResChanged(ScriptCall& c) {
    c.pushBool(CResDownloader::shared()->IsPatchReplaced());
    return 1;
}

int GetDownloadError(ScriptCall& c) {
    c.pushText(CResDownloader::shared()->GetError());
    return 1;
}

int ResDownloadAgreed(ScriptCall&) {
    CResDownloader::shared()->ResDownloadAgreed();
    return 0;
}

// A row holds the table, the name scripts call, the class and method names, the signature and the
// function. In the signature T stands for the class table at position 1, s for a text, n for a
// number, u(...) for an object of that usertype, and ? marks the next argument as optional. A
// function that reads a new position needs its signature changed along with it.
const ScriptFn kGlobalFunctions[] = {
    {"Global", "GetUIInterface", kGlobal, "GetUIInterface", "Ts", GetUIInterface},
    {"Global", "UICommandRegister", kGlobal, "UICommandRegister", "Tu(CUIInterface)s", UICommandRegister},
    {"Global", "GetEventParam", kGlobal, "GetEventParam", "Tn", GetEventParam},
    {"Global", "HasEventParam", kGlobal, "HasEventParam", "Tn", HasEventParam},
    {"Global", "PushEvent", kGlobal, "PushEvent", "Ts", PushEvent},
    {"Global", "NewCommandRegister", kGlobal, "NewCommandRegister", "Ts?n?n", NewCommandRegister},
    {"Global", "AddDelayGroupCommand", kGlobal, "AddDelayGroupCommand", "Tsns", AddDelayGroupCommand},
    {"Global", "ClearDelayGroupCommand", kGlobal, "ClearDelayGroupCommand", "Ts", ClearDelayGroupCommand},
    {"Global", "UIShow", kGlobal, "UIShow", "Tu(CUIInterface)", UIShow},
    {"Global", "UIHide", kGlobal, "UIHide", "Tu(CUIInterface)", UIHide},
    {"Global", "IsUIShow", kGlobal, "IsUIShow", "Tu(CUIInterface)", IsUIShow},
    {"Global", "AllUIHide", kGlobal, "AllUIHide", "T", AllUIHide},
    {"Global", "SetUIActionDelayTime", kGlobal, "SetUIActionDelayTime", "Tn", SetUIActionDelayTime},
    {"Global", "AnalysisTable", kGlobal, "AnalysisTable", "Tssn", AnalysisTable},
};

const ScriptFn kGameStateFunctions[] = {
    {"GameState", "GetGameState", kGameState, "GetGameState", "T", GetGameState},
    {"GameState", "StateChangeToNull", kGameState, "StateChangeToNull", "T", changeTo<-1>},
    {"GameState", "StateChangeToDownload", kGameState, "StateChangeToDownload", "T", changeTo<0>},
    {"GameState", "StateChangeToLogin", kGameState, "StateChangeToLogin", "T", changeTo<1>},
    {"GameState", "StateChangeToRun", kGameState, "StateChangeToRun", "T?s", StateChangeToRun},
    {"GameState", "StateChangeToCombat", kGameState, "StateChangeToCombat", "T", changeTo<3>},
    {"GameState", "GameStateRelease", kGameState, "GameStateRelease", "T", GameStateRelease},
    {"GameState", "StartDownloader", kGameState, "StartDownloader", "T", StartDownloader},
    {"GameState", "StopDownloader", kGameState, "StopDownloader", "T", StopDownloader},
    {"GameState", "GetDownloaderState", kGameState, "GetDownloaderState", "T", GetDownloaderState},
    {"GameState", "InitDownloader", kGameState, "InitDownloader", "Ts", InitDownloader},
    {"GameState", "IsResChanged", kGameState, "IsResChanged", "T", IsResChanged},
    {"GameState", "GetDownloadError", kGameState, "GetDownloadError", "T", GetDownloadError},
    {"GameState", "ResDownloadAgreed", kGameState, "ResDownloadAgreed", "T", ResDownloadAgreed},
};

// N is deduced from the array, so the count follows when rows are added or removed. The result
// only points at the rows and relies on their static storage.
template <std::size_t N>
FunctionList listOf(const ScriptFn (&fns)[N]) {
    return {fns, N};
}

}  // namespace

// Names are compared exactly, including case. Null and names without a branch, "Combat" and
// "Global_platform" among them, give an empty list, and enterTable then creates the table without
// adding functions from here.
std::vector<FunctionList> functionsOf(const char* table) {
    if (!table) return {};
    if (std::strcmp(table, "Global") == 0) {
        // The table and card functions follow the others, each from its own
        // array (the table interpreter knows its rows by their descriptors).
        const std::vector<ScriptFn>& rows = tableFunctions();
        const std::vector<ScriptFn>& owned = cardFunctions();
        const std::vector<ScriptFn>& sound = audioFunctions();
        const std::vector<ScriptFn>& system = systemFunctions();
        const std::vector<ScriptFn>& player = playerFunctions();
        const std::vector<ScriptFn>& account = accountFunctions();
        // Only pointers and counts leave this function, which is why the vectors above are bound
        // by reference. A copied vector would be destroyed on return and its data pointer would
        // dangle. The order of the lists is the registration order.
        return {listOf(kGlobalFunctions),
                {rows.data(), rows.size()},
                {owned.data(), owned.size()},
                {sound.data(), sound.size()},
                {system.data(), system.size()},
                {player.data(), player.size()},
                {account.data(), account.size()}};
    }
    if (std::strcmp(table, "GameState") == 0) return {listOf(kGameStateFunctions)};
    if (std::strcmp(table, "ZunSdk") == 0) {
        const std::vector<ScriptFn>& sdk = zunSdkFunctions();
        return {{sdk.data(), sdk.size()}};
    }
    if (std::strcmp(table, "TalkingData") == 0) {
        const std::vector<ScriptFn>& reports = talkingDataFunctions();
        return {{reports.data(), reports.size()}};
    }
    return {};
}

}  // namespace script
