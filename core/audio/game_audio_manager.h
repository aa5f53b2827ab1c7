// The audio manager as the game runs it: a process-wide node on the
// scheduler (fifth of the managers) whose update advances the music fade.
// What it does is in core/audio/game_audio_player.h. It survives patch restarts.
#pragma once

#include "core/audio/game_audio_player.h"
#include "engine/scene/node.h"

class CGameAudioManager : public eng::Node, public CGameAudioPlayer {
public:
    static CGameAudioManager* SharedManager();
    static CGameAudioManager* existing();
    static void PurgeShared();

    // Fills the sound keys from table 2 "audio" (first start-up only).
    void Init();
    void update(float dt) override { UpdateFade(dt); }

private:
    CGameAudioManager() = default;
};
