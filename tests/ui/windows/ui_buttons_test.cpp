// The push button, the draggable action button and the slider through the
// engine's touch router: the handler texts they run, in order, in both
// update modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/render/renderer.h"
#include "engine/testing/captures.h"
#include "platform/device/device.h"
#include "tests/ui/windows/ui_buttons_fixture.h"
#include "ui/widgets/ui_button.h"
#include "ui/widgets/ui_slider_bar.h"

namespace {

using Log = std::vector<std::string>;

// Gives each button state an image of its own colour, all 60 x 40 like the button under test.
class UIButtons : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.start());
        w.image("n.png", 60, 40, 0xFF0000FF);
        w.image("s.png", 60, 40, 0x00FF00FF);
        w.image("d.png", 60, 40, 0x0000FFFF);
    }
    // The device object is shared by the whole process, so a tablet flag left on by a test that
    // stopped early would change the drag offsets of later tests.
    void TearDown() override { plat::Device::shared().setTablet(false); }

    // The button covers x 20 to 80 and y 20 to 60 in the window, so the gestures at (40, 40) land
    // on it. Each handler text is a Lua comment: running it has no effect in the interpreter, but
    // the observer records it.
    CUISpriteButton* button(bool deferred) {
        auto* b =
            w.widget<CUISpriteButton>(UI_NODE_SPRITE_BUTTON, eng::Rect(20, 20, 60, 40), deferred, [](CUIBaseData* r) {
                r->SetString(UIA_NormalImage, "n.png");
                r->SetString(UIA_SelelctImage, "s.png");
                r->SetString(UIA_DisableImage, "d.png");
            });
        w.pump().step();  // the deferred update, in either mode
        for (const char* e : {"Select", "Unselect", "Unselect2", "Activate", "LongPress"})
            b->SetScriptFunction(e, std::string("--") + e);
        // Drops whatever ran while the button was built, so that a test sees its own gesture only.
        w.log.clear();
        return b;
    }
    uitest::WidgetWindow w;
};

// One button per mode goes through all the gestures in turn, which also checks that no press state
// leaks from one gesture into the next.
TEST_F(UIButtons, SpriteButtonHandlerOrder) {
    struct Case {
        const char* name;
        bool longPress;
        std::function<void(uitest::WidgetWindow&)> gesture;
        Log expected;
    };
    // The full sequence for a release on the button; Activate comes last, after both unselect
    // handlers.
    const Log released = {"--Select", "--Unselect", "--Unselect2", "--Activate"};
    const Case cases[] = {
        {"tap", true,
         [](uitest::WidgetWindow& w) {
             w.begin(40, 40);
             w.end(40, 40);
         },
         released},
        {"held with a long-press handler",
         true,
         [](uitest::WidgetWindow& w) {
             // Once LongPress has run, the release still unselects the button but no longer
             // activates it.
             w.begin(40, 40);
             w.pump().run(16);  // 0.42 s
             w.end(40, 40);
         },
         {"--Select", "--LongPress", "--Unselect", "--Unselect2"}},
        {"held without one", false,
         [](uitest::WidgetWindow& w) {
             // The same hold with an empty LongPress text ends as an ordinary click, so it is the
             // handler and not the time held that suppresses Activate.
             w.begin(40, 40);
             w.pump().run(16);
             w.end(40, 40);
         },
         released},
        {"slid off",
         true,
         [](uitest::WidgetWindow& w) {
             // (200, 100) lies outside the button. Unselect and Unselect2 still run, once each,
             // and the release out there adds no Activate.
             w.begin(40, 40);
             w.move(200, 100);
             w.end(200, 100);
         },
         {"--Select", "--Unselect", "--Unselect2"}},
        {"cancelled",
         true,
         [](uitest::WidgetWindow& w) {
             // A cancel unselects like a release but does not activate, even though the finger is
             // still over the button.
             w.begin(40, 40);
             w.cancel(40, 40);
         },
         {"--Select", "--Unselect", "--Unselect2"}},
        {"two taps activate twice",
         true,
         [](uitest::WidgetWindow& w) {
             // The injector is called directly here and takes y downwards: 128 - 88 = 40, the same
             // spot as in the other cases.
             w.touches().tap(1, 40, 88);
             w.pump().step();
             w.touches().tap(1, 40, 88);
         },
         {"--Select", "--Unselect", "--Unselect2", "--Activate", "--Select", "--Unselect", "--Unselect2",
          "--Activate"}},
    };
    for (bool deferred : {false, true}) {
        CUISpriteButton* b = button(deferred);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (deferred ? " (deferred)" : ""));
            // Set again for each case because the button is reused; an empty text switches the
            // long press off.
            b->SetScriptFunction("LongPress", c.longPress ? "--LongPress" : "");
            w.log.clear();
            c.gesture(w);
            // Extra frames after the gesture, so that a handler which runs late or twice would
            // show up in the log.
            w.pump().run(3);
            EXPECT_EQ(w.log, c.expected);
        }
        // The next mode's button takes the same rectangle, so this one must be gone before it can
        // receive the touches.
        b->removeFromParent(true);
    }
}

// The held frame shows the selected image; a disabled button shows its
// disabled image and takes no touch.
TEST_F(UIButtons, SpriteButtonImagesFollowTheState) {
    for (bool deferred : {false, true}) {
        SCOPED_TRACE(deferred);
        CUISpriteButton* b = button(deferred);
        eng::ImageItem* item = b->GetMenuItem();
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->normalImage(), nullptr);
        EXPECT_EQ(item->normalImage()->boundingBox().size, eng::Size(60, 40));
        w.begin(40, 40);
        // No frame is pumped after touch-down: the images switch inside the touch call itself, in
        // deferred mode too.
        EXPECT_TRUE(item->selectedImage()->isVisible());
        EXPECT_FALSE(item->normalImage()->isVisible());
        EXPECT_EQ(b->GetTounchPos(), eng::Point(40, 40));
        w.end(40, 40);
        EXPECT_TRUE(item->normalImage()->isVisible());
        b->Disable();
        EXPECT_TRUE(item->disabledImage()->isVisible());
        w.log.clear();
        w.begin(40, 40);
        w.end(40, 40);
        EXPECT_TRUE(w.log.empty());
        b->Enable();
        // Disabling and enabling the button leaves the stored image name as it was.
        EXPECT_EQ(b->GetNormalImageName(), "n.png");
        b->removeFromParent(true);
    }
}

// An image that can't be loaded leaves an empty name and no sprite, while the other states keep
// theirs. The second half checks what a deferred button retains from before it is built.
TEST_F(UIButtons, SpriteButtonNamesAndEvents) {
    auto* b = w.widget<CUISpriteButton>(UI_NODE_SPRITE_BUTTON, eng::Rect(20, 20, 60, 40), false, [](CUIBaseData* r) {
        r->SetString(UIA_NormalImage, "missing.png");
        r->SetString(UIA_SelelctImage, "s.png");
    });
    EXPECT_EQ(b->GetNormalImageName(), "");
    EXPECT_EQ(b->GetMenuItem()->normalImage(), nullptr);
    EXPECT_EQ(b->GetSelelctImageName(), "s.png");
    b->SetNormalImage("../n.png", true);  // outside the resource folder
    EXPECT_EQ(b->GetNormalImageName(), "");
    // An unknown event name is ignored, and the handlers set after it are stored as usual.
    b->SetScriptFunction("Bogus", "--x");
    b->SetScriptFunction("Activate", "--a");
    b->SetScriptFunction("TouchEnd", "--te");
    // The handlers live on two objects: Activate on the menu item, TouchEnd on the menu around it.
    EXPECT_EQ(b->GetMenuItem()->scriptActivate(), "--a");
    EXPECT_EQ(b->GetMenu()->scriptTouchEnd(), "--te");
    b->SetPriority(-5);
    EXPECT_EQ(b->GetMenu()->handlerPriority(), -5);
    // Freeing drops the sprites but not what is needed to rebuild them, so ReCreateRes brings the
    // selected image back under the same name.
    b->FreeRes();
    EXPECT_EQ(b->GetMenuItem()->selectedImage(), nullptr);
    b->ReCreateRes();
    EXPECT_NE(b->GetMenuItem()->selectedImage(), nullptr);
    EXPECT_EQ(b->GetSelelctImageName(), "s.png");

    // Built deferred: nothing until the visit; "SimPress" set before it is
    // lost, the stored handlers survive.
    auto* d = w.widget<CUISpriteButton>(UI_NODE_SPRITE_BUTTON, eng::Rect(100, 20, 60, 40), true,
                                        [](CUIBaseData* r) { r->SetString(UIA_NormalImage, "n.png"); });
    EXPECT_EQ(d->GetMenuItem(), nullptr);
    d->SetScriptFunction("SimPress", "--sim");
    d->SetScriptFunction("Activate", "--act");
    w.pump().step();
    ASSERT_NE(d->GetMenuItem(), nullptr);
    EXPECT_EQ(d->GetMenuItem()->scriptSimPress(), "");
    EXPECT_EQ(d->GetMenuItem()->scriptActivate(), "--act");
    EXPECT_EQ(d->GetNormalImageName(), "n.png");
}

// "SimPress" runs every 0.02 s from 0.5 s after touch-down until release;
// release stops it even when its text was emptied during the press.
TEST_F(UIButtons, SimulatedPress) {
    CUISpriteButton* b = button(false);
    b->SetScriptFunction("SimPress", "--sim");
    // Counts over the whole log, so the checks below compare running totals.
    auto sims = [&] { return std::count(w.log.begin(), w.log.end(), "--sim"); };
    w.begin(40, 40);
    w.pump().run(24, 0.02);  // 0.48 s
    EXPECT_EQ(sims(), 0);
    w.pump().run(26, 0.02);  // to 1.0 s
    // From 0.5 s to 1.0 s at 0.02 s apart gives about 25 runs. The range of 24 to 27 allows for
    // rounding in the summed frame times and for the frame on which the repeat starts.
    EXPECT_GE(sims(), 24);
    EXPECT_LE(sims(), 27);
    w.end(40, 40);
    const auto atRelease = sims();
    // Another 0.4 s, enough for about 20 more runs if the repeat were still going.
    w.pump().run(20, 0.02);
    EXPECT_EQ(sims(), atRelease);

    w.begin(40, 40);
    // The text is gone by the time of the release, so stopping the repeat can't depend on a text
    // being set. A new text follows, and 60 frames, 1.2 s, would log it if the repeat had
    // survived.
    b->GetMenuItem()->setScriptFunctionOnSimPress(nullptr);
    w.end(40, 40);
    b->GetMenuItem()->setScriptFunctionOnSimPress("--sim2");
    w.log.clear();
    w.pump().run(60, 0.02);
    EXPECT_TRUE(w.log.empty());
}

class UIActionButtons : public UIButtons {
protected:
    // The button covers x 100 to 140 and y 20 to 60, so a touch at (120, 40) hits its centre. The
    // handlers are set before the first frame and have to outlast the deferred build.
    CUIActionBtn* actionButton(bool deferred) {
        auto* a = w.widget<CUIActionBtn>(UI_NODE_ACTION_BTN, eng::Rect(100, 20, 40, 40), deferred,
                                         [](CUIBaseData* r) { r->SetString(UIA_Image, "n.png"); });
        for (const char* e : {"DragBegin", "DragEnd", "Activate"}) a->SetScriptFunction(e, std::string("--") + e);
        w.pump().step();
        w.log.clear();
        return a;
    }
};

// 19 points of travel still click, 20 do not, in whole and in half-point
// moves; either way the button is back at its place.
TEST_F(UIActionButtons, ClickBoundary) {
    struct Case {
        float step;
        int moves;
        bool clicks;
    };
    // The travel is step times moves: 38 half-point moves make 19 and click, 39 make 19.5 and
    // still click, 40 make 20 and do not. A limit on the number or the size of single moves would
    // fail some of these rows.
    const Case cases[] = {{1, 19, true}, {1, 20, false}, {0.5f, 38, true}, {0.5f, 40, false}, {0.5f, 39, true}};
    for (bool deferred : {false, true}) {
        CUIActionBtn* a = actionButton(deferred);
        EXPECT_EQ(a->GetTextureName(), "n.png");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.moves) + " x " + std::to_string(c.step));
            w.log.clear();
            ASSERT_TRUE(w.begin(120, 40));
            // While it is dragged, the button is the window's top draw node; the release has to
            // clear that again.
            EXPECT_EQ(w.window->GetTopDrawNode(), a);
            float x = 120;
            // Half points are exact in a float, so the sums reach 19.5 and 20 without rounding.
            for (int i = 0; i < c.moves; ++i) w.move(x += c.step, 40);
            w.end(x, 40);
            // A click runs Activate before DragEnd; a longer drag leaves it out and keeps the
            // other two.
            EXPECT_EQ(w.log,
                      c.clicks ? (Log{"--DragBegin", "--Activate", "--DragEnd"}) : (Log{"--DragBegin", "--DragEnd"}));
            EXPECT_EQ(a->position(), eng::Point(100, 20));
            EXPECT_EQ(w.window->GetTopDrawNode(), nullptr);
        }
        a->removeFromParent(true);
    }
}

// The offset of a move: by the world scale, doubled at content scale 2,
// unchanged there on a tablet.
TEST_F(UIActionButtons, MoveOffsets) {
    CUIActionBtn* a = actionButton(false);
    eng::Renderer& r = w.stage().rig().renderer();
    struct Case {
        float scale;
        bool tablet;
        float windowScale;
        float dx;
    };
    // Each row moves the finger 5 points. At window scale 0.5 the button must travel 5 / 0.5 = 10
    // of its own units to stay under the finger; at content scale 2 off a tablet it travels 5 * 2
    // = 10.
    const Case cases[] = {{1, false, 1, 5}, {2, false, 1, 10}, {2, true, 1, 5}, {1, false, 0.5f, 10}};
    for (const Case& c : cases) {
        r.setContentScaleFactor(c.scale);
        plat::Device::shared().setTablet(c.tablet);
        w.window->setScale(c.windowScale);
        // Scaling the window shifts the button on the screen, so the start point is worked out
        // again for each row.
        const eng::Point glStart = w.window->convertToWorldSpace(eng::Point(120, 40));
        ASSERT_TRUE(w.begin(glStart.x, glStart.y));
        w.move(glStart.x + 5, glStart.y);
        EXPECT_FLOAT_EQ(a->position().x, 100 + c.dx) << c.scale << c.tablet << c.windowScale;
        // The drag position stays in unscaled touch points, whatever offset the button itself
        // moved by.
        EXPECT_EQ(a->GetDragPos(), eng::Point(glStart.x + 5, glStart.y));
        // A cancelled drag also puts the button back, so the next row starts from (100, 20).
        w.cancel(glStart.x + 5, glStart.y);
        EXPECT_EQ(a->position(), eng::Point(100, 20));
    }
    // The touch below uses window coordinates directly, which works only with the scales back at
    // 1.
    r.setContentScaleFactor(1);
    w.window->setScale(1);
    // Drag switched off: the touch reaches what lies below.
    a->SetDragEnable(false);
    w.log.clear();
    w.begin(120, 40);
    w.end(120, 40);
    EXPECT_TRUE(w.log.empty());
    a->SetScriptFunction("Bogus", "--x");
    // A texture that can't be loaded leaves the earlier one and its name in place.
    a->SetTexture("missing.png", true);
    EXPECT_EQ(a->GetTextureName(), "n.png");
}

class UISliders : public UIButtons {
protected:
    // The bar starts at (20, 60) and is 20 high, so y 70 runs through its middle. Its image is 50
    // pixels wide and the knob 20 points, with the progress starting at one half.
    CUISliderBar* slider(bool deferred, float width = 100) {
        w.image("cap.png", 50, 10, 0xFFFFFFFF);
        w.image("knob.png", 10, 10, 0x000000FF);
        auto* s =
            w.widget<CUISliderBar>(UI_NODE_SLIDER_BAR, eng::Rect(20, 60, width, 20), deferred, [](CUIBaseData* r) {
                r->SetString(UIA_CapImage, "cap.png");
                r->SetString(UIA_BtnImage, "knob.png");
                r->SetFloat(UIA_BtnWidth, 20);
                r->SetFloat(UIA_BtnHeight, 20);
                r->SetFloat(UIA_Progress, 0.5f);
            });
        s->SetScriptFunction("OnProgress", "--p");
        w.pump().step();
        w.log.clear();
        return s;
    }
    // Counts the progress handler only, so other recorded texts don't disturb the numbers.
    long runs() const { return std::count(w.log.begin(), w.log.end(), "--p"); }
};

TEST_F(UISliders, Drags) {
    for (bool deferred : {false, true}) {
        SCOPED_TRACE(deferred);
        CUISliderBar* s = slider(deferred);
        EXPECT_FLOAT_EQ(s->GetCapSprite()->textureRect().size.width, 25);  // half the bar image
        // The knob is centred on the progress, in the bar's own coordinates: 0.5 * 100 - 20 / 2 =
        // 40. In the window it covers x 60 to 80, which is why the drag starts at 70.
        EXPECT_EQ(s->GetBtnRect(), eng::Rect(40, 0, 20, 20));
        // Half-percent moves add up to one step.
        ASSERT_TRUE(w.begin(70, 70));
        w.move(70.5f, 70);
        // Half a point on a 100 point bar is 0.005, too little for a step. The reference point
        // stays at 70, so the move to 71 counts as a full point and gives 0.51.
        EXPECT_FLOAT_EQ(s->GetProgress(), 0.5f);
        w.move(71, 70);
        EXPECT_FLOAT_EQ(s->GetProgress(), 0.51f);
        EXPECT_EQ(runs(), 1);
        // To the right end and past it: clamped, no more runs.
        w.move(200, 70);
        EXPECT_FLOAT_EQ(s->GetProgress(), 1);
        EXPECT_EQ(runs(), 2);
        w.move(210, 70);
        EXPECT_EQ(runs(), 2);
        // The move to 210 changed nothing, so the reference is still 200: (150 - 200) / 100 = -0.5
        // takes the progress from 1 to 0.5. Measured from 210 it would be 0.4.
        w.move(150, 70);
        EXPECT_FLOAT_EQ(s->GetProgress(), 0.5f);
        w.move(-50, 70);
        EXPECT_FLOAT_EQ(s->GetProgress(), 0);
        w.move(-60, 70);
        // Four runs for four changes: 0.51, 1, 0.5 and 0. The moves held at either end add none.
        EXPECT_EQ(runs(), 4);
        w.end(-60, 70);
        EXPECT_FALSE(s->IsDragging());
        // 1.5 from a script is stored as given; the next drag clamps it.
        s->SetProgress(1.5f);
        // The knob follows the stored value past the end of the bar: 1.5 * 100 = 150, or x 170 in
        // the window. The next touch therefore starts there, outside the bar's own width.
        EXPECT_FLOAT_EQ(s->GetBtnSprite()->position().x, 150);
        ASSERT_TRUE(w.begin(170, 70));
        // Two points to the left would give 1.48, which the drag clamps to 1.
        w.move(168, 70);
        EXPECT_FLOAT_EQ(s->GetProgress(), 1);
        w.end(168, 70);
        // A tap on the bar away from the knob does nothing.
        w.log.clear();
        // At progress 1 the knob covers x 110 to 130 in the window, so this touch is on the bar
        // but misses the knob.
        w.begin(30, 70);
        w.move(60, 70);
        w.end(60, 70);
        EXPECT_TRUE(w.log.empty());
        EXPECT_FLOAT_EQ(s->GetProgress(), 1);
        s->removeFromParent(true);
    }
}

// A bar of no width has no length to divide a move by. The knob, centred at x 20, still takes the
// touch, but a 20 point drag leaves the progress at 0.5 and runs no handler.
TEST_F(UISliders, WithoutWidthOrBarImage) {
    CUISliderBar* s = slider(false, 0);
    ASSERT_TRUE(w.begin(20, 70));
    w.move(40, 70);
    w.end(40, 70);
    EXPECT_FLOAT_EQ(s->GetProgress(), 0.5f);
    EXPECT_EQ(runs(), 0);
    // No fill callback, so the record names no images at all.
    auto* bare = w.widget<CUISliderBar>(UI_NODE_SLIDER_BAR, eng::Rect(20, 20, 100, 20), false);
    EXPECT_EQ(bare->GetCapSprite()->texture(), nullptr);
    // With no image to stretch over the bar the scale stays at 1, and a progress of 0.3 of nothing
    // gives a texture rectangle of width 0.
    EXPECT_FLOAT_EQ(bare->GetCapSprite()->scaleX(), 1);
    bare->SetProgress(0.3f);
    EXPECT_EQ(bare->GetCapSprite()->textureRect().size.width, 0);
    CUIBaseData* rec = CUIDataCache::CreateUIDataByType(UI_NODE_SLIDER_BAR);
    // Copies the slider's state into a fresh record, so the values below come from the widget and
    // not from the record it was built from.
    s->CopyNodeData(rec);
    EXPECT_EQ(rec->GetString(UIA_CapImage), "cap.png");
    EXPECT_FLOAT_EQ(rec->GetFloat(UIA_Progress), 0.5f);
}

}  // namespace
