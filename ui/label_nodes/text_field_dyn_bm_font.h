// A text input field drawn with the glyph-page label: it takes the typed
// UTF-8 text from the keyboard, shows a placeholder (in its own colour) while
// empty, limits the input in characters or display columns, can show one star
// per byte instead of the text, shows a blinking caret while attached and runs
// a script text when the text reaches a given byte length.
//
// The label's initialisation sets the content too, so a rebuilt field starts
// with the text it was made with.
#pragma once

#include <map>
#include <string>

#include "engine/base/geometry.h"
#include "engine/input/text_input_router.h"
#include "engine/scene/text_field_delegate.h"
#include "ui/label_nodes/label_dyn_bm_font.h"

class CCTextFieldDynBMFont : public CCLabelDynBMFont, public eng::TextInputClient {
public:
    static CCTextFieldDynBMFont* textFieldWithPlaceHolder(const char* placeholder, const char* fontName,
                                                          float fontSize);
    static CCTextFieldDynBMFont* textFieldWithPlaceHolder(const char* placeholder, const eng::Size& dimensions,
                                                          int alignment, const char* fontName, float fontSize);
    CCTextFieldDynBMFont();
    ~CCTextFieldDynBMFont() override;

    bool initWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize);
    bool initWithPlaceHolder(const char* placeholder, const eng::Size& dimensions, int alignment, const char* fontName,
                             float fontSize);

    // --- accessors
    eng::TextFieldDelegate* getDelegate() const { return m_delegate; }
    void setDelegate(eng::TextFieldDelegate* d) { m_delegate = d; }
    int getCharCount() const { return m_charCount; }
    const eng::Color3B& getColorSpaceHolder() const { return m_placeholderColor; }
    void setColorSpaceHolder(const eng::Color3B& c) { m_placeholderColor = c; }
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

    // --- text: the content, never the stars
    using CCLabelDynBMFont::setString;
    bool setString(const std::string& utf8) override;
    bool setString(const std::u16string& text) override;
    bool setCString(const char* utf8) override;
    const char* getString() const override { return m_content.c_str(); }
    const std::string& getContentText() const { return m_content; }
    void clearString();
    void setPlaceHolder(const char* text);

    // --- keyboard
    bool attachWithIME();
    bool detachWithIME();
    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    void insertText(const std::string& text) override { insertText(text.data(), static_cast<int>(text.size())); }
    virtual void insertText(const char* text, int length);
    void deleteBackward() override;

    // --- caret
    void showBlinkLabel();
    void hideBlinkLabel();
    void updateBlinkLabel();
    void setBlinkLabelColor(const eng::Color3B& c);
    const eng::Color3B& getBlinkLabelColor() const { return m_caretColor; }
    void setDefaultBlinkPos(const eng::Point& p) { m_defaultCaretPos = p; }
    const eng::Point& getDefaultBlinkPos() const { return m_defaultCaretPos; }
    CCDynChar* blinkLabel() const { return m_caret.get(); }

    // --- length scripts (byte lengths of the UTF-8 content)
    void addScriptFunctionOnLengthInsert(int length, const std::string& script) { m_insertScripts[length] = script; }
    void addScriptFunctionOnLengthDelete(int length, const std::string& script) { m_deleteScripts[length] = script; }
    void OnTargetLengthInsert(int length);
    void OnTargetLengthDelete(int length);

    void visit() override;
    // Re-laying out the text moves the caret with it.
    void updateLabel() override;

    // The label's shown text in UTF-8 (stars when masked).
    std::string shownText() const;

protected:
    void destroyFontChars() override;

private:
    eng::TextFieldDelegate* m_delegate = nullptr;
    int m_charCount = 0;
    int m_inputCountLimit = 0;
    eng::Color3B m_placeholderColor{127, 127, 127};
    std::string m_content;
    std::string m_placeholder;
    eng::Ref<CCDynChar> m_caret;
    eng::Color3B m_caretColor{255, 255, 255};
    eng::Point m_defaultCaretPos;
    int m_keyboardType = 0;
    std::map<int, std::string> m_insertScripts;
    std::map<int, std::string> m_deleteScripts;
    bool m_isCharacterCount = false;
    bool m_inputMask = false;
    bool m_showingPlaceholder = false;
};
