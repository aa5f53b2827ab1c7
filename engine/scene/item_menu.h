// The menu ("menu") and its image items ("image menu item").
//
// A menu is a layer that takes touches as a targeted, swallowing handler at
// its handler priority (-128 unless set). It is either waiting or tracking
// one item. A touch begins on an item when the menu is visible and enabled,
// every ancestor is visible, and the point falls on the first child (in child
// order) that is a visible, enabled item whose rectangle holds it. While
// tracking, sliding onto another item moves the selection; the end activates
// the tracked item unless its long press (0.3 s, only for items with a
// long-press text) has fired. Three script texts run at touch begin, move and
// end, each only when set.
//
// An item that stops being tracked (slide-off, end, cancel, the menu's exit)
// gets `endPressSim` and the long-press timer is disarmed, so neither the
// simulated press nor the long press outlives the finger. Handlers called in
// the wrong state show the assertion box and carry on.
#pragma once

#include <functional>
#include <string>

#include "engine/base/geometry.h"
#include "engine/scene/delay_time_manager.h"
#include "engine/scene/scene.h"

namespace eng {

class ItemMenu;

// A menu item showing an image node per state (any may be null).
class ImageItem : public Node {
public:
    ImageItem() = default;
    ~ImageItem() override;
    static ImageItem* create(Node* normal, Node* selected, Node* disabled, std::function<void(ImageItem*)> callback);
    bool init(Node* normal, Node* selected, Node* disabled, std::function<void(ImageItem*)> callback);

    Node* normalImage() const { return m_normal; }
    Node* selectedImage() const { return m_selectedImage; }
    Node* disabledImage() const { return m_disabled; }

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool on);
    bool isSelected() const { return m_selected; }
    // The item's rectangle in its parent's space.
    virtual Rect rect() const;

    virtual void selected();
    virtual void unselected();
    // Runs the callback.
    virtual void activate();

    // Press and long-press hooks the widget layer fills; no-ops here.
    virtual void startPressSim() {}
    virtual void endPressSim() {}
    virtual void callUnselectedScriptOnEnd() {}
    virtual void longPressed() {}
    // Non-empty: the menu arms its long-press timer when the item is touched.
    const std::string& longPressText() const { return m_longPressText; }
    void setLongPressText(const std::string& text) { m_longPressText = text; }

protected:
    void updateImages();

    Node* m_normal = nullptr;  // children, held through the child list
    Node* m_selectedImage = nullptr;
    Node* m_disabled = nullptr;
    std::function<void(ImageItem*)> m_callback;
    std::string m_longPressText;
    bool m_enabled = true;
    bool m_selected = false;
};

class ItemMenu : public Layer, public CCDelayTimeDelegate {
public:
    enum class State { WAITING, TRACKING };
    static constexpr int DEFAULT_PRIORITY = -128;
    static constexpr float LONG_PRESS_DELAY = 0.3f;

    ItemMenu();
    ~ItemMenu() override;
    static ItemMenu* create();

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    State state() const { return m_state; }
    ImageItem* trackedItem() const { return m_tracked.get(); }
    bool longPressFired() const { return m_longPressFired; }
    const Point& lastTouchPos() const { return m_lastTouchPos; }

    int handlerPriority() const { return m_handlerPriority; }
    // Also moves the router's entry while registered.
    void setHandlerPriority(int priority);
    void registerWithRouter() override;

    void registerWithDelayTimeManager();
    void unregisterWithDelayTimeManager();
    void handleDelayedFunction() override;

    // Each keeps a non-null text; null changes nothing.
    void setScriptFun_TouchBegin(const char* text);
    void setScriptFun_TouchMove(const char* text);
    void setScriptFun_TouchEnd(const char* text);
    const std::string& scriptTouchBegin() const { return m_scriptBegin; }
    const std::string& scriptTouchMove() const { return m_scriptMove; }
    const std::string& scriptTouchEnd() const { return m_scriptEnd; }

    bool touchBegan(Touch& touch) override;
    void touchMoved(Touch& touch) override;
    void touchEnded(Touch& touch) override;
    void touchCancelled(Touch& touch) override;
    void onExit() override;

    // The item under a GL point, or null.
    ImageItem* itemForTouch(const Point& glPoint) const;

private:
    void runText(const std::string& text);

    State m_state = State::WAITING;
    Ref<ImageItem> m_tracked;  // held: a script may remove it mid-touch
    int m_handlerPriority = DEFAULT_PRIORITY;
    bool m_enabled = true;
    bool m_longPressFired = false;
    Point m_lastTouchPos;
    std::string m_scriptBegin, m_scriptMove, m_scriptEnd;
};

}  // namespace eng
