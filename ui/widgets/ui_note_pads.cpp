#include "ui/widgets/ui_note_pads.h"

// ---- the float pad ------------------------------------------------------------------------

CUIFloatPad* CUIFloatPad::create() {
    auto* p = new CUIFloatPad();
    p->autorelease();
    return p;
}

void CUIFloatPad::CreateNode() {
    if (m_floatLayer) return;
    m_floatLayer = CCFloatLayer::create(m_layoutRect.size);
    SetUINode(m_floatLayer.get());
}

void CUIFloatPad::InitNode(bool load) {
    if (m_layoutData && m_layoutData->GetType() == UI_NODE_FLOAT_PAD) {
        CUIBaseData* r = m_layoutData.get();
        SetFontName(UIToUtf8(r->GetString(UIA_Font)));
        SetFontSize(r->GetFloat(UIA_FontSize));
        SetNoteOffset(r->GetFloat(UIA_NoteOffset));
        SetFloatSpeed(r->GetFloat(UIA_FloatSpeed));
        // The record holds no line width of its own: the layer's default.
        SetDefaultLineWidth(0);
    }
    CUINode::InitNode(load);
}

void CUIFloatPad::UpdateUISize() {
    if (m_floatLayer) m_floatLayer->setSelfSize(m_layoutRect.size);
}

void CUIFloatPad::SetScriptFunction(const std::string& event, const std::string& script) {
    if (!m_floatLayer) return;
    if (event == "OnLeft")
        m_floatLayer->setScriptFunctionOnLeft(script);
    else if (event == "OnRight")
        m_floatLayer->setScriptFunctionOnRight(script);
}

void CUIFloatPad::FreeRes() {
    if (m_floatLayer) m_floatLayer->clearAllNotes();
}

void CUIFloatPad::UpdateUIExclusiveFlag() {
    if (m_floatLayer) m_floatLayer->setExclusiveLevel(GetUIExclusiveLevel());
}

bool CUIFloatPad::RegisterTouch() {
    if (!CUINode::RegisterTouch()) return false;
    if (m_floatLayer) m_floatLayer->registerWithRouter();
    return true;
}

void CUIFloatPad::CopyNodeData(CUIBaseData* record) {
    CUINode::CopyNodeData(record);
    if (!record || record->GetType() != UI_NODE_FLOAT_PAD) return;
    record->SetString(UIA_Font, UIToMultibyte(GetFontName()));
    record->SetFloat(UIA_FontSize, GetFontSize());
    record->SetFloat(UIA_NoteOffset, GetNoteOffset());
    record->SetFloat(UIA_FloatSpeed, GetFloatSpeed());
}

void CUIFloatPad::AddNewNote(const std::string& utf8Markup, bool add) {
    if (add && m_floatLayer) m_floatLayer->addNewNote(utf8Markup);
}

void CUIFloatPad::ClearAllNotes() {
    if (m_floatLayer) m_floatLayer->clearAllNotes();
}

int CUIFloatPad::GetNoteNum() const { return m_floatLayer ? m_floatLayer->getNoteCount() : 0; }
bool CUIFloatPad::IsAbleToAddNewNote() const { return !m_floatLayer || m_floatLayer->isAbleToAddNewNote(); }

// Plain forwarding; without a layer the setters do nothing and the getters
// give the layer's defaults.
void CUIFloatPad::SetFontName(const std::string& v) {
    if (m_floatLayer) m_floatLayer->setFontName(v);
}
std::string CUIFloatPad::GetFontName() const {
    return m_floatLayer ? std::string(m_floatLayer->getFontName()) : std::string("Arial");
}
void CUIFloatPad::SetFontSize(float v) {
    if (m_floatLayer) m_floatLayer->setFontSize(v);
}
float CUIFloatPad::GetFontSize() const { return m_floatLayer ? float(m_floatLayer->getFontSize()) : float(30.0f); }
void CUIFloatPad::SetNoteOffset(float v) {
    if (m_floatLayer) m_floatLayer->setNoteOffset(v);
}
float CUIFloatPad::GetNoteOffset() const { return m_floatLayer ? float(m_floatLayer->getNoteOffset()) : float(0.0f); }
void CUIFloatPad::SetFloatSpeed(float v) {
    if (m_floatLayer) m_floatLayer->setFloatSpeed(v);
}
float CUIFloatPad::GetFloatSpeed() const { return m_floatLayer ? float(m_floatLayer->getFloatSpeed()) : float(20.0f); }
void CUIFloatPad::SetNoteInterval(float v) {
    if (m_floatLayer) m_floatLayer->setNoteInterval(v);
}
float CUIFloatPad::GetNoteInterval() const {
    return m_floatLayer ? float(m_floatLayer->getNoteInterval()) : float(1.0f);
}
void CUIFloatPad::SetDefaultLineWidth(float v) {
    if (m_floatLayer) m_floatLayer->setDefaultLineWidth(v);
}
float CUIFloatPad::GetDefaultLineWidth() const {
    return m_floatLayer ? float(m_floatLayer->getDefaultLineWidth()) : float(0.0f);
}
void CUIFloatPad::SetDefaultTextColor(const eng::Color3B& v) {
    if (m_floatLayer) m_floatLayer->setDefaultTextColor(v);
}
eng::Color3B CUIFloatPad::GetDefaultTextColor() const {
    return m_floatLayer ? eng::Color3B(m_floatLayer->getDefaultTextColor()) : eng::Color3B(eng::Color3B{255, 255, 255});
}
void CUIFloatPad::SetDefaultShadowColor(const eng::Color3B& v) {
    if (m_floatLayer) m_floatLayer->setDefaultShadowColor(v);
}
eng::Color3B CUIFloatPad::GetDefaultShadowColor() const {
    return m_floatLayer ? eng::Color3B(m_floatLayer->getDefaultShadowColor()) : eng::Color3B(eng::Color3B{0, 0, 0});
}
void CUIFloatPad::SetDefaultLineColor(const eng::Color3B& v) {
    if (m_floatLayer) m_floatLayer->setDefaultLineColor(v);
}
eng::Color3B CUIFloatPad::GetDefaultLineColor() const {
    return m_floatLayer ? eng::Color3B(m_floatLayer->getDefaultLineColor()) : eng::Color3B(eng::Color3B{0, 0, 0});
}
