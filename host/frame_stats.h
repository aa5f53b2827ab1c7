// Frame statistics per window (--frame-stats FILE): each frame's wall time
// and the part of it spent waiting for the GL (the swap), filed under the
// window shown most recently among those on screen after the frame ("-"
// when none is). The file is written at the run's end, tab-separated, one
// row per window in the order they first showed and a last row "all":
//   window frames wall_median_ms wall_longest_ms gl_wait_median_ms gl_wait_longest_ms
// A median of an even count is the mean of the two middle frames.
#pragma once

#include <map>
#include <string>
#include <vector>

class FrameStats {
public:
    // After a frame: the windows on screen now (any order), the frame's wall
    // time and its wait on the GL, in seconds.
    void addFrame(const std::vector<std::string>& shown, double wallSeconds, double glWaitSeconds);
    // The rows as the file holds them.
    std::string text() const;
    bool write(const std::string& path) const;

private:
    struct Times {
        std::vector<double> wall;
        std::vector<double> glWait;
    };
    static std::string row(const std::string& name, const Times& t);

    std::vector<std::string> m_onScreen;  // in the order they showed
    std::vector<std::string> m_order;     // every window that had a frame, first one first
    std::map<std::string, Times> m_byWindow;
    Times m_all;
};
