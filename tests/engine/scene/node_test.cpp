#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/action/action.h"
#include "engine/scene/scene.h"
#include "engine/stage/engine.h"
#include "engine/testing/frame_pump.h"

namespace {

using Log = std::vector<std::string>;

struct Probe : eng::Node {
    Log* log;
    std::string name;
    int* deaths;
    Probe(Log* l, std::string n, int* d = nullptr) : log(l), name(std::move(n)), deaths(d) {}
    ~Probe() override {
        if (deaths) ++*deaths;
    }
    void onEnter() override {
        eng::Node::onEnter();
        log->push_back("enter " + name + (isRunning() ? " running" : ""));
    }
    void onExit() override {
        log->push_back("exit " + name);
        eng::Node::onExit();
    }
    void update(float) override { log->push_back("update " + name); }
};

eng::Engine::Options manualOptions() {
    eng::Engine::Options o;
    o.clock = std::make_unique<eng::ManualClock>();
    return o;
}

struct NodeTest : ::testing::Test {
    Log log;  // before the engine: probes still log while it shuts down
    eng::Engine engine{manualOptions()};
    eng::testing::FramePump pump{engine};
    eng::ReleasePoolScope pool;  // what a test autoreleases dies with it
    Probe* make(const std::string& name, int* deaths = nullptr) {
        auto* p = new Probe(&log, name, deaths);
        p->autorelease();
        return p;
    }
};

// Children keep (z, arrival) order, reordering moves a child behind its new
// z peers, and tags find the first child with the tag.
TEST_F(NodeTest, ChildrenOrderedByZThenArrival) {
    eng::Node* root = eng::Node::create();
    struct Row {
        const char* name;
        int z;
        int tag;
    };
    const Row rows[] = {{"a", 0, 1}, {"b", -2, 2}, {"c", 0, 3}, {"d", 5, 3}, {"e", -2, 4}};
    for (const Row& r : rows) root->addChild(make(r.name), r.z, r.tag);
    auto names = [&] {
        std::string s;
        for (const auto& c : root->children()) s += static_cast<Probe*>(c.get())->name;
        return s;
    };
    EXPECT_EQ(names(), "beacd");
    EXPECT_EQ(static_cast<Probe*>(root->childByTag(3))->name, "c");
    EXPECT_EQ(root->childByTag(99), nullptr);
    EXPECT_EQ(root->childAt(9), nullptr);
    root->reorderChild(root->childByTag(2), 0);
    EXPECT_EQ(names(), "eacbd");
    root->removeChildByTag(3);
    EXPECT_EQ(names(), "eabd");
    EXPECT_EQ(root->childCount(), 4u);
}

// Many adds, moves and removals with few distinct z-orders keep the children
// equal to a model kept as (z, arrival) by hand; removing a node that is not
// a child, or moving one, changes nothing.
TEST_F(NodeTest, ChildOrderMatchesAModelUnderManyChanges) {
    eng::Node* root = eng::Node::create();
    struct Entry {
        int z;
        unsigned long arrival;
        eng::Node* node;
    };
    std::vector<Entry> model;
    unsigned long arrival = 0;
    unsigned seed = 12345;
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    auto place = [&](eng::Node* n, int z) {
        Entry e{z, ++arrival, n};
        auto at = std::upper_bound(model.begin(), model.end(), z, [](int key, const Entry& m) { return key < m.z; });
        model.insert(at, e);
    };
    for (int step = 0; step < 3000; ++step) {
        const unsigned op = model.empty() ? 0 : next(4);
        const int z = static_cast<int>(next(7)) - 3;
        if (op <= 1) {
            eng::Node* n = eng::Node::create();
            root->addChild(n, z);
            place(n, z);
        } else if (op == 2) {
            const std::size_t i = next(static_cast<unsigned>(model.size()));
            eng::Node* n = model[i].node;
            model.erase(model.begin() + static_cast<long>(i));
            root->reorderChild(n, z);
            place(n, z);
            EXPECT_EQ(n->zOrder(), z);
        } else {
            const std::size_t i = next(static_cast<unsigned>(model.size()));
            root->removeChild(model[i].node);
            model.erase(model.begin() + static_cast<long>(i));
        }
    }
    eng::Node* stranger = eng::Node::create();
    root->removeChild(stranger);
    root->reorderChild(stranger, 1);
    EXPECT_EQ(stranger->zOrder(), 0);
    ASSERT_EQ(root->childCount(), model.size());
    for (std::size_t i = 0; i < model.size(); ++i) EXPECT_EQ(root->childAt(i), model[i].node) << i;
}

// Adding a node that already has a parent, itself or null changes nothing.
TEST_F(NodeTest, InvalidAddsAreIgnored) {
    eng::Node* a = eng::Node::create();
    eng::Node* b = eng::Node::create();
    eng::Node* c = make("c");
    a->addChild(c);
    b->addChild(c);
    a->addChild(a);
    a->addChild(nullptr);
    EXPECT_EQ(c->parent(), a);
    EXPECT_EQ(a->childCount(), 1u);
    EXPECT_EQ(b->childCount(), 0u);
}

// Entering runs children first and marks running before the node's own
// override continues; schedules made before entering wait for it; removing
// with cleanup stops schedules and actions and frees the node.
TEST_F(NodeTest, EnterExitAndCleanup) {
    auto scene = eng::Ref<eng::Scene>::adopt(new eng::Scene());
    int deaths = 0;
    Probe* parent = make("parent", &deaths);
    Probe* child = make("child", &deaths);
    parent->addChild(child);
    scene->addChild(parent);
    child->scheduleUpdate();
    child->runAction(eng::RepeatForeverAction::create(eng::DelayAction::create(1)));
    pump.step();  // nothing runs: the scene has not entered
    EXPECT_EQ(log, Log{});
    engine.stage().startScene(scene.get());
    pump.step();  // scene enters during this frame's draw
    pump.step();
    EXPECT_EQ(log, (Log{"enter child running", "enter parent running", "update child"}));
    log.clear();
    scene->removeChild(parent, true);
    EXPECT_EQ(log, (Log{"exit parent", "exit child"}));
    EXPECT_EQ(deaths, 2);  // cleanup dropped the schedule and the action: nothing retains them
}

// Removing without cleanup keeps schedules (paused) so the node can move to
// another parent and carry on.
TEST_F(NodeTest, RemoveWithoutCleanupKeepsSchedules) {
    auto scene = eng::Ref<eng::Scene>::adopt(new eng::Scene());
    engine.stage().startScene(scene.get());
    pump.step();
    eng::Node* holderA = eng::Node::create();
    eng::Node* holderB = eng::Node::create();
    scene->addChild(holderA);
    scene->addChild(holderB);
    Probe* p = make("p");
    holderA->addChild(p);
    p->scheduleUpdate();
    eng::Ref<eng::Node> keep(p);
    holderA->removeChild(p, false);
    pump.step();
    holderB->addChild(p);
    pump.step();
    EXPECT_EQ(log, (Log{"enter p running", "exit p", "enter p running", "update p"}));
}

// Transforms: position, anchor and scale map local points to the parent and
// world, and back; a zero scale inverts safely.
TEST_F(NodeTest, TransformsAndBoundingBox) {
    eng::Node* parent = eng::Node::create();
    eng::Node* child = eng::Node::create();
    parent->addChild(child);
    parent->setPosition(100, 50);
    parent->setScale(2);
    child->setContentSize(eng::Size(10, 20));
    child->setAnchorPoint(eng::Point(0.5f, 0.5f));
    child->setPosition(10, 10);
    eng::Point w = child->convertToWorldSpace(eng::Point(5, 10));  // the anchor
    EXPECT_FLOAT_EQ(w.x, 120);
    EXPECT_FLOAT_EQ(w.y, 70);
    eng::Point back = child->convertToNodeSpace(w);
    EXPECT_NEAR(back.x, 5, 1e-4);
    EXPECT_NEAR(back.y, 10, 1e-4);
    EXPECT_EQ(child->boundingBox(), eng::Rect(5, 0, 10, 20));
    child->setRotation(90);
    // Clockwise about the anchor: the top-right corner goes to the right, below.
    eng::Point r = child->nodeToParentTransform().apply(eng::Point(10, 20));
    EXPECT_NEAR(r.x, 20, 1e-4);
    EXPECT_NEAR(r.y, 5, 1e-4);
    child->setScale(0);
    eng::Point z = child->convertToNodeSpace(eng::Point(1, 1));
    EXPECT_FALSE(std::isnan(z.x));
}

// An invisible node is not visited (nor its children).
TEST_F(NodeTest, InvisibleSubtreeIsNotDrawn) {
    struct Drawn : eng::Node {
        int* n;
        explicit Drawn(int* c) : n(c) {}
        void draw() override { ++*n; }
    };
    int draws = 0;
    eng::Node* root = eng::Node::create();
    auto* a = new Drawn(&draws);
    auto* b = new Drawn(&draws);
    root->addChild(a);
    a->addChild(b);
    a->release();
    b->release();
    root->visit();
    EXPECT_EQ(draws, 2);
    a->setVisible(false);
    root->visit();
    EXPECT_EQ(draws, 2);
}

// The kept transform follows every property it depends on: after each
// change it equals the transform of a fresh node given the same properties.
TEST_F(NodeTest, KeptTransformFollowsEveryChange) {
    eng::Node* n = eng::Node::create();
    n->setContentSize(eng::Size(10, 20));
    auto same = [](const eng::AffineTransform& a, const eng::AffineTransform& b) {
        return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
    };
    auto fresh = [&]() {
        eng::Node* f = eng::Node::create();
        f->setContentSize(n->contentSize());
        f->setAnchorPoint(n->anchorPoint());
        f->setPosition(n->position());
        f->setScaleX(n->scaleX());
        f->setScaleY(n->scaleY());
        f->setRotation(n->rotation());
        f->setSkewX(n->skewX());
        f->setSkewY(n->skewY());
        return f->nodeToParentTransform();
    };
    const std::vector<std::function<void()>> changes = {
        [&] { n->setPosition(3, 4); },
        [&] { n->setPosition(eng::Point(5, 6)); },
        [&] {
            n->setAnchorPoint({0.5f, 1});
        },
        [&] { n->setContentSize(eng::Size(7, 9)); },
        [&] { n->setScale(2); },
        [&] { n->setScaleX(3); },
        [&] { n->setScaleY(0.5f); },
        [&] { n->setRotation(30); },
        [&] { n->setSkewX(10); },
        [&] { n->setSkewY(-5); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        n->nodeToParentTransform();  // kept before the change
        changes[i]();
        EXPECT_TRUE(same(n->nodeToParentTransform(), fresh())) << "change " << i;
    }
}

// Children that change the tree while it is visited: one removes its next
// sibling, one removes itself, one adds a child to the parent. Every child
// there at the start is visited once, none is freed while visited, and the
// next visit sees the changed tree.
TEST_F(NodeTest, TreeChangesDuringAVisitAreSafe) {
    struct Actor : eng::Node {
        Log* log;
        std::string name;
        std::function<void(Actor*)> act;
        void draw() override {
            log->push_back(name);
            if (act) {
                auto once = std::move(act);
                act = nullptr;
                once(this);
            }
        }
    };
    eng::Node* root = eng::Node::create();
    std::vector<Actor*> kids;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        auto* k = new Actor();
        k->log = &log;
        k->name = name;
        root->addChild(k);
        k->release();  // the root holds the only reference
        kids.push_back(k);
    }
    Actor* b = kids[1];
    kids[0]->act = [root, b](Actor*) { root->removeChild(b); };    // next sibling
    kids[2]->act = [](Actor* self) { self->removeFromParent(); };  // itself
    kids[3]->act = [this, root](Actor*) {
        auto* extra = new Actor();
        extra->log = &log;
        extra->name = "x";
        root->addChild(extra, -1);
        extra->release();
    };
    root->visit();
    EXPECT_EQ(log, (Log{"a", "b", "c", "d", "e"}));
    log.clear();
    root->visit();
    EXPECT_EQ(log, (Log{"x", "a", "d", "e"}));
}

}  // namespace
