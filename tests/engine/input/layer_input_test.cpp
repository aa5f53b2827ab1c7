// Touch-enabled layers on a running stage, driven through the injector.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_entry.h"
#include "engine/loop/clock.h"
#include "engine/scene/scene.h"
#include "engine/stage/app.h"
#include "engine/stage/engine.h"
#include "engine/testing/frame_pump.h"
#include "engine/testing/input_injector.h"

namespace {

// Writes each touch callback to the test's log as a word and a position, such as "began 10,45".
// Only the first touch of a set is noted, and its coordinates are cut to whole numbers.
struct TouchLayer : eng::Layer {
    static TouchLayer* make(std::vector<std::string>& log) {
        auto* l = new TouchLayer(log);
        // The pool gives back the reference from new at its drain, so the layer lives on only if
        // something else, such as a parent node, holds it by then.
        l->autorelease();
        return l;
    }
    explicit TouchLayer(std::vector<std::string>& l) : log(l) {}
    void touchesBegan(std::vector<eng::Touch*>& ts) override { note("began", *ts[0]); }
    void touchesMoved(std::vector<eng::Touch*>& ts) override { note("moved", *ts[0]); }
    void touchesEnded(std::vector<eng::Touch*>& ts) override { note("ended", *ts[0]); }
    void touchesCancelled(std::vector<eng::Touch*>& ts) override { note("cancelled", *ts[0]); }
    void note(const char* what, const eng::Touch& t) {
        log.push_back(std::string(what) + " " + std::to_string(static_cast<int>(t.location.x)) + "," +
                      std::to_string(static_cast<int>(t.location.y)));
    }
    std::vector<std::string>& log;
};

// Gives each test an engine on a manual clock with a scene already running. The view is 200 by 100
// pixels at content scale 2, so the layers work in a space of 100 by 50 points.
class LayerInput : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Engine::Options o;
        o.clock = std::make_unique<eng::ManualClock>();
        engine = std::make_unique<eng::Engine>(std::move(o));
        engine->sharedView().setFrameSize(200, 100);
        engine->stage().setView(&engine->sharedView());
        engine->stage().setContentScale(2);
        scene = eng::Scene::create();
        engine->stage().startScene(scene);
        // One frame, so that the scene is running before a test adds layers; they register on
        // entering a running scene.
        eng::testing::FramePump(*engine).step();
    }
    void TearDown() override {
        // Pooled objects get their release while the engine still exists.
        eng::ReleasePool::drainCurrent();
        engine.reset();
    }
    std::unique_ptr<eng::Engine> engine;
    eng::Scene* scene = nullptr;
};

// Registration follows both the touch flag and the running state: setting the flag on a detached
// layer registers nothing until addChild.
TEST_F(LayerInput, RegistersOnEnterAsStandardAndLeavesOnExit) {
    std::vector<std::string> log;
    TouchLayer* layer = TouchLayer::make(log);
    layer->setTouchEnabled(true);
    eng::TouchRouter& router = engine->stage().inputEntry().touches();
    EXPECT_FALSE(router.isRegistered(layer));  // not running yet
    scene->addChild(layer);
    EXPECT_TRUE(router.isRegistered(layer));
    // 99 is the fallback for a handler that is not found, so 0 is the layer's real priority.
    EXPECT_EQ(router.priorityOf(layer, 99), 0);

    eng::testing::TouchInjector touches(*engine);
    touches.begin(1, 20, 10);  // view pixels, y down, content scale 2
    touches.move(1, 40, 30);
    touches.begin(2, 5, 5);  // a second finger reaches nobody
    touches.end(1, 40, 30);
    // Pixels are halved and y is flipped within 50 points: pixel 20,10 gives x 10 and y 50 - 5 =
    // 45; pixel 40,30 gives 20 and 50 - 15 = 35.
    EXPECT_EQ(log, (std::vector<std::string>{"began 10,45", "moved 20,35", "ended 20,35"}));

    // The touch flag is still on here; leaving the scene is enough to unregister.
    layer->removeFromParent();
    EXPECT_FALSE(router.isRegistered(layer));
    layer->setTouchEnabled(false);
}

// The cancel carries the position of the touch it ends. Afterwards no finger is followed, so the
// late end of finger 3 is refused and finger 4 can begin a new touch.
TEST_F(LayerInput, BackgroundCancelsTheFollowedTouch) {
    std::vector<std::string> log;
    TouchLayer* layer = TouchLayer::make(log);
    layer->setTouchEnabled(true);
    scene->addChild(layer);
    eng::testing::TouchInjector touches(*engine);
    touches.begin(3, 20, 20);
    eng::applicationDidEnterBackground();
    EXPECT_EQ(touches.followedId(), -1);
    eng::applicationWillEnterForeground();
    EXPECT_FALSE(touches.end(3, 20, 20));
    EXPECT_TRUE(touches.begin(4, 0, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"began 10,40", "cancelled 10,40", "began 0,50"}));
}

TEST_F(LayerInput, TeardownDropsHandlersBeforeTheHooks) {
    std::vector<std::string> log;
    TouchLayer* layer = TouchLayer::make(log);
    layer->setTouchEnabled(true);
    scene->addChild(layer);
    eng::TextInputClient client;
    client.registerWith(engine->stage().inputEntry().text());
    // Starting at 99 proves that the hook ran, as only the hook can bring these to 0.
    std::size_t handlersAtHook = 99, clientsAtHook = 99;
    engine->stage().addTeardownHook(eng::Stage::TeardownPoint::AFTER_TOUCH_HANDLERS_DROPPED, [&] {
        handlersAtHook = engine->stage().inputEntry().touches().handlerCount();
        clientsAtHook = engine->stage().inputEntry().text().clientCount();
    });
    engine->stage().end();
    eng::testing::FramePump(*engine).step();
    EXPECT_EQ(handlersAtHook, 0u);
    EXPECT_EQ(clientsAtHook, 0u);
}

// Requests are kept in order with their kind, so an open followed by a close leaves two records
// and a closed keyboard.
TEST_F(LayerInput, KeyboardRequestsAreReadBack) {
    eng::testing::TextInputInjector text(*engine);
    engine->stage().inputEntry().openKeyboard(1);
    engine->stage().inputEntry().closeKeyboard();
    ASSERT_EQ(text.keyboardRequests().size(), 2u);
    EXPECT_TRUE(text.keyboardRequests()[0].open);
    EXPECT_EQ(text.keyboardRequests()[0].kind, 1);
    EXPECT_FALSE(text.keyboardRequests()[1].open);
    EXPECT_FALSE(text.keyboardOpen());
}

// Logs its name before running onBack, so the log shows who was called even when the callback
// changes other layers.
struct KeyLayer : eng::Layer {
    static KeyLayer* make(std::vector<std::string>& log, const char* name) {
        auto* l = new KeyLayer(log, name);
        l->autorelease();
        return l;
    }
    KeyLayer(std::vector<std::string>& l, const char* n) : log(l), name(n) {}
    void onBackKey() override {
        log.push_back(name + " back");
        // Calling an empty std::function throws, and most layers here have no callback set.
        if (onBack) onBack();
    }
    void onMenuKey() override { log.push_back(name + " menu"); }
    std::vector<std::string>& log;
    std::string name;
    std::function<void()> onBack;
};

// Back and menu reach the running keypad-enabled layers in the order they
// entered; a layer that leaves the scene, switches the keypad off or is
// removed by an earlier layer's handler gets nothing.
TEST_F(LayerInput, KeypadKeysReachRunningKeypadLayersInOrder) {
    std::vector<std::string> log;
    eng::InputEntry& input = engine->stage().inputEntry();
    KeyLayer* a = KeyLayer::make(log, "a");
    KeyLayer* b = KeyLayer::make(log, "b");
    KeyLayer* plain = KeyLayer::make(log, "plain");
    a->setKeypadEnabled(true);
    b->setKeypadEnabled(true);
    EXPECT_EQ(input.keypadKey(eng::KeypadKey::BACK), 0);  // not running yet
    scene->addChild(a);
    scene->addChild(b);
    scene->addChild(plain);
    // keypadKey returns how many layers got the key; plain never enabled its keypad and is not
    // counted.
    EXPECT_EQ(input.keypadKey(eng::KeypadKey::BACK), 2);
    EXPECT_EQ(input.keypadKey(eng::KeypadKey::MENU), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"a back", "b back", "a menu", "b menu"}));

    log.clear();
    // a is called first and switches b off during the same key, so b is skipped and the count is
    // 1, not 2.
    a->onBack = [&] { b->setKeypadEnabled(false); };
    EXPECT_EQ(input.keypadKey(eng::KeypadKey::BACK), 1);
    EXPECT_EQ(log, std::vector<std::string>{"a back"});

    log.clear();
    a->onBack = nullptr;
    b->setKeypadEnabled(true);  // while running: registers at once
    scene->removeChild(a, true);
    EXPECT_EQ(input.keypadKey(eng::KeypadKey::BACK), 1);
    EXPECT_EQ(log, std::vector<std::string>{"b back"});
    scene->removeChild(b, true);
    // Drops the pool's references to the removed layers before the last key is sent.
    eng::ReleasePool::drainCurrent();
    EXPECT_EQ(input.keypadKey(eng::KeypadKey::MENU), 0);
}

}  // namespace

namespace {

// Whole seconds since the stage was made, on the monotonic clock.
TEST(StageRunTime, CountsWholeSecondsFromStart) {
    auto clock = std::make_unique<eng::ManualClock>();
    clock->advance(100.5);
    // The engine takes ownership of the clock below; this plain pointer lets the test go on
    // advancing it.
    eng::ManualClock* c = clock.get();
    eng::Engine::Options o;
    o.clock = std::move(clock);
    eng::Engine engine(std::move(o));
    EXPECT_EQ(engine.stage().startSeconds(), 100);
    struct Case {
        double advance;
        int total;
    };
    // The total is the clock's whole seconds minus the starting 100, not the elapsed time cut
    // down. After two steps of 0.25 the clock reads 101.0 and the total is 1, though only half a
    // second has passed; at 159.5 it is 59.
    for (const Case& k : {Case{0.25, 0}, Case{0.25, 1}, Case{0.5, 1}, Case{58.0, 59}}) {
        c->advance(k.advance);
        EXPECT_EQ(engine.stage().getTotalRunTime(), k.total) << c->monotonic();
    }
}

}  // namespace
