#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/base/diagnostics.h"
#include "engine/base/main_queue.h"
#include "engine/base/object.h"
#include "engine/data/file_access.h"
#include "engine/render/headless/recording_gl.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_context.h"
#include "engine/script/lua_runtime.h"
#include "engine/stage/engine.h"

namespace {

// A file access that names itself, to tell instances apart.
struct NamedFiles : eng::FileAccess {
    std::string name;
    explicit NamedFiles(std::string n) : name(std::move(n)) {}
};

// What a test gives its engine dies with it: the next engine starts with a
// fresh audio engine, no interpreter, no queued main-thread work and the file
// access that was in use before, so no test has to reset them by hand.
TEST(EngineFacilities, DieWithTheEngineThatOwnsThem) {
    eng::AudioEngine* processAudio = &eng::AudioEngine::shared();
    auto* before = new NamedFiles("before");
    auto previous = eng::FileAccess::install(std::unique_ptr<eng::FileAccess>(before));
    {
        eng::Engine engine;
        EXPECT_EQ(&eng::AudioEngine::shared(), &engine.audio());
        EXPECT_EQ(&eng::SceneContext::current(), &engine.stage());
        eng::AudioEngine::shared().playBackgroundMusic("theme.ogg", true);
        eng::ScriptEngineSlot::set(eng::LuaRuntime::create({}));
        EXPECT_EQ(engine.script(), eng::ScriptEngineSlot::current());
        eng::MainQueue::shared().post([] {});
        // The game installs its file access at launch; the one in use until
        // then is handed back.
        std::unique_ptr<eng::FileAccess> handedBack = eng::FileAccess::install(std::make_unique<NamedFiles>("game"));
        EXPECT_EQ(handedBack.get(), before);
        EXPECT_EQ(static_cast<NamedFiles&>(engine.files()).name, "game");
    }
    // The game's went with the engine; a plain one serves now.
    EXPECT_EQ(dynamic_cast<NamedFiles*>(&eng::FileAccess::shared()), nullptr);
    EXPECT_EQ(&eng::AudioEngine::shared(), processAudio);
    EXPECT_FALSE(eng::ScriptEngineSlot::has());
    EXPECT_EQ(eng::MainQueue::shared().pending(), 0u);
    EXPECT_FALSE(eng::SceneContext::installed());
    EXPECT_EQ(eng::Engine::current(), nullptr);
    {
        eng::Engine next;
        auto* audio = dynamic_cast<eng::RecordingAudio*>(&next.audio().backend());
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->track(), "");
    }
    eng::FileAccess::install(std::move(previous));
}

// When an older engine dies first, the layers below keep reaching the
// facilities of the newest live one, not the dead one's.
TEST(EngineFacilities, FollowTheNewestLiveEngine) {
    auto first = std::make_unique<eng::Engine>();
    auto second = std::make_unique<eng::Engine>();
    eng::ScriptEngineSlot::set(eng::LuaRuntime::create({}));
    first.reset();
    EXPECT_EQ(&eng::SceneContext::current(), &second->stage());
    EXPECT_EQ(&eng::AudioEngine::shared(), &second->audio());
    EXPECT_EQ(eng::ScriptEngineSlot::current(), second->script());
    EXPECT_NE(second->script(), nullptr);
}

// An object that reports its death.
struct Mortal : eng::Object {
    bool* dead;
    explicit Mortal(bool* d) : dead(d) {}
    ~Mortal() override { *dead = true; }
};

// What is still pending in the release pool when the last engine goes has
// no frame end left to wait for and is released then; while another engine
// lives, the pending objects wait for its frames.
TEST(EngineFacilities, TheLastEngineReleasesThePendingObjects) {
    bool firstDead = false, secondDead = false;
    auto outer = std::make_unique<eng::Engine>();
    (new Mortal(&firstDead))->autorelease();
    {
        eng::Engine inner;
        (new Mortal(&secondDead))->autorelease();
    }
    EXPECT_FALSE(firstDead);
    EXPECT_FALSE(secondDead);
    outer.reset();
    EXPECT_TRUE(firstDead);
    EXPECT_TRUE(secondDead);
    EXPECT_EQ(eng::ReleasePool::pendingCount(), 0u);
}

// The renderer handed to the engine is current, draws the stage's frames and
// goes with the engine.
TEST(EngineFacilities, OwnsTheRendererItIsGiven) {
    eng::Engine engine;
    auto renderer = std::make_unique<eng::Renderer>(std::make_unique<eng::RecordingGl>(16, 16));
    eng::Renderer* raw = renderer.get();
    engine.setRenderer(std::move(renderer));
    EXPECT_EQ(eng::Renderer::current(), raw);
    EXPECT_EQ(engine.renderer(), raw);
    EXPECT_NE(engine.stage().renderer(), nullptr);
    EXPECT_EQ(engine.stage().graphics(), raw);
    engine.setRenderer(nullptr);
    EXPECT_EQ(engine.stage().renderer(), nullptr);
    EXPECT_EQ(eng::Renderer::current(), nullptr);
}

// Reaching the engine before one is built is a programming error, shown as
// the assertion box, not a quietly made engine of its own.
TEST(EngineFacilitiesDeathTest, NoEngineIsAnAssertion) {
    ASSERT_EQ(eng::Engine::current(), nullptr);
    auto boxToStderr = [] {
        eng::setBoxSink([](const eng::BoxRecord& box) { std::fprintf(stderr, "BOX %s\n", box.title.c_str()); });
    };
    EXPECT_DEATH((boxToStderr(), eng::engine()), "BOX Assert error");
    EXPECT_DEATH((boxToStderr(), eng::SceneContext::current()), "BOX Assert error");
}

}  // namespace
