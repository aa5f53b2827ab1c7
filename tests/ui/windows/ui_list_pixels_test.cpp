// Lists, their side bar and the note layer on the real GL path: what shows
// inside a list's box, a list inside a clipped panel, a lifted item over
// another window, the bar's length and a note layer's clip.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/gles2/egl_gl.h"
#include "engine/scene/sprite.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/ui/windows/ui_list_fixture.h"
#include "ui/label_nodes/note_layer.h"
#include "ui/widgets/ui_texture.h"

namespace {

using uitest::ListWindow;

const unsigned kRed = 0xC03020FF, kGreen = 0x30B040FF, kBlue = 0x2040C0FF;

class ListPixels : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto gl = eng::EglGl::create(256, 128, &error);
        ASSERT_TRUE(gl) << "no EGL context: " << error;
        ASSERT_TRUE(w.start(std::move(gl)));
        w.frame();
        w.image("red.png", 4, 4, kRed);
        w.image("green.png", 4, 4, kGreen);
        w.image("blue.png", 2, 4, kBlue);
        w.stage().write("Red.uii",
                        uitest::layoutXml(uitest::node("UITexture", "c",
                                                       "<Property Name=\"AbsoluteSize\" Value=\"w:100 h:20\"/>"
                                                       "<Property Name=\"Image\" Value=\"red.png\"/>"),
                                          "w:100 h:20"));
    }
    unsigned at(float x, float y) {
        eng::Ref<eng::Image> img = w.stage().rig().readFrame();
        return rtest::pixel(*img, static_cast<int>(std::lround(x)), 127 - static_cast<int>(std::lround(y)));
    }
    bool isBg(float x, float y) { return rtest::near(at(x, y), 0x000000FF); }
    bool is(float x, float y, unsigned c) { return rtest::near(at(x, y), c); }
    CUIList* redList(const eng::Rect& rect, int items) {
        CUIList* l = w.list(UI_LIST_IN_COLUMNS, rect, 0, MENU_ITEM_DOCK_LEFT);
        for (int i = 0; i < items; ++i) l->AddListItemWithUIFile("Red.uii", -1);
        return l;
    }
    ListWindow w;
};

TEST_F(ListPixels, AScrolledListShowsOnlyItemsInsideItsBoxUnlessTheCutIsOff) {
    CUIList* l = redList(eng::Rect(20, 20, 100, 60), 6);
    l->GetUIMenu()->SetMenuPos(0, 100);  // items 2 to 4 in view, item 5 just below
    w.frame();
    EXPECT_TRUE(is(50, 30, kRed));
    EXPECT_TRUE(is(50, 70, kRed));
    EXPECT_TRUE(isBg(50, 10));  // item 5 lies below the box
    EXPECT_TRUE(isBg(150, 50));
    l->SetViewCut(false);
    w.frame();
    EXPECT_TRUE(is(50, 10, kRed));
    EXPECT_TRUE(isBg(50, 100));  // culled: it does not meet the view
    EXPECT_EQ(eng::Renderer::current()->scissorDepth(), 0u);
}

TEST_F(ListPixels, AListInsideAClippedPanelKeepsThePanelsClip) {
    CUINode* panel = uitest::addWidget(w.window, UI_NODE_TEXTURE, -1, eng::Rect(20, 20, 100, 30));
    auto* list =
        static_cast<CUIList*>(uitest::addWidget(w.window, UI_NODE_LIST, panel->tag(), eng::Rect(0, 0, 100, 60)));
    list->InitNode(true);
    for (int i = 0; i < 3; ++i) list->AddListItemWithUIFile("Red.uii", -1);
    w.frame();
    panel->SetViewCut(true);
    w.frame();
    EXPECT_TRUE(is(50, 30, kRed));  // inside both boxes
    EXPECT_TRUE(isBg(50, 70));      // inside the list's box, outside the panel's
    EXPECT_EQ(eng::Renderer::current()->scissorDepth(), 0u);
}

TEST_F(ListPixels, ALiftedItemCoversTheOtherWindowsAndTheBarFollowsTheFraction) {
    CUIList* l = redList(eng::Rect(20, 20, 100, 60), 6);
    l->SetSideBarFile("blue.png", true);
    l->UpdateUISize();
    CUIMenu* m = l->GetUIMenu();
    // Another window over the list's right half.
    CUIInterface* over = CUIInterface::create();
    over->SetDesignSize(eng::Size(256, 128));
    w.stage().scene()->addChild(over);
    auto* cover = static_cast<CUITexture*>(uitest::addWidget(over, UI_NODE_TEXTURE, -1, eng::Rect(150, 20, 60, 60)));
    cover->SetTextrue("green.png", true, false);
    w.frame();
    // Six items of 20 in a view of 60: the bar is half the list's height, at the top.
    EXPECT_TRUE(is(118, 70, kBlue));
    EXPECT_FALSE(is(118, 30, kBlue));
    m->SetMenuPos(0, 90);
    m->UpdateSideBar();
    w.frame();
    EXPECT_TRUE(is(118, 40, kBlue));  // 30 scrolled: the bar from 15 to 45 of the list
    EXPECT_FALSE(is(118, 72, kBlue));

    CUIInterface* item = l->GetItem(2, -1);
    m->AddTopDraw(item);
    item->setPosition(140, -70);  // over the other window, outside the list's box
    w.frame();
    EXPECT_TRUE(is(180, 50, kRed));
    EXPECT_TRUE(is(200, 70, kGreen));
    m->ClearTopDraw();
    w.frame();
    EXPECT_TRUE(is(180, 50, kGreen));
}

TEST_F(ListPixels, ANoteLayerClipsItsContentToItsRectangle) {
    CCNoteLayer* layer = CCNoteLayer::create(eng::Size(60, 40));
    layer->setPosition(40, 40);
    w.stage().scene()->addChild(layer);
    // 80 x 120 under the (empty) label's line, centred on the layer's 60 x 40
    // and pushed up: it runs from the layer's bottom edge past its top.
    layer->addNote(eng::Sprite::createWithTexture(w.stage().rig().texture(80, 120, kGreen)));
    layer->setPushAlignment(CCNoteLayer::PushUp);
    w.frame();
    ASSERT_TRUE(layer->getNeedViewCut());
    EXPECT_TRUE(is(60, 60, kGreen));
    EXPECT_TRUE(isBg(60, 100));  // the content runs past the top edge
    EXPECT_TRUE(isBg(35, 60));   // and past the left one
    layer->setViewCut(false);
    w.frame();
    EXPECT_TRUE(is(60, 100, kGreen));
    EXPECT_TRUE(is(35, 60, kGreen));
}

}  // namespace
