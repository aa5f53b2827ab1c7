/*
 * Collects the wall time and GL wait of each frame under the window that showed last, and reports
 * their medians and maxima. addFrame() keeps the windows in showing order, files the sample under
 * the one at the back and adds it to the total as well. text() works the rows out from the raw
 * samples each time it is asked, and write() saves that text.
 */
#include "host/frame_stats.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

// Works on a copy because nth_element reorders it. For {4, 1, 3, 2} mid is 2 and v[2] becomes 3;
// the largest value before it is 2, so the result is 2.5.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    const std::size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
    const double upper = v[mid];
    if (v.size() % 2) return upper;
    const double lower = *std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid));
    return (lower + upper) / 2;
}

double longest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

}  // namespace

void FrameStats::addFrame(const std::vector<std::string>& shown, double wallSeconds, double glWaitSeconds) {
    // Windows that left go; new ones join at the back, so the back is the
    // latest show still on screen.
    m_onScreen.erase(std::remove_if(m_onScreen.begin(), m_onScreen.end(),
                                    [&shown](const std::string& w) {
                                        return std::find(shown.begin(), shown.end(), w) == shown.end();
                                    }),
                     m_onScreen.end());
    // Windows new in the same frame join in the order shown lists them.
    for (const std::string& w : shown)
        if (std::find(m_onScreen.begin(), m_onScreen.end(), w) == m_onScreen.end()) m_onScreen.push_back(w);
    const std::string name = m_onScreen.empty() ? "-" : m_onScreen.back();
    auto [it, added] = m_byWindow.try_emplace(name);
    if (added) m_order.push_back(name);
    for (Times* t : {&it->second, &m_all}) {
        t->wall.push_back(wallSeconds);
        t->glWait.push_back(glWaitSeconds);
    }
}

std::string FrameStats::row(const std::string& name, const Times& t) {
    char cells[160];
    std::snprintf(cells, sizeof cells, "\t%zu\t%.3f\t%.3f\t%.3f\t%.3f\n", t.wall.size(), median(t.wall) * 1000,
                  longest(t.wall) * 1000, median(t.glWait) * 1000, longest(t.glWait) * 1000);
    return name + cells;
}

std::string FrameStats::text() const {
    std::string out = "window\tframes\twall_median_ms\twall_longest_ms\tgl_wait_median_ms\tgl_wait_longest_ms\n";
    for (const std::string& name : m_order) out += row(name, m_byWindow.at(name));
    return out + row("all", m_all);
}

bool FrameStats::write(const std::string& path) const {
    std::ofstream file(path, std::ios::trunc);
    file << text();
    // Without this a failed write could stay hidden in the buffer until after the state is tested.
    file.flush();
    return static_cast<bool>(file);
}
