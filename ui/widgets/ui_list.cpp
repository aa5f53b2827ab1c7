/*
 * Runs a list as two parts, a menu that holds the items and a side bar, both made by `CreateNode`
 * and held by reference for the list's life. `CreateNode` has to come before `InitNode`, because
 * the setters and `UpdateUISize` skip a part that does not exist yet. Layout values are first
 * stored in the list and reach the menu and the bar when `UpdateUISize` pushes them. Drawing wraps
 * the children in a clip, and leaving the scene removes the items. The forwarding calls hold no
 * state: without a menu they do nothing or give a neutral value such as -1, 0 or null.
 */
#include "ui/widgets/ui_list.h"

#include "engine/render/renderer.h"
#include "engine/scene/scene_context.h"
#include "ui/interface/ui_interface.h"
#include "ui/interface/ui_interface_manager.h"
#include "ui/label_nodes/side_bar.h"
#include "ui/layout/ui_data.h"
#include "ui/widgets/ui_menu.h"

// Clipping is on from the start, which also selects the single-box branch in `travel`.
CUIList::CUIList() { m_viewCut = true; }

// Defined here and not in the header, where the menu and side bar types are only declared:
// releasing the two references needs the full types.
CUIList::~CUIList() = default;

CUIList* CUIList::create() {
    auto* list = new CUIList();
    list->autorelease();
    return list;
}

// Each part is made only when missing, so a second call keeps the present menu with its items and
// the present bar.
void CUIList::CreateNode() {
    if (!m_menu) {
        m_menu = CUIMenu::UIMenu();
        SetUINode(m_menu.get());
    }
    if (!m_sideBar) {
        // Empty: the file setters give it its images.
        m_sideBar = CCSideBar::create();
        addChild(m_sideBar.get());
    }
}

void CUIList::InitNode(bool load) {
    if (m_layoutData && m_layoutData->GetType() == UI_NODE_LIST) {
        // The file names are converted to UTF-8 here, so the setters and the members they fill
        // deal in UTF-8 names. A record of another kind, or none, leaves the members as they were,
        // for example the side bar width at its initial 10.
        CUIBaseData* r = m_layoutData.get();
        SetSideBarFile(UIToUtf8(r->GetString(UIA_SideBarFile)), load);
        SetSideBarBaseFile(UIToUtf8(r->GetString(UIA_SideBarBaseFile)), load);
        m_itemDist = r->GetFloat(UIA_ItemDist);
        m_matrixItemDist = r->GetFloat(UIA_MatrixItemDist);
        m_itemDockType = r->GetInt(UIA_ItemDockType);
        m_listType = r->GetInt(UIA_UIListType);
        m_sideBarWidth = r->GetFloat(UIA_SideBarWidth);
        // Comes after the reads, so that the menu and the bar get the values just taken from the
        // record and not the earlier ones.
        UpdateUISize();
    }
    // The base switches the widget clip off; a list keeps its own setting.
    const bool cut = m_viewCut;
    CUINode::InitNode(load);
    m_viewCut = cut;
}

// The name is stored even when nothing is loaded, so `ReCreateRes` can load it later. An empty
// name is stored as well but leaves the bar's present image in place.
void CUIList::SetSideBarFile(const std::string& name, bool load) {
    m_sideBarFile = name;
    if (!name.empty() && load && m_sideBar) m_sideBar->setBarTexture(name.c_str(), false);
}

void CUIList::SetSideBarBaseFile(const std::string& name, bool load) {
    m_sideBarBaseFile = name;
    if (!name.empty() && load && m_sideBar) m_sideBar->setBaseTexture(name.c_str(), false);
}

void CUIList::UpdateUISize() {
    const eng::Size size = m_layoutRect.size;
    if (m_sideBar) {
        // The bar is told the list type whatever its value, but its size is set only for types 0
        // to 3; with any other type it keeps the size it had.
        m_sideBar->setListType(m_listType);
        if (m_listType >= 0 && m_listType <= 3) {
            // The bar takes its length from a fixed side of the size, so a list in rows passes its
            // sides swapped. A list 300 wide and 80 high in rows passes 80 by 300; the other types
            // pass 300 by 80.
            const eng::Size along = m_listType == UI_LIST_IN_ROWS ? eng::Size(size.height, size.width) : size;
            m_sideBar->setAllSize(m_sideBarWidth, along, false);
        }
    }
    if (m_menu) {
        // The menu's fields and size are set before the items are placed, so the placing pass
        // works from the new values. Changing a distance or the type in the list alone moves
        // nothing until this runs.
        m_menu->itemDockType = m_itemDockType;
        m_menu->itemDist = m_itemDist;
        m_menu->matrixItemDist = m_matrixItemDist;
        m_menu->listType = m_listType;
        m_menu->SetMenuSize(size);
        m_menu->UpdateAllItemPos(-1);
    }
}

void CUIList::UpdateSideBar(float offset, float length) {
    if (m_sideBar) m_sideBar->updateBar(offset, length);
}

// ---- drawing -------------------------------------------------------------------------------

// The clip is the layout rectangle in world space, scaled to pixels and then
// truncated, intersected with any enclosing clip, which is back after.
void CUIList::visit() {
    if (!isVisible()) return;
    // A pending update runs before the clip is worked out, so that a changed layout rectangle is
    // clipped at its new size in the same frame. It is done here because the drawing below calls
    // `eng::Node::visit` directly, past `CUINode`.
    if (IsUpdatePending()) updateUI();
    eng::Renderer* r = eng::Renderer::current();
    m_listScissor = false;
    if (m_viewCut && r) {
        const eng::Rect box =
            nodeToWorldTransform().apply(eng::Rect(0, 0, m_layoutRect.size.width, m_layoutRect.size.height));
        const float k = r->contentScaleFactor();
        // The four values are truncated separately, so the clip can end short of the exact edge.
        // At a factor of 1.5, x 10.5 becomes 15 and width 20.5 becomes 30: the clip ends at pixel
        // 45, where the exact edge is 46.5.
        r->pushScissor(static_cast<int>(box.origin.x * k), static_cast<int>(box.origin.y * k),
                       static_cast<int>(box.size.width * k), static_cast<int>(box.size.height * k));
        m_listScissor = true;
    }
    eng::Node::visit();
    // The pop depends on the flag set at the push, not on `m_viewCut`, so the two stay paired even
    // if the clip setting changes while the children draw.
    if (m_listScissor && r) r->popScissor();
    m_listScissor = false;
}

// A clipped list is one box for the partial redraw: its items add none.
void CUIList::travel() {
    if (!m_viewCut) {
        CUINode::travel();
        return;
    }
    if (travelMarked()) clearTravelMark();
    // The forced flag adds the box even for a list that is hidden or not running, whose old area
    // may still need repainting. The scene context is tested for being installed before it is
    // used.
    if (eng::SceneContext::installed() && eng::SceneContext::current().partlyDrawEnabled() &&
        (dirtyForced() || (isVisible() && isRunning()))) {
        setDirtyForced(false);
        // The stored box must be brought up to date first, because it is what is handed over as
        // the dirty area.
        updateWorldBoundingBox();
        eng::SceneContext::current().addDirtyRect(storedWorldBox(), 2);
    }
    // Runs even when no dirty area was added, so the boxes below the list are refreshed in either
    // case.
    _updateWorldBoundingBox_down();
}

// ---- life ----------------------------------------------------------------------------------

// Entering the scene switches the menu's touch on, as a touch area's is.
void CUIList::onEnter() {
    CUINode::onEnter();
    UpdateTouch();
}

void CUIList::onExit() {
    // The items are removed before the base leaves the scene, so a script that needs them must
    // read them earlier. After this the list is empty until something fills it again.
    RemoveAllItem();
    CUINode::onExit();
}

// Only children that are item windows are changed, and only those present now: an item added later
// does not get this value from here.
void CUIList::setOpacity(std::uint8_t value) {
    // The menu has no colour of its own: its items take the opacity.
    if (m_menu)
        for (const auto& c : m_menu->children())
            if (auto* item = dynamic_cast<CUIInterface*>(c.get())) item->setOpacity(value);
    CUINode::setOpacity(value);
}

// Only the bar's images are let go. The items stay, and so do the two stored names, from which
// `ReCreateRes` loads the images again.
void CUIList::FreeRes() {
    if (!m_sideBar) return;
    m_sideBar->setBarTexture("", false);
    m_sideBar->setBaseTexture("", false);
}

void CUIList::ReCreateRes() {
    if (!m_sideBar) return;
    if (!m_sideBarFile.empty()) m_sideBar->setBarTexture(m_sideBarFile.c_str(), false);
    if (!m_sideBarBaseFile.empty()) m_sideBar->setBaseTexture(m_sideBarBaseFile.c_str(), false);
}

void CUIList::UpdateUIExclusiveFlag() {
    if (m_menu) m_menu->setExclusiveLevel(GetUIExclusiveLevel());
}

bool CUIList::RegisterTouch() {
    // True means that this call switched the menu's touch on. A refusal by the base, a missing
    // menu and a menu already taking touches all give false, so false does not mean that touch is
    // off.
    if (!CUINode::RegisterTouch() || !m_menu) return false;
    if (m_menu->isTouchEnabled()) return false;
    // The exclusive level is copied before touch goes on, so the menu does not start taking
    // touches with an outdated level.
    UpdateUIExclusiveFlag();
    m_menu->setTouchEnabled(true);
    return true;
}

// The result is false whether or not touch was on, so it tells the caller nothing. The enabled
// test makes a repeated call harmless.
bool CUIList::UnregisterTouch() {
    CUINode::UnregisterTouch();
    if (m_menu && m_menu->isTouchEnabled()) m_menu->setTouchEnabled(false);
    return false;
}

void CUIList::CopyNodeData(CUIBaseData* record) {
    CUINode::CopyNodeData(record);
    // The base has already written its part by now; the list's own fields go only into a list
    // record.
    if (!record || record->GetType() != UI_NODE_LIST) return;
    record->SetInt(UIA_ItemDockType, m_itemDockType);
    record->SetFloat(UIA_ItemDist, m_itemDist);
    record->SetFloat(UIA_MatrixItemDist, m_matrixItemDist);
    record->SetInt(UIA_UIListType, m_listType);
    record->SetString(UIA_SideBarFile, m_sideBarFile);
    record->SetString(UIA_SideBarBaseFile, m_sideBarBaseFile);
    record->SetFloat(UIA_SideBarWidth, m_sideBarWidth);
}

// ---- script events -------------------------------------------------------------------------

void CUIList::SetScriptFunction(const std::string& event, const std::string& script) {
    if (!m_menu) return;
    CUIMenu& m = *m_menu;
    // One row ties an event name to the menu's setter and to the flags the menu gets along with
    // the script; 0 adds none.
    struct Row {
        const char* event;
        void (CUIMenu::*set)(const std::string&);
        std::uint16_t bits;
    };
    static const Row kRows[] = {
        {"OnLeft", &CUIMenu::setScriptFunctionOnLeft, 0},
        {"OnRight", &CUIMenu::setScriptFunctionOnRight, 0},
        {"OnLoadLeft", &CUIMenu::setScriptFunctionOnLoadLeft, CUIMenu::kShared},
        {"OnLoadRight", &CUIMenu::setScriptFunctionOnLoadRight, CUIMenu::kShared},
        {"DownDragIndicating", &CUIMenu::setScriptFunctionOnDownDragIndicating, 0},
        {"DownDragFresh", &CUIMenu::setScriptFunctionOnDownDragFresh, 0},
        {"UpDragIndicating", &CUIMenu::setScriptFunctionOnUpDragIndicating, 0},
        {"UpDragFresh", &CUIMenu::setScriptFunctionOnUpDragFresh, 0},
        {"BeginDrag", &CUIMenu::setScriptFunctionOnBeginDrag, 0},
        {"EndDrag", &CUIMenu::setScriptFunctionOnEndDrag, 0},
        {"DragBegin", &CUIMenu::setScriptFunctionOnDragBegin, CUIMenu::kDragEnabled},
        {"DragEnd", &CUIMenu::setScriptFunctionOnDragEnd, CUIMenu::kDragEnabled},
        {"LongTouchBegin", &CUIMenu::setScriptFunctionLongTouchBegin, CUIMenu::kLongTouchEnabled},
        {"LongTouchEnd", &CUIMenu::setScriptFunctionLongTouchEnd, CUIMenu::kLongTouchEnabled},
        {"OnMoving", &CUIMenu::setScriptFunctionOnMoving, 0},
        {"MoveEnd", &CUIMenu::setScriptFunctionOnMoveEnd, 0},
        {"ItemDragMove", &CUIMenu::setScriptFunctionOnItemDragMove, CUIMenu::kNoLift},
        {"RollUp", &CUIMenu::setScriptFunctionOnRollUp, CUIMenu::kRollMode},
        {"RollDown", &CUIMenu::setScriptFunctionOnRollDown, CUIMenu::kRollMode},
    };
    for (const Row& row : kRows) {
        // The match is exact and case counts. "OnLoadRight" stores the script and then sets
        // `kShared`, while "onloadright" matches no row and is dropped without a message.
        if (event != row.event) continue;
        (m.*row.set)(script);
        // The flags are set whatever the script holds, an empty one included. Removing a script
        // therefore does not undo the mode; that takes `ClearFlag`.
        m.SetFlag(row.bits);
        return;
    }
}

// ---- forwarding ----------------------------------------------------------------------------

int CUIList::AddListItemWithUIFile(const std::string& file, int column) {
    if (!m_menu) return -1;
    // The window is made first and then handed to the menu, whose result is returned. -1 stands
    // for no menu or no window, so check it before using the result as an index.
    CUIInterface* window = CUIInterfaceManager::sharedManager()->CreateMenuChildNode(file);
    if (!window) return -1;
    return m_menu->AddUIItem(window, column);
}

int CUIList::AddSharedItemWithUIFile(const std::string& file, int index, int column) {
    return m_menu ? m_menu->AddSharedUIItem(file, index, column) : -1;
}
int CUIList::AddSharedItemAfter(int index, const std::string& file) {
    return m_menu ? m_menu->AddSharedUIItemAfter(index, file) : -1;
}
void CUIList::GenTagAndPosOnInit(const std::string& file) {
    if (m_menu) m_menu->GenEmptyOnInit(file);
}
void CUIList::BeginAddItemAt(int index, const std::string& file) {
    if (m_menu) m_menu->BeginAddItemAt(index, file);
}
int CUIList::AddItemWithUIFileAt(int index, const std::string& file) {
    return m_menu ? m_menu->AddItemWithUIFileAt(index, file) : -1;
}
int CUIList::GetItemNum(int column) const { return m_menu ? m_menu->GetUIItemNum(column) : 0; }
// Counts all of the menu's children, with no regard to columns, unlike `GetItemNum`.
int CUIList::GetMenuItemCount() const { return m_menu ? static_cast<int>(m_menu->childCount()) : 0; }
CUIInterface* CUIList::GetItem(int index, int column) const {
    return m_menu ? m_menu->GetUIItem(index, column) : nullptr;
}
CUIInterface* CUIList::GetItemByTag(int tag) const { return m_menu ? m_menu->GetMyChild(tag) : nullptr; }
eng::Point CUIList::GetItemPosition(int index) { return m_menu ? m_menu->GetItemPosition(index) : eng::Point(); }
int CUIList::GetItemIndexByTag(int tag) const { return m_menu ? m_menu->GetMenuItemIndexByTag(tag) : -1; }
void CUIList::GetItemIndexInRegion(int& first, int& count) const {
    // Both outputs are set before the menu is asked, so a caller reads -1 and 0, not leftover
    // values, when there is no menu.
    first = -1;
    count = 0;
    if (m_menu) m_menu->GetItemIndexInRegion(first, count);
}
void CUIList::GetVisibleRang(int& low, int& high) const {
    low = high = -1;
    if (m_menu) m_menu->GetVisibleRang(low, high);
}
void CUIList::RemoveSharedItem(int index) {
    if (m_menu) m_menu->RemoveSharedByIndex(index);
}
void CUIList::RemoveItem(int index, int column) {
    if (m_menu) m_menu->RemoveItemByIndex(index, column);
}
void CUIList::RemoveItemByTag(int tag, int column) {
    if (m_menu) m_menu->RemoveItem(tag, column);
}
void CUIList::RemoveAllItem() {
    if (!m_menu) return;
    // This is the menu's `FreeRes`, not the list's, so the side bar keeps its images.
    m_menu->FreeRes();
    m_menu->RemoveAllItem();
}
void CUIList::UpdateAllItemPos(int column) {
    if (m_menu) m_menu->UpdateAllItemPos(column);
}
void CUIList::StopInertiaMove() {
    if (m_menu) m_menu->StopInertiaMove();
}
void CUIList::RecoverPos() {
    if (!m_menu) return;
    // Each axis is recovered only if its gesture is enabled; with both off the call does nothing.
    if (m_menu->getGestureHorizontalEnable()) m_menu->RecoverPosX();
    if (m_menu->getGestureVerticalEnable()) m_menu->RecoverPosY();
}
eng::Point CUIList::GetMenuPos() const { return m_menu ? m_menu->GetMenuPos() : eng::Point(); }
void CUIList::SetMenuPos(float x, float y) {
    if (m_menu) m_menu->SetMenuPos(x, y);
}
void CUIList::DragEndAnimation(bool immediate) {
    if (m_menu) m_menu->DoDragEndAnimation(immediate);
}
void CUIList::SetPushAlignment(int alignment) {
    if (m_menu) m_menu->SetPushAlignment(alignment);
}
// Without a menu the result is 0, which a caller cannot tell from a menu whose alignment is 0.
int CUIList::GetPushAlignment() const { return m_menu ? m_menu->pushAlignment : 0; }
bool CUIList::HasListFilled() const { return m_menu && m_menu->HasListFilled(); }
void CUIList::MoveListItemToViewTop(int index) {
    if (m_menu) m_menu->MoveListItemToViewTop(index);
}
void CUIList::SetMaxColumnNum(int n) {
    if (m_menu) m_menu->SetMaxColumnNum(n);
}
int CUIList::GetMaxColumnNum() const { return m_menu ? m_menu->GetMaxColumnNum() : 0; }
bool CUIList::ShowListAtColumn(int column) { return m_menu && m_menu->ShowListAtColumn(column, true); }
void CUIList::SetGestureVerticalEnable(bool on) {
    if (m_menu) m_menu->setGestureVerticalEnable(on);
}
void CUIList::SetGestureHorizontalEnable(bool on) {
    if (m_menu) m_menu->setGestureHorizontalEnable(on);
}
void CUIList::SetIndicatingDragThreshold(float d) {
    if (m_menu) m_menu->setIndicatingDragThreshold(d);
}
void CUIList::SetIndicatingFreshThreshold(float d) {
    if (m_menu) m_menu->setIndicatingFreshThreshold(d);
}
void CUIList::SetTurnPageThreshold(const std::string& name, float value) {
    if (!m_menu) return;
    // Only these two exact names are known; any other leaves both thresholds as they are.
    // `GetTurnPageThreshold` gives 0 for an unknown name, just as it does without a menu.
    if (name == "Distance")
        m_menu->setTurnPageThresholdDistance(value);
    else if (name == "Speed")
        m_menu->setTurnPageThresholdSpeed(value);
}
float CUIList::GetTurnPageThreshold(const std::string& name) const {
    if (!m_menu) return 0;
    if (name == "Distance") return m_menu->getTurnPageThresholdDistance();
    if (name == "Speed") return m_menu->getTurnPageThresholdSpeed();
    return 0;
}

int CUIList::GetLoadLeft() const { return m_menu ? m_menu->loadLeftIndex : -1; }
int CUIList::GetLoadRight() const { return m_menu ? m_menu->loadRightIndex : -1; }
int CUIList::GetVisibleTag1() const { return m_menu ? m_menu->visibleTag1 : -1; }
int CUIList::GetCurDragItemTag() const { return m_menu ? m_menu->dragItemTag : -1; }
eng::Point CUIList::GetTouchPos() const { return m_menu ? m_menu->lastTouch : eng::Point(); }
void CUIList::SetMaxLoadItemAndStep(int max, int step) {
    if (!m_menu) return;
    // These are plain stores: no item is loaded or dropped by this call.
    m_menu->maxLoadItem = max;
    m_menu->loadStep = step;
}
void CUIList::SetListMoveSpeed(float speed) {
    if (m_menu) m_menu->fixedMoveSpeed = speed;
}
void CUIList::SetFlag(int bits) {
    // The menu's flags are 16 bits wide, so higher bits are cut off: 0x10001 arrives as 0x0001,
    // and -1 arrives as 0xFFFF, which is every bit.
    if (m_menu) m_menu->SetFlag(static_cast<std::uint16_t>(bits));
}
void CUIList::ClearFlag(int bits) {
    // Narrowed as in `SetFlag`, so the same argument names the same bits in both calls.
    if (m_menu) m_menu->ClearFlag(static_cast<std::uint16_t>(bits));
}
