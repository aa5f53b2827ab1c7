// The marquee and its widget under the frame pump at 1/32 s a frame (exact
// in binary): the flash, the rest and the scroll-out of a notice, the speed
// that stands in for 0, a notice wider than the strip, a notice that waits
// for its turn, the left script after the interval, clearing mid-flash; and
// the float pad's forwarding, events, records and resource freeing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/stage/engine.h"
#include "engine/testing/captures.h"
#include "tests/ui/windows/ui_buttons_fixture.h"
#include "ui/label_nodes/dyn_bm_font_conf.h"
#include "ui/label_nodes/float_layer.h"
#include "ui/widgets/ui_note_pads.h"

namespace {

constexpr double kDt = 1.0 / 32.0;
// A phase ends within a frame, and the next one starts in that same frame: a
// label may be one frame's travel (20 points a second) past a mark.
constexpr float kStep = 20.0f / 32.0f;

// Ten ASCII characters at size 20 are 100 points wide with the fake glyphs.
std::string notice(int points) { return std::string(static_cast<std::size_t>(points / 10), 'x'); }

class Marquee : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.start());
        ASSERT_TRUE(eng::engine().setGlyphs("fake"));
    }
    void TearDown() override {
        if (m_layer) m_layer->removeFromParent(true);
        m_layer.reset();
        w.window->removeFromParent(true);
        eng::ReleasePool::drainCurrent();
        eng::testing::LogCapture log;
        EXPECT_FALSE(dumpFontRectRefCounts(true)) << "a cell is still referenced after the marquee went";
        removeDynBMFontConfCache();
    }

    // A strip `width` wide at size 20, speed 20, its scripts recording runs.
    CCFloatLayer* strip(float width, float interval = 1.0f) {
        m_layer = CCFloatLayer::create(eng::Size(width, 30));
        m_layer->setFontSize(20);
        m_layer->setNoteInterval(interval);
        m_layer->setScriptFunctionOnLeft("left()");
        m_layer->setScriptFunctionOnRight("right()");
        w.stage().scene()->addChild(m_layer.get());
        return m_layer.get();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            w.pump().step(kDt);
            m_time += kDt;
        }
    }
    // Steps until `done` holds (at most `limit` seconds); the time it held.
    double until(const std::function<bool()>& done, double limit = 20) {
        while (!done()) {
            if (m_time > limit) {
                ADD_FAILURE() << "not reached by " << limit << " s";
                return -1;
            }
            step();
        }
        return m_time;
    }
    static float x(CCLabelDynBMFont* l) { return l->position().x; }
    static float width(CCLabelDynBMFont* l) { return l->contentSize().width; }
    int runs(const std::string& what) const {
        int n = 0;
        for (const std::string& s : w.log) n += s == what;
        return n;
    }

    uitest::WidgetWindow w;
    eng::Ref<CCFloatLayer> m_layer;
    double m_time = 0;
};

// 400-wide strip, 100-wide notice, k = 5: in by 395 points in 0.395 s after
// the 0.01 s skew, the wobble (0.25 s), 2.5 s rest, 5 points at 20 a second,
// then 100 points out; the left script one interval after.
TEST_F(Marquee, FlashRestAndScrollOut) {
    for (float interval : {1.0f, 0.0f}) {
        SCOPED_TRACE(interval);
        m_time = 0;
        w.log.clear();
        CCFloatLayer* l = strip(400, interval);
        EXPECT_TRUE(l->isAbleToAddNewNote());
        l->addNewNote(notice(100));
        CCLabelDynBMFont* a = l->labelA();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->tag(), 0);
        EXPECT_EQ(l->labelB()->tag(), 1);
        EXPECT_EQ(a->anchorPoint(), eng::Point(1, 0));
        EXPECT_FLOAT_EQ(width(a), 100);
        EXPECT_FLOAT_EQ(x(a), 500);  // left edge on the strip's right edge
        EXPECT_EQ(a->getOpacity(), 0);
        EXPECT_TRUE(l->getFloatText().empty());
        EXPECT_FALSE(l->isAbleToAddNewNote());

        const double in = until([&] { return x(a) <= 105.0f + 1e-3f; });
        // The skew's 0.01 s takes a frame and each phase starts on a frame.
        EXPECT_NEAR(in, 0.01 + 0.395, 3 * kDt);
        EXPECT_EQ(a->getOpacity(), 255);
        // The wobble ends square; the notice rests 2.5 s at 105.
        step(static_cast<int>(0.25 / kDt) + 2);
        EXPECT_NEAR(a->skewX(), 0, 1e-4);
        const double restEnd = until([&] { return x(a) < 105.0f - 1e-3f; });
        EXPECT_NEAR(restEnd - in, 0.25 + 2.5, 2 * kDt);
        // 5 points at 20 a second, then 100 out at the same speed.
        const double entered = until([&] { return x(a) <= 100.0f + 1e-3f; });
        EXPECT_NEAR(entered - restEnd, 0.25, 2 * kDt);
        const double out = until([&] { return x(a) <= 1e-4f; });
        EXPECT_NEAR(out - entered, 5.0, 2 * kDt);
        EXPECT_TRUE(l->isAbleToAddNewNote());
        EXPECT_EQ(runs("right()"), 0);
        const double asked = until([&] { return runs("left()") == 1; });
        EXPECT_NEAR(asked - out, interval, 2 * kDt);
        step(64);
        EXPECT_EQ(runs("left()"), 1);
        m_layer->removeFromParent(true);
        m_layer.reset();
    }
}

TEST_F(Marquee, SpeedZeroScrollsAtTwenty) {
    CCFloatLayer* l = strip(400);
    l->setFloatSpeed(0);
    l->addNewNote(notice(100));
    CCLabelDynBMFont* a = l->labelA();
    until([&] { return x(a) <= 100.0f + 1e-3f; });
    const float from = x(a);
    step(32);
    EXPECT_NEAR(from - x(a), 20.0f, 1e-3f);
    EXPECT_FLOAT_EQ(l->getFloatSpeed(), 0);  // stored as the scripts set it
}

// A notice wider than the strip: in until its left edge is 5 points from the
// strip's left edge, then (w - W + k) before it has fully entered, then W.
TEST_F(Marquee, NoticeWiderThanTheStrip) {
    CCFloatLayer* l = strip(100);
    l->addNewNote(notice(300));
    CCLabelDynBMFont* a = l->labelA();
    EXPECT_FLOAT_EQ(x(a), 400);
    until([&] { return x(a) <= 305.0f + 1e-3f; });
    // A second notice waits and enters behind it once it has fully entered.
    l->addNewNote(notice(50));
    EXPECT_EQ(l->getFloatText(), notice(50));
    CCLabelDynBMFont* b = l->labelB();
    until([&] { return b->position().x > 1; });
    EXPECT_NEAR(x(a), 100, kStep);  // its right edge on the strip's
    EXPECT_NEAR(x(b) - 50, x(a), kStep);
    EXPECT_TRUE(l->getFloatText().empty());
    until([&] { return x(a) <= 1e-4f; });
    EXPECT_NEAR(x(b), 50, kStep);
}

// A notice added while another is on the strip never cuts it: it waits and
// enters right behind the first when that one has fully entered.
TEST_F(Marquee, SecondNoticeWaitsForItsTurn) {
    CCFloatLayer* l = strip(400);
    l->addNewNote(notice(100));
    CCLabelDynBMFont* a = l->labelA();
    CCLabelDynBMFont* b = l->labelB();
    step(4);
    const float before = x(a);
    l->addNewNote("#cFF0000" + notice(80) + "#E");
    EXPECT_FALSE(l->getFloatText().empty());
    EXPECT_FLOAT_EQ(width(a), 100);  // label A keeps its notice
    step();
    EXPECT_LT(x(a), before);
    EXPECT_FLOAT_EQ(x(b), 0);
    // A has fully entered once its left edge reaches the strip's left edge:
    // B starts then, from outside the strip's right edge.
    const double entered = until([&] { return x(b) > 1; });
    EXPECT_NEAR(entered, 0.01 + 0.395 + 0.25 + 2.5 + 0.25, 3 * kDt);
    EXPECT_NEAR(x(a), 100, kStep);
    EXPECT_NEAR(x(b), 400 + 80, kStep);
    EXPECT_FLOAT_EQ(width(b), 80);
    ASSERT_EQ(b->getColorRanges().size(), 1u);
    EXPECT_EQ(b->getColorRanges()[0].color, (eng::Color3B{255, 0, 0}));
    // The two move as one.
    const float gap = x(b) - x(a);
    for (int i = 0; i < 64; ++i) {
        step();
        if (x(a) <= kStep) break;  // A stops at 0 within its last frame
        ASSERT_NEAR(x(b) - x(a), gap, kStep + 0.01f) << "frame " << i;
    }
    // B has fully entered with nothing waiting; A, at rest with its width,
    // is not left of the strip, so the right script does not run.
    until([&] { return x(b) <= 400.0f + 1e-3f; });
    step();
    EXPECT_EQ(runs("right()"), 0);
    // Both out (B 20 s after entering), then the interval.
    const double out = until([&] { return x(b) <= 1e-4f; }, 40);
    EXPECT_EQ(runs("left()"), 0);
    EXPECT_NEAR(until([&] { return runs("left()") == 1; }, 40) - out, 1.0, 2 * kDt);
    EXPECT_TRUE(l->isAbleToAddNewNote());
}

// A notice added while a label scrolls out with none behind it flashes in
// once both labels have left, in place of asking the scripts for more.
TEST_F(Marquee, WaitingNoticeFlashesWhenTheStripEmpties) {
    CCFloatLayer* l = strip(400, 0);
    l->addNewNote(notice(100));
    CCLabelDynBMFont* a = l->labelA();
    until([&] { return x(a) < 100.0f - 1; });  // past its turn
    l->addNewNote(notice(60));
    EXPECT_FLOAT_EQ(x(l->labelB()), 0);
    until([&] { return x(a) > 200; });
    EXPECT_FLOAT_EQ(width(a), 60);
    EXPECT_EQ(a->getOpacity(), 0);
    EXPECT_EQ(runs("left()"), 0);
}

// A label enters behind the other only while that one is on the strip; else
// alone from the strip's right edge.
TEST_F(Marquee, NormalEntryWithoutAnotherLabel) {
    CCFloatLayer* l = strip(400);
    l->initLabels();
    l->setFloatText(notice(100));
    EXPECT_TRUE(l->resetAnoterLabel(0, false));
    CCLabelDynBMFont* b = l->labelB();
    EXPECT_FLOAT_EQ(x(b), 500);
    EXPECT_EQ(b->getOpacity(), 255);
    const double entered = until([&] { return x(b) <= 400.0f + 1e-3f; });
    EXPECT_NEAR(entered, 5.0, 2 * kDt);
    EXPECT_FALSE(l->resetAnoterLabel(1, false));  // nothing waits
}

TEST_F(Marquee, ClearAllNotesMidFlash) {
    CCFloatLayer* l = strip(400, 0);
    l->addNewNote(notice(100));
    step(6);
    l->addNewNote(notice(50));  // waiting
    l->clearAllNotes();
    for (CCLabelDynBMFont* label : {l->labelA(), l->labelB()}) {
        EXPECT_FALSE(label->isVisible());
        EXPECT_EQ(label->position(), eng::Point(0, 0));
        EXPECT_TRUE(label->getColorRanges().empty());
    }
    EXPECT_TRUE(l->isAbleToAddNewNote());
    EXPECT_TRUE(l->getFloatText().empty());
    step(400);
    EXPECT_TRUE(w.log.empty());
    EXPECT_EQ(l->getNoteCount(), 2);
    // The next notice flashes from the start.
    l->addNewNote(notice(100));
    EXPECT_TRUE(l->labelA()->isVisible());
    EXPECT_FLOAT_EQ(x(l->labelA()), 500);
}

// ---- the widget ---------------------------------------------------------------------------

class FloatPads : public Marquee {
protected:
    CUIFloatPad* pad(bool deferred = false) {
        return w.widget<CUIFloatPad>(UI_NODE_FLOAT_PAD, eng::Rect(10, 10, 200, 30), deferred, [](CUIBaseData* r) {
            r->SetString(UIA_Font, UIToMultibyte("Mono"));
            r->SetFloat(UIA_FontSize, 20);
            r->SetFloat(UIA_NoteOffset, 12);
            r->SetFloat(UIA_FloatSpeed, 40);
        });
    }
};

TEST_F(FloatPads, BuildsForwardsAndExports) {
    for (bool deferred : {false, true}) {
        SCOPED_TRACE(deferred);
        CUIFloatPad* p = pad(deferred);
        step();
        EXPECT_EQ(p->GetType(), UI_NODE_FLOAT_PAD);
        EXPECT_FALSE(p->IsRespond());
        CCFloatLayer* l = p->GetFloatLayer();
        ASSERT_TRUE(l);
        EXPECT_EQ(p->GetInnerNode(), l);
        EXPECT_EQ(l->contentSize(), eng::Size(200, 30));
        EXPECT_EQ(p->GetFontName(), "Mono");
        EXPECT_FLOAT_EQ(p->GetFontSize(), 20);
        EXPECT_FLOAT_EQ(p->GetNoteOffset(), 12);
        EXPECT_FLOAT_EQ(p->GetFloatSpeed(), 40);
        p->SetNoteInterval(0.5f);
        EXPECT_FLOAT_EQ(l->getNoteInterval(), 0.5f);
        p->SetFontName("");  // an empty name is not stored
        EXPECT_EQ(p->GetFontName(), "Mono");

        // The record round trip of kind 9.
        CUIBaseData* out = CUIDataCache::CreateUIDataByType(UI_NODE_FLOAT_PAD);
        p->CopyNodeData(out);
        EXPECT_EQ(UIToUtf8(out->GetString(UIA_Font)), "Mono");
        EXPECT_FLOAT_EQ(out->GetFloat(UIA_FontSize), 20);
        EXPECT_FLOAT_EQ(out->GetFloat(UIA_NoteOffset), 12);
        EXPECT_FLOAT_EQ(out->GetFloat(UIA_FloatSpeed), 40);

        // The flag false adds nothing; true starts the flash with the offset.
        p->AddNewNote(notice(100), false);
        EXPECT_EQ(p->GetNoteNum(), 0);
        EXPECT_TRUE(p->IsAbleToAddNewNote());
        p->AddNewNote(notice(100), true);
        EXPECT_EQ(p->GetNoteNum(), 2);
        EXPECT_FLOAT_EQ(l->labelA()->position().x, 200 + 100 + 12);
        EXPECT_EQ(l->labelA()->getFontName(), "Mono");
        EXPECT_FALSE(p->IsAbleToAddNewNote());

        // Freed, the notes are gone and stay gone.
        p->FreeRes();
        EXPECT_TRUE(p->IsAbleToAddNewNote());
        EXPECT_FALSE(l->labelA()->isVisible());
        p->ReCreateRes();
        EXPECT_FALSE(l->labelA()->isVisible());
        p->removeFromParent(true);
    }
}

TEST_F(FloatPads, EventsAndTouchRegistration) {
    CUIFloatPad* p = pad();
    p->SetScriptFunction("OnLeft", "l()");
    p->SetScriptFunction("OnRight", "r()");
    p->SetScriptFunction("EndDrag", "x()");
    CCFloatLayer* l = p->GetFloatLayer();
    EXPECT_EQ(l->getScriptFunctionOnLeft(), "l()");
    EXPECT_EQ(l->getScriptFunctionOnRight(), "r()");

    // A standard handler at priority 0, which stays after unregistering.
    step();
    EXPECT_TRUE(w.router().isRegistered(l));
    EXPECT_EQ(w.router().priorityOf(l, -99), 0);
    p->UnregisterTouch();
    EXPECT_FALSE(p->IsTouchRegistered());
    EXPECT_TRUE(w.router().isRegistered(l));
    EXPECT_TRUE(p->RegisterTouch());
    EXPECT_FALSE(p->RegisterTouch());
    // Leaving the scene takes the handler with the layer.
    p->removeFromParent(true);
    EXPECT_FALSE(w.router().isRegistered(l));
}

}  // namespace

namespace {

// ---- the note pad -------------------------------------------------------------------------

class NotePads : public Marquee {
protected:
    CUINotePad* pad(bool deferred = false) {
        w.image("bar.png", 4, 16, 0x20C040FF);
        w.image("base.png", 4, 16, 0x404040FF);
        return w.widget<CUINotePad>(UI_NODE_NOTE_PAD, eng::Rect(10, 10, 120, 60), deferred, [](CUIBaseData* r) {
            r->SetString(UIA_Font, UIToMultibyte("Mono"));
            r->SetFloat(UIA_FontSize, 10);
            r->SetFloat(UIA_NoteOffset, 3);
            r->SetInt(UIA_PushAlignment, PUSH_ALIGN_UP);
            r->SetInt(UIA_TextAlignment, 0);
            r->SetString(UIA_SideBarFile, "bar.png");
            r->SetString(UIA_SideBarBaseFile, "base.png");
            r->SetFloat(UIA_SideBarWidth, 50);  // ignored
            r->SetInt(UIA_ItemDockType, 2);
            r->SetColor(UIA_TextColor, UIColor3{200, 100, 50});
            r->SetFloat(UIA_NoteLineWidth, 1.5f);
        });
    }
    static std::u16string shown(CUINotePad* p) { return p->GetNoteLayer()->label()->text(); }
};

TEST_F(NotePads, BuildsFromItsRecordAndWritesItBack) {
    for (bool deferred : {false, true}) {
        SCOPED_TRACE(deferred);
        CUINotePad* p = pad(deferred);
        step();
        EXPECT_EQ(p->GetType(), UI_NODE_NOTE_PAD);
        EXPECT_FALSE(p->IsRespond());
        ASSERT_TRUE(p->GetNoteLayer());
        EXPECT_EQ(p->GetInnerNode(), p->GetNoteLayer());
        EXPECT_EQ(p->GetSideBar()->parent(), p);
        EXPECT_EQ(p->GetNoteLayer()->contentSize(), eng::Size(120, 60));
        // The layout's side-bar width is ignored: 10 points.
        EXPECT_FLOAT_EQ(p->GetSideBarWidth(), 10);
        EXPECT_FLOAT_EQ(p->GetSideBar()->thickness(), 10);
        EXPECT_EQ(p->GetSideBar()->contentSize(), eng::Size(120, 60));
        EXPECT_EQ(p->GetFontName(), "Mono");
        EXPECT_FLOAT_EQ(p->GetFontSize(), 10);
        EXPECT_FLOAT_EQ(p->GetNoteOffset(), 3);
        EXPECT_EQ(p->GetPushAlignment(), PUSH_ALIGN_UP);
        EXPECT_EQ(p->GetTextAlignment(), 0);
        EXPECT_EQ(p->GetDefaultTextColor(), (eng::Color3B{200, 100, 50}));
        EXPECT_FLOAT_EQ(p->GetDefaultLineWidth(), 1.5f);
        EXPECT_EQ(p->GetSideBarFile(), "bar.png");
        ASSERT_TRUE(p->GetSideBar()->bar());
        EXPECT_TRUE(p->GetSideBar()->bar()->texture());

        CUIBaseData* out = CUIDataCache::CreateUIDataByType(UI_NODE_NOTE_PAD);
        p->CopyNodeData(out);
        EXPECT_EQ(UIToUtf8(out->GetString(UIA_Font)), "Mono");
        EXPECT_FLOAT_EQ(out->GetFloat(UIA_FontSize), 10);
        EXPECT_FLOAT_EQ(out->GetFloat(UIA_NoteOffset), 3);
        EXPECT_EQ(out->GetInt(UIA_PushAlignment), PUSH_ALIGN_UP);
        EXPECT_EQ(out->GetInt(UIA_TextAlignment), 0);
        EXPECT_EQ(out->GetColor(UIA_TextColor), (UIColor3{200, 100, 50}));
        EXPECT_FLOAT_EQ(out->GetFloat(UIA_NoteLineWidth), 1.5f);
        EXPECT_EQ(out->GetString(UIA_SideBarFile), "bar.png");
        EXPECT_EQ(out->GetString(UIA_SideBarBaseFile), "base.png");
        EXPECT_FLOAT_EQ(out->GetFloat(UIA_SideBarWidth), 10);
        EXPECT_EQ(out->GetInt(UIA_ItemDockType), 2);
        p->removeFromParent(true);
    }
}

TEST_F(NotePads, KeepsItsNotesAcrossFreeingResources) {
    CUINotePad* p = pad();
    EXPECT_EQ(p->GetText(), "");
    EXPECT_EQ(p->GetNote(0), nullptr);
    p->AddNewNote("ignored", false);
    EXPECT_EQ(p->GetNoteNum(), 0);
    EXPECT_TRUE(shown(p).empty());

    const std::vector<std::string> notes = {"#cFF0000one#E", "two", "\xE4\xB8\xAD\xE6\x96\x87 three"};
    for (const std::string& n : notes) p->AddNewNote(n, true);
    ASSERT_EQ(p->GetNoteNum(), 3);
    EXPECT_EQ(p->GetText(), notes[0]);
    EXPECT_EQ(*p->GetNote(2), notes[2]);
    EXPECT_EQ(p->GetNote(3), nullptr);
    EXPECT_EQ(p->GetNote(-1), nullptr);
    const std::u16string before = shown(p);
    const int lines = p->GetLineNum();
    const float height = p->GetTotalLineHeight();
    EXPECT_EQ(lines, 3);

    p->FreeRes();
    EXPECT_TRUE(shown(p).empty());
    EXPECT_EQ(p->GetNoteNum(), 3);
    EXPECT_FALSE(p->GetSideBar()->bar()->texture());
    p->ReCreateRes();
    EXPECT_EQ(shown(p), before);
    EXPECT_EQ(p->GetLineNum(), lines);
    EXPECT_FLOAT_EQ(p->GetTotalLineHeight(), height);
    EXPECT_TRUE(p->GetSideBar()->bar()->texture());
    EXPECT_TRUE(p->GetSideBar()->base()->texture());

    // An empty side-bar name changes neither the name nor the image.
    eng::Texture* bar = p->GetSideBar()->bar()->texture();
    p->SetSideBarFile("", true);
    p->SetSideBarFile(nullptr, true);
    EXPECT_EQ(p->GetSideBarFile(), "bar.png");
    EXPECT_EQ(p->GetSideBar()->bar()->texture(), bar);

    p->SetText("only");
    EXPECT_EQ(p->GetNoteNum(), 1);
    EXPECT_EQ(shown(p), u"only");
    p->ClearAllNotes();
    EXPECT_EQ(p->GetNoteNum(), 0);
    EXPECT_EQ(p->GetText(), "");
    p->removeFromParent(true);
}

TEST_F(NotePads, EventsAndTouchRegistration) {
    CUINotePad* p = pad();
    const char* events[] = {"DownDragIndicating", "DownDragFresh", "UpDragIndicating", "UpDragFresh", "EndDrag"};
    for (const char* e : events) p->SetScriptFunction(e, std::string(e) + "()");
    p->SetScriptFunction("OnLeft", "x()");
    CCNoteLayer* l = p->GetNoteLayer();
    EXPECT_EQ(l->getScriptFunctionOnDownDragIndicating(), "DownDragIndicating()");
    EXPECT_EQ(l->getScriptFunctionOnDownDragFresh(), "DownDragFresh()");
    EXPECT_EQ(l->getScriptFunctionOnUpDragIndicating(), "UpDragIndicating()");
    EXPECT_EQ(l->getScriptFunctionOnUpDragFresh(), "UpDragFresh()");
    EXPECT_EQ(l->getScriptFunctionOnEndDrag(), "EndDrag()");

    // The layer: targeted at -1; it goes with the pad's unregistration.
    step();
    EXPECT_TRUE(w.router().isRegistered(l));
    EXPECT_EQ(w.router().priorityOf(l, 99), CCNoteLayer::TOUCH_PRIORITY);
    if (!p->IsTouchRegistered()) {
        EXPECT_TRUE(p->RegisterTouch());
    }
    EXPECT_FALSE(p->RegisterTouch());
    EXPECT_TRUE(p->UnregisterTouch());
    EXPECT_FALSE(w.router().isRegistered(l));
    EXPECT_TRUE(p->RegisterTouch());
    EXPECT_TRUE(w.router().isRegistered(l));
    p->UpdateUIExclusiveFlag();
    EXPECT_EQ(l->exclusiveLevel(), p->GetUIExclusiveLevel());
    p->removeFromParent(true);
}

}  // namespace
