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
    if (window.width > 0 && window.height > 0 &&
        (window.width != m_renderer.designWidth() || window.height != m_renderer.designHeight()))
        m_renderer.setDesignSize(window.width, window.height);
    if (stage.contentScale() != m_renderer.contentScaleFactor()) m_renderer.setContentScaleFactor(stage.contentScale());
    m_renderer.clear(true, false);
}

void StageRenderer::applyTransform(const AffineTransform& t) {
    m_renderer.multMatrix(Mat4::affine(t.a, t.b, t.c, t.d, t.tx, t.ty));
}

}  // namespace eng
