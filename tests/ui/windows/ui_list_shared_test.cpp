// The shared mode of a list: empty slots with stored positions, the load
// texts while scrolling both ways, the per-layout pool, insert and remove
// moves and the windows still moving.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/ui/windows/ui_list_fixture.h"

namespace {

using uitest::ListWindow;

class SharedList : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.start());
        list = w.list(UI_LIST_IN_COLUMNS, eng::Rect(0, 0, 100, 60), 0, MENU_ITEM_DOCK_LEFT);
        menu = list->GetUIMenu();
        list->SetScriptFunction("OnLoadRight", "LoadRight = 1");
        list->SetScriptFunction("OnLoadLeft", "LoadLeft = 1");
        file = w.item(100, 20, false);
    }
    // What the scripts do on a load text: load every slot now in view.
    void loadVisible() {
        const float top = -menu->GetMenuPos().y, bottom = top + 60;
        for (std::size_t i = 0; i < menu->ItemTags().size(); ++i) {
            const eng::Point p = menu->ItemPositions().at(menu->ItemTags()[i]);
            if (p.y + 20 >= top && p.y <= bottom) list->AddItemWithUIFileAt(static_cast<int>(i), file);
        }
    }
    // Moves the menu by dy as a drag step does, draws a frame and answers the
    // load texts; returns the load indexes whose texts ran.
    std::vector<int> step(float dy, std::vector<int>* lefts = nullptr) {
        const eng::Point p = menu->GetMenuPos();
        menu->UpdateLoadFlag(p.x, p.y + dy);
        menu->SetMenuPos(p.x, p.y + dy);
        w.frame();
        std::vector<int> rights;
        for (const std::string& t : w.take()) {
            if (t == "LoadRight = 1") rights.push_back(list->GetLoadRight());
            if (t == "LoadLeft = 1" && lefts) lefts->push_back(list->GetLoadLeft());
        }
        loadVisible();
        return rights;
    }

    ListWindow w;
    CUIList* list = nullptr;
    CUIMenu* menu = nullptr;
    std::string file;
};

TEST_F(SharedList, EmptySlotsLoadOnDemandWhileScrollingBothWays) {
    list->SetMaxLoadItemAndStep(100, 10);
    list->GenTagAndPosOnInit(file);
    ASSERT_EQ(menu->ItemTags().size(), 100u);
    EXPECT_EQ(menu->ItemPositions().size(), 100u);
    EXPECT_EQ(menu->childCount(), 0u);
    EXPECT_EQ(menu->ItemPositions().at(menu->ItemTags()[99]), eng::Point(0, -2000));
    loadVisible();
    w.frame();
    w.take();
    // To the end of the list, 7 points a frame.
    std::vector<int> rights;
    while (menu->GetMenuPos().y < 2000) {
        const std::vector<int> r = step(7);
        rights.insert(rights.end(), r.begin(), r.end());
    }
    ASSERT_FALSE(rights.empty());
    EXPECT_TRUE(std::is_sorted(rights.begin(), rights.end()));
    EXPECT_LT(rights.back(), 100);
    // Every new highest index ran the text.
    const std::set<int> seen(rights.begin(), rights.end());
    for (int i = rights.front(); i <= rights.back(); ++i) EXPECT_TRUE(seen.count(i)) << i;
    EXPECT_EQ(rights.back(), 99);
    // The windows out of view went back to the pool, so few are loaded.
    EXPECT_LE(menu->childCount(), 5u);
    EXPECT_GE(menu->SharedPoolCount(), 1u);

    // And back to the start.
    std::vector<int> lefts;
    while (menu->GetMenuPos().y > 60) step(-7, &lefts);
    ASSERT_FALSE(lefts.empty());
    EXPECT_TRUE(std::is_sorted(lefts.rbegin(), lefts.rend()));
    EXPECT_EQ(lefts.back(), 0);
    const std::set<int> back(lefts.begin(), lefts.end());
    for (int i = lefts.back(); i <= lefts.front(); ++i) EXPECT_TRUE(back.count(i)) << i;
}

TEST_F(SharedList, AJumpPastEveryLoadedItemPoolsThemAllAndStartsTheLoadAgain) {
    list->SetMaxLoadItemAndStep(100, 10);
    list->GenTagAndPosOnInit(file);
    loadVisible();
    w.frame();
    w.take();
    const std::size_t loaded = menu->childCount();
    ASSERT_GT(loaded, 0u);
    menu->UpdateLoadFlag(0, 1000);
    menu->SetMenuPos(0, 1000);
    w.frame();
    EXPECT_EQ(menu->childCount(), 0u);
    EXPECT_EQ(menu->SharedPoolCount(), loaded);
    EXPECT_EQ(list->GetLoadLeft(), -1);
    // Pooled windows are handed out again for the same layout.
    loadVisible();
    EXPECT_EQ(menu->SharedPoolCount(), 0u);
    // Towards the start after everything left: the lowest index is taken as 0.
    menu->UpdateLoadFlag(0, 100000);
    menu->SetMenuPos(0, 100000);
    w.frame();
    w.take();
    menu->UpdateLoadFlag(0, 99000);
    menu->SetMenuPos(0, 99000);
    w.frame();
    EXPECT_EQ(w.take(), std::vector<std::string>{"LoadLeft = 1"});
    EXPECT_EQ(list->GetLoadLeft(), 0);
}

TEST_F(SharedList, InsertAndRemoveMoveTheFollowingItemsInATenthOfASecond) {
    for (int i = 0; i < 5; ++i) list->AddSharedItemWithUIFile(file, -1, -1);
    ASSERT_EQ(menu->childCount(), 5u);
    std::vector<int> tags = menu->ItemTags();
    const eng::Point fourth = menu->ItemPositions().at(tags[3]);
    // A slot already loaded is left alone.
    EXPECT_EQ(list->AddSharedItemWithUIFile(file, 2, -1), tags[2]);
    EXPECT_EQ(menu->childCount(), 5u);

    const int added = list->AddSharedItemAfter(2, file);
    EXPECT_EQ(menu->ItemTags()[3], added);
    EXPECT_EQ(list->GetItemByTag(added)->position(), fourth);
    CUIInterface* moving = list->GetItemByTag(tags[3]);
    EXPECT_EQ(moving->runningActionCount(), 1u);
    EXPECT_EQ(menu->ItemPositions().at(tags[4]), eng::Point(0, -120));  // the next layout place
    for (int i = 0; i < 8; ++i) w.frame();
    EXPECT_EQ(moving->position(), menu->ItemPositions().at(tags[3]));
    // The last two ended their moves out of view: back to the pool at once.
    EXPECT_EQ(list->GetItemByTag(tags[3]), nullptr);
    EXPECT_EQ(list->GetItemByTag(tags[4]), nullptr);
    EXPECT_EQ(menu->SharedPoolCount(), 2u);

    // Removing the first slot moves the loaded ones behind it up.
    const float length = menu->GetListLength();
    const eng::Point first = menu->ItemPositions().at(menu->ItemTags()[0]);
    const int second = menu->ItemTags()[1];
    list->RemoveSharedItem(0);
    EXPECT_EQ(menu->ItemPositions().at(second), first);
    EXPECT_FLOAT_EQ(menu->GetListLength(), length - 20);
    CUIInterface* up = list->GetItemByTag(second);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->runningActionCount(), 1u);
    // Pooled mid-move, its move and the move's end go with it: handed out
    // again, it stays where it is put.
    list->RemoveSharedItem(0);
    EXPECT_EQ(up->parent(), nullptr);
    EXPECT_EQ(up->runningActionCount(), 0u);
    menu->ClearSharedPool();
    menu->AddToSharedPool(up);
    const int again = list->AddItemWithUIFileAt(40, file);
    ASSERT_EQ(list->GetItemByTag(again), up);
    const eng::Point put = up->position();
    for (int i = 0; i < 8; ++i) w.frame();
    EXPECT_EQ(up->parent(), menu);
    EXPECT_EQ(up->position(), put);

    // With no child left the length stays as it was.
    list->RemoveAllItem();
    list->SetMaxLoadItemAndStep(3, 1);
    list->GenTagAndPosOnInit(file);
    const float empty = menu->GetListLength();
    list->RemoveSharedItem(1);
    EXPECT_FLOAT_EQ(menu->GetListLength(), empty);
    EXPECT_EQ(menu->ItemTags().size(), 2u);
    list->RemoveSharedItem(5);  // out of range: nothing
    EXPECT_EQ(menu->ItemTags().size(), 2u);
}

TEST_F(SharedList, AskingForASlotsPositionPlantsOneTheLoadUses) {
    list->SetMaxLoadItemAndStep(0, 0);
    for (int i = 0; i < 3; ++i) menu->GetNewNodeTag(i);
    EXPECT_EQ(list->GetItemPosition(2), eng::Point(0, 0));
    EXPECT_EQ(menu->ItemPositions().count(menu->ItemTags()[2]), 1u);
    const int tag = list->AddItemWithUIFileAt(2, file);
    EXPECT_EQ(list->GetItemByTag(tag)->position(), eng::Point(0, 0));
    // A slot without a planted position gets the next layout place.
    const int other = list->AddItemWithUIFileAt(1, file);
    EXPECT_EQ(list->GetItemByTag(other)->position(), eng::Point(0, -20));
    EXPECT_EQ(list->GetItemPosition(7), eng::Point(0, 0));
    EXPECT_EQ(list->AddItemWithUIFileAt(0, "Missing.uii"), menu->ItemTags()[0]);
}

TEST_F(SharedList, BeginningAtASlotEmptiesTheMenuAndScrollsToIt) {
    list->SetMaxLoadItemAndStep(50, 10);
    loadVisible();
    list->BeginAddItemAt(30, file);
    ASSERT_EQ(menu->ItemTags().size(), 31u);
    EXPECT_EQ(menu->childCount(), 0u);
    EXPECT_FLOAT_EQ(menu->GetMenuPos().y, 620);  // -(-620): slot 30's y
    EXPECT_FLOAT_EQ(menu->GetLastMenuPos().y, 620);
}

}  // namespace

namespace {

// Guards against an item lookup that trusts the children's order: slots
// loaded out of order, and one left empty, are each read at their own index.
TEST_F(SharedList, SlotsLoadedOutOfOrderAreReadAtTheirIndexes) {
    list->SetMaxLoadItemAndStep(0, 0);
    for (int i = 0; i < 4; ++i) menu->GetNewNodeTag(i);
    for (int index : {3, 0, 2}) list->AddItemWithUIFileAt(index, file);
    ASSERT_EQ(menu->childCount(), 3u);
    for (int i : {0, 2, 3}) {
        SCOPED_TRACE(i);
        CUIInterface* item = list->GetItem(i, -1);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->tag(), menu->ItemTags()[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(list->GetItem(1, -1), nullptr);  // the child at place 1 is slot 0's
    list->UpdateAllItemPos(-1);
    int first = -1, count = 0;
    list->GetItemIndexInRegion(first, count);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 3);  // the empty slot is passed over
}

}  // namespace
