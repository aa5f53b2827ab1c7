// The drawing side of the stage, plugged in by the rendering backend.
//
// The stage and the nodes call these steps while they draw a frame; without a
// renderer (unit tests, the headless host) a frame runs its updates and
// visits and draws nothing. Every step defaults to doing nothing.
#pragma once

#include "engine/base/geometry.h"

namespace eng {

class FrameRenderer {
public:
    virtual ~FrameRenderer();

    // Frame steps, in the order the stage calls them.
    virtual void beginFrame() {}  // clears the frame
    virtual void pushMatrix() {}
    virtual void applyTransform(const AffineTransform&) {}
    virtual void popMatrix() {}
    virtual void swapBuffers() {}

    // After a context loss: draw primitives, the state cache, the default
    // shaders and every texture are rebuilt.
    virtual void restoreContext() {}
    // The stage's default GL values (blend, depth, clear colour).
    virtual void setDefaultValues() {}
    // At teardown, before the view ends.
    virtual void invalidateStateCache() {}
};

}  // namespace eng
