/*
 * Keeps the typed text apart from what is drawn: m_content holds the real bytes, while the
 * FontLabel text holds the content, its stars or the placeholder. Typing and deleting both go
 * through setString(), which refreshes the label and the character count; then the caret moves and
 * the script for the new length runs. Attaching shows the caret before the keyboard opens, and
 * detaching hides it before the keyboard closes. A delegate that returns true refuses an attach or
 * detach, or takes over an insert, a delete or the drawing.
 */
#include "engine/scene/font_text_field.h"

#include "engine/base/utf8_clean.h"
#include "engine/scene/action/action.h"

namespace eng {

namespace {
constexpr float kBlinkSeconds = 1.2f;
}

FontTextField* FontTextField::textFieldWithPlaceHolder(const std::string& placeholder, const std::string& font,
                                                       float size) {
    auto* f = new FontTextField();
    if (!f->initWithPlaceHolder("", font, size)) {
        f->release();
        return nullptr;
    }
    if (!placeholder.empty()) f->setPlaceHolder(placeholder.c_str());
    f->autorelease();
    return f;
}

FontTextField* FontTextField::textFieldWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                                       TextHAlign alignment, const std::string& font, float size) {
    auto* f = new FontTextField();
    if (!f->initWithPlaceHolder("", dimensions, alignment, font, size)) {
        f->release();
        return nullptr;
    }
    if (!placeholder.empty()) f->setPlaceHolder(placeholder.c_str());
    f->autorelease();
    return f;
}

// A field that goes while it has the keyboard closes it.
FontTextField::~FontTextField() {
    if (isAttached()) textfield::closeKeyboard();
    unregister();
}

// Sets only the label's text and leaves m_placeholder empty. That is why the factories pass ""
// here and hand the real placeholder to setPlaceHolder() afterwards.
bool FontTextField::initWithPlaceHolder(const std::string& placeholder, const std::string& font, float size) {
    return FontLabel::initWithString(placeholder, font, size);
}

bool FontTextField::initWithPlaceHolder(const std::string& placeholder, const Size& dimensions, TextHAlign alignment,
                                        const std::string& font, float size) {
    return FontLabel::initWithString(placeholder, dimensions, alignment, TextVAlign::TOP, font, size);
}

// Masked: stars for every byte but those of the last whole character, so the
// label never gets a lone piece of a character.
bool FontTextField::setString(const std::string& utf8) {
    m_content = utf8;
    std::string shown = m_content;
    if (m_inputMask && !m_content.empty()) {
        const int n = static_cast<int>(m_content.size());
        const int last = textfield::lastCharStart(m_content.data(), n);
        // For "abé", four bytes in UTF-8, the last character starts at byte 2, so the label shows
        // "**é". A three-byte character earlier in the text gives three stars.
        shown = std::string(static_cast<std::size_t>(last), '*') + m_content.substr(static_cast<std::size_t>(last));
    }
    // The qualified call matters, since a plain setString() would call this method again. Empty
    // content blanks the label; the placeholder comes back through detachWithIME() or
    // setPlaceHolder().
    FontLabel::setString(shown);
    m_charCount = textfield::utf8Chars(m_content.data(), static_cast<int>(m_content.size()));
    return true;
}

void FontTextField::clearString() {
    m_content.clear();
    FontLabel::setString("");
    m_charCount = 0;
}

// Null keeps the stored placeholder but clears the content. A placeholder that is not empty also
// clears the content: a field holding "abc" that is given "Name" loses "abc" and shows "Name",
// while one given "" keeps "abc".
void FontTextField::setPlaceHolder(const char* text) {
    if (text)
        m_placeholder = text;
    else
        clearString();
    if (!m_placeholder.empty()) clearString();
    if (m_content.empty()) FontLabel::setString(m_placeholder);
}

void FontTextField::setInputMask(bool on) {
    if (on == m_inputMask) return;
    m_inputMask = on;
    // Runs the content through setString() again to switch between stars and text. An empty field
    // is left alone, so its placeholder stays on show.
    if (!m_content.empty()) setString(std::string(m_content));
}

bool FontTextField::canAttachWithIME() { return !m_delegate || !m_delegate->onTextFieldAttachWithIME(this); }

bool FontTextField::canDetachWithIME() { return !m_delegate || !m_delegate->onTextFieldDetachWithIME(this); }

bool FontTextField::attachWithIME() {
    showBlinkLabel();
    updateBlinkLabel();
    // With empty content this takes the placeholder off the label, so typing starts on a blank
    // field.
    setString(std::string(m_content));
    textfield::registerWithStage(*this);
    if (!TextInputClient::attachWithIME()) return false;
    // The keyboard opens only once the attach is accepted. The type is read here, so a change made
    // while attached counts from the next attach.
    textfield::openKeyboard(m_keyboardType);
    return true;
}

bool FontTextField::detachWithIME() {
    hideBlinkLabel();
    // The label was blank while an empty field was being edited, so the placeholder is put back.
    if (m_content.empty()) FontLabel::setString(m_placeholder);
    if (!TextInputClient::detachWithIME()) return false;
    textfield::closeKeyboard();
    return true;
}

void FontTextField::insertText(const char* text, int length) {
    if (!text || length <= 0) return;
    // What is kept must save into a layout and read back: invalid sequences
    // (bytes of another encoding) become U+FFFD, control characters go.
    std::string bytes = cleanUtf8(text, static_cast<std::size_t>(length), TextClean::TYPED);
    // The limit is checked against the whole cleaned insert, before the cut at the newline. An
    // insert over the limit is refused whole, not shortened to fit.
    if (!textfield::withinInputLimit(m_content, bytes.data(), static_cast<int>(bytes.size()), m_inputCountLimit,
                                     m_isCharacterCount))
        return;
    // The first newline ends the entry: "ab\ncd" adds "ab", drops "cd" and then detaches. The
    // delegate is asked twice, first about "ab" and then about the newline.
    const std::size_t newline = bytes.find('\n');
    if (newline != std::string::npos) bytes.resize(newline);
    if (!bytes.empty()) {
        // A delegate that takes the text also ends the call here, so a newline behind it neither
        // reaches the delegate nor detaches the field.
        if (m_delegate && m_delegate->onTextFieldInsertText(this, bytes.data(), static_cast<int>(bytes.size()))) return;
        setString(m_content + bytes);
        updateBlinkLabel();
        OnTargetLengthInsert(static_cast<int>(m_content.size()));
    }
    if (newline != std::string::npos) {
        if (m_delegate && m_delegate->onTextFieldInsertText(this, "\n", 1)) return;
        detachWithIME();
    }
}

void FontTextField::deleteBackward() {
    if (m_content.empty()) return;
    const int n = static_cast<int>(m_content.size());
    // Removes a whole character, not a byte: in "aé" the last character starts at byte 1, so the
    // delegate is offered two bytes and "a" remains. The delegate is asked before the content
    // changes, and its pointer leads into m_content.
    const int start = textfield::lastCharStart(m_content.data(), n);
    if (m_delegate && m_delegate->onTextFieldDeleteBackward(this, m_content.data() + start, n - start)) return;
    if (start == 0) {
        m_content.clear();
        m_charCount = 0;
    }
    setString(m_content.substr(0, static_cast<std::size_t>(start)));
    updateBlinkLabel();
    OnTargetLengthDelete(static_cast<int>(m_content.size()));
}

// Takes the length in bytes after the insert and needs an exact match. An insert that goes from 3
// bytes to 5 does not run the script kept for 4.
void FontTextField::OnTargetLengthInsert(int length) {
    auto it = m_insertScripts.find(length);
    if (it != m_insertScripts.end() && !it->second.empty()) textfield::runScript(it->second.c_str());
}

void FontTextField::OnTargetLengthDelete(int length) {
    auto it = m_deleteScripts.find(length);
    if (it != m_deleteScripts.end() && !it->second.empty()) textfield::runScript(it->second.c_str());
}

void FontTextField::showBlinkLabel() {
    // The caret is made on the first show, with the font and size the field has then, and is
    // reused afterwards. If it cannot be made, the other caret methods do nothing.
    if (!m_caret) {
        FontLabel* c = FontLabel::create("|", fontName(), fontSize());
        if (!c) return;
        m_caret = c;
        m_caret->setAnchorPoint(Point(0.5f, 0.5f));
        m_caret->setColor(m_caretColor);
        m_caret->setScaleX(0.6f);
        addChild(m_caret.get());
    }
    // Ends the earlier blink first, so repeated shows do not stack actions, and makes the caret
    // visible in case that blink stopped while it was hidden.
    m_caret->stopAllActions();
    m_caret->setVisible(true);
    m_caret->runAction(RepeatForeverAction::create(BlinkAction::create(kBlinkSeconds, 1)));
}

void FontTextField::hideBlinkLabel() {
    if (!m_caret) return;
    m_caret->stopAllActions();
    m_caret->setVisible(false);
}

void FontTextField::updateBlinkLabel() {
    if (!m_caret) return;
    if (m_content.empty()) {
        m_caret->setAnchorPoint(Point(0.5f, 0.5f));
        m_caret->setPosition(m_defaultCaretPos);
        return;
    }
    const Size field = contentSize();
    const Size caret = m_caret->contentSize();
    // Anchored at its left edge, the caret sits half its width past the text. A field of 100 by 20
    // with a caret 6 wide puts it at (103, 11.4).
    m_caret->setAnchorPoint(Point(0, 0.5f));
    m_caret->setPosition(Point(static_cast<float>(field.width + caret.width * 0.5),
                               static_cast<float>(static_cast<double>(field.height) * 0.57)));
}

void FontTextField::setBlinkLabelColor(const Color3B& c) {
    m_caretColor = c;
    if (m_caret) m_caret->setColor(c);
}

void FontTextField::setDefaultBlinkPos(const Point& p) {
    m_defaultCaretPos = p;
    // With text in the field the caret stays beside it, and the new position is only stored until
    // updateBlinkLabel() finds the content empty.
    if (m_caret && m_content.empty()) {
        m_caret->setAnchorPoint(Point(0.5f, 0.5f));
        m_caret->setPosition(p);
    }
}

void FontTextField::draw() {
    if (m_delegate && m_delegate->onDraw(this)) return;
    if (!m_content.empty()) {
        FontLabel::draw();
        return;
    }
    // The placeholder colour is lent to the sprite for this one draw and then taken back, so
    // getColor() goes on giving the field's own colour.
    const Color3B own = getColor();
    Sprite::setColor(m_placeholderColor);
    FontLabel::draw();
    Sprite::setColor(own);
}

}  // namespace eng
