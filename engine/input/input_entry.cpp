/*
 * Filters and converts platform events before they reach the game's handlers. touch checks the id
 * against m_followed, updates m_touch and dispatches a copy of it, and cancelFollowedTouch feeds
 * the same path. Keyboard requests are recorded before the platform handler runs, and keypad keys
 * are delivered over a copy of the handler list.
 */
#include "engine/input/input_entry.h"

#include <algorithm>

namespace eng {

bool InputEntry::touch(TouchPhase phase, int id, float viewX, float viewY) {
    if (phase == TouchPhase::BEGAN) {
        // An id of -1 is refused because it marks "none followed" in m_followed.
        if (m_followed != -1 || id == -1) return false;
        m_followed = id;
    } else if (id != m_followed || m_followed == -1) {
        return false;
    }
    const Point view(viewX, viewY);
    const Point gl = m_toGl ? m_toGl(view) : view;
    m_touch.id = id;
    // A new touch has no earlier place, so both locations are equal and its movement is zero.
    m_touch.previousLocation = phase == TouchPhase::BEGAN ? gl : m_touch.location;
    m_touch.location = gl;
    m_touch.viewLocation = view;
    // Released before the dispatch, so a BEGAN sent from inside an end callback is accepted.
    if (phase == TouchPhase::ENDED || phase == TouchPhase::CANCELLED) m_followed = -1;
    Touch event = m_touch;  // handlers may start another touch from a callback
    m_touchRouter.dispatch(phase, event);
    return true;
}

void InputEntry::cancelFollowedTouch() {
    if (m_followed == -1) return;
    touch(TouchPhase::CANCELLED, m_followed, m_touch.viewLocation.x, m_touch.viewLocation.y);
}

void InputEntry::openKeyboard(int kind) {
    m_keyboardOpen = true;
    KeyboardRequest r{true, kind};
    m_requests.push_back(r);
    if (m_keyboard) m_keyboard(r);
}

void InputEntry::closeKeyboard() {
    m_keyboardOpen = false;
    KeyboardRequest r{false, 0};
    m_requests.push_back(r);
    if (m_keyboard) m_keyboard(r);
}

int InputEntry::keypadKey(KeypadKey key) {
    // A handler may remove itself or another one from its call.
    const std::vector<KeypadHandler*> snapshot = m_keypad;
    int reached = 0;
    for (KeypadHandler* h : snapshot) {
        // Compares pointers without using them, so a handler that removed itself and was destroyed
        // is skipped. One added during delivery waits for the next key.
        if (!hasKeypadHandler(h)) continue;
        ++reached;
        if (key == KeypadKey::BACK)
            h->onBackKey();
        else
            h->onMenuKey();
    }
    return reached;
}

void InputEntry::addKeypadHandler(KeypadHandler* handler) {
    if (handler && !hasKeypadHandler(handler)) m_keypad.push_back(handler);
}

void InputEntry::removeKeypadHandler(KeypadHandler* handler) {
    m_keypad.erase(std::remove(m_keypad.begin(), m_keypad.end(), handler), m_keypad.end());
}

bool InputEntry::hasKeypadHandler(const KeypadHandler* handler) const {
    return std::find(m_keypad.begin(), m_keypad.end(), handler) != m_keypad.end();
}

void InputEntry::dropAll() {
    m_keypad.clear();
    m_touchRouter.removeAll();
    m_textRouter.removeAll();
    // No CANCELLED is sent; later events of that id are ignored until a new BEGAN.
    m_followed = -1;
}

}  // namespace eng
