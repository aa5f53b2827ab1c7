/*
 * Records message boxes and log lines by replacing the global sink for as long as a capture object
 * lives. The sinks append under a mutex and the queries read under the same one, so other threads
 * may report meanwhile.
 */
#include "engine/testing/captures.h"

namespace eng::testing {

// The constructing thread is remembered as the main one, so create the capture there.
BoxCapture::BoxCapture() : m_main(std::this_thread::get_id()) {
    m_previous = setBoxSink([this](const BoxRecord& box) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_boxes.push_back(box);
    });
}

// Puts back the sink found at construction, so nested captures must be destroyed in reverse order.
BoxCapture::~BoxCapture() { setBoxSink(m_previous); }

// Returns a copy made under the lock; later boxes do not appear in it.
std::vector<BoxRecord> BoxCapture::boxes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_boxes;
}

std::size_t BoxCapture::count() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_boxes.size();
}

bool BoxCapture::has(const std::string& title, const std::string& text) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& b : m_boxes)
        if (b.title == title && b.text == text) return true;
    return false;
}

bool BoxCapture::hasTitle(const std::string& title) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& b : m_boxes)
        if (b.title == title) return true;
    return false;
}

bool BoxCapture::boxRaisedOffMain() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& b : m_boxes)
        if (b.thread != m_main) return true;
    return false;
}

void BoxCapture::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_boxes.clear();
}

LogCapture::LogCapture() {
    m_previous = setLogSink([this](const std::string& line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
    });
}

// The same reverse order applies to nested log captures.
LogCapture::~LogCapture() { setLogSink(m_previous); }

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

// The fragment must lie within a single line; text spread over two is not found.
bool LogCapture::contains(const std::string& fragment) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& l : m_lines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}

}  // namespace eng::testing
