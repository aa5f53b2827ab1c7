// The script host: starts the game's Lua interpreter once per process,
// registers the script interface into it, runs the logic scripts of table
// "logicScript", and gives native code its ways into the scripts.
//
// The interpreter belongs to the engine's script-engine slot and outlives
// this object: a patch restart releases CScriptSystem, and the next start-up
// registers the interface and runs the logic scripts again in the same
// interpreter, whose globals are still there.
//
// Native code calls script functions with CallFunction, which passes the
// arguments on the Lua stack; DoFunction, which pastes a function name and an
// argument text into a source string, is only for callers whose text is the
// scripts' own. Every failure shows the "Lua Error" box; the caller gets false.
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/base/object.h"

struct lua_State;

class CScriptSystem : public eng::Object {
public:
    // The game's script interface, as the composition root installs it before
    // the first Init: the usertype openers run once when the interpreter is
    // made, `registerInterface` at every start-up. A null entry is skipped.
    struct Interface {
        void (*engineExOpen)(lua_State* L) = nullptr;
        void (*uiOpen)(lua_State* L) = nullptr;
        void (*registerInterface)() = nullptr;
    };
    static void SetInterface(const Interface& entries);

    static CScriptSystem* SharedManager();
    // Null when none exists (never creates).
    static CScriptSystem* Existing();
    static void purgeShared();

    void Init();
    // For every row of table 1 "logicScript" in line order: runs the file
    // named by column 1 (".lua" appended), then its "<name>_Init" function.
    void InitLogicScript();

    bool DoFile(const char* name);
    bool DoString(const char* source);
    bool DoFunction(const char* name, const char* arguments);
    // Calls the global function `name` with the texts as string arguments.
    bool CallFunction(const char* name, const std::vector<std::string>& args = {});
    // A window hook: "<scriptName><hook>" with hook "_Init", "_OnShow" or
    // "_OnClose", called without arguments.
    bool CallHook(const char* scriptName, const char* hook);
    // A window's event function "<scriptName>_OnEvent", called with the event
    // name as its one argument.
    bool CallEventFunction(const char* scriptName, const char* eventName);
    // The handler text stored on a widget, or the text of a script action
    // when it fires: script source, run like DoString.
    bool RunScriptText(const char* text);

    void CollectMemory();
    // Collects garbage once the summed frame times reach 10 seconds.
    void Update(float dt);
    float GcTimer() const { return m_gcTimer; }

    // The interpreter, or null before Init.
    static lua_State* LuaState();

private:
    CScriptSystem() = default;
    float m_gcTimer = 0.0f;
};
