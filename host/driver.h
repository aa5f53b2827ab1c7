// A driver in the scripts' place: calls native operations of the game at
// given frames or when events are delivered, from a file, one directive a
// line ("#" starts a comment):
//   at FRAME ENTRY ARGS...     call ENTRY before frame FRAME (1-based)
//   on EVENT ENTRY ARGS...     call ENTRY each time EVENT is delivered
//   on EVENT=ARG ENTRY ARGS... the same, only when EVENT's first argument
//                              is ARG
// ENTRY is a row of one table of native operations (`Driver::Entries`);
// each call prints one line "DRIVE frame N ENTRY(args) = result", with the
// arguments and results of secret entries (passwords, sessions, accounts)
// shown as "***". A bad line refuses the whole file.
#pragma once

#include <functional>
#include <string>
#include <vector>

class Driver {
public:
    struct Entry {
        const char* name;
        const char* args;  // one letter per argument: n a number, N a 64-bit id, t a text
        bool secret;       // arguments and result are not printed
        std::function<std::string(const std::vector<std::string>& args)> call;
    };
    static const std::vector<Entry>& Entries();

    bool load(const std::string& text, std::string& error);
    // Before frame `frame`: the `at` calls of that frame.
    void frameBoundary(long frame);
    // An event delivered during frame `frame`.
    void eventDelivered(long frame, const std::string& name, const std::vector<std::string>& args = {});

private:
    struct Call {
        long frame = 0;        // `at`
        std::string event;     // `on`
        std::string eventArg;  // `on EVENT=ARG`
        bool hasEventArg = false;
        const Entry* entry = nullptr;
        std::vector<std::string> args;
    };
    void run(long frame, const Call& call);

    std::vector<Call> m_calls;
};
