/*
 * Turns the stage's frame steps into renderer calls. A masked frame depends on their order: the
 * stencil is cleared to 0, drawDirtyRects writes 1 inside the rectangles, and the scene's later
 * draws are tested against that mask.
 */
#include "engine/stage/stage_renderer.h"

#include "engine/stage/engine.h"
#include "engine/stage/stage.h"

namespace eng {

void StageRenderer::beginFrame() {
    m_renderer.makeCurrent();
    // The stage's window (frame over content scale, in points) is the space
    // the scene draws in; without a view the renderer keeps its own sizes.
    Stage& stage = engine().stage();
    Size window = stage.windowSize();
    // Sizes are compared first, so the renderer is reconfigured only when something changed.
    if (window.width > 0 && window.height > 0 &&
        (window.width != m_renderer.designWidth() || window.height != m_renderer.designHeight()))
        m_renderer.setDesignSize(window.width, window.height);
    if (stage.contentScale() != m_renderer.contentScaleFactor()) m_renderer.setContentScaleFactor(stage.contentScale());
}

bool StageRenderer::supportsStencil() { return m_renderer.hasExtension("GL_OES_packed_depth_stencil"); }

void StageRenderer::partialRedrawSwitched(bool on) {
    // The clear value has to differ from the reference 1 used for the mask.
    if (on)
        m_renderer.setClearStencil(0);
    else
        m_renderer.enableStencilTest(false);
}

void StageRenderer::drawDirtyRects(const std::vector<Rect>& rects) {
    m_renderer.enableStencilTest(true);
    m_renderer.checkGlError("stage.cpp", "drawDirtyRects", 1386);
    // Writing phase: each fragment passes the stencil test and stores 1.
    m_renderer.stencilFunc(GL_ALWAYS, 1, 0xFF);
    m_renderer.stencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    for (const Rect& r : rects) m_renderer.fillStencilRect(r.origin.x, r.origin.y, r.size.width, r.size.height);
    // Testing phase: drawing passes only where the stencil holds 1, and keeping the values lets
    // overlapping nodes share one mask.
    m_renderer.stencilFunc(GL_EQUAL, 1, 0xFF);
    m_renderer.stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StageRenderer::applyTransform(const AffineTransform& t) { m_renderer.multAffine(t.a, t.b, t.c, t.d, t.tx, t.ty); }

void StageRenderer::pushTransform(const AffineTransform& t) { m_renderer.pushAffine(t.a, t.b, t.c, t.d, t.tx, t.ty); }

}  // namespace eng
