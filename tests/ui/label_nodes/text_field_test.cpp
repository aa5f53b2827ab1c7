// The glyph-page text field: input limits, newlines, deleting multi-byte
// characters, length scripts, the mask, the placeholder and the caret, with
// the keyboard reached through the stage's input entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/script/lua_api.h"
#include "engine/script/lua_runtime.h"
#include "engine/testing/input_injector.h"
#include "tests/ui/label_nodes/label_fixture.h"
#include "ui/label_nodes/text_field_dyn_bm_font.h"

namespace {

// A delegate that vetoes what a test asks it to.
struct Veto : eng::TextFieldDelegate {
    bool insert = false, newline = false, remove = false;
    std::vector<std::string> deleted;
    bool onTextFieldInsertText(eng::Node*, const char* text, int length) override {
        const std::string t(text, static_cast<std::size_t>(length));
        return t == "\n" ? newline : insert;
    }
    bool onTextFieldDeleteBackward(eng::Node*, const char* text, int length) override {
        deleted.emplace_back(text, static_cast<std::size_t>(length));
        return remove;
    }
};

class TextFields : public ltest::LabelRig {
protected:
    CCTextFieldDynBMFont* field(const char* placeholder = "") {
        CCTextFieldDynBMFont* f = CCTextFieldDynBMFont::textFieldWithPlaceHolder(placeholder, "Arial", 20.9f);
        m_rig.scene()->addChild(f);
        return f;
    }
    eng::testing::TextInputInjector keys() { return eng::testing::TextInputInjector(eng::engine()); }
    double number(const char* name) {
        lua_State* L = eng::engine().script()->state();
        lua_getglobal(L, name);
        const double v = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1;
        lua_pop(L, 1);
        return v;
    }
};

TEST_F(TextFields, InputLimitsInCharactersOrColumns) {
    struct Case {
        int limit;
        bool characters;
        std::vector<std::string> typed;
        std::string content;
    };
    const Case cases[] = {
        // Display columns: a Chinese character counts 2, so five fill ten.
        {10, false, {"中", "文", "字", "符", "串", "多"}, "中文字符串"},
        {10, false, {"abcde", "fghij", "k"}, "abcdefghij"},
        {10, false, {"abcdefghi", "中"}, "abcdefghi"},  // 9 + 2 is over
        // Characters: any character counts 1.
        {3, true, {"中文", "字", "a"}, "中文字"},
        // A text that would pass the limit is refused whole.
        {4, true, {"ab", "cde", "cd"}, "abcd"},
        // No limit at 0 or below.
        {0, false, {"中文字符串多多"}, "中文字符串多多"},
        {-1, true, {"abcdefghijkl"}, "abcdefghijkl"},
    };
    for (const Case& c : cases) {
        CCTextFieldDynBMFont* f = field();
        f->setInputCountLimit(c.limit);
        f->setIsCharacterCount(c.characters);
        for (const std::string& t : c.typed) f->insertText(t);
        EXPECT_EQ(f->getString(), c.content) << c.limit << " " << c.characters;
        EXPECT_EQ(f->getCharCount(), eng::textfield::utf8Chars(c.content.data(), static_cast<int>(c.content.size())));
        f->removeFromParent(true);
    }
}

TEST_F(TextFields, NewlineEndsTheInput) {
    CCTextFieldDynBMFont* f = field("name");
    ASSERT_TRUE(f->attachWithIME());
    EXPECT_TRUE(keys().keyboardOpen());
    keys().insert("ab\ncd");
    EXPECT_EQ(f->getString(), std::string("ab"));
    EXPECT_FALSE(f->isAttached());
    EXPECT_FALSE(keys().keyboardOpen());
    EXPECT_EQ(f->blinkLabel()->parent(), nullptr);
    // A delegate may keep the input going past the newline.
    Veto veto;
    veto.newline = true;
    f->setDelegate(&veto);
    ASSERT_TRUE(f->attachWithIME());
    keys().insert("\nxy");
    EXPECT_EQ(f->getString(), std::string("ab"));  // nothing after the newline either
    EXPECT_TRUE(f->isAttached());
    // Vetoed text is not inserted.
    veto.insert = true;
    keys().insert("zz");
    EXPECT_EQ(f->getString(), std::string("ab"));
    f->setDelegate(nullptr);
    f->detachWithIME();
}

TEST_F(TextFields, DeleteBackwardTakesOneWholeCharacter) {
    struct Case {
        std::string before, after, deleted;
    };
    const Case cases[] = {
        {"a中", "a", "中"},
        {"中", "", "中"},
        {"ab", "a", "b"},
        {"a\xF0\x9F\x98\x80", "a", "\xF0\x9F\x98\x80"},  // four bytes
        // Not UTF-8: no lead byte before the end, so one byte goes.
        {"\x80\x80", "\x80", "\x80"},
        {"\xBF", "", "\xBF"},
    };
    Veto seen;
    for (const Case& c : cases) {
        CCTextFieldDynBMFont* f = field();
        f->setDelegate(&seen);
        f->setString(c.before);
        seen.deleted.clear();
        f->deleteBackward();
        EXPECT_EQ(f->getString(), c.after);
        ASSERT_EQ(seen.deleted.size(), 1u);
        EXPECT_EQ(seen.deleted[0], c.deleted);
        f->setDelegate(nullptr);
        f->removeFromParent(true);
    }
    CCTextFieldDynBMFont* f = field();
    f->deleteBackward();  // empty: nothing
    EXPECT_EQ(f->getString(), std::string());
    seen.remove = true;
    f->setDelegate(&seen);
    f->setString("xy");
    f->deleteBackward();
    EXPECT_EQ(f->getString(), std::string("xy"));
    f->setDelegate(nullptr);
}

TEST_F(TextFields, LengthScriptsRunAtTheirByteLength) {
    eng::ScriptEngineSlot::set(eng::LuaRuntime::create({}));
    CCTextFieldDynBMFont* f = field();
    f->addScriptFunctionOnLengthInsert(6, "ins = (ins or 0) + 1");
    f->addScriptFunctionOnLengthInsert(2, "");  // an empty script runs nothing
    f->addScriptFunctionOnLengthDelete(3, "del = (del or 0) + 1");
    f->addScriptFunctionOnLengthDelete(5, "del5 = (del5 or 0) + 1");
    f->insertText(std::string("ab"));
    f->insertText(std::string("cdef"));
    EXPECT_EQ(number("ins"), 1);
    f->deleteBackward();
    EXPECT_EQ(number("del5"), 1);
    f->insertText(std::string("f"));
    EXPECT_EQ(number("ins"), 2);  // back at six bytes
    // A Chinese character moves the length by three.
    f->setString("abc");
    f->insertText(std::string("中"));
    EXPECT_EQ(number("ins"), 3);
    f->deleteBackward();
    EXPECT_EQ(number("del"), 1);
    // Refused input runs nothing.
    f->setInputCountLimit(3);
    f->setIsCharacterCount(true);
    f->insertText(std::string("中"));
    EXPECT_EQ(number("ins"), 3);
    // A later script for the same length replaces the first.
    f->addScriptFunctionOnLengthDelete(3, "del = 100");
    f->setString("abcd");
    f->deleteBackward();
    EXPECT_EQ(number("del"), 100);
}

TEST_F(TextFields, MaskShowsStarsAndNeverDrawsTheContent) {
    CCTextFieldDynBMFont* f = field();
    f->setInputMask(true);
    f->setString("pass");
    EXPECT_EQ(f->shownText(), "****");
    EXPECT_EQ(f->getString(), std::string("pass"));
    f->insertText(std::string("中"));
    EXPECT_EQ(f->shownText(), "*******");  // one per byte
    EXPECT_EQ(f->getContentText(), "pass中");
    for (const auto& g : f->fontConf()->glyphs()) EXPECT_EQ(g.first, static_cast<std::uint32_t>('*')) << g.first;
    // A mask set on a field holding text shows the stars at once, and back.
    CCTextFieldDynBMFont* g = field();
    g->setString("abcd");
    g->setInputMask(true);
    EXPECT_EQ(g->shownText(), "****");
    g->setInputMask(false);
    EXPECT_EQ(g->shownText(), "abcd");
}

TEST_F(TextFields, PlaceholderShowsWhileEmptyInItsColour) {
    CCTextFieldDynBMFont* f = field("hint");
    EXPECT_EQ(f->shownText(), "hint");
    EXPECT_EQ(f->getString(), std::string());
    f->setColor(eng::Color3B{10, 20, 30});
    f->setColorSpaceHolder(eng::Color3B{200, 100, 50});
    m_rig.frame();
    EXPECT_EQ(glyphQuad(f, 0).bl.color.r, 200);
    EXPECT_EQ(f->getColor(), (eng::Color3B{10, 20, 30}));  // put back after the draw
    // Typed text takes the field's own colour.
    f->insertText(std::string("ab"));
    m_rig.frame();
    EXPECT_EQ(glyphQuad(f, 0).bl.color.r, 10);
    // A new placeholder clears the typed text.
    f->setPlaceHolder("other");
    EXPECT_EQ(f->getString(), std::string());
    EXPECT_EQ(f->shownText(), "other");
    // Null clears the content and keeps the placeholder.
    f->setString("xy");
    f->setPlaceHolder(nullptr);
    EXPECT_EQ(f->getString(), std::string());
    EXPECT_EQ(f->getPlaceHolder(), "other");
    // The label's own initialisation sets the content.
    f->initWithPlaceHolder("again", "Arial", 20);
    EXPECT_EQ(f->getString(), std::string("again"));
}

TEST_F(TextFields, CaretPlacesAndKeyboardKinds) {
    CCTextFieldDynBMFont* f = field("hint");
    f->setBlinkLabelColor(eng::Color3B{1, 2, 3});
    f->setKeyboardType(1);
    keys().clearRequests();
    ASSERT_TRUE(f->attachWithIME());
    CCDynChar* caret = f->blinkLabel();
    ASSERT_NE(caret, nullptr);
    EXPECT_EQ(caret->parent(), f);
    EXPECT_EQ(caret->getColor(), (eng::Color3B{1, 2, 3}));
    // Empty: at the place of a first "|", anchored on its right.
    EXPECT_EQ(caret->position(), f->calFirstPosForChar('|'));
    EXPECT_EQ(caret->anchorPoint(), eng::Point(1, 0.5f));
    keys().insert("ab");
    const eng::Quad q = glyphQuad(f, 1);
    EXPECT_FLOAT_EQ(caret->position().x, q.br.x);
    EXPECT_FLOAT_EQ(caret->position().y, (q.tl.y + q.bl.y) / 2);
    EXPECT_EQ(caret->anchorPoint(), eng::Point(0.5f, 0.5f));
    EXPECT_EQ(caret->parent(), f);  // kept across the text change
    keys().deleteBackward();
    EXPECT_FLOAT_EQ(caret->position().x, glyphQuad(f, 0).br.x);
    // It blinks: hidden in the first half of the 1.2 s, shown in the second.
    std::vector<bool> seen;
    for (int i = 0; i < 40; ++i) {
        m_rig.frame();
        seen.push_back(caret->isVisible());
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), true), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), false), seen.end());
    f->detachWithIME();
    EXPECT_EQ(caret->parent(), nullptr);
    EXPECT_EQ(f->shownText(), "a");
    const auto& r = keys().keyboardRequests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_TRUE(r[0].open);
    EXPECT_EQ(r[0].kind, 1);
    EXPECT_FALSE(r[1].open);
    // Any other kind asks for the default keyboard.
    f->setKeyboardType(7);
    f->attachWithIME();
    EXPECT_EQ(keys().keyboardRequests().back().kind, 0);
    // A field that goes while attached closes the keyboard.
    f->removeFromParent(true);
    eng::ReleasePool::drainCurrent();
    EXPECT_FALSE(keys().keyboardOpen());
}

}  // namespace
