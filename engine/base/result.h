// How engine code reports an outcome where the caller's contract leaves the
// form open.
//
// Conventions of the engine layer:
// - An operation whose return value the game relies on keeps that form
//   (true/false, a count, null for "none").
// - New operations that can fail in more than one way return a `Result`;
//   OK is 0, so `if (r != Result::OK)` reads as "failed". The details go to
//   the log, never into an out-parameter string.
// - Every engine log line opens with its subsystem tag ("[render] ...",
//   "[data] ...", "[scene] ...", "[stage] ..."), then the fixed wording
//   "Failed to <operation> '<item>': <reason>." where it fits. Texts the game
//   itself shows or matches on are written exactly as it expects, untagged.
// - Nothing is thrown across the engine's interface.
#pragma once

namespace eng {

enum class Result {
    OK = 0,
    NOT_FOUND,    // no such file, key, item or entry
    BAD_INPUT,    // the data or the arguments are malformed
    UNAVAILABLE,  // a facility is missing (no GL context, no engine, no thread)
    IO_ERROR,     // reading or writing failed
    COUNT
};

// The enumerator's name ("OK", "NOT_FOUND", ...), for log lines.
constexpr const char* resultName(Result r) {
    switch (r) {
        case Result::OK: return "OK";
        case Result::NOT_FOUND: return "NOT_FOUND";
        case Result::BAD_INPUT: return "BAD_INPUT";
        case Result::UNAVAILABLE: return "UNAVAILABLE";
        case Result::IO_ERROR: return "IO_ERROR";
        case Result::COUNT: break;
    }
    return "?";
}

}  // namespace eng
