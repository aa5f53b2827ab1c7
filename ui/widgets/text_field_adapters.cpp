#include "ui/widgets/text_field_adapters.h"

#include "ui/layout/ui_data.h"

eng::Point DockTextInBox(int dockType, const eng::Size& box, const eng::Size& text) {
    const float W = box.width, H = box.height, w = text.width, h = text.height;
    switch (dockType) {
        case TEXT_DOCK_CENTER: return {(W - w) / 2, (H - h) / 2};
        case TEXT_DOCK_LEFT_TOP: return {0, H - h};
        case TEXT_DOCK_LEFT_BOTTOM: return {0, 0};
        case TEXT_DOCK_RIGHT_TOP: return {W - w, H - h};
        case TEXT_DOCK_RIGHT_BOTTOM: return {W - w, 0};
        case TEXT_DOCK_LEFT: return {0, (H - h) / 2};
        case TEXT_DOCK_RIGHT: return {W - w, (H - h) / 2};
        case TEXT_DOCK_TOP: return {(W - w) / 2, H - h};
        case TEXT_DOCK_BOTTOM: return {(W - w) / 2, 0};
        default: return {0, 0};
    }
}

UITextFieldDynBMFont* UITextFieldDynBMFont::create() {
    auto* f = new UITextFieldDynBMFont();
    f->autorelease();
    return f;
}

bool UITextFieldDynBMFont::initWithString(const char* text, const char* fontName, float fontSize) {
    return CCLabelDynBMFont::initWithString(text, fontName, static_cast<int>(fontSize), -1.0f, -1.0f, TEXT_ALIGN_LEFT,
                                            eng::Point());
}

bool UITextFieldDynBMFont::initWithString(const char* text, const eng::Size& dimensions, int hAlign, int vAlign,
                                          const char* fontName, float fontSize) {
    return CCLabelDynBMFont::initWithString(text, dimensions, hAlign, vAlign, fontName, fontSize);
}

// Right-docked texts align right, left-docked ones left, the rest centre;
// a type outside the table keeps the alignment.
void UITextFieldDynBMFont::SetTextDockType(int type) {
    m_textDockType = type;
    switch (type) {
        case TEXT_DOCK_RIGHT_TOP:
        case TEXT_DOCK_RIGHT_BOTTOM:
        case TEXT_DOCK_RIGHT: setAlignment(TEXT_ALIGN_RIGHT); break;
        case TEXT_DOCK_LEFT_TOP:
        case TEXT_DOCK_LEFT_BOTTOM:
        case TEXT_DOCK_LEFT: setAlignment(TEXT_ALIGN_LEFT); break;
        case TEXT_DOCK_CENTER:
        case TEXT_DOCK_TOP:
        case TEXT_DOCK_BOTTOM: setAlignment(TEXT_ALIGN_CENTER); break;
        default: break;
    }
    UpdateTextPosByField();
}

void UITextFieldDynBMFont::UpdateTextPosByField() {
    const eng::Point p = DockTextInBox(m_textDockType, m_fieldSize, contentSize());
    eng::Node::setPosition(p);
    setDefaultBlinkPos(eng::Point(m_fieldSize.width / 2 - p.x, m_fieldSize.height / 2 - p.y));
}

void UITextFieldDynBMFont::SetFieldSize(const eng::Size& size) {
    m_fieldSize = size;
    CCLabelDynBMFont::setDimensions(size);
    UpdateTextPosByField();
    setDefaultBlinkPos(eng::Point(size.width / 2, size.height / 2));
}

void UITextFieldDynBMFont::insertText(const char* text, int length) {
    CCTextFieldDynBMFont::insertText(text, length);
    UpdateTextPosByField();
}

void UITextFieldDynBMFont::deleteBackward() {
    CCTextFieldDynBMFont::deleteBackward();
    UpdateTextPosByField();
}

void UITextFieldDynBMFont::didAttachWithIME() {
    showBlinkLabel();
    updateBlinkLabel();
    UpdateTextPosByField();
}

void UITextFieldDynBMFont::didDetachWithIME() {
    hideBlinkLabel();
    UpdateTextPosByField();
}

// ---- the TrueType adapter

UITextFieldTTF* UITextFieldTTF::create() {
    auto* f = new UITextFieldTTF();
    f->autorelease();
    return f;
}

// Placed by the size of the drawn text; without a texture there is none.
void UITextFieldTTF::UpdateTextPosByField() {
    if (!texture()) return;
    const eng::Point p = DockTextInBox(m_textDockType, m_fieldSize, contentSize());
    eng::Node::setPosition(p);
    setDefaultBlinkPos(eng::Point(m_fieldSize.width / 2 - p.x, m_fieldSize.height / 2 - p.y));
}

void UITextFieldTTF::SetFieldSize(const eng::Size& size) {
    m_fieldSize = size;
    UpdateTextPosByField();
    setDefaultBlinkPos(eng::Point(size.width / 2, size.height / 2));
}

void UITextFieldTTF::insertText(const char* text, int length) {
    eng::FontTextField::insertText(text, length);
    UpdateTextPosByField();
}

void UITextFieldTTF::deleteBackward() {
    eng::FontTextField::deleteBackward();
    UpdateTextPosByField();
}

void UITextFieldTTF::didAttachWithIME() {
    showBlinkLabel();
    updateBlinkLabel();
}

void UITextFieldTTF::didDetachWithIME() {
    hideBlinkLabel();
    UpdateTextPosByField();
}
