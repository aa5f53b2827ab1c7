// The one interface the text widget uses to talk to its text field, and its
// adapter over the glyph-page text field. The adapter adds a field box (the
// widget's size), placement of the text inside it by dock type, the caret's
// resting place in the box and uniform outline and shadow setters;
// everything else goes to the field or its label.
//
// The node a caller adds to the scene is the adapter itself; `asNode` gives
// it from the protocol view.
#pragma once

#include <string>

#include "engine/base/geometry.h"
#include "engine/scene/font_text_field.h"
#include "engine/scene/text_field_delegate.h"
#include "ui/label_nodes/text_field_dyn_bm_font.h"

// Callers see only plain ints, UTF-8 text and engine value types. Both adapters derive from a
// field class and from this one, so a pointer of this type is a second view of a scene node and
// owns nothing. The two don't honour every call alike: the shadow type setter is empty in the
// glyph-page adapter and the multi-line switch is empty in the TrueType one, so check the adapter
// before relying on either.
class UITextFieldProtocol {
public:
    virtual bool initWithString(const char* text, const char* fontName, float fontSize) = 0;
    // Alignments travel as plain ints. The TrueType adapter casts them to the engine's enums
    // without a range check, so pass only values those enums define.
    virtual bool initWithString(const char* text, const eng::Size& dimensions, int hAlign, int vAlign,
                                const char* fontName, float fontSize) = 0;
    virtual void setPosition(const eng::Point& p) = 0;
    virtual void setAnchorPoint(const eng::Point& p) = 0;
    virtual const char* getString() const = 0;
    virtual bool setString(const std::string& utf8) = 0;
    virtual void setShadow(float width, const eng::Color3B& color, int type, float angle) = 0;
    virtual void setLineStroke(float width, const eng::Color3B& color) = 0;
    virtual const eng::Color3B& getColor() const = 0;
    virtual void setColor(const eng::Color3B& color) = 0;
    virtual void setOpacity(std::uint8_t opacity) = 0;
    virtual void setPlaceHolder(const char* text) = 0;
    virtual void setColorPlaceHolder(const eng::Color3B& color) = 0;
    // Returned by reference, so copy it if it has to outlive the field.
    virtual const std::string& getFontName() const = 0;
    virtual float getFontSize() const = 0;
    virtual void SetTextDockType(int type) = 0;
    virtual void UpdateTextPosByField() = 0;
    virtual int GetTextDockType() const = 0;
    // The box the text is docked in, kept apart from setDimensions, which goes on to the label.
    // Setting one through this interface doesn't replace setting the other.
    virtual void SetFieldSize(const eng::Size& size) = 0;
    virtual eng::TextFieldDelegate* getDelegate() const = 0;
    virtual void setDelegate(eng::TextFieldDelegate* delegate) = 0;
    virtual bool attachWithIME() = 0;
    virtual bool detachWithIME() = 0;
    virtual void setInputCountLimit(int limit) = 0;
    virtual void setIsCharacterCount(bool on) = 0;
    virtual void setIMEKeyBoardType(int kind) = 0;
    virtual void setBlinkLabelColor(const eng::Color3B& color) = 0;
    virtual void setDimensions(const eng::Size& size) = 0;
    virtual eng::Color3B getLineColor() const = 0;
    virtual void setLineColor(const eng::Color3B& color) = 0;
    virtual float getLineWidth() const = 0;
    virtual void setLineWidth(float width) = 0;
    virtual int GetShadowType() const = 0;
    virtual void setShadowType(int type) = 0;
    virtual eng::Color3B getShadowColor() const = 0;
    virtual void setShadowColor(const eng::Color3B& color) = 0;
    virtual float getShadowWidth() const = 0;
    virtual void setShadowWidth(float width) = 0;
    virtual float getShadowAngle() const = 0;
    virtual void setShadowAngle(float degrees) = 0;
    virtual void addScriptFunctionOnLengthInsert(int length, const std::string& script) = 0;
    virtual void addScriptFunctionOnLengthDelete(int length, const std::string& script) = 0;
    virtual void setMultiLineEnabled(bool on) = 0;
    virtual void setInputMask(bool on) = 0;

    // The field node behind this view.
    virtual eng::Node* asNode() = 0;

protected:
    // Protected and not virtual, so deleting a field through this view doesn't compile. The
    // object's life belongs to the node side; hold or remove it through asNode().
    ~UITextFieldProtocol() = default;
};

// The text node's place inside a W x H box for a text of w x h, by dock
// type (anything else: the origin).
eng::Point DockTextInBox(int dockType, const eng::Size& box, const eng::Size& text);

// Many names here exist in both bases with the same signature. The inline overrides settle which
// one a call means, and where the base method has the same name they spell out its class: without
// the qualifier the call would reach the override itself and recurse without end. The field base
// comes first and the protocol second, so the two views normally have different addresses; convert
// with asNode(), not with a reinterpreting cast.
class UITextFieldDynBMFont : public CCTextFieldDynBMFont, public UITextFieldProtocol {
public:
    static UITextFieldDynBMFont* create();

    bool initWithString(const char* text, const char* fontName, float fontSize) override;
    bool initWithString(const char* text, const eng::Size& dimensions, int hAlign, int vAlign, const char* fontName,
                        float fontSize) override;
    void setPosition(const eng::Point& p) override { eng::Node::setPosition(p); }
    // Unlike the position above, the anchor goes through the label class; sending it straight to
    // eng::Node would bypass that.
    void setAnchorPoint(const eng::Point& p) override { CCLabelDynBMFont::setAnchorPoint(p); }
    const char* getString() const override { return CCTextFieldDynBMFont::getString(); }
    using CCTextFieldDynBMFont::setString;
    // Declaring this overload hides the field's other setString versions, which is why the using
    // line above brings them back for callers holding the concrete type.
    bool setString(const std::string& utf8) override { return CCTextFieldDynBMFont::setString(utf8); }
    void setShadow(float width, const eng::Color3B& color, int type, float angle) override {
        CCLabelDynBMFont::setShadow(width, color, type, angle);
    }
    void setLineStroke(float width, const eng::Color3B& color) override {
        CCLabelDynBMFont::setLineStroke(width, color);
    }
    const eng::Color3B& getColor() const override { return CCLabelDynBMFont::getColor(); }
    void setColor(const eng::Color3B& color) override { CCLabelDynBMFont::setColor(color); }
    void setOpacity(std::uint8_t opacity) override { CCLabelDynBMFont::setOpacity(opacity); }
    void setPlaceHolder(const char* text) override { CCTextFieldDynBMFont::setPlaceHolder(text); }
    void setColorPlaceHolder(const eng::Color3B& color) override { setColorSpaceHolder(color); }
    const std::string& getFontName() const override { return CCLabelDynBMFont::getFontName(); }
    float getFontSize() const override { return CCLabelDynBMFont::getFontSize(); }
    void SetTextDockType(int type) override;
    void UpdateTextPosByField() override;
    int GetTextDockType() const override { return m_textDockType; }
    void SetFieldSize(const eng::Size& size) override;
    eng::TextFieldDelegate* getDelegate() const override { return CCTextFieldDynBMFont::getDelegate(); }
    void setDelegate(eng::TextFieldDelegate* delegate) override { CCTextFieldDynBMFont::setDelegate(delegate); }
    bool attachWithIME() override { return CCTextFieldDynBMFont::attachWithIME(); }
    bool detachWithIME() override { return CCTextFieldDynBMFont::detachWithIME(); }
    void setInputCountLimit(int limit) override { CCTextFieldDynBMFont::setInputCountLimit(limit); }
    void setIsCharacterCount(bool on) override { CCTextFieldDynBMFont::setIsCharacterCount(on); }
    void setIMEKeyBoardType(int kind) override { setKeyboardType(kind); }
    void setBlinkLabelColor(const eng::Color3B& color) override { CCTextFieldDynBMFont::setBlinkLabelColor(color); }
    // Reaches the label only. m_fieldSize isn't written here, so the docking box still has to be
    // set through SetFieldSize.
    void setDimensions(const eng::Size& size) override { CCLabelDynBMFont::setDimensions(size); }
    eng::Color3B getLineColor() const override { return CCLabelDynBMFont::getLineColor(); }
    void setLineColor(const eng::Color3B& color) override { CCLabelDynBMFont::setLineColor(color); }
    float getLineWidth() const override { return CCLabelDynBMFont::getLineWidth(); }
    void setLineWidth(float width) override { CCLabelDynBMFont::setLineWidth(width); }
    // A fixed answer, paired with the empty setter below: this adapter doesn't report a type.
    // After setShadow(2, color, 1, 45) it still returns -1, and setShadowType(1) changes nothing.
    int GetShadowType() const override { return -1; }
    void setShadowType(int) override {}
    // Colour, width and angle each have their own setter in the label, so one can change without
    // resending the others. The TrueType adapter has to send the full set each time.
    eng::Color3B getShadowColor() const override { return CCLabelDynBMFont::getShadowColor(); }
    void setShadowColor(const eng::Color3B& color) override { CCLabelDynBMFont::setShadowColor(color); }
    float getShadowWidth() const override { return CCLabelDynBMFont::getShadowWidth(); }
    void setShadowWidth(float width) override { CCLabelDynBMFont::setShadowWidth(width); }
    float getShadowAngle() const override { return CCLabelDynBMFont::getShadowAngle(); }
    void setShadowAngle(float degrees) override { CCLabelDynBMFont::setShadowAngle(degrees); }
    void addScriptFunctionOnLengthInsert(int length, const std::string& script) override {
        CCTextFieldDynBMFont::addScriptFunctionOnLengthInsert(length, script);
    }
    void addScriptFunctionOnLengthDelete(int length, const std::string& script) override {
        CCTextFieldDynBMFont::addScriptFunctionOnLengthDelete(length, script);
    }
    void setMultiLineEnabled(bool on) override { CCLabelDynBMFont::setMultiLineEnabled(on); }
    void setInputMask(bool on) override { CCTextFieldDynBMFont::setInputMask(on); }
    // The implicit upcast lets the compiler adjust the pointer from the protocol view to the node.
    // The result is this same object, with no reference added.
    eng::Node* asNode() override { return this; }

    // --- keyboard events
    bool canDetachWithIME() override { return true; }
    using CCTextFieldDynBMFont::insertText;
    // This and the three keyboard methods after it aren't in the protocol. They override the
    // field's virtuals, so they are reached through the field's type and not through
    // UITextFieldProtocol.
    void insertText(const char* text, int length) override;
    void deleteBackward() override;
    void didAttachWithIME() override;
    void didDetachWithIME() override;

    const eng::Size& fieldSize() const { return m_fieldSize; }

private:
    // The docking box, separate from the label's own dimensions. It starts out
    // default-constructed, so give a size before counting on the placement.
    eng::Size m_fieldSize;
    int m_textDockType = 0;
};

// The same interface over the TrueType text field. Outline and shadow
// setters set one value and keep the other current ones; the dock type
// places the text by its texture's size and leaves the alignment alone.
class UITextFieldTTF : public eng::FontTextField, public UITextFieldProtocol {
public:
    static UITextFieldTTF* create();

    // Null text or a null font name becomes an empty string here, so the label gets a real pointer
    // in both places. The result is the label's own; check it before using the field.
    bool initWithString(const char* text, const char* fontName, float fontSize) override {
        return eng::FontLabel::initWithString(text ? text : "", fontName ? fontName : "", fontSize);
    }
    // Same null handling as the short form. The casts don't check ranges: an int outside the
    // enum's values is passed on as it is.
    bool initWithString(const char* text, const eng::Size& dimensions, int hAlign, int vAlign, const char* fontName,
                        float fontSize) override {
        return eng::FontLabel::initWithString(text ? text : "", dimensions, static_cast<eng::TextHAlign>(hAlign),
                                              static_cast<eng::TextVAlign>(vAlign), fontName ? fontName : "", fontSize);
    }
    void setPosition(const eng::Point& p) override { eng::Node::setPosition(p); }
    void setAnchorPoint(const eng::Point& p) override { eng::Node::setAnchorPoint(p); }
    const char* getString() const override { return getContentCString(); }
    bool setString(const std::string& utf8) override { return eng::FontTextField::setString(utf8); }
    void setShadow(float width, const eng::Color3B& color, int type, float angle) override {
        eng::FontLabel::setShadow(width, color, type, angle);
    }
    void setLineStroke(float width, const eng::Color3B& color) override { eng::FontLabel::setLineStroke(width, color); }
    // Colour and opacity are taken from the sprite base of this field, where the glyph-page
    // adapter takes them from its label.
    const eng::Color3B& getColor() const override { return eng::Sprite::getColor(); }
    void setColor(const eng::Color3B& color) override { eng::Sprite::setColor(color); }
    void setOpacity(std::uint8_t opacity) override { eng::Sprite::setOpacity(opacity); }
    void setPlaceHolder(const char* text) override { eng::FontTextField::setPlaceHolder(text); }
    void setColorPlaceHolder(const eng::Color3B& color) override { setColorSpaceHolder(color); }
    const std::string& getFontName() const override { return fontName(); }
    float getFontSize() const override { return fontSize(); }
    void SetTextDockType(int type) override {
        // Stored first, because the placement call takes no argument and has to find the type in
        // the object. The placement runs at once, so a caller needn't call UpdateTextPosByField()
        // afterwards.
        m_textDockType = type;
        UpdateTextPosByField();
    }
    void UpdateTextPosByField() override;
    int GetTextDockType() const override { return m_textDockType; }
    void SetFieldSize(const eng::Size& size) override;
    eng::TextFieldDelegate* getDelegate() const override { return eng::FontTextField::getDelegate(); }
    void setDelegate(eng::TextFieldDelegate* delegate) override { eng::FontTextField::setDelegate(delegate); }
    bool attachWithIME() override { return eng::FontTextField::attachWithIME(); }
    bool detachWithIME() override { return eng::FontTextField::detachWithIME(); }
    void setInputCountLimit(int limit) override { eng::FontTextField::setInputCountLimit(limit); }
    void setIsCharacterCount(bool on) override { eng::FontTextField::setIsCharacterCount(on); }
    void setIMEKeyBoardType(int kind) override { setKeyboardType(kind); }
    void setBlinkLabelColor(const eng::Color3B& color) override { eng::FontTextField::setBlinkLabelColor(color); }
    void setDimensions(const eng::Size& size) override { eng::FontLabel::setDimensions(size); }
    eng::Color3B getLineColor() const override { return m_outlineColor; }
    // The outline is set as a pair, so this setter and setLineWidth each send the other half as it
    // stands. With width 2 and red in force, setLineColor(blue) becomes setLineStroke(2, blue).
    // Nothing here writes the two members directly: they belong to a base class, and the pairing
    // relies on the label storing what it is given.
    void setLineColor(const eng::Color3B& color) override { eng::FontLabel::setLineStroke(m_outlineWidth, color); }
    float getLineWidth() const override { return m_outlineWidth; }
    void setLineWidth(float width) override { eng::FontLabel::setLineStroke(width, m_outlineColor); }
    int GetShadowType() const override { return m_shadowType; }
    // Goes through this class's own setShadow with three current values and the new type. The
    // argument order is width, colour, type, angle; type and angle are both numbers and convert
    // silently, so a swap would still compile.
    void setShadowType(int type) override { setShadow(m_shadowWidth, m_shadowColor, type, getShadowAngle()); }
    eng::Color3B getShadowColor() const override { return m_shadowColor; }
    void setShadowColor(const eng::Color3B& color) override {
        setShadow(m_shadowWidth, color, m_shadowType, getShadowAngle());
    }
    float getShadowWidth() const override { return m_shadowWidth; }
    void setShadowWidth(float width) override { setShadow(width, m_shadowColor, m_shadowType, getShadowAngle()); }
    // The angle is asked of the label by a call, while width, colour and type are read from
    // members. The single setters use this same getter, so what they send back is what callers can
    // read.
    float getShadowAngle() const override { return eng::FontLabel::getShadowAngle(); }
    void setShadowAngle(float degrees) override { setShadow(m_shadowWidth, m_shadowColor, m_shadowType, degrees); }
    void addScriptFunctionOnLengthInsert(int length, const std::string& script) override {
        eng::FontTextField::addScriptFunctionOnLengthInsert(length, script);
    }
    void addScriptFunctionOnLengthDelete(int length, const std::string& script) override {
        eng::FontTextField::addScriptFunctionOnLengthDelete(length, script);
    }
    // Ignored: switching multi-line mode leaves this field as it is, while the glyph-page adapter
    // passes the flag to its label.
    void setMultiLineEnabled(bool) override {}
    void setInputMask(bool on) override { eng::FontTextField::setInputMask(on); }
    eng::Node* asNode() override { return this; }

    bool canDetachWithIME() override { return true; }
    using eng::FontTextField::insertText;
    void insertText(const char* text, int length) override;
    void deleteBackward() override;
    void didAttachWithIME() override;
    void didDetachWithIME() override;

    const eng::Size& fieldSize() const { return m_fieldSize; }

private:
    eng::Size m_fieldSize;
    int m_textDockType = 0;
};
