// Skeleton files and playing skeletons, of both kinds: the keyframe ".sdp"
// skeletons and the JSON-and-atlas skeleton animations.
//
// Loading: a file of N nodes with 300 frames (a key every 10 frames and a
// skin image every 50) read into a fresh skeleton, beside the bare SAX parse
// of the same text. Playing: one engine frame of K skeleton sprites of 20
// parts each, every part stepped by its action and drawn on the software
// rasteriser, wall time including the wait at the swap, beside one frame of
// the same number of plain sprites standing still.
//
// Skeleton animations: a JSON file of N bones (a slot and a region per
// bone, one animation of 30 rotate keys per bone) read into skeleton data,
// beside JsonCpp's parse alone of the same text; and one frame of K nodes of
// 20 bones playing, beside the same number of keyframe skeletons above.
#include <benchmark/benchmark.h>
#include <json/reader.h>

#include <memory>
#include <string>
#include <unistd.h>

#include "core/resources/paths/sax_reader.h"
#include "engine/data/file_access.h"
#include "engine/loop/clock.h"
#include "engine/render/gles2/egl_gl.h"
#include "engine/render/headless/recording_gl.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "engine/scene/spine/spine_node.h"
#include "engine/scene/sprite.h"
#include "engine/stage/engine.h"
#include "engine/stage/stage.h"
#include "engine/stage/stage_renderer.h"
#include "engine/testing/frame_pump.h"
#include "ui/skeleton/skeleton_data_cache.h"
#include "ui/skeleton/skeleton_sprite.h"

namespace {

// Writes a skeleton in three sections that refer to the same nodes by Tag: the tree, the pose keys
// and the skin keys. With 300 frames a node has 31 pose keys (0, 10 to 300) and 7 skin keys (0, 50
// to 300), so the text has 4 + 42 * nodes elements: 214 for 5 nodes.
std::string sdpText(int nodes, int frames) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SkeletonParts version=\"1.0\"><SkeletonTree version=\"1.0\">";
    for (int i = 0; i < nodes; ++i)
        s += "<NodeName Tag=\"" + std::to_string(i) + "\" Name=\"n" + std::to_string(i) + "\" Type=\"0\"/>";
    // The nodes form a tree with four children each: 1 to 4 hang under 0, 5 to 8 under 1. That
    // keeps it shallow, with 500 nodes on six levels. The root needs its own case, because (0 - 1)
    // / 4 is 0 in C++ and node 0 would become its own parent.
    for (int i = 0; i < nodes; ++i)
        s += "<NodeTier Tag=\"" + std::to_string(i) + "\" ParentTag=\"" + std::to_string(i == 0 ? -1 : (i - 1) / 4) +
             "\"/>";
    s += "</SkeletonTree><SkeletonAction version=\"1.0\" TotalFrame=\"" + std::to_string(frames) + "\" Rate=\"30\">";
    for (int i = 0; i < nodes; ++i) {
        s += "<NodeData Tag=\"" + std::to_string(i) + "\" AnchorX=\"0.500000\" AnchorY=\"0.500000\">";
        // The bound is inclusive, so the last frame has a key when frames is a multiple of 10. The
        // values vary from key to key so that the parts really move: at frame 100 PosX is 100 % 97
        // = 3 and Rot is 100.
        for (int f = 0; f <= frames; f += 10)
            s += "<FrameData Frame=\"" + std::to_string(f) + "\" PosX=\"" + std::to_string(f % 97) +
                 ".000000\" PosY=\"" + std::to_string(i % 31) +
                 ".500000\" ScaleX=\"1.000000\" ScaleY=\"1.000000\" SkewX=\"0.000000\" SkewY=\"0.000000\" "
                 "Rot=\"" +
                 std::to_string(f % 360) + ".000000\" Color=\"r=255; g=255; b=255\" Opacity=\"255\" Visible=\"1\"/>";
        s += "</NodeData>";
    }
    s += "</SkeletonAction><SkeletonSkin version=\"1.0\">";
    for (int i = 0; i < nodes; ++i) {
        s += "<KeyFrameAnim Tag=\"" + std::to_string(i) + "\">";
        // The skin keys all name part.png, the one picture that Rig::start writes, so a skin
        // change never needs a second image.
        for (int f = 0; f <= frames; f += 50) s += "<FrameData Frame=\"" + std::to_string(f) + "\" Name=\"part.png\"/>";
        s += "</KeyFrameAnim>";
    }
    return s + "</SkeletonSkin></SkeletonParts>";
}

void BM_SdpBareSaxParse(benchmark::State& state) {
    const std::string text = sdpText(static_cast<int>(state.range(0)), 300);
    resxml::SaxHandlers h;
    int elements = 0;
    // The callback only counts, and the count is not reported, so the time is that of the parser
    // and its attribute handling.
    h.start = [&](const std::string&, const resxml::Attributes&) { ++elements; };
    for (auto _ : state)
        benchmark::DoNotOptimize(resxml::parse(reinterpret_cast<const unsigned char*>(text.data()), text.size(), h));
    // The byte count is the size of the text, as in BM_LoadSkeletonFile, so the two throughputs
    // can be compared directly.
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SdpBareSaxParse)->Arg(5)->Arg(50)->Arg(500)->Complexity()->Unit(benchmark::kMillisecond);

void BM_LoadSkeletonFile(benchmark::State& state) {
    const std::string text = sdpText(static_cast<int>(state.range(0)), 300);
    const std::string path = "/tmp/bench_skeleton_" + std::to_string(getpid()) + ".sdp";
    eng::FileAccess::writeFile(path, text.data(), text.size());
    for (auto _ : state) {
        // A new skeleton per pass keeps the nodes of earlier passes out of the result. The Ref
        // lets go of it at the end of the pass, so that cost is timed too.
        auto s = eng::Ref<CSkeletonKeyFrameData>::adopt(new CSkeletonKeyFrameData());
        CSkeletonDataSerializerImpl::sharedSkeletonDataSerializerImpl()->ReadSkeletonParts(s.get(), path, "b");
        // The tier info and the centre are worked out from the nodes just read, so both calls come
        // after ReadSkeletonParts. They count as part of loading, which the bare parse does not
        // have.
        s->RefreshNodeTierInfo();
        s->BuildSkeletonCenter();
        benchmark::DoNotOptimize(s.get());
    }
    eng::FileAccess::remove(path);
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadSkeletonFile)->Arg(5)->Arg(50)->Arg(500)->Complexity()->Unit(benchmark::kMillisecond);

// An engine drawing on EGL (the recording backend without a context) with
// one solid 16x16 image as every part's picture.
struct Rig {
    // The stage is handed a plain pointer to stageRenderer, which in turn is built on renderer, so
    // the engine has to go first. Members are destroyed in reverse order of declaration, which is
    // the other way round; stop() therefore resets them explicitly.
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<eng::Renderer> renderer;
    std::unique_ptr<eng::StageRenderer> stageRenderer;
    eng::Scene* scene = nullptr;
    std::string dir;
    bool real = false;

    // Returns false only when the renderer does not initialise. By then the stage has no renderer
    // and no file has been written, so callers return without calling stop().
    bool start() {
        std::string error;
        std::unique_ptr<eng::GlApi> gl = eng::EglGl::create(512, 512, &error);
        // This has to be noted before the fallback below, after which gl is set in both cases. The
        // benchmarks use it to label their results "egl" or "recording".
        real = gl != nullptr;
        if (!gl) gl = std::make_unique<eng::RecordingGl>(512, 512);
        eng::Engine::Options options;
        options.clock = std::make_unique<eng::ManualClock>();
        engine = std::make_unique<eng::Engine>(std::move(options));
        renderer = std::make_unique<eng::Renderer>(std::move(gl));
        renderer->makeCurrent();
        if (!renderer->init()) return false;
        stageRenderer = std::make_unique<eng::StageRenderer>(*renderer);
        engine->stage().setRenderer(stageRenderer.get());
        scene = eng::Scene::create();
        engine->stage().startScene(scene);
        dir = "/tmp/bench_skeleton_" + std::to_string(getpid()) + "/";
        eng::FileAccess::makeDirs(dir);
        auto image = eng::Ref<eng::Image>::adopt(new eng::Image());
        image->createManual(16, 16, 8);
        image->fillWithColor(0xFF8000FF, 0, 0, 16, 16);
        image->saveToFile(dir + "part.png");
        // The 20 nodes here are the 20 parts per skeleton that the playing benchmarks multiply by;
        // the numbers must change together.
        const std::string text = sdpText(20, 300);
        eng::FileAccess::writeFile(dir + "play.sdp", text.data(), text.size());
        // From here on relative names such as "part.png" and "play.sdp" are looked up in this
        // directory. The files above were written by full path and do not depend on it.
        eng::FileAccess::shared().setResourceRoot(dir);
        // One frame is run before returning, so that the work of the scene's first frame stays out
        // of the timed loops.
        frame();
        return true;
    }
    // Each frame advances by a fixed 1/38 s, about 26.3 ms, however long it takes to draw.
    // Animations thus move by the same amount per pass on slow and fast machines.
    void frame() { eng::testing::FramePump(*engine).step(1.0 / 38.0); }
    // The order matters: pending releases and the engine go first, while the renderers they may
    // still use exist, then the shared skeleton cache, then the stage renderer before the renderer
    // it refers to.
    void stop() {
        eng::ReleasePool::drainCurrent();
        engine.reset();
        CSkeletonDataCache::purgeSharedCache();
        stageRenderer.reset();
        renderer.reset();
        eng::FileAccess::remove(dir + "part.png");
        eng::FileAccess::remove(dir + "play.sdp");
    }
};

void BM_FramePlainSprites(benchmark::State& state) {
    Rig rig;
    if (!rig.start()) {
        state.SkipWithError("renderer did not start");
        return;
    }
    // There is one sprite for each part of the skeletons being compared with, so K = 100 gives
    // 2000 sprites. The complexity is still given in K, which keeps both benchmarks on the same
    // scale.
    const int count = static_cast<int>(state.range(0)) * 20;
    for (int i = 0; i < count; ++i) {
        eng::Sprite* s = eng::Sprite::create("part.png");
        // The steps spread the sprites over a 480 x 480 area: sprite 100 stands at (100, 220). The
        // pattern repeats after 480 sprites, so larger counts draw several on the same spot.
        s->setPosition(static_cast<float>(i % 480), static_cast<float>((i * 7) % 480));
        rig.scene->addChild(s);
    }
    for (auto _ : state) rig.frame();
    state.SetComplexityN(state.range(0));
    state.SetLabel(rig.real ? "egl" : "recording");
    rig.stop();
}
BENCHMARK(BM_FramePlainSprites)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Complexity()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_FramePlayingSkeletons(benchmark::State& state) {
    Rig rig;
    if (!rig.start()) {
        state.SkipWithError("renderer did not start");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        CSkeletonSprite* s = CSkeletonSprite::create();
        s->InitWithSkeletonParts("play.sdp", nullptr);
        // 37 and 53 share no factor with 480, so the first 480 skeletons all get different
        // positions: number 13 stands at (1, 209).
        s->setPosition(static_cast<float>((i * 37) % 480), static_cast<float>((i * 53) % 480));
        rig.scene->addChild(s);
        // The action has to loop because the library decides how many frames are run; one that
        // ended would leave later passes drawing skeletons at rest.
        s->SetActionLoop(true);
        s->PlayAction(true, false, -1);
    }
    for (auto _ : state) rig.frame();
    // Items are parts, not skeletons, so the rate reads as parts stepped and drawn per second.
    state.SetItemsProcessed(state.iterations() * count * 20);
    state.SetComplexityN(count);
    state.counters["budget_ms"] = 1000.0 / 38.0;
    state.SetLabel(rig.real ? "egl" : "recording");
    rig.stop();
}
// Wall time: the drawing finishes on the rasteriser's threads.
BENCHMARK(BM_FramePlayingSkeletons)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Complexity()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// ---- skeleton animations -------------------------------------------------------------------------

std::string spineJson(int bones) {
    // Bone 0 is written apart because it has no parent. The others follow the rule of sdpText,
    // four children to a bone, so both kinds of skeleton have the same tree shape.
    std::string s = "{\"bones\":[{\"name\":\"b0\"}";
    for (int i = 1; i < bones; ++i)
        s += ",{\"name\":\"b" + std::to_string(i) + "\",\"parent\":\"b" + std::to_string((i - 1) / 4) +
             "\",\"length\":10,\"x\":8,\"rotation\":" + std::to_string(i % 90) + "}";
    s += "],\"slots\":[";
    for (int i = 0; i < bones; ++i)
        s += std::string(i ? "," : "") + "{\"name\":\"s" + std::to_string(i) + "\",\"bone\":\"b" + std::to_string(i) +
             "\",\"attachment\":\"part\"}";
    s += "],\"skins\":{\"default\":{";
    // The skin is keyed by slot name and then by attachment name, so "s" + i and "part" must match
    // the slots written above. The comma goes before every entry but the first, as JSON allows no
    // trailing one.
    for (int i = 0; i < bones; ++i)
        s += std::string(i ? "," : "") + "\"s" + std::to_string(i) + "\":{\"part\":{\"width\":16,\"height\":16}}";
    s += "}},\"animations\":{\"play\":{\"bones\":{";
    for (int i = 0; i < bones; ++i) {
        s += std::string(i ? "," : "") + "\"b" + std::to_string(i) + "\":{\"rotate\":[";
        // The 30 keys run from time 0 to 29/30 s while the angle climbs 3 degrees a key, from 0 to
        // 87. A file of 2000 bones thus holds 60000 keys.
        for (int k = 0; k < 30; ++k)
            s += std::string(k ? "," : "") + "{\"time\":" + std::to_string(k / 30.0) +
                 ",\"angle\":" + std::to_string(k * 3) + "}";
        s += "]}";
    }
    return s + "}}}}";
}

// One page with one region covering the whole 16 x 16 picture. The page name is the file written
// by Rig::start, and the region name "part" is the attachment named in spineJson.
const char kSpineAtlas[] = "\npart.png\nsize: 16,16\npart\n  xy: 0, 0\n  size: 16, 16\n";

void BM_SpineJsonParseAlone(benchmark::State& state) {
    const std::string text = spineJson(static_cast<int>(state.range(0)));
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    for (auto _ : state) {
        // The document is new in each pass and destroyed at its end, so the time includes building
        // and freeing the whole value tree. The reader is made once, outside the loop.
        Json::Value root;
        std::string errors;
        benchmark::DoNotOptimize(reader->parse(text.data(), text.data() + text.size(), &root, &errors));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SpineJsonParseAlone)->Arg(20)->Arg(200)->Arg(2000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_ReadSpineSkeleton(benchmark::State& state) {
    const std::string text = spineJson(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        eng::SpineSkeletonData data;
        // The text is read from memory, not from a file, so the difference from
        // BM_SpineJsonParseAlone contains no disk access.
        benchmark::DoNotOptimize(eng::readSpineSkeleton(text.data(), text.size(), 1.0f, data));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadSpineSkeleton)->Arg(20)->Arg(200)->Arg(2000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_FramePlayingSpines(benchmark::State& state) {
    Rig rig;
    if (!rig.start()) {
        state.SkipWithError("renderer did not start");
        return;
    }
    // Twenty bones with one region each match the 20 parts of the keyframe skeletons, so equal
    // counts draw equally many pictures in both benchmarks.
    const std::string json = spineJson(20);
    eng::FileAccess::writeFile(rig.dir + "play.json", json.data(), json.size());
    // The size leaves out the terminating zero of the array, which is not part of the atlas text.
    eng::FileAccess::writeFile(rig.dir + "play.atlas", kSpineAtlas, sizeof kSpineAtlas - 1);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        eng::SpineNode* n = eng::SpineNode::createWithFile("play.json", "play.atlas", 1.0f);
        // Without this check a failed load would be used as a null pointer below. Returning here
        // also keeps the benchmark from entering its timed loop after the error.
        if (!n) {
            state.SkipWithError("skeleton did not load");
            rig.stop();
            return;
        }
        n->setPosition(static_cast<float>((i * 37) % 480), static_cast<float>((i * 53) % 480));
        // The name must match the animation written by spineJson. It is set to loop, since its
        // last key is just before one second and a run may last many more frames.
        n->setAnimation(0, "play", true);
        rig.scene->addChild(n);
    }
    for (auto _ : state) rig.frame();
    state.SetItemsProcessed(state.iterations() * count * 20);
    state.SetComplexityN(count);
    state.counters["budget_ms"] = 1000.0 / 38.0;
    state.SetLabel(rig.real ? "egl" : "recording");
    eng::FileAccess::remove(rig.dir + "play.json");
    eng::FileAccess::remove(rig.dir + "play.atlas");
    rig.stop();
}
BENCHMARK(BM_FramePlayingSpines)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Complexity()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
