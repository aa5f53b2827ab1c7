#include "script/core_access.h"

#include "core/game_state_flow.h"

namespace script {

// Until the scheduled managers exist, the process keeps one plain bus and
// one state machine whose state events go to that bus.
CGameEventBus* eventBus() {
    static CGameEventBus* bus = [] {
        auto* b = new CGameEventBus();
        b->Init();
        return b;
    }();
    return bus;
}

CGameStateFlow* stateFlow() {
    static CGameStateFlow* flow = [] {
        auto* f = new CGameStateFlow();
        f->Init();
        f->Hooks().pushEvent = [](int id, const std::vector<std::string>& args) { eventBus()->PushCommand(id, args); };
        return f;
    }();
    return flow;
}

WindowHooks& windowHooks() {
    static WindowHooks hooks;
    return hooks;
}

}  // namespace script
