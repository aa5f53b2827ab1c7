/*
 * Creates the bus at the first request and drops it on purge. PostEvent touches no bus on the
 * calling thread; the queued task looks it up.
 */
#include "core/events/game_event_system.h"

#include "engine/base/main_queue.h"

namespace {
CGameEventSystem* g_shared = nullptr;
}

CGameEventSystem* CGameEventSystem::SharedManager() {
    if (!g_shared) g_shared = new CGameEventSystem();
    return g_shared;
}

CGameEventSystem* CGameEventSystem::existing() { return g_shared; }

void CGameEventSystem::purgeShared() {
    if (CGameEventSystem* s = g_shared) {
        // Cleared before the release, so existing() no longer hands out the node.
        g_shared = nullptr;
        s->release();
    }
}

void CGameEventSystem::PostEvent(int id, std::vector<std::string> args) {
    eng::MainQueue::shared().post([id, args = std::move(args)]() {
        if (CGameEventSystem* bus = existing()) bus->PushCommand(id, args);
    });
}
