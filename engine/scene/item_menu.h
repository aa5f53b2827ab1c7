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

    // Each state change runs its script text (when set) after the flag
    // changes; the images then follow the state.
    virtual void selected();
    virtual void unselected();
    // Only while enabled: the callback, the numeric script handler (given
    // the item's tag), then the activate text.
    virtual void activate();

    // A held item: `startPressSim` sets the countdown to 0.5 s and, with a
    // simulated-press text, schedules `updateSimPress` every 0.02 s, which
    // counts the countdown down and, once it is spent, runs the text on every
    // call. `endPressSim` always unschedules it, even if the text was
    // emptied meanwhile.
    virtual void startPressSim();
    virtual void endPressSim();
    void updateSimPress(float dt);
    float pressSimCountdown() const { return m_pressSimCountdown; }
    static constexpr float PRESS_SIM_DELAY = 0.5f;
    static constexpr float PRESS_SIM_INTERVAL = 0.02f;
    // The end-of-unselect text.
    virtual void callUnselectedScriptOnEnd();
    // Clears the selection and runs the long-press text.
    virtual void longPressed();

    // Script texts, each cleared by null and copied otherwise. They come
    // from layout files and scripts: never build one from server or player
    // text, since each runs as a script chunk.
    void setScriptFunction(const char* text) { assign(m_scriptActivate, text); }
    void setScriptFunctionOnSelect(const char* text) { assign(m_scriptSelect, text); }
    void setScriptFunctionOnUnselect(const char* text) { assign(m_scriptUnselect, text); }
    void setScriptFunctionOnLongPress(const char* text) { assign(m_longPressText, text); }
    void setScriptFunctionOnSimPress(const char* text) { assign(m_scriptSimPress, text); }
    void setScriptFunctionOnUnselect2(const char* text) { assign(m_scriptUnselect2, text); }
    const std::string& scriptActivate() const { return m_scriptActivate; }
    const std::string& scriptSelect() const { return m_scriptSelect; }
    const std::string& scriptUnselect() const { return m_scriptUnselect; }
    const std::string& scriptSimPress() const { return m_scriptSimPress; }
    const std::string& scriptUnselect2() const { return m_scriptUnselect2; }
    // The numeric script handler (a reference into the interpreter; 0 none).
    void registerScriptTapHandler(int handler) { m_scriptHandler = handler; }
    int scriptTapHandler() const { return m_scriptHandler; }

    // Non-empty: the menu arms its long-press timer when the item is touched.
    const std::string& longPressText() const { return m_longPressText; }
    void setLongPressText(const std::string& text) { m_longPressText = text; }
    // Shows an image as one of the states' (null takes it out).
    void setNormalImage(Node* image) { setImage(m_normal, image); }
    void setSelectedImage(Node* image) { setImage(m_selectedImage, image); }
    void setDisabledImage(Node* image) { setImage(m_disabled, image); }

protected:
    void updateImages();
    void setImage(Node*& slot, Node* image);
    static void assign(std::string& slot, const char* text) {
        if (text)
            slot = text;
        else
            slot.clear();
    }
    static void run(const std::string& text);

    Node* m_normal = nullptr;  // children, held through the child list
    Node* m_selectedImage = nullptr;
    Node* m_disabled = nullptr;
    std::function<void(ImageItem*)> m_callback;
    std::string m_longPressText;
    std::string m_scriptActivate, m_scriptSelect, m_scriptUnselect, m_scriptSimPress, m_scriptUnselect2;
    int m_scriptHandler = 0;
    float m_pressSimCountdown = 1.0f;
    bool m_pressSimScheduled = false;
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
