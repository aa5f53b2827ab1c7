// game_showcase: one frame of each of the engine's picture makers, drawn on
// the real GL path from the demo data (read through the game's file reads):
// the four shader sprites, a glyph batch with shadows, an outlined label and
// a particle system. Saves the frames it is asked for as PNG files.
//
//   game_showcase --data DIR --shots DIR [--glyphs freetype|fake]
//                 [--frames N] [--screenshot-at F,...]
//
// Exits 0 after the run, 2 on a usage or start-up error (no EGL among them).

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
#include "ui/sprite_nodes/font_batch_node.h"

namespace {

struct Options {
    std::string data;
    std::string shots;
    std::string glyphs = "freetype";
    long frames = 40;
    std::vector<long> at = {40};
};

int usage(const char* why) {
    std::fprintf(stderr,
                 "game_showcase: %s\n"
                 "usage: game_showcase --data DIR --shots DIR [--glyphs freetype|fake] [--frames N]"
                 " [--screenshot-at F,...]\n",
                 why);
    return 2;
}

bool parse(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--data" && value(v)) {
            o.data = v;
        } else if (a == "--shots" && value(v)) {
            o.shots = v;
        } else if (a == "--glyphs" && value(v)) {
            if (v != "freetype" && v != "fake") return error = "--glyphs wants freetype or fake", false;
            o.glyphs = v;
        } else if (a == "--frames" && value(v)) {
            o.frames = std::strtol(v.c_str(), nullptr, 10);
            if (o.frames <= 0) return error = "--frames wants a positive count", false;
        } else if (a == "--screenshot-at" && value(v)) {
            o.at.clear();
            std::size_t start = 0;
            while (start <= v.size()) {
                const std::size_t comma = v.find(',', start);
                const std::string item =
                    v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                char* end = nullptr;
                const long f = std::strtol(item.c_str(), &end, 10);
                if (item.empty() || *end || f <= 0) return error = "--screenshot-at wants frame numbers from 1", false;
                o.at.push_back(f);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else {
            return error = "unknown or incomplete option " + a, false;
        }
    }
    if (o.data.empty() || o.shots.empty()) return error = "--data and --shots are needed", false;
    return true;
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
    std::string error;
    if (!parse(argc, argv, opt, error)) return usage(error.c_str());
    if (!eng::FileAccess::isDirectory(opt.data)) return usage("--data must name a folder");
    if (!eng::FileAccess::isDirectory(opt.shots) && !eng::FileAccess::makeDirs(opt.shots))
        return usage("cannot make the --shots folder");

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
