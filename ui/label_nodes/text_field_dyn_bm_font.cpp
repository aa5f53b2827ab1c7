/*
 * Keeps an editable UTF-8 string apart from what the glyph label draws: the text itself, stars, or
 * the placeholder. Typed bytes are cleaned, checked against the limit and offered to the delegate,
 * and then go through setString(), which redraws the label, recounts the characters and moves the
 * caret. Attaching replaces the placeholder by the content and shows the caret; detaching hides
 * the caret and brings the placeholder back if nothing was typed. Whether m_content is empty
 * decides both the caret's place and the colour used for drawing, so placeholder text must stay
 * out of it.
 */
#include "ui/label_nodes/text_field_dyn_bm_font.h"

#include "engine/base/utf8_clean.h"
#include "engine/scene/action/action.h"
#include "ui/label_nodes/text_codec.h"
#include "ui/sprite_nodes/font_batch_node.h"

namespace {
constexpr std::uint16_t kCaretChar = 124;  // '|'
constexpr float kBlinkSeconds = 1.2f;
}  // namespace

CCTextFieldDynBMFont* CCTextFieldDynBMFont::textFieldWithPlaceHolder(const char* placeholder, const char* fontName,
                                                                     float fontSize) {
    auto* f = new CCTextFieldDynBMFont();
    // The label is initialised with an empty string because initialisation sets the content; a
    // placeholder passed here would count as typed text. It is set separately below.
    if (!f->initWithPlaceHolder("", fontName, fontSize)) {
        f->release();
        return nullptr;
    }
    if (placeholder) f->setPlaceHolder(placeholder);
    f->autorelease();
    return f;
}

CCTextFieldDynBMFont* CCTextFieldDynBMFont::textFieldWithPlaceHolder(const char* placeholder,
                                                                     const eng::Size& dimensions, int alignment,
                                                                     const char* fontName, float fontSize) {
    auto* f = new CCTextFieldDynBMFont();
    if (!f->initWithPlaceHolder("", dimensions, alignment, fontName, fontSize)) {
        f->release();
        return nullptr;
    }
    if (placeholder) f->setPlaceHolder(placeholder);
    f->autorelease();
    return f;
}

CCTextFieldDynBMFont::CCTextFieldDynBMFont() = default;

// A field that goes while it has the keyboard closes it.
CCTextFieldDynBMFont::~CCTextFieldDynBMFont() {
    if (isAttached()) eng::textfield::closeKeyboard();
    unregister();
    if (m_caret) m_caret->removeFromParent(true);
}

bool CCTextFieldDynBMFont::initWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize) {
    // Null strings become empty ones, and the font size loses its fraction: 24.9 is passed on as
    // 24.
    return initWithString(placeholder ? placeholder : "", fontName ? fontName : "", static_cast<int>(fontSize), -1, -1,
                          0, eng::Point());
}

bool CCTextFieldDynBMFont::initWithPlaceHolder(const char* placeholder, const eng::Size&, int, const char* fontName,
                                               float fontSize) {
    return initWithPlaceHolder(placeholder, fontName, fontSize);
}

// ---- text

bool CCTextFieldDynBMFont::setString(const std::string& utf8) {
    // The content is stored before the label is touched, because updateBlinkLabel(), which
    // updateLabel() also calls, reads it to place the caret.
    m_content = utf8;
    m_showingPlaceholder = false;
    // One star per byte, so a single three-byte character shows as three stars.
    const std::string shown = (m_inputMask && !m_content.empty()) ? std::string(m_content.size(), '*') : m_content;
    const bool changed = CCLabelDynBMFont::setString(textcodec::utf8ToUtf16(shown));
    // Counted from the content and not from the stars: that three-byte character counts as one.
    m_charCount = eng::textfield::utf8Chars(m_content.data(), static_cast<int>(m_content.size()));
    updateBlinkLabel();
    return changed;
}

// Goes through UTF-8 so that the mask, the character count and the caret are handled in one place.
bool CCTextFieldDynBMFont::setString(const std::u16string& text) { return setString(textcodec::utf16ToUtf8(text)); }

bool CCTextFieldDynBMFont::setCString(const char* utf8) { return setString(std::string(utf8 ? utf8 : "")); }

void CCTextFieldDynBMFont::clearString() {
    // The label is emptied too, and the placeholder stays hidden until setPlaceHolder() or
    // detachWithIME() shows it.
    m_content.clear();
    m_showingPlaceholder = false;
    CCLabelDynBMFont::setString(std::u16string());
    m_charCount = 0;
}

void CCTextFieldDynBMFont::setPlaceHolder(const char* text) {
    // Null keeps the previous placeholder and clears the content.
    if (text)
        m_placeholder = text;
    else
        clearString();
    // A non-empty placeholder replaces typed text. An empty one leaves the content as it is.
    if (!m_placeholder.empty()) clearString();
    if (m_content.empty()) {
        // The base setter is called directly, so the placeholder is neither masked nor stored as
        // content.
        CCLabelDynBMFont::setString(textcodec::utf8ToUtf16(m_placeholder));
        m_showingPlaceholder = true;
    }
}

void CCTextFieldDynBMFont::setInputMask(bool on) {
    if (on == m_inputMask) return;
    m_inputMask = on;
    // setString() writes m_content, so it gets a copy and not a reference to the member.
    if (!m_content.empty()) setString(std::string(m_content));
}

std::string CCTextFieldDynBMFont::shownText() const { return textcodec::utf16ToUtf8(text()); }

// ---- keyboard

bool CCTextFieldDynBMFont::canAttachWithIME() { return !m_delegate || !m_delegate->onTextFieldAttachWithIME(this); }

// True from the delegate means refusal, as in canAttachWithIME(); without a delegate the answer is
// yes.
bool CCTextFieldDynBMFont::canDetachWithIME() { return !m_delegate || !m_delegate->onTextFieldDetachWithIME(this); }

bool CCTextFieldDynBMFont::attachWithIME() {
    // With empty content this takes the placeholder off the label before the caret appears.
    setString(std::string(m_content));
    showBlinkLabel();
    updateBlinkLabel();
    eng::textfield::registerWithStage(*this);
    if (!eng::TextInputClient::attachWithIME()) return false;
    eng::textfield::openKeyboard(m_keyboardType);
    return true;
}

bool CCTextFieldDynBMFont::detachWithIME() {
    hideBlinkLabel();
    // The placeholder returns before the base class is asked, so it shows even when detaching is
    // refused.
    if (m_content.empty()) {
        CCLabelDynBMFont::setString(textcodec::utf8ToUtf16(m_placeholder));
        m_showingPlaceholder = true;
    }
    if (!eng::TextInputClient::detachWithIME()) return false;
    eng::textfield::closeKeyboard();
    return true;
}

void CCTextFieldDynBMFont::insertText(const char* text, int length) {
    if (!text || length <= 0) return;
    // What is kept must save into a layout and read back: invalid sequences
    // (bytes of another encoding) become U+FFFD, control characters go.
    std::string bytes = eng::cleanUtf8(text, static_cast<std::size_t>(length), eng::TextClean::TYPED);
    // The whole cleaned piece is measured, including what follows a newline. A piece over the
    // limit is refused entirely, not shortened.
    if (!eng::textfield::withinInputLimit(m_content, bytes.data(), static_cast<int>(bytes.size()), m_inputCountLimit,
                                          m_isCharacterCount))
        return;
    // A newline ends the input: "ab\ncd" adds "ab", drops "cd" and closes the keyboard.
    const std::size_t newline = bytes.find('\n');
    if (newline != std::string::npos) bytes.resize(newline);
    if (!bytes.empty()) {
        // True from the delegate ends the call, so a newline in the same piece is not handled
        // either.
        if (m_delegate && m_delegate->onTextFieldInsertText(this, bytes.data(), static_cast<int>(bytes.size()))) return;
        setString(m_content + bytes);
        updateBlinkLabel();
        OnTargetLengthInsert(static_cast<int>(m_content.size()));
    }
    if (newline != std::string::npos) {
        // Here true keeps the field attached.
        if (m_delegate && m_delegate->onTextFieldInsertText(this, "\n", 1)) return;
        detachWithIME();
    }
}

void CCTextFieldDynBMFont::deleteBackward() {
    if (m_content.empty()) return;
    const int n = static_cast<int>(m_content.size());
    // A whole character goes at once. For "a" followed by a three-byte character, n is 4 and start
    // is 1, so the delegate sees three bytes and "a" remains.
    const int start = eng::textfield::lastCharStart(m_content.data(), n);
    if (m_delegate && m_delegate->onTextFieldDeleteBackward(this, m_content.data() + start, n - start)) return;
    if (start == 0) {
        m_content.clear();
        m_charCount = 0;
    }
    setString(m_content.substr(0, static_cast<std::size_t>(start)));
    updateBlinkLabel();
    OnTargetLengthDelete(static_cast<int>(m_content.size()));
}

// ---- length scripts

void CCTextFieldDynBMFont::OnTargetLengthInsert(int length) {
    // Lengths must match exactly: going from 4 to 7 bytes does not run a script set for 5.
    auto it = m_insertScripts.find(length);
    if (it != m_insertScripts.end() && !it->second.empty()) eng::textfield::runScript(it->second.c_str());
}

void CCTextFieldDynBMFont::OnTargetLengthDelete(int length) {
    auto it = m_deleteScripts.find(length);
    if (it != m_deleteScripts.end() && !it->second.empty()) eng::textfield::runScript(it->second.c_str());
}

// ---- caret

void CCTextFieldDynBMFont::showBlinkLabel() {
    // The caret is made at the first showing and reused afterwards. If the glyph cannot be made,
    // the next call tries again.
    if (!m_caret) {
        CCDynChar* c = createDynChar(kCaretChar, 0, 0);
        if (!c) return;
        m_caret = c;
        m_caret->setColor(m_caretColor);
        m_caret->setAnchorPoint(eng::Point(1, 0.5f));
        m_caret->setPosition(calFirstPosForChar(kCaretChar));
    }
    // The parent check keeps a second call from adding the caret, and its blink action, twice.
    if (!m_caret->parent()) {
        addChild(m_caret.get());
        m_caret->runAction(eng::RepeatForeverAction::create(eng::BlinkAction::create(kBlinkSeconds, 1)));
    }
}

void CCTextFieldDynBMFont::hideBlinkLabel() {
    // m_caret still holds the glyph, so it can be shown again later.
    if (m_caret) m_caret->removeFromParent(true);
}

void CCTextFieldDynBMFont::updateBlinkLabel() {
    if (!m_caret) return;
    if (m_content.empty()) {
        m_caret->setPosition(calFirstPosForChar(kCaretChar));
        m_caret->setAnchorPoint(eng::Point(1, 0.5f));
        return;
    }
    // These are the shown glyphs, so in a masked field the caret follows the last star.
    const int last = glyphCount() - 1;
    if (last < 0) return;
    CCFontBatchNode* batch = nullptr;
    const int quad = glyphQuad(last, &batch);
    if (quad < 0) return;  // the glyph draws nothing: the caret stays
    const eng::Point p = batch->getQuadPosition(quad);
    const eng::Size s = batch->getQuadSize(quad);
    // Half a width past the quad's position: x 100 and width 20 put the caret's centre at 110.
    m_caret->setPosition(eng::Point(p.x + s.width * 0.5f, p.y));
    m_caret->setAnchorPoint(eng::Point(0.5f, 0.5f));
}

void CCTextFieldDynBMFont::setBlinkLabelColor(const eng::Color3B& c) {
    // Remembered for a caret that has not been made yet.
    m_caretColor = c;
    if (m_caret) m_caret->setColor(c);
}

// The caret keeps blinking across text changes: it leaves with the glyphs
// without cleanup and comes back.
void CCTextFieldDynBMFont::destroyFontChars() {
    eng::Ref<CCDynChar> caret = m_caret;
    // Noted before the removal, so that a hidden caret is not added back.
    const bool shown = caret && caret->parent() == this;
    if (shown) removeChild(caret.get(), false);
    CCLabelDynBMFont::destroyFontChars();
    if (shown) addChild(caret.get());
}

void CCTextFieldDynBMFont::updateLabel() {
    // The glyphs are laid out first, since the caret is placed from the last one's quad.
    CCLabelDynBMFont::updateLabel();
    updateBlinkLabel();
}

void CCTextFieldDynBMFont::visit() {
    if (!isVisible()) return;
    if (!m_content.empty()) {
        CCLabelDynBMFont::visit();
        return;
    }
    // The field's own colour is copied, lent to the placeholder for this one draw and then put
    // back.
    const eng::Color3B own = getColor();
    CCLabelDynBMFont::setColor(m_placeholderColor);
    CCLabelDynBMFont::visit();
    CCLabelDynBMFont::setColor(own);
}
