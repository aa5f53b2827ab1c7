// The two note widgets. The note pad (kind 8) is a scrolling log (chat,
// help, battle texts) of notes with effect markup over a note layer and a
// side bar 10 points wide; its list of notes is the source of truth and
// comes back on the layer when the window's resources are made again. The
// float pad (kind 9) is the marquee of
// announcements: notes float across it and the scripts are asked for more
// through "OnLeft" and "OnRight". It keeps no copy of its notes, so they go
// when its window's resources are freed. Neither takes focus.
#pragma once

#include <string>

#include <vector>

#include "ui/label_nodes/float_layer.h"
#include "ui/label_nodes/note_layer.h"
#include "ui/label_nodes/side_bar.h"
#include "ui/widgets/ui_node.h"

class CUINotePad : public CUINode {
public:
    static constexpr float kSideBarWidth = 10.0f;
    static CUINotePad* create();

    void CreateNode() override;
    void InitNode(bool load) override;
    int GetType() const override { return UI_NODE_NOTE_PAD; }
    void UpdateUISize() override;
    bool IsRespond() const override { return false; }
    // The note layer's pull and end texts: "DownDragIndicating",
    // "DownDragFresh", "UpDragIndicating", "UpDragFresh", "EndDrag"; other
    // names change nothing.
    void SetScriptFunction(const std::string& event, const std::string& script) override;
    // Empties the layer and the side bar's images; the notes are kept.
    void FreeRes() override;
    // Shows every kept note again, in order, and reloads the side bar.
    void ReCreateRes() override;
    void UpdateUIExclusiveFlag() override;
    bool RegisterTouch() override;
    bool UnregisterTouch() override;
    void UpdateSideBar(float offset, float total) override;
    void CopyNodeData(CUIBaseData* record) override;

    // A note (UTF-8 with markup) is kept and shown only when `add` is set.
    void AddNewNote(const std::string& utf8Markup, bool add);
    void ClearAllNotes();
    // What the scripts' "SetText" does: the pad holds this one note.
    void SetText(const std::string& utf8Markup);
    // Note 0, or an empty text.
    std::string GetText() const;
    int GetNoteNum() const { return static_cast<int>(m_notes.size()); }
    // Null outside 0 to count - 1.
    const std::string* GetNote(int index) const;

    void SetFontName(const std::string& name);
    std::string GetFontName() const;
    void SetFontSize(float size);
    float GetFontSize() const;
    void SetNoteOffset(float d);
    float GetNoteOffset() const;
    void SetPushAlignment(int a);
    int GetPushAlignment() const;
    void SetTextAlignment(int a, bool flag = true);
    int GetTextAlignment() const;
    void SetItemDockType(int t);
    int GetItemDockType() const { return m_itemDockType; }
    void SetOverDragEnable(bool on);
    void SetIndicatingDragThreshold(float d);
    void SetIndicatingFreshThreshold(float d);
    void SetViewCut(bool on);
    bool GetViewCut() const;
    void SetDefaultLineWidth(float w);
    float GetDefaultLineWidth() const;
    void SetDefaultTextColor(const eng::Color3B& c);
    eng::Color3B GetDefaultTextColor() const;
    void SetDefaultShadowColor(const eng::Color3B& c);
    eng::Color3B GetDefaultShadowColor() const;
    void SetDefaultLineColor(const eng::Color3B& c);
    eng::Color3B GetDefaultLineColor() const;
    void SetTextLineWidth(float w);
    int GetLineNum() const;
    float GetMaxLineWidth() const;
    float GetTotalLineHeight() const;
    // A null or empty name does nothing; with `load` the image is loaded.
    void SetSideBarFile(const char* name, bool load);
    void SetSideBarBaseFile(const char* name, bool load);
    const std::string& GetSideBarFile() const { return m_sideBarFile; }
    const std::string& GetSideBarBaseFile() const { return m_sideBarBaseFile; }
    float GetSideBarWidth() const { return m_sideBarWidth; }

    CCNoteLayer* GetNoteLayer() const { return m_noteLayer.get(); }
    CCSideBar* GetSideBar() const { return m_sideBar.get(); }

private:
    eng::Ref<CCNoteLayer> m_noteLayer;
    eng::Ref<CCSideBar> m_sideBar;
    std::string m_sideBarFile, m_sideBarBaseFile;
    const float m_sideBarWidth = kSideBarWidth;
    std::vector<std::string> m_notes;
    int m_itemDockType = 0;
};

class CUIFloatPad : public CUINode {
public:
    static CUIFloatPad* create();

    void CreateNode() override;
    void InitNode(bool load) override;
    int GetType() const override { return UI_NODE_FLOAT_PAD; }
    void UpdateUISize() override;
    bool IsRespond() const override { return false; }
    // "OnLeft" and "OnRight"; other names change nothing.
    void SetScriptFunction(const std::string& event, const std::string& script) override;
    void FreeRes() override;
    void ReCreateRes() override {}
    void UpdateUIExclusiveFlag() override;
    // The layer takes touches as a standard handler at priority 0 and stays
    // registered after `UnregisterTouch` (until it leaves the scene).
    bool RegisterTouch() override;
    bool UnregisterTouch() override { return CUINode::UnregisterTouch(); }
    void CopyNodeData(CUIBaseData* record) override;

    // A note is added only when `add` is set.
    void AddNewNote(const std::string& utf8Markup, bool add);
    void ClearAllNotes();
    int GetNoteNum() const;
    bool IsAbleToAddNewNote() const;
    void SetFontName(const std::string& name);
    std::string GetFontName() const;
    void SetFontSize(float s);
    float GetFontSize() const;
    void SetNoteOffset(float d);
    float GetNoteOffset() const;
    void SetFloatSpeed(float s);
    float GetFloatSpeed() const;
    void SetNoteInterval(float s);
    float GetNoteInterval() const;
    void SetDefaultLineWidth(float w);
    float GetDefaultLineWidth() const;
    void SetDefaultTextColor(const eng::Color3B& c);
    eng::Color3B GetDefaultTextColor() const;
    void SetDefaultShadowColor(const eng::Color3B& c);
    eng::Color3B GetDefaultShadowColor() const;
    void SetDefaultLineColor(const eng::Color3B& c);
    eng::Color3B GetDefaultLineColor() const;

    CCFloatLayer* GetFloatLayer() const { return m_floatLayer.get(); }

private:
    eng::Ref<CCFloatLayer> m_floatLayer;
};
