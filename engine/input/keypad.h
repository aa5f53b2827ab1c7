// The device's hardware keys that reach the game: back and menu.
#pragma once

namespace eng {

enum class KeypadKey { BACK, MENU };

class KeypadHandler {
public:
    virtual ~KeypadHandler() = default;
    // Both may leave the key unhandled; the default does.
    virtual void onBackKey() {}
    virtual void onMenuKey() {}
};

}  // namespace eng
