/*
 * Places item windows in a column, a row, a matrix or pages of columns, and keeps the scroll
 * position, the tag lists and the window pool in step with them. Adding an item gives it a fresh
 * tag, records the tag in a list and asks NextPosition for a place, which moves a running length
 * on. That length then feeds the scroll bounds, the rest position and the owner's side bar. In
 * shared mode a slot is a tag with a stored position, and a window is its child while loaded. A
 * move sets flags through UpdateLoadFlag, and the next visit lets UpdateShared pool what left the
 * view and run the load scripts before drawing.
 */
#include "ui/widgets/ui_menu.h"

#include <algorithm>
#include <cmath>

#include "engine/base/diagnostics.h"
#include "engine/loop/frame_renderer.h"
#include "engine/scene/action/action.h"
#include "engine/scene/scene_context.h"
#include "engine/script/binding.h"
#include "ui/interface/ui_interface.h"
#include "ui/interface/ui_interface_manager.h"
#include "ui/layout/ui_data.h"
#include "ui/widgets/ui_node.h"

namespace {

// Shared by all menus, so two lists do not hand out the same tag. The increment comes before the
// return, which keeps tags above zero and leaves -1 free to mean no item.
int g_itemTagCounter = 0;

// The integer part of v + 0.5, towards zero.
float T(float v) { return static_cast<float>(static_cast<int>(v + 0.5f)); }

// The file name without folder and extension: the pool's key.
std::string layoutKey(const std::string& file) {
    // For example "ui/bag/item.json" gives "item". Files of one name in different folders share a
    // key, and a lookup succeeds only if the pooled window's GetName has this same short form.
    std::string name = file;
    // The folder goes first, so that a dot in a folder name is not taken for the start of the
    // extension.
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    return name;
}

}  // namespace

int CUIMenu::NextItemTag() { return ++g_itemTagCounter; }

CUIMenu::CUIMenu() {
    // The owning list switches touch on when it registers.
    setTouchEnabled(false);
    // With no columns, column 0 is out of range too: the column methods do nothing until the owner
    // sets a count.
    SetMaxColumnNum(0);
}

CUIMenu::~CUIMenu() {
    // The map holds plain pointers to lists made in AddToSharedPool. ClearSharedPool empties those
    // lists but keeps them, so this is where they are freed.
    for (auto& entry : m_sharedPool) delete entry.second;
}

CUIMenu* CUIMenu::UIMenu() {
    auto* m = new CUIMenu();
    // Init can fail by contract, so the new object is released here rather than handed to the
    // autorelease pool half set up.
    if (!m->Init()) {
        m->release();
        return nullptr;
    }
    m->autorelease();
    return m;
}

CUIMenu* CUIMenu::UIMenuWithUIItem(CUIInterface* window) {
    CUIMenu* m = UIMenu();
    if (m) m->AddUIItem(window, -1);
    return m;
}

bool CUIMenu::Init() {
    m_listLength = 0;
    m_itemTags.clear();
    setAnchorPoint(eng::Point(0, 0));
    setPosition(0, 0);
    return true;
}

// ---- children ---------------------------------------------------------------------------

void CUIMenu::addItemChild(eng::Node* child, int z, int tag, int line) {
    // The cast of a null pointer also gives null, so a null child takes the assertion path and is
    // then turned away by the second test.
    if (!dynamic_cast<CUIInterface*>(child)) {
        eng::assertBox("ui/UIMenu", "addChild", line);
        if (!child) return;
    }
    eng::Node::addChild(child, z, tag);
}

// Keeps the child's own z order and tag. Null is tested here already because both are read before
// addItemChild can check. These overloads touch no tag list, so a child added this way takes no
// part in the layout; AddUIItem is the way in for items.
void CUIMenu::addChild(eng::Node* child) {
    addItemChild(child, child ? child->zOrder() : 0, child ? child->tag() : -1, 1780);
}
void CUIMenu::addChild(eng::Node* child, int z) { addItemChild(child, z, child ? child->tag() : -1, 1788); }
void CUIMenu::addChild(eng::Node* child, int z, int tag) { addItemChild(child, z, tag, 1796); }

// ---- lists and columns -------------------------------------------------------------------

std::vector<int>* CUIMenu::tagList(int column) {
    // The main list and the columns are separate storage. Null means a column out of range, and
    // callers that take a column from outside must test for it.
    if (column == -1) return &m_itemTags;
    if (column >= 0 && column < GetMaxColumnNum()) return &m_columnTags[static_cast<std::size_t>(column)];
    return nullptr;
}

// The cast away from const is harmless because the list is only looked up, and the result is const
// again.
const std::vector<int>* CUIMenu::tagList(int column) const { return const_cast<CUIMenu*>(this)->tagList(column); }

const std::vector<int>& CUIMenu::shownTags() const {
    // If the shown column does not exist, the main list stands in, so the reference returned is
    // always a valid one.
    if (listType == UI_LIST_IN_MULTI_COLUMNS && shownColumnValid())
        return m_columnTags[static_cast<std::size_t>(m_columnOnShow)];
    return m_itemTags;
}

float CUIMenu::GetColumnLength(int column) const {
    if (column < 0 || column >= GetMaxColumnNum()) return 0;
    return m_columnLengths[static_cast<std::size_t>(column)];
}

// Tags and lengths are rebuilt together so that one column index fits both. The old contents are
// dropped even when the count stays the same, while the child nodes stay in the tree.
void CUIMenu::SetMaxColumnNum(int n) {
    m_columnTags.clear();
    m_columnLengths.clear();
    if (n <= 0) return;
    m_columnTags.resize(static_cast<std::size_t>(n));
    m_columnLengths.assign(static_cast<std::size_t>(n), 0.0f);
}

int CUIMenu::AddUIItem(CUIInterface* window, int column) {
    if (!window) return -1;
    // The window needs its tag before UpdateItemPos runs, since the stored position is filed under
    // window->tag().
    const int tag = NextItemTag();
    window->setTag(tag);
    window->SetForbidTouch(true);
    eng::Node::addChild(window, 0, tag);
    if (column == -1)
        m_itemTags.push_back(tag);
    else
        AddItemInColumnByTag(tag, column);
    UpdateItemPos(window, true, column);
    return tag;
}

void CUIMenu::AddItemInColumnByTag(int tag, int column) {
    if (column >= 0 && column < GetMaxColumnNum()) m_columnTags[static_cast<std::size_t>(column)].push_back(tag);
}

// ---- placement ---------------------------------------------------------------------------

float CUIMenu::dockOffset(float w) const {
    const float W = m_menuSize.width;
    // Rounded to a whole unit: with a view 320 wide and an item 101 wide the offset is 109.5,
    // which becomes 110.
    if (itemDockType == MENU_ITEM_DOCK_CENTER) return T((W - w) * 0.5f);
    if (itemDockType == MENU_ITEM_DOCK_RIGHT) return W - w;
    return 0;
}

// This is no plain query: a call claims the space it returns by moving the length on. Calling it
// twice for one item leaves a hole in the list.
eng::Point CUIMenu::NextPosition(const eng::Size& size, int column) {
    const float w = size.width, h = size.height, W = m_menuSize.width;
    switch (listType) {
        case UI_LIST_IN_COLUMNS: {
            // The height is added before the position is taken because an item is placed by its
            // lower edge. With height 40 and itemDist 5 the items land at y -40, -85 and -130, and
            // the length, trailing gap included, reads 45, 90 and 135.
            m_listLength += h;
            const eng::Point p(dockOffset(w), -m_listLength);
            m_listLength += itemDist;
            return p;
        }
        case UI_LIST_IN_ROWS: {
            float x = 0;
            if (itemDockType == MENU_ITEM_DOCK_LEFT)
                x = m_listLength;
            else if (itemDockType == MENU_ITEM_DOCK_RIGHT)
                x = m_listLength - h;
            else if (itemDockType == MENU_ITEM_DOCK_CENTER)
                x = m_listLength + T(w * 0.5f);
            m_listLength += w + itemDist;
            // With y at -h the top edges of all items in the row lie on the menu's own y = 0,
            // whatever their heights.
            return eng::Point(x, -h);
        }
        case UI_LIST_IN_MATRIX: {
            m_matrixCursorX += matrixItemDist;
            // A zero length marks the first item, which must open a row; this also resets a cursor
            // left over from an earlier layout. With W 320, items 100 by 80, matrixItemDist 5 and
            // itemDist 10, three items go to x 5, 110 and 215 at y -90. The fourth would need 425,
            // so it starts a row at (5, -180).
            if (m_listLength == 0 || m_matrixCursorX + w + matrixItemDist > W) {
                m_matrixCursorX = matrixItemDist;
                m_listLength += h + itemDist;
            }
            const eng::Point p(m_matrixCursorX, -m_listLength);
            m_matrixCursorX += w;
            return p;
        }
        case UI_LIST_IN_MULTI_COLUMNS: {
            // A column past the last has no cursor: nothing is placed there.
            if (column < 0 || column >= GetMaxColumnNum()) return eng::Point(0, 0);
            // A reference, so the additions below go into the column's stored length.
            float& length = m_columnLengths[static_cast<std::size_t>(column)];
            length += h;
            // Pages lie side by side, one view width apart: with W 320, column 2 starts at x 640
            // and is shown when the menu stands at x -640.
            const eng::Point p(static_cast<float>(column) * W + dockOffset(w), -length);
            length += itemDist;
            return p;
        }
        // An unknown list type puts the item at the origin and leaves the lengths alone.
        default: return eng::Point(0, 0);
    }
}

// Gives the window the next free place, then decides where the menu itself stands. Items must come
// in list order, as the place depends on the length so far.
void CUIMenu::UpdateItemPos(CUIInterface* window, bool firstAdd, int column) {
    if (!window) return;
    window->setPosition(NextPosition(window->contentSize(), column));
    window->setAnchorPoint(eng::Point(0, 0));
    window->setOpacity(255);
    // The rest position is taken after the cursor advance, so a laid-out
    // list rests where its bounds put it and no spring follows.
    if (listType != UI_LIST_IN_MULTI_COLUMNS || column == m_columnOnShow) {
        // A newly added item outside shared mode sends the menu back to its rest position, so a
        // scrolled list loses its scroll here. Otherwise the stored position is applied again.
        if (firstAdd && !HasFlag(kShared)) {
            const float x = listType == UI_LIST_IN_MULTI_COLUMNS ? -m_menuSize.width * static_cast<float>(column) : 0;
            SetPrevPos(x, GetPushAlignmentY());
        } else {
            setPosition(m_menuPos);
        }
    }
    // HasFlag is true if either bit is set. Dragging and shared mode need a slot's place even when
    // the child has moved or is not loaded; other lists store none.
    if (HasFlag(kDragEnabled | kShared)) m_itemPositions[window->tag()] = window->position();
    UpdateSideBar();
}

// Lays out one list from scratch, with the menu held at m_menuPos. A tag without a child is
// skipped and takes no space.
void CUIMenu::UpdateAllItemPos(int column) {
    markMoved();
    std::vector<int>* tags = tagList(column);
    if (!tags) return;
    // The length must be zero before the walk, or the items would be placed below their old end.
    if (column == -1)
        m_listLength = 0;
    else
        m_columnLengths[static_cast<std::size_t>(column)] = 0;
    // The walk uses a copy because UpdateItemPos calls out to the owner's side bar, and a change
    // of the list meanwhile must not disturb the loop.
    const std::vector<int> snapshot = *tags;
    for (std::size_t i = 0; i < snapshot.size(); ++i)
        if (CUIInterface* item = itemAt(i, snapshot[i])) UpdateItemPos(item, false, column);
}

void CUIMenu::SetPushAlignment(int alignment) {
    pushAlignment = alignment;
    if (listType == UI_LIST_IN_MULTI_COLUMNS) {
        // Pages farther away keep their old places until they are laid out themselves. An index
        // past the last column is turned down by tagList.
        UpdateAllItemPos(m_columnOnShow);
        UpdateAllItemPos(m_columnOnShow + 1);
        UpdateAllItemPos(m_columnOnShow - 1);
    } else {
        UpdateAllItemPos(-1);
    }
}

// ---- queries -----------------------------------------------------------------------------

int CUIMenu::GetUIItemNum(int column) const {
    const std::vector<int>* tags = tagList(column);
    return tags ? static_cast<int>(tags->size()) : 0;
}

CUIInterface* CUIMenu::GetUIItem(int index, int column) const {
    const std::vector<int>* tags = tagList(column);
    if (!tags || index < 0 || index >= static_cast<int>(tags->size())) return nullptr;
    return itemAt(static_cast<std::size_t>(index), (*tags)[static_cast<std::size_t>(index)]);
}

CUIInterface* CUIMenu::GetMyChild(int tag) const {
    if (tag < 0) return nullptr;
    // A child that is not an item window reads as null, just like a missing one.
    return dynamic_cast<CUIInterface*>(childByTag(tag));
}

// The children are the items in the order of the whole list's tags as long
// as none was inserted, lifted or is still to be loaded, so the child at the
// same place is tried before the search; a search per item made every walk
// over the list grow with the square of its length.
CUIInterface* CUIMenu::itemAt(std::size_t position, int tag) const {
    if (tag < 0) return nullptr;
    // In a column list the place counts within that column, so the guess often misses. The tag
    // comparison makes a miss cost only the search.
    if (position < childCount()) {
        eng::Node* guess = childAt(position);
        if (guess->tag() == tag) return dynamic_cast<CUIInterface*>(guess);
    }
    return GetMyChild(tag);
}

int CUIMenu::GetMenuItemIndexByTag(int tag) const {
    // Searches the main list alone: a tag held just in a column gives -1.
    auto it = std::find(m_itemTags.begin(), m_itemTags.end(), tag);
    return it == m_itemTags.end() ? -1 : static_cast<int>(it - m_itemTags.begin());
}

eng::Point CUIMenu::GetItemPosition(int index) {
    if (index < 0 || index >= static_cast<int>(m_itemTags.size())) return eng::Point(0, 0);
    // Kept as the scripts know it: asking plants (0, 0) for a slot without one.
    return m_itemPositions[m_itemTags[static_cast<std::size_t>(index)]];
}

eng::Point CUIMenu::GetChildPos(int tag) const {
    // Uses find so that asking adds no entry, unlike GetItemPosition. A tag without a stored place
    // gets the home position of the lifted item.
    auto it = m_itemPositions.find(tag);
    return it == m_itemPositions.end() ? m_liftHomePos : it->second;
}

bool CUIMenu::MeetsView(const eng::Node* child) const {
    const eng::Point& me = position();
    // With H 480 and the menu at y 480 the view spans y -480 to 0. An item 40 high at -40 is seen,
    // and one at -530, with its top at -490, is not.
    const eng::Rect view(-me.x, -me.y, m_menuSize.width, m_menuSize.height);
    const eng::Size s = child->contentSize();
    // Treats the position as the lower left corner, which holds because the item-adding methods
    // set the anchor to (0, 0). Scale is not taken into account.
    return eng::Rect(child->position().x, child->position().y, s.width, s.height).intersects(view);
}

int CUIMenu::GetVisibleCount() const {
    int n = 0;
    for (const auto& c : children())
        if (MeetsView(c.get())) ++n;
    return n;
}

void CUIMenu::GetVisibleRang(int& low, int& high) const {
    // The start values are crossed, so that with three items and none in view the result is low 2
    // and high -1; callers can tell an empty range by high.
    low = static_cast<int>(m_itemTags.size()) - 1;
    high = -1;
    for (const auto& c : children()) {
        if (!MeetsView(c.get())) continue;
        const int i = GetMenuItemIndexByTag(c->tag());
        low = std::min(low, i);
        high = std::max(high, i);
    }
}

void CUIMenu::GetItemIndexInRegion(int& first, int& count) const {
    first = -1;
    count = 0;
    const std::vector<int>& tags = shownTags();
    // Finds one unbroken run: with items 3 to 5 in view it gives first 3 and count 3 and stops at
    // item 6. A slot without a window is passed over and does not end the run. Nothing in view
    // gives -1 and 0.
    for (std::size_t i = 0; i < tags.size(); ++i) {
        CUIInterface* item = itemAt(i, tags[i]);
        if (!item) continue;
        if (MeetsView(item)) {
            if (first < 0) first = static_cast<int>(i);
            ++count;
        } else if (first >= 0) {
            break;
        }
    }
}

CUIInterface* CUIMenu::GetUIInterface() const {
    auto* owner = dynamic_cast<CUINode*>(parent());
    return owner ? owner->GetUIInterface() : nullptr;
}

bool CUIMenu::HasListFilled() const {
    const float length = listType == UI_LIST_IN_MULTI_COLUMNS && shownColumnValid()
                             ? m_columnLengths[static_cast<std::size_t>(m_columnOnShow)]
                             : m_listLength;
    return length > contentSize().height;
}

// ---- bounds and positions ------------------------------------------------------------------

namespace {
float boundLength(const CUIMenu& m, float listLength) {
    // A row scrolls sideways. With zero length the upper and lower bounds for the centre and down
    // alignments fall together, which leaves no vertical travel.
    if (m.listType == UI_LIST_IN_ROWS) return 0;
    if (m.listType == UI_LIST_IN_MULTI_COLUMNS && m.getColumnIndexOnShow() >= 0 &&
        m.getColumnIndexOnShow() < m.GetMaxColumnNum())
        return m.GetColumnLength(m.getColumnIndexOnShow());
    return listLength;
}
}  // namespace

// The greatest y the list rests at, with its end in view. For down alignment and H 480, a length
// of 1000 gives 1000 against a lower bound of 480, so 520 units of travel; a length of 300 gives
// 480 for both and no travel.
float CUIMenu::GetMenuTopPosY() const {
    const float L = boundLength(*this, m_listLength), H = m_menuSize.height;
    switch (pushAlignment) {
        case PUSH_ALIGN_UP: return m_listLength;
        case PUSH_ALIGN_CENTER: return std::max(L, (L + H) * 0.5f);
        case PUSH_ALIGN_DOWN: return std::max(L, H);
        default: return 0;
    }
}

float CUIMenu::GetMenuBottomPosY() const {
    const float L = boundLength(*this, m_listLength), H = m_menuSize.height;
    switch (pushAlignment) {
        case PUSH_ALIGN_UP: return std::min(H, L);
        // Matches the centre case of the upper bound: with H 480 and length 300 both give 390, so
        // a short list stays put.
        case PUSH_ALIGN_CENTER: return std::min(H, (H + L) * 0.5f);
        case PUSH_ALIGN_DOWN: return H;
        default: return 0;
    }
}

// The y of a list at rest. At y = H the first item's top edge meets the upper edge of the view; at
// y = length the list's end meets the lower edge. For H 480 and length 300 that is 480 for down,
// 390 for centre and 300 for up.
float CUIMenu::GetPushAlignmentY() const {
    const float H = m_menuSize.height;
    switch (pushAlignment) {
        case PUSH_ALIGN_UP: return m_listLength;
        case PUSH_ALIGN_CENTER: return (H + m_listLength) * 0.5f;
        case PUSH_ALIGN_DOWN: return H;
        default: return 0;
    }
}

float CUIMenu::GetMenuLeftPosX() const {
    const float W = m_menuSize.width;
    // With W 320 and a length of 500 the row can go left as far as -180. A row shorter than the
    // view gives 0, the same as the right bound.
    if (listType == UI_LIST_IN_ROWS) return W - std::max(W, m_listLength);
    // Equal to the right bound in this mode, so clamping between the two snaps to the shown page.
    if (listType == UI_LIST_IN_MULTI_COLUMNS) return -W * static_cast<float>(m_columnOnShow);
    return 0;
}

float CUIMenu::GetMenuRightPosX() const {
    if (listType == UI_LIST_IN_MULTI_COLUMNS) return -m_menuSize.width * static_cast<float>(m_columnOnShow);
    return 0;
}

// Sets all three positions: the node's own, m_lastMenuPos from which the recover methods start,
// and m_menuPos against which UpdateLoadFlag measures a move.
void CUIMenu::SetMenuPos(float x, float y) {
    setPosition(x, y);
    SetLastMenuPos(x, y);
    m_menuPos = eng::Point(x, y);
    markMoved();
}

// Leaves m_lastMenuPos alone, so a later recover still starts from the older point unless
// SetLastMenuPos is called too.
void CUIMenu::SetPrevPos(float x, float y) {
    setPosition(x, y);
    m_menuPos = eng::Point(x, y);
    markMoved();
}

void CUIMenu::SetMenuSize(const eng::Size& size) {
    setContentSize(size);
    // Must be stored before the rest position is worked out below, which reads it. The items are
    // not laid out again here, so docking offsets keep the old width until UpdateAllItemPos.
    m_menuSize = size;
    markMoved();
    // The range test relies on the column, row and matrix types being consecutive numbers.
    if (listType >= UI_LIST_IN_COLUMNS && listType <= UI_LIST_IN_MATRIX)
        SetMenuPos(0, GetPushAlignmentY());
    else if (listType == UI_LIST_IN_MULTI_COLUMNS)
        SetMenuPos(-size.width * static_cast<float>(m_columnOnShow), 0);
}

// Brings the last recorded position back within bounds. For down alignment, H 480 and length 1000,
// a y of 450 returns to 480, 1100 to 1000, and 700 stays. At or under the lower bound the target
// is the rest position.
void CUIMenu::RecoverPosY() {
    if (m_lastMenuPos.y <= GetMenuBottomPosY())
        m_lastMenuPos.y = GetPushAlignmentY();
    else if (m_lastMenuPos.y >= GetMenuTopPosY())
        m_lastMenuPos.y = GetMenuTopPosY();
    setPosition(m_lastMenuPos);
    m_menuPos = m_lastMenuPos;
    UpdateSideBar();
}

void CUIMenu::RecoverPosX() {
    float x = m_lastMenuPos.x;
    if (x <= GetMenuLeftPosX())
        x = GetMenuLeftPosX();
    else if (x >= GetMenuRightPosX())
        x = GetMenuRightPosX();
    // Only x is clamped from the last position; y is always put back to rest. For a row of 500 in
    // a view of 320, x -250 becomes -180 and x 30 becomes 0.
    m_lastMenuPos = eng::Point(x, GetPushAlignmentY());
    setPosition(m_lastMenuPos);
    m_menuPos = m_lastMenuPos;
    UpdateSideBar();
    markMoved();
}

void CUIMenu::MoveListItemToViewTop(int index) {
    if (listType != UI_LIST_IN_COLUMNS) return;
    CUIInterface* item = GetUIItem(index, -1);
    if (!item) return;
    const float y0 = item->position().y, h = item->contentSize().height, H = m_menuSize.height;
    // D is what remains from the item's top edge to the list's end, plus a margin. With H 480,
    // length 1000, height 40 and margin 5, an item at -440 gives 605, so the menu goes to 875 and
    // the item's top shows 5 under the view's edge. One at -640 gives 405, too little to fill the
    // view, so the list stops at its end, 1000.
    const float D = m_listLength + y0 + h + matrixItemDist;
    const float y = D >= H ? H - y0 - h - matrixItemDist : std::max(H, m_listLength);
    const float x = m_lastMenuPos.x;
    SetPrevPos(x, y);
    // SetPrevPos does not record the last position, and without this a recover would scroll back
    // to the old place.
    SetLastMenuPos(x, y);
    UpdateSideBar();
}

// Returns true only on a change of page. With move false the index changes and the node stays
// where it is, so the caller has to bring the page into view.
bool CUIMenu::ShowListAtColumn(int column, bool move) {
    if (column < 0 || column >= GetMaxColumnNum() || column == m_columnOnShow) return false;
    m_columnOnShow = column;
    if (move) setPosition(-static_cast<float>(column) * m_menuSize.width, position().y);
    return true;
}

void CUIMenu::UpdateSideBar() {
    auto* owner = dynamic_cast<CUINode*>(parent());
    if (!owner) return;
    const float x = position().x, y = position().y, H = m_menuSize.height;
    // The first number is the distance scrolled: y - H is 0 when the list hangs from the view's
    // upper edge and 395 at y 875 with H 480. A row counts sideways, where x falls as it scrolls.
    if (listType == UI_LIST_IN_MULTI_COLUMNS && shownColumnValid())
        owner->UpdateSideBar(y - H, m_columnLengths[static_cast<std::size_t>(m_columnOnShow)]);
    else if (listType == UI_LIST_IN_ROWS)
        owner->UpdateSideBar(-x, m_listLength);
    else
        owner->UpdateSideBar(y - H, m_listLength);
}

// ---- removing ------------------------------------------------------------------------------

// The interface manager keeps every item window for the next item of its
// layout: what the scripts kept of one that leaves reads as no object.
void CUIMenu::poolAndRemove(eng::Node* child) {
    // The order matters: script references go first, then the pool takes hold of the window, and
    // only then does the tree let go. Removing it first could destroy the window before it is
    // pooled.
    eng::forgetScriptViews(child);
    auto* window = dynamic_cast<CUIInterface*>(child);
    if (window) AddToSharedPool(window);
    removeChild(child, true);
}

void CUIMenu::RemoveItem(int tag, int column) {
    // The dragged item is also held for the top pass, so it has to leave there before its child
    // goes.
    if (tag == dragItemTag) ClearTopDraw();
    std::vector<int>* tags = tagList(column);
    if (!tags) return;
    tags->erase(std::remove(tags->begin(), tags->end(), tag), tags->end());
    // Only a child that exists is pooled or removed (an unloaded slot has none).
    if (eng::Node* child = tag >= 0 ? childByTag(tag) : nullptr) {
        if (HasFlag(kShared)) {
            poolAndRemove(child);
        } else {
            eng::forgetScriptViews(child);
            removeChild(child, true);
        }
    }
    m_itemPositions.erase(tag);
    if (GetVisibleCount() < 2) {
        const float y = position().y;
        // Must come before SetMenuPos, which overwrites the m_menuPos that the move is measured
        // against. The y is kept and x returns to 0.
        UpdateLoadFlag(0, y);
        SetMenuPos(0, y);
    }
    // Closes the gap by placing the remaining items again from the start of the list.
    UpdateAllItemPos(column);
}

void CUIMenu::RemoveItemByIndex(int index, int column) {
    const std::vector<int>* tags = tagList(column);
    if (!tags || index < 0 || index >= static_cast<int>(tags->size())) return;
    RemoveItem((*tags)[static_cast<std::size_t>(index)], column);
}

void CUIMenu::RemoveColumnByIndex(int column) {
    std::vector<int>* tags = tagList(column);
    // The main list, -1, is refused here; RemoveAllItem is the call that empties it.
    if (!tags || column < 0) return;
    // RemoveItem erases from this very list, so the loop needs a copy.
    const std::vector<int> snapshot = *tags;
    for (int tag : snapshot) RemoveItem(tag, column);
    // Looked up anew, since a pointer kept over the calls would dangle if SetMaxColumnNum had run
    // in between.
    if (std::vector<int>* again = tagList(column)) again->clear();
}

void CUIMenu::RemoveAllItem() {
    // Motion and dragging stop before the children go, as both work on them. The windows are
    // dropped here, not pooled.
    StopInertiaMove();
    StopInertiaRollMove();
    ClearTopDraw();
    ClearSharedPool();
    loadLeftIndex = loadRightIndex = -1;
    // The column count falls to zero as well, so SetMaxColumnNum must be called again before
    // columns can be filled.
    if (listType == UI_LIST_IN_MULTI_COLUMNS)
        SetMaxColumnNum(0);
    else
        m_listLength = 0;
    m_matrixCursorX = 0;
    for (const auto& child : children()) eng::forgetScriptViews(child.get());
    removeAllChildren(true);
    m_itemTags.clear();
    // Taken after the length is reset: with nothing left the rest y is H for down, half of H for
    // centre and 0 for up.
    const eng::Point rest(0, GetPushAlignmentY());
    setPosition(rest);
    m_menuPos = rest;
    UpdateSideBar();
}

// ---- resources -----------------------------------------------------------------------------

void CUIMenu::FreeRes() {
    const bool columns = listType == UI_LIST_IN_MULTI_COLUMNS;
    // One loop for both storages: without columns it runs once with -1, the main list, and with
    // columns from 0 to the last. Both stay in range, so tagList is not null here.
    for (int c = columns ? 0 : -1; c < (columns ? GetMaxColumnNum() : 0); ++c)
        for (int tag : *tagList(c))
            if (CUIInterface* item = GetMyChild(tag)) item->FreeAllUINodeRes();
}

void CUIMenu::ReCreateRes() {
    const bool columns = listType == UI_LIST_IN_MULTI_COLUMNS;
    // The same walk as in FreeRes; slots without a loaded window are skipped.
    for (int c = columns ? 0 : -1; c < (columns ? GetMaxColumnNum() : 0); ++c)
        for (int tag : *tagList(c))
            if (CUIInterface* item = GetMyChild(tag)) item->ReCreateUINodeRes();
}

// ---- drawing -------------------------------------------------------------------------------

void CUIMenu::visit() {
    if (!isVisible()) return;
    // Runs before the children are copied below, so windows that a load script adds are drawn in
    // this same frame.
    UpdateShared();
    eng::FrameRenderer* r = eng::SceneContext::current().frameRenderer();
    if (r) r->pushTransform(nodeToParentTransform());
    // Starts above any tag in use so that the minimum works. If it still has this value after the
    // visit, no item was in view. It holds the smallest tag in view, which need not belong to the
    // first item once some were inserted.
    visibleTag1 = kNoVisibleTag;
    // A child's visit may change the tree (a script, the pool).
    const eng::RefVec<eng::Node> snapshot = children();
    std::size_t i = 0;
    auto visitChild = [this](eng::Node* c) {
        if (!MeetsView(c)) return;
        visibleTag1 = std::min(visibleTag1, c->tag());
        // A top-enabled item counts as visible but is not drawn here, so it does not appear twice.
        if (!c->isTopEnabled()) c->visit();
    };
    // Children with negative z go under the menu's own drawing. The loop after draw() goes on from
    // the same i, which relies on the children being sorted by z.
    for (; i < snapshot.count() && snapshot.at(i)->zOrder() < 0; ++i) visitChild(snapshot.at(i));
    draw();
    for (; i < snapshot.count(); ++i) visitChild(snapshot.at(i));
    if (r) r->popMatrix();
    if (HasFlag(kMoved)) {
        // Cleared before the script runs, so a move made by the script itself is marked again and
        // reported in the next visit.
        ClearFlag(kMoved);
        RunScriptfunction(m_onMoving);
    }
}

void CUIMenu::RunScriptfunction(const std::string& text) {
    if (!text.empty() && eng::SceneContext::installed()) eng::SceneContext::current().runScript(text);
}

// ---- shared mode ---------------------------------------------------------------------------

eng::Size CUIMenu::measure(const std::string& file) {
    CUIInterfaceManager* m = CUIInterfaceManager::sharedManager();
    // A real window is made just to read its size. Callers that fill many slots therefore measure
    // once and reuse the result. If none can be made the size is the default one.
    CUIInterface* probe = m->CreateMenuChildNode(file);
    return probe ? probe->contentSize() : eng::Size();
}

// Grows the list up to the index: with two tags and index 4 it adds three and returns the fifth.
// The added slots have no position yet; AddItemWithUIFileAt gives one on loading.
int CUIMenu::GetNewNodeTag(int index) {
    if (index < 0) return -1;
    while (static_cast<int>(m_itemTags.size()) <= index) m_itemTags.push_back(NextItemTag());
    return m_itemTags[static_cast<std::size_t>(index)];
}

CUIInterface* CUIMenu::GetSharedUIItem(const std::string& file) {
    // The window found stays in the pool, so a caller that uses it must call PopFrontSharedPool,
    // or it could be handed out twice. The result may be null when a new one cannot be made.
    if (HasFlag(kShared)) {
        auto it = m_sharedPool.find(layoutKey(file));
        // A window still on its way somewhere is not handed out again.
        if (it != m_sharedPool.end())
            for (const auto& w : *it->second)
                if (w->runningActionCount() == 0) return w.get();
    }
    return CUIInterfaceManager::sharedManager()->CreateMenuChildNode(file);
}

void CUIMenu::AddToSharedPool(CUIInterface* window) {
    if (!window) return;
    // Filed under the window's own name. The reference to the map's pointer lets a new list be
    // stored in place.
    eng::RefVec<CUIInterface>*& list = m_sharedPool[window->GetName()];
    if (!list) list = new eng::RefVec<CUIInterface>();
    // A window listed twice would still be in the pool after one removal.
    if (!list->contains(window)) list->add(window);
}

void CUIMenu::PopFrontSharedPool(CUIInterface* window) {
    // Takes out this one window wherever it is, not the first of a list. A window fresh from the
    // manager is in no list, and nothing happens.
    for (auto& entry : m_sharedPool)
        if (entry.second->remove(window)) return;
}

void CUIMenu::ClearSharedPool() {
    // The stored slot positions go too, so slots that remain have no place until they are given
    // one again.
    m_itemPositions.clear();
    for (auto& entry : m_sharedPool) entry.second->clear();
}

std::size_t CUIMenu::SharedPoolCount() const {
    std::size_t n = 0;
    for (const auto& entry : m_sharedPool) n += entry.second->count();
    return n;
}

void CUIMenu::GenEmptyOnInit(const std::string& file) {
    if (maxLoadItem <= 0) return;
    const eng::Size s = measure(file);
    for (int i = 0; i < maxLoadItem; ++i) {
        const int tag = NextItemTag();
        m_itemTags.push_back(tag);
        // Reserves places without any child, all of the one measured size. With maxLoadItem 3,
        // height 40 and itemDist 5 a column gets y -40, -85 and -130.
        m_itemPositions[tag] = NextPosition(s, m_columnOnShow);
    }
    markMoved();
    UpdateSideBar();
}

// Jumps to a slot without loading it: all windows go to the pool, missing slots up to the index
// are made, and the menu moves there. The windows are then asked for by the next UpdateShared.
void CUIMenu::BeginAddItemAt(int index, const std::string& file) {
    StopInertiaMove();
    // A copy, because poolAndRemove takes children out of the list being walked.
    const eng::RefVec<eng::Node> snapshot = children();
    for (const auto& c : snapshot) poolAndRemove(c.get());
    if (index < 0) return;
    const eng::Size s = measure(file);
    while (static_cast<int>(m_itemTags.size()) <= index) {
        const int tag = NextItemTag();
        m_itemTags.push_back(tag);
        m_itemPositions[tag] = NextPosition(s, m_columnOnShow);
    }
    auto it = m_itemPositions.find(m_itemTags[static_cast<std::size_t>(index)]);
    if (it == m_itemPositions.end()) return;
    eng::Point p = m_menuPos;
    // A slot at y -440 puts the menu at 440, so the slot's lower edge meets the lower edge of the
    // view. An axis without its gesture keeps its old position.
    if (m_gestureVertical) p.y = -it->second.y;
    if (m_gestureHorizontal) p.x = -it->second.x;
    // Comes before SetMenuPos, since afterwards the distance moved would be zero and no load would
    // be asked for.
    UpdateLoadFlag(p.x, p.y);
    SetMenuPos(p.x, p.y);
    UpdateSideBar();
}

int CUIMenu::AddItemWithUIFileAt(int index, const std::string& file) {
    const int tag = GetNewNodeTag(index);
    if (tag < 0) return tag;
    if (childByTag(tag)) return tag;  // loaded already
    CUIInterface* window = GetSharedUIItem(file);
    if (!window) return tag;
    // Holds the window until the method ends, so passing from pool to tree cannot destroy it on
    // the way.
    eng::Ref<CUIInterface> keep(window);
    window->SetForbidTouch(true);
    window->setTag(tag);
    window->setAnchorPoint(eng::Point(0, 0));
    window->setVisible(true);
    eng::Node::addChild(window, 0, tag);
    auto it = m_itemPositions.find(tag);
    // A known slot gets its old place back and the length stays as it is. Only a slot without one
    // claims new space.
    if (it == m_itemPositions.end())
        it = m_itemPositions.emplace(tag, NextPosition(window->contentSize(), m_columnOnShow)).first;
    window->setPosition(it->second);
    PopFrontSharedPool(window);
    return tag;
}

int CUIMenu::AddSharedUIItem(const std::string& file, int index, int column) {
    // An index outside the list does not pad it as GetNewNodeTag does: with five slots, index 7
    // appends a sixth. An index inside it fills that slot at its stored position.
    const bool inRange = index >= 0 && index < static_cast<int>(m_itemTags.size());
    int tag = inRange ? m_itemTags[static_cast<std::size_t>(index)] : -1;
    if (tag >= 0 && childByTag(tag)) return tag;
    CUIInterface* window = GetSharedUIItem(file);
    if (!window) return tag;
    eng::Ref<CUIInterface> keep(window);
    if (tag < 0) {
        tag = NextItemTag();
        window->setTag(tag);
        window->SetForbidTouch(true);
        eng::Node::addChild(window, 0, tag);
        m_itemTags.push_back(tag);
        // The tag is then in both the main list and the column's list.
        if (column != -1) AddItemInColumnByTag(tag, column);
        UpdateItemPos(window, true, column);
    } else {
        window->setVisible(true);
        window->SetForbidTouch(true);
        window->setTag(tag);
        window->setAnchorPoint(eng::Point(0, 0));
        auto it = m_itemPositions.find(tag);
        if (it != m_itemPositions.end()) window->setPosition(it->second);
        eng::Node::addChild(window, 0, tag);
    }
    PopFrontSharedPool(window);
    return tag;
}

// Claims the space just as NextPosition does, for an item that is not placed yet.
eng::Point CUIMenu::NextPosition2(const std::string& file, int column) { return NextPosition(measure(file), column); }

void CUIMenu::moveItemTo(CUIInterface* item, const eng::Point& to, bool insert) {
    // An earlier move still running would pull the item towards its old target at the same time.
    item->stopAllActions();
    std::vector<eng::TimedAction*> steps{eng::MoveToAction::create(kReturnTime, to)};
    // After an insertion an item may end outside the view; the call at the end of the move then
    // sends it to the pool.
    if (insert) steps.push_back(eng::CallAction::create([this](eng::Node* n) { stoppedInsertMove(n); }));
    item->runAction(eng::SequenceAction::create(steps));
}

int CUIMenu::AddSharedUIItemAfter(int index, const std::string& file) {
    StopInertiaMove();
    const int tag = NextItemTag();
    // Clamped to the list: index -1 inserts at the front, and index 9 in a list of five appends.
    const std::size_t k = static_cast<std::size_t>(std::clamp(index + 1, 0, static_cast<int>(m_itemTags.size())));
    m_itemTags.insert(m_itemTags.begin() + static_cast<std::ptrdiff_t>(k), tag);
    const std::size_t n = m_itemTags.size();
    // Each slot from the new one on takes the place of its successor. With a, b, c at -40, -85,
    // -130 and x put after a, x gets -85, b gets -130 and c the new end, -175. Going upwards reads
    // a place before it is overwritten.
    for (std::size_t i = k; i + 1 < n; ++i) {
        auto next = m_itemPositions.find(m_itemTags[i + 1]);
        if (next != m_itemPositions.end()) m_itemPositions[m_itemTags[i]] = next->second;
    }
    m_itemPositions[m_itemTags[n - 1]] = NextPosition2(file, m_columnOnShow);
    if (CUIInterface* window = GetSharedUIItem(file)) {
        eng::Ref<CUIInterface> keep(window);
        window->stopAllActions();
        window->SetForbidTouch(true);
        window->setTag(tag);
        window->setAnchorPoint(eng::Point(0, 0));
        window->setVisible(true);
        eng::Node::addChild(window, 0, tag);
        window->setPosition(m_itemPositions[tag]);
        PopFrontSharedPool(window);
    }
    for (std::size_t i = k + 1; i < n; ++i) {
        CUIInterface* item = GetMyChild(m_itemTags[i]);
        // The loaded windows are taken to be one unbroken run, so the first gap ends the sliding.
        // Slots after it already have their new places stored.
        if (!item) break;
        item->setScale(1);
        moveItemTo(item, m_itemPositions[m_itemTags[i]], true);
    }
    markMoved();
    UpdateSideBar();
    return tag;
}

void CUIMenu::stoppedInsertMove(eng::Node* item) {
    // The item may have been removed or moved to another parent while its action ran. A dragged
    // item stays out of the pool even when out of view.
    if (!item || item->parent() != this) return;
    if (!MeetsView(item) && item->tag() != dragItemTag) poolAndRemove(item);
}

void CUIMenu::RemoveSharedByIndex(int index) {
    if (index < 0 || index >= static_cast<int>(m_itemTags.size())) return;
    const int tag = m_itemTags[static_cast<std::size_t>(index)];
    m_itemTags.erase(m_itemTags.begin() + index);
    if (tag == dragItemTag) ClearTopDraw();
    if (eng::Node* child = childByTag(tag)) poolAndRemove(child);
    eng::Point p;
    auto it = m_itemPositions.find(tag);
    if (it != m_itemPositions.end()) {
        p = it->second;
        m_itemPositions.erase(it);
    }
    // Items are taken to be of one height; with no child left nothing is known.
    if (childCount() > 0) m_listLength -= childAt(0)->contentSize().height + itemDist;
    // Passes the freed place down the list: with slots at -40, -85 and -130, removing the first
    // gives -40 to the second and -85 to the third. The old place is read before the new one is
    // written.
    eng::Point carry = p;
    for (std::size_t i = static_cast<std::size_t>(index); i < m_itemTags.size(); ++i) {
        const int t = m_itemTags[i];
        eng::Point mine = carry;
        auto own = m_itemPositions.find(t);
        if (own != m_itemPositions.end()) carry = own->second;
        m_itemPositions[t] = mine;
    }
    for (std::size_t i = static_cast<std::size_t>(index); i < m_itemTags.size(); ++i) {
        CUIInterface* item = GetMyChild(m_itemTags[i]);
        // As after an insertion, sliding ends at the first slot without a window.
        if (!item) break;
        moveItemTo(item, m_itemPositions[m_itemTags[i]], false);
    }
    markMoved();
    UpdateSideBar();
}

void CUIMenu::UpdateLoadFlag(float x, float y) {
    if (HasFlag(kShared)) {
        // Whole units only, so a shift below one unit asks for nothing. Sideways movement is
        // looked at first. Going from y 480 to 500 gives dy 20, which brings later items into view
        // and sets kMovedToEnd; a move to the right reveals earlier ones and sets kMovedToStart.
        const int dx = static_cast<int>(x - m_menuPos.x);
        const int dy = static_cast<int>(y - m_menuPos.y);
        std::uint16_t set = 0;
        if (dx > 0)
            set = kMovedToStart;
        else if (dx < 0)
            set = kMovedToEnd;
        else if (dy < 0)
            set = kMovedToStart;
        else if (dy > 0)
            set = kMovedToEnd;
        if (set) SetFlag(static_cast<std::uint16_t>(set | kCheckVisible));
    }
    markMoved();
}

void CUIMenu::UpdateShared() {
    // The check flag keeps this from walking all children in frames without a move.
    if (!HasFlag(kShared) || !HasFlag(kCheckVisible) || m_itemTags.empty()) return;
    int low = static_cast<int>(m_itemTags.size()) - 1, high = -1;
    std::vector<eng::Node*> leaving;
    // The copy also keeps the nodes in the leaving list alive until they have been pooled.
    const eng::RefVec<eng::Node> snapshot = children();
    for (const auto& c : snapshot) {
        if (!MeetsView(c.get()) && c->tag() != dragItemTag) {
            leaving.push_back(c.get());
            // Once a window has left, the same edge index may need loading again, so the memory of
            // the last request is dropped.
            loadLeftIndex = loadRightIndex = -1;
            continue;
        }
        const int i = GetMenuItemIndexByTag(c->tag());
        low = std::min(low, i);
        high = std::max(high, i);
    }
    for (eng::Node* c : leaving) poolAndRemove(c);
    if (childCount() == 0) {
        loadLeftIndex = loadRightIndex = -1;
        // With no child there is no edge to start from; 0 lets the request towards the start go
        // out for an empty view.
        low = 0;
    }
    // Comparing with loadLeftIndex stops a second request for the same edge. With items 3 to 7
    // loaded, a move to the start asks once at 3 and not again until the edge changes or a window
    // leaves.
    if (HasFlag(kMovedToStart) && low >= 0 && low != loadLeftIndex) {
        loadLeftIndex = low;
        ClearFlag(kMovedToStart);
        RunScriptfunction(m_onLoadLeft);
    }
    if (HasFlag(kMovedToEnd) && high != -1 && high < maxLoadItem && high != loadRightIndex) {
        // Set before the script runs, so that code it calls reads the new edge.
        loadRightIndex = high;
        ClearFlag(kMovedToEnd);
        RunScriptfunction(m_onLoadRight);
    }
    ClearFlag(kCheckVisible);
}
