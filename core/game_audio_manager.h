// The audio manager's frame node: the background-music fade runs here once a
// frame (the last of the five per-frame managers). It keeps the music and
// sound-effect switches the foreground step reads; the audio manager fills in
// the rest.
#pragma once

#include "engine/scene/node.h"

class CGameAudioManager : public eng::Node {
public:
    static CGameAudioManager* SharedManager();
    static CGameAudioManager* existing();
    static void PurgeShared();

    void update(float dt) override;

    bool IsBackgroundMusicEnable() const { return m_musicEnabled; }
    bool IsEffectEnable() const { return m_effectsEnabled; }
    void SetBackgroundMusicEnable(bool on) { m_musicEnabled = on; }
    void SetEffectEnable(bool on) { m_effectsEnabled = on; }

private:
    CGameAudioManager() = default;
    bool m_musicEnabled = true;
    bool m_effectsEnabled = true;
};
