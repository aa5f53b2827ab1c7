// Drawing costs: the CPU walk of a large node tree per frame, and sprites
// per second through the batch path (quads of one texture in an atlas).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/loop/clock.h"
#include "engine/render/gles2/egl_gl.h"
#include "engine/render/headless/recording_gl.h"
#include "engine/render/image.h"
#include "engine/render/matrix.h"
#include "engine/scene/node.h"
#include "engine/scene/quad_atlas.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/stage/engine.h"
#include "engine/stage/stage_renderer.h"

namespace {

// A tree of n nodes, ten children per node, each with its own position,
// rotation and scale, visited once per iteration with every transform pushed
// to the renderer's matrix stack.
void BM_VisitTransformTree(benchmark::State& state) {
    eng::Engine::Options options;
    options.clock = std::make_unique<eng::ManualClock>();
    eng::Engine engine(std::move(options));
    eng::Renderer renderer(std::make_unique<eng::RecordingGl>(1136, 640));
    renderer.makeCurrent();
    eng::StageRenderer stageRenderer(renderer);
    engine.stage().setRenderer(&stageRenderer);

    eng::Ref<eng::Node> root = eng::Node::create();
    int made = 1;
    std::vector<eng::Node*> level = {root.get()};
    const int target = static_cast<int>(state.range(0));
    while (made < target) {
        std::vector<eng::Node*> next;
        for (eng::Node* parent : level) {
            for (int i = 0; i < 10 && made < target; ++i, ++made) {
                eng::Node* n = eng::Node::create();
                n->setPosition(static_cast<float>(i * 3), static_cast<float>(made % 17));
                n->setRotation(static_cast<float>(made % 360));
                n->setScale(1.0f + static_cast<float>(i) * 0.01f);
                n->setContentSize(eng::Size(10, 10));
                n->setAnchorPoint(eng::Point(0.5f, 0.5f));
                parent->addChild(n, i % 3);
                next.push_back(n);
            }
        }
        level.swap(next);
    }
    for (auto _ : state) {
        renderer.pushMatrix();
        root->visit();
        renderer.popMatrix();
        benchmark::DoNotOptimize(renderer.modelView());
    }
    state.SetItemsProcessed(state.iterations() * made);
    state.SetComplexityN(made);
    engine.stage().setRenderer(nullptr);
}
BENCHMARK(BM_VisitTransformTree)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The reference: the same maths on flat arrays, the nodes in visit order
// with their parents' indexes and their kept local transforms; each world
// matrix is its parent's times its own, as the matrix stack computes it.
void BM_VisitFlatArray(benchmark::State& state) {
    const int target = static_cast<int>(state.range(0));
    std::vector<int> parent = {-1};
    std::vector<eng::AffineTransform> local(1);
    std::vector<int> level = {0};
    int made = 1;
    while (made < target) {
        std::vector<int> next;
        for (int p : level) {
            for (int i = 0; i < 10 && made < target; ++i, ++made) {
                eng::Node n;  // only for its transform maths
                n.setPosition(static_cast<float>(i * 3), static_cast<float>(made % 17));
                n.setRotation(static_cast<float>(made % 360));
                n.setScale(1.0f + static_cast<float>(i) * 0.01f);
                n.setContentSize(eng::Size(10, 10));
                n.setAnchorPoint(eng::Point(0.5f, 0.5f));
                parent.push_back(p);
                local.push_back(n.nodeToParentTransform());
                next.push_back(made);
            }
        }
        level.swap(next);
    }
    std::vector<eng::Mat4> world(parent.size());
    for (auto _ : state) {
        world[0] = eng::Mat4::identity() *
                   eng::Mat4::affine(local[0].a, local[0].b, local[0].c, local[0].d, local[0].tx, local[0].ty);
        for (std::size_t i = 1; i < parent.size(); ++i) {
            const eng::AffineTransform& t = local[i];
            world[i] = world[static_cast<std::size_t>(parent[i])] * eng::Mat4::affine(t.a, t.b, t.c, t.d, t.tx, t.ty);
        }
        benchmark::DoNotOptimize(world.back());
    }
    state.SetItemsProcessed(state.iterations() * made);
    state.SetComplexityN(made);
}
BENCHMARK(BM_VisitFlatArray)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// Sprites of one texture put into an atlas under their node transforms and
// drawn with one call per frame on the real software rasteriser (the
// recording backend when no EGL context can be had).
void BM_BatchSprites(benchmark::State& state) {
    std::string error;
    std::unique_ptr<eng::GlApi> gl = eng::EglGl::create(512, 512, &error);
    const bool real = gl != nullptr;
    if (!gl) gl = std::make_unique<eng::RecordingGl>(512, 512);
    eng::Renderer renderer(std::move(gl));
    renderer.makeCurrent();
    if (!renderer.init()) {
        state.SkipWithError("renderer did not start");
        return;
    }
    auto image = eng::Ref<eng::Image>::adopt(new eng::Image());
    image->createManual(16, 16, 8);
    image->fillWithColor(0xFF, 0, 0, 16, 16);
    auto texture = eng::Ref<eng::Texture>::adopt(new eng::Texture());
    texture->initWithImage(image.get());

    const int count = static_cast<int>(state.range(0));
    std::vector<eng::Ref<eng::Sprite>> sprites;
    for (int i = 0; i < count; ++i) {
        eng::Sprite* s = eng::Sprite::createWithTexture(texture.get());
        s->setPosition(static_cast<float>(i % 500), static_cast<float>((i * 7) % 500));
        s->setRotation(static_cast<float>(i % 90));
        sprites.emplace_back(s);
    }
    eng::Ref<eng::QuadAtlas> atlas = eng::QuadAtlas::create(texture.get(), count);
    eng::GlProgram* program = renderer.programs().programForKey(eng::ProgramStore::POSITION_TEXTURE_COLOR);
    for (auto _ : state) {
        atlas->removeAllQuads();
        for (int i = 0; i < count; ++i)
            atlas->updateQuad(
                sprites[static_cast<size_t>(i)]->quadIn(sprites[static_cast<size_t>(i)]->nodeToParentTransform()), i);
        renderer.clear(true, false);
        program->use();
        program->setUniformsForBuiltins();
        atlas->drawQuads();
        // The end of a frame: the swap waits for the rasteriser to finish.
        renderer.swapBuffers();
        if (!real) static_cast<eng::RecordingGl&>(renderer.gl()).clearCalls();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetComplexityN(count);
    // The frame budget at the game's 38 frames a second, to read the time against.
    state.counters["budget_ms"] = 1000.0 / 38.0;
    state.SetLabel(real ? "egl" : "recording");
}
// Wall time: the drawing runs on the rasteriser's threads, not this one.
BENCHMARK(BM_BatchSprites)->Arg(100)->Arg(1000)->Arg(10000)->Complexity()->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
