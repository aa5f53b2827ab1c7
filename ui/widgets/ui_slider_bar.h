// A horizontal slider (kind 10): a bar image whose left part grows with the
// progress and a knob at the end of it that the finger drags. A drag moves
// the progress in steps of at least 1 % of the widget's width (smaller moves
// add up), clamped to 0 and 1, and runs "OnProgress" after each change. Its
// handler keeps exclusive level 0, so it cannot be dragged while a modal
// level is in force. Without a bar image the bar draws nothing.
#pragma once

#include <string>

#include "engine/scene/sprite.h"
#include "ui/widgets/ui_node.h"
#include "ui/widgets/ui_touch_widget.h"

class CUISliderBar : public CUITouchWidget {
public:
    static CUISliderBar* create();

    void CreateNode() override;
    void InitNode(bool load) override;
    int GetType() const override { return UI_NODE_SLIDER_BAR; }
    void UpdateUISize() override;
    void SetScriptFunction(const std::string& event, const std::string& script) override;
    void FreeRes() override;
    void ReCreateRes() override;
    void updateOpacity() override;
    void updateColor() override;
    void CopyNodeData(CUIBaseData* record) override;

    bool ccTouchBegan(const eng::Point& glLocation) override;
    void ccTouchMoved(const eng::Point& glLocation) override;
    void ccTouchEnded(const eng::Point& glLocation) override;
    void ccTouchCancelled(const eng::Point& glLocation) override;

    void SetProgress(float p);
    float GetProgress() const { return m_progress; }
    void SetCapTextrue(const std::string& name, bool load);
    void SetBtnTextrue(const std::string& name, bool load);
    const std::string& GetCapTextureName() const { return m_capImageName; }
    const std::string& GetBtnTextureName() const { return m_btnImageName; }
    void SetBtnWidthInPixels(float w);
    void SetBtnHeightInPixels(float h);
    void UpdateCapImage();
    void UpdateBtnImage();

    eng::Sprite* GetCapSprite() const { return m_capSprite.get(); }
    eng::Sprite* GetBtnSprite() const { return m_btnSprite.get(); }
    const eng::Rect& GetBtnRect() const { return m_btnRect; }
    bool IsDragging() const { return m_dragging; }

private:
    void UpdateProgress(const eng::Point& nodePos);
    bool setImage(eng::Sprite* sprite, std::string& stored, const std::string& name, bool load);

    std::string m_capImageName, m_btnImageName;
    std::string m_scriptOnProgress;
    eng::Ref<eng::Sprite> m_capSprite, m_btnSprite;
    bool m_dragging = false;
    eng::Point m_lastDragPos;
    eng::Rect m_btnRect;
    float m_progress = 1.0f;
    float m_capFullWidth = 0;
    eng::Rect m_capFrameRect;
    float m_btnWidth = 50.0f, m_btnHeight = 50.0f;
};
