/*
 * Gives the renderer interface's virtual destructor its single out-of-line definition.
 */
#include "engine/loop/frame_renderer.h"

namespace eng {

FrameRenderer::~FrameRenderer() = default;

}  // namespace eng
