// A stage drawing through a renderer: a fresh Engine on a manual clock, a
// Renderer (recording or real EGL) plugged into the stage, and a running
// scene to hang sprites on. Frames are stepped with the FramePump.
#pragma once

#include <memory>

#include "engine/loop/clock.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/stage/engine.h"
#include "engine/stage/stage.h"
#include "engine/stage/stage_renderer.h"
#include "engine/testing/frame_pump.h"
#include "render_fixture.h"

namespace rtest {

class StageRig {
public:
    // Takes the GL backend; false when the renderer cannot start.
    bool start(std::unique_ptr<eng::GlApi> gl) {
        eng::Engine::Options options;
        options.clock = std::make_unique<eng::ManualClock>();
        m_engine = std::make_unique<eng::Engine>(std::move(options));
        m_renderer = std::make_unique<eng::Renderer>(std::move(gl));
        m_renderer->makeCurrent();
        if (!m_renderer->init()) return false;
        m_stageRenderer = std::make_unique<eng::StageRenderer>(*m_renderer);
        m_engine->stage().setRenderer(m_stageRenderer.get());
        m_scene = eng::Scene::create();
        m_engine->stage().startScene(m_scene);
        return true;
    }
    // The scene and its sprites go before the renderer, which deletes their
    // GL textures.
    void stop() {
        eng::ReleasePool::drainCurrent();  // what the test made and autoreleased
        m_engine.reset();
        m_textures.clear();
        m_stageRenderer.reset();
        m_renderer.reset();
    }
    ~StageRig() { stop(); }

    void frame() { eng::testing::FramePump(*m_engine).step(); }
    eng::Ref<eng::Image> readFrame() {
        auto img = eng::Ref<eng::Image>::adopt(new eng::Image());
        m_renderer->readFrame(*img);
        return img;
    }
    eng::Texture* texture(int w, int h, unsigned rgba, bool nearest = true) {
        auto t = eng::Ref<eng::Texture>::adopt(new eng::Texture());
        t->initWithImage(solidImage(w, h, rgba).get());
        if (nearest) {
            eng::TexParams p;
            p.minFilter = p.magFilter = GL_NEAREST;
            t->setParams(p);
        }
        m_textures.push_back(t);
        return t.get();
    }
    eng::Sprite* sprite(eng::Texture* t, float x, float y, int z = 0, int tag = eng::Node::NO_TAG) {
        eng::Sprite* s = eng::Sprite::createWithTexture(t);
        s->setPosition(x, y);
        m_scene->addChild(s, z, tag);
        return s;
    }

    eng::Renderer& renderer() { return *m_renderer; }
    eng::Engine& engine() { return *m_engine; }
    eng::Stage& stage() { return m_engine->stage(); }
    // Gives the stage a view of the renderer's frame size, so the window
    // (and partial redraw's full-window rectangle) has a size.
    void attachView() {
        m_engine->sharedView().setFrameSize(static_cast<float>(m_renderer->frameWidth()),
                                            static_cast<float>(m_renderer->frameHeight()));
        m_engine->stage().setView(&m_engine->sharedView());
    }
    eng::StageRenderer& stageRenderer() { return *m_stageRenderer; }
    eng::Scene* scene() { return m_scene; }

private:
    std::unique_ptr<eng::Engine> m_engine;
    std::unique_ptr<eng::Renderer> m_renderer;
    std::unique_ptr<eng::StageRenderer> m_stageRenderer;
    eng::Scene* m_scene = nullptr;
    std::vector<eng::Ref<eng::Texture>> m_textures;
};

// The same coverage count as the renderer tests: pixels equal (within 2) to
// `rgba` inside and outside a box in design coordinates.
struct Box {
    int x0, y0, x1, y1;
};
struct Coverage {
    int inside = 0, outside = 0;
};
inline Coverage coverageOf(const eng::Image& img, unsigned rgba, const Box& b) {
    Coverage c;
    for (int row = 0; row < img.getHeight(); ++row)
        for (int x = 0; x < img.getWidth(); ++x) {
            int y = img.getHeight() - 1 - row;
            bool in = x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1;
            if (near(pixel(img, x, row), rgba)) (in ? c.inside : c.outside)++;
        }
    return c;
}

}  // namespace rtest
