// The list menu's layout, bounds, removal and drawing, and the list widget
// around it.
#include <gtest/gtest.h>

#include <map>

#include "engine/base/diagnostics.h"
#include "engine/testing/captures.h"
#include "tests/ui/windows/ui_list_fixture.h"
#include "ui/label_nodes/side_bar.h"
#include "ui/layout/ui_data_cache.h"

namespace {

using uitest::ListWindow;

// A node that counts the visits it gets.
class Counter : public eng::Node {
public:
    explicit Counter(int& n) : m_n(n) { autorelease(); }
    // The count alone is kept and nothing is drawn. An item the menu skips never visits its
    // children, so its counter stays at 0.
    void visit() override { ++m_n; }

private:
    // A reference to the caller's counter, which has to outlive the node.
    int& m_n;
};

class ListTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on a stage that did
    // not start.
    void SetUp() override { ASSERT_TRUE(w.start()); }
    ListWindow w;
};

TEST_F(ListTest, PlacementFollowsTheListTypeAndTheDock) {
    struct Row {
        int type, dock;
        float viewW, dist, itemW, itemH;
        std::vector<eng::Point> want;
        float length;
    } rows[] = {
        // The first item of a centred column: T(99.5) = 100.
        {UI_LIST_IN_COLUMNS, MENU_ITEM_DOCK_CENTER, 300, 10, 101, 100, {{100, -100}, {100, -210}}, 220},
        {UI_LIST_IN_COLUMNS, MENU_ITEM_DOCK_LEFT, 300, 10, 101, 100, {{0, -100}, {0, -210}}, 220},
        {UI_LIST_IN_COLUMNS, MENU_ITEM_DOCK_RIGHT, 300, 10, 101, 100, {{199, -100}, {199, -210}}, 220},
        {UI_LIST_IN_ROWS, MENU_ITEM_DOCK_LEFT, 200, 5, 50, 30, {{0, -30}, {55, -30}}, 110},
        // Docked right, the cursor less the item's height.
        {UI_LIST_IN_ROWS, MENU_ITEM_DOCK_RIGHT, 200, 5, 50, 30, {{-30, -30}, {25, -30}}, 110},
        {UI_LIST_IN_ROWS, MENU_ITEM_DOCK_CENTER, 200, 5, 50, 30, {{25, -30}, {80, -30}}, 110},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "type " << r.type << " dock " << r.dock);
        CUIList* l = w.list(r.type, eng::Rect(0, 0, r.viewW, 100), r.dist, r.dock);
        const std::string file = w.item(r.itemW, r.itemH);
        for (std::size_t i = 0; i < r.want.size(); ++i) {
            const int tag = l->AddListItemWithUIFile(file, -1);
            // A failed load gives -1 instead of a tag, and the lookup on the next line is
            // dereferenced without a check.
            ASSERT_GT(tag, 0);
            // Positions are the items' lower left corners, with y falling from 0 at the top. In
            // the first row, item one lies at -100 and item two at -100 - 10 - 100 = -210.
            EXPECT_EQ(l->GetItemByTag(tag)->position(), r.want[i]) << i;
            EXPECT_EQ(l->GetItemByTag(tag)->anchorPoint(), eng::Point(0, 0));
        }
        // The gap after the last item counts too: two items of 100 with a distance of 10 give 2 *
        // 110 = 220, and two of width 50 with 5 give 110.
        EXPECT_FLOAT_EQ(l->GetUIMenu()->GetListLength(), r.length);
    }
}

TEST_F(ListTest, MatrixRowsAndColumnsPlaceByTheirCursors) {
    CUIList* l = w.list(UI_LIST_IN_MATRIX, eng::Rect(0, 0, 120, 100), 10);
    CUIMenu* m = l->GetUIMenu();
    m->matrixItemDist = 5;
    const std::string file = w.item(50, 50);
    std::vector<eng::Point> at;
    // The second item starts at 5 + 50 + 5 = 60 and ends at 110. A third would start at 115 and
    // end at 165, past the width of 120, so it opens a row at -60 - 10 - 50 = -120.
    for (int i = 0; i < 3; ++i) at.push_back(l->GetItemByTag(l->AddListItemWithUIFile(file, -1))->position());
    // The first row lies itemDist below its items' height; the third item
    // would end closer than matrixItemDist to the right edge.
    EXPECT_EQ(at, (std::vector<eng::Point>{{5, -60}, {60, -60}, {5, -120}}));

    CUIList* c = w.list(UI_LIST_IN_MULTI_COLUMNS, eng::Rect(0, 0, 100, 100), 4, MENU_ITEM_DOCK_LEFT);
    c->SetMaxColumnNum(2);
    const int a = c->AddListItemWithUIFile(file, 1);
    const int b = c->AddListItemWithUIFile(file, 1);
    // Column 1 starts one view width to the right, at x 100. Its second item lies at -50 - 4 - 50
    // = -104, and the column's length is 2 * (50 + 4) = 108.
    EXPECT_EQ(c->GetItemByTag(a)->position(), eng::Point(100, -50));
    EXPECT_EQ(c->GetItemByTag(b)->position(), eng::Point(100, -104));
    EXPECT_FLOAT_EQ(c->GetUIMenu()->GetColumnLength(1), 108);
    EXPECT_EQ(c->GetItemNum(1), 2);
    EXPECT_EQ(c->GetItemNum(0), 0);
    // A column index past the two that exist counts as empty.
    EXPECT_EQ(c->GetItemNum(7), 0);
    // Item tags come from one counter across menus, one after another.
    EXPECT_EQ(b, a + 1);
}

TEST_F(ListTest, BoundsAndRestFollowThePushAlignmentWithoutASpringAfterLayout) {
    const std::string file = w.item(100, 50);
    struct Row {
        int push, items;
        float length, rest, top, bottom;
    } rows[] = {
        // Two items and their gaps: 120 in a view 100 high... and one: 60.
        {PUSH_ALIGN_UP, 1, 60, 60, 60, 60},      {PUSH_ALIGN_UP, 2, 120, 120, 120, 100},
        {PUSH_ALIGN_CENTER, 1, 60, 80, 80, 80},  {PUSH_ALIGN_CENTER, 2, 120, 110, 120, 100},
        {PUSH_ALIGN_DOWN, 1, 60, 100, 100, 100}, {PUSH_ALIGN_DOWN, 2, 120, 100, 120, 100},
    };
    // The rest position is the length for Up, the view height for Down and their mean for Center:
    // (100 + 60) / 2 = 80. Content shorter than the view has both bounds at its rest and cannot
    // scroll; content of 120 scrolls between 100 and 120 under every alignment.
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "push " << r.push << " items " << r.items);
        CUIList* l = w.list(UI_LIST_IN_COLUMNS, eng::Rect(0, 0, 100, 100), 10);
        CUIMenu* m = l->GetUIMenu();
        // Set before the items go in, so that the layout made while adding them already rests by
        // this alignment.
        m->pushAlignment = r.push;
        for (int i = 0; i < r.items; ++i) l->AddListItemWithUIFile(file, -1);
        EXPECT_FLOAT_EQ(m->GetListLength(), r.length);
        EXPECT_FLOAT_EQ(m->GetPushAlignmentY(), r.rest);
        EXPECT_FLOAT_EQ(m->GetMenuTopPosY(), r.top);
        EXPECT_FLOAT_EQ(m->GetMenuBottomPosY(), r.bottom);
        // The list rests where it was laid out: inside its bounds, so the
        // inertia step finds nothing to do.
        EXPECT_FLOAT_EQ(m->GetMenuPos().y, r.rest);
        EXPECT_GE(m->GetMenuPos().y, m->GetMenuBottomPosY());
        EXPECT_LE(m->GetMenuPos().y, m->GetMenuTopPosY());
        m->removeFromParent();  // out of the way of the next row's touches
    }
    // RecoverPosY below the bottom of an Up list returns to its rest, not the bottom.
    CUIList* l = w.list(UI_LIST_IN_COLUMNS, eng::Rect(0, 0, 100, 100), 10);
    CUIMenu* m = l->GetUIMenu();
    m->pushAlignment = PUSH_ALIGN_UP;
    for (int i = 0; i < 3; ++i) l->AddListItemWithUIFile(file, -1);
    // Three items make 3 * (50 + 10) = 180, so the bounds are 100 and 180, and 50 lies below both.
    // Going back to the nearer bound would give 100.
    m->SetMenuPos(0, 50);
    m->RecoverPosY();
    EXPECT_FLOAT_EQ(m->GetMenuPos().y, 180);
}

TEST_F(ListTest, RemovingErasesPositionsAndLaysTheListOutAgain) {
    CUIList* l = w.list(UI_LIST_IN_COLUMNS, eng::Rect(0, 0, 100, 100), 0, MENU_ITEM_DOCK_LEFT);
    CUIMenu* m = l->GetUIMenu();
    m->SetFlag(CUIMenu::kDragEnabled);  // positions are stored
    const std::string file = w.item(100, 40);
    std::vector<int> tags;
    for (int i = 0; i < 4; ++i) tags.push_back(l->AddListItemWithUIFile(file, -1));
    EXPECT_EQ(m->ItemPositions().size(), 4u);
    // A tag missing from the named column's list still loses its child and position.
    m->SetMaxColumnNum(1);
    // Column 0 does not hold this tag. The child and the stored position are found by tag and go,
    // while the main list still counts four until the tag is removed from it by name with -1.
    m->RemoveItem(tags[1], 0);
    EXPECT_EQ(l->GetItemByTag(tags[1]), nullptr);
    EXPECT_EQ(m->ItemPositions().count(tags[1]), 0u);
    EXPECT_EQ(l->GetItemNum(-1), 4);  // the main list was not named
    l->RemoveItemByTag(tags[1], -1);
    EXPECT_EQ(l->GetItemNum(-1), 3);
    // Once tags[1] has left the main list, the third item moves up from -120 to the second place
    // at -80. Removing index 0 then brings it to -40.
    EXPECT_EQ(l->GetItemByTag(tags[2])->position(), eng::Point(0, -80));
    l->RemoveItem(0, -1);
    EXPECT_EQ(l->GetItemByTag(tags[2])->position(), eng::Point(0, -40));
    l->RemoveItem(9, -1);  // out of range: nothing
    EXPECT_EQ(l->GetItemNum(-1), 2);
    // With fewer than two items in view the menu's x goes back to 0.
    m->SetMenuPos(-30, 100);
    l->RemoveItemByTag(tags[3], -1);
    EXPECT_FLOAT_EQ(m->GetMenuPos().x, 0);

    // In the shared mode an unloaded slot has no child: nothing is pooled,
    // the position still goes and the list is laid out again.
    CUIList* s = w.list(UI_LIST_IN_COLUMNS, eng::Rect(0, 0, 100, 100), 0, MENU_ITEM_DOCK_LEFT);
    CUIMenu* sm = s->GetUIMenu();
    // The empty text is enough: setting a load event raises flag 0x100 whatever the text, and the
    // list goes into the shared mode without a script to run.
    s->SetScriptFunction("OnLoadRight", "");
    s->SetMaxLoadItemAndStep(5, 1);
    s->GenTagAndPosOnInit(file);
    ASSERT_EQ(sm->ItemTags().size(), 5u);
    const int slot = sm->ItemTags()[3];
    sm->RemoveItem(slot, -1);
    EXPECT_EQ(sm->ItemTags().size(), 4u);
    EXPECT_EQ(sm->ItemPositions().count(slot), 0u);
    EXPECT_EQ(sm->SharedPoolCount(), 0u);
    // Loading slot 0 gives it a window, so this removal has something to pool: the window is kept
    // for reuse, and its tag no longer finds it.
    const int loaded = s->AddItemWithUIFileAt(0, file);
    sm->RemoveItem(loaded, -1);
    EXPECT_EQ(sm->SharedPoolCount(), 1u);
    EXPECT_EQ(s->GetItemByTag(loaded), nullptr);
}

TEST_F(ListTest, OnlyItemsInViewAreDrawnAndTheMovingTextRunsOncePerFrame) {
    CUIList* l = w.list(UI_LIST_IN_COLUMNS, eng::Rect(0, 0, 100, 100), 0, MENU_ITEM_DOCK_LEFT);
    CUIMenu* m = l->GetUIMenu();
    l->SetScriptFunction("OnMoving", "Moving = 1");
    const std::string file = w.item(100, 40);
    std::vector<int> tags;
    for (int i = 0; i < 5; ++i) tags.push_back(l->AddListItemWithUIFile(file, -1));
    // Visible tags are worked out while drawing, so none is known before the first frame.
    EXPECT_EQ(l->GetVisibleTag1(), -1);
    // Each item counts the frames it was visited in.
    std::map<int, int> visits;
    // Each counter holds a reference into the map, which stays valid while later tags are inserted
    // because a std::map does not move its elements.
    for (int t : tags) l->GetItemByTag(t)->addChild(new Counter(visits[t]));
    // Returns the tags visited since the last call and sets their counts back to 0. The map sorts
    // by tag, and tags rise in the order of adding, so the result is in list order.
    auto visited = [&] {
        std::vector<int> out;
        for (auto& v : visits)
            if (v.second) out.push_back(v.first);
        for (auto& v : visits) v.second = 0;
        return out;
    };
    // Drops the texts logged during the setup, so that what is taken later comes from the frame.
    w.take();
    w.frame();
    // Rows at y -40, -80, -120 ...: the view (0, -100, 100, 100) meets the first three.
    EXPECT_EQ(visited(), (std::vector<int>{tags[0], tags[1], tags[2]}));
    EXPECT_EQ(l->GetVisibleTag1(), tags[0]);
    EXPECT_EQ(m->GetVisibleCount(), 3);
    int low = 0, high = 0;
    // This call gives the first and last visible index, both included, here 0 and 2;
    // GetItemIndexInRegion below gives the first index and a count, here 0 and 3.
    l->GetVisibleRang(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 2);
    int first = 0, count = 0;
    l->GetItemIndexInRegion(first, count);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(w.take(), std::vector<std::string>{"Moving = 1"});  // the first frame's mark

    m->SetMenuPos(0, 150);
    m->SetMenuPos(0, 170);
    // Three moves before one frame still give one text. At 190 the view runs from -190 to -90,
    // which meets the third item (-120 to -80) and the fifth (-200 to -160) only in part; a part
    // is enough to be drawn.
    m->SetMenuPos(0, 190);
    w.frame();
    EXPECT_EQ(w.take(), std::vector<std::string>{"Moving = 1"});
    EXPECT_EQ(visited(), (std::vector<int>{tags[2], tags[3], tags[4]}));
    w.frame();
    EXPECT_TRUE(w.take().empty());
    // The result is not needed; the call clears the counts of the idle frame before the next
    // check.
    visited();

    // No item in view: the marker says so.
    m->SetMenuPos(0, 1000);
    w.frame();
    EXPECT_EQ(l->GetVisibleTag1(), CUIMenu::kNoVisibleTag);
    EXPECT_TRUE(visited().empty());
}

TEST_F(ListTest, OnlyItemWindowsJoinTheMenu) {
    CUIList* l = w.list(UI_LIST_IN_COLUMNS, eng::Rect(0, 0, 100, 100));
    CUIMenu* m = l->GetUIMenu();
    eng::testing::BoxCapture boxes;
    // The three overloads report separately, each with its own text, so each call has a check of
    // its own below. A report does not stop the call: the plain node still joins, while the null
    // ones add nothing.
    m->addChild(nullptr);
    eng::Node* plain = eng::Node::create();
    m->addChild(plain, 3);
    m->addChild(nullptr, 0, 5);
    EXPECT_TRUE(boxes.has("Assert error", "ui/UIMenu function:addChild line:1780"));
    EXPECT_TRUE(boxes.has("Assert error", "ui/UIMenu function:addChild line:1788"));
    EXPECT_TRUE(boxes.has("Assert error", "ui/UIMenu function:addChild line:1796"));
    EXPECT_EQ(plain->parent(), m);  // added all the same
    EXPECT_EQ(m->childCount(), 1u);
    boxes.clear();
    EXPECT_GT(l->AddListItemWithUIFile(w.item(10, 10), -1), 0);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(l->AddListItemWithUIFile("Missing.uii", -1), -1);
}

}  // namespace

namespace {

TEST_F(ListTest, APageSwipeShowsTheNextColumnDropsTheFarOneAndSprings) {
    CUIList* l = w.list(UI_LIST_IN_MULTI_COLUMNS, eng::Rect(0, 0, 100, 60), 0, MENU_ITEM_DOCK_LEFT);
    CUIMenu* m = l->GetUIMenu();
    l->SetMaxColumnNum(4);
    l->SetGestureHorizontalEnable(true);
    l->SetScriptFunction("OnRight", "Right = 1");
    l->SetScriptFunction("OnLeft", "Left = 1");
    const std::string file = w.item(100, 20, false);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 2; ++i) l->AddListItemWithUIFile(file, c);
    ASSERT_TRUE(l->ShowListAtColumn(2));
    // Column c rests at x = -100 * c, so column 2 is at -200 and the swipe to column 3 has to end
    // at -300.
    m->SetMenuPos(-200, 60);  // at rest on column 2
    ASSERT_TRUE(l->RegisterTouch());
    w.frame();
    w.take();
    // Only the sign of dx matters. The finger travels 12 + 7 * 30 = 222 points in either
    // direction, more than the default Distance threshold of 200 for turning a page.
    auto swipe = [&](float dx) {
        // The list's centre in world coordinates, so that the touch begins inside its box of 100 x
        // 60.
        const eng::Point p = l->convertToWorldSpace(eng::Point(50, 30));
        ASSERT_TRUE(w.begin(p.x, p.y));
        float x = p.x;
        for (float step : {12.0f, 30.0f, 30.0f, 30.0f, 30.0f, 30.0f, 30.0f, 30.0f}) {
            x += dx > 0 ? step : -step;
            w.move(x, p.y);
        }
        w.end(x, p.y);
        // Runs frames until the spring has settled; the limit of 200 keeps a menu that never comes
        // to rest from hanging the test.
        for (int i = 0; i < 200 && m->isInertiaMoving(); ++i) w.frame();
    };
    swipe(-1);
    EXPECT_EQ(m->getColumnIndexOnShow(), 3);
    EXPECT_EQ(l->GetItemNum(1), 0);  // two to the left of the new column
    EXPECT_EQ(l->GetItemNum(2), 2);
    EXPECT_FLOAT_EQ(m->GetMenuPos().x, -300);
    std::vector<std::string> texts = w.take();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Right = 1"), 1);

    // From column 0 a swipe to the right runs nothing and springs back.
    ASSERT_TRUE(l->ShowListAtColumn(0));
    m->SetMenuPos(0, 60);
    swipe(1);
    // No column lies to the left of 0, so even a swipe this long cannot turn the page.
    EXPECT_EQ(m->getColumnIndexOnShow(), 0);
    EXPECT_FLOAT_EQ(m->GetMenuPos().x, 0);
    texts = w.take();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Left = 1"), 0);
}

TEST_F(ListTest, ScriptEventsSetTheirFlagBitsAndTheListForwards) {
    CUIList* l = w.list(UI_LIST_IN_ROWS, eng::Rect(0, 0, 100, 60), 0, MENU_ITEM_DOCK_LEFT);
    CUIMenu* m = l->GetUIMenu();
    struct Row {
        const char* event;
        std::uint16_t bits;
        // A pointer to the getter, so that one loop can check that each event's text lands in its
        // own field.
        const std::string& (CUIMenu::*get)() const;
    } rows[] = {
        {"OnLeft", 0, &CUIMenu::getScriptFunctionOnLeft},
        {"OnRight", 0, &CUIMenu::getScriptFunctionOnRight},
        {"OnLoadLeft", 0x100, &CUIMenu::getScriptFunctionOnLoadLeft},
        {"OnLoadRight", 0x100, &CUIMenu::getScriptFunctionOnLoadRight},
        {"DownDragIndicating", 0, &CUIMenu::getScriptFunctionOnDownDragIndicating},
        {"DownDragFresh", 0, &CUIMenu::getScriptFunctionOnDownDragFresh},
        {"UpDragIndicating", 0, &CUIMenu::getScriptFunctionOnUpDragIndicating},
        {"UpDragFresh", 0, &CUIMenu::getScriptFunctionOnUpDragFresh},
        {"BeginDrag", 0, &CUIMenu::getScriptFunctionOnBeginDrag},
        {"EndDrag", 0, &CUIMenu::getScriptFunctionOnEndDrag},
        {"DragBegin", 0x1, &CUIMenu::getScriptFunctionOnDragBegin},
        {"DragEnd", 0x1, &CUIMenu::getScriptFunctionOnDragEnd},
        {"LongTouchBegin", 0x10, &CUIMenu::getScriptFunctionLongTouchBegin},
        {"LongTouchEnd", 0x10, &CUIMenu::getScriptFunctionLongTouchEnd},
        {"OnMoving", 0, &CUIMenu::getScriptFunctionOnMoving},
        {"MoveEnd", 0, &CUIMenu::getScriptFunctionOnMoveEnd},
        {"ItemDragMove", 0x1000, &CUIMenu::getScriptFunctionOnItemDragMove},
        {"RollUp", 0x800, &CUIMenu::getScriptFunctionOnRollUp},
        {"RollDown", 0x800, &CUIMenu::getScriptFunctionOnRollDown},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.event);
        // Bits add up from one event to the next, so they are cleared to show what this event
        // alone sets.
        m->flags = 0;
        l->SetScriptFunction(r.event, std::string(r.event) + "()");
        EXPECT_EQ((m->*r.get)(), std::string(r.event) + "()");
        EXPECT_EQ(m->flags, r.bits);
        l->SetScriptFunction(r.event, "");  // an empty text still sets them, and never clears
        EXPECT_EQ(m->flags, r.bits);
    }
    m->flags = 0;
    // An unknown event name is ignored and leaves the flags as they are.
    l->SetScriptFunction("Nothing", "x()");
    EXPECT_EQ(m->flags, 0);
    l->SetFlag(0x2001);
    // Only the named bit goes: 0x2001 without 0x1 leaves 0x2000.
    l->ClearFlag(0x1);
    EXPECT_EQ(m->flags, 0x2000);

    // The side bar of a rows list is sized with width and height exchanged.
    EXPECT_EQ(l->GetSideBar()->contentSize(), eng::Size(60, 100));
    EXPECT_EQ(l->GetSideBar()->getListType(), UI_LIST_IN_ROWS);
    EXPECT_FLOAT_EQ(l->GetTurnPageThreshold("Distance"), 200);
    EXPECT_FLOAT_EQ(l->GetTurnPageThreshold("Speed"), 35);
    l->SetTurnPageThreshold("Speed", 20);
    // An unknown threshold name is not stored, so reading it back gives 0.
    l->SetTurnPageThreshold("Other", 1);
    EXPECT_FLOAT_EQ(l->GetTurnPageThreshold("Speed"), 20);
    EXPECT_FLOAT_EQ(l->GetTurnPageThreshold("Other"), 0);
    l->SetMaxLoadItemAndStep(100, 7);
    EXPECT_EQ(m->maxLoadItem, 100);
    EXPECT_EQ(m->loadStep, 7);

    // Its record keeps what it shows.
    eng::Ref<CUIBaseData> rec(CUIDataCache::CreateUIDataByType(UI_NODE_LIST));
    // The list was built with a distance of 0, so finding 4 in the record shows that the copy
    // reads the live value and not the one the list started from.
    l->SetItemDist(4);
    l->CopyNodeData(rec.get());
    EXPECT_FLOAT_EQ(rec->GetFloat(UIA_ItemDist), 4);
    EXPECT_EQ(rec->GetInt(UIA_UIListType), UI_LIST_IN_ROWS);
    EXPECT_FLOAT_EQ(rec->GetFloat(UIA_SideBarWidth), 10);
}

TEST_F(ListTest, LeavingTheSceneEmptiesTheList) {
    CUIList* l = w.list(UI_LIST_IN_COLUMNS, eng::Rect(0, 0, 100, 60));
    const std::string file = w.item(100, 20);
    for (int i = 0; i < 3; ++i) l->AddListItemWithUIFile(file, -1);
    w.frame();
    EXPECT_EQ(l->GetMenuItemCount(), 3);
    ASSERT_TRUE(l->isRunning());
    // Leaving the scene drops the parent's reference. This one keeps the window alive so that it
    // can be added again below.
    eng::Ref<CUIInterface> keep(w.window);
    w.window->removeFromParent();
    EXPECT_EQ(l->GetMenuItemCount(), 0);
    EXPECT_EQ(l->GetItemNum(-1), 0);
    // Coming back does not restore the items; whoever shows the window again has to fill the list
    // anew.
    w.stage().scene()->addChild(w.window);
    EXPECT_EQ(l->GetMenuItemCount(), 0);
}

}  // namespace
