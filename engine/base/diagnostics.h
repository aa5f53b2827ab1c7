// Log lines, message boxes and assertion boxes.
//
// Nothing here blocks: a message box is recorded and handed to the installed
// sinks, and the program carries on, as the game expects of its error boxes.
// The default sinks write to standard output; tests install captures
// (eng::testing::BoxCapture, LogCapture) to assert on what was shown.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace eng {

struct BoxRecord {
    std::string title;
    std::string text;
    std::thread::id thread;
};

// printf-style line to the engine log (and standard output by default).
void logLine(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logLineV(const char* fmt, va_list args);

// A modal box with a title; recorded, shown through the sinks, never blocks.
void messageBox(const std::string& text, const std::string& title);

// The box raised by a failed game assertion: title "Assert error",
// text "<file> function:<func> line:<line>".
void assertBox(const char* file, const char* func, int line);

using LogSink = std::function<void(const std::string& line)>;
using BoxSink = std::function<void(const BoxRecord& box)>;

// Installs sinks; an empty function restores the default (standard output).
// Returns the previous sink so scopes can restore it.
LogSink setLogSink(LogSink sink);
BoxSink setBoxSink(BoxSink sink);

// Secret texts (passwords, session keys): whoever holds one marks it, and
// every record of the program's activity written to a file (the desktop
// host's capture) shows "***" in its place. Thread-safe.
void markSecret(const std::string& text);
std::string withoutSecrets(const std::string& line);

}  // namespace eng

// Shows the assertion box when `cond` is false and carries on.
#define ENG_ASSERT_BOX(cond)                                         \
    do {                                                             \
        if (!(cond)) ::eng::assertBox(__FILE__, __func__, __LINE__); \
    } while (0)
