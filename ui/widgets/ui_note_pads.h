// The two note widgets. The float pad (kind 9) is the marquee of
// announcements: notes float across it and the scripts are asked for more
// through "OnLeft" and "OnRight". It keeps no copy of its notes, so they go
// when its window's resources are freed. Neither takes focus.
#pragma once

#include <string>

#include "ui/label_nodes/float_layer.h"
#include "ui/widgets/ui_node.h"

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
