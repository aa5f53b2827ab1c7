/*
 * Provides two text widgets, an editable field that can open the keyboard and a label drawn with a
 * bitmap font. With deferred updates on, setting the text only stores it and asks for an update,
 * and updateUI later applies the stored values; otherwise CreateNode makes the control and the
 * text is shown directly. The editable widget is its field's delegate while registered for touch,
 * and taps open the keyboard only with that delegate in place. Typing changes the field but not
 * m_text, so the two can differ.
 */
#include "ui/widgets/ui_text.h"

#include <cmath>

#include "engine/base/diagnostics.h"
#include "engine/render/renderer.h"
#include "ui/layout/ui_data.h"

namespace {

// Turns the two characters backslash and n into one line break, so the four characters a, \, n, b
// become three. A backslash at the very end, or before another character, is kept.
std::string withLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

eng::Color3B toColor(const UIColor3& c) { return eng::Color3B{c.r, c.g, c.b}; }
UIColor3 toUIColor(const eng::Color3B& c) {
    UIColor3 u;
    u.r = c.r;
    u.g = c.g;
    u.b = c.b;
    return u;
}

}  // namespace

CUIText* CUIText::create() {
    auto* t = new CUIText();
    t->autorelease();
    return t;
}

// A widget freed while still registered takes its handler with it.
CUIText::~CUIText() {
    if (m_touchRegistered && touchHooks().remove) touchHooks().remove(this);
    // The field can outlive the widget if something else still holds it, so it must not keep a
    // pointer to it.
    if (m_textField) m_textField->setDelegate(nullptr);
}

// ---- field life

void CUIText::_CreateNode() {
    // Makes the field at most once. It starts empty; _InitNode gives it font, colours and text.
    if (m_textField) return;
    UITextFieldDynBMFont* field = UITextFieldDynBMFont::create();
    field->initWithString("", "", 0.0f);
    field->setAnchorPoint(eng::Point(0, 0));
    field->setPosition(eng::Point(0, 0));
    SetUINode(field);
    m_textField = field;
}

// In the deferred case m_textField stays null until updateUI runs, which is why the other methods
// check it.
void CUIText::CreateNode() {
    if (getDelayUpdateEnabled())
        markPending();
    else
        _CreateNode();
}

// A field that goes while it has the keyboard lets go of it first, so no
// typing reaches a field that is no longer shown.
void CUIText::destroyNode() {
    if (!m_textField) return;
    // The keyboard state is reachable only through the input interface, and a node without that
    // interface has nothing to detach.
    if (auto* client = dynamic_cast<eng::TextInputClient*>(m_textField->asNode()))
        if (client->isAttached()) m_textField->detachWithIME();
    m_textField->setDelegate(nullptr);
    m_textField->asNode()->removeFromParent(true);
    // Removal may release the last reference, so the pointer must not be used after it.
    m_textField = nullptr;
}

// Only the multi-line form takes m_dimensions and wraps inside them. updateUI and SetFont share
// this, so a rebuilt field and a changed font follow the same edit type.
void CUIText::initField(const std::string& text) {
    if (m_editType == UI_TEXT_EDIT_MULTI_LINE)
        m_textField->initWithString(text.c_str(), m_dimensions, TEXT_ALIGN_LEFT, 0, m_fontName.c_str(), m_fontSize);
    else
        m_textField->initWithString(text.c_str(), m_fontName.c_str(), m_fontSize);
}

// Reads the outline and shadow from the layout record, not from members, so a widget without a
// text record keeps the field's own settings.
void CUIText::applyRimAndShadow() {
    if (!m_textField || !m_layoutData || m_layoutData->GetType() != UI_NODE_TEXT) return;
    if (const UIPropValue* rim = m_layoutData->Value(UIA_TextRim)) {
        if (rim->width > 0.00001f) {
            m_textField->setLineWidth(rim->width);
            m_textField->setLineColor(toColor(rim->color));
        } else {
            m_textField->setLineWidth(0);
        }
    }
    // Here a width of 1 means no shadow to set: 1.5 passes, while 1 or less leaves the field's
    // shadow alone. The outline differs, as its width is reset to 0.
    if (const UIPropValue* shadow = m_layoutData->Value(UIA_TextShadow))
        if (shadow->width - 1.0f > 0.00001f)
            m_textField->setShadow(shadow->width, toColor(shadow->color), 1, shadow->angle);
}

// Builds a new field from the stored values each time. It is filled from m_text, so text typed
// into the old field is not carried over.
void CUIText::updateUI() {
    if (m_textField) destroyNode();
    UITextFieldDynBMFont* field = UITextFieldDynBMFont::create();
    SetUINode(field);
    m_textField = field;
    // The mask comes first, so a secret's own glyphs are never drawn.
    m_textField->setInputMask(m_inputMask);
    initField(m_text);
    applyRimAndShadow();
    m_textField->setMultiLineEnabled(m_editType == UI_TEXT_EDIT_MULTI_LINE);
    m_textField->SetTextDockType(m_textDockType);
    m_textField->setAnchorPoint(eng::Point(0, 0));
    m_textField->setPosition(eng::Point(0, 0));
    m_textField->setInputCountLimit(m_inputCountLimit);
    m_textField->setIsCharacterCount(m_isCharacterCount);
    // Values set before there was a field are handed over once and then dropped. A length of -1
    // means that no script was asked for.
    if (m_pendingData) {
        if (!m_pendingData->placeHolder.empty()) m_textField->setPlaceHolder(m_pendingData->placeHolder.c_str());
        if (m_pendingData->insertLength != -1)
            m_textField->addScriptFunctionOnLengthInsert(m_pendingData->insertLength, m_pendingData->insertScript);
        if (m_pendingData->deleteLength != -1)
            m_textField->addScriptFunctionOnLengthDelete(m_pendingData->deleteLength, m_pendingData->deleteScript);
        m_pendingData.reset();
    }
    // Has to come after m_textField is assigned, because RegisterTouch refuses to work without a
    // field.
    UpdateTouch();
    // The registration may have come before this field: the new field still
    // needs the widget as its delegate, or taps could not open the keyboard.
    if (m_touchRegistered) m_textField->setDelegate(this);
    CUINode::updateUI();
}

void CUIText::InitNode(bool load) {
    if (!getDelayUpdateEnabled()) {
        _InitNode(load);
        return;
    }
    // These setters run mainly to store values for updateUI. The `load` flag makes no difference
    // to SetText here, since it returns at its deferred check before reading the flag.
    if (m_layoutData && m_layoutData->GetType() == UI_NODE_TEXT) {
        CUIBaseData* r = m_layoutData.get();
        SetTextEditType(r->GetInt(UIA_TextEditType));
        SetText(r->GetString(UIA_Text), load);
        SetDimensions(r->rect.size.width, r->rect.size.height);
        SetFont(UIToUtf8(r->GetString(UIA_Font)), r->GetFloat(UIA_FontSize));
        SetReadOnly(r->GetBool(UIA_ReadOnly));
        SetTextDockType(r->GetInt(UIA_TextDockType));
        m_color = toColor(r->GetColor(UIA_TextColor));
        markPending();
    }
    CUINode::InitNode(load);
}

void CUIText::_InitNode(bool load) {
    // The immediate path needs the field from _CreateNode and does nothing without one, base
    // initialisation included.
    if (!m_textField) return;
    if (m_layoutData && m_layoutData->GetType() == UI_NODE_TEXT) {
        CUIBaseData* r = m_layoutData.get();
        // Font and size go straight into the members because the field is initialised with them
        // just below. SetFont would initialise it a second time.
        m_fontName = UIToUtf8(r->GetString(UIA_Font));
        m_fontSize = r->GetFloat(UIA_FontSize);
        const bool multi = r->GetInt(UIA_TextEditType) == UI_TEXT_EDIT_MULTI_LINE;
        if (multi) {
            // Kept so that a later SetFont wraps the text to the same box.
            m_dimensions = r->rect.size;
            m_textField->initWithString("", r->rect.size, TEXT_ALIGN_LEFT, 0, m_fontName.c_str(), m_fontSize);
        } else {
            m_textField->initWithString("", m_fontName.c_str(), m_fontSize);
        }
        m_textField->setAnchorPoint(eng::Point(0, 0));
        m_textField->setPosition(eng::Point(0, 0));
        applyRimAndShadow();
        m_color = toColor(r->GetColor(UIA_TextColor));
        m_textField->setColor(m_color);
        SetReadOnly(r->GetBool(UIA_ReadOnly));
        SetTextDockType(r->GetInt(UIA_TextDockType));
        // The text comes after font, outline and dock type, so UpdateUISize places it with those
        // already in force.
        SetText(r->GetString(UIA_Text), load);
        SetTextEditType(r->GetInt(UIA_TextEditType));
    }
    CUINode::InitNode(load);
}

// Does the work of UpdateUISize and also sets outline and shadow again, which SetFont needs after
// initialising the field anew.
void CUIText::UpdateUIShodawSize() {
    if (!m_textField) return;
    m_textField->SetFieldSize(contentSize());
    m_textField->UpdateTextPosByField();
    applyRimAndShadow();
}

void CUIText::UpdateUISize() {
    if (!m_textField) return;
    m_textField->SetFieldSize(contentSize());
    m_textField->UpdateTextPosByField();
}

// ---- setters

void CUIText::SetText(const std::string& text, bool load) {
    // Nothing to do only when the text is what the field (or, without one,
    // the widget) already holds: typing changes the field, not the widget.
    // An empty field may hide the widget's text (its resources went, as a
    // pooled list row's do): an empty text then still replaces that text,
    // which would come back otherwise.
    if (!IsResFreed()) {
        // If "ab" was typed over a stored "a", setting "ab" returns here, while setting "a" goes
        // on because the field differs. Setting "" on an empty field returns only when m_text is
        // empty too.
        if (m_textField ? text == m_textField->getString() && (!text.empty() || m_text.empty()) : text == m_text)
            return;
    }
    m_text = withLineBreaks(text);
    if (getDelayUpdateEnabled()) {
        markPending();
        return;
    }
    if (load && m_textField) {
        m_textField->setString(text);
        UpdateUISize();
    }
}

// Reads the field, so typed text is included. Without a field the result is empty, even if a text
// is waiting in m_text for updateUI.
std::string CUIText::GetText() const { return m_textField ? std::string(m_textField->getString()) : std::string(); }

void CUIText::SetFont(const std::string& name, float size) {
    m_fontName = name;
    m_fontSize = size;
    if (getDelayUpdateEnabled()) {
        markPending();
        return;
    }
    if (!m_textField) return;
    // Compares with what the field really uses, since the members already hold the new values.
    // Skipping an equal font avoids a needless new layout.
    if (m_textField->getFontName() == name && std::fabs(m_textField->getFontSize() - size) < 0.00001f) return;
    // Again in the widget's edit type: a multi-line text keeps wrapping.
    initField(std::string(m_textField->getString()));
    m_textField->setMultiLineEnabled(m_editType == UI_TEXT_EDIT_MULTI_LINE);
    m_textField->setAnchorPoint(eng::Point(0, 0));
    m_textField->setPosition(eng::Point(0, 0));
    UpdateUIShodawSize();
}

// Made on first use, and used only while no field exists. updateUI empties it into the new field.
CUIText::TempData& CUIText::pending() {
    if (!m_pendingData) m_pendingData = std::make_unique<TempData>();
    return *m_pendingData;
}

// An existing field takes the text at once, even with deferred updates on. Without one it waits in
// pending(), and with neither a field nor deferred updates the call is only logged.
void CUIText::SetPlaceHolder(const std::string& text) {
    if (m_textField) {
        m_textField->setPlaceHolder(text.c_str());
        UpdateUISize();
    } else if (getDelayUpdateEnabled()) {
        pending().placeHolder = text;
        markPending();
    } else {
        eng::logLine("[CUIText::SetPlaceHolder] nothing has done!");
    }
}

// The colour is not remembered, so this has to be called once a field exists. The keyboard type
// and the blink colour follow the same rule.
void CUIText::SetColorPlaceHolder(const eng::Color3B& c) {
    if (m_textField) m_textField->setColorPlaceHolder(c);
}

void CUIText::SetReadOnly(bool on) {
    m_readOnly = on;
    // Read-only is part of IsCanTounch, so the touch state is refreshed. Without a field this can
    // wait, as updateUI calls UpdateTouch itself.
    if (m_textField) UpdateTouch();
}

void CUIText::SetTextDockType(int type) {
    m_textDockType = type;
    if (m_textField) {
        m_textField->SetTextDockType(type);
        m_textField->UpdateTextPosByField();
    }
}

void CUIText::SetTextEditType(int type) {
    m_editType = type;
    if (m_textField) {
        m_textField->setMultiLineEnabled(type == UI_TEXT_EDIT_MULTI_LINE);
        m_textField->UpdateTextPosByField();
    }
}

// The size matters to multi-line text: the next initField wraps to it, also after a rebuild.
void CUIText::SetDimensions(float w, float h) {
    m_dimensions = eng::Size(w, h);
    if (m_textField) m_textField->setDimensions(m_dimensions);
}

void CUIText::SetInputCountLimit(int limit, bool isCharacterCount) {
    m_inputCountLimit = limit;
    m_isCharacterCount = isCharacterCount;
    if (m_textField) {
        m_textField->setInputCountLimit(limit);
        m_textField->setIsCharacterCount(isCharacterCount);
    }
}

void CUIText::setInputMask(bool on) {
    // Stored so that a rebuilt field is masked from the start and CopyNodeData knows to leave the
    // text out.
    m_inputMask = on;
    if (m_textField) m_textField->setInputMask(on);
}

void CUIText::SetIMEKeyBoardType(int kind) {
    if (m_textField) m_textField->setIMEKeyBoardType(kind);
}

void CUIText::SetBlinkLabelColor(const eng::Color3B& c) {
    if (m_textField) m_textField->setBlinkLabelColor(c);
}

void CUIText::AttachWithIME() {
    // The delegate is set while the widget is registered for touch, so an unregistered widget does
    // not open the keyboard this way.
    if (m_textField && m_textField->getDelegate()) m_textField->attachWithIME();
}

void CUIText::DetachWithIME() {
    if (m_textField && m_textField->getDelegate()) m_textField->detachWithIME();
}

void CUIText::AddScriptFunctionOnLength(int length, const std::string& event, const std::string& script) {
    if (m_textField) {
        if (event == "Insert")
            m_textField->addScriptFunctionOnLengthInsert(length, script);
        else if (event == "Delete")
            m_textField->addScriptFunctionOnLengthDelete(length, script);
    } else if (getDelayUpdateEnabled()) {
        // Only one script per event can wait: asking for "Insert" at length 3 and then at 5,
        // before the field exists, keeps only 5. Other event names store nothing.
        if (event == "Insert") {
            pending().insertLength = length;
            pending().insertScript = script;
        } else if (event == "Delete") {
            pending().deleteLength = length;
            pending().deleteScript = script;
        }
        markPending();
    } else {
        eng::logLine("[CUIText::AddScriptFunctionOnLength] nothing has done!");
    }
}

void CUIText::SetScriptFunction(const std::string& name, const std::string& source) {
    if (name == "AttachWithIME")
        m_scriptFunctionAttach = source;
    else if (name == "DetachWithIME")
        m_scriptFunctionDetach = source;
}

// ---- resources and colour

void CUIText::FreeRes() {
    // m_text is left alone, and ReCreateRes puts it back into the field.
    if (m_textField) m_textField->setString("");
}

void CUIText::ReCreateRes() {
    if (!m_text.empty()) SetText(m_text, true);
}

void CUIText::updateOpacity() {
    if (m_textField) m_textField->setOpacity(m_opacity);
}

void CUIText::updateColor() {
    if (m_textField) m_textField->setColor(m_color);
}

// ---- touch and keyboard

void CUIText::onEnter() {
    CUINode::onEnter();
    UpdateTouch();
}

void CUIText::onExit() {
    // The base call comes first here and in onEnter, so UpdateTouch judges the state that the base
    // class leaves behind.
    CUINode::onExit();
    UpdateTouch();
}

void CUIText::UpdateUIExclusiveFlag() { m_exclusiveLevel = GetUIExclusiveLevel(); }

bool CUIText::IsCanTounch() const { return CUINode::IsCanTounch() && !m_readOnly; }

// Needs a field and the base class's consent before anything is added, so a refused call leaves no
// handler behind. UnregisterTouch undoes the same steps.
bool CUIText::RegisterTouch() {
    if (!m_textField) return false;
    if (!CUINode::RegisterTouch()) return false;
    // The level is brought up to date before the handler is added, so the handler does not start
    // with an old one.
    UpdateUIExclusiveFlag();
    if (touchHooks().add) touchHooks().add(this, kTouchPriority, false);
    // Besides receiving the field's events, the delegate is what AttachWithIME and DetachWithIME
    // check for.
    m_textField->setDelegate(this);
    eng::textfield::registerWithStage(*this);
    return true;
}

// Unregistering also works once the field is gone, so no handler outlives
// the registration.
bool CUIText::UnregisterTouch() {
    if (!CUINode::UnregisterTouch()) return false;
    if (touchHooks().remove) touchHooks().remove(this);
    if (m_textField) m_textField->setDelegate(nullptr);
    unregister();
    return true;
}

// Claims the touch only inside the widget. A press outside closes the keyboard at once; one inside
// waits for ccTouchEnded, so a finger that slides off before lifting closes it too.
bool CUIText::ccTouchBegan(const eng::Point& glLocation) {
    if (CheckContainsTouchPoint(glLocation)) return true;
    if (m_textField && m_textField->getDelegate()) m_textField->detachWithIME();
    return false;
}

void CUIText::ccTouchEnded(const eng::Point& glLocation) {
    if (CheckContainsTouchPoint(glLocation))
        AttachWithIME();
    else
        DetachWithIME();
}

// Unlike a tap, this and LostFocus do not check the delegate, so they also work while the widget
// is not registered for touch.
void CUIText::OnActivate() {
    if (m_textField) m_textField->attachWithIME();
}

void CUIText::LostFocus() {
    if (m_textField) m_textField->detachWithIME();
}

void CUIText::keyboardWillShow(const eng::KeyboardInfo& info) {
    if (m_scriptFunctionAttach.empty()) return;
    // The keyboard data is stored before the script runs, so it is current during the script.
    // Without a script it is not stored at all.
    m_keyboard = info;
    eng::textfield::runScript(m_scriptFunctionAttach.c_str());
}

void CUIText::keyboardWillHide(const eng::KeyboardInfo& info) {
    if (m_scriptFunctionDetach.empty()) return;
    m_keyboard = info;
    eng::textfield::runScript(m_scriptFunctionDetach.c_str());
}

// ---- export

// A masked field's content is a secret: it is never written out.
void CUIText::CopyNodeData(CUIBaseData* record) {
    CUINode::CopyNodeData(record);
    if (!record || record->GetType() != UI_NODE_TEXT) return;
    // Taken from the field, so the export holds what was typed and not just the last text set.
    record->SetString(UIA_Text, m_inputMask ? std::string() : GetText());
    // Converts the opposite way to UIToUtf8, which is applied when the record is read.
    record->SetString(UIA_Font, UIToMultibyte(m_fontName));
    record->SetFloat(UIA_FontSize, m_fontSize);
    record->SetBool(UIA_ReadOnly, m_readOnly);
    record->SetInt(UIA_TextDockType, m_textDockType);
    record->SetInt(UIA_TextEditType, m_editType);
    // Colour, outline and shadow are read back from the field, so without one the record keeps the
    // values it already has.
    if (!m_textField) return;
    record->SetColor(UIA_TextColor, toUIColor(m_textField->getColor()));
    if (UIPropValue* rim = record->Value(UIA_TextRim)) {
        rim->color = toUIColor(m_textField->getLineColor());
        rim->width = m_textField->getLineWidth();
    }
    if (UIPropValue* shadow = record->Value(UIA_TextShadow)) {
        shadow->color = toUIColor(m_textField->getShadowColor());
        shadow->width = m_textField->getShadowWidth();
        shadow->angle = m_textField->getShadowAngle();
    }
}

// ---- CUIText_BMFont ----------------------------------------------------------------------------

CUIText_BMFont* CUIText_BMFont::create() {
    auto* t = new CUIText_BMFont();
    t->autorelease();
    return t;
}

void CUIText_BMFont::_CreateNode() {
    // Makes the label at most once. The pointer is set before the setters below, because they
    // cannot reach the label without it, and the values stored so far are then applied to it.
    if (m_label) return;
    m_label = eng::AtlasFontLabel::create();
    m_label->setAnchorPoint(eng::Point(0, 0));
    m_label->setPosition(eng::Point(0, 0));
    SetUINode(m_label);
    SetFont(m_fontFile.c_str());
    SetScaleSize(m_scaleSize);
    SetTextDockType(m_textDockType);
    m_label->setColor(m_color);
    SetKerning(m_kerning);
    SetText(m_text, true);
}

void CUIText_BMFont::CreateNode() {
    if (getDelayUpdateEnabled())
        markPendingUpdate();
    else
        _CreateNode();
}

void CUIText_BMFont::destroyNode() {
    if (!m_label) return;
    m_label->removeFromParent(true);
    m_label = nullptr;
}

void CUIText_BMFont::InitNode(bool load) {
    if (m_layoutData && m_layoutData->GetType() == UI_NODE_BMFONT) {
        CUIBaseData* r = m_layoutData.get();
        // Written straight to the members, as the label may not exist yet. The update is requested
        // whether or not deferred updates are on, and updateUI creates the label if needed.
        m_text = r->GetString(UIA_Text);
        m_fontFile = r->GetString(UIA_Font);
        m_scaleSize = r->GetFloat(UIA_FontSize);
        m_textDockType = r->GetInt(UIA_TextDockType);
        m_color = toColor(r->GetColor(UIA_TextColor));
        markPendingUpdate();
    }
    CUINode::InitNode(load);
}

// The deferred update shows the text itself: going through SetText would,
// with deferred updates on, only ask for another update.
void CUIText_BMFont::updateUI() {
    // Does nothing if the label exists: this widget keeps its label across updates, where CUIText
    // builds a new field.
    _CreateNode();
    if (!m_fontFile.empty()) {
        SetFont(m_fontFile.c_str());
        SetScaleSize(m_scaleSize);
    }
    if (!m_text.empty()) showText();
    CUINode::updateUI();
}

void CUIText_BMFont::showText() {
    // Without a font file the text stays in m_text, and SetFont shows it as soon as it has one.
    if (!m_label || m_fontFile.empty()) return;
    m_label->setString(m_text);
    UpdateUISize();
}

// A text set while hidden waits for the widget to show.
void CUIText_BMFont::SetText(const std::string& text, bool load) {
    // Stored first, so each early return below still leaves the new text for a later update.
    m_text = text;
    if (!m_label || !isVisible()) {
        markPendingUpdate();
        return;
    }
    // The comparison is skipped once resources are freed, because the label was emptied and no
    // longer tells what was shown.
    if (!IsResFreed() && text == m_label->getString()) return;
    if (getDelayUpdateEnabled()) {
        markPendingUpdate();
        return;
    }
    if (load) showText();
}

void CUIText_BMFont::SetFont(const char* file) {
    if (!file) return;
    m_fontFile = file;
    if (!m_label) return;
    // The same font is not loaded twice, but a label without a font configuration tries again even
    // under the same name.
    if (m_label->fntFile() != m_fontFile || !m_label->fontConf()) m_label->setFntFile(m_fontFile);
    showText();
}

void CUIText_BMFont::SetScaleSize(float scale) {
    if (!m_label) return;
    m_scaleSize = scale;
    eng::Renderer* r = eng::Renderer::current();
    // The stored scale leaves out the renderer's factor, so exports do not depend on it: 0.5 with
    // a factor of 2 sets the label to 1. Without a renderer the factor is 1.
    m_label->setScale(scale * (r ? r->contentScaleFactor() : 1.0f));
    placeLabel();
}

void CUIText_BMFont::SetKerning(float kerning) {
    m_kerning = kerning;
    if (m_label) m_label->setKerning(kerning);
}

void CUIText_BMFont::SetTextDockType(int type) {
    m_textDockType = type;
    placeLabel();
}

// Each table row holds an anchor and a position as fractions of the widget's size, the same pair
// in both, so a label that fits stays inside. In a widget of 200 by 40, type 3 pins the label's
// (1, 1) corner to (200, 40), and type 0 centres it at (100, 20).
void CUIText_BMFont::placeLabel() {
    if (!m_label) return;
    const float w = contentSize().width, h = contentSize().height;
    struct Place {
        float ax, ay, x, y;
    };
    static const Place kPlaces[] = {
        {0.5f, 0.5f, 0.5f, 0.5f}, {0, 1, 0, 1},       {0, 0, 0, 0},       {1, 1, 1, 1},      {1, 0, 1, 0},
        {0, 0.5f, 0, 0.5f},       {1, 0.5f, 1, 0.5f}, {0.5f, 1, 0.5f, 1}, {0.5f, 0, 0.5f, 0}};
    // Keeps the index inside the nine rows. Any other type puts the label at the origin and leaves
    // its anchor unchanged.
    if (m_textDockType < 0 || m_textDockType > 8) {
        m_label->setPosition(eng::Point(0, 0));
        return;
    }
    const Place& p = kPlaces[m_textDockType];
    m_label->setAnchorPoint(eng::Point(p.ax, p.ay));
    m_label->setPosition(eng::Point(w * p.x, h * p.y));
}

// A new widget size moves the label but does not scale it; the scale comes from SetScaleSize
// alone.
void CUIText_BMFont::UpdateUISize() { placeLabel(); }

void CUIText_BMFont::FreeRes() {
    if (m_label) m_label->setString("");
}

void CUIText_BMFont::ReCreateRes() {
    if (!m_fontFile.empty()) {
        SetFont(m_fontFile.c_str());
        SetScaleSize(m_scaleSize);
    }
    // Calls showText directly, since SetText could stop at asking for another update.
    if (!m_text.empty()) showText();
}

void CUIText_BMFont::updateOpacity() {
    if (m_label) m_label->setOpacity(m_opacity);
}

void CUIText_BMFont::updateColor() {
    if (m_label) m_label->setColor(m_color);
}

void CUIText_BMFont::CopyNodeData(CUIBaseData* record) {
    CUINode::CopyNodeData(record);
    if (!record || record->GetType() != UI_NODE_BMFONT) return;
    // Everything here comes from members, so the export is complete even before a label exists.
    // The font name is written unconverted, just as InitNode reads it.
    record->SetString(UIA_Text, m_text);
    record->SetString(UIA_Font, m_fontFile);
    record->SetFloat(UIA_FontSize, m_scaleSize);
    record->SetInt(UIA_TextDockType, m_textDockType);
    record->SetColor(UIA_TextColor, toUIColor(m_color));
}
