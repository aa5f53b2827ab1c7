// Test captures for boxes and log lines. While one lives, what it captures is
// not printed. Not thread-safe to construct; safe to feed from any thread.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/diagnostics.h"

namespace eng::testing {

class BoxCapture {
public:
    BoxCapture();
    ~BoxCapture();
    std::vector<BoxRecord> boxes() const;
    std::size_t count() const;
    bool has(const std::string& title, const std::string& text) const;
    bool hasTitle(const std::string& title) const;
    // True when some box was raised on a thread other than the one that made
    // the capture (boxes belong to the main thread).
    bool boxRaisedOffMain() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<BoxRecord> m_boxes;
    std::thread::id m_main;
    BoxSink m_previous;
};

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines() const;
    bool contains(const std::string& fragment) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    LogSink m_previous;
};

}  // namespace eng::testing
