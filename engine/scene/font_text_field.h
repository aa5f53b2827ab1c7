// A text input field drawn as a TrueType label: the typed UTF-8 text, a
// placeholder (in its own colour) while empty, an input limit in characters
// or display columns, a mask, a blinking "|" caret beside the text while
// attached, and script texts run when the text reaches a byte length.
//
// Masked, it shows a star per byte for all but the last character, which is
// shown as typed.
#pragma once

#include <map>
#include <string>

#include "engine/input/text_input_router.h"
#include "engine/scene/font_label.h"
#include "engine/scene/text_field_delegate.h"

namespace eng {

class FontTextField : public FontLabel, public TextInputClient {
public:
    static FontTextField* textFieldWithPlaceHolder(const std::string& placeholder, const std::string& font, float size);
    static FontTextField* textFieldWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                                   TextHAlign alignment, const std::string& font, float size);
    ~FontTextField() override;

    bool initWithPlaceHolder(const std::string& placeholder, const std::string& font, float size);
    bool initWithPlaceHolder(const std::string& placeholder, const Size& dimensions, TextHAlign alignment,
                             const std::string& font, float size);

    TextFieldDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(TextFieldDelegate* d) { m_delegate = d; }
    int getCharCount() const { return m_charCount; }
    const Color3B& getColorSpaceHolder() const { return m_placeholderColor; }
    void setColorSpaceHolder(const Color3B& c) { m_placeholderColor = c; }
    int getInputCountLimit() const { return m_inputCountLimit; }
    void setInputCountLimit(int limit) { m_inputCountLimit = limit; }
    bool getIsCharacterCount() const { return m_isCharacterCount; }
    void setIsCharacterCount(bool on) { m_isCharacterCount = on; }
    bool getInputMask() const { return m_inputMask; }
    // A field already holding text shows the stars (or the text) at once.
    void setInputMask(bool on);
    int getKeyboardType() const { return m_keyboardType; }
    void setKeyboardType(int kind) { m_keyboardType = kind; }
    const std::string& getPlaceHolder() const { return m_placeholder; }

    // The content, never the stars.
    bool setString(const std::string& utf8);
    const char* getContentCString() const { return m_content.c_str(); }
    const std::string& getContentText() const { return m_content; }
    // The text the label shows (stars when masked, the placeholder when empty).
    const std::string& shownText() const { return FontLabel::getString(); }
    void clearString();
    void setPlaceHolder(const char* text);

    bool attachWithIME();
    bool detachWithIME();
    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    void insertText(const std::string& text) override { insertText(text.data(), static_cast<int>(text.size())); }
    virtual void insertText(const char* text, int length);
    void deleteBackward() override;

    void showBlinkLabel();
    void hideBlinkLabel();
    void updateBlinkLabel();
    void setBlinkLabelColor(const Color3B& c);
    void setDefaultBlinkPos(const Point& p);
    const Point& getDefaultBlinkPos() const { return m_defaultCaretPos; }
    FontLabel* blinkLabel() const { return m_caret.get(); }

    void addScriptFunctionOnLengthInsert(int length, const std::string& script) { m_insertScripts[length] = script; }
    void addScriptFunctionOnLengthDelete(int length, const std::string& script) { m_deleteScripts[length] = script; }
    void OnTargetLengthInsert(int length);
    void OnTargetLengthDelete(int length);

    void draw() override;

private:
    TextFieldDelegate* m_delegate = nullptr;
    int m_charCount = 0;
    std::string m_content;
    std::string m_placeholder;
    Color3B m_placeholderColor{127, 127, 127};
    int m_inputCountLimit = 0;
    bool m_isCharacterCount = false;
    bool m_inputMask = false;
    Ref<FontLabel> m_caret;
    Color3B m_caretColor{0, 0, 0};
    Point m_defaultCaretPos;
    int m_keyboardType = 0;
    std::map<int, std::string> m_insertScripts;
    std::map<int, std::string> m_deleteScripts;
};

}  // namespace eng
