// The one way platform input reaches the game: touches (phase, id, view
// pixels with y down), typed text, delete-backward and keyboard notices. The
// device's adapters, the host's touch script and the tests' injectors all
// call these, so a scripted tap and a live one take the same path.
//
// One touch at a time: the entry follows one touch id (-1 when none). A touch
// that begins while none is followed becomes the followed one and is passed
// on; every other touch, in any phase, is ignored meanwhile. The end or
// cancel of the followed touch forgets it. Going to the background or coming
// back cancels the followed touch, so an end the platform never delivered
// cannot block input.
//
// Keyboard requests from the game (open with a kind, close) go to the
// platform's handler and are kept for tests to read back.
//
// The device's back and menu keys go to every keypad handler, in the order
// they were added; a handler may leave a key unhandled. A handler removed
// while a key is being delivered gets no call. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/input/keypad.h"
#include "engine/input/text_input_router.h"
#include "engine/input/touch.h"
#include "engine/input/touch_router.h"

namespace eng {

struct KeyboardRequest {
    bool open = false;
    int kind = 0;  // 1 numeric, anything else the default keyboard
};

class InputEntry {
public:
    TouchRouter& touches() { return m_touchRouter; }
    TextInputRouter& text() { return m_textRouter; }

    // View pixels to GL points (the stage installs its own: y flipped over
    // the frame height, divided by the content scale). Default: unchanged.
    void setViewToGl(std::function<Point(const Point&)> convert) { m_toGl = std::move(convert); }

    // --- what the platform delivers
    // False when the event was ignored by the single-touch filter.
    bool touch(TouchPhase phase, int id, float viewX, float viewY);
    void insertText(const std::string& text) { m_textRouter.insertText(text); }
    void deleteBackward() { m_textRouter.deleteBackward(); }
    void keyboardWillShow(const KeyboardInfo& info) { m_textRouter.keyboardWillShow(info); }
    void keyboardDidShow(const KeyboardInfo& info) { m_textRouter.keyboardDidShow(info); }
    void keyboardWillHide(const KeyboardInfo& info) { m_textRouter.keyboardWillHide(info); }
    void keyboardDidHide(const KeyboardInfo& info) { m_textRouter.keyboardDidHide(info); }
    // Returns how many handlers the key reached.
    int keypadKey(KeypadKey key);
    // Cancels the followed touch, if any, at its last place.
    void cancelFollowedTouch();

    int followedTouchId() const { return m_followed; }

    // --- what the game asks of the platform
    void openKeyboard(int kind);
    void closeKeyboard();
    bool keyboardOpen() const { return m_keyboardOpen; }
    void setKeyboardHandler(std::function<void(const KeyboardRequest&)> handler) { m_keyboard = std::move(handler); }
    const std::vector<KeyboardRequest>& keyboardRequests() const { return m_requests; }
    void clearKeyboardRequests() { m_requests.clear(); }

    // Adding twice keeps one entry.
    void addKeypadHandler(KeypadHandler* handler);
    void removeKeypadHandler(KeypadHandler* handler);
    bool hasKeypadHandler(const KeypadHandler* handler) const;

    // Drops every handler and client (teardown).
    void dropAll();

private:
    TouchRouter m_touchRouter;
    TextInputRouter m_textRouter;
    std::function<Point(const Point&)> m_toGl;
    std::function<void(const KeyboardRequest&)> m_keyboard;
    std::vector<KeyboardRequest> m_requests;
    std::vector<KeypadHandler*> m_keypad;
    bool m_keyboardOpen = false;
    int m_followed = -1;
    Touch m_touch;
};

}  // namespace eng
