// Test and headless driving of the frame loop with a fixed step.
//
// `step(dt)` advances the engine's ManualClock by dt and runs one
// `mainLoopStep`, so every scheduled entry sees exactly dt (times the time
// scale). Requires an Engine built with a ManualClock.
#pragma once

#include <functional>

namespace eng {
class Engine;
}

namespace eng::testing {

class FramePump {
public:
    static constexpr double DEFAULT_DT = 1.0 / 38.0;
    explicit FramePump(Engine& engine) : m_engine(engine) {}
    void step(double dt = DEFAULT_DT);
    void run(int frames, double dt = DEFAULT_DT);
    // Steps until `done()` holds or `maxFrames` ran; true when it held.
    bool runUntil(const std::function<bool()>& done, int maxFrames, double dt = DEFAULT_DT);

private:
    Engine& m_engine;
};

}  // namespace eng::testing
