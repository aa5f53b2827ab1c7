/*
 * Gives every widget its common behaviour: set-up from a layout record, child lists kept by tag,
 * geometry, hit tests, touch state, clipping and export back into records. m_layoutRect is the
 * source for geometry: the engine position and size follow it, and the relative rectangle is
 * derived from it and the parent's size. Changes of visibility, enabling or forbidding end in
 * UpdateTouch, which calls the virtual register methods; CUICustom overrides these to reach the
 * shared touch hooks and runs Lua handlers. A deferred update waits for visit, which applies it
 * before drawing. Walks through m_owner need the widget to be registered with a window first.
 */
#include "ui/widgets/ui_node.h"
#include "ui/widgets/ui_effect.h"
#include "ui/widgets/ui_list.h"
#include "ui/widgets/ui_shader_widgets.h"
#include "ui/widgets/ui_button.h"
#include "ui/widgets/ui_note_pads.h"
#include "ui/widgets/ui_skeleton.h"
#include "ui/widgets/ui_slider_bar.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/ui_texture.h"

#include <cmath>

#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_context.h"
#include "engine/scene/sprite.h"
#include "engine/script/lua_runtime.h"
#include "ui/interface/ui_interface.h"
#include "ui/interface/ui_interface_manager.h"
#include "ui/layout/ui_data_cache.h"

namespace {

float contentScale() {
    // Without a current renderer the scale falls back to 1, so conversions still give usable
    // numbers.
    eng::Renderer* r = eng::Renderer::current();
    return r ? r->contentScaleFactor() : 1.0f;
}

}  // namespace

// One set of hooks serves the whole process, built at the first call; whoever routes touches fills
// it in through the returned reference.
CUINode::TouchHooks& CUINode::touchHooks() {
    static TouchHooks hooks;
    return hooks;
}

CUINode::CUINode() = default;
CUINode::~CUINode() = default;

// ---- set-up ----------------------------------------------------------------------

void CUINode::InitData(CUIBaseData* record) {
    if (!record) return;
    // The record is kept, not just read here, because InitNode overrides take their own fields
    // from it later.
    m_layoutData = eng::Ref<CUIBaseData>(record);
    setVisible(record->visible);
    m_enabled = record->enable;
    m_anchorType = record->anchorType;
    m_dockType = record->dockType;
    m_name = record->name;
    m_layoutRect = record->rect;
    m_priorityOffset = record->orderInFile;
    // The anchor goes before the position: SetAnchorPointByType shifts the position to make up for
    // the new anchor, and the record's origin must overwrite that shift.
    SetAnchorPointByType(m_anchorType);
    setPosition(m_layoutRect.origin);
    setContentSize(m_layoutRect.size);
    // A parent's inner node sits at z -10000, so a widget at -10000 or lower could end up behind
    // it. The first value without a warning is -9999; a lower one is logged but still applied.
    if (record->zOrder < -9999)
        eng::logLine(
            "Warning: the z-order of CUINode %s in UI %s is too small: %d. Please set a value greater than %d. "
            "Otherwise, it may be masked and cannot be seen.",
            m_name.c_str(), m_owner ? m_owner->GetName().c_str() : "", record->zOrder, -10000);
    // With no parent yet the z is only stored, and AddUINodeChild passes it on later. Under a
    // parent the change must go through reorderChild, so that the parent learns of the new order.
    if (!parent())
        m_z = record->zOrder;
    else if (record->zOrder != zOrder())
        parent()->reorderChild(this, record->zOrder);
}

void CUINode::InitNode(bool createNow) {
    // Overrides call this last, after applying their record, because the UpdateUISize at its end
    // hands the final size to whatever they created. With createNow false the widget counts as
    // having its resources freed.
    m_nodeInited = true;
    m_viewCut = false;
    if (!createNow) m_resFreed = true;
    UpdateUISize();
}

void CUINode::SetUINode(eng::Node* node) {
    if (!node) return;
    // The fixed tag allows one inner node at a time, so the old one goes first. The inner node is
    // not entered in m_childTags, and the hit tests and export therefore pass it by.
    if (eng::Node* old = childByTag(kInnerNodeTag)) removeChild(old, true);
    addChild(node, kInnerNodeZ, kInnerNodeTag);
}

void CUINode::SetUIInterface(CUIInterface* window) {
    UnregisterUIInterface();
    if (window) RegisterUIInterface(window);
}

void CUINode::RegisterUIInterface(CUIInterface* window) {
    // This overwrites the owner without telling a former window; SetUIInterface is the way to move
    // between windows.
    m_owner = window;
    if (window) window->RegisterUINode(this);
}

void CUINode::UnregisterUIInterface() {
    // The owner is cleared before the window is told, so a call back into this method finds no
    // owner and stops instead of recursing.
    CUIInterface* old = m_owner;
    m_owner = nullptr;
    if (old) old->UnregisterUINode(this);
}

// ---- tree --------------------------------------------------------------------------

void CUINode::AddUINodeChild(CUINode* node) {
    if (!node) return;
    // The tag is copied into the list at this moment, so the node needs its final tag before it is
    // added. Its parent tag is not set here.
    addChild(node, node->zOrder());
    m_childTags.push_back(node->tag());
}

void CUINode::RemoveUINodeChild(int tag) {
    if (eng::Node* child = childByTag(tag)) removeChild(child, true);
    for (auto it = m_childTags.begin(); it != m_childTags.end(); ++it)
        if (*it == tag) {
            // Erasing invalidates the iterator, hence the break; a tag listed twice loses just its
            // first entry. The entry goes even when no engine child had that tag.
            m_childTags.erase(it);
            break;
        }
}

void CUINode::DetachAllUINodeChild() {
    for (int tag : m_childTags)
        if (eng::Node* child = childByTag(tag)) removeChild(child, false);
    // The list is emptied only after the loop, which is still walking it.
    m_childTags.clear();
}

CUINode* CUINode::GetUINodeChildByTag(int tag) const {
    // The list is checked first, so an engine child that was not added as a widget, such as the
    // inner node, is not returned.
    for (int t : m_childTags)
        if (t == tag) return dynamic_cast<CUINode*>(childByTag(tag));
    return nullptr;
}

CUINode* CUINode::GetUINodeChildByIndex(std::size_t index) const {
    // The index counts in the order of adding, not in z order.
    if (index >= m_childTags.size()) return nullptr;
    return dynamic_cast<CUINode*>(childByTag(m_childTags[index]));
}

// ---- geometry ---------------------------------------------------------------------

void CUINode::SetAbsolutePos(const eng::Point& p) {
    m_layoutRect.origin = p;
    setPosition(p);
    UpdateRelativePos();
}

void CUINode::SetDockType(int type) {
    m_dockType = type;
    UpdateRelativePos();
}

void CUINode::SetAnchorPointByType(int type) {
    const eng::Point a = type == UI_ANCHOR_CENTER ? eng::Point(0.5f, 0.5f) : eng::Point(0, 0);
    const eng::Point old = anchorPoint();
    // The base size is asked for by name because the override returns the layout size. For a 100
    // by 40 node going from corner to centre, the anchor difference of 0.5 moves the position by
    // 50 and 20.
    const eng::Size s = eng::Node::contentSize();
    // The node stays where it is on screen.
    setPosition(position().x + (a.x - old.x) * s.width, position().y + (a.y - old.y) * s.height);
    setAnchorPoint(a);
}

void CUINode::SetAnchorType(int type, bool recursive) {
    m_anchorType = type;
    SetAnchorPointByType(type);
    // Changing the anchor has moved the engine position, so the layout origin is read back from
    // it.
    m_layoutRect.origin = position();
    if (!recursive || !m_owner) return;
    // Children are looked up through the window by tag, which is why a widget without a window
    // changes only itself.
    for (int tag : m_childTags)
        if (CUINode* child = m_owner->GetUINodeByTag(tag)) child->SetAnchorType(type, true);
}

void CUINode::SetAbsoluteSize(const eng::Size& s) {
    m_layoutRect.size = s;
    setContentSize(s);
    UpdateRelativeSize();
    UpdateUISize();
}

eng::Size CUINode::GetParentUISize() const {
    // Without a window the size is zero, and the relative values computed from it become zero too.
    if (!m_owner) return eng::Size();
    // Tag -1 marks a top-level widget, measured against the window's design size; a parent tag the
    // window does not know falls back to the same size.
    if (m_parentTag != -1)
        if (CUINode* p = m_owner->GetUINodeByTag(m_parentTag)) return p->GetLayoutRect().size;
    return m_owner->GetDesignSize();
}

void CUINode::TransformNodeSize(eng::Node* node) const {
    if (!node) return;
    const eng::Size s = node->contentSize();
    // An empty node is left as it is, since the scale divides by its size. Otherwise a 64 by 32
    // node in a 128 by 96 widget gets scales 2 and 3.
    if (s.width == 0 || s.height == 0) return;
    node->setScaleX(m_layoutRect.size.width / s.width);
    node->setScaleY(m_layoutRect.size.height / s.height);
    node->setAnchorPoint(eng::Point(0, 0));
}

void CUINode::UpdateRelativePos() {
    const eng::Size p = GetParentUISize();
    if (p.width == 0 || p.height == 0) {
        m_relativeRect.origin = eng::Point(0, 0);
        return;
    }
    const float fx = m_layoutRect.origin.x / p.width, fy = m_layoutRect.origin.y / p.height;
    // The origin becomes a fraction of the parent, counted from the docked corner. In an 800 by
    // 600 parent, (200, 150) gives 0.25 and 0.25; docked right top that is stored as (0.75, 0.75),
    // left top as (0.25, 0.75).
    switch (m_dockType) {
        case UI_DOCK_LEFT_TOP: m_relativeRect.origin = eng::Point(fx, 1 - fy); break;
        case UI_DOCK_RIGHT_TOP: m_relativeRect.origin = eng::Point(1 - fx, 1 - fy); break;
        case UI_DOCK_RIGHT_BOTTOM: m_relativeRect.origin = eng::Point(1 - fx, fy); break;
        default: m_relativeRect.origin = eng::Point(fx, fy); break;
    }
}

void CUINode::UpdateRelativeSize() {
    const eng::Size p = GetParentUISize();
    if (p.width == 0 || p.height == 0)
        m_relativeRect.size = eng::Size(0, 0);
    else
        m_relativeRect.size = eng::Size(m_layoutRect.size.width / p.width, m_layoutRect.size.height / p.height);
}

void CUINode::updateUI() {
    updateColor();
    updateOpacity();
    // The relative values are recomputed from the absolute rectangle, never the other way round,
    // so an update does not move the widget.
    UpdateRelativePos();
    UpdateRelativeSize();
    UpdateUISize();
}

void CUINode::RequestUpdate() {
    if (m_delayUpdateEnabled)
        m_delayUpdatePending = true;
    else
        updateUI();
}

// ---- hit tests ----------------------------------------------------------------------

int CUINode::RectContainsPoint(const eng::Point& world, bool needResponse) {
    // When a response is wanted, a hidden or disabled widget rules out its whole subtree, not just
    // itself.
    if (needResponse && (!isVisible() || !IsEnable())) return -1;
    // The layout rectangle is in the parent's space, so the point is taken there and not into this
    // node's own space.
    const eng::Point p = parent() ? parent()->convertToNodeSpace(world) : world;
    eng::Rect r = m_layoutRect;
    // For a centre anchor the origin is the middle. A 100 by 40 widget at (200, 100) covers x from
    // 150 to 250 and y from 80 to 120.
    if (m_anchorType == UI_ANCHOR_CENTER) {
        r.origin.x -= r.size.width / 2;
        r.origin.y -= r.size.height / 2;
    }
    // A miss here ends the search, so a child reaching outside its parent's rectangle cannot be
    // hit there.
    if (!r.containsPoint(p)) return -1;
    int candidate = tag();
    // A container that does not respond is no answer itself, but its children are still tried
    // below.
    if (needResponse && !(IsRespond() && IsEnable())) candidate = -1;
    // The last added child is asked first, and the first hit wins over this widget's own tag. The
    // order is that of the list, whatever the z orders are.
    for (auto it = m_childTags.rbegin(); it != m_childTags.rend(); ++it) {
        CUINode* child = dynamic_cast<CUINode*>(childByTag(*it));
        if (!child) continue;
        const int hit = child->RectContainsPoint(world, needResponse);
        if (hit != -1) return hit;
    }
    return candidate;
}

bool CUINode::CheckContainsTouchPoint(const eng::Point& glLocation) const {
    const eng::Size nodeSize = eng::Node::contentSize();
    eng::Point p = convertToNodeSpace(glLocation);
    // Subtracting the anchor offset makes the point relative to the anchor. With a centred 100 by
    // 40 node, the corner (100, 40) becomes (50, 20), the edge of the box built around zero below.
    p = eng::Point(p.x - anchorPoint().x * nodeSize.width, p.y - anchorPoint().y * nodeSize.height);
    const eng::Size s = m_layoutRect.size;
    const eng::Rect r = m_anchorType == UI_ANCHOR_CENTER ? eng::Rect(-s.width / 2, -s.height / 2, s.width, s.height)
                                                         : eng::Rect(0, 0, s.width, s.height);
    return r.containsPoint(p);
}

bool CUINode::CheckContainsByWorldPos(const eng::Point& world) const {
    return eng::Rect(0, 0, m_layoutRect.size.width, m_layoutRect.size.height).containsPoint(convertToNodeSpace(world));
}

// ---- touch ----------------------------------------------------------------------------

bool CUINode::IsCanTounch() const { return !m_forbidTouch && isVisible() && isRunning() && IsEnable(); }

bool CUINode::RegisterTouch() {
    if (m_touchRegistered) return false;
    m_touchRegistered = true;
    return true;
}

bool CUINode::UnregisterTouch() {
    if (!m_touchRegistered) return false;
    m_touchRegistered = false;
    return true;
}

void CUINode::UpdateTouch() {
    // A node that is not running cannot take touches, so nothing registers before it enters the
    // scene. Repeated calls do no harm, because the register methods act only on a change of
    // state.
    if (IsCanTounch())
        RegisterTouch();
    else
        UnregisterTouch();
}

void CUINode::SetForbidTouch(bool forbid) {
    if (forbid == m_forbidTouch) return;
    m_forbidTouch = forbid;
    UpdateTouch();
}

void CUINode::setVisible(bool visible) {
    // The base must store the flag first, since UpdateTouch reads it back through isVisible.
    eng::Node::setVisible(visible);
    UpdateTouch();
}

void CUINode::Enable() {
    m_enabled = true;
    UpdateTouch();
}

void CUINode::Disable() {
    m_enabled = false;
    UpdateTouch();
}

void CUINode::SetPriority(int priority) {
    m_touchPriority = priority;
    UpdatePriority();
}

int CUINode::GetUIExclusiveLevel() const { return m_owner ? m_owner->GetExclusiveLevel() : 0; }

// ---- registry -------------------------------------------------------------------------

void CUINode::onEnter() {
    eng::Node::onEnter();
    CUIInterfaceManager::sharedManager()->RegisterUINode(this);
}

void CUINode::onExit() {
    eng::Node::onExit();
    // The manager may be gone already at teardown; it is never re-made here.
    // A widget refused for a duplicate tag leaves the registered one alone.
    CUIInterfaceManager* m = CUIInterfaceManager::existing();
    if (m && m->GetRegisterUINodeByTag(tag()) == this) m->UnregisterUINode(tag());
}

// ---- colour ------------------------------------------------------------------------------

void CUINode::setOpacity(std::uint8_t value) {
    m_opacity = value;
    updateOpacity();
    if (!m_owner) return;
    // Children get the same value, not one multiplied by their parent's, so this overwrites an
    // opacity set on a child earlier. setColor does not pass its colour down.
    for (int tag : m_childTags)
        if (CUINode* child = m_owner->GetUINodeByTag(tag)) child->setOpacity(value);
}

void CUINode::setColor(const eng::Color3B& c) {
    m_color = c;
    updateColor();
}

// ---- clipping ---------------------------------------------------------------------------

void CUINode::SetViewCut(bool on) {
    m_viewCut = on;
    // Forgetting the rectangle means that clipping switched on again uses the widget's own box
    // until a new one is set.
    if (!on) m_viewCutRect = eng::Rect();
}

void CUINode::SetViewCutRect(int x, int y, int w, int h) {
    m_viewCutRect =
        eng::Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
}

// Each component is truncated, scaled to pixels and truncated again; the
// box is intersected with any enclosing clip, which stays in force after.
void CUINode::beforeDraw() {
    // The flag records whether this draw pushed a scissor, so afterDraw pops exactly that, even if
    // clipping is switched in between.
    m_scissorPushed = false;
    if (!m_viewCut) return;
    eng::Renderer* r = eng::Renderer::current();
    if (!r) return;
    eng::Rect box = m_viewCutRect;
    // A zero width or height stands for no explicit rectangle, and the node's own box in world
    // coordinates is used.
    if (box.size.width == 0 || box.size.height == 0) {
        const eng::Size s = eng::Node::contentSize();
        box = nodeToWorldTransform().apply(eng::Rect(0, 0, s.width, s.height));
    }
    const float k = contentScale();
    // At scale 1.5 a value of 11.9 becomes 11, then 16.5, then 16.
    auto px = [k](float v) { return static_cast<int>(static_cast<float>(static_cast<int>(v)) * k); };
    r->pushScissor(px(box.origin.x), px(box.origin.y), px(box.size.width), px(box.size.height));
    m_scissorPushed = true;
}

void CUINode::afterDraw() {
    if (!m_scissorPushed) return;
    m_scissorPushed = false;
    if (eng::Renderer* r = eng::Renderer::current()) r->popScissor();
}

void CUINode::visit() {
    // A hidden widget returns before the pending check, so its update stays marked until it is
    // shown.
    if (!isVisible()) return;
    if (m_delayUpdatePending) {
        // The mark is cleared before updating, so a request made during updateUI lasts until the
        // next visit.
        m_delayUpdatePending = false;
        updateUI();
    }
    beforeDraw();
    eng::Node::visit();
    afterDraw();
}

// ---- script coordinates -----------------------------------------------------------------

float CUINode::ConvertToWorldScale() const {
    float s = scale();
    for (const eng::Node* p = parent(); p; p = p->parent()) s *= p->scale();
    return s;
}

// Only a desktop or phone build runs here, so the tablet rule never applies.
eng::Point CUINode::GetDeviceConvertPos(float x, float y) const {
    const float k = contentScale();
    // At a scale of exactly 2 the point is doubled and the node scales are ignored. Otherwise it
    // is divided by the product of scales up the tree, which must not be zero: (100, 50) under 0.5
    // gives (200, 100).
    if (k == 2.0f) return eng::Point(2 * x, 2 * y);
    const float s = ConvertToWorldScale();
    return eng::Point(x / s, y / s);
}

const char* CUINode::GetTypeName() const { return m_layoutData ? m_layoutData->GetTypeName() : ""; }

// ---- export --------------------------------------------------------------------------------

void CUINode::CopyNodeData(CUIBaseData* record) {
    if (!record) return;
    record->name = m_name;
    record->anchorType = m_anchorType;
    record->dockType = m_dockType;
    record->visible = isVisible();
    record->enable = IsEnable();
    record->rect = m_layoutRect;
    // Tags are appended, so a record that already holds child tags keeps them in front.
    record->childTags.insert(record->childTags.end(), m_childTags.begin(), m_childTags.end());
    record->zOrder = zOrder();
}

void CUINode::ExportUINodeData(CUIInterfaceData* layout) {
    if (!layout) return;
    CUIBaseData* record = CUIDataCache::CreateUIDataByType(GetType());
    // A type without a record ends this branch, and its children are not exported either.
    if (!record) return;
    record->tag = tag();
    CopyNodeData(record);
    // The parent's record goes in before those of its children, which follow depth first.
    layout->AddUIData(record, m_parentTag);
    if (!m_owner) return;
    for (int t : m_childTags)
        if (CUINode* child = m_owner->GetUINodeByTag(t)) child->ExportUINodeData(layout);
}

// ---- CUICustom ---------------------------------------------------------------------------------

CUICustom* CUICustom::create() {
    // The caller does not own the result: it has to be added to a tree or retained to outlive the
    // pool.
    auto* c = new CUICustom();
    c->autorelease();
    return c;
}

// A widget freed while still registered (never left the scene) takes its
// handler with it.
CUICustom::~CUICustom() {
    if (m_touchRegistered && touchHooks().remove) touchHooks().remove(this);
}

void CUICustom::SetScriptFunction(const std::string& name, const std::string& source) {
    // The names are matched exactly, including the spelling "TonchMove"; others are ignored.
    // Setting a handler does not register the widget, which waits for the next UpdateTouch.
    if (name == "TouchBegin")
        m_handlers[0] = source;
    else if (name == "TonchMove")
        m_handlers[1] = source;
    else if (name == "TouchEnd")
        m_handlers[2] = source;
}

bool CUICustom::RegisterTouch() {
    // With no handler at all the state stays unregistered, so a later attempt can still succeed.
    if (m_handlers[0].empty() && m_handlers[1].empty() && m_handlers[2].empty()) return false;
    // The base refuses a second registration, which keeps the hook from adding the same widget
    // twice.
    if (!CUINode::RegisterTouch()) return false;
    if (touchHooks().add) touchHooks().add(this, m_touchPriority, true);
    return true;
}

bool CUICustom::UnregisterTouch() {
    if (!CUINode::UnregisterTouch()) return false;
    if (touchHooks().remove) touchHooks().remove(this);
    return true;
}

void CUICustom::UpdatePriority() {
    if (!m_touchRegistered) return;
    // The priority is handed over only when the handler is added, so it has to be removed and
    // added again.
    UnregisterTouch();
    RegisterTouch();
}

void CUICustom::onEnter() {
    CUINode::onEnter();
    // This follows the base call because the node has to be running before it can register.
    UpdateTouch();
}

void CUICustom::onExit() {
    CUINode::onExit();
    // Here the base call has stopped the node, so the same check now unregisters it.
    UpdateTouch();
}

void CUICustom::run(const std::string& source) {
    if (source.empty()) return;
    if (eng::LuaRuntime* lua = eng::ScriptEngineSlot::current()) lua->runString(source.c_str());
}

bool CUICustom::ccTouchBegan(const eng::Point& glLocation) {
    if (!IsEnable() || !CheckContainsTouchPoint(glLocation)) return false;
    // The location is stored before the script runs, so a script can ask for it. The touch is
    // claimed even when the begin handler is empty.
    m_lastTouch = glLocation;
    run(m_handlers[0]);
    return true;
}

void CUICustom::ccTouchMoved(const eng::Point& glLocation) {
    m_lastTouch = glLocation;
    run(m_handlers[1]);
}

void CUICustom::ccTouchEnded(const eng::Point& glLocation) {
    m_lastTouch = glLocation;
    run(m_handlers[2]);
}

void CUICustom::ccTouchCancelled(const eng::Point& glLocation) {
    m_lastTouch = glLocation;
    // A cancelled touch runs the end handler, so a script that started something on begin can
    // finish it the same way.
    run(m_handlers[2]);
}

// ---- the kinds ---------------------------------------------------------------------------------

CUINode* CreateUINodeOfType(int type) {
    switch (type) {
        case UI_NODE_CUSTOM: return CUICustom::create();
        case UI_NODE_TEXTURE: return CUITexture::create();
        case UI_NODE_SPRITE_BUTTON: return CUISpriteButton::create();
        case UI_NODE_TEXT: return CUIText::create();
        case UI_NODE_LIST: return CUIList::create();
        case UI_NODE_SKELETON: return CUISkeleton::create();
        case UI_NODE_EFFECT: return CUIEffect::create();
        case UI_NODE_ACTION_BTN: return CUIActionBtn::create();
        case UI_NODE_NOTE_PAD: return CUINotePad::create();
        case UI_NODE_FLOAT_PAD: return CUIFloatPad::create();
        case UI_NODE_SLIDER_BAR: return CUISliderBar::create();
        case UI_NODE_MAP_LAYER: return CUIMapLayer::create();
        case UI_NODE_UV_ANIMATION: return CUIUVAnimation::create();
        case UI_NODE_HEAT_DISTURB_SPRITE: return CUIHeatDisturbSprite::create();
        case UI_NODE_SCENE_DISTURB_SPRITE: return CUISceneDisturbSprite::create();
        case UI_NODE_FLOW_BALL: return CUIFlowBall::create();
        case UI_NODE_SPINE: return CUISpine::create();
        case UI_NODE_BMFONT: return CUIText_BMFont::create();
        // An unknown kind gives null, which the caller must check. No tag, window or record is set
        // on the widget here.
        default: return nullptr;
    }
}
