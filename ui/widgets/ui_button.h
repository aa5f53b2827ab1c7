// The two button kinds of a layout.
//
// CUISpriteButton (kind 2) is the push button: normal, selected and disabled
// images shown by one image item inside a one-item menu (the widget's inner
// node), which tracks the touch. Its handlers are script texts handed to the
// item (activate, select, unselect, end-of-unselect, long press, simulated
// press) or to the menu (touch begin, move, end).
//
// CUIActionBtn (kind 7) is a draggable image: a drag moves it by the
// finger's travel and runs "DragBegin", "DragMove", "DragEnd"; released after
// less than 20 points of travel it also runs "Activate" first; on release it
// jumps back to its layout position. Its handler keeps exclusive level 0, so
// it takes no touches while a modal level is in force.
//
// Handler texts run as script chunks. They come from layout files and
// scripts only: never build one from server or player text.
#pragma once

#include <string>

#include "engine/scene/item_menu.h"
#include "engine/scene/sprite.h"
#include "ui/widgets/ui_node.h"
#include "ui/widgets/ui_touch_widget.h"

namespace uiimage {
// The file name without its folder.
std::string bareName(const std::string& name);
// The sprite frame of an image file, or null (also for a name that leaves
// the resource root).
eng::SpriteFrame* frameFor(const std::string& name);
}  // namespace uiimage

class CUISpriteButton : public CUINode {
public:
    static CUISpriteButton* create();
    ~CUISpriteButton() override;

    void updateUI() override;
    void CreateNode() override;
    void InitNode(bool load) override;
    void ResetNode() override;
    int GetType() const override { return UI_NODE_SPRITE_BUTTON; }
    void UpdateUISize() override;
    void UpdatePriority() override;
    bool IsRespond() const override { return IsEnable(); }
    void OnSelected() override;
    void OnUnselected() override;
    void OnActivate() override;
    void LastFocus() override;
    void SetScriptFunction(const std::string& event, const std::string& script) override;
    void FreeRes() override;
    void ReCreateRes() override;
    void updateOpacity() override;
    void updateColor() override;
    void UpdateUIExclusiveFlag() override;
    bool RegisterTouch() override;
    bool UnregisterTouch() override;
    void Enable() override;
    void Disable() override;
    bool IsEnable() const override;
    void CopyNodeData(CUIBaseData* record) override;
    virtual void _CreateNode();

    void SetNormalImage(const std::string& name, bool load);
    void SetSelectImage(const std::string& name, bool load);
    void SetDisableImage(const std::string& name, bool load);
    const std::string& GetNormalImageName() const { return m_normalImageName; }
    const std::string& GetSelelctImageName() const { return m_selectImageName; }
    const std::string& GetDisableImageName() const { return m_disableImageName; }
    void SetFlipX(bool flip);
    void SetFlipY(bool flip);
    bool IsFlipX() const { return m_flipX; }
    bool IsFlipY() const { return m_flipY; }
    eng::Point GetTounchPos() const;
    bool GetLongPressEventSet() const;
    void OnLongPressed();

    eng::ImageItem* GetMenuItem() const { return m_menuItem.get(); }
    eng::ItemMenu* GetMenu() const;

private:
    enum Slot { NORMAL, SELECTED, DISABLED };
    void setImage(Slot slot, const std::string& name, bool load);
    std::string& nameOf(Slot slot);
    eng::Node* imageOf(Slot slot) const;
    void putImage(Slot slot, eng::Node* image);
    void applyFlips();

    eng::Ref<eng::ImageItem> m_menuItem;
    std::string m_normalImageName, m_selectImageName, m_disableImageName;
    bool m_flipX = false, m_flipY = false;
    std::string m_scriptActivate, m_scriptSelect, m_scriptUnselect, m_scriptUnselect2, m_scriptLongPress;
};

class CUIActionBtn : public CUITouchWidget {
public:
    // Travel (points) below which a release also counts as a click.
    static constexpr float kClickDistance = 20.0f;

    static CUIActionBtn* create();

    void CreateNode() override;
    void InitNode(bool load) override;
    int GetType() const override { return UI_NODE_ACTION_BTN; }
    void UpdateUISize() override;
    bool IsRespond() const override { return IsEnable(); }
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

    void SetTexture(const std::string& name, bool load);
    const std::string& GetTextureName() const { return m_imageName; }
    void SetDragEnable(bool on) { m_dragEnabled = on; }
    bool IsDragEnable() const { return m_dragEnabled; }
    const eng::Point& GetDragPos() const { return m_lastTouchPos; }
    double GetDragDistance() const { return m_dragDistance; }
    eng::Sprite* GetSprite() const { return m_imageSprite.get(); }

private:
    void run(const std::string& source);
    void endDrag(const eng::Point& glLocation);

    eng::Ref<eng::Sprite> m_imageSprite;
    std::string m_imageName;
    eng::Point m_lastTouchPos;
    bool m_dragEnabled = true;
    double m_dragDistance = 0;  // summed in double, so half-point moves add up
    std::string m_scriptDragBegin, m_scriptDragMove, m_scriptDragEnd, m_scriptActivate;
};
