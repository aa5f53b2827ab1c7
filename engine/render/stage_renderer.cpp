/*
 * Makes the renderer current and clears it for a frame, and multiplies 2D affine transforms into
 * its matrix.
 */
#include "engine/render/stage_renderer.h"

namespace eng {

void StageRenderer::beginFrame() {
    m_renderer.makeCurrent();
    m_renderer.clear(true, false);
}

void StageRenderer::applyTransform(const AffineTransform& t) {
    m_renderer.multMatrix(Mat4::affine(t.a, t.b, t.c, t.d, t.tx, t.ty));
}

}  // namespace eng
