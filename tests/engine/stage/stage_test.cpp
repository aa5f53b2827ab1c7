#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/main_queue.h"
#include "engine/loop/frame_renderer.h"
#include "engine/scene/scene.h"
#include "engine/stage/app.h"
#include "engine/stage/engine.h"
#include "engine/testing/frame_pump.h"

namespace {

using Log = std::vector<std::string>;

eng::Engine::Options manualOptions() {
    eng::Engine::Options o;
    o.clock = std::make_unique<eng::ManualClock>();
    return o;
}

struct RecordingRenderer : eng::FrameRenderer {
    Log* log;
    explicit RecordingRenderer(Log* l) : log(l) {}
    void beginFrame() override { log->push_back("begin"); }
    void pushMatrix() override { log->push_back("push"); }
    void popMatrix() override { log->push_back("pop"); }
    void swapBuffers() override { log->push_back("swap"); }
    void restoreContext() override { log->push_back("restore"); }
    void setDefaultValues() override { log->push_back("defaults"); }
    void invalidateStateCache() override { log->push_back("invalidate"); }
};

struct DrawProbe : eng::Node {
    Log* log;
    std::string name;
    DrawProbe(Log* l, std::string n) : log(l), name(std::move(n)) {}
    void draw() override { log->push_back("draw " + name); }
    void onEnter() override {
        eng::Node::onEnter();
        log->push_back("enter " + name);
    }
    void onExit() override {
        log->push_back("exit " + name);
        eng::Node::onExit();
    }
};

struct StageTest : ::testing::Test {
    Log log;  // before the engine: probes still log while it shuts down
    eng::Engine engine{manualOptions()};
    eng::testing::FramePump pump{engine};
    eng::ReleasePoolScope pool;  // what a test autoreleases dies with it
    eng::Stage& stage = engine.stage();
};

// A frame runs queue drain, updates, scene change, visit and swap in that
// order, and children below z 0 are drawn before their parent.
TEST_F(StageTest, FrameStepsInOrder) {
    RecordingRenderer r(&log);
    stage.setRenderer(&r);
    auto* scene = new DrawProbe(&log, "scene");
    scene->addChild(new DrawProbe(&log, "back"), -1);
    scene->addChild(new DrawProbe(&log, "front"), 1);
    scene->childAt(0)->release();
    scene->childAt(1)->release();
    auto holder = eng::Ref<eng::Node>::adopt(scene);
    auto sceneObj = eng::Ref<eng::Scene>::adopt(new eng::Scene());
    sceneObj->addChild(scene);
    eng::MainQueue::shared().post([&] { log.push_back("queued"); });
    stage.scheduler().scheduleUpdate(sceneObj.get(), 0, false, [&](float) { log.push_back("update"); });
    stage.startScene(sceneObj.get());
    pump.step();
    EXPECT_EQ(log, (Log{"queued",     "update", "begin", "enter back", "enter front", "enter scene", "push",
                        "push",       "push",   "push",  "draw back",  "pop",         "draw scene",  "push",
                        "draw front", "pop",    "pop",   "pop",        "pop",         "swap"}));
    EXPECT_EQ(stage.drawnFrames(), 1u);
    stage.setRenderer(nullptr);
}

// While the loop is stopped nothing is updated or drawn, but the queue and
// the release pool still drain; restarting does not hand the stopped time to
// the next frame.
TEST_F(StageTest, StoppedLoopOnlyDrains) {
    auto scene = eng::Ref<eng::Scene>::adopt(new eng::Scene());
    float lastDt = -1;
    int updates = 0;
    stage.scheduler().scheduleUpdate(scene.get(), 0, false, [&](float dt) {
        ++updates;
        lastDt = dt;
    });
    stage.startScene(scene.get());
    pump.step(0.1);
    stage.stopLoop();
    int drained = 0;
    eng::MainQueue::shared().post([&] { ++drained; });
    eng::Node::create();  // autoreleased; must be released by the stopped frame
    pump.run(3, 1.0);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(drained, 1);
    EXPECT_EQ(eng::ReleasePool::pendingCount(), 0u);
    EXPECT_EQ(stage.drawnFrames(), 1u);
    stage.startLoop();
    pump.step(0.05);
    EXPECT_EQ(updates, 2);
    EXPECT_NEAR(lastDt, 0.05f, 1e-6);
}

// replaceScene applies at the next frame: the old scene exits and is cleaned
// up (its schedules end), the new one enters.
TEST_F(StageTest, ReplaceSceneAtNextFrame) {
    auto first = eng::Ref<eng::Scene>::adopt(new eng::Scene());
    auto second = eng::Ref<eng::Scene>::adopt(new eng::Scene());
    auto* a = new DrawProbe(&log, "a");
    auto* b = new DrawProbe(&log, "b");
    first->addChild(a);
    second->addChild(b);
    a->release();
    b->release();
    int ticks = 0;
    a->schedule("tick", [&](float) { ++ticks; });
    stage.startScene(first.get());
    pump.step();
    pump.step();
    EXPECT_EQ(ticks, 1);  // paused until the scene entered
    stage.replaceScene(second.get());
    EXPECT_EQ(stage.runningScene(), first.get());
    pump.step();
    EXPECT_EQ(stage.runningScene(), second.get());
    EXPECT_EQ(log, (Log{"enter a", "draw a", "draw a", "exit a", "enter b", "draw b"}));
    EXPECT_FALSE(engine.stage().scheduler().isScheduled(a, "tick"));
}

// end() tears down at the next frame: the scene exits, the three hook points
// run in order, the user defaults are written, the GL cache is invalidated and
// the view ends last; later frames do nothing.
TEST_F(StageTest, EndTearsDownAtNextFrameInOrder) {
    RecordingRenderer r(&log);
    stage.setRenderer(&r);
    engine.sharedView().setEndHandler([&] { log.push_back("view end"); });
    stage.setView(&engine.sharedView());
    auto scene = eng::Ref<eng::Scene>::adopt(new eng::Scene());
    auto* probe = new DrawProbe(&log, "p");
    scene->addChild(probe);
    probe->release();
    stage.startScene(scene.get());
    pump.step();
    log.clear();
    using P = eng::Stage::TeardownPoint;
    stage.addTeardownHook(P::BEFORE_VIEW_ENDS, [&] { log.push_back("before view"); });
    stage.addTeardownHook(P::AFTER_TOUCH_HANDLERS_DROPPED, [&] { log.push_back("after touch"); });
    stage.addTeardownHook(P::AFTER_CONFIGURATION_PURGED, [&] { log.push_back("after config"); });
    stage.addPurgeCachesHook([&] { log.push_back("purge a"); });
    stage.addPurgeCachesHook([&] { log.push_back("purge b"); });
    stage.purgeCachedData();
    EXPECT_EQ(log, (Log{"purge a", "purge b"})) << "a purge on demand runs every cache hook in order";
    log.clear();
    stage.end();
    EXPECT_TRUE(log.empty());
    pump.step();
    EXPECT_EQ(log, (Log{"exit p", "after touch", "purge a", "purge b", "after config", "before view", "invalidate",
                        "view end"}));
    EXPECT_TRUE(stage.ended());
    EXPECT_FALSE(stage.hasView());
    EXPECT_EQ(stage.runningScene(), nullptr);
    log.clear();
    pump.run(2);
    EXPECT_TRUE(log.empty());
    stage.setRenderer(nullptr);
}

struct CountingApp : eng::App {
    int launches = 0;
    bool launch() override {
        ++launches;
        return true;
    }
    void enterBackground() override {}
    void enterForeground() override {}
};

// The first surface launches the application; a later one (context loss)
// restores the graphics and posts the foreground notice, and does not launch
// or build a second application.
TEST_F(StageTest, SecondSurfaceRestoresWithoutRelaunch) {
    RecordingRenderer r(&log);
    int made = 0;
    std::unique_ptr<CountingApp> app;
    auto factory = [&]() -> eng::App* {
        ++made;
        app.reset(new CountingApp());
        return app.get();
    };
    int notices = 0;
    engine.notices().addObserver(this, eng::NOTICE_COME_TO_FOREGROUND, [&](eng::Object* o) {
        EXPECT_EQ(o, nullptr);
        ++notices;
        log.push_back("notice");
    });
    eng::surfaceCreated(800, 480, factory);
    ASSERT_EQ(made, 1);
    EXPECT_EQ(app->launches, 1);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(engine.sharedView().frameSize(), eng::Size(800, 480));
    stage.setView(&engine.sharedView());  // what the launch does
    stage.setRenderer(&r);
    eng::surfaceCreated(1024, 768, factory);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(app->launches, 1);
    EXPECT_EQ(log, (Log{"restore", "notice", "defaults"}));
    EXPECT_EQ(engine.sharedView().frameSize(), eng::Size(800, 480));
    stage.setRenderer(nullptr);
    engine.notices().removeAllObservers(this);
}

}  // namespace

namespace {

// engine() answers the newest live engine, also when engines end out of
// order, and never a destroyed one.
TEST(Engine, CurrentIsTheNewestLiveEngine) {
    auto a = std::make_unique<eng::Engine>();
    auto b = std::make_unique<eng::Engine>();
    EXPECT_EQ(&eng::engine(), b.get());
    eng::Engine* aPtr = a.get();
    a.reset();
    EXPECT_EQ(&eng::engine(), b.get());
    auto c = std::make_unique<eng::Engine>();
    EXPECT_EQ(&eng::engine(), c.get());
    c.reset();
    EXPECT_EQ(&eng::engine(), b.get());
    b.reset();
    EXPECT_NE(eng::Engine::current(), aPtr);
}

}  // namespace
