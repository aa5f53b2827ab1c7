/*
 * Reads time either from the system, with a steady clock for intervals, or from a manually
 * advanced counter whose whole and fractional parts are added to a starting epoch.
 */
#include "engine/loop/clock.h"

#include <sys/time.h>

#include <chrono>
#include <cmath>
#include <ctime>

namespace eng {

Clock::~Clock() = default;

WallTime SystemClock::wall() const {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return WallTime{tv.tv_sec, tv.tv_usec};
}

std::int64_t SystemClock::epochSeconds() const { return static_cast<std::int64_t>(std::time(nullptr)); }

double SystemClock::monotonic() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

ManualClock::ManualClock(std::int64_t startEpoch) : m_startEpoch(startEpoch) {}

WallTime ManualClock::wall() const {
    double whole = std::floor(m_now);
    auto micros = static_cast<std::int64_t>(std::llround((m_now - whole) * 1e6));
    auto seconds = m_startEpoch + static_cast<std::int64_t>(whole);
    // Rounding can reach a full second: a fraction of 0.9999996 gives 1000000 micros, which
    // carries into seconds and leaves 0.
    if (micros >= 1000000) {
        seconds += 1;
        micros -= 1000000;
    }
    return WallTime{seconds, micros};
}

std::int64_t ManualClock::epochSeconds() const { return wall().seconds; }

void ManualClock::advance(double seconds) {
    if (seconds > 0) m_now += seconds;
}

}  // namespace eng
