/*
 * Forwards to the managers' shared accessors; the window hooks are a single static, built on first
 * use for callers to fill.
 */
#include "script/core_access.h"

#include "core/events/game_event_system.h"
#include "core/states/game_state_manager.h"

namespace script {

CGameEventBus* eventBus() { return CGameEventSystem::SharedManager(); }

CGameStateFlow* stateFlow() { return CGameStateManager::SharedManager(); }

WindowHooks& windowHooks() {
    static WindowHooks hooks;
    return hooks;
}

}  // namespace script
