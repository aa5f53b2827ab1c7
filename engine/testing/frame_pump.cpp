/*
 * Steps the stage through frames by hand, moving the manual clock before each one so that the
 * frame sees exactly dt pass.
 */
#include "engine/testing/frame_pump.h"

#include "engine/base/diagnostics.h"
#include "engine/stage/engine.h"

namespace eng::testing {

void FramePump::step(double dt) {
    if (ManualClock* c = m_engine.manualClock())
        c->advance(dt);
    else
        logLine("[testing] The engine has no manual clock; the frame uses the real time.");
    m_engine.stage().mainLoopStep();
}

void FramePump::run(int frames, double dt) {
    for (int i = 0; i < frames; ++i) step(dt);
}

bool FramePump::runUntil(const std::function<bool()>& done, int maxFrames, double dt) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        step(dt);
    }
    // Asked once more, so a condition met by the last frame counts.
    return done();
}

}  // namespace eng::testing
