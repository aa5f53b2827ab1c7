/*
 * Owns the process-wide state node, made on demand, and passes the move to the background on to
 * the network manager.
 */
#include "core/game_state_manager.h"

#include "net/network_manager.h"

namespace {
CGameStateManager* g_manager = nullptr;
}

CGameStateManager* CGameStateManager::SharedManager() {
    if (!g_manager) {
        g_manager = new CGameStateManager();
        // Runs after g_manager is set, so a SharedManager() call made during Init gets this node,
        // not a second one.
        g_manager->Init();
    }
    return g_manager;
}

CGameStateManager* CGameStateManager::existing() { return g_manager; }

void CGameStateManager::purgeShared() {
    CGameStateManager* m = g_manager;
    g_manager = nullptr;
    if (m) m->release();
}

void CGameStateManager::Init() {}

void CGameStateManager::update(float) {}

void CGameStateManager::CreateGameLogo() { m_bLogoShowFlag = true; }

void CGameStateManager::AppEnterBackground() { CNetworkManager::SharedManager()->AppEnterBackground(); }

void CGameStateManager::AppEnterForeground() {}
