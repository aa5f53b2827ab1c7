// The list menu's touch handling: taps on the widgets of items, long
// touches, scrolling with inertia and a rubber band, paging, item dragging
// through the top pass, and roll mode.
#include <algorithm>
#include <cmath>

#include "engine/render/renderer.h"
#include "engine/scene/action/action.h"
#include "engine/scene/scene_context.h"
#include "ui/interface/ui_interface.h"
#include "ui/interface/ui_interface_manager.h"
#include "ui/layout/ui_data.h"
#include "ui/widgets/ui_button.h"
#include "ui/widgets/ui_menu.h"
#include "ui/widgets/ui_node.h"

namespace {

// Names under which the callbacks are scheduled; stopping one needs the same name that started it.
const char* const kInertia = "CUIMenu::UpdateSelfPos";
const char* const kRollInertia = "CUIMenu::UpdateSelfRollPos";
const char* const kLongTouch = "CUIMenu::UpdateLongTouch";

// Adding a half before the cast rounds a non-negative speed to whole units: 2.4 gives 2, 2.5 gives
// 3, and anything under 0.5 gives no movement.
float T(float v) { return static_cast<float>(static_cast<int>(v + 0.5f)); }

// Widgets are kept as tags and looked up anew on each use, so callers must handle null: for a
// negative tag, or when no manager exists.
CUINode* registeredWidget(int tag) {
    if (tag < 0) return nullptr;
    CUIInterfaceManager* m = CUIInterfaceManager::existing();
    return m ? m->GetRegisterUINodeByTag(tag) : nullptr;
}

CUISpriteButton* longPressButton(CUINode* widget) {
    if (!widget || widget->GetType() != UI_NODE_SPRITE_BUTTON) return nullptr;
    auto* button = dynamic_cast<CUISpriteButton*>(widget);
    return button && button->GetLongPressEventSet() ? button : nullptr;
}

// Without a renderer the factor is 1, so touch distances pass through unscaled.
float contentScaleFactor() {
    eng::Renderer* r = eng::Renderer::current();
    return r ? r->contentScaleFactor() : 1.0f;
}

}  // namespace

void CUIMenu::registerWithRouter() {
    if (eng::TouchRouter* r = router()) r->addTargeted(this, handlerPriority(), true);
}

float CUIMenu::ConvertInput(float v) const { return v * contentScaleFactor(); }

// A positive fixedMoveSpeed wins; otherwise the speed is the size of the last step, capped. With a
// cap of 20, a step of -30 gives 20. The sign is lost here, so callers set m_moveDir alongside.
void CUIMenu::InitMoveSpeed(float step) {
    m_moveSpeed = fixedMoveSpeed > 0 ? fixedMoveSpeed : std::min(std::fabs(step), s_fListMoveMaxSpeed);
}

// Returns the tag of the widget under the point and puts its item's tag in itemTag; both are -1 on
// a miss. The first hit in shownTags order wins.
int CUIMenu::GetItemForTouch2(const eng::Point& gl, int& itemTag) const {
    itemTag = -1;
    const std::vector<int> tags = shownTags();
    for (int tag : tags) {
        CUIInterface* item = GetMyChild(tag);
        if (!item) continue;
        const int widget = item->RectContainsPoint(gl);
        if (widget != -1) {
            itemTag = tag;
            return widget;
        }
    }
    return -1;
}

bool CUIMenu::outOfBounds() const {
    const eng::Point& p = position();
    return p.y < GetMenuBottomPosY() || p.y > GetMenuTopPosY() || p.x < GetMenuRightPosX() || p.x > GetMenuLeftPosX();
}

// ---- began ---------------------------------------------------------------------------------

bool CUIMenu::touchBegan(eng::Touch& touch) {
    if (!isVisible()) return false;
    const eng::Point g = touch.location;
    const eng::Point p = parent() ? parent()->convertToNodeSpace(g) : g;
    // Tested in the parent's space because scrolling moves the menu itself, while the area that
    // accepts touches stays fixed there.
    if (HasFlag(kTouchDisabled) || !eng::Rect(0, 0, m_menuSize.width, m_menuSize.height).containsPoint(p)) return false;
    // What the last touch left behind is reset before the check for an empty list, so it is gone
    // even when this touch is then refused. ClearTopDraw also cuts short an item still gliding
    // home.
    m_touchedWidgetTag = -1;
    m_maxStepX = 0;
    ClearTopDraw();
    ClearFlag(kDraggingItem | kLongTouched);
    if (listType == UI_LIST_IN_MULTI_COLUMNS ? m_columnTags.empty() : m_itemTags.empty()) return false;
    unschedule(kLongTouch);
    lastTouch = g;
    SetFlag(kPressing);
    int itemTag = -1;
    m_touchedWidgetTag = GetItemForTouch2(g, itemTag);
    if (m_touchedWidgetTag != -1) {
        // Kept in the parent's space, as are the points later compared with it, so scrolling the
        // list does not count as finger movement.
        m_touchStart = p;
        if (HasFlag(kLongTouchEnabled))
            schedule(
                kLongTouch, [this](float dt) { UpdateLongTouch(dt); }, kLongTouchDelay);
        if (CUINode* widget = registeredWidget(m_touchedWidgetTag)) {
            widget->OnSelected();
            if (longPressButton(widget)) {
                registerWithDelayTimeManager();
                m_delayRegistered = true;
            }
        }
        CUIInterface* item = GetMyChild(itemTag);
        // Only a candidate so far: the item is lifted in MakeSureMoveType, once the finger has
        // left the dead zone.
        if (HasFlag(kDragEnabled) && item && !item->IsDragLocked()) dragItemTag = itemTag;
    }
    // Putting a finger down halts a gliding list without running the move-end script. The zero
    // speed also makes a running roll stop itself at its next tick.
    m_moveSpeed = 0;
    StopInertiaMove();
    OnBeginDrag();
    return true;
}

// The button is looked up through the touched tag, which UnselOnTouchMove sets to -1 once the
// finger strays, so a late call then finds no button and does nothing.
void CUIMenu::handleDelayedFunction() {
    CUISpriteButton* button = longPressButton(registeredWidget(m_touchedWidgetTag));
    if (!button) return;
    // As outside lists, a release after the long press is no tap.
    ClearFlag(kPressing);
    button->OnLongPressed();
}

// ---- moved ---------------------------------------------------------------------------------

void CUIMenu::touchMoved(eng::Touch& touch) {
    // Once the long touch has fired, moves are ignored until the release: neither the list nor an
    // item follows the finger.
    if (HasFlag(kLongTouched)) return;
    const eng::Point g = touch.location;
    if (!m_gestureDecided) {
        const float dx = g.x - lastTouch.x, dy = g.y - lastTouch.y;
        // lastTouch is left alone here, so small moves add up: with a dead zone of 10, two moves
        // of 6 in one direction pass on the second. Roll mode never decides a gesture, so there
        // the test applies to every move.
        if (std::sqrt(dx * dx + dy * dy) < kDeadZone) return;
        // A real movement rules out the long touch.
        unschedule(kLongTouch);
    }
    UnselOnTouchMove(g);
    if (OnRollTouchMoved(g)) return;
    const eng::Point previous = lastTouch;
    MakeSureMoveType(g, previous);
    // The order matters. When the list scrolls, OnMoveMenu drops the dragged item through
    // ClearDragInfo, which leaves OnMoveTopNode nothing to move; when it declines, the item
    // follows the finger.
    OnMoveMenu(g, previous);
    OnMoveTopNode(g, previous);
    lastTouch = g;
    needTravel();
}

void CUIMenu::UnselOnTouchMove(const eng::Point& point) {
    if (m_touchedWidgetTag == -1) return;
    // Any move past the dead zone already rules out a tap. The widget stays selected until the
    // finger is more than kTapTolerance away on either axis.
    ClearFlag(kPressing);
    const eng::Point p = parent() ? parent()->convertToNodeSpace(point) : point;
    if (std::fabs(p.x - m_touchStart.x) <= kTapTolerance && std::fabs(p.y - m_touchStart.y) <= kTapTolerance) return;
    if (CUINode* widget = registeredWidget(m_touchedWidgetTag)) widget->OnUnselected();
    m_touchedWidgetTag = -1;
    if (m_delayRegistered) {
        unregisterWithDelayTimeManager();
        m_delayRegistered = false;
    }
}

// In roll mode the list keeps its position and the scripts are told the direction instead.
// lastTouch is updated here because touchMoved returns right after; direction and speed are kept
// for the roll after release.
bool CUIMenu::OnRollTouchMoved(const eng::Point& point) {
    if (!HasFlag(kRollMode)) return false;
    const float dy = point.y - lastTouch.y;
    lastTouch = point;
    RunScriptfunction(dy > 0 ? getScriptFunctionOnRollUp() : getScriptFunctionOnRollDown());
    if (std::fabs(dy) > kEpsilon) {
        m_moveDir = dy > 0 ? 1.0f : -1.0f;
        InitMoveSpeed(dy);
    }
    return true;
}

// Runs once per touch, on the first move past the dead zone. If the gesture turns out to scroll
// the list, ClearDragInfo ends the item drag just begun, so the drag-begin script is still matched
// by a drag-end one.
void CUIMenu::MakeSureMoveType(const eng::Point& point, const eng::Point& previous) {
    if (m_gestureDecided) return;
    SetGestureType(point, previous);
    CUIInterface* item = GetMyChild(dragItemTag);
    if (HasFlag(kDragEnabled) && item && !item->IsDragLocked()) {
        if (!HasFlag(kNoLift)) AddTopDraw(item);
        OnDragBegin();
    }
}

// Sets m_gesture: 3 scrolls vertically, 2 scrolls a rows list horizontally, 0 and 1 page with the
// finger going left and right, and -1 leaves the list still.
void CUIMenu::SetGestureType(const eng::Point& point, const eng::Point& previous) {
    m_gestureDecided = true;
    if (!m_gestureVertical && !m_gestureHorizontal) {
        m_gesture = -1;
        return;
    }
    const float dx = point.x - previous.x, dy = point.y - previous.y;
    // With dragging enabled, a move counts as steep from about 27 degrees: dx 10 with dy 6 is
    // steep (12 > 10), dy 5 is not. Steep moves are left to the item.
    const bool steep = HasFlag(kDragEnabled) && std::fabs(2 * dy) > std::fabs(dx);
    if (listType == UI_LIST_IN_ROWS) {
        m_gesture = 2;
        // A rows list keeps gesture 2 even for a steep move; this flag is what makes OnMoveMenu
        // hold the list still.
        if (steep)
            SetFlag(kDraggingItem);
        else
            ClearFlag(kDraggingItem);
    } else if (m_gestureHorizontal) {
        m_gesture = steep ? -1 : (dx > 0 ? 1 : 0);
    } else {
        m_gesture = steep ? -1 : 3;
    }
}

// Takes how far the list is pulled past each bound; a negative distance means not past it. The
// larger threshold is tested first: with thresholds of 40 and 80, a pull of 50 indicates and one
// of 90 refreshes.
void CUIMenu::pullTexts(float below, float above) {
    if (below > 0) {
        if (below >= m_freshThreshold)
            OnDownDragFresh();
        else if (below >= m_dragThreshold)
            OnDownDragIndicating();
    } else if (above > 0) {
        if (above >= m_freshThreshold)
            OnUpDragFresh();
        else if (above >= m_dragThreshold)
            OnUpDragIndicating();
    }
}

bool CUIMenu::OnMoveMenu(const eng::Point& point, const eng::Point& previous) {
    const float x = position().x, y = position().y;
    switch (m_gesture) {
        case 3: {
            float dy = point.y - previous.y;
            if (std::fabs(dy) > kEpsilon) {
                m_moveDir = dy > 0 ? 1.0f : -1.0f;
                // Taken from the raw step, before damping and scaling, so the rubber band does not
                // slow the glide after release.
                InitMoveSpeed(dy);
                ClearDragInfo(true);
            }
            const float bottom = GetMenuBottomPosY(), top = GetMenuTopPosY();
            // Judged by the position before the step, so a list resting exactly on its bottom
            // bound is damped in both directions.
            if (y <= bottom || y > top) dy *= kRubberBand;
            const float ny = y + ConvertInput(dy);
            pullTexts(bottom - ny, ny - top);
            UpdateLoadFlag(x, ny);
            SetMenuPos(x, ny);
            UpdateSideBar();
            return true;
        }
        case 2: {
            // Declining before ClearDragInfo keeps the item, which OnMoveTopNode then moves.
            if (HasFlag(kDraggingItem)) return false;
            ClearDragInfo(true);
            float dx = point.x - previous.x;
            if (std::fabs(dx) > kEpsilon) {
                m_moveDir = dx > 0 ? 1.0f : -1.0f;
                InitMoveSpeed(dx);
            }
            const float right = GetMenuRightPosX(), left = GetMenuLeftPosX();
            // Kept as the lists know it: with the right bound at or above the
            // left one, every step of a rows list is damped.
            if (x <= right || x > left) dx *= kRubberBand;
            const float nx = x + ConvertInput(dx);
            pullTexts(right - nx, nx - left);
            UpdateLoadFlag(nx, y);
            SetMenuPos(nx, y);
            UpdateSideBar();
            return true;
        }
        case 0:
        case 1: {
            const float dx = point.x - previous.x, dy = point.y - previous.y;
            // The largest single step of the touch lets touchEnded recognise a quick flick, even a
            // short one.
            m_maxStepX = std::max(m_maxStepX, std::fabs(dx));
            // The position before the latest step tells touchEnded whether the finger was still
            // heading towards the new page when it let go.
            m_prevMovePos = position();
            setPosition(x + ConvertInput(dx), y);
            // A mostly horizontal step ends an item drag; otherwise the candidate is kept.
            if (std::fabs(dx) > std::fabs(dy)) {
                ClearDragInfo(true);
                return true;
            }
            return false;
        }
        default: return false;
    }
}

bool CUIMenu::OnMoveTopNode(const eng::Point& point, const eng::Point&) {
    CUIInterface* item = GetMyChild(dragItemTag);
    if (!item) return false;
    // Set even when the item is not lifted, so that touchEnded does not start a glide after an
    // item drag.
    SetFlag(kDraggingItem);
    if (HasFlag(kNoLift)) {
        RunScriptfunction(getScriptFunctionOnItemDragMove());
        return true;
    }
    if (!item->isTopEnabled()) item->setEnableTop(true);
    const eng::Point local = convertToNodeSpace(point);
    const eng::Size s = item->contentSize();
    // Offset by half the size: for an item 100 wide and a finger at x 250, the item goes to x 200.
    item->setPosition(local.x - s.width * 0.5f, local.y - s.height * 0.5f);
    return true;
}

// ---- ended and cancelled -------------------------------------------------------------------

void CUIMenu::finishTouch() {
    OnEndDrag();
    ClearDragInfo(true);
    unschedule(kLongTouch);
}

bool CUIMenu::OnRollMoveMenu(const eng::Point& point) {
    if (!HasFlag(kRollMode)) return false;
    const float dy = point.y - lastTouch.y;
    lastTouch = point;
    // Only the distance since the last counted move matters, so a finger that pauses before
    // lifting starts no roll.
    if (std::fabs(dy) >= kDeadZone) StartInertiaRollMove();
    return true;
}

void CUIMenu::touchEnded(eng::Touch& touch) {
    if (!isVisible()) return;
    eng::Ref<eng::Object> keep(this);  // a script may remove the list
    // The next touch must pass the dead zone and choose its gesture afresh.
    m_gestureDecided = false;
    const eng::Point g = touch.location;
    if (OnRollMoveMenu(g)) {
        finishTouch();
        return;
    }
    lastTouch = g;
    if (CUINode* widget = registeredWidget(m_touchedWidgetTag)) {
        // Activation may remove the widget, so a reference is held until the block ends.
        eng::Ref<eng::Object> hold(widget);
        widget->OnUnselected();
        const eng::Point p = parent() ? parent()->convertToNodeSpace(g) : g;
        if (std::fabs(p.x - m_touchStart.x) <= kTapTolerance && std::fabs(p.y - m_touchStart.y) <= kTapTolerance) {
            if (HasFlag(kPressing)) widget->OnActivate();
            // A release this near the starting point does not fling the list, even if the finger
            // wandered and kPressing is gone.
            m_moveSpeed = 0;
        }
    }
    if (m_delayRegistered) {
        unregisterWithDelayTimeManager();
        m_delayRegistered = false;
    }
    m_touchedWidgetTag = -1;
    ClearFlag(kPressing);
    if (HasFlag(kLongTouchEnabled) && HasFlag(kLongTouched)) {
        // The flag must stay set through these two calls: OnLongTouch runs no script without it,
        // and ClearDragInfo uses it to skip the drag-end script and let the item glide home.
        OnLongTouch(false);
        ClearDragInfo(true);
        ClearFlag(kLongTouched);
        unschedule(kLongTouch);
        return;
    }
    auto inertia = [this] {
        // Reads the flag that finishTouch clears through ClearDragInfo, so finishTouch has to come
        // last.
        if (!HasFlag(kDraggingItem)) StartInertiaMove();
    };
    const float x = position().x, y = position().y;
    // Paging gestures never set a speed, so they get past this test to the page-turn branch below.
    if (m_moveSpeed > kEpsilon) {
        inertia();
    } else if (y < GetMenuBottomPosY() || y > GetMenuTopPosY()) {
        // Without speed, the same update serves to spring an overpulled list back.
        inertia();
    } else if (m_gesture != 0 && m_gesture != 1) {
        if (x < GetMenuRightPosX() || x > GetMenuLeftPosX()) inertia();
    } else {
        const float r = m_lastMenuPos.x;
        const float reach = m_turnPageDistance * contentScaleFactor();
        // Dragging left brings in the page on the right, if the list travelled far enough or one
        // step was fast enough. With m_turnPageDistance 50 and a scale of 2, reach is 100: from 0,
        // x -120 turns the page, while x -30 needs a fast step.
        if (m_gesture == 0 && x < m_prevMovePos.x) {
            if (x < r - reach || m_maxStepX >= m_turnPageSpeed) OnRight();
        } else if (m_gesture == 1 && x > m_prevMovePos.x) {
            if (x > r + reach || m_maxStepX >= m_turnPageSpeed) OnLeft();
        }
        // For paging gestures UpdateSelfPos moves just these two list types, so the others recover
        // directly.
        if (listType == UI_LIST_IN_ROWS || listType == UI_LIST_IN_MULTI_COLUMNS)
            inertia();
        else
            RecoverPosY();
    }
    finishTouch();
}

// A cancelled touch activates nothing, turns no page and runs neither the long-touch-end nor the
// drag-end script; a lifted item glides back. The list may still glide or spring into bounds.
void CUIMenu::touchCancelled(eng::Touch&) {
    eng::Ref<eng::Object> keep(this);
    ClearFlag(kLongTouched | kPressing);
    m_gestureDecided = false;
    if (CUINode* widget = registeredWidget(m_touchedWidgetTag)) widget->OnUnselected();
    m_touchedWidgetTag = -1;
    if (m_delayRegistered) {
        unregisterWithDelayTimeManager();
        m_delayRegistered = false;
    }
    if (m_moveSpeed > kEpsilon || outOfBounds()) StartInertiaMove();
    OnEndDrag();
    ClearDragInfo(false);
    unschedule(kLongTouch);
}

void CUIMenu::onExit() {
    StopInertiaMove();
    StopInertiaRollMove();
    unschedule(kLongTouch);
    m_delayRegistered = false;
    eng::ItemMenu::onExit();
}

// ---- texts ---------------------------------------------------------------------------------

void CUIMenu::OnLongTouch(bool begin) {
    if (!HasFlag(kLongTouched)) return;
    RunScriptfunction(begin ? getScriptFunctionLongTouchBegin() : getScriptFunctionLongTouchEnd());
}

// Unscheduling itself makes this fire once per touch. The flag is set before OnLongTouch, which
// checks it, and clearing kPressing keeps the release from being a tap.
void CUIMenu::UpdateLongTouch(float) {
    ClearFlag(kPressing);
    SetFlag(kLongTouched);
    unschedule(kLongTouch);
    OnLongTouch(true);
}

// Runs for every accepted touch, taps included, unlike OnDragBegin, which concerns an item. The
// cleared flags let each pull script run once more.
void CUIMenu::OnBeginDrag() {
    m_downIndicated = m_downFreshed = m_upIndicated = m_upFreshed = false;
    RunScriptfunction(getScriptFunctionOnBeginDrag());
}

void CUIMenu::OnEndDrag() {
    m_downIndicated = m_downFreshed = m_upIndicated = m_upFreshed = false;
    RunScriptfunction(getScriptFunctionOnEndDrag());
}

void CUIMenu::OnDragBegin() {
    if (dragItemTag != -1 && HasFlag(kDragEnabled)) RunScriptfunction(getScriptFunctionOnDragBegin());
}

void CUIMenu::OnDownDragIndicating() {
    if (m_downIndicated) return;
    m_downIndicated = true;
    RunScriptfunction(getScriptFunctionOnDownDragIndicating());
}

void CUIMenu::OnDownDragFresh() {
    if (m_downFreshed) return;
    // Marking the indication as done too keeps it from running late when the finger eases back
    // below the refresh threshold.
    m_downFreshed = m_downIndicated = true;
    RunScriptfunction(getScriptFunctionOnDownDragFresh());
}

void CUIMenu::OnUpDragIndicating() {
    if (m_upIndicated) return;
    m_upIndicated = true;
    RunScriptfunction(getScriptFunctionOnUpDragIndicating());
}

void CUIMenu::OnUpDragFresh() {
    if (m_upFreshed) return;
    m_upFreshed = m_upIndicated = true;
    RunScriptfunction(getScriptFunctionOnUpDragFresh());
}

// ---- paging --------------------------------------------------------------------------------

void CUIMenu::OnLeft() {
    if (listType == UI_LIST_IN_MULTI_COLUMNS) {
        // When the column can't be shown, neither the removal nor the script happens.
        if (!ShowListAtColumn(m_columnOnShow - 1, false)) return;
        RemoveColumnByIndex(m_columnOnShow + 2);
    }
    RunScriptfunction(getScriptFunctionOnLeft());
    if (listType == UI_LIST_IN_COLUMNS || listType == UI_LIST_IN_MATRIX) RecoverPosX();
}

void CUIMenu::OnRight() {
    if (listType == UI_LIST_IN_MULTI_COLUMNS) {
        if (!ShowListAtColumn(m_columnOnShow + 1, false)) return;
        RemoveColumnByIndex(m_columnOnShow - 2);
    }
    RunScriptfunction(getScriptFunctionOnRight());
    if (listType == UI_LIST_IN_COLUMNS || listType == UI_LIST_IN_MATRIX) RecoverPosX();
}

// ---- item dragging -------------------------------------------------------------------------

void CUIMenu::AddTopDraw(CUIInterface* item) {
    // Leaves at most one item lifted. It also resets dragItemTag, so the tag has to be set
    // afterwards.
    ClearTopDraw();
    item->stopAllActions();
    item->setEnableTop(true);
    m_topDrawItems.add(item);
    dragItemTag = item->tag();
    m_liftHomePos = item->position();
}

void CUIMenu::ClearTopDraw() {
    // The copy lets the member be emptied first while the items are still put back from the local
    // list.
    const eng::RefVec<eng::Node> lifted = m_topDrawItems;
    m_topDrawItems.clear();
    for (const auto& item : lifted) {
        item->setEnableTop(false);
        item->stopAllActions();
        // Home is the slot GetChildPos gives now, not the place where the drag started.
        item->setPosition(GetChildPos(item->tag()));
    }
    dragItemTag = -1;
}

// Does nothing without a drag item, so scrolling can call it on every step. The script runs before
// the item is put back and can still see where it was dropped.
void CUIMenu::ClearDragInfo(bool run) {
    if (dragItemTag == -1) return;
    if (run && !HasFlag(kLongTouched)) {
        RunScriptfunction(getScriptFunctionOnDragEnd());
        DoDragEndAnimation(true);
    } else {
        DoDragEndAnimation(false);
    }
    ClearFlag(kDraggingItem);
}

void CUIMenu::DoDragEndAnimation(bool immediate) {
    CUIInterface* item = GetMyChild(dragItemTag);
    if (!item) return;
    if (immediate) {
        ClearTopDraw();
        return;
    }
    // Stops an earlier glide, so a repeated call restarts the return instead of running two at
    // once. dragItemTag stays set until the glide ends in ClearTopDraw.
    item->stopAllActions();
    item->runAction(
        eng::SequenceAction::create({eng::MoveToAction::create(kReturnTime, GetChildPos(item->tag())),
                                     eng::CallAction::create([this](eng::Node* n) { stoppedAnimatedBack(n); })}));
}

void CUIMenu::stoppedAnimatedBack(eng::Node*) { ClearTopDraw(); }

// ---- inertia -------------------------------------------------------------------------------

void CUIMenu::StartInertiaMove() {
    m_inertia = true;
    schedule(kInertia, [this](float dt) { UpdateSelfPos(dt); });
}

void CUIMenu::StopInertiaMove() {
    if (!m_inertia) return;
    m_inertia = false;
    unschedule(kInertia);
}

void CUIMenu::StartInertiaRollMove() {
    m_rollInertia = true;
    schedule(
        kRollInertia, [this](float dt) { UpdateSelfRollPos(dt); }, kReturnTime);
}

void CUIMenu::StopInertiaRollMove() {
    if (!m_rollInertia) return;
    m_rollInertia = false;
    unschedule(kRollInertia);
}

// Each tick is one roll step for the script. With speed 10, dt 0.1 and a deceleration of 50, two
// ticks run it and the third stops.
void CUIMenu::UpdateSelfRollPos(float dt) {
    if (m_moveSpeed <= 0) {
        StopInertiaRollMove();
        return;
    }
    RunScriptfunction(m_moveDir > 0 ? getScriptFunctionOnRollUp() : getScriptFunctionOnRollDown());
    m_moveSpeed -= dt * s_fListMoveDecelerate;
}

// One tick of the glide, on the axis that m_gesture still holds from the finished touch. Outside
// the bounds the list springs back; inside them it slows down.
void CUIMenu::UpdateSelfPos(float dt) {
    eng::Ref<eng::Object> keep(this);
    const bool vertical = m_gesture == 3;
    const bool horizontal = m_gesture == 2 || ((m_gesture == 0 || m_gesture == 1) &&
                                               (listType == UI_LIST_IN_ROWS || listType == UI_LIST_IN_MULTI_COLUMNS));
    if (!vertical && !horizontal) return;
    // On x the right bound is the highest and the left the lowest.
    const float v = vertical ? position().y : position().x;
    const float low = vertical ? GetMenuBottomPosY() : GetMenuLeftPosX();
    const float high = vertical ? GetMenuTopPosY() : GetMenuRightPosX();
    bool spring = false;
    if (v < low) {
        spring = true;
        // Replaces any speed left from the fling, so the way back runs at a steady pace.
        m_moveSpeed = dt * kSpringSpeed;
        m_moveDir = 1;
    } else if (v > high) {
        spring = true;
        m_moveSpeed = dt * kSpringSpeed;
        m_moveDir = -1;
    } else if (m_moveSpeed <= 0) {
        StopInertiaMove();
        RunScriptfunction(getScriptFunctionOnMoveEnd());
        return;
    } else {
        m_moveSpeed -= dt * s_fListMoveDecelerate;
    }
    float nv = v + m_moveDir * T(m_moveSpeed);
    bool stop = false;
    if (spring) {
        // Landing exactly on the bound ends the spring. With low at -100, v at -130 and steps of
        // 20, the list goes to -110, then -90 is clamped to -100.
        if (m_moveDir > 0 && nv >= low) {
            nv = low;
            stop = true;
        } else if (m_moveDir < 0 && nv <= high) {
            nv = high;
            stop = true;
        }
    } else if (nv <= low) {
        nv = low;
        stop = true;
    } else if (nv >= high) {
        nv = high;
        stop = true;
    }
    const float x = vertical ? position().x : nv, y = vertical ? nv : position().y;
    UpdateLoadFlag(x, y);
    SetMenuPos(x, y);
    if (stop) {
        // Stopped before the script runs, so a glide the script starts is not cancelled here.
        StopInertiaMove();
        RunScriptfunction(getScriptFunctionOnMoveEnd());
    }
    UpdateSideBar();
    needTravel();
}
