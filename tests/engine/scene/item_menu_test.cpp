// The menu's touch handling through the production input path.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/loop/clock.h"
#include "engine/scene/item_menu.h"
#include "engine/scene/scene.h"
#include "engine/script/lua_api.h"
#include "engine/script/lua_runtime.h"
#include "engine/stage/engine.h"
#include "engine/testing/captures.h"
#include "engine/testing/frame_pump.h"
#include "engine/testing/input_injector.h"

namespace {

// An item that logs the hooks the widget layer fills.
struct LoggingItem : eng::ImageItem {
    // The callback keeps its own copy of the name but writes to the log by reference, so the log
    // has to outlive the item. The item comes back autoreleased; attaching it to a parent keeps
    // it.
    static LoggingItem* make(const std::string& name, std::vector<std::string>& log, float x) {
        auto* item = new LoggingItem(name, log);
        eng::Node* image = eng::Node::create();
        image->setContentSize(eng::Size(40, 40));
        item->init(image, nullptr, nullptr, [&log, name](eng::ImageItem*) { log.push_back(name + ":callback"); });
        item->setPosition(x, 50);
        item->autorelease();
        return item;
    }
    LoggingItem(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
    void selected() override {
        note("selected");
        ImageItem::selected();
    }
    void unselected() override {
        note("unselected");
        ImageItem::unselected();
    }
    // The note precedes the base call because the base runs the callback; the other way round,
    // "callback" would be logged first.
    void activate() override {
        note("activate");
        ImageItem::activate();
    }
    // These four hooks stop at the note and skip the base, so a long-press text is not executed in
    // these tests.
    void startPressSim() override { note("startPress"); }
    void endPressSim() override { note("endPress"); }
    void callUnselectedScriptOnEnd() override { note("unselectedScript"); }
    void longPressed() override { note("longPressed"); }
    void note(const char* what) { log.push_back(name + ":" + what); }
    std::string name;
    std::vector<std::string>& log;
};

class Menu : public ::testing::Test {
public:
    using Log = std::vector<std::string>;
    void SetUp() override {
        eng::Engine::Options o;
        o.clock = std::make_unique<eng::ManualClock>();
        engine = std::make_unique<eng::Engine>(std::move(o));
        engine->sharedView().setFrameSize(200, 100);
        engine->stage().setView(&engine->sharedView());
        scene = eng::Scene::create();
        engine->stage().startScene(scene);
        // The scene enters in this frame, so the menu added below is registered for touches
        // without a further step.
        pump().step();
        menu = eng::ItemMenu::create();
        a = LoggingItem::make("a", log, 50);   // covers x 30..70, y 30..70 (GL)
        b = LoggingItem::make("b", log, 150);  // covers x 130..170
        menu->addChild(a);
        menu->addChild(b);
        scene->addChild(menu);
    }
    // Resetting the engine here matters: log is declared after engine, so the destructor would
    // destroy it first, while items still refer to it.
    void TearDown() override {
        eng::ReleasePool::drainCurrent();
        engine.reset();
    }
    eng::testing::FramePump pump() { return eng::testing::FramePump(*engine); }
    // View pixels are y down over a 100 pixel high frame.
    bool begin(float x, float y) { return touches().begin(1, x, 100 - y); }
    // All three helpers use touch id 1, so begin, move and end form one gesture. A GL y of 90
    // becomes view y 10.
    void move(float x, float y) { touches().move(1, x, 100 - y); }
    void end(float x, float y) { touches().end(1, x, 100 - y); }
    eng::testing::TouchInjector touches() { return eng::testing::TouchInjector(*engine); }

    std::unique_ptr<eng::Engine> engine;
    eng::Scene* scene = nullptr;
    eng::ItemMenu* menu = nullptr;
    LoggingItem* a = nullptr;
    LoggingItem* b = nullptr;
    Log log;
};

TEST_F(Menu, RegistersAsASwallowingTargetedHandlerAtMinus128) {
    eng::TouchRouter& router = engine->stage().inputEntry().touches();
    EXPECT_TRUE(router.isRegistered(menu));
    EXPECT_EQ(router.priorityOf(menu), -128);
    menu->setHandlerPriority(-7);
    EXPECT_EQ(router.priorityOf(menu), -7);
    // A layer below it never sees a touch the menu claims.
    struct Below : eng::Layer {
        void touchesBegan(std::vector<eng::Touch*>&) override { ++seen; }
        int seen = 0;
    };
    auto below = eng::Ref<Below>::adopt(new Below());
    below->setTouchEnabled(true);
    scene->addChild(below.get());
    begin(50, 50);
    end(50, 50);
    EXPECT_EQ(below->seen, 0);
    begin(100, 50);  // between the items: not claimed, passed on
    EXPECT_EQ(below->seen, 1);
}

TEST_F(Menu, TapSlideOffAndLongPress) {
    // Each row plays one gesture on the shared menu and lists the complete hook log in order. The
    // gesture receives the fixture as an argument because the table's lambdas capture nothing.
    struct Case {
        const char* name;
        bool longText;
        std::function<void(Menu&)> gesture;
        Log expected;
    };
    // Releasing and sliding off both log endPress, unselected and unselectedScript. Activation
    // follows only a release over an item when no long press has fired.
    const Case cases[] = {
        {"tap",
         false,
         [](Menu& m) {
             m.begin(50, 50);
             m.end(50, 50);
         },
         {"a:startPress", "a:selected", "a:endPress", "a:unselected", "a:unselectedScript", "a:activate",
          "a:callback"}},
        {"slide onto another item",
         false,
         [](Menu& m) {
             m.begin(50, 50);
             // Sliding onto b selects it without a startPress, yet the release activates it: the
             // item under the finger at the end counts, not the one first touched.
             m.move(150, 50);
             m.end(150, 50);
         },
         {"a:startPress", "a:selected", "a:endPress", "a:unselected", "a:unselectedScript", "b:selected", "b:endPress",
          "b:unselected", "b:unselectedScript", "b:activate", "b:callback"}},
        {"slide off everything, release there",
         false,
         [](Menu& m) {
             m.begin(50, 50);
             m.move(100, 90);
             m.end(100, 90);
         },
         {"a:startPress", "a:selected", "a:endPress", "a:unselected", "a:unselectedScript"}},
        {"release after the long press does not activate",
         true,
         [](Menu& m) {
             m.begin(50, 50);
             // Fourteen frames are enough for the long press to fire; the five in the next row are
             // not.
             m.pump().run(14);
             m.end(50, 50);
         },
         {"a:startPress", "a:selected", "a:longPressed", "a:endPress", "a:unselected", "a:unselectedScript"}},
        {"release before the long press activates",
         true,
         [](Menu& m) {
             m.begin(50, 50);
             m.pump().run(5);
             m.end(50, 50);
             // Runs well past the firing time, to show that the release dropped the delayed call.
             m.pump().run(20);
         },
         {"a:startPress", "a:selected", "a:endPress", "a:unselected", "a:unselectedScript", "a:activate",
          "a:callback"}},
        {"sliding off disarms the long press",
         true,
         [](Menu& m) {
             m.begin(50, 50);
             m.move(100, 90);
             m.pump().run(20);
             m.end(100, 90);
         },
         {"a:startPress", "a:selected", "a:endPress", "a:unselected", "a:unselectedScript"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a->setLongPressText(c.longText ? "LongPress()" : "");
        log.clear();
        c.gesture(*this);
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(menu->state(), eng::ItemMenu::State::WAITING);
        // The menu is its own delay delegate. A call left pending could arrive while it is
        // WAITING, where handleDelayedFunction raises an assertion box.
        EXPECT_FALSE(engine->stage().getDelayTimeManager()->has(menu));
    }
}

TEST_F(Menu, ClaimsNothingWhenAnAncestorIsHiddenOrTheItemIsOff) {
    struct Case {
        const char* name;
        std::function<void(Menu&)> setUp;
        bool claimed;
    };
    // Attached in the second row, after which the menu stays below it. Its visibility has to be
    // restored after each row, or the later ones would pass for the wrong reason.
    eng::Node* holder = eng::Node::create();
    const Case cases[] = {
        {"shown", [](Menu&) {}, true},
        {"invisible parent",
         [holder](Menu& m) {
             m.menu->removeFromParent(false);
             m.scene->addChild(holder);
             holder->addChild(m.menu);
             holder->setVisible(false);
         },
         false},
        {"menu disabled", [](Menu& m) { m.menu->setEnabled(false); }, false},
        {"item disabled", [](Menu& m) { m.a->setEnabled(false); }, false},
        {"item hidden", [](Menu& m) { m.a->setVisible(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp(*this);
        log.clear();
        begin(50, 50);
        EXPECT_EQ(menu->state() == eng::ItemMenu::State::TRACKING, c.claimed);
        // Sent in the unclaimed rows too, so that touch 1 is over before the next row begins it
        // again.
        end(50, 50);
        holder->setVisible(true);
        menu->setEnabled(true);
        a->setEnabled(true);
        a->setVisible(true);
    }
}

TEST_F(Menu, WrongStateCallsShowTheAssertionBoxAndGoOn) {
    eng::testing::BoxCapture boxes;
    eng::Touch t;
    // Calling the menu directly bypasses the router, which is how it gets a move, end or cancel
    // while WAITING.
    menu->touchMoved(t);
    menu->touchEnded(t);
    menu->touchCancelled(t);
    menu->handleDelayedFunction();
    std::vector<std::string> texts;
    for (const eng::BoxRecord& r : boxes.boxes()) {
        EXPECT_EQ(r.title, "Assert error");
        // Drops what stands before the marker and compares the rest, line number included, as
        // fixed text. Without the marker, substr would throw and fail the test.
        texts.push_back(r.text.substr(r.text.find(" function:")));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{" function:ccTouchMoved line:329", " function:ccTouchEnded line:278",
                                               " function:ccTouchCancelled line:306",
                                               " function:handleDelayedFunction line:768"}));
    EXPECT_TRUE(log.empty());
}

TEST_F(Menu, ScriptTextsRunAndExitForgetsTheTrackedItem) {
    eng::ScriptEngineSlot::set(eng::LuaRuntime::create({}));
    eng::testing::BoxCapture boxes;
    // The scripts fail on purpose: each error opens a box whose text proves that this script ran.
    menu->setScriptFun_TouchBegin("error('at begin')");
    menu->setScriptFun_TouchMove(nullptr);  // keeps the empty text
    menu->setScriptFun_TouchEnd("error('at end')");
    begin(50, 50);
    move(52, 50);
    EXPECT_EQ(menu->lastTouchPos(), eng::Point(50, 50));  // no move text: not updated
    end(55, 50);
    EXPECT_EQ(menu->lastTouchPos(), eng::Point(55, 50));
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_NE(boxes.boxes()[0].text.find("at begin"), std::string::npos);
    EXPECT_NE(boxes.boxes()[1].text.find("at end"), std::string::npos);

    a->setLongPressText("x");
    begin(50, 50);
    // Removes what begin logged, so only the effects of leaving the scene remain.
    log.clear();
    menu->removeFromParent();
    // Unlike sliding off, leaving the scene runs no unselectedScript.
    EXPECT_EQ(log, (Log{"a:endPress", "a:unselected"}));
    EXPECT_EQ(menu->state(), eng::ItemMenu::State::WAITING);
    // The manager is given a plain pointer, so a pending call would still target the removed menu.
    EXPECT_FALSE(engine->stage().getDelayTimeManager()->has(menu));
}

}  // namespace

namespace {

// An activated item calls its callback, then the numeric handler with its
// tag, then its activate text; a disabled one does none of them, and a
// reference to no function is reported like a failed text.
TEST_F(Menu, ActivateRunsCallbackHandlerAndText) {
    eng::ScriptEngineSlot::set(eng::LuaRuntime::create({}));
    eng::LuaRuntime* lua = engine->script();
    ASSERT_NE(lua, nullptr);
    ASSERT_EQ(lua->runString("calls = {} function onTap(tag) calls[#calls + 1] = 'tap ' .. tag end"), 0);
    lua_State* L = lua->state();
    lua_getglobal(L, "onTap");
    // luaL_ref pops the function and stores it in the registry; the number stays valid until the
    // luaL_unref at the end.
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    eng::ImageItem* plain =
        eng::ImageItem::create(nullptr, nullptr, nullptr, [this](eng::ImageItem*) { log.push_back("callback"); });
    plain->setTag(7);
    plain->registerScriptTapHandler(ref);
    plain->setScriptFunction("calls[#calls + 1] = 'text'");
    plain->activate();
    // Checked inside Lua, where calls lives; a failed assert makes runString return non-zero. Tag
    // 7 gives 'tap 7', ahead of the text.
    ASSERT_EQ(lua->runString("assert(#calls == 2 and calls[1] == 'tap 7' and calls[2] == 'text')"), 0);
    EXPECT_EQ(log, (Log{"callback"}));
    plain->setEnabled(false);
    plain->activate();
    ASSERT_EQ(lua->runString("assert(#calls == 2)"), 0);
    EXPECT_EQ(log.size(), 1u);
    // Created this late so that it counts only the box of the bad handler call.
    eng::testing::BoxCapture boxes;
    EXPECT_NE(lua->callHandler(ref + 1000, 1), 0);
    EXPECT_EQ(boxes.count(), 1u);
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

}  // namespace
