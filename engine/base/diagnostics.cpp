/*
 * Formats log lines and box texts and hands them to replaceable sinks, with standard output as the
 * fallback. One mutex guards both sinks. Texts to mask sit in a separate process-wide list under
 * its own lock, and masking happens only where withoutSecrets is called.
 */
#include "engine/base/diagnostics.h"

#include <cstdio>
#include <mutex>

namespace eng {

namespace {
std::mutex g_sinkMutex;
LogSink g_logSink;
BoxSink g_boxSink;

void defaultLog(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    if (line.empty() || line.back() != '\n') std::fputc('\n', stdout);
    std::fflush(stdout);
}
}  // namespace

void logLineV(const char* fmt, va_list args) {
    char small[1024];
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it gets a copy and args stays usable
    // for the second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    std::string line;
    if (n < 0) {
        line = fmt;
    } else if (static_cast<size_t>(n) < sizeof small) {
        line.assign(small, static_cast<size_t>(n));
    } else {
        // n leaves out the terminator: 1023 characters fit in the buffer, while 1024 come here and
        // need one extra byte, trimmed off afterwards.
        line.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(line.data(), line.size(), fmt, args);
        line.resize(static_cast<size_t>(n));
    }
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        // Copied so that the sink runs unlocked and may itself log or install another sink without
        // deadlock.
        sink = g_logSink;
    }
    if (sink)
        sink(line);
    else
        defaultLog(line);
}

void logLine(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    logLineV(fmt, args);
    va_end(args);
}

void messageBox(const std::string& text, const std::string& title) {
    BoxRecord box{title, text, std::this_thread::get_id()};
    BoxSink sink;
    {
        std::lock_guard<std::mutex> lock(g_sinkMutex);
        sink = g_boxSink;
    }
    if (sink)
        sink(box);
    else
        defaultLog("BOX " + title + "\t" + text);
}

void assertBox(const char* file, const char* func, int line) {
    char text[512];
    std::snprintf(text, sizeof text, "%s function:%s line:%d", file, func, line);
    messageBox(text, "Assert error");
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    // After the swap the parameter holds the previous sink, ready to return.
    std::swap(g_logSink, sink);
    return sink;
}

BoxSink setBoxSink(BoxSink sink) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    std::swap(g_boxSink, sink);
    return sink;
}

namespace {
std::mutex& secretLock() {
    static std::mutex m;
    return m;
}
std::vector<std::string>& secrets() {
    static std::vector<std::string> list;
    return list;
}
}  // namespace

void markSecret(const std::string& text) {
    if (text.size() < 3) return;  // too short to tell apart from ordinary text
    std::lock_guard<std::mutex> lock(secretLock());
    for (const std::string& s : secrets())
        if (s == text) return;
    secrets().push_back(text);
}

std::string withoutSecrets(const std::string& line) {
    std::lock_guard<std::mutex> lock(secretLock());
    std::string out = line;
    for (const std::string& s : secrets()) {
        // Resuming 3 past the match skips the mask just written: with "abcd" marked, "x abcd y"
        // becomes "x *** y" and the search goes on at 5.
        for (std::size_t at = out.find(s); at != std::string::npos; at = out.find(s, at + 3))
            out.replace(at, s.size(), "***");
    }
    return out;
}

}  // namespace eng
