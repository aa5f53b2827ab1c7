// The layout's text widget and its field adapter: placement by dock type,
// building from records with and without deferred updates, outline and
// shadow from the record, taps and the keyboard, and what is written back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "engine/testing/captures.h"
#include "engine/testing/input_injector.h"
#include "tests/ui/windows/ui_fixture.h"
#include "ui/label_nodes/dyn_bm_font_conf.h"
#include "ui/widgets/text_field_adapters.h"
#include "ui/widgets/ui_text.h"

namespace {

class UITexts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_stage.start());
        ASSERT_TRUE(eng::engine().setGlyphs("fake"));
        CUINode::touchHooks().add = [this](CUINode* n, int priority, bool swallows) {
            m_hooks.push_back("add " + std::to_string(priority) + (swallows ? " swallow" : "") + " " + n->GetName());
        };
        CUINode::touchHooks().remove = [this](CUINode* n) { m_hooks.push_back("remove " + n->GetName()); };
        m_window = CUIInterface::create();
        m_window->SetDesignSize(eng::Size(200, 100));
        m_stage.scene()->addChild(m_window);
    }
    void TearDown() override {
        m_stage.scene()->removeAllChildren(true);
        eng::ReleasePool::drainCurrent();
        eng::testing::LogCapture log;
        EXPECT_FALSE(dumpFontRectRefCounts(true)) << "a cell is still referenced after every text went";
        removeDynBMFontConfCache();
    }

    // A text widget built from its record as a window builds it.
    CUIText* text(bool deferred, const std::function<void(CUIBaseData*)>& fill = {},
                  const eng::Rect& rect = eng::Rect(10, 10, 100, 40)) {
        CUIBaseData* rec = CUIDataCache::CreateUIDataByType(UI_NODE_TEXT);
        rec->rect = rect;
        rec->name = "t" + std::to_string(++m_count);
        rec->SetString(UIA_Font, UIToMultibyte("Arial"));
        rec->SetFloat(UIA_FontSize, 20.9f);
        if (fill) fill(rec);
        auto* t = static_cast<CUIText*>(CUIInterfaceManager::sharedManager()->CreateUINodeWithUIData(UI_NODE_TEXT));
        t->setDelayUpdateEnabled(deferred);
        m_window->AddUINode(t, -1);
        t->InitData(rec);
        t->CreateNode();
        t->UpdateRelativePos();
        t->UpdateRelativeSize();
        t->InitNode(true);
        return t;
    }
    static UITextFieldDynBMFont* field(CUIText* t) {
        return t->GetTextField() ? dynamic_cast<UITextFieldDynBMFont*>(t->GetTextField()->asNode()) : nullptr;
    }
    eng::testing::TextInputInjector keys() { return eng::testing::TextInputInjector(eng::engine()); }

    uitest::UIStage m_stage;
    CUIInterface* m_window = nullptr;
    std::vector<std::string> m_hooks;
    int m_count = 0;
};

TEST_F(UITexts, NineDockPlacementsAndAlignment) {
    UITextFieldDynBMFont* f = UITextFieldDynBMFont::create();
    m_stage.scene()->addChild(f);
    f->initWithString("abcd", "Arial", 20.9f);
    EXPECT_FLOAT_EQ(f->getFontSize(), 20.0f);  // truncated
    f->setAnchorPoint(eng::Point(0, 0));
    const float w = f->contentSize().width, h = f->contentSize().height;
    ASSERT_FLOAT_EQ(w, 40.0f);  // four advances of 10
    struct Case {
        int dock;
        float x, y;  // y in text heights: 0 bottom, 1 box top less the text, 0.5 middle
        int alignment;
    };
    const float H = 50;
    const Case cases[] = {
        {TEXT_DOCK_CENTER, 30, 0.5f, 1},    {TEXT_DOCK_LEFT_TOP, 0, 1, 0},
        {TEXT_DOCK_LEFT_BOTTOM, 0, 0, 0},   {TEXT_DOCK_RIGHT_TOP, 60, 1, 2},
        {TEXT_DOCK_RIGHT_BOTTOM, 60, 0, 2}, {TEXT_DOCK_LEFT, 0, 0.5f, 0},
        {TEXT_DOCK_RIGHT, 60, 0.5f, 2},     {TEXT_DOCK_TOP, 30, 1, 1},
        {TEXT_DOCK_BOTTOM, 30, 0, 1},       {9, 0, 0, 1},  // outside the table: the origin, alignment kept
    };
    f->SetFieldSize(eng::Size(100, H));
    EXPECT_EQ(f->getDefaultBlinkPos(), eng::Point(50, 25));
    for (const Case& c : cases) {
        f->SetTextDockType(c.dock);
        const float y = c.dock == 9 ? 0 : (H - h) * c.y;
        EXPECT_FLOAT_EQ(f->position().x, c.x) << c.dock;
        EXPECT_FLOAT_EQ(f->position().y, y) << c.dock;
        EXPECT_EQ(f->getAlignment(), c.alignment) << c.dock;
        EXPECT_EQ(f->getDefaultBlinkPos(), eng::Point(50 - c.x, H / 2 - y)) << c.dock;
        EXPECT_EQ(f->GetTextDockType(), c.dock);
    }
    // A box smaller than the text: the text overflows on the docked side.
    f->SetFieldSize(eng::Size(20, 4));
    f->SetTextDockType(TEXT_DOCK_RIGHT_TOP);
    EXPECT_FLOAT_EQ(f->position().x, -20);
    EXPECT_LT(f->position().y, 0);
    f->SetTextDockType(TEXT_DOCK_CENTER);
    EXPECT_FLOAT_EQ(f->position().x, -10);
    // Typing keeps right- and centre-docked text inside the box.
    f->SetFieldSize(eng::Size(100, H));
    for (int dock : {TEXT_DOCK_RIGHT, TEXT_DOCK_CENTER}) {
        f->SetTextDockType(dock);
        for (int step = 0; step < 2; ++step) {
            if (step == 0)
                f->insertText(std::string("ef"));
            else
                f->deleteBackward();
            const float x = f->position().x, tw = f->contentSize().width;
            EXPECT_FLOAT_EQ(dock == TEXT_DOCK_RIGHT ? x + tw : x, dock == TEXT_DOCK_RIGHT ? 100 : (100 - tw) / 2)
                << step;
        }
    }
    // The shadow type is not the adapter's to keep.
    f->setShadow(3, eng::Color3B{1, 2, 3}, 1, 45);
    f->setShadowType(2);
    EXPECT_EQ(f->GetShadowType(), -1);
    EXPECT_FLOAT_EQ(f->getShadowWidth(), 3);
}

TEST_F(UITexts, BuiltFromRecordsInBothModes) {
    for (bool deferred : {false, true}) {
        CUIText* t = text(deferred, [](CUIBaseData* r) {
            r->SetString(UIA_Text, "Hello\\nWorld");
            r->SetBool(UIA_ReadOnly, false);
            r->SetInt(UIA_TextDockType, TEXT_DOCK_RIGHT);
            r->SetColor(UIA_TextColor, UIColor3{10, 20, 30});
        });
        if (deferred) {
            EXPECT_EQ(t->GetTextField(), nullptr);  // nothing before the first visit
        }
        m_stage.rig().frame();
        UITextFieldDynBMFont* f = field(t);
        ASSERT_NE(f, nullptr) << deferred;
        EXPECT_EQ(t->StoredText(), "Hello\nWorld");
        // Set directly, the field shows the text as passed; rebuilt, from the stored one.
        EXPECT_EQ(t->GetText(), deferred ? "Hello\nWorld" : "Hello\\nWorld");
        EXPECT_EQ(f->getFontName(), "Arial");
        EXPECT_FLOAT_EQ(f->getFontSize(), 20);
        EXPECT_EQ(t->GetFont(), "Arial");
        EXPECT_EQ(f->getColor(), (eng::Color3B{10, 20, 30}));
        EXPECT_EQ(f->GetTextDockType(), TEXT_DOCK_RIGHT);
        EXPECT_FLOAT_EQ(f->position().x + f->contentSize().width, 100);
        EXPECT_EQ(f->fieldSize(), eng::Size(100, 40));
        EXPECT_TRUE(t->IsTouchRegistered());
        EXPECT_EQ(f->getDelegate(), t);
        // Typing changes the field only; a script text equal to the last one
        // still replaces what was typed.
        t->SetText("", true);
        m_stage.rig().frame();
        f = field(t);
        f->insertText(std::string("typed"));
        EXPECT_EQ(t->GetText(), "typed");
        t->SetText("", true);
        m_stage.rig().frame();
        EXPECT_EQ(t->GetText(), "") << deferred;
        // The rebuilt field still has the widget as its delegate: a tap opens the keyboard.
        ASSERT_NE(field(t), nullptr);
        EXPECT_EQ(field(t)->getDelegate(), t) << deferred;
        t->ccTouchEnded(eng::Point(50, 30));
        EXPECT_TRUE(keys().keyboardOpen()) << deferred;
        if (deferred) {
            // A rebuild while typing lets go of the keyboard: nothing typed
            // reaches the field that went.
            eng::Ref<UITextFieldDynBMFont> old(field(t));  // kept to look at after it went
            t->SetText("new", true);
            m_stage.rig().frame();
            EXPECT_FALSE(keys().keyboardOpen());
            EXPECT_FALSE(old->isAttached());
            keys().insert("lost");
            EXPECT_EQ(t->GetText(), "new");
        } else {
            t->DetachWithIME();
            EXPECT_FALSE(keys().keyboardOpen());
        }
    }
    EXPECT_EQ(m_hooks.front(), "add -128 t1");  // not swallowing
}

// A list row taken again from the pool: its field was emptied when its
// resources went, while the widget kept its text. A script text equal to
// the empty field still replaces that text, which would come back otherwise.
TEST_F(UITexts, ScriptTextReplacesTheTextOfAFieldEmptiedOnFreeing) {
    for (bool deferred : {false, true}) {
        CUIText* t = text(deferred, [](CUIBaseData* r) { r->SetString(UIA_Text, "new"); });
        m_stage.rig().frame();
        ASSERT_EQ(t->GetText(), "new") << deferred;
        t->FreeRes();
        t->SetText("", true);
        t->ReCreateRes();
        m_stage.rig().frame();
        EXPECT_EQ(t->StoredText(), "") << deferred;
        EXPECT_EQ(t->GetText(), "") << deferred;
    }
}

TEST_F(UITexts, RimAndShadowThresholds) {
    struct Case {
        float rim, shadow;
        float line, shadowWidth;
    };
    const Case cases[] = {
        {0, 1.0f, 0, 0},
        {0.000005f, 1.000005f, 0, 0},
        {2, 1.0f, 2, 0},
        {0, 1.5f, 0, 1.5f},
    };
    for (bool deferred : {false, true})
        for (const Case& c : cases) {
            CUIText* t = text(deferred, [&c](CUIBaseData* r) {
                r->SetString(UIA_Text, "rim");
                r->Value(UIA_TextRim)->width = c.rim;
                r->Value(UIA_TextRim)->color = UIColor3{255, 0, 0};
                r->Value(UIA_TextShadow)->width = c.shadow;
                r->Value(UIA_TextShadow)->color = UIColor3{0, 0, 255};
                r->Value(UIA_TextShadow)->angle = -30;
            });
            m_stage.rig().frame();
            UITextFieldDynBMFont* f = field(t);
            ASSERT_NE(f, nullptr);
            EXPECT_FLOAT_EQ(f->getLineWidth(), c.line) << c.rim;
            EXPECT_FLOAT_EQ(f->getShadowWidth(), c.shadowWidth) << c.shadow;
            if (c.line > 0) {
                EXPECT_EQ(f->getLineColor(), (eng::Color3B{255, 0, 0}));
            }
            if (c.shadowWidth > 0) {
                EXPECT_EQ(f->getShadowColor(), (eng::Color3B{0, 0, 255}));
                EXPECT_FLOAT_EQ(f->getShadowAngle(), -30);
            }
        }
}

TEST_F(UITexts, TapsInsideAndOutside) {
    CUIText* ro = text(false, [](CUIBaseData* r) { r->SetString(UIA_Text, "label"); });
    m_stage.rig().frame();
    EXPECT_FALSE(ro->IsTouchRegistered());  // read-only texts never register
    ro->AttachWithIME();
    EXPECT_FALSE(keys().keyboardOpen());
    // Made editable on a shown window, it registers at once.
    ro->SetReadOnly(false);
    EXPECT_TRUE(ro->IsTouchRegistered());
    const eng::Point inside(20, 20), outside(150, 80);
    EXPECT_TRUE(ro->ccTouchBegan(inside));
    ro->ccTouchEnded(inside);
    EXPECT_TRUE(keys().keyboardOpen());
    EXPECT_TRUE(field(ro)->isAttached());
    // A touch outside is not claimed and closes the keyboard.
    EXPECT_FALSE(ro->ccTouchBegan(outside));
    EXPECT_FALSE(keys().keyboardOpen());
    ro->ccTouchEnded(inside);
    ro->ccTouchEnded(outside);  // released outside: closed again
    EXPECT_FALSE(keys().keyboardOpen());
    // Keyboard scripts run and keep the notice only when set.
    eng::KeyboardInfo info;
    info.end = eng::Rect(0, 0, 320, 216);
    info.duration = 0.25f;
    keys().showKeyboard(info);
    EXPECT_FLOAT_EQ(ro->KeyboardNotification().duration, 0);
    ro->SetScriptFunction("AttachWithIME", "shown = 1");
    keys().showKeyboard(info);
    EXPECT_FLOAT_EQ(ro->KeyboardNotification().duration, 0.25f);
    EXPECT_FLOAT_EQ(ro->KeyboardNotification().end.size.height, 216);
    // Hidden, the widget lets go of touches and of the field.
    ro->setVisible(false);
    EXPECT_FALSE(ro->IsTouchRegistered());
    EXPECT_EQ(field(ro)->getDelegate(), nullptr);
    ro->AttachWithIME();
    EXPECT_FALSE(keys().keyboardOpen());
}

TEST_F(UITexts, MaskedTextIsNeverWrittenOut) {
    eng::testing::LogCapture log;
    for (bool deferred : {false, true}) {
        m_window = CUIInterface::create();  // a window of its own each round
        m_stage.scene()->addChild(m_window);
        CUIText* t = text(deferred, [](CUIBaseData* r) { r->SetBool(UIA_ReadOnly, false); });
        t->setInputMask(true);
        t->SetText("secret", true);
        m_stage.rig().frame();
        UITextFieldDynBMFont* f = field(t);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->shownText(), "******") << deferred;
        f->insertText(std::string("X"));
        EXPECT_EQ(t->GetText(), "secretX");
        CUIBaseData* out = CUIDataCache::CreateUIDataByType(UI_NODE_TEXT);
        t->CopyNodeData(out);
        EXPECT_EQ(out->GetString(UIA_Text), "");
        for (const auto& g : f->fontConf()->glyphs()) EXPECT_EQ(g.first, static_cast<std::uint32_t>('*'));
        // Nor in the window's layout saved to a file, nor in the log.
        eng::FileAccess::shared().setWritableFolder(m_stage.dir());
        ASSERT_TRUE(
            CUIDataCache::sharedDataCache()->WriteUIInterfaceData(m_window->ExportUIInterfaceData(), "saved.uii"));
        std::ifstream saved(m_stage.dir() + "saved.uii");
        const std::string file((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
        EXPECT_NE(file.find("UIText"), std::string::npos);
        EXPECT_EQ(file.find("secret"), std::string::npos);
        EXPECT_FALSE(log.contains("secret"));
        // Unmasked, the text is written as shown.
        t->setInputMask(false);
        t->CopyNodeData(out);
        EXPECT_EQ(out->GetString(UIA_Text), "secretX");
        EXPECT_EQ(UIToUtf8(out->GetString(UIA_Font)), "Arial");
        removeDynBMFontConfCache();
        t->removeFromParent(true);
    }
}

TEST_F(UITexts, TypedBytesOfAnyKindSaveIntoALayoutThatReadsBack) {
    const std::string R = "\xEF\xBF\xBD";
    const struct {
        std::string typed;
        std::string kept;
    } inputs[] = {
        {"\xD6\xD0\xCE\xC4", R + R + R + R},  // another encoding's bytes
        {"a\x80"
         "b",
         "a" + R + "b"},                                 // stray continuation byte
        {"\xE4\xB8", R + R},                             // cut short
        {"\xC0\xAF", R + R},                             // overlong
        {"\xED\xA0\x80", R + R + R},                     // surrogate
        {std::string("x\0y", 3), "xy"},                  // nul
        {"\x01\x07\x1b[2J", "[2J"},                      // control bytes
        {"tab\there\r", "tabhere"},                      // tab and carriage return
        {"\xe4\xb8\xad & <ok>", "\xe4\xb8\xad & <ok>"},  // valid text kept as typed
    };
    eng::FileAccess::shared().setWritableFolder(m_stage.dir());
    int round = 0;
    for (const auto& in : inputs) {
        SCOPED_TRACE(round);
        m_window = CUIInterface::create();
        m_stage.scene()->addChild(m_window);
        CUIText* t = text(false, [](CUIBaseData* r) { r->SetBool(UIA_ReadOnly, false); });
        m_stage.rig().frame();
        ASSERT_NE(field(t), nullptr);
        field(t)->insertText(in.typed);
        EXPECT_EQ(t->GetText(), in.kept);
        const std::string name = "typed" + std::to_string(round++) + ".uii";
        ASSERT_TRUE(CUIDataCache::sharedDataCache()->WriteUIInterfaceData(m_window->ExportUIInterfaceData(), name));
        CUIInterfaceData* back = CUIDataCache::sharedDataCache()->ReadUIInterfaceData(m_stage.dir() + name);
        ASSERT_NE(back, nullptr);
        EXPECT_FALSE(back->readFailed);
        ASSERT_EQ(back->rootTags.size(), 1u);
        EXPECT_EQ(back->GetUIDataByTag(back->rootTags[0])->GetString(UIA_Text), in.kept);
        removeDynBMFontConfCache();
        t->removeFromParent(true);
    }
    // The other field kind cleans the same way.
    UITextFieldTTF* f = UITextFieldTTF::create();
    m_stage.scene()->addChild(f);
    ASSERT_TRUE(f->initWithString("", "Arial", 20));
    for (const auto& in : inputs) {
        f->setString("");
        f->insertText(in.typed);
        EXPECT_EQ(std::string(f->getString()), in.kept);
    }
}

TEST_F(UITexts, FontPlaceholderAndScriptsBeforeTheField) {
    // A font change keeps a multi-line text wrapping.
    CUIText* multi = text(false, [](CUIBaseData* r) {
        r->SetString(UIA_Text, "one two three four five six");
        r->SetInt(UIA_TextEditType, UI_TEXT_EDIT_MULTI_LINE);
    });
    ASSERT_TRUE(field(multi)->getMultiLineEnabled());
    multi->SetFont("Arial", 16);
    EXPECT_TRUE(field(multi)->getMultiLineEnabled());
    EXPECT_FLOAT_EQ(field(multi)->getFontSize(), 16);
    EXPECT_EQ(multi->GetText(), "one two three four five six");
    EXPECT_GT(field(multi)->calLineNumber(), 1);

    // Deferred: placeholder and length scripts wait for the field.
    CUIText* later = text(true);
    later->SetPlaceHolder("hint");
    later->AddScriptFunctionOnLength(2, "Insert", "two = 1");
    later->AddScriptFunctionOnLength(0, "Delete", "none = 1");
    later->AddScriptFunctionOnLength(1, "Other", "x = 1");
    m_stage.rig().frame();
    ASSERT_NE(field(later), nullptr);
    EXPECT_EQ(field(later)->shownText(), "hint");
    // Neither deferred nor with a field: logged and dropped.
    auto* bare = static_cast<CUIText*>(CUIInterfaceManager::sharedManager()->CreateUINodeWithUIData(UI_NODE_TEXT));
    eng::testing::LogCapture log;
    bare->SetPlaceHolder("x");
    bare->AddScriptFunctionOnLength(1, "Insert", "x = 1");
    EXPECT_TRUE(log.contains("[CUIText::SetPlaceHolder] nothing has done!"));
    EXPECT_TRUE(log.contains("[CUIText::AddScriptFunctionOnLength] nothing has done!"));
    EXPECT_EQ(bare->GetText(), "");
}

TEST_F(UITexts, TrueTypeFieldMaskCaretAndAdapter) {
    UITextFieldTTF* f = UITextFieldTTF::create();
    m_stage.scene()->addChild(f);
    ASSERT_TRUE(f->initWithString("", "Arial", 20));
    f->setAnchorPoint(eng::Point(0, 0));
    // Masked: stars for all but the last whole character.
    f->setInputMask(true);
    struct Case {
        std::string content, shown;
    };
    for (const Case& c : {Case{"abcd", "***d"}, Case{"ab中", "**中"}, Case{"中", "中"}, Case{"", ""}}) {
        f->setString(c.content);
        EXPECT_EQ(f->shownText(), c.shown) << c.content;
        EXPECT_EQ(std::string(f->getString()), c.content);
    }
    f->setInputMask(false);
    // The caret: black, narrowed, at the box's middle while empty, then
    // right of the text at 0.57 of its height.
    f->SetFieldSize(eng::Size(200, 40));
    ASSERT_TRUE(f->attachWithIME());
    eng::FontLabel* caret = f->blinkLabel();
    ASSERT_NE(caret, nullptr);
    EXPECT_EQ(caret->getColor(), (eng::Color3B{0, 0, 0}));
    EXPECT_FLOAT_EQ(caret->scaleX(), 0.6f);
    EXPECT_EQ(caret->anchorPoint(), eng::Point(0.5f, 0.5f));
    EXPECT_EQ(caret->position(), eng::Point(100, 20));
    f->insertText(std::string("abc"));
    EXPECT_EQ(caret->anchorPoint(), eng::Point(0, 0.5f));
    EXPECT_FLOAT_EQ(caret->position().x, f->contentSize().width + caret->contentSize().width * 0.5f);
    EXPECT_FLOAT_EQ(caret->position().y, static_cast<float>(f->contentSize().height * 0.57));
    // Centred in the box by its text.
    f->SetTextDockType(TEXT_DOCK_CENTER);
    EXPECT_FLOAT_EQ(f->position().x, (200 - f->contentSize().width) / 2);
    f->detachWithIME();
    EXPECT_FALSE(caret->isVisible());
    EXPECT_EQ(caret->parent(), f);  // kept for the next attach
    // One outline value changes, the other stays.
    f->setLineStroke(2, eng::Color3B{1, 2, 3});
    f->setLineColor(eng::Color3B{9, 9, 9});
    EXPECT_FLOAT_EQ(f->getLineWidth(), 2);
    f->setLineWidth(4);
    EXPECT_EQ(f->getLineColor(), (eng::Color3B{9, 9, 9}));
    // The label keeps no shadow, so the shadow setters change nothing.
    f->setShadowWidth(3);
    EXPECT_EQ(f->GetShadowType(), -1);
    EXPECT_FLOAT_EQ(f->getShadowWidth(), 0);
}

TEST(AtlasFontDescriptions, ParseOrNameTheBadLine) {
    struct Case {
        const char* text;
        bool ok;
        const char* error;
    };
    const Case cases[] = {
        {"# digits\npage d.png\nlineHeight 32\nchar 48 0 0 24 32 20 # zero\n", true, ""},
        {"page d.png\nlineHeight 32\nchar 48 0 0 24\n", false, "line 3"},
        {"page ../d.png\nlineHeight 32\n", false, "line 1"},
        {"page d.png\nlineHeight 0\n", false, "line 2"},
        {"page d.png\nlineHeight 32\nchr 48 0 0 24 32 20\n", false, "line 3"},
        {"page d.png\nlineHeight 32 33\n", false, "line 2"},
        {"page d.png\nlineHeight 32\nchar -1 0 0 24 32 20\n", false, "line 3"},
        {"lineHeight 32\n", false, "no page or line height"},
    };
    for (const Case& c : cases) {
        auto conf = eng::Ref<eng::AtlasFontConf>::adopt(new eng::AtlasFontConf());
        std::string error;
        EXPECT_EQ(conf->parse(c.text, error), c.ok) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        if (c.ok) {
            ASSERT_NE(conf->glyph('0'), nullptr);
            EXPECT_EQ(conf->glyph('0')->rect, eng::Rect(0, 0, 24, 32));
            EXPECT_EQ(conf->glyph('1'), nullptr);
            EXPECT_EQ(conf->getCommonHeight(), 32);
        }
    }
}

class UIBMFonts : public UITexts {
protected:
    void SetUp() override {
        UITexts::SetUp();
        std::filesystem::copy_file(std::string(RENDER_TEST_SOURCE_DIR) + "/demo/score_digits.png",
                                   m_stage.dir() + "digits.png");
        m_stage.write("digits.bmf", "page digits.png\nlineHeight 32\nchar 49 24 0 24 32 20\nchar 50 48 0 24 32 20\n");
    }
    CUIText_BMFont* bmfont(bool deferred, const std::string& font, int dock = TEXT_DOCK_RIGHT) {
        CUIBaseData* rec = CUIDataCache::CreateUIDataByType(UI_NODE_BMFONT);
        rec->rect = eng::Rect(0, 0, 100, 40);
        rec->SetString(UIA_Text, "12x");
        rec->SetString(UIA_Font, font);
        rec->SetFloat(UIA_FontSize, 1.5f);
        rec->SetInt(UIA_TextDockType, dock);
        rec->SetColor(UIA_TextColor, UIColor3{200, 10, 10});
        auto* t = static_cast<CUIText_BMFont*>(CUIInterfaceManager::sharedManager()->CreateUINodeWithUIData(17));
        t->setDelayUpdateEnabled(deferred);
        m_window->AddUINode(t, -1);
        t->InitData(rec);
        t->CreateNode();
        t->UpdateRelativePos();
        t->UpdateRelativeSize();
        t->InitNode(true);
        return t;
    }
};

TEST_F(UIBMFonts, ShownAfterTheVisitInBothModes) {
    for (bool deferred : {false, true}) {
        CUIText_BMFont* t = bmfont(deferred, "digits.bmf");
        EXPECT_TRUE(!t->GetLabel() || t->GetLabel()->getString().empty()) << "shown before the visit";
        m_stage.rig().frame();
        eng::AtlasFontLabel* l = t->GetLabel();
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getString(), "12x");
        EXPECT_EQ(l->childCount(), 2u);               // the font has no "x"
        EXPECT_FLOAT_EQ(l->contentSize().width, 40);  // two advances
        EXPECT_FLOAT_EQ(l->scale(), 1.5f);
        EXPECT_EQ(l->getColor(), (eng::Color3B{200, 10, 10}));
        // Docked right: anchored on its right middle at the widget's right edge.
        EXPECT_EQ(l->anchorPoint(), eng::Point(1, 0.5f));
        EXPECT_EQ(l->position(), eng::Point(100, 20));
        // A text set while hidden shows with the widget.
        t->setVisible(false);
        t->SetText("21", true);
        t->setVisible(true);
        m_stage.rig().frame();
        EXPECT_EQ(l->getString(), "21") << deferred;
        CUIBaseData* out = CUIDataCache::CreateUIDataByType(UI_NODE_BMFONT);
        t->CopyNodeData(out);
        EXPECT_EQ(out->GetString(UIA_Text), "21");
        EXPECT_EQ(out->GetString(UIA_Font), "digits.bmf");
        EXPECT_FLOAT_EQ(out->GetFloat(UIA_FontSize), 1.5f);
        EXPECT_EQ(out->GetInt(UIA_TextDockType), TEXT_DOCK_RIGHT);
        t->removeFromParent(true);
    }
}

TEST_F(UIBMFonts, WithoutAFontNothingShows) {
    eng::testing::LogCapture log;
    for (const char* font : {"", "missing.bmf", "../digits.bmf"}) {
        CUIText_BMFont* t = bmfont(false, font);
        m_stage.rig().frame();
        ASSERT_NE(t->GetLabel(), nullptr);
        EXPECT_EQ(t->GetLabel()->childCount(), 0u) << font;
        EXPECT_EQ(t->GetLabel()->fontConf(), nullptr);
    }
    EXPECT_TRUE(log.contains("cannot read missing.bmf"));
    // The scale needs the label: set before it, it is lost.
    CUIText_BMFont* bare = CUIText_BMFont::create();
    bare->SetScaleSize(3);
    EXPECT_FLOAT_EQ(bare->GetScaleSize(), 1.0f);
}

}  // namespace
