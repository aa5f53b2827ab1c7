/*
 * Makes the single audio manager on first request and clears the shared pointer before releasing
 * it, so existing() already answers null to code that runs during the release.
 */
#include "core/audio/game_audio_manager.h"

#include "core/tab/game_table_manager.h"

namespace {
CGameAudioManager* g_shared = nullptr;
}

CGameAudioManager* CGameAudioManager::SharedManager() {
    if (!g_shared) g_shared = new CGameAudioManager();
    return g_shared;
}

CGameAudioManager* CGameAudioManager::existing() { return g_shared; }

void CGameAudioManager::PurgeShared() {
    if (CGameAudioManager* s = g_shared) {
        g_shared = nullptr;
        s->release();
    }
}

void CGameAudioManager::Init() { InitFromTable(CGameTableManager::SharedManager()->GetTableData(2)); }
