/*
 * Checks what widgets share whatever their type: geometry relative to a parent, hit tests, touch
 * registration, deferred rebuilds, priorities and tags, and how the interface manager loads,
 * caches and pools whole windows. The tests run on a started stage with one 100 x 200 window in
 * its scene; widgets are added to that window directly, while the loading tests first write a
 * layout file and then ask the manager for it. Registration and deferred updates take effect as
 * frames run, so those tests step a frame before they look. Pointers to windows and widgets are
 * mostly plain ones, so what holds the last reference matters wherever something is removed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/testing/captures.h"
#include "tests/ui/windows/ui_fixture.h"

namespace {

using uitest::addWidget;

class UIWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_stage.start());
        m_window = CUIInterface::create();
        // The relative values expected below are pixels over this size: x and width over 100, y
        // and height over 200.
        m_window->SetDesignSize(eng::Size(100, 200));
        m_stage.scene()->addChild(m_window);
    }
    uitest::UIStage m_stage;
    CUIInterface* m_window = nullptr;
};

// The dock decides which edge an offset counts from, while the result is measured from the left
// and bottom. With y = 20 of 200 a bottom dock gives 0.1 and a top dock 1 - 0.1 = 0.9; x = 10 of
// 100 gives 0.1 or 0.9 in the same way.
TEST_F(UIWidgets, RelativeGeometryByDock) {
    struct Row {
        int dock;
        float x, y;
        float rx, ry;
    } rows[] = {
        {UI_DOCK_LEFT_TOP, 10, 20, 0.1f, 0.9f},
        {UI_DOCK_LEFT_BOTTOM, 10, 20, 0.1f, 0.1f},
        {UI_DOCK_RIGHT_TOP, 10, 20, 0.9f, 0.9f},
        {UI_DOCK_RIGHT_BOTTOM, 10, 20, 0.9f, 0.1f},
    };
    for (const Row& r : rows) {
        CUINode* n =
            addWidget(m_window, UI_NODE_CUSTOM, -1, eng::Rect(r.x, r.y, 50, 40), UI_ANCHOR_LEFT_BOTTOM, r.dock);
        EXPECT_FLOAT_EQ(n->GetRelativePos().x, r.rx) << r.dock;
        EXPECT_FLOAT_EQ(n->GetRelativePos().y, r.ry) << r.dock;
        EXPECT_FLOAT_EQ(n->GetRelativeSize().width, 0.5f);
        EXPECT_FLOAT_EQ(n->GetRelativeSize().height, 0.2f);
    }
    // A zero-sized parent gives zeros; a child measures against its parent widget.
    CUINode* parent = addWidget(m_window, UI_NODE_TEXTURE, -1, eng::Rect(0, 0, 0, 0));
    CUINode* child = addWidget(m_window, UI_NODE_CUSTOM, parent->tag(), eng::Rect(5, 5, 5, 5));
    EXPECT_EQ(child->GetRelativePos(), eng::Point(0, 0));
    parent->SetAbsoluteSize(eng::Size(50, 50));
    child->SetAbsolutePos(eng::Point(25, 10));
    // 25 of the parent's new width of 50; the window's width of 100 would give 0.25.
    EXPECT_FLOAT_EQ(child->GetRelativePos().x, 0.5f);
    // Changing the anchor keeps the node where it is on screen.
    CUINode* moved = addWidget(m_window, UI_NODE_CUSTOM, -1, eng::Rect(10, 10, 40, 20));
    const eng::Point before = moved->convertToWorldSpace(eng::Point(0, 0));
    moved->SetAnchorType(UI_ANCHOR_CENTER, false);
    EXPECT_EQ(moved->convertToWorldSpace(eng::Point(0, 0)), before);
    // The layout origin names the anchor point, so it moves by half the size although the node
    // stays put: 10 + 40 / 2 = 30 and 10 + 20 / 2 = 20.
    EXPECT_EQ(moved->GetLayoutRect().origin, eng::Point(30, 20));
}

TEST_F(UIWidgets, HitTests) {
    // With a centre anchor the 40 x 40 area runs from 80 to 120 on both axes, so 81 is just inside
    // and 79 just outside.
    CUINode* c = addWidget(m_window, UI_NODE_CUSTOM, -1, eng::Rect(100, 100, 40, 40), UI_ANCHOR_CENTER);
    EXPECT_EQ(c->RectContainsPoint(eng::Point(81, 81), false), c->tag());
    EXPECT_EQ(c->RectContainsPoint(eng::Point(79, 100), false), -1);
    EXPECT_TRUE(c->CheckContainsTouchPoint(eng::Point(81, 81)));
    EXPECT_FALSE(c->CheckContainsTouchPoint(eng::Point(79, 100)));

    CUINode* panel = addWidget(m_window, UI_NODE_TEXTURE, -1, eng::Rect(0, 0, 60, 60));
    CUINode* first = addWidget(m_window, UI_NODE_TEXTURE, panel->tag(), eng::Rect(0, 0, 30, 30));
    CUINode* second = addWidget(m_window, UI_NODE_TEXTURE, panel->tag(), eng::Rect(10, 10, 30, 30));
    // A hit gives the tag of the child, not of the panel. Both children cover (15, 15), but only
    // the first covers (5, 5).
    EXPECT_EQ(panel->RectContainsPoint(eng::Point(15, 15), false), second->tag());  // added later wins
    EXPECT_EQ(panel->RectContainsPoint(eng::Point(5, 5), false), first->tag());
    panel->Disable();
    // With true as second argument a disabled panel hides its children from the test as well; with
    // false the disabled state is not considered.
    EXPECT_EQ(panel->RectContainsPoint(eng::Point(5, 5), true), -1);
    EXPECT_EQ(panel->RectContainsPoint(eng::Point(5, 5), false), first->tag());
    // Only tags in childTags count as children.
    eng::Node* stray = eng::Node::create();
    stray->setTag(4242);
    panel->addChild(stray);
    EXPECT_EQ(panel->GetUINodeChildByTag(4242), nullptr);
    EXPECT_EQ(panel->GetUINodeChildByTag(first->tag()), first);
}

TEST_F(UIWidgets, TouchRegistrationThroughHooks) {
    std::vector<std::string> calls;
    // The hooks write to a list, so the comparison at the end checks the order and number of calls
    // as well as their content.
    CUINode::touchHooks().add = [&](CUINode* n, int priority, bool swallows) {
        calls.push_back("add " + n->GetName() + " " + std::to_string(priority) + (swallows ? " swallow" : ""));
    };
    CUINode::touchHooks().remove = [&](CUINode* n) { calls.push_back("remove " + n->GetName()); };
    auto* silent =
        static_cast<CUICustom*>(addWidget(m_window, UI_NODE_CUSTOM, -1, eng::Rect(0, 0, 10, 10), 0, 1, "silent"));
    auto* pad = static_cast<CUICustom*>(addWidget(m_window, UI_NODE_CUSTOM, -1, eng::Rect(0, 0, 10, 10), 0, 1, "pad"));
    // The key is matched as spelled here. The next call uses another spelling and must leave
    // handler 1 as it is, or the check would read "ignored".
    pad->SetScriptFunction("TonchMove", "x = 1");
    pad->SetScriptFunction("TouchMove", "ignored");
    EXPECT_EQ(pad->Handler(1), "x = 1");
    // Priority 2 puts the window's touch base at -2000, the number the registrations below start
    // from.
    m_window->SetPriority(2);
    m_stage.rig().frame();
    pad->UpdateTouch();
    silent->UpdateTouch();
    EXPECT_FALSE(silent->IsTouchRegistered());  // no handler: never registers
    ASSERT_TRUE(pad->IsTouchRegistered());
    pad->SetForbidTouch(false);  // unchanged: nothing happens
    pad->SetForbidTouch(true);
    // Repeating the current state must not reach the hooks: the two calls with true leave a single
    // "remove pad" in the list.
    pad->SetForbidTouch(true);
    pad->SetForbidTouch(false);
    pad->setVisible(false);
    // The first registration lies below the base by the node's own offset, the one after the ban
    // is lifted uses the base alone. The last removal comes from hiding the node. "silent" must
    // not appear at all.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"add pad " + std::to_string(-2000 - pad->GetPriorityOffset()) + " swallow",
                                        "remove pad", "add pad " + std::to_string(-2000) + " swallow", "remove pad"}));
    // A modal window raises nothing for a touch area.
    m_window->SetExclusiveLevel(5);
    EXPECT_EQ(pad->TouchExclusiveLevel(), 0);
    EXPECT_EQ(pad->GetUIExclusiveLevel(), 5);
}

// A widget counting its rebuilds.
class Counting : public CUINode {
public:
    int updates = 0;
    void updateUI() override { ++updates; }
};

// Without the delay each request rebuilds at once, giving 3. With it the three requests merge into
// one rebuild during the first frame, and the second frame shows that the request was cleared and
// does not run again.
TEST_F(UIWidgets, DeferredUpdatesInBothModes) {
    for (bool deferred : {false, true}) {
        auto* n = new Counting();
        // The creating reference goes to the release pool, so the window has to hold the node for
        // the later checks.
        n->autorelease();
        n->setTag(CUIInterfaceManager::NextNodeTag());
        n->setDelayUpdateEnabled(deferred);
        m_window->AddUINode(n, -1);
        n->RequestUpdate();
        n->RequestUpdate();
        n->RequestUpdate();
        EXPECT_EQ(n->updates, deferred ? 0 : 3);
        m_stage.rig().frame();
        m_stage.rig().frame();
        EXPECT_EQ(n->updates, deferred ? 1 : 3) << deferred;
    }
    // Every window takes the stage's switch when it is made.
    eng::engine().stage().setDelayUpdateDefault(true);
    EXPECT_TRUE(CUIInterface::create()->getDelayUpdateEnabled());
    eng::engine().stage().setDelayUpdateDefault(false);
}

TEST_F(UIWidgets, ViewCutIsSwitchedOffByFirstInit) {
    CUINode* n = addWidget(m_window, UI_NODE_TEXT, -1, eng::Rect(0, 0, 10, 10));
    n->SetViewCut(true);
    n->InitNode(false);
    EXPECT_FALSE(n->IsViewCut());
    EXPECT_TRUE(n->IsResFreed());
}

TEST_F(UIWidgets, PrioritiesNamesTagsAndExport) {
    eng::testing::BoxCapture boxes;
    eng::testing::LogCapture log;
    m_stage.write("Five.uii", uitest::layoutXml(uitest::node("UICustom", "a") + uitest::node("UICustom", "b") +
                                                uitest::node("UITexture", "c", uitest::node("UICustom", "d")) +
                                                uitest::node("UICustom", "a")));
    CUIInterfaceManager* m = CUIInterfaceManager::sharedManager();
    CUIInterface* w = m->LoadUIInterface("Five.uii");
    ASSERT_NE(w, nullptr);
    // The window is found by its file name alone; another folder in the path still gives the one
    // already loaded.
    EXPECT_EQ(m->LoadUIInterface("other/Five.uii"), w);
    // A repeated name is reported but the widget is still loaded, so five priorities follow.
    EXPECT_TRUE(boxes.has("Lua Error", "UI Name = Five, Node Name =a, already exists"));
    w->SetPriority(3);
    std::vector<int> priorities;
    for (const auto& e : w->Nodes()) priorities.push_back(e.second->GetPriority());
    // The base is -1000 times the window's priority, and each widget lies one lower than the one
    // before: -3000 - 1 to -3000 - 5. The nested "d" takes its place in the same count.
    EXPECT_EQ(priorities, (std::vector<int>{-3001, -3002, -3003, -3004, -3005}));
    // A second widget with a tag already registered stays unregistered.
    m_stage.scene()->addChild(w);
    m_stage.rig().frame();
    CUINode* a = w->GetUINodeByName("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(m->GetRegisterUINodeByTag(a->tag()), a);
    CUINode* twin = CUICustom::create();
    twin->setTag(a->tag());
    m_stage.scene()->addChild(twin);
    m_stage.rig().frame();
    EXPECT_EQ(m->GetRegisterUINodeByTag(a->tag()), a);
    EXPECT_TRUE(log.contains("RegisterUINode : tag " + std::to_string(a->tag()) + " of CUINode already exist"));
    m_stage.scene()->removeChild(twin);
    EXPECT_EQ(m->GetRegisterUINodeByTag(a->tag()), a);  // the refused twin leaving changes nothing

    // Moving "d" to the root drops it from "c": the export has it once.
    CUINode* c = w->GetUINodeByName("c");
    CUINode* d = w->GetUINodeByName("d");
    ASSERT_TRUE(w->InsertUINode(d->tag(), -1));
    EXPECT_EQ(c->GetUINodeChildCount(), 0u);
    EXPECT_EQ(d->GetParentTag(), -1);
    EXPECT_TRUE(w->RootTags().count(d->tag()));
    CUIInterfaceData* out = w->ExportUIInterfaceData();
    // The layout had four root widgets, a, b, c and the second a; "d" makes five.
    EXPECT_EQ(out->rootTags.size(), 5u);
    EXPECT_TRUE(out->GetUIDataByTag(c->tag())->childTags.empty());
    // Back under "c", then removing "c" hands "d" to the root.
    ASSERT_TRUE(w->InsertUINode(d->tag(), c->tag()));
    EXPECT_FALSE(w->RootTags().count(d->tag()));
    const int cTag = c->tag();  // the window held the last reference to "c"
    w->RemoveUINode(cTag, false);
    EXPECT_EQ(d->parent(), w);
    EXPECT_TRUE(w->RootTags().count(d->tag()));
    EXPECT_EQ(w->GetUINodeByTag(cTag), nullptr);
    EXPECT_EQ(w->GetUINodeByTag(d->tag()), d);
}

// A window of 5,000 widgets with mixed z-orders holds them in a stable sort
// of (z-order, place in the file).
TEST_F(UIWidgets, ManyWidgetsKeepAStableZOrder) {
    constexpr int kWidgets = 5000;
    std::string body;
    std::vector<std::pair<int, int>> expected;  // (z, index in the file)
    for (int i = 0; i < kWidgets; ++i) {
        // 7919 leaves 2 when divided by 13, so z runs -6, -4, -2 up to 6, then -5, and so on.
        // Neighbours in the file differ, and each of the 13 values is shared by some 385 widgets,
        // which gives the sort many ties to keep in order.
        const int z = (i * 7919) % 13 - 6;
        body += "<UINode Type=\"UICustom\" Name=\"w" + std::to_string(i) + "\"><Property Name=\"ZOrder\" Value=\"" +
                std::to_string(z) + "\"/></UINode>";
        expected.emplace_back(z, i);
    }
    // Compares z alone; the pairs were added by rising index, so a stable sort leaves equal z in
    // file order.
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_stage.write("Many.uii", uitest::layoutXml(body));
    CUIInterface* w = CUIInterfaceManager::sharedManager()->LoadNewUIInterface("Many.uii");
    ASSERT_NE(w, nullptr);
    std::vector<std::pair<int, int>> seen;
    // Children that are no widgets are passed over. The index comes back from the name: "w123"
    // gives 123.
    for (const auto& c : w->children())
        if (auto* n = dynamic_cast<CUINode*>(c.get()))
            seen.emplace_back(n->zOrder(), std::stoi(n->GetName().substr(1)));
    EXPECT_EQ(seen, expected);
}

TEST_F(UIWidgets, FailedLayoutsAndRefusedNames) {
    eng::testing::LogCapture log;
    CUIInterfaceManager* m = CUIInterfaceManager::sharedManager();
    // A layout that cannot be read still yields an empty window here, and that window is kept
    // under its name, so the second request returns the same one. The two calls that make a fresh
    // window return null instead.
    CUIInterface* empty = m->LoadUIInterface("Missing.uii");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetUINodeNum(), 0u);
    EXPECT_EQ(empty->contentSize(), eng::Size());
    EXPECT_EQ(m->LoadUIInterface("Missing.uii"), empty);
    EXPECT_EQ(m->LoadNewUIInterface("Missing.uii"), nullptr);
    EXPECT_EQ(m->CreateMenuChildNode("Missing.uii"), nullptr);
    // A refused name differs from a missing file: it gives null, not an empty window.
    EXPECT_EQ(m->LoadUIInterface("../Outside.uii"), nullptr);
    EXPECT_EQ(m->LoadUIInterface("/etc/Outside.uii"), nullptr);
    EXPECT_EQ(m->LoadUIInterface(".uii"), nullptr);
    EXPECT_TRUE(log.contains("leaves the resource folder"));
    m_stage.write("One.uii", uitest::layoutXml(uitest::node("UICustom", "x")));
    CUIInterface* a = m->LoadNewUIInterface("One.uii");
    CUIInterface* b = m->LoadNewUIInterface("One.uii");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // Windows made as new ones are not entered under their name, so two of one layout can live
    // side by side and a lookup finds neither.
    EXPECT_EQ(m->GetUIInterface("One"), nullptr);
}

TEST_F(UIWidgets, ItemPoolLimitsAndReuse) {
    CUIInterfaceManager* m = CUIInterfaceManager::sharedManager();
    for (int i = 0; i < 5; ++i)
        m_stage.write("Item" + std::to_string(i) + ".uii", uitest::layoutXml(uitest::node("UICustom", "x")));
    std::vector<eng::Ref<CUIInterface>> held;
    // Holding every window keeps the pool from handing an idle one out again, so each call has to
    // make another.
    for (int i = 0; i < 16; ++i) held.emplace_back(m->CreateMenuChildNode("Item0.uii"));
    EXPECT_EQ(m->GetPooledCount(), 15);  // the 16th of one layout is not pooled
    // Windows just made may still have a reference waiting in the release pool; draining it leaves
    // the holders that the count below is about.
    eng::ReleasePool::drainCurrent();
    EXPECT_EQ(held[15]->refCount(), 1);  // only this test holds it
    // Asks for 60 more on top of the 15 pooled: the first two layouts bring the pool to 45, the
    // third adds 5, and the rest stay outside.
    for (int f = 1; f < 5; ++f)
        for (int i = 0; i < 15; ++i) held.emplace_back(m->CreateMenuChildNode("Item" + std::to_string(f) + ".uii"));
    EXPECT_EQ(m->GetPooledCount(), 50);  // the 51st in all is not pooled
    eng::ReleasePool::drainCurrent();
    // Windows held by someone else are neither reused nor removed.
    CUIInterface* busy = held[0].get();
    m->RemoveUnusedMenuChildNode();
    EXPECT_EQ(m->GetPooledCount(), 50);
    held[0].reset();  // only the pool holds it now
    CUIInterface* again = m->CreateMenuChildNode("Item0.uii");
    EXPECT_EQ(again, busy);
    held.clear();
    // The plain pointers "busy" and "again" keep nothing alive, so with the list cleared all 50
    // can go; neither may be used after this.
    m->RemoveUnusedMenuChildNode();
    EXPECT_EQ(m->GetPooledCount(), 0);
}

}  // namespace
