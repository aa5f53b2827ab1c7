// The drawing side of the stage, plugged in by the rendering backend.
//
// The stage and the nodes call these steps while they draw a frame; without a
// renderer (unit tests, the headless host) a frame runs its updates and
// visits and draws nothing. Every step defaults to doing nothing.
#pragma once

#include <vector>

#include "engine/base/geometry.h"

namespace eng {

class FrameRenderer {
public:
    virtual ~FrameRenderer();

    // Frame steps, in the order the stage calls them.
    virtual void beginFrame() {}
    // Clears the colour buffer, the stencil buffer or both.
    virtual void clearBuffers(bool /*color*/, bool /*stencil*/) {}
    // Partial redraw: fills each rectangle (points) with opaque black while
    // writing 1 into the stencil, then lets later drawing through only where
    // the stencil is 1.
    virtual void drawDirtyRects(const std::vector<Rect>& /*rects*/) {}
    // Partial redraw drawing one frame whole (its dirty area was too large
    // to mask): turns the stencil test off; the frame clears its colour.
    virtual void drawWholeFrame() {}
    // Partial redraw switched: on sets the stencil clear value to 0, off
    // turns the stencil test off.
    virtual void partialRedrawSwitched(bool /*on*/) {}
    // Whether the GL has the stencil buffer partial redraw needs.
    virtual bool supportsStencil() { return true; }
    virtual void pushMatrix() {}
    virtual void applyTransform(const AffineTransform&) {}
    // pushMatrix() then applyTransform(t) in one step (one call per node
    // on the visit path).
    virtual void pushTransform(const AffineTransform& t) {
        pushMatrix();
        applyTransform(t);
    }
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
