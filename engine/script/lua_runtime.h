// The engine's Lua engine: one Lua 5.1 interpreter and the few ways native
// code runs script text in it.
//
// Creation opens, in this order: the standard libraries, the engine's own
// binding, the engine-extension binding and the UI binding (the two hooks the
// game fills), the engine's object table, and a module loader that reads
// `require`d modules as name + ".lua" through FileAccess::shared(), so that
// modules come out of the resource packages like every other file.
//
// Scripts arrive in patch packages, so they are outside input and run in a
// narrowed library set: no process, file or debug access (of `os` only time,
// clock, date and difftime stay, of `debug` only traceback; no `io`). Every
// file a script names (`require`, `dofile`, `loadfile`) is read through the
// game's file reads and must stay inside the resource tree; every chunk is
// loaded as text, never as a precompiled chunk. Each call from native code
// may run a bounded number of instructions; past it the call ends with a
// script error and the game goes on.
//
// Every failure ends in a "Lua Error" message box and leaves the interpreter
// usable. Native code calls into Lua only through protected calls: a script
// error never unwinds through native frames.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct lua_State;
struct lua_Debug;

namespace eng {

struct LuaHooks {
    // Engine-extension usertypes; run after the engine binding.
    std::function<void(lua_State*)> engineExOpen;
    // UI usertypes; run right after engineExOpen.
    std::function<void(lua_State*)> uiOpen;
    // Receives the error text of every failed runString (the script error log).
    std::function<void(const char* text)> onError;
    // Instructions one call from native code may run (nested calls count
    // toward the outermost one). 0: the setting GAME_SCRIPT_INSTRUCTION_LIMIT
    // when it holds a positive number, else kDefaultInstructionLimit.
    long long instructionLimit = 0;
    // Bytes the interpreter may hold. 0: the setting
    // GAME_SCRIPT_MEMORY_LIMIT_MIB (mebibytes) when it holds a positive
    // number, else kDefaultMemoryLimit. Past it an allocation fails and the
    // running call ends with Lua's memory error.
    std::size_t memoryLimit = 0;
};

// A few seconds of script work on an ordinary machine.
constexpr long long kDefaultInstructionLimit = 1000000000LL;
// Far above what the game's scripts use; a runaway stops long before the
// machine runs short.
constexpr std::size_t kDefaultMemoryLimit = std::size_t(256) << 20;

// True for a relative name that stays inside the resource tree: not
// absolute, no ".." part, no NUL byte.
bool isResourceName(const std::string& name);

// True when the bytes start with the signature of a precompiled chunk.
bool isPrecompiledChunk(const char* data, std::size_t size);

class LuaRuntime {
public:
    // Null when the interpreter cannot be created (out of memory).
    static std::unique_ptr<LuaRuntime> create(LuaHooks hooks);
    ~LuaRuntime();
    LuaRuntime(const LuaRuntime&) = delete;
    LuaRuntime& operator=(const LuaRuntime&) = delete;

    lua_State* state() const { return m_L; }

    // The string execution: loads `source` as a chunk and calls it with no
    // arguments, discarding its results. On failure the error text goes to
    // the onError hook, "Lua Error" to the log and to a message box; returns
    // non-zero. 0 on success.
    int runString(const char* source);

    // Runs `length` bytes of `text` as one chunk named `chunkName`. A failure
    // shows the "Lua Error" box only (the error log is not touched);
    // returns non-zero. 0 on success.
    int doBuffer(const char* text, std::size_t length, const char* chunkName);

    // Calls the global function `name` with the texts as string arguments,
    // through a protected call; results are discarded. A missing global or a
    // failing call is reported like a failed runString. 0 on success.
    int callGlobal(const char* name, const std::vector<std::string>& args);
    // The same with `count` texts read in place from `args` (none copied).
    int callGlobal(const char* name, const std::string* args, std::size_t count);

    // Calls the function held under registry reference `ref` with one
    // number, as callGlobal (a reference to no function is reported).
    int callHandler(int ref, int arg);

    // A window hook: the global "<scriptName><hook>" ("_Init", "_OnShow",
    // "_OnClose") called with no arguments, as callGlobal.
    int callHook(const char* scriptName, const char* hook);
    // A window's event function: "<scriptName>_OnEvent" called with the
    // event name as its one argument, as callGlobal.
    int callEventFunction(const char* scriptName, const char* eventName);
    // Handler texts stored on widgets and the texts of script actions are
    // script source: they run through runString.

    // A full garbage-collection cycle.
    void collectMemory();

    // Sees every call from native code into the interpreter: a function by
    // name with its arguments, or (empty args, `isText`) a text run. For the
    // desktop host's capture; one observer per process, empty for none.
    using CallObserver =
        std::function<void(const std::string& what, const std::vector<std::string>& args, bool isText)>;
    static void setCallObserver(CallObserver observer);

    // Native code that calls into Lua with its own lua_pcall holds one of
    // these around the call, so the call is watched like runString's.
    class NativeCall {
    public:
        explicit NativeCall(LuaRuntime& rt);
        ~NativeCall();
        NativeCall(const NativeCall&) = delete;
        NativeCall& operator=(const NativeCall&) = delete;

    private:
        LuaRuntime& m_rt;
    };

    // True while the running call is past its limit and being stopped.
    bool stoppingRunaway() const { return m_depth > 0 && m_used > m_limit; }

    std::size_t memoryLimit() const { return m_memory.limit; }
    std::size_t memoryInUse() const { return m_memory.used; }

    long long instructionLimit() const { return m_limit; }
    void setInstructionLimit(long long limit) { m_limit = limit > 0 ? limit : kDefaultInstructionLimit; }

private:
    static void countHook(lua_State* L, lua_Debug* ar);
    static void* allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize);
    LuaRuntime() = default;
    void reportError(bool toLog);
    // The protected call of the global `name`; `push` pushes argument i
    // (without one, `args` holds `count` std::strings).
    int callNamed(const char* name, std::size_t count, void (*push)(lua_State*, const void*, std::size_t),
                  const void* args);

    lua_State* m_L = nullptr;
    LuaHooks m_hooks;
    // Registry reference of the function callGlobal runs protected, made on
    // first use so a call allocates no closure.
    int m_callRef = -2;
    long long m_limit = kDefaultInstructionLimit;
    long long m_used = 0;  // instructions of the current outermost call
    int m_depth = 0;       // native calls into Lua now running
    // A runaway set the hook to every instruction; the outermost call's end
    // sets it back.
    bool m_everyInstruction = false;
    // What the interpreter holds, against its limit; a refusal is logged
    // once per outermost call.
    struct Memory {
        std::size_t used = 0;
        std::size_t limit = kDefaultMemoryLimit;
        bool refusalLogged = false;
    } m_memory;
};

// The engine's script-engine manager: holds the interpreter. It outlives the
// game's script host, which only borrows it. The interpreter is owned by the
// current engine context, which installs its storage here while it is
// current; without an engine context the slot is the process's own.
class ScriptEngineSlot {
public:
    static bool has();
    static LuaRuntime* current();
    // Takes ownership; a previous engine is closed first.
    static void set(std::unique_ptr<LuaRuntime> runtime);
    // Closes the interpreter (at application shut-down).
    static void purge();
    // The engine context's use: `owner` (not owned) holds the interpreter
    // from now on; null returns to the process's own storage.
    static void installOwner(std::unique_ptr<LuaRuntime>* owner);
};

// The engine's own binding (engine/script/binding.h).
void openEngineBinding(lua_State* L);

}  // namespace eng
