/*
 * Builds the layout's push button and draggable image on top of engine nodes. InitNode takes image
 * names from the layout record to one loader per class, which finds the sprite frame and fits the
 * sprite to the widget. The push button can work deferred: setters then only record names and mark
 * the widget, and updateUI later builds the item and menu, loads the images and hands over the
 * scripts. FreeRes drops images but keeps their names, from which ReCreateRes loads them again.
 * The draggable image follows its own touches, from began through moved to ended or cancelled.
 */
#include "ui/widgets/ui_button.h"

#include <cmath>
#include <cstdlib>

#include "engine/data/file_access.h"
#include "engine/render/frame_store.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_context.h"
#include "engine/script/lua_runtime.h"
#include "platform/device/device.h"
#include "ui/interface/ui_interface.h"

namespace uiimage {

std::string bareName(const std::string& name) {
    // Both slash kinds count, so "ui\common/ok.png" gives "ok.png". A name without a slash is
    // returned whole, and one ending in a slash gives an empty string.
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

eng::SpriteFrame* frameFor(const std::string& name) {
    if (name.empty() || !eng::FileAccess::isContainedPath(name)) return nullptr;
    eng::Renderer* r = eng::Renderer::current();
    return r ? r->frames().frameByFile(name) : nullptr;
}

}  // namespace uiimage

namespace {

float contentScale() {
    eng::Renderer* r = eng::Renderer::current();
    return r ? r->contentScaleFactor() : 1.0f;
}

void runSource(const std::string& source) {
    if (source.empty()) return;
    if (eng::LuaRuntime* lua = eng::ScriptEngineSlot::current()) lua->runString(source.c_str());
}

}  // namespace

// ---- CUISpriteButton ---------------------------------------------------------------

CUISpriteButton* CUISpriteButton::create() {
    auto* b = new CUISpriteButton();
    b->autorelease();
    return b;
}

CUISpriteButton::~CUISpriteButton() = default;

eng::ItemMenu* CUISpriteButton::GetMenu() const {
    // The menu isn't stored: it is whatever menu the item sits in. That makes null the answer
    // before _CreateNode has run or when the item has no menu as its parent, and callers test for
    // it.
    return m_menuItem ? dynamic_cast<eng::ItemMenu*>(m_menuItem->parent()) : nullptr;
}

void CUISpriteButton::_CreateNode() {
    // updateUI calls this on each run, so a second call must leave the existing item and menu
    // alone.
    if (m_menuItem) return;
    eng::ImageItem* item = eng::ImageItem::create(nullptr, nullptr, nullptr, nullptr);
    item->setAnchorPoint(eng::Point(0, 0));
    item->setPosition(0, 0);
    item->setContentSize(m_layoutRect.size);
    m_menuItem = item;
    eng::ItemMenu* menu = eng::ItemMenu::create();
    menu->setAnchorPoint(eng::Point(0, 0));
    menu->setPosition(0, 0);
    // UpdatePriority can't reach a menu that doesn't exist yet, so a priority set earlier is
    // applied here.
    menu->setHandlerPriority(m_touchPriority);
    menu->addChild(item);
    SetUINode(menu);
}

void CUISpriteButton::CreateNode() {
    if (getDelayUpdateEnabled())
        markPendingUpdate();
    else
        _CreateNode();
}

std::string& CUISpriteButton::nameOf(Slot slot) {
    return slot == NORMAL ? m_normalImageName : slot == SELECTED ? m_selectImageName : m_disableImageName;
}

eng::Node* CUISpriteButton::imageOf(Slot slot) const {
    if (!m_menuItem) return nullptr;
    return slot == NORMAL     ? m_menuItem->normalImage()
           : slot == SELECTED ? m_menuItem->selectedImage()
                              : m_menuItem->disabledImage();
}

void CUISpriteButton::putImage(Slot slot, eng::Node* image) {
    if (!m_menuItem) return;
    if (slot == NORMAL)
        m_menuItem->setNormalImage(image);
    else if (slot == SELECTED)
        m_menuItem->setSelectedImage(image);
    else
        m_menuItem->setDisabledImage(image);
}

// Takes one of three paths. Delayed: the name is recorded as given, the image dropped and the
// widget marked, whatever load says. Not loading: only a non-empty name is recorded, without its
// folder, and the picture stays. Loading: needs the item, replaces the picture and stores the bare
// name on success or an empty one on failure. For "ui/ok.png" the three paths store "ui/ok.png",
// "ok.png" and, if the file is found, "ok.png".
void CUISpriteButton::setImage(Slot slot, const std::string& name, bool load) {
    std::string& stored = nameOf(slot);
    if (getDelayUpdateEnabled()) {
        stored = name;
        markPendingUpdate();
        putImage(slot, nullptr);
        return;
    }
    if (!load) {
        if (!name.empty()) stored = uiimage::bareName(name);
        return;
    }
    if (!m_menuItem) return;
    // The name alone isn't enough: FreeRes removes the image but keeps the name, and ReCreateRes
    // then asks for that same name and must get a load.
    if (name == stored && imageOf(slot)) return;
    // Taken out before the lookup, so a missing file leaves the slot empty instead of showing the
    // previous picture.
    putImage(slot, nullptr);
    eng::SpriteFrame* frame = uiimage::frameFor(name);
    eng::Sprite* sprite = frame ? eng::Sprite::createWithFrame(frame) : nullptr;
    if (sprite) {
        stored = uiimage::bareName(name);
        // A new sprite knows nothing of the widget's state, so size, flips, colour and opacity are
        // applied before it goes into the slot.
        TransformNodeSize(sprite);
        sprite->setFlipX(m_flipX);
        sprite->setFlipY(m_flipY);
        sprite->setColor(m_color);
        sprite->setOpacity(m_opacity);
        putImage(slot, sprite);
    } else {
        stored.clear();
    }
    if (slot == NORMAL) m_menuItem->setContentSize(m_layoutRect.size);
}

void CUISpriteButton::SetNormalImage(const std::string& name, bool load) { setImage(NORMAL, name, load); }
void CUISpriteButton::SetSelectImage(const std::string& name, bool load) { setImage(SELECTED, name, load); }
void CUISpriteButton::SetDisableImage(const std::string& name, bool load) { setImage(DISABLED, name, load); }

void CUISpriteButton::applyFlips() {
    for (Slot s : {NORMAL, SELECTED, DISABLED})
        if (auto* sprite = dynamic_cast<eng::Sprite*>(imageOf(s))) {
            sprite->setFlipX(m_flipX);
            sprite->setFlipY(m_flipY);
        }
}

void CUISpriteButton::SetFlipX(bool flip) {
    m_flipX = flip;
    applyFlips();
}

void CUISpriteButton::SetFlipY(bool flip) {
    m_flipY = flip;
    applyFlips();
}

eng::Point CUISpriteButton::GetTounchPos() const {
    eng::ItemMenu* menu = GetMenu();
    return menu ? menu->lastTouchPos() : eng::Point(0, 0);
}

// Asks the item, not m_scriptLongPress: a handler recorded before the item exists doesn't count
// until updateUI hands it over.
bool CUISpriteButton::GetLongPressEventSet() const { return m_menuItem && !m_menuItem->longPressText().empty(); }

void CUISpriteButton::OnLongPressed() {
    if (m_menuItem) m_menuItem->longPressed();
}

void CUISpriteButton::OnSelected() {
    if (m_menuItem) m_menuItem->selected();
}

void CUISpriteButton::OnUnselected() {
    if (m_menuItem) m_menuItem->unselected();
}

void CUISpriteButton::OnActivate() {
    if (m_menuItem) m_menuItem->activate();
}

void CUISpriteButton::LastFocus() {
    if (!m_menuItem) return;
    // Unselecting can run a script that removes this widget; the extra reference keeps the item
    // alive for the second call.
    eng::Ref<eng::ImageItem> keep = m_menuItem;
    keep->unselected();
    keep->callUnselectedScriptOnEnd();
}

void CUISpriteButton::InitNode(bool load) {
    // Delayed mode is let in without an item because the image setters can record names then. The
    // type test limits the attribute reads to a record of this button's kind.
    if ((m_menuItem || getDelayUpdateEnabled()) && m_layoutData && m_layoutData->GetType() == UI_NODE_SPRITE_BUTTON) {
        CUIBaseData* r = m_layoutData.get();
        SetNormalImage(UIToUtf8(r->GetString(UIA_NormalImage)), load);
        SetSelectImage(UIToUtf8(r->GetString(UIA_SelelctImage)), load);
        SetDisableImage(UIToUtf8(r->GetString(UIA_DisableImage)), load);
        m_enabled = r->enable;
        if (m_menuItem) m_menuItem->setEnabled(r->enable);
        SetFlipX(r->GetBool(UIA_FlipX));
        SetFlipY(r->GetBool(UIA_FlipY));
        markPendingUpdate();
    }
    // Runs even when the block above was skipped, so handlers have to be set after InitNode, not
    // before.
    m_scriptActivate.clear();
    m_scriptSelect.clear();
    m_scriptUnselect.clear();
    m_scriptUnselect2.clear();
    m_scriptLongPress.clear();
    CUINode::InitNode(load);
}

void CUISpriteButton::ResetNode() {
    InitNode(true);
    if (!m_menuItem) return;
    m_menuItem->setScriptFunction(nullptr);
    m_menuItem->setScriptFunctionOnSelect(nullptr);
    m_menuItem->setScriptFunctionOnUnselect(nullptr);
    m_menuItem->setScriptFunctionOnLongPress(nullptr);
}

void CUISpriteButton::updateUI() {
    // From here on the item exists, which is why the rest uses m_menuItem without a test.
    _CreateNode();
    // With the flag left on, the three image setters would only record the names again and mark
    // the widget pending. It is lowered for them and put back afterwards.
    const bool delayed = getDelayUpdateEnabled();
    // The deferred update loads what the setters only recorded.
    m_delayUpdateEnabled = false;
    const std::string normal = m_normalImageName, select = m_selectImageName, disable = m_disableImageName;
    SetNormalImage(normal, true);
    SetSelectImage(select, true);
    SetDisableImage(disable, true);
    m_delayUpdateEnabled = delayed;
    if (m_enabled) {
        Enable();
        if (m_menuItem->isSelected())
            m_menuItem->selected();
        else
            m_menuItem->unselected();
    } else {
        Disable();
    }
    applyFlips();
    // Handed over after the state calls above: an item created in this run has no handlers yet
    // while selected() or unselected() runs, so those calls can't fire them.
    m_menuItem->setScriptFunction(m_scriptActivate.c_str());
    m_menuItem->setScriptFunctionOnSelect(m_scriptSelect.c_str());
    m_menuItem->setScriptFunctionOnUnselect(m_scriptUnselect.c_str());
    m_menuItem->setScriptFunctionOnUnselect2(m_scriptUnselect2.c_str());
    m_menuItem->setScriptFunctionOnLongPress(m_scriptLongPress.c_str());
    UpdateUIExclusiveFlag();
    CUINode::updateUI();
}

void CUISpriteButton::SetScriptFunction(const std::string& event, const std::string& script) {
    eng::ImageItem* item = m_menuItem.get();
    const char* text = script.c_str();
    // Keeps the text in the widget and forwards it if the item exists; otherwise updateUI sends
    // the kept text later. The member pointer picks the item's setter.
    auto store = [&](std::string& slot, void (eng::ImageItem::*set)(const char*)) {
        slot = script;
        if (item) (item->*set)(text);
    };
    if (event == "Activate")
        store(m_scriptActivate, &eng::ImageItem::setScriptFunction);
    else if (event == "Select")
        store(m_scriptSelect, &eng::ImageItem::setScriptFunctionOnSelect);
    else if (event == "Unselect")
        store(m_scriptUnselect, &eng::ImageItem::setScriptFunctionOnUnselect);
    else if (event == "Unselect2")
        store(m_scriptUnselect2, &eng::ImageItem::setScriptFunctionOnUnselect2);
    else if (event == "LongPress")
        store(m_scriptLongPress, &eng::ImageItem::setScriptFunctionOnLongPress);
    else if (event == "SimPress") {
        // Not kept in the widget, and neither are the touch events below: these four need the node
        // to exist already, as updateUI has nothing to send for them.
        if (item) item->setScriptFunctionOnSimPress(text);
    } else if (eng::ItemMenu* menu = GetMenu()) {
        if (event == "TouchBegin")
            menu->setScriptFun_TouchBegin(text);
        else if (event == "TouchMove")
            menu->setScriptFun_TouchMove(text);
        else if (event == "TouchEnd")
            menu->setScriptFun_TouchEnd(text);
    }
}

void CUISpriteButton::FreeRes() {
    for (Slot s : {NORMAL, SELECTED, DISABLED}) putImage(s, nullptr);
}

void CUISpriteButton::ReCreateRes() {
    for (Slot s : {NORMAL, SELECTED, DISABLED}) {
        const std::string name = nameOf(s);
        if (!name.empty()) setImage(s, name, true);
    }
    applyFlips();
}

void CUISpriteButton::UpdatePriority() {
    if (eng::ItemMenu* menu = GetMenu()) menu->setHandlerPriority(m_touchPriority);
}

void CUISpriteButton::UpdateUIExclusiveFlag() {
    if (eng::ItemMenu* menu = GetMenu()) menu->setExclusiveLevel(GetUIExclusiveLevel());
}

void CUISpriteButton::UpdateUISize() {
    if (!m_menuItem) return;
    m_menuItem->setContentSize(m_layoutRect.size);
    for (Slot s : {NORMAL, SELECTED, DISABLED}) TransformNodeSize(imageOf(s));
}

void CUISpriteButton::updateColor() {
    for (Slot s : {NORMAL, SELECTED, DISABLED})
        if (auto* sprite = dynamic_cast<eng::Sprite*>(imageOf(s))) sprite->setColor(m_color);
}

void CUISpriteButton::updateOpacity() {
    for (Slot s : {NORMAL, SELECTED, DISABLED})
        if (auto* sprite = dynamic_cast<eng::Sprite*>(imageOf(s))) sprite->setOpacity(m_opacity);
}

bool CUISpriteButton::RegisterTouch() {
    if (!CUINode::RegisterTouch()) return false;
    if (eng::ItemMenu* menu = GetMenu()) menu->setTouchEnabled(true);
    return true;
}

bool CUISpriteButton::UnregisterTouch() {
    const bool changed = CUINode::UnregisterTouch();
    // Done even when the base class reports no change, so the menu doesn't go on taking touches.
    // The result speaks for the base class alone.
    if (eng::ItemMenu* menu = GetMenu(); menu && menu->isTouchEnabled()) menu->setTouchEnabled(false);
    return changed;
}

void CUISpriteButton::Enable() {
    if (m_menuItem) m_menuItem->setEnabled(true);
    CUINode::Enable();
}

void CUISpriteButton::Disable() {
    if (m_menuItem) m_menuItem->setEnabled(false);
    CUINode::Disable();
}

// False before the item exists, whatever m_enabled holds.
bool CUISpriteButton::IsEnable() const { return m_menuItem ? m_menuItem->isEnabled() : false; }

void CUISpriteButton::CopyNodeData(CUIBaseData* record) {
    CUINode::CopyNodeData(record);
    if (!record || record->GetType() != UI_NODE_SPRITE_BUTTON) return;
    record->SetString(UIA_NormalImage, m_normalImageName);
    record->SetString(UIA_SelelctImage, m_selectImageName);
    record->SetString(UIA_DisableImage, m_disableImageName);
    record->SetBool(UIA_FlipX, m_flipX);
    record->SetBool(UIA_FlipY, m_flipY);
}

// ---- CUIActionBtn ------------------------------------------------------------------

CUIActionBtn* CUIActionBtn::create() {
    auto* b = new CUIActionBtn();
    b->autorelease();
    return b;
}

void CUIActionBtn::CreateNode() {
    if (m_imageSprite) return;
    m_imageSprite = eng::Sprite::create();
    SetUINode(m_imageSprite.get());
}

void CUIActionBtn::InitNode(bool load) {
    if (m_layoutData && m_layoutData->GetType() == UI_NODE_ACTION_BTN) {
        SetTexture(UIToUtf8(m_layoutData->GetString(UIA_Image)), load);
        UpdateUISize();
    }
    CUINode::InitNode(load);
}

// An empty name clears picture and name. Without load, the name is recorded as given and the
// picture stays. A load that finds no frame leaves both the old picture and the old name, unlike
// the push button, which empties the slot.
void CUIActionBtn::SetTexture(const std::string& name, bool load) {
    if (!m_imageSprite) return;
    if (name.empty()) {
        m_imageSprite->setTexture(nullptr);
        m_imageSprite->setTextureRect(eng::Rect());
        m_imageName.clear();
        return;
    }
    if (!load) {
        m_imageName = name;
        return;
    }
    eng::SpriteFrame* frame = uiimage::frameFor(name);
    if (!frame) return;
    m_imageName = uiimage::bareName(name);
    m_imageSprite->initWithFrame(frame);
    UpdateUISize();
}

void CUIActionBtn::UpdateUISize() { TransformNodeSize(m_imageSprite.get()); }

void CUIActionBtn::SetScriptFunction(const std::string& event, const std::string& script) {
    if (event == "DragBegin")
        m_scriptDragBegin = script;
    else if (event == "DragMove")
        m_scriptDragMove = script;
    else if (event == "DragEnd")
        m_scriptDragEnd = script;
    else if (event == "Activate")
        m_scriptActivate = script;
}

void CUIActionBtn::FreeRes() {
    if (!m_imageSprite) return;
    m_imageSprite->setTexture(nullptr);
    m_imageSprite->setTextureRect(eng::Rect());
}

void CUIActionBtn::ReCreateRes() {
    if (!m_imageName.empty()) SetTexture(m_imageName, true);
}

void CUIActionBtn::updateColor() {
    if (m_imageSprite) m_imageSprite->setColor(m_color);
}

void CUIActionBtn::updateOpacity() {
    if (m_imageSprite) m_imageSprite->setOpacity(m_opacity);
}

void CUIActionBtn::CopyNodeData(CUIBaseData* record) {
    CUINode::CopyNodeData(record);
    if (record && record->GetType() == UI_NODE_ACTION_BTN) record->SetString(UIA_Image, m_imageName);
}

void CUIActionBtn::run(const std::string& source) { runSource(source); }

bool CUIActionBtn::ccTouchBegan(const eng::Point& glLocation) {
    if (!IsEnable() || !m_dragEnabled || !CheckContainsTouchPoint(glLocation)) return false;
    if (m_owner) m_owner->SetTopDrawNode(this);
    m_lastTouchPos = glLocation;
    m_dragDistance = 0;
    run(m_scriptDragBegin);
    return true;
}

void CUIActionBtn::ccTouchMoved(const eng::Point& glLocation) {
    eng::Ref<eng::Object> keep(this);  // a script may remove the widget
    const float dx = glLocation.x - m_lastTouchPos.x, dy = glLocation.y - m_lastTouchPos.y;
    // Travel is summed along both axes, not in a straight line: a step of (3, 4) adds 7. Going
    // back counts too, so 12 points right and 12 left make 24, and the release is no click.
    m_dragDistance += std::fabs(static_cast<double>(dx)) + std::fabs(static_cast<double>(dy));
    eng::Point offset;
    const float k = contentScale();
    // At scale 2 the finger's travel is used as it is on a tablet and doubled elsewhere, so 5
    // points move the widget by 10. Other scales divide by the widget's world scale: 10 points at
    // world scale 0.5 move it by 20 in its parent's units. A world scale of 0 can't be divided by,
    // so the raw travel is used.
    if (k == 2.0f) {
        offset = plat::Device::shared().isTablet() ? eng::Point(dx, dy) : eng::Point(dx * k, dy * k);
    } else {
        const float s = ConvertToWorldScale();
        offset = s != 0 ? eng::Point(dx / s, dy / s) : eng::Point(dx, dy);
    }
    setPosition(position() + offset);
    run(m_scriptDragMove);
    // Updated after the script, so GetDragPos() called inside "DragMove" gives the previous point.
    // This write is also why the reference above is needed.
    m_lastTouchPos = glLocation;
}

void CUIActionBtn::endDrag(const eng::Point& glLocation) {
    // On a normal release this is the second reset, undoing a move made by the release scripts; a
    // cancelled touch gets its only reset here.
    setPosition(m_layoutRect.origin);
    m_lastTouchPos = glLocation;
    if (m_owner) m_owner->SetTopDrawNode(nullptr);
}

void CUIActionBtn::ccTouchEnded(const eng::Point& glLocation) {
    eng::Ref<eng::Object> keep(this);
    setPosition(m_layoutRect.origin);
    // The scripts already find the widget back at its layout position. The test is strict: 19.5
    // points of travel make a click and 20 don't.
    if (m_dragDistance < kClickDistance) run(m_scriptActivate);
    run(m_scriptDragEnd);
    endDrag(glLocation);
}

// A cancelled touch runs no handler, not even "DragEnd".
void CUIActionBtn::ccTouchCancelled(const eng::Point& glLocation) { endDrag(glLocation); }
