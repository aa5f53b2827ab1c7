// The scrolling list widget (kind 4): a thin owner of a list menu, which
// holds, lays out, scrolls and loads the item windows, and of the side bar
// beside it. The list clips its items to its rectangle, marks its whole box
// for redraw in the travel pass, empties itself whenever it leaves the scene
// (a shown window refills its lists from its scripts), and forwards the
// scripts' list operations to the menu.
#pragma once

#include <string>

#include "engine/base/object.h"
#include "ui/widgets/ui_node.h"

class CUIMenu;
class CCSideBar;

class CUIList : public CUINode {
public:
    static CUIList* create();
    ~CUIList() override;

    void onEnter() override;
    void onExit() override;
    void visit() override;
    void travel() override;
    void CreateNode() override;
    void InitNode(bool load) override;
    int GetType() const override { return 4; }
    void UpdateUISize() override;
    bool IsRespond() const override { return IsEnable(); }
    void SetScriptFunction(const std::string& event, const std::string& script) override;
    void FreeRes() override;
    void ReCreateRes() override;
    void setOpacity(std::uint8_t value) override;
    void UpdateUIExclusiveFlag() override;
    bool RegisterTouch() override;
    bool UnregisterTouch() override;
    void UpdateSideBar(float offset, float length) override;
    void CopyNodeData(CUIBaseData* record) override;

    CUIMenu* GetUIMenu() const { return m_menu.get(); }
    CCSideBar* GetSideBar() const { return m_sideBar.get(); }

    // ---- forwarding to the menu
    int AddListItemWithUIFile(const std::string& file, int column);
    int AddSharedItemWithUIFile(const std::string& file, int index, int column);
    int AddSharedItemAfter(int index, const std::string& file);
    void GenTagAndPosOnInit(const std::string& file);
    void BeginAddItemAt(int index, const std::string& file);
    int AddItemWithUIFileAt(int index, const std::string& file);
    int GetItemNum(int column) const;
    int GetMenuItemCount() const;
    CUIInterface* GetItem(int index, int column) const;
    CUIInterface* GetItemByTag(int tag) const;
    eng::Point GetItemPosition(int index);
    int GetItemIndexByTag(int tag) const;
    void GetItemIndexInRegion(int& first, int& count) const;
    void GetVisibleRang(int& low, int& high) const;
    void RemoveSharedItem(int index);
    void RemoveItem(int index, int column);
    void RemoveItemByTag(int tag, int column);
    void RemoveAllItem();
    void UpdateAllItemPos(int column);
    void StopInertiaMove();
    void RecoverPos();
    eng::Point GetMenuPos() const;
    void SetMenuPos(float x, float y);
    void DragEndAnimation(bool immediate);
    void SetPushAlignment(int alignment);
    int GetPushAlignment() const;
    bool HasListFilled() const;
    void MoveListItemToViewTop(int index);
    void SetMaxColumnNum(int n);
    int GetMaxColumnNum() const;
    bool ShowListAtColumn(int column);
    void SetGestureVerticalEnable(bool on);
    void SetGestureHorizontalEnable(bool on);
    void SetIndicatingDragThreshold(float d);
    void SetIndicatingFreshThreshold(float d);
    void SetTurnPageThreshold(const std::string& name, float value);
    float GetTurnPageThreshold(const std::string& name) const;

    // ---- the menu's members
    int GetLoadLeft() const;
    int GetLoadRight() const;
    int GetVisibleTag1() const;
    int GetCurDragItemTag() const;
    eng::Point GetTouchPos() const;
    void SetMaxLoadItemAndStep(int max, int step);
    void SetListMoveSpeed(float speed);
    void SetFlag(int bits);
    void ClearFlag(int bits);

    // ---- the list's own members (taking effect at the next UpdateUISize)
    float GetItemDist() const { return m_itemDist; }
    void SetItemDist(float d) { m_itemDist = d; }
    int GetListType() const { return m_listType; }
    void SetListType(int t) { m_listType = t; }
    int GetItemDockType() const { return m_itemDockType; }
    void SetItemDockType(int t) { m_itemDockType = t; }
    float GetMatrixItemDist() const { return m_matrixItemDist; }
    float GetSideBarWidth() const { return m_sideBarWidth; }
    void SetSideBarFile(const std::string& name, bool load);
    void SetSideBarBaseFile(const std::string& name, bool load);
    const std::string& GetSideBarFile() const { return m_sideBarFile; }
    const std::string& GetSideBarBaseFile() const { return m_sideBarBaseFile; }

private:
    CUIList();

    eng::Ref<CUIMenu> m_menu;
    eng::Ref<CCSideBar> m_sideBar;
    int m_listType = 0;
    float m_itemDist = 0;
    float m_matrixItemDist = 0;
    float m_sideBarWidth = 10;
    int m_itemDockType = 0;
    std::string m_sideBarFile, m_sideBarBaseFile;
    bool m_listScissor = false;
};
