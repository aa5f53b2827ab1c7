// Test input through the production entry: touches go through the stage's
// single-touch filter and its router, text and keyboard notices through its
// text-input router, exactly as the platform's events would.
#pragma once

#include <string>
#include <vector>

#include "engine/input/input_entry.h"

namespace eng {
class Engine;
}

namespace eng::testing {

class TouchInjector {
public:
    explicit TouchInjector(Engine& engine);
    explicit TouchInjector(InputEntry& entry) : m_entry(entry) {}
    // Positions in view pixels, y down. Each returns false when the
    // single-touch filter ignored the event.
    bool begin(int id, float x, float y);
    bool move(int id, float x, float y);
    bool end(int id, float x, float y);
    bool cancel(int id, float x, float y);
    // A whole tap at one place.
    void tap(int id, float x, float y);
    int followedId() const { return m_entry.followedTouchId(); }

private:
    InputEntry& m_entry;
};

class TextInputInjector {
public:
    explicit TextInputInjector(Engine& engine);
    explicit TextInputInjector(InputEntry& entry) : m_entry(entry) {}
    void insert(const std::string& text) { m_entry.insertText(text); }
    void deleteBackward() { m_entry.deleteBackward(); }
    // Will- and did- notices, in that order.
    void showKeyboard(const KeyboardInfo& info);
    void hideKeyboard(const KeyboardInfo& info);
    // What the game asked of the keyboard, in order.
    const std::vector<KeyboardRequest>& keyboardRequests() const { return m_entry.keyboardRequests(); }
    bool keyboardOpen() const { return m_entry.keyboardOpen(); }
    void clearRequests() { m_entry.clearKeyboardRequests(); }

private:
    InputEntry& m_entry;
};

}  // namespace eng::testing
