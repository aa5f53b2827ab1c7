// Time sources. The stage measures frame deltas on `monotonic()`; game code
// that needs a time of day (start-up marks, server time) asks `wall()` or
// `epochSeconds()`. Tests and the headless host use a ManualClock, so frames
// advance by exactly the step they are given.
#pragma once

#include <cstdint>

namespace eng {

struct WallTime {
    std::int64_t seconds = 0;
    std::int64_t micros = 0;  // 0 .. 999999
};

class Clock {
public:
    virtual ~Clock();
    virtual WallTime wall() const = 0;
    virtual std::int64_t epochSeconds() const = 0;
    // Seconds since an arbitrary start; never goes back.
    virtual double monotonic() const = 0;
};

class SystemClock : public Clock {
public:
    WallTime wall() const override;
    std::int64_t epochSeconds() const override;
    double monotonic() const override;
};

// Moves only when told. Wall time starts at `startEpoch` and advances with it.
class ManualClock : public Clock {
public:
    explicit ManualClock(std::int64_t startEpoch = 1767225600);  // 2026-01-01 00:00:00 UTC
    WallTime wall() const override;
    std::int64_t epochSeconds() const override;
    double monotonic() const override { return m_now; }
    // Negative steps are ignored: the clock never goes back.
    void advance(double seconds);

private:
    std::int64_t m_startEpoch;
    double m_now = 0;
};

}  // namespace eng
