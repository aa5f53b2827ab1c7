// Touch sequences on a list: taps and long presses on the buttons of items,
// flings with inertia, the rubber band and its pull texts, the spring back,
// long touches, item dragging and page swipes; at two frame rates and at
// root scales 1 and 1.6875.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/ui/windows/ui_list_fixture.h"
#include "ui/widgets/ui_button.h"

namespace {

using uitest::ListWindow;

struct Rig {
    double dt;
    float scale;
};

class ListTouch : public ::testing::TestWithParam<Rig> {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.start());
        // The window hangs under a scaled root, as the game's UI root is.
        w.window->setScale(GetParam().scale);
        list = w.list(UI_LIST_IN_COLUMNS, eng::Rect(0, 0, 120, 60), 0, MENU_ITEM_DOCK_LEFT);
        menu = list->GetUIMenu();
        file = w.item(120, 20);
        for (int i = 0; i < 30; ++i) tags.push_back(list->AddListItemWithUIFile(file, -1));
        ASSERT_TRUE(list->RegisterTouch());
        w.frame(dt());
        // After the first frame, which initialises the items' widgets.
        for (int t : tags) {
            CUINode* b = list->GetItemByTag(t)->GetUINodeByName("root");
            b->SetScriptFunction("Activate", "Tap = " + std::to_string(t));
            b->SetScriptFunction("Unselect", "Unsel = 1");
        }
        w.take();
    }
    double dt() const { return GetParam().dt; }
    float k() const { return GetParam().scale; }
    // GL points of a place in the list's own space.
    eng::Point at(float x, float y) const { return list->convertToWorldSpace(eng::Point(x, y)); }
    void begin(float x, float y) {
        const eng::Point p = at(x, y);
        ASSERT_TRUE(w.begin(p.x, p.y));
    }
    // Moves by (dx, dy) GL points from the last place.
    void moveBy(float dx, float dy) {
        m_x += dx;
        m_y += dy;
        w.move(m_x, m_y);
    }
    void start(float x, float y) {
        begin(x, y);
        const eng::Point p = at(x, y);
        m_x = p.x;
        m_y = p.y;
    }
    void end() { w.end(m_x, m_y); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w.frame(dt());
    }
    float y() const { return menu->GetMenuPos().y; }

    ListWindow w;
    CUIList* list = nullptr;
    CUIMenu* menu = nullptr;
    std::string file;
    std::vector<int> tags;
    float m_x = 0, m_y = 0;
};

TEST_P(ListTouch, TapsActivateOnlyWithoutAMovePastTheDeadZone) {
    const std::string tap = "Tap = " + std::to_string(tags[0]);
    start(10, 50);  // the first item: list y 40 to 60
    EXPECT_EQ(menu->touchedWidgetTag(), list->GetItemByTag(tags[0])->GetUINodeByName("root")->tag());
    moveBy(5, 0);  // inside the dead zone: nothing
    end();
    EXPECT_EQ(w.take(), (std::vector<std::string>{"Unsel = 1", tap}));
    EXPECT_FLOAT_EQ(y(), 60);

    // Out past the dead zone and back: the tap is lost at the first move.
    start(10, 50);
    moveBy(12, 0);
    moveBy(-12, 0);
    end();
    EXPECT_EQ(w.take(), std::vector<std::string>{"Unsel = 1"});

    // 40 GL points are past the 30 of the tolerance in the list's space only
    // at root scale 1: there the move unselects; scaled, the release does.
    start(10, 50);
    moveBy(40, 0);
    const std::vector<std::string> atMove = w.take();
    end();
    const std::vector<std::string> atEnd = w.take();
    if (40 / k() > 30) {
        EXPECT_EQ(atMove, std::vector<std::string>{"Unsel = 1"});
        EXPECT_TRUE(atEnd.empty());
    } else {
        EXPECT_TRUE(atMove.empty());
        EXPECT_EQ(atEnd, std::vector<std::string>{"Unsel = 1"});
    }
}

TEST_P(ListTouch, ALongPressOnAButtonIsNoTapAtRelease) {
    CUINode* b = list->GetItemByTag(tags[1])->GetUINodeByName("root");
    b->SetScriptFunction("LongPress", "Long = 1");
    start(10, 30);  // the second item
    frames(static_cast<int>(std::ceil(0.4 / dt())) + 1);
    end();
    const std::vector<std::string> texts = w.take();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Long = 1"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Tap = " + std::to_string(tags[1])), texts.end());
}

TEST_P(ListTouch, AFlingCoastsFromTheTopSpeedAndStopsExactlyAtTheBound) {
    list->SetScriptFunction("MoveEnd", "MoveEnd = 1");
    list->SetScriptFunction("EndDrag", "EndDrag = 1");
    start(60, 30);
    moveBy(0, 10);  // decides the vertical scroll
    moveBy(0, 50);  // one step of 50: the fling starts at 35
    // Resting on its bottom bound, the first step is damped; then the menu
    // follows the finger's GL points, whatever the root scale.
    EXPECT_FLOAT_EQ(y(), 60 + 3.5f + 50);
    EXPECT_FLOAT_EQ(menu->moveSpeed(), 35);
    end();
    EXPECT_TRUE(menu->isInertiaMoving());
    float speed = 35, at = y();
    for (int i = 0; i < 5; ++i) {
        frames(1);
        speed -= static_cast<float>(dt()) * 5;
        at += std::floor(speed + 0.5f);
        EXPECT_FLOAT_EQ(y(), at) << i;
        EXPECT_NEAR(menu->moveSpeed(), speed, 1e-4);
    }
    // 30 items of 20 in a view of 60: the top bound is 600.
    for (int i = 0; i < 200 && menu->isInertiaMoving(); ++i) frames(1);
    EXPECT_FLOAT_EQ(y(), 600);
    std::vector<std::string> texts = w.take();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "MoveEnd = 1"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "EndDrag = 1"), 1);

    // A fixed move speed replaces the step's.
    list->SetListMoveSpeed(7);
    start(60, 30);
    moveBy(0, -10);
    moveBy(0, -50);
    EXPECT_FLOAT_EQ(menu->moveSpeed(), 7);
    end();
}

TEST_P(ListTouch, PullingPastTheStartDampsRunsEachPullTextOnceAndSpringsBack) {
    for (int t : tags) list->GetItemByTag(t)->GetUINodeByName("root")->SetScriptFunction("Unselect", "");
    list->SetScriptFunction("DownDragIndicating", "DownInd = 1");
    list->SetScriptFunction("DownDragFresh", "DownFresh = 1");
    list->SetScriptFunction("MoveEnd", "MoveEnd = 1");
    start(60, 30);
    moveBy(0, -12);  // at the bottom bound already: 4.2 below
    EXPECT_NEAR(y(), 60 - 4.2f, 1e-4);
    moveBy(0, -12);  // 8.4 below: indicating
    EXPECT_EQ(w.take(), std::vector<std::string>{"DownInd = 1"});
    moveBy(0, -12);  // 12.6: fresh
    moveBy(0, -12);  // 16.8: nothing more in this drag
    EXPECT_EQ(w.take(), std::vector<std::string>{"DownFresh = 1"});
    end();
    // The spring: 2000 points a second, stopping exactly at the bound.
    for (int i = 0; i < 100 && menu->isInertiaMoving(); ++i) frames(1);
    EXPECT_FLOAT_EQ(y(), 60);
    EXPECT_EQ(w.take(), std::vector<std::string>{"MoveEnd = 1"});
    // A new drag runs them again.
    start(60, 30);
    for (int i = 0; i < 4; ++i) moveBy(0, -12);
    EXPECT_EQ(w.take(), (std::vector<std::string>{"DownInd = 1", "DownFresh = 1"}));
    end();
}

TEST_P(ListTouch, ALongTouchIgnoresMovesAndEndsWithoutInertia) {
    list->SetScriptFunction("LongTouchBegin", "LTB = 1");
    list->SetScriptFunction("LongTouchEnd", "LTE = 1");
    list->SetScriptFunction("EndDrag", "EndDrag = 1");
    start(10, 50);
    frames(static_cast<int>(std::ceil(0.5 / dt())) + 1);
    EXPECT_EQ(w.take(), std::vector<std::string>{"LTB = 1"});
    moveBy(0, 40);
    EXPECT_FLOAT_EQ(y(), 60);
    end();
    EXPECT_EQ(w.take(), (std::vector<std::string>{"Unsel = 1", "LTE = 1"}));
    EXPECT_FALSE(menu->isInertiaMoving());
}

TEST_P(ListTouch, ASteepFirstMoveLiftsTheItemAndAFlatOneScrolls) {
    list->SetScriptFunction("DragBegin", "DragBegin = 1");
    list->SetScriptFunction("DragEnd", "DragEnd = 1");
    CUIInterface* item = list->GetItemByTag(tags[1]);
    const eng::Point home = item->position();
    start(10, 30);
    moveBy(2, -15);  // steep
    EXPECT_EQ(w.take(), std::vector<std::string>{"DragBegin = 1"});
    EXPECT_TRUE(item->isTopEnabled());
    EXPECT_EQ(menu->topDrawItems().count(), 1u);
    EXPECT_FLOAT_EQ(y(), 60);  // no scroll
    // The finger holds the item's centre.
    const eng::Point finger = menu->convertToNodeSpace(eng::Point(m_x, m_y));
    EXPECT_NEAR(item->position().x, finger.x - 60, 1e-3);
    EXPECT_NEAR(item->position().y, finger.y - 10, 1e-3);
    w.frame(dt());  // drawn by the top pass, not the list's
    end();
    EXPECT_EQ(w.take(), (std::vector<std::string>{"Unsel = 1", "DragEnd = 1"}));
    EXPECT_FALSE(item->isTopEnabled());
    EXPECT_EQ(item->position(), home);

    // Flat: lifted and put back at once, and the list scrolls.
    start(10, 30);
    moveBy(15, 2);
    EXPECT_EQ(w.take(), (std::vector<std::string>{"DragBegin = 1", "DragEnd = 1"}));
    EXPECT_FALSE(item->isTopEnabled());
    EXPECT_FLOAT_EQ(y(), 60 + 2 * 0.35f);  // damped at the bound
    end();
    w.take();

    // Cancelled: the item goes home in 0.1 s without the drag-end text.
    for (int i = 0; i < 100 && menu->isInertiaMoving(); ++i) frames(1);
    const eng::Point rest = item->position();
    start(10, 30 - (y() - 60));
    moveBy(0, -15);
    w.cancel(m_x, m_y);
    EXPECT_EQ(w.take(), (std::vector<std::string>{"DragBegin = 1", "Unsel = 1"}));
    EXPECT_TRUE(item->isTopEnabled());
    frames(static_cast<int>(std::ceil(0.1 / dt())) + 2);
    EXPECT_FALSE(item->isTopEnabled());
    EXPECT_EQ(item->position(), rest);
    EXPECT_TRUE(w.take().empty());
}

INSTANTIATE_TEST_SUITE_P(RatesAndScales, ListTouch,
                         ::testing::Values(Rig{1.0 / 38, 1.0f}, Rig{1.0 / 60, 1.0f}, Rig{1.0 / 38, 1.6875f},
                                           Rig{1.0 / 60, 1.6875f}),
                         [](const ::testing::TestParamInfo<Rig>& i) {
                             return std::string(i.param.dt < 0.02 ? "Fps60" : "Fps38") +
                                    (i.param.scale == 1.0f ? "Scale1" : "Scale1_6875");
                         });

}  // namespace
