// The window's frame on real pixels: the same scene drawn in the window
// reads the same as on the headless pbuffer, whether the window holds the
// design size (the game draws into the window itself) or another size (the
// game draws off-screen and the frame is scaled in), and across a resize
// either way.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/testing/xvfb_display.h"
#include "engine/window/desktop_window.h"
#include "tests/engine/render/scene_fixture.h"

namespace {

constexpr int W = 200, H = 100;

// A backdrop, two still sprites over each other and one moving across
// them, drawn with partial redraw on: each frame after the first redraws
// only what changed (masked through the stencil) over the frame before.
// Now and then the backdrop's texture changes behind the scene's back, so
// the new colour shows only where the mask lets a frame draw: a frame that
// is not kept over the swap, or a mask that does not hold, reads otherwise.
class MovingScene {
public:
    bool start(std::unique_ptr<eng::GlApi> gl) {
        if (!m_rig.start(std::move(gl))) return false;
        m_rig.attachView();
        m_rig.stage().setPartlyDrawEnabled(true);
        m_backdrop = m_rig.texture(W, H, 0x336699FF);
        placed(m_backdrop, 0, 0, 0);
        placed(m_rig.texture(60, 40, 0xCC2020FF), 20, 30, 1);
        eng::Sprite* glass = placed(m_rig.texture(50, 50, 0x20CC20FF), 60, 20, 2);
        glass->setOpacity(128);
        m_mover = placed(m_rig.texture(12, 12, 0xF0F0F0FF), 0, 44, 3);
        return true;
    }
    eng::Ref<eng::Image> step(int i) {
        if (i % 4 == 2)
            m_backdrop->updateWithImage(rtest::solidImage(W, H, i % 8 == 2 ? 0x996633FF : 0x339966FF).get(),
                                        GL_NEAREST);
        m_mover->setPosition(static_cast<float>(7 * i), static_cast<float>(44 + (i % 3) * 9));
        m_rig.frame();
        return m_rig.readFrame();
    }
    eng::Stage& stage() { return m_rig.stage(); }

private:
    eng::Sprite* placed(eng::Texture* t, float x, float y, int z) {
        eng::Sprite* s = m_rig.sprite(t, x, y, z);
        s->setAnchorPoint(eng::Point(0, 0));
        return s;
    }
    rtest::StageRig m_rig;
    eng::Texture* m_backdrop = nullptr;
    eng::Sprite* m_mover = nullptr;
};

constexpr int kFrames = 12;

std::vector<eng::Ref<eng::Image>> headlessFrames() {
    std::vector<eng::Ref<eng::Image>> frames;
    std::string error;
    auto gl = eng::EglGl::create(W, H, &error);
    EXPECT_TRUE(gl) << error;
    if (!gl) return frames;
    MovingScene scene;
    EXPECT_TRUE(scene.start(std::move(gl)));
    for (int i = 0; i < kFrames; ++i) frames.push_back(scene.step(i));
    return frames;
}

int differing(const eng::Image& a, const eng::Image& b) {
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return -1;
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (!rtest::near(rtest::pixel(a, x, y), rtest::pixel(b, x, y))) ++n;
    return n;
}

GLint boundFrameBuffer() {
    GLint v = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &v);
    return v;
}

// Each case: the window's size for the frames from `from` on (0 keeps the
// design size). Frames are compared one by one with the headless run, and
// where the game draws shows in the frame buffer bound: the window's own
// (0) at the design size, the off-screen one elsewhere.
struct Shape {
    const char* name;
    std::vector<std::pair<int, int>> sizes;  // window size at frames 0, 4, 8
};

TEST(WindowPixels, TheWindowFrameReadsAsTheHeadlessFrameAtEverySize) {
    const auto expected = headlessFrames();
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kFrames));
    const Shape shapes[] = {
        {"design size throughout", {{W, H}, {W, H}, {W, H}}},
        {"scaled up throughout", {{2 * W, 2 * H}, {2 * W, 2 * H}, {2 * W, 2 * H}}},
        {"design, scaled, design", {{W, H}, {2 * W + 40, 2 * H}, {W, H}}},
        {"scaled down, design, letterboxed", {{W / 2, H / 2}, {W, H}, {W, 3 * H}}},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        XvfbDisplay xvfb;
        ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
        std::string error;
        auto opened = eng::DesktopWindow::open("pixels", W, H, &error);
        ASSERT_TRUE(opened) << error;
        eng::DesktopWindow* window = opened.get();
        MovingScene scene;
        ASSERT_TRUE(scene.start(std::move(opened)));
        for (int i = 0; i < kFrames; ++i) {
            if (i % 4 == 0) {
                const auto [w, h] = shape.sizes[static_cast<std::size_t>(i / 4)];
                SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), w, h);
                for (int tries = 0; tries < 200 && (window->windowWidth() != w || window->windowHeight() != h);
                     ++tries) {
                    SDL_Delay(5);
                    SDL_PumpEvents();
                    window->pumpEvents(scene.stage().inputEntry(), eng::WindowListener{});
                }
                ASSERT_EQ(window->windowWidth(), w);
                ASSERT_EQ(window->windowHeight(), h);
                const bool designSize = w == W && h == H;
                EXPECT_EQ(boundFrameBuffer() == 0, designSize) << w << "x" << h;
            }
            auto frame = scene.step(i);
            EXPECT_EQ(differing(*frame, *expected[static_cast<std::size_t>(i)]), 0) << "frame " << i;
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

}  // namespace
