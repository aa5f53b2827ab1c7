// The scrolling item container inside every list widget. Its children are
// whole item windows laid out in one of four list types (a column, a row, a
// matrix, or several columns shown one page at a time); its own position is
// the scroll offset, so items lie below its origin (negative y) and the view
// is the rectangle (-x, -y, W, H) in its space. It draws only the items that
// meet the view, reports its scroll state to the owning widget's side bar, and
// in the shared mode keeps a tag and a position for every slot while loading
// only the items the scripts ask for, reusing windows through a pool.
//
// Touches: a targeted, swallowing handler. A touch is a tap on a widget of an
// item, a long touch, a scroll with inertia and a rubber band at the ends, a
// page swipe, the dragging of a lifted item (drawn in the top pass), or, in
// roll mode, a roll. Script texts run at the moments the setters name; each
// is a Lua chunk from a layout or a script: never build one from server or
// player text.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/ref_vec.h"
#include "engine/scene/item_menu.h"
#include "ui/label_nodes/scroll_constants.h"

class CUIInterface;

#define UI_MENU_SCRIPT_PROPERTY(Name, member)                  \
    const std::string& get##Name() const { return member; }    \
    void set##Name(const std::string& text) { member = text; } \
                                                               \
private:                                                       \
    std::string member;                                        \
                                                               \
public:

class CUIMenu : public eng::ItemMenu {
public:
    // Flag word bits.
    enum : std::uint16_t {
        kDragEnabled = 0x0001,
        kDraggingItem = 0x0002,
        kLongTouched = 0x0004,
        kPressing = 0x0008,
        kLongTouchEnabled = 0x0010,
        kMovedToStart = 0x0040,
        kMovedToEnd = 0x0080,
        kShared = 0x0100,
        kCheckVisible = 0x0200,
        kMoved = 0x0400,
        kRollMode = 0x0800,
        kNoLift = 0x1000,
        kTouchDisabled = 0x2000,
    };
    static constexpr float kDeadZone = 10;
    static constexpr float kTapTolerance = 30;
    static constexpr float kLongTouchDelay = 0.5f;
    static constexpr float kRubberBand = 0.35f;
    static constexpr float kSpringSpeed = 2000;
    static constexpr float kReturnTime = 0.1f;
    static constexpr float kEpsilon = 0.00001f;
    static constexpr int kNoVisibleTag = 99999999;

    // Autoreleased and initialised.
    static CUIMenu* UIMenu();
    static CUIMenu* UIMenuWithUIItem(CUIInterface* window);
    CUIMenu();
    ~CUIMenu() override;
    bool Init();

    // Item windows only (the assertion box otherwise; a null child is not
    // added, another node is added all the same).
    void addChild(eng::Node* child) override;
    void addChild(eng::Node* child, int z) override;
    void addChild(eng::Node* child, int z, int tag) override;
    void visit() override;

    // The process-wide item tag counter (first tag 1, never reset).
    static int NextItemTag();

    // ---- properties
    UI_MENU_SCRIPT_PROPERTY(ScriptFunctionOnLeft, m_onLeft)
    UI_MENU_SCRIPT_PROPERTY(ScriptFunctionOnRight, m_onRight)
    float getTurnPageThresholdDistance() const { return m_turnPageDistance; }
    void setTurnPageThresholdDistance(const float& v) { m_turnPageDistance = v; }
    float getTurnPageThresholdSpeed() const { return m_turnPageSpeed; }
    void setTurnPageThresholdSpeed(const float& v) { m_turnPageSpeed = v; }
    bool getGestureVerticalEnable() const { return m_gestureVertical; }
    void setGestureVerticalEnable(const bool& on) { m_gestureVertical = on; }
    bool getGestureHorizontalEnable() const { return m_gestureHorizontal; }
    void setGestureHorizontalEnable(const bool& on) { m_gestureHorizontal = on; }
    float getIndicatingDragThreshold() const { return m_dragThreshold; }
    void setIndicatingDragThreshold(const float& v) { m_dragThreshold = v; }
    float getIndicatingFreshThreshold() const { return m_freshThreshold; }
    void setIndicatingFreshThreshold(const float& v) { m_freshThreshold = v; }
    UI_MENU_SCRIPT_PROPERTY(ScriptFunctionOnDownDragIndicating, m_onDownIndicating)
    UI_MENU_SCRIPT_PROPERTY(ScriptFunctionOnDownDragFresh, m_onDownFresh)
    UI_MENU_SCRIPT_PROPERTY(ScriptFunctionOnUpDragIndicating, m_onUpIndicating)
    UI_MENU_SCRIPT_PROPERTY(ScriptFunctionOnUpDragFresh, m_onUpFresh)
    UI_MENU_SCRIPT_PROPERTY(ScriptFunctionOnBeginDrag, m_onBeginDrag)
    UI_MENU_SCRIPT_PROPERTY(ScriptFunctionOnEndDrag, m_onEndDrag)
    int getColumnIndexOnShow() const { return m_columnOnShow; }
    void setColumnIndexOnShow(const int& c) { m_columnOnShow = c; }
    UI_MENU_SCRIPT_PROPERTY(ScriptFunctionOnDragBegin, m_onDragBegin)
    UI_MENU_SCRIPT_PROPERTY(ScriptFunctionOnDragEnd, m_onDragEnd)
    UI_MENU_SCRIPT_PROPERTY(ScriptFunctionLongTouchBegin, m_onLongTouchBegin)
    UI_MENU_SCRIPT_PROPERTY(ScriptFunctionLongTouchEnd, m_onLongTouchEnd)
    UI_MENU_SCRIPT_PROPERTY(ScriptFunctionOnLoadLeft, m_onLoadLeft)
    UI_MENU_SCRIPT_PROPERTY(ScriptFunctionOnLoadRight, m_onLoadRight)
    UI_MENU_SCRIPT_PROPERTY(ScriptFunctionOnMoving, m_onMoving)
    UI_MENU_SCRIPT_PROPERTY(ScriptFunctionOnMoveEnd, m_onMoveEnd)
    UI_MENU_SCRIPT_PROPERTY(ScriptFunctionOnItemDragMove, m_onItemDragMove)
    UI_MENU_SCRIPT_PROPERTY(ScriptFunctionOnRollUp, m_onRollUp)
    UI_MENU_SCRIPT_PROPERTY(ScriptFunctionOnRollDown, m_onRollDown)

    // ---- layout members the owning list sets before laying out
    float itemDist = 0;
    float matrixItemDist = 0;
    int itemDockType = 0;
    int listType = 0;
    int pushAlignment = 2;
    // ---- members the owning list reads and writes
    int loadLeftIndex = -1;
    int loadRightIndex = -1;
    int visibleTag1 = -1;
    int dragItemTag = -1;
    eng::Point lastTouch;
    int maxLoadItem = 0;
    int loadStep = 10;
    float fixedMoveSpeed = 0;
    std::uint16_t flags = kMoved | 0x20;

    void SetFlag(std::uint16_t bits) { flags = static_cast<std::uint16_t>(flags | bits); }
    void ClearFlag(std::uint16_t bits) { flags = static_cast<std::uint16_t>(flags & ~bits); }
    bool HasFlag(std::uint16_t bits) const { return (flags & bits) != 0; }

    // ---- items (column -1: the main list)
    int AddUIItem(CUIInterface* window, int column);
    void AddItemInColumnByTag(int tag, int column);
    void RemoveItem(int tag, int column);
    void RemoveItemByIndex(int index, int column);
    void RemoveAllItem();
    void RemoveColumnByIndex(int column);
    void SetMaxColumnNum(int n);
    int GetMaxColumnNum() const { return static_cast<int>(m_columnTags.size()); }
    void UpdateAllItemPos(int column);
    void SetPushAlignment(int alignment);
    int GetUIItemNum(int column) const;
    CUIInterface* GetUIItem(int index, int column) const;
    CUIInterface* GetMyChild(int tag) const;
    int GetMenuItemIndexByTag(int tag) const;
    eng::Point GetItemPosition(int index);
    eng::Point GetChildPos(int tag) const;
    int GetVisibleCount() const;
    void GetVisibleRang(int& low, int& high) const;
    void GetItemIndexInRegion(int& first, int& count) const;
    CUIInterface* GetUIInterface() const;
    bool HasListFilled() const;
    const std::vector<int>& ItemTags() const { return m_itemTags; }
    const std::map<int, eng::Point>& ItemPositions() const { return m_itemPositions; }
    float GetListLength() const { return m_listLength; }
    float GetColumnLength(int column) const;

    // ---- placement
    eng::Point NextPosition(const eng::Size& size, int column);
    void UpdateItemPos(CUIInterface* window, bool firstAdd, int column);

    // ---- positions and bounds
    eng::Point GetMenuPos() const { return position(); }
    void ApplyPosition(const eng::Point& p) { setPosition(p); }
    void SetLastMenuPos(float x, float y) { m_lastMenuPos = eng::Point(x, y); }
    const eng::Point& GetLastMenuPos() const { return m_lastMenuPos; }
    void SetMenuPos(float x, float y);
    void SetPrevPos(float x, float y);
    void SetMenuSize(const eng::Size& size);
    const eng::Size& GetMenuSize() const { return m_menuSize; }
    float GetMenuTopPosY() const;
    float GetMenuBottomPosY() const;
    float GetPushAlignmentY() const;
    float GetMenuLeftPosX() const;
    float GetMenuRightPosX() const;
    void RecoverPosX();
    void RecoverPosY();
    void MoveListItemToViewTop(int index);
    bool ShowListAtColumn(int column, bool move);
    void UpdateSideBar();

    // ---- resources
    void FreeRes();
    void ReCreateRes();

    // ---- shared mode
    void GenEmptyOnInit(const std::string& file);
    void BeginAddItemAt(int index, const std::string& file);
    int AddItemWithUIFileAt(int index, const std::string& file);
    int AddSharedUIItem(const std::string& file, int index, int column);
    int AddSharedUIItemAfter(int index, const std::string& file);
    void RemoveSharedByIndex(int index);
    int GetNewNodeTag(int index);
    CUIInterface* GetSharedUIItem(const std::string& file);
    void AddToSharedPool(CUIInterface* window);
    void PopFrontSharedPool(CUIInterface* window);
    void ClearSharedPool();
    std::size_t SharedPoolCount() const;
    void UpdateLoadFlag(float x, float y);
    void UpdateShared();
    eng::Point NextPosition2(const std::string& file, int column);
    void stoppedInsertMove(eng::Node* item);

    // ---- touch
    void registerWithRouter() override;
    void registerWithTouchDispatcher() { setTouchEnabled(true); }
    void unregisterWithTouchDispatcher() { setTouchEnabled(false); }
    bool touchBegan(eng::Touch& touch) override;
    void touchMoved(eng::Touch& touch) override;
    void touchEnded(eng::Touch& touch) override;
    void touchCancelled(eng::Touch& touch) override;
    void handleDelayedFunction() override;
    void onExit() override;

    void StopInertiaMove();
    void StartInertiaMove();
    void StopInertiaRollMove();
    void StartInertiaRollMove();
    void UpdateSelfPos(float dt);
    void UpdateSelfRollPos(float dt);
    void UpdateLongTouch(float dt);
    void DoDragEndAnimation(bool immediate);
    void ClearDragInfo(bool run);
    void ClearTopDraw();
    void AddTopDraw(CUIInterface* item);
    void stoppedAnimatedBack(eng::Node* node);

    int gesture() const { return m_gesture; }
    float moveSpeed() const { return m_moveSpeed; }
    float moveDir() const { return m_moveDir; }
    bool isInertiaMoving() const { return m_inertia; }
    int touchedWidgetTag() const { return m_touchedWidgetTag; }
    const eng::RefVec<eng::Node>& topDrawItems() const { return m_topDrawItems; }

    // Whether a child meets the view.
    bool MeetsView(const eng::Node* child) const;

private:
    void addItemChild(eng::Node* child, int z, int tag, int line);
    bool shownColumnValid() const { return m_columnOnShow >= 0 && m_columnOnShow < GetMaxColumnNum(); }
    const std::vector<int>& shownTags() const;
    // The item of `tag`, which `position` in a tag list of the whole list
    // suggests: looked for there first, then among all the children.
    CUIInterface* itemAt(std::size_t position, int tag) const;
    std::vector<int>* tagList(int column);
    const std::vector<int>* tagList(int column) const;
    float dockOffset(float w) const;
    eng::Size measure(const std::string& file);
    void poolAndRemove(eng::Node* child);
    void markMoved() { SetFlag(kMoved); }
    void moveItemTo(CUIInterface* item, const eng::Point& to, bool insert);

    // Touch steps.
    int GetItemForTouch2(const eng::Point& gl, int& itemTag) const;
    void SetGestureType(const eng::Point& point, const eng::Point& previous);
    void MakeSureMoveType(const eng::Point& point, const eng::Point& previous);
    bool OnMoveMenu(const eng::Point& point, const eng::Point& previous);
    bool OnMoveTopNode(const eng::Point& point, const eng::Point& previous);
    void UnselOnTouchMove(const eng::Point& point);
    bool OnRollTouchMoved(const eng::Point& point);
    bool OnRollMoveMenu(const eng::Point& point);
    void InitMoveSpeed(float step);
    float ConvertInput(float v) const;
    void OnLongTouch(bool begin);
    void OnLeft();
    void OnRight();
    void OnBeginDrag();
    void OnEndDrag();
    void OnDragBegin();
    void OnDownDragIndicating();
    void OnDownDragFresh();
    void OnUpDragIndicating();
    void OnUpDragFresh();
    void pullTexts(float below, float above);
    void finishTouch();
    bool outOfBounds() const;
    static void RunScriptfunction(const std::string& text);

    float m_turnPageDistance = 200;
    float m_turnPageSpeed = 35;
    bool m_gestureVertical = true;
    bool m_gestureHorizontal = false;
    float m_dragThreshold = 5;
    float m_freshThreshold = 10;
    int m_columnOnShow = 0;
    eng::Size m_menuSize;
    float m_listLength = 0;
    std::vector<float> m_columnLengths;
    float m_matrixCursorX = 0;
    std::vector<int> m_itemTags;
    std::map<std::string, eng::RefVec<CUIInterface>*> m_sharedPool;
    std::map<int, eng::Point> m_itemPositions;
    int m_touchedWidgetTag = -1;
    eng::Point m_lastMenuPos;
    eng::Point m_menuPos;
    eng::Point m_touchStart;
    eng::Point m_prevMovePos;
    eng::Point m_liftHomePos;
    float m_moveSpeed = 0;
    float m_moveDir = 1;
    bool m_gestureDecided = false;
    int m_gesture = 3;
    float m_maxStepX = 0;
    bool m_downIndicated = false, m_downFreshed = false, m_upIndicated = false, m_upFreshed = false;
    std::vector<std::vector<int>> m_columnTags;
    eng::RefVec<eng::Node> m_topDrawItems;
    bool m_inertia = false;
    bool m_rollInertia = false;
    bool m_longTouchArmed = false;
    bool m_delayRegistered = false;
};

#undef UI_MENU_SCRIPT_PROPERTY
