/*
 * Two text widgets, each a thin shell around a layer that holds and shows the notes. CreateNode
 * makes the layer, InitNode applies the layout record to it, and CopyNodeData reads settings back
 * for export. As most setters are dropped without a layer, CreateNode has to run before InitNode
 * and before scripts or fonts are set. The note pad also owns a side bar and keeps its own list of
 * notes and texture names, from which ReCreateRes restores what FreeRes cleared; the float pad
 * leaves its notes to the layer alone.
 */
#include "ui/widgets/ui_note_pads.h"

namespace {

eng::Color3B toColor(const UIColor3& c) { return {c.r, c.g, c.b}; }
// Records have a colour type of their own, so the export direction copies each component.
UIColor3 toRecord(const eng::Color3B& c) {
    UIColor3 out;
    out.r = c.r;
    out.g = c.g;
    out.b = c.b;
    return out;
}

}  // namespace

// ---- the note pad -------------------------------------------------------------------------

CUINotePad* CUINotePad::create() {
    auto* p = new CUINotePad();
    p->autorelease();
    return p;
}

void CUINotePad::CreateNode() {
    // Parts that exist are kept, so a second call changes nothing. The layer becomes the widget's
    // inner node.
    if (!m_noteLayer) {
        m_noteLayer = CCNoteLayer::create(m_layoutRect.size);
        SetUINode(m_noteLayer.get());
    }
    if (!m_sideBar) {
        m_sideBar = CCSideBar::create();
        // The side bar is a plain engine child without an entry in the tag list, so widget hit
        // tests and export do not see it.
        addChild(m_sideBar.get());
    }
}

void CUINotePad::InitNode(bool load) {
    // The type is checked because the fields read below belong to a note pad's record; with
    // another record, or none, the current settings stay.
    if (m_layoutData && m_layoutData->GetType() == UI_NODE_NOTE_PAD) {
        CUIBaseData* r = m_layoutData.get();
        // Strings in the record are converted to UTF-8 here and back again in CopyNodeData. Only
        // the two textures depend on load: with false their names are just remembered, and
        // ReCreateRes loads them later.
        SetSideBarFile(UIToUtf8(r->GetString(UIA_SideBarFile)).c_str(), load);
        SetSideBarBaseFile(UIToUtf8(r->GetString(UIA_SideBarBaseFile)).c_str(), load);
        SetFontName(UIToUtf8(r->GetString(UIA_Font)));
        SetFontSize(r->GetFloat(UIA_FontSize));
        SetNoteOffset(r->GetFloat(UIA_NoteOffset));
        SetPushAlignment(r->GetInt(UIA_PushAlignment));
        SetTextAlignment(r->GetInt(UIA_TextAlignment));
        SetDefaultLineWidth(r->GetFloat(UIA_NoteLineWidth));
        SetDefaultTextColor(toColor(r->GetColor(UIA_TextColor)));
        SetDefaultShadowColor(toColor(r->GetColor(UIA_NoteShadowColor)));
        SetDefaultLineColor(toColor(r->GetColor(UIA_NoteLineColor)));
        SetItemDockType(r->GetInt(UIA_ItemDockType));
    }
    // The base comes last because it calls UpdateUISize, which gives the layer and the bar their
    // size.
    CUINode::InitNode(load);
}

void CUINotePad::UpdateUISize() {
    if (m_sideBar) m_sideBar->setAllSize(m_sideBarWidth, m_layoutRect.size, true);
    if (m_noteLayer) m_noteLayer->setSelfSize(m_layoutRect.size);
}

void CUINotePad::SetScriptFunction(const std::string& event, const std::string& script) {
    // Scripts are handed straight to the layer and not kept here, so one set before CreateNode is
    // lost. Unknown event names are ignored.
    if (!m_noteLayer) return;
    CCNoteLayer* l = m_noteLayer.get();
    if (event == "DownDragIndicating")
        l->setScriptFunctionOnDownDragIndicating(script);
    else if (event == "DownDragFresh")
        l->setScriptFunctionOnDownDragFresh(script);
    else if (event == "UpDragIndicating")
        l->setScriptFunctionOnUpDragIndicating(script);
    else if (event == "UpDragFresh")
        l->setScriptFunctionOnUpDragFresh(script);
    else if (event == "EndDrag")
        l->setScriptFunctionOnEndDrag(script);
}

void CUINotePad::FreeRes() {
    // Only the layer's notes are cleared. m_notes and the file names stay, because ReCreateRes
    // works from them.
    if (m_noteLayer) m_noteLayer->clearAllNotes();
    if (m_sideBar) {
        m_sideBar->setBarTexture("", true);
        m_sideBar->setBaseTexture("", true);
    }
}

void CUINotePad::ReCreateRes() {
    if (m_noteLayer)
        for (const std::string& n : m_notes) m_noteLayer->addNewNote(n);
    if (!m_sideBar) return;
    // A name that was never set is skipped, leaving the bar without that texture.
    if (!m_sideBarFile.empty()) m_sideBar->setBarTexture(m_sideBarFile.c_str(), true);
    if (!m_sideBarBaseFile.empty()) m_sideBar->setBaseTexture(m_sideBarBaseFile.c_str(), true);
}

void CUINotePad::UpdateUIExclusiveFlag() {
    // The level comes from the owning window and is 0 without one, so this has to run again when
    // the window's level changes.
    if (m_noteLayer) m_noteLayer->setExclusiveLevel(GetUIExclusiveLevel());
}

bool CUINotePad::RegisterTouch() {
    // The layer is tested before the base call. The other way round, the state would turn to
    // registered with no handler behind it, and a later attempt would be refused.
    if (!m_noteLayer || !CUINode::RegisterTouch()) return false;
    m_noteLayer->registerWithTouchDispatcher();
    return true;
}

bool CUINotePad::UnregisterTouch() {
    // The base state decides, so the layer is asked to unregister only after a registration that
    // succeeded.
    if (!CUINode::UnregisterTouch()) return false;
    if (m_noteLayer) m_noteLayer->unregisterWithTouchDispatcher();
    return true;
}

void CUINotePad::UpdateSideBar(float offset, float total) {
    if (m_sideBar) m_sideBar->updateBar(offset, total);
}

void CUINotePad::CopyNodeData(CUIBaseData* record) {
    CUINode::CopyNodeData(record);
    // The base call accepts null, so the test for it comes here, together with the check that the
    // record can hold the fields below.
    if (!record || record->GetType() != UI_NODE_NOTE_PAD) return;
    // The values come through the getters, so a pad whose layer was not created exports their
    // fallbacks, such as Arial at size 30.
    record->SetString(UIA_Font, UIToMultibyte(GetFontName()));
    record->SetFloat(UIA_FontSize, GetFontSize());
    record->SetFloat(UIA_NoteOffset, GetNoteOffset());
    record->SetInt(UIA_PushAlignment, GetPushAlignment());
    record->SetInt(UIA_TextAlignment, GetTextAlignment());
    record->SetFloat(UIA_NoteLineWidth, GetDefaultLineWidth());
    record->SetColor(UIA_NoteLineColor, toRecord(GetDefaultLineColor()));
    record->SetColor(UIA_TextColor, toRecord(GetDefaultTextColor()));
    record->SetColor(UIA_NoteShadowColor, toRecord(GetDefaultShadowColor()));
    record->SetString(UIA_SideBarFile, UIToMultibyte(m_sideBarFile));
    record->SetString(UIA_SideBarBaseFile, UIToMultibyte(m_sideBarBaseFile));
    record->SetFloat(UIA_SideBarWidth, m_sideBarWidth);
    // The dock type, like the bar's width and file names, is read from the widget's own fields and
    // does not depend on the layer.
    record->SetInt(UIA_ItemDockType, m_itemDockType);
}

void CUINotePad::AddNewNote(const std::string& utf8Markup, bool add) {
    // With add false the call does nothing, not even storing the text.
    if (!add) return;
    // The note is stored whether or not a layer exists. One added before CreateNode reaches the
    // layer only through ReCreateRes.
    m_notes.push_back(utf8Markup);
    if (m_noteLayer) m_noteLayer->addNewNote(utf8Markup);
}

void CUINotePad::ClearAllNotes() {
    // Both copies have to be emptied, or ReCreateRes would bring the old notes back.
    m_notes.clear();
    if (m_noteLayer) m_noteLayer->clearAllNotes();
}

void CUINotePad::SetText(const std::string& utf8Markup) {
    // Replaces the whole content with a single note. An empty text still adds one, so the count
    // afterwards is 1.
    ClearAllNotes();
    AddNewNote(utf8Markup, true);
}

// Gives the first note only, which is the whole text after SetText but not after several
// AddNewNote calls.
std::string CUINotePad::GetText() const { return m_notes.empty() ? std::string() : m_notes.front(); }

const std::string* CUINotePad::GetNote(int index) const {
    if (index < 0 || index >= GetNoteNum()) return nullptr;
    // The pointer leads into the vector, so it holds only until notes are next added or cleared.
    return &m_notes[static_cast<std::size_t>(index)];
}

void CUINotePad::SetSideBarFile(const char* name, bool load) {
    // A null or empty name keeps the current texture, so this method cannot be used to remove one.
    if (!name || !*name) return;
    // The name is stored even when nothing is loaded, since ReCreateRes and the export both read
    // it.
    m_sideBarFile = name;
    if (load && m_sideBar) m_sideBar->setBarTexture(name, false);
}

void CUINotePad::SetSideBarBaseFile(const char* name, bool load) {
    if (!name || !*name) return;
    m_sideBarBaseFile = name;
    if (load && m_sideBar) m_sideBar->setBaseTexture(name, false);
}

void CUINotePad::SetFontName(const std::string& name) {
    if (m_noteLayer) m_noteLayer->setFontName(name.c_str());
}
// The fallbacks in this and the following getters answer for a pad without a layer, so callers
// need no check of their own.
std::string CUINotePad::GetFontName() const { return m_noteLayer ? m_noteLayer->getFontName() : "Arial"; }
void CUINotePad::SetTextAlignment(int a, bool flag) {
    if (m_noteLayer) m_noteLayer->setTextAlignment(a, flag);
}
void CUINotePad::SetItemDockType(int t) {
    // A copy stays in the widget because the export reads it from here; the layer gets the value
    // only if it exists already.
    m_itemDockType = t;
    if (m_noteLayer) m_noteLayer->SetItemDockType(t);
}
void CUINotePad::SetOverDragEnable(bool on) {
    if (m_noteLayer) m_noteLayer->setOverDragEnable(on);
}
void CUINotePad::SetIndicatingDragThreshold(float d) {
    if (m_noteLayer) m_noteLayer->setIndicatingDragThreshold(d);
}
void CUINotePad::SetIndicatingFreshThreshold(float d) {
    if (m_noteLayer) m_noteLayer->setIndicatingFreshThreshold(d);
}
void CUINotePad::SetTextLineWidth(float w) {
    if (m_noteLayer) m_noteLayer->setRealLineWidth(w);
}
int CUINotePad::GetLineNum() const { return m_noteLayer ? m_noteLayer->getLineNum() : 0; }
float CUINotePad::GetMaxLineWidth() const { return m_noteLayer ? m_noteLayer->getMaxLineWidth() : 0; }
float CUINotePad::GetTotalLineHeight() const { return m_noteLayer ? m_noteLayer->getTotalHeight() : 0; }
void CUINotePad::SetFontSize(float v) {
    if (m_noteLayer) m_noteLayer->setFontSize(v);
}
float CUINotePad::GetFontSize() const { return m_noteLayer ? float(m_noteLayer->getFontSize()) : float(30.0f); }
void CUINotePad::SetNoteOffset(float v) {
    if (m_noteLayer) m_noteLayer->setNoteOffset(v);
}
float CUINotePad::GetNoteOffset() const { return m_noteLayer ? float(m_noteLayer->getNoteOffset()) : float(0.0f); }
void CUINotePad::SetPushAlignment(int v) {
    if (m_noteLayer) m_noteLayer->setPushAlignment(v);
}
int CUINotePad::GetPushAlignment() const {
    return m_noteLayer ? int(m_noteLayer->getPushAlignment()) : int(PUSH_ALIGN_DOWN);
}
void CUINotePad::SetViewCut(bool v) {
    // The clip is left to the layer. The base method is not virtual, so a call through a CUINode
    // pointer does not come here but switches on the widget's own scissor.
    if (m_noteLayer) m_noteLayer->setViewCut(v);
}
bool CUINotePad::GetViewCut() const { return m_noteLayer ? bool(m_noteLayer->getViewCut()) : bool(true); }
void CUINotePad::SetDefaultLineWidth(float v) {
    if (m_noteLayer) m_noteLayer->setDefaultLineWidth(v);
}
float CUINotePad::GetDefaultLineWidth() const {
    return m_noteLayer ? float(m_noteLayer->getDefaultLineWidth()) : float(0.0f);
}
void CUINotePad::SetDefaultTextColor(const eng::Color3B& v) {
    if (m_noteLayer) m_noteLayer->setDefaultTextColor(v);
}
eng::Color3B CUINotePad::GetDefaultTextColor() const {
    return m_noteLayer ? eng::Color3B(m_noteLayer->getDefaultTextColor()) : eng::Color3B(eng::Color3B{255, 255, 255});
}
void CUINotePad::SetDefaultShadowColor(const eng::Color3B& v) {
    if (m_noteLayer) m_noteLayer->setDefaultShadowColor(v);
}
eng::Color3B CUINotePad::GetDefaultShadowColor() const {
    return m_noteLayer ? eng::Color3B(m_noteLayer->getDefaultShadowColor()) : eng::Color3B(eng::Color3B{0, 0, 0});
}
void CUINotePad::SetDefaultLineColor(const eng::Color3B& v) {
    if (m_noteLayer) m_noteLayer->setDefaultLineColor(v);
}
eng::Color3B CUINotePad::GetDefaultLineColor() const {
    return m_noteLayer ? eng::Color3B(m_noteLayer->getDefaultLineColor()) : eng::Color3B(eng::Color3B{0, 0, 0});
}
int CUINotePad::GetTextAlignment() const { return m_noteLayer ? m_noteLayer->getTextAlignment() : 1; }

// ---- the float pad ------------------------------------------------------------------------

CUIFloatPad* CUIFloatPad::create() {
    auto* p = new CUIFloatPad();
    p->autorelease();
    return p;
}

void CUIFloatPad::CreateNode() {
    // The layer takes the layout size as it is now; later changes of size reach it through
    // UpdateUISize.
    if (m_floatLayer) return;
    m_floatLayer = CCFloatLayer::create(m_layoutRect.size);
    SetUINode(m_floatLayer.get());
}

void CUIFloatPad::InitNode(bool load) {
    // The setters below need the layer, so CreateNode must have run. Just the font, its size, the
    // note offset and the speed come from the record.
    if (m_layoutData && m_layoutData->GetType() == UI_NODE_FLOAT_PAD) {
        CUIBaseData* r = m_layoutData.get();
        SetFontName(UIToUtf8(r->GetString(UIA_Font)));
        SetFontSize(r->GetFloat(UIA_FontSize));
        SetNoteOffset(r->GetFloat(UIA_NoteOffset));
        SetFloatSpeed(r->GetFloat(UIA_FloatSpeed));
        // The record holds no line width of its own: the layer's default.
        SetDefaultLineWidth(0);
    }
    // Called last for the same reason as in the note pad: it ends in UpdateUISize.
    CUINode::InitNode(load);
}

void CUIFloatPad::UpdateUISize() {
    if (m_floatLayer) m_floatLayer->setSelfSize(m_layoutRect.size);
}

void CUIFloatPad::SetScriptFunction(const std::string& event, const std::string& script) {
    // Without a layer the script is dropped, not kept for later.
    if (!m_floatLayer) return;
    if (event == "OnLeft")
        m_floatLayer->setScriptFunctionOnLeft(script);
    else if (event == "OnRight")
        m_floatLayer->setScriptFunctionOnRight(script);
}

void CUIFloatPad::FreeRes() {
    // Unlike the note pad, this widget holds no copy, so the cleared notes cannot be restored from
    // it.
    if (m_floatLayer) m_floatLayer->clearAllNotes();
}

void CUIFloatPad::UpdateUIExclusiveFlag() {
    if (m_floatLayer) m_floatLayer->setExclusiveLevel(GetUIExclusiveLevel());
}

bool CUIFloatPad::RegisterTouch() {
    // The base call gates the next step, so a pad that is already registered does not go to the
    // router twice.
    if (!CUINode::RegisterTouch()) return false;
    if (m_floatLayer) m_floatLayer->registerWithRouter();
    return true;
}

void CUIFloatPad::CopyNodeData(CUIBaseData* record) {
    CUINode::CopyNodeData(record);
    if (!record || record->GetType() != UI_NODE_FLOAT_PAD) return;
    // These four fields are the same ones InitNode reads, so they survive a round trip through the
    // record.
    record->SetString(UIA_Font, UIToMultibyte(GetFontName()));
    record->SetFloat(UIA_FontSize, GetFontSize());
    record->SetFloat(UIA_NoteOffset, GetNoteOffset());
    record->SetFloat(UIA_FloatSpeed, GetFloatSpeed());
}

void CUIFloatPad::AddNewNote(const std::string& utf8Markup, bool add) {
    // The note goes to the layer alone; it is dropped when add is false or CreateNode has not run.
    if (add && m_floatLayer) m_floatLayer->addNewNote(utf8Markup);
}

void CUIFloatPad::ClearAllNotes() {
    if (m_floatLayer) m_floatLayer->clearAllNotes();
}

int CUIFloatPad::GetNoteNum() const { return m_floatLayer ? m_floatLayer->getNoteCount() : 0; }
// The answer is also true without a layer, so a caller that needs the note to appear must make
// sure CreateNode has run.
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
    // The interval is neither read from the record nor exported, so it has to be set in code each
    // time the widget is built.
    if (m_floatLayer) m_floatLayer->setNoteInterval(v);
}
float CUIFloatPad::GetNoteInterval() const {
    return m_floatLayer ? float(m_floatLayer->getNoteInterval()) : float(1.0f);
}
void CUIFloatPad::SetDefaultLineWidth(float v) {
    // InitNode resets this to 0 for a float pad's record, so a width of one's own must be set
    // after it.
    if (m_floatLayer) m_floatLayer->setDefaultLineWidth(v);
}
float CUIFloatPad::GetDefaultLineWidth() const {
    return m_floatLayer ? float(m_floatLayer->getDefaultLineWidth()) : float(0.0f);
}
void CUIFloatPad::SetDefaultTextColor(const eng::Color3B& v) {
    // This colour and the two below are not part of the float pad's record either: code sets them,
    // and an export leaves them out.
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
