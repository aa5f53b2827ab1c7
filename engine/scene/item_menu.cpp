/*
 * Turns touches on a menu into selecting, unselecting and activating its items, which show an
 * image for their state and run script texts. touchBegan() picks an item and starts tracking,
 * touchMoved() may change the item, and touchEnded(), touchCancelled() or onExit() goes back to
 * waiting. Two timers run beside this: the item's scheduled simulated press, and the menu's long
 * press, whose flag stops touchEnded() from activating. Scripts may remove nodes while they run,
 * so the touch handlers and the items' state changes hold references across them.
 */
#include "engine/scene/item_menu.h"

#include "engine/base/diagnostics.h"
#include "engine/input/input_entry.h"
#include "engine/scene/scene_context.h"

namespace eng {

// ---------------------------------------------------------------- ImageItem

ImageItem::~ImageItem() = default;

ImageItem* ImageItem::create(Node* normal, Node* selected, Node* disabled, std::function<void(ImageItem*)> callback) {
    auto* item = new ImageItem();
    if (!item->init(normal, selected, disabled, std::move(callback))) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool ImageItem::init(Node* normal, Node* selected, Node* disabled, std::function<void(ImageItem*)> callback) {
    m_callback = std::move(callback);
    setAnchorPoint(Point(0.5f, 0.5f));
    // Missing images are skipped, and the others are pinned to the item's origin so that they lie
    // on top of each other.
    for (Node* n : {normal, selected, disabled}) {
        if (!n) continue;
        n->setAnchorPoint(Point(0, 0));
        n->setPosition(0, 0);
        addChild(n);
    }
    m_normal = normal;
    m_selectedImage = selected;
    m_disabled = disabled;
    // The size, and with it the touch rectangle, comes from the normal image alone.
    if (normal) setContentSize(normal->contentSize());
    updateImages();
    return true;
}

// Shows at most one image. A disabled item without a disabled image shows the normal one, even if
// it is still flagged as selected.
void ImageItem::updateImages() {
    // The state's image when there is one, else the normal image.
    Node* shown = m_normal;
    if (!m_enabled && m_disabled)
        shown = m_disabled;
    else if (m_enabled && m_selected && m_selectedImage)
        shown = m_selectedImage;
    for (Node* n : {m_normal, m_selectedImage, m_disabled})
        if (n) n->setVisible(n == shown);
}

void ImageItem::setEnabled(bool on) {
    m_enabled = on;
    updateImages();
}

Rect ImageItem::rect() const { return boundingBox(); }

void ImageItem::setImage(Node*& slot, Node* image) {
    // Setting the same image again must stop here, or the code below would remove the child and
    // then use it. The slot is a reference to the member, so the assignment below changes the item
    // itself. The content size is left as it was.
    if (slot == image) return;
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        image->setAnchorPoint(Point(0, 0));
        image->setPosition(0, 0);
        addChild(image);
    }
    updateImages();
}

void ImageItem::run(const std::string& text) {
    if (!text.empty() && SceneContext::installed()) SceneContext::current().runScript(text);
}

void ImageItem::selected() {
    Ref<Object> keep(this);  // a script may remove the item
    // The flag changes before the script, so the script sees the new state. The images come last,
    // so they also follow what the script changed on the item.
    m_selected = true;
    run(m_scriptSelect);
    updateImages();
}

void ImageItem::unselected() {
    Ref<Object> keep(this);
    m_selected = false;
    run(m_scriptUnselect);
    updateImages();
}

void ImageItem::longPressed() {
    Ref<Object> keep(this);
    // The finger is still down and the menu still tracks the item, so touchEnded() will call
    // unselected() once more, but not activate().
    m_selected = false;
    run(m_longPressText);
    updateImages();
}

void ImageItem::activate() {
    // Checked once: a callback that disables the item does not stop the handler and the text
    // below. The reference keeps the item alive if one of them removes it.
    if (!m_enabled) return;
    Ref<Object> keep(this);
    if (m_callback) m_callback(this);
    if (m_scriptHandler && SceneContext::installed()) SceneContext::current().callScriptHandler(m_scriptHandler, tag());
    run(m_scriptActivate);
}

void ImageItem::callUnselectedScriptOnEnd() { run(m_scriptUnselect2); }

void ImageItem::startPressSim() {
    // The countdown is reset even without a text. At 0.02 s a call, 0.5 s is used up after about
    // 25 calls, and from then on the text runs on each call.
    m_pressSimCountdown = PRESS_SIM_DELAY;
    if (m_scriptSimPress.empty() || !SceneContext::installed()) return;
    schedule(
        "updateSimPress", [this](float dt) { updateSimPress(dt); }, PRESS_SIM_INTERVAL);
    m_pressSimScheduled = true;
}

void ImageItem::endPressSim() {
    if (!m_pressSimScheduled) return;
    m_pressSimScheduled = false;
    unschedule("updateSimPress");
}

void ImageItem::updateSimPress(float dt) {
    if (m_scriptSimPress.empty()) return;
    // Once spent, the countdown is no longer lowered and stays spent until the next
    // startPressSim().
    if (m_pressSimCountdown > 0) m_pressSimCountdown -= dt;
    if (m_pressSimCountdown <= 0) run(m_scriptSimPress);
}

// ---------------------------------------------------------------- ItemMenu

ItemMenu::ItemMenu() {
    setTouchEnabled(true);
    setAnchorPoint(Point(0, 0));
}

// Takes the menu off the delay timer, so that the timer does not call a destroyed menu.
ItemMenu::~ItemMenu() { unregisterWithDelayTimeManager(); }

ItemMenu* ItemMenu::create() {
    auto* m = new ItemMenu();
    m->autorelease();
    return m;
}

void ItemMenu::registerWithRouter() {
    if (TouchRouter* r = router()) r->addTargeted(this, m_handlerPriority, true);
}

void ItemMenu::setHandlerPriority(int priority) {
    // Stored first, so a menu that is not registered yet uses the new priority when
    // registerWithRouter() runs.
    m_handlerPriority = priority;
    if (TouchRouter* r = router(); r && r->isRegistered(this)) r->setPriority(priority, this);
}

void ItemMenu::registerWithDelayTimeManager() {
    m_longPressFired = false;
    if (SceneContext::installed())
        if (CCDelayTimeManager* t = SceneContext::current().delayTimer())
            t->addDelegateWithDelay(LONG_PRESS_DELAY, this);
}

void ItemMenu::unregisterWithDelayTimeManager() {
    // Disarming also forgets that a long press fired, so the flag must be read before this call.
    m_longPressFired = false;
    if (SceneContext::installed())
        if (CCDelayTimeManager* t = SceneContext::current().delayTimer()) t->removeDelegate(this);
}

void ItemMenu::setScriptFun_TouchBegin(const char* text) {
    if (text) m_scriptBegin = text;
}
void ItemMenu::setScriptFun_TouchMove(const char* text) {
    if (text) m_scriptMove = text;
}
void ItemMenu::setScriptFun_TouchEnd(const char* text) {
    if (text) m_scriptEnd = text;
}

void ItemMenu::runText(const std::string& text) {
    if (!text.empty()) SceneContext::current().runScript(text);
}

ImageItem* ItemMenu::itemForTouch(const Point& glPoint) const {
    // rect() is in the parent's space, so the point is brought into the menu's space first. Hidden
    // and disabled items are passed over, so a later child under the same point can still take the
    // touch.
    const Point local = convertToNodeSpace(glPoint);
    for (const Ref<Node>& c : sortedChildren()) {
        auto* item = dynamic_cast<ImageItem*>(c.get());
        if (item && item->isVisible() && item->isEnabled() && item->rect().containsPoint(local)) return item;
    }
    return nullptr;
}

bool ItemMenu::touchBegan(Touch& touch) {
    // While one touch is tracked, a second finger is refused.
    if (m_state != State::WAITING || !m_visible || !m_enabled) return false;
    for (const Node* p = m_parent; p; p = p->parent())
        if (!p->isVisible()) return false;
    ImageItem* item = itemForTouch(touch.location);
    if (!item) return false;
    Ref<Object> keep(this);  // a script may remove the menu
    if (!item->longPressText().empty()) registerWithDelayTimeManager();
    item->startPressSim();
    // State and item are set before the select and begin scripts run, so a script that makes the
    // menu exit finds the touch in progress and onExit() can end it.
    m_state = State::TRACKING;
    m_tracked = item;
    item->selected();
    m_lastTouchPos = touch.location;
    runText(m_scriptBegin);
    return true;
}

void ItemMenu::touchMoved(Touch& touch) {
    if (m_state != State::TRACKING) {
        assertBox(__FILE__, "ccTouchMoved", 329);
        return;
    }
    Ref<Object> keep(this);
    ImageItem* item = itemForTouch(touch.location);
    if (item != m_tracked.get()) {
        // The local reference keeps the old item alive through its scripts. m_tracked is emptied
        // first, so nothing counts as tracked while they run.
        if (Ref<ImageItem> old = m_tracked) {
            m_tracked.reset();
            // Off the item: its press and its long press end here.
            old->endPressSim();
            // Also clears the fired flag: if the long press ran on the first item, lifting the
            // finger on a second one still activates that one. The second item is only selected;
            // neither its long press nor its simulated press starts.
            unregisterWithDelayTimeManager();
            old->unselected();
            old->callUnselectedScriptOnEnd();
        }
        // This may be null when the finger is on no item. The menu goes on tracking, and sliding
        // back onto an item selects it again.
        m_tracked = item;
        if (item) item->selected();
    }
    if (!m_scriptMove.empty()) {
        // Stored before the script, so lastTouchPos() gives it the current point. Without a move
        // text the position stays at the earlier point.
        m_lastTouchPos = touch.location;
        runText(m_scriptMove);
    }
}

void ItemMenu::handleDelayedFunction() {
    if (m_state != State::TRACKING) {
        assertBox(__FILE__, "handleDelayedFunction", 768);
        return;
    }
    if (!m_tracked.get()) return;  // the finger left every item
    // Set before the script runs, so that longPressFired() is already true for it and touchEnded()
    // will not activate the item.
    m_longPressFired = true;
    m_tracked->longPressed();
}

void ItemMenu::touchEnded(Touch& touch) {
    if (m_state != State::TRACKING) {
        assertBox(__FILE__, "ccTouchEnded", 278);
        return;
    }
    Ref<Object> keep(this);
    // Copied first, because the scripts run below may lead to unregisterWithDelayTimeManager(),
    // which clears the flag.
    const bool fired = m_longPressFired;
    // The local reference keeps the item alive even if a script empties m_tracked. The item is
    // unselected before it is activated, so the callback sees it as no longer selected.
    if (Ref<ImageItem> item = m_tracked) {
        item->endPressSim();
        item->unselected();
        item->callUnselectedScriptOnEnd();
        if (!fired) item->activate();
    }
    m_tracked.reset();
    // The menu is waiting again before the end text runs, so that script sees the touch as
    // finished.
    m_state = State::WAITING;
    unregisterWithDelayTimeManager();
    if (!m_scriptEnd.empty()) {
        m_lastTouchPos = touch.location;
        runText(m_scriptEnd);
    }
}

void ItemMenu::touchCancelled(Touch& touch) {
    if (m_state != State::TRACKING) {
        assertBox(__FILE__, "ccTouchCancelled", 306);
        return;
    }
    Ref<Object> keep(this);
    // Goes as in touchEnded() but never activates the item; the end text still runs.
    if (Ref<ImageItem> item = m_tracked) {
        item->endPressSim();
        item->unselected();
        item->callUnselectedScriptOnEnd();
    }
    m_tracked.reset();
    m_state = State::WAITING;
    unregisterWithDelayTimeManager();
    if (!m_scriptEnd.empty()) {
        m_lastTouchPos = touch.location;
        runText(m_scriptEnd);
    }
}

void ItemMenu::onExit() {
    // Leaving the scene in mid-touch unselects the item but runs neither its end-of-unselect text
    // nor the menu's end text, and activates nothing. Back in waiting, the menu can take a new
    // touch when it returns.
    if (m_state == State::TRACKING) {
        if (Ref<ImageItem> item = m_tracked) {
            item->endPressSim();
            item->unselected();
        }
        m_tracked.reset();
        m_state = State::WAITING;
    }
    unregisterWithDelayTimeManager();
    Layer::onExit();
}

}  // namespace eng
