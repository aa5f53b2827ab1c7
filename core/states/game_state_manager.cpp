/*
 * Holds the process-wide state manager, created on first use, and lets the installer fill its
 * hooks during construction, before Init registers the states.
 */
#include "core/states/game_state_manager.h"

namespace {

CGameStateManager* g_manager = nullptr;
CGameStateManager::ManagerInstaller g_installer = nullptr;

}  // namespace

CGameStateManager* CGameStateManager::SharedManager() {
    if (!g_manager) {
        g_manager = new CGameStateManager();
        g_manager->Init();
    }
    return g_manager;
}

CGameStateManager* CGameStateManager::existing() { return g_manager; }

void CGameStateManager::purgeShared() {
    CGameStateManager* m = g_manager;
    // Cleared before the release, so existing() already answers null to code the release runs.
    g_manager = nullptr;
    if (m) m->release();
}

CGameStateManager::CGameStateManager() { InstallManagers(); }

void CGameStateManager::SetManagerInstaller(ManagerInstaller installer) { g_installer = installer; }

void CGameStateManager::InstallManagers() {
    if (g_installer) g_installer(Hooks());
}
