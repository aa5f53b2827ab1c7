/*
 * Holds a single node made on demand by SharedManager; purgeShared forgets the pointer before
 * releasing, so a later request makes a new one.
 */
#include "core/game_event_system.h"

namespace {
CGameEventSystem* g_system = nullptr;
}

CGameEventSystem* CGameEventSystem::SharedManager() {
    if (!g_system) g_system = new CGameEventSystem();
    return g_system;
}

CGameEventSystem* CGameEventSystem::existing() { return g_system; }

void CGameEventSystem::purgeShared() {
    CGameEventSystem* s = g_system;
    g_system = nullptr;
    if (s) s->release();
}

void CGameEventSystem::update(float) {}
