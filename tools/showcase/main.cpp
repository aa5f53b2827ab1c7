// game_showcase: one frame of each of the engine's picture makers, drawn on
// the real GL path from the demo data (read through the game's file reads):
// the four shader sprites, a glyph batch with shadows, an outlined label and
// a particle system. Saves the frames it is asked for as PNG files.
//
//   game_showcase --data DIR --shots DIR [--glyphs freetype|fake]
//                 [--frames N] [--screenshot-at F,...]
//
// Exits 0 after the run, 2 on a usage or start-up error (no EGL among them).

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/resources/paths/res_file_access.h"
#include "core/resources/paths/res_path_manager.h"
#include "core/resources/paths/sprite_frame_lookup.h"
#include "engine/render/frame_store.h"
#include "engine/render/gles2/egl_gl.h"
#include "engine/render/texture_store.h"
#include "engine/scene/font_label.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/scene.h"
#include "engine/stage/engine.h"
#include "ui/extensions/CCExtensionSprite/flow_ball_sprite.h"
#include "ui/extensions/CCExtensionSprite/heat_disturb_sprite.h"
#include "ui/extensions/CCExtensionSprite/mask_sprite.h"
#include "ui/extensions/CCExtensionSprite/scene_disturb_sprite.h"
#include "ui/particle_data_cache.h"
#include "tools/cli/program_options.h"
#include "ui/sprite_nodes/font_batch_node.h"

namespace {

struct Options {
    std::string data;
    std::string shots;
    std::string glyphs = "freetype";
    long frames = 40;
    std::vector<long> at = {40};
};

// Returns -1 to go on, else the exit code (help, or a usage error printed).
int parse(int argc, char** argv, Options& o) {
    cli::Program program("game_showcase",
                         "Draws one frame of each of the engine's picture makers on the real GL path from the demo "
                         "data (the four shader sprites, a glyph batch with shadows, an outlined label, a particle "
                         "system) and saves the frames asked for as PNG files (frame_F.png). Exit codes: 0 done, 2 "
                         "a usage or start-up error (no EGL among them).",
                         "usage: game_showcase --data DIR --shots DIR [--glyphs freetype|fake] [--frames N] "
                         "[--screenshot-at F,...]");
    CLI::App& app = program.app();
    app.add_option("--data", o.data, "the demo's data folder (its showcase/ pictures)")->required();
    app.add_option("--shots", o.shots, "the folder for the PNG files (made when missing)")->required();
    app.add_option("--glyphs", o.glyphs,
                   "text drawn with FreeType fonts (freetype, the default) or fixed glyphs (fake)")
        ->check(CLI::IsMember({"freetype", "fake"}));
    app.add_option("--frames", o.frames, "the frames to draw (default 40)")
        ->check(cli::wholeNumber(1, INT32_MAX, "a positive count"));
    cli::addFrameList(app, "--screenshot-at", o.at, "save the frame after each frame F (default 40)");
    if (const int exit = program.parse(argc, argv); exit >= 0) return exit;
    if (!eng::FileAccess::isDirectory(o.data)) return program.inputError("--data must name a folder");
    if (!eng::FileAccess::isDirectory(o.shots) && !eng::FileAccess::makeDirs(o.shots))
        return program.inputError("cannot make the --shots folder");
    return -1;
}

eng::Quad shadowOf(const eng::Quad& q, float dx, float dy) {
    eng::Quad s = q;
    for (eng::QuadVertex* v : {&s.tl, &s.bl, &s.tr, &s.br}) {
        v->x += dx;
        v->y += dy;
    }
    return s;
}

// The scene: shader sprites in the top row, the glyph batch and the label in
// the middle, the particles at the bottom.
void build(eng::Scene* scene) {
    auto place = [&](eng::Node* n, float x, float y) {
        if (!n) return;
        n->setPosition(x, y);
        scene->addChild(n);
    };
    CCFlowBallSprite* ball =
        CCFlowBallSprite::create("ball_base.png", "ball_flow.png", "ball_fifth.png", "ball_mask.png");
    if (ball) ball->setFlowPercent(0.6f);
    place(ball, 80, 250);
    CCHeatDisturbSprite* heat = CCHeatDisturbSprite::create("heat.png");
    place(heat, 180, 250);
    CCMaskSprite* mask = CCMaskSprite::create("mask_normal.png", "mask_shape.png");
    if (mask) mask->setUSpeed(2.0f);
    place(mask, 280, 250);
    place(CCSceneDisturbSprite::create("heat.png"), 380, 250);

    // A glyph page of four cells, each glyph with a dark shadow underneath.
    if (eng::Texture* page = eng::engine().renderer()->textures().load("glyph_page.png")) {
        CCFontBatchNode* batch = CCFontBatchNode::create(page, 8);
        for (int i = 0; i < 4; ++i) {
            batch->addFontQuad(i, eng::Rect(16.0f * i, 0, 16, 16));
            batch->setQuadPosition(i, eng::Point(20.0f * i, 0));
        }
        batch->setFontColor(eng::Color3B{250, 220, 60}, 255);
        for (int i = 0; i < 4; ++i) batch->addShadowQuad(shadowOf(*batch->getQuad(i), 3, -3));
        batch->setShadowColor(eng::Color3B{70, 110, 230}, 255);
        place(batch, 60, 150);
    }
    eng::FontLabel* label = eng::FontLabel::create("Card Battle", "Arial", 28);
    if (label) {
        label->setLineStroke(2, eng::Color3B{200, 40, 40});
        label->setColor(eng::Color3B{255, 255, 255});
    }
    place(label, 300, 150);
    place(eng::ParticleEmitter::create("flame.plist"), 240, 40);
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (const int exit = parse(argc, argv, opt); exit >= 0) return exit;
    std::string error;

    constexpr int W = 480, H = 320;
    auto gl = eng::EglGl::create(W, H, &error);
    if (!gl) {
        std::fprintf(stderr, "game_showcase: no GL: %s\n", error.c_str());
        return 2;
    }
    eng::Engine::Options eo;
    eo.clock = std::make_unique<eng::ManualClock>();
    eo.glyphs = opt.glyphs;
    eng::Engine engine(std::move(eo));
    auto renderer = std::make_unique<eng::Renderer>(std::move(gl));
    renderer->makeCurrent();
    if (!renderer->init()) {
        std::fprintf(stderr, "game_showcase: the renderer did not start\n");
        return 2;
    }
    engine.setRenderer(std::move(renderer));

    // The game's file reads: resource paths from the demo's map and package.
    eng::FileAccess::shared().setResourceRoot(opt.data);
    eng::FileAccess::shared().setWritableFolder(opt.shots);
    ResFileAccess::install();
    CCResPathManager::sharedManager()->Init();
    eng::FrameStore::setFileLookup(spriteFrameByFile);
    CCParticleDataCache::installAsParticleSource();

    eng::Scene* scene = eng::Scene::create();
    engine.stage().startScene(scene);
    build(scene);

    const double dt = 1.0 / 38;
    int status = 0;
    for (long frame = 1; frame <= opt.frames; ++frame) {
        engine.manualClock()->advance(dt);
        engine.stage().mainLoopStep();
        for (long f : opt.at)
            if (f == frame) {
                const std::string path = opt.shots + "/showcase_" + opt.glyphs + "_" + std::to_string(frame) + ".png";
                if (!engine.renderer()->saveScreenshot(path)) {
                    std::fprintf(stderr, "game_showcase: cannot save %s\n", path.c_str());
                    status = 2;
                } else {
                    std::printf("game_showcase: saved %s\n", path.c_str());
                }
            }
    }
    engine.stage().end();
    engine.stage().mainLoopStep();
    CCParticleDataCache::purgeCacheData();
    eng::ParticleEmitter::setDescriptionSource(nullptr);
    eng::FrameStore::setFileLookup(nullptr);
    CCResPathManager::purgeManager();
    return status;
}
