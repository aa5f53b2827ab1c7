// Plugs the Renderer into the stage's frame: the stage and the nodes call
// these steps while they draw, and each one becomes renderer work. At the
// head of each frame the renderer takes the stage's window size (points) as
// its design size and the stage's content scale.
#pragma once

#include "engine/loop/frame_renderer.h"
#include "engine/render/renderer.h"

namespace eng {

class StageRenderer : public FrameRenderer {
public:
    explicit StageRenderer(Renderer& renderer) : m_renderer(renderer) {}

    void beginFrame() override;
    void clearBuffers(bool color, bool stencil) override { m_renderer.clear(color, stencil); }
    void drawDirtyRects(const std::vector<Rect>& rects) override;
    void drawWholeFrame() override { m_renderer.enableStencilTest(false); }
    void partialRedrawSwitched(bool on) override;
    bool supportsStencil() override;
    void pushMatrix() override { m_renderer.pushMatrix(); }
    void applyTransform(const AffineTransform& t) override;
    void pushTransform(const AffineTransform& t) override;
    void popMatrix() override { m_renderer.popMatrix(); }
    void swapBuffers() override { m_renderer.swapBuffers(); }
    void restoreContext() override { m_renderer.restoreContext(); }
    void setDefaultValues() override { m_renderer.setGlDefaults(); }
    void invalidateStateCache() override { m_renderer.invalidateStateCache(); }

    Renderer& renderer() { return m_renderer; }

private:
    Renderer& m_renderer;
};

}  // namespace eng
