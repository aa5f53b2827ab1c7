// The note layer's geometry, stacking, pull texts and inertia, and the side
// bar's fractions, on the recording backend with the fixed-metric glyphs.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/diagnostics.h"
#include "engine/script/lua_runtime.h"
#include "engine/scene/sprite.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/ui/label_nodes/label_fixture.h"
#include "ui/label_nodes/note_layer.h"
#include "ui/label_nodes/side_bar.h"
#include "ui/widgets/ui_node.h"

namespace {

// A widget parent that keeps the side-bar feed.
class FeedOwner : public CUINode {
public:
    // Called with the scroll offset first and the content height second. The calls are kept in
    // order, so a test reads feeds.back() for the state after the latest change.
    void UpdateSideBar(float offset, float total) override { feeds.emplace_back(offset, total); }
    std::vector<std::pair<float, float>> feeds;
};

// A 200 x 100 layer under a FeedOwner, with a distinct script text for each pull event. A test
// moves the layer with drag(), then reads y() for the place, texts for the scripts that ran and
// owner->feeds for what the side bar was told.
class NoteLayerTest : public ltest::LabelRig {
protected:
    void SetUp() override {
        // The base has to run first: it starts the rig whose scene takes the owner below.
        ltest::LabelRig::SetUp();
        eng::ScriptEngineSlot::set(eng::LuaRuntime::create({}));
        // The observer is static and captures this fixture. It keeps the calls whose flag marks
        // them as script text, so texts holds the source strings, such as "EndDrag = 1", in the
        // order they ran.
        eng::LuaRuntime::setCallObserver([this](const std::string& what, const std::vector<std::string>&, bool text) {
            if (text) texts.push_back(what);
        });
        owner = new FeedOwner();
        owner->autorelease();
        m_rig.scene()->addChild(owner);
        // The expected numbers rest on this size: content higher than 100 scrolls, and 200 is the
        // width that notes are aligned in.
        layer = CCNoteLayer::create(eng::Size(200, 100));
        owner->addChild(layer);
        layer->setScriptFunctionOnDownDragIndicating("DownInd = 1");
        layer->setScriptFunctionOnDownDragFresh("DownFresh = 1");
        layer->setScriptFunctionOnUpDragIndicating("UpInd = 1");
        layer->setScriptFunctionOnUpDragFresh("UpFresh = 1");
        layer->setScriptFunctionOnEndDrag("EndDrag = 1");
    }
    void TearDown() override {
        // The observer goes before the base tears the stage down, since it would otherwise outlive
        // the fixture it points to.
        eng::LuaRuntime::setCallObserver({});
        ltest::LabelRig::TearDown();
    }
    // A node with a size and nothing to draw, so stack heights are exact and don't depend on a
    // font.
    eng::Node* block(float w, float h) {
        eng::Node* n = eng::Node::create();
        n->setContentSize(eng::Size(w, h));
        return n;
    }
    // The default x of 50 lies inside the layer, so y alone decides whether a touch hits it.
    static eng::Touch touchAt(float y, float prevY, float x = 50) {
        eng::Touch t;
        t.location = eng::Point(x, y);
        t.previousLocation = eng::Point(x, prevY);
        return t;
    }
    // A drag that starts at y 50 and moves by each step in turn.
    void drag(const std::vector<float>& steps, bool end = true) {
        float y = 50;
        eng::Touch t = touchAt(y, y);
        // A refused start leaves this helper but not the calling test, which goes on to its own
        // checks.
        ASSERT_TRUE(layer->touchBegan(t));
        for (float d : steps) {
            eng::Touch m = touchAt(y + d, y);
            layer->touchMoved(m);
            y += d;
        }
        // The release passes the starting touch, whose two locations are both y 50, so it adds no
        // movement to that of the steps.
        if (end) layer->touchEnded(t);
    }
    // Notes hang below the container's origin at negative y. At 100 the top of the content meets
    // the top of the layer, and a larger y brings later notes into view.
    float y() const { return layer->container()->position().y; }

    // Plain pointers into the scene tree, good until the base TearDown removes the scene's
    // children.
    FeedOwner* owner = nullptr;
    CCNoteLayer* layer = nullptr;
    std::vector<std::string> texts;
};

TEST_F(NoteLayerTest, GeometryFollowsPushAlignmentForContentShorterAndLongerThanTheLayer) {
    struct Row {
        int push;
        // pushY is the total for Up, 50 + total / 2 for Center and 100 for Down: a total of 40
        // centred gives 50 + 20 = 70, and 150 gives 125. Content longer than the layer scrolls
        // between bottom 100 and ceil = total; shorter content has both ends at pushY. An
        // alignment that is none of the three gives zeros.
        float total, pushY, ceil, bottom;
    } rows[] = {
        {CCNoteLayer::PushUp, 40, 40, 40, 40},
        {CCNoteLayer::PushUp, 150, 150, 150, 100},
        {CCNoteLayer::PushCenter, 40, 70, 70, 70},
        {CCNoteLayer::PushCenter, 150, 125, 150, 100},
        {CCNoteLayer::PushDown, 40, 100, 100, 100},
        {CCNoteLayer::PushDown, 150, 100, 150, 100},
        {7, 40, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "push " << r.push << " total " << r.total);
        layer->clearAllNotes();
        // Clearing the notes leaves added nodes in the container, so the last row's block is
        // removed separately.
        layer->container()->removeAllChildren(true);
        layer->addNote(block(50, r.total));
        layer->setPushAlignment(r.push);
        EXPECT_FLOAT_EQ(layer->getTotalHeight(), r.total);
        EXPECT_FLOAT_EQ(layer->getPushAlignmentY(), r.pushY);
        // Setting the alignment also moves the container there at once.
        EXPECT_FLOAT_EQ(y(), r.pushY);
        EXPECT_FLOAT_EQ(layer->getCeilY(), r.ceil);
        EXPECT_FLOAT_EQ(layer->getBottomY(), r.bottom);
    }
    // Down with short content: it sits at the top and cannot move.
    layer->setPushAlignment(CCNoteLayer::PushDown);
    layer->container()->removeAllChildren(true);
    layer->addNote(block(50, 40));
    // Dragging past the ends has not been enabled here, so even steps of 30 and 60 run no pull
    // text and leave y where it was.
    drag({-30, 60});
    EXPECT_FLOAT_EQ(y(), 100);
    EXPECT_TRUE(texts == std::vector<std::string>{"EndDrag = 1"});
}

TEST_F(NoteLayerTest, StackedNodesAreAlignedAndOffsetAndSurviveClearing) {
    layer->container()->removeAllChildren(true);  // the label, so only blocks stack
    // For a block 50 wide in the 200-wide layer: left 0, centre (200 - 50) / 2 = 75, right 200 -
    // 50 = 150.
    const float xs[] = {0, 75, 150};
    for (int a = 0; a < 3; ++a) {
        layer->setTextAlignment(a);
        EXPECT_FLOAT_EQ(layer->getTextAlignmentX(block(50, 10)), xs[a]) << a;
    }
    layer->setTextAlignment(1);
    eng::Node* a = block(50, 30);
    eng::Node* b = block(120, 20);
    layer->addNote(a);
    layer->addNote(nullptr);  // nothing at all
    EXPECT_EQ(layer->getNoteCount(), 1);
    layer->addNote(b);
    EXPECT_EQ(layer->getNoteCount(), 2);
    layer->setNoteOffset(5);  // relays out: 30 + 5 + 20
    EXPECT_FLOAT_EQ(layer->getTotalHeight(), 55);
    EXPECT_FLOAT_EQ(a->position().x, 75);
    // With the anchor at (0, 0) a position is the block's lower left corner, so y is minus the
    // height stacked down to its lower edge: -30, then -(30 + 5 + 20) = -55.
    EXPECT_FLOAT_EQ(a->position().y, -30);
    EXPECT_FLOAT_EQ(b->position().x, 40);
    EXPECT_FLOAT_EQ(b->position().y, -55);
    EXPECT_EQ(a->anchorPoint(), eng::Point(0, 0));
    EXPECT_FALSE(layer->getNeedViewCut());
    ASSERT_FALSE(owner->feeds.empty());
    // The offset fed is the container's y less the layer height, here 100 - 100 = 0.
    EXPECT_EQ(owner->feeds.back(), std::make_pair(0.0f, 55.0f));

    layer->clearAllNotes();
    EXPECT_EQ(layer->getNoteCount(), 0);
    EXPECT_FLOAT_EQ(layer->getTotalHeight(), 0);
    EXPECT_EQ(owner->feeds.back(), std::make_pair(0.0f, 0.0f));
    // Clearing resets the count and the height but does not detach nodes that were added.
    EXPECT_EQ(a->parent(), layer->container());
    EXPECT_EQ(b->parent(), layer->container());
    layer->addNote(block(10, 10));  // the height starts again from nothing
    // The new block's 10 plus the note offset of 5; the two old blocks, still in the container,
    // add nothing.
    EXPECT_FLOAT_EQ(layer->getTotalHeight(), 15);

    // Push Up feeds the part scrolled out of sight.
    layer->addNote(block(10, 200));
    layer->setPushAlignment(CCNoteLayer::PushUp);
    // Push Up puts the container at y = total, so the offset is the total less the layer height of
    // 100.
    EXPECT_FLOAT_EQ(owner->feeds.back().first, layer->getTotalHeight() - 100);
    EXPECT_TRUE(layer->getNeedViewCut());
}

TEST_F(NoteLayerTest, NotesAppendLinesToTheLabelAndClippingFollowsTheirSize) {
    CCLabelDynBMFont* label = layer->label();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->tag(), CCNoteLayer::LABEL_TAG);
    // Notes are lines of one label, and a label without multi-line does not break at a newline.
    EXPECT_TRUE(label->getMultiLineEnabled());
    layer->addNewNote("hello");
    EXPECT_EQ(layer->getNoteCount(), 1);
    // Kept as measured rather than written as a number, because it depends on the label's font.
    const float one = layer->getTotalHeight();
    EXPECT_GT(one, 0);
    EXPECT_FLOAT_EQ(label->position().y, -one);
    EXPECT_FALSE(layer->getNeedViewCut());
    for (int i = 0; i < 12; ++i) layer->addNewNote("line");
    EXPECT_EQ(layer->getNoteCount(), 13);
    EXPECT_GT(layer->getTotalHeight(), 100);
    EXPECT_TRUE(layer->getNeedViewCut());
    EXPECT_EQ(owner->feeds.back(), std::make_pair(0.0f, layer->getTotalHeight()));

    // The scissor box is the layer's world rectangle while the content is
    // longer than the layer and view cut is on.
    owner->setPosition(10.7f, 5.2f);
    auto* gl = dynamic_cast<eng::RecordingGl*>(&m_rig.renderer().gl());
    ASSERT_NE(gl, nullptr);
    // Whether any draw was clipped; every clipped one had the layer's box.
    auto clipped = [gl] {
        bool any = false;
        for (const auto& d : gl->draws()) {
            if (!d.scissor) continue;
            any = true;
            // The owner stands at (10.7, 5.2), and the box drops the fractions.
            EXPECT_EQ(d.scissorBox[0], 10);
            EXPECT_EQ(d.scissorBox[1], 5);
            EXPECT_EQ(d.scissorBox[2], 200);
            EXPECT_EQ(d.scissorBox[3], 100);
        }
        return any;
    };
    // Earlier draws are dropped so that the checks see this frame alone.
    gl->clearCalls();
    m_rig.frame();
    EXPECT_FALSE(gl->draws().empty());
    EXPECT_TRUE(clipped());
    // The clip must be taken off again after the layer, or it would cut whatever is drawn next.
    EXPECT_EQ(m_rig.renderer().scissorDepth(), 0u);
    layer->setViewCut(false);
    gl->clearCalls();
    m_rig.frame();
    // The content is still too long here, so the switch alone turns the clipping off.
    EXPECT_FALSE(clipped());
    layer->clearAllNotes();
    EXPECT_FALSE(layer->getNeedViewCut());
    EXPECT_EQ(label->text(), u"");
}

TEST_F(NoteLayerTest, PullTextsRunOncePerDragAndTheFlagsClearOnRelease) {
    layer->addNote(block(50, 40));  // Down: bottom and ceiling both 100
    layer->setOverDragEnable(true);
    // The first step goes 12 past the end at once, which runs the fresh text without the
    // indicating one; the two small steps that follow do not run it again.
    drag({-12, -1, -1});
    EXPECT_TRUE(texts == (std::vector<std::string>{"DownFresh = 1", "EndDrag = 1"}));
    // The first move is undamped; later ones past the end move 0.35 of the finger.
    EXPECT_FLOAT_EQ(y(), 100 - 12 - 0.35f - 0.35f);
    texts.clear();
    // Put back by hand, so that this drag starts at the end whatever place the last one left.
    layer->container()->setPosition(0, 100);
    drag({6, 5});  // 6 past the ceiling, then 6 + 1.75
    EXPECT_TRUE(texts == (std::vector<std::string>{"UpInd = 1", "EndDrag = 1"}));
    texts.clear();
    layer->container()->setPosition(0, 100);
    drag({6, 20});  // indicating, then 6 + 7 past: fresh
    // The indicating text runs again although the previous drag ran it too, which shows that the
    // release cleared its flag.
    EXPECT_TRUE(texts == (std::vector<std::string>{"UpInd = 1", "UpFresh = 1", "EndDrag = 1"}));
    texts.clear();
    layer->container()->setPosition(0, 100);
    drag({-4});  // under the drag threshold
    EXPECT_TRUE(texts == std::vector<std::string>{"EndDrag = 1"});
    texts.clear();
    eng::Touch t = touchAt(50, 50);
    ASSERT_TRUE(layer->touchBegan(t));
    layer->touchCancelled(t);
    // A cancelled touch counts as an end of the drag, even without a move.
    EXPECT_TRUE(texts == std::vector<std::string>{"EndDrag = 1"});
    // Outside the layer nothing is claimed.
    eng::Touch out = touchAt(150, 150, 50);
    EXPECT_FALSE(layer->touchBegan(out));
}

TEST_F(NoteLayerTest, InertiaStartsAtTheTopSpeedAndFallsFivePerSecondUntilAnEnd) {
    layer->addNote(block(50, 300));  // Down: bottom 100, ceiling 300
    drag({50});
    EXPECT_FLOAT_EQ(y(), 150);
    EXPECT_FLOAT_EQ(layer->scrollSpeed(), 35);
    EXPECT_FLOAT_EQ(layer->scrollDirection(), 1);
    EXPECT_TRUE(layer->isCoasting());
    layer->updateSelfPos(0.5f);
    // A call moves by the whole current speed, 150 + 35 = 185, while the loss of speed goes by the
    // time passed: 5 * 0.5 = 2.5, leaving 32.5.
    EXPECT_FLOAT_EQ(y(), 185);
    EXPECT_FLOAT_EQ(layer->scrollSpeed(), 32.5f);
    EXPECT_FLOAT_EQ(owner->feeds.back().first, 85);
    // The following calls add 32.5, 30, 27.5 and 25, which brings 185 to exactly 300. The limit of
    // ten keeps a coast that fails to stop from hanging the test.
    for (int i = 0; i < 10 && layer->isCoasting(); ++i) layer->updateSelfPos(0.5f);
    EXPECT_FLOAT_EQ(y(), 300);
    EXPECT_FALSE(layer->isCoasting());

    // Driven by frames, the coast runs on the scheduler and a new touch stops it.
    layer->container()->setPosition(0, 300);
    drag({-3});
    EXPECT_TRUE(layer->isCoasting());
    m_rig.frame();
    m_rig.frame();
    // The drag itself ends at 300 - 3 = 297; anything lower comes from the coast.
    EXPECT_LT(y(), 297);
    eng::Touch t = touchAt(50, 50);
    ASSERT_TRUE(layer->touchBegan(t));
    EXPECT_FALSE(layer->isCoasting());
    EXPECT_FLOAT_EQ(layer->scrollSpeed(), 0);
    const float rest = y();
    // One more frame shows that the scheduler no longer moves the container.
    m_rig.frame();
    EXPECT_FLOAT_EQ(y(), rest);
}

// ---- side bar -------------------------------------------------------------------------

class SideBarTest : public ltest::LabelRig {
protected:
    void SetUp() override {
        ltest::LabelRig::SetUp();
        dir = rtest::scratchDir();
        // The two pictures differ in width and height, so a scale taken from the wrong one shows:
        // the bar needs 8 / 4 = 2 across and 100 / 10 = 10 along, the base 8 / 2 = 4 and 100 / 20
        // = 5.
        ASSERT_TRUE(rtest::writePng(dir + "bar.png", *rtest::solidImage(4, 10, 0xff0000ff)));
        ASSERT_TRUE(rtest::writePng(dir + "base.png", *rtest::solidImage(2, 20, 0x00ff00ff)));
    }
    std::string file(const char* name) const { return dir + name; }
    std::string dir;
};

TEST_F(SideBarTest, FractionAndPlaceFollowTheOffsetAndTheBarHidesWhileTheContentFits) {
    CCSideBar* bar = CCSideBar::create(file("base.png").c_str(), file("bar.png").c_str(), 8, eng::Size(8, 100));
    ASSERT_NE(bar, nullptr);
    m_rig.scene()->addChild(bar);
    ASSERT_NE(bar->bar(), nullptr);
    ASSERT_NE(bar->base(), nullptr);
    EXPECT_EQ(bar->bar()->zOrder(), 1);
    EXPECT_EQ(bar->base()->zOrder(), 0);
    EXPECT_FLOAT_EQ(bar->fullLengthScale(), 10);
    EXPECT_FLOAT_EQ(bar->bar()->scaleX(), 2);
    EXPECT_FLOAT_EQ(bar->base()->scaleX(), 4);
    EXPECT_FLOAT_EQ(bar->base()->scaleY(), 5);
    // Held by its upper right corner, the bar shrinks towards the start of the list and moves down
    // from there.
    EXPECT_EQ(bar->bar()->anchorPoint(), eng::Point(1, 1));
    EXPECT_EQ(bar->bar()->position(), eng::Point(8, 100));

    struct Row {
        float offset, total;
        bool shown;
        // The fraction is 100 over the larger of total and offset + 100, with any distance before
        // the start added: offset 250 of 300 gives 100 / 350, and -20 gives 100 / 320. The bar
        // then sits at 100 less the offset times the fraction, a negative offset counting as 0.
        float fraction, y;
    } rows[] = {
        {0, 50, false, 1, 100},  // fits, not scrolled
        {5, 50, true, 100.0f / 105, 100 - 5 * 100.0f / 105},
        {-20, 300, true, 100.0f / 320, 100},  // past the start: shorter, at the start
        {50, 300, true, 100.0f / 300, 100 - 50.0f / 3},
        {250, 300, true, 100.0f / 350, 100 - 250 * 100.0f / 350},  // past the end
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.offset << " of " << r.total);
        bar->updateBar(r.offset, r.total);
        EXPECT_EQ(bar->bar()->isVisible(), r.shown);
        EXPECT_EQ(bar->base()->isVisible(), r.shown);
        // A hidden bar's scale and place are not checked.
        if (!r.shown) continue;
        EXPECT_FLOAT_EQ(bar->visibleFraction(), r.fraction);
        EXPECT_FLOAT_EQ(bar->bar()->scaleY(), r.fraction * 10);
        EXPECT_FLOAT_EQ(bar->bar()->position().y, r.y);
    }
    // The last row left the bar shown, so a total of 0 is not taken as content that fits, which
    // would hide it.
    bar->updateBar(0, 0);  // no content: unchanged
    EXPECT_TRUE(bar->bar()->isVisible());

    // A horizontal bar runs along x and is turned; flip changes the anchors.
    bar->setListType(1);
    bar->setAllSize(8, eng::Size(8, 100), true);
    EXPECT_FLOAT_EQ(bar->bar()->rotation(), -90);
    EXPECT_EQ(bar->bar()->anchorPoint(), eng::Point(1, 1));
    bar->updateBar(50, 300);
    // Along x the bar starts from 0 and moves by offset times fraction, 50 * 100 / 300.
    EXPECT_FLOAT_EQ(bar->bar()->position().x, 50.0f / 3);
    EXPECT_FLOAT_EQ(bar->bar()->position().y, 0);
}

TEST_F(SideBarTest, EmptyBarsTakeTheirImagesLaterAndBadFilesGiveNoBar) {
    CCSideBar* bar = CCSideBar::create();
    ASSERT_NE(bar, nullptr);
    m_rig.scene()->addChild(bar);
    bar->updateBar(10, 50);  // no sprites yet: nothing
    bar->setBarTexture(nullptr, false);
    EXPECT_EQ(bar->bar(), nullptr);
    // The size is given before there are pictures, and is applied to them when they arrive.
    bar->setAllSize(8, eng::Size(8, 100), false);
    bar->setBarTexture(file("bar.png").c_str(), false);
    bar->setBaseTexture(file("base.png").c_str(), false);
    ASSERT_NE(bar->bar(), nullptr);
    ASSERT_NE(bar->base(), nullptr);
    // The bar lies above the base although its picture was set first.
    EXPECT_EQ(bar->bar()->zOrder(), 1);
    EXPECT_FLOAT_EQ(bar->fullLengthScale(), 10);
    bar->setBarTexture("", false);  // clears the picture, keeps the sprite
    ASSERT_NE(bar->bar(), nullptr);
    EXPECT_EQ(bar->bar()->texture(), nullptr);
    bar->setBarTexture(file("base.png").c_str(), false);  // a 2 x 20 picture now
    EXPECT_NE(bar->bar()->texture(), nullptr);
    // The scales are worked out again from the new picture: 100 / 20 = 5 along and 8 / 2 = 4
    // across.
    EXPECT_FLOAT_EQ(bar->fullLengthScale(), 5);
    EXPECT_FLOAT_EQ(bar->bar()->scaleX(), 4);

    eng::testing::LogCapture logs;
    EXPECT_EQ(CCSideBar::create(file("base.png").c_str(), file("missing.png").c_str(), 8, eng::Size(8, 100)), nullptr);
    // Declared after the missing-file case, so the one box counted belongs to the null base path.
    eng::testing::BoxCapture boxes;
    EXPECT_EQ(CCSideBar::create(nullptr, file("bar.png").c_str(), 8, eng::Size(8, 100)), nullptr);
    EXPECT_EQ(boxes.count(), 1u);
    CCSideBar* twice = CCSideBar::create(file("base.png").c_str(), file("bar.png").c_str(), 8, eng::Size(8, 100));
    ASSERT_NE(twice, nullptr);
    // A bar that already has its sprites refuses a second init, even with the arguments that built
    // it.
    EXPECT_FALSE(twice->initWithBase(file("base.png").c_str(), file("bar.png").c_str(), 8, eng::Size(8, 100)));
}

}  // namespace
