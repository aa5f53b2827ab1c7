// How the script functions reach the game core's process-wide managers, and
// the hooks the UI fills for window subscriptions.
#pragma once

#include <functional>

#include "core/events/game_event_bus.h"

class CGameStateFlow;

namespace script {

// The event bus and the game state machine of the process.
CGameEventBus* eventBus();
CGameStateFlow* stateFlow();

// A window's tag and the window manager's event handler, supplied by the UI
// (the window usertype "CUIInterface" and the manager's OnUIWindowEvent).
// Until they are installed, UICommandRegister registers nothing.
struct WindowHooks {
    std::function<int(void* window)> tagOf;
    CGameEventBus::Callback onWindowEvent;
};
WindowHooks& windowHooks();

}  // namespace script
