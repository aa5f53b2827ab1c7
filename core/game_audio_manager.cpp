/*
 * Keeps one process-wide node, created at the first request; existing() gives null before that and
 * again after PurgeShared.
 */
#include "core/game_audio_manager.h"

namespace {
CGameAudioManager* g_audio = nullptr;
}

CGameAudioManager* CGameAudioManager::SharedManager() {
    if (!g_audio) g_audio = new CGameAudioManager();
    return g_audio;
}

CGameAudioManager* CGameAudioManager::existing() { return g_audio; }

void CGameAudioManager::PurgeShared() {
    CGameAudioManager* a = g_audio;
    g_audio = nullptr;
    if (a) a->release();
}

void CGameAudioManager::update(float) {}
