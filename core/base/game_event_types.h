// The records the event bus is made of: an event table entry with its
// handlers, and one queued event with its argument texts.
#pragma once

#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

struct sCommand;

// One handler: the callable and the integer handed back to it (a window's
// tag for window handlers).
struct CmdCallbackEntry {
    std::function<void(const sCommand&, int)> callback;
    int param = 0;
};

// One entry of the event table.
struct sCommandStub {
    int id = -1;
    std::string name;
    bool extraFlag = false;   // stored and copied; nothing reads it
    bool repeatable = false;  // false: an equal queued event is not queued again
    // A deque: a handler that registers another one while it runs keeps its
    // own entry where it is.
    std::deque<CmdCallbackEntry> handlers;
};

// Colour number of a debug message; PushDebug sends it as decimal text.
enum DEBUGCOLOR : int {};

// One queued event. Arguments travel as texts; PushHelper turns a native
// value into its text the way a default-formatted output stream writes it
// (so an unsigned char becomes the one character of that code, a bool "1" or
// "0", a float at most 6 significant digits).
struct sCommand {
    const sCommandStub* stub = nullptr;  // entry in the bus's table, not owned
    std::vector<std::string> args;

    void PushHelper(const char* text) { args.emplace_back(text ? text : ""); }
    void PushHelper(char* text) { PushHelper(static_cast<const char*>(text)); }
    void PushHelper(const std::string& text) { args.push_back(text); }
    void PushHelper(std::string&& text) { args.push_back(std::move(text)); }
    template <class T>
    void PushHelper(const T& value) {
        std::ostringstream os;
        if constexpr (std::is_enum_v<T>) {
            os << static_cast<long long>(value);
        } else {
            os << value;
        }
        args.push_back(os.str());
    }
};
