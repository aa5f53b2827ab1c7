/*
 * Plays one music track and any number of effects through the shared audio engine, behind separate
 * switches for music and effects. Music changes pass through a single number, m_fadeLevel: from 1
 * down to 0 the old track fades out, from 0 down to -1 the next fades in, and -1 is rest.
 * SetBackgroundMusic records the wanted track and starts the fade; UpdateFade, called once per
 * frame, moves the level and swaps tracks at the bottom.
 */
#include "core/audio/game_audio_player.h"

#include <cmath>

#include "core/tab/tab.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"

namespace {
eng::AudioEngine& audio() { return eng::AudioEngine::shared(); }
bool empty(const char* s) { return !s || !*s; }
}  // namespace

CGameAudioPlayer::CGameAudioPlayer() = default;

void CGameAudioPlayer::InitFromTable(const LoadTable* table) {
    if (!table || table->GetColumnCount() == 0) return;
    // Column indexes start at 0, so 1 and 2 here are the columns that the message calls 2 and 3.
    if (table->GetColumnType(1) != TAB_ELE_STRING || table->GetColumnType(2) != TAB_ELE_STRING) {
        eng::logLine("Table 'audio': columns 2 and 3 must be text; no sound keys are read");
        return;
    }
    for (int line = 0;; ++line) {
        const TabEleData* row = table->GetFieldDataByLine(line);
        if (!row) break;
        // emplace never overwrites, so when a key is repeated the entry from the earlier row
        // stays.
        m_effectFiles.emplace(row[1].str(), row[2].str());
    }
}

void CGameAudioPlayer::SetPathResolver(std::function<std::string(const std::string&)> resolver) {
    m_resolver = std::move(resolver);
}

std::string CGameAudioPlayer::PathOf(const std::string& file) const {
    return m_resolver ? m_resolver(file) : eng::FileAccess::shared().fullPath(file);
}

// The path is worked out at each start. m_musicName keeps the bare name, which is what requests
// are compared with.
void CGameAudioPlayer::StartTrack() { audio().playBackgroundMusic(PathOf(m_musicName), true); }

void CGameAudioPlayer::UpdateFade(float dt) {
    float& level = m_fadeLevel;
    // The fade time covers one half of the change. With 2 s and frames of 0.5 s the step is 0.25:
    // the level takes four frames from 1 to 0, where the tracks swap, and four more to -1, 4 s in
    // all. The step of 2 spans the whole range, so a level of 1 lands on -1 in one update, at
    // volume 1.
    const float step = m_fadeTime > 0.0f ? dt / m_fadeTime : 2.0f;  // no fade time: the fade ends now
    if (level > 0.0f) {
        level -= step;
        audio().setBackgroundMusicVolume(std::fabs(level));
        if (level <= 0.0f) {
            audio().stopBackgroundMusic(true);
            // The fade-in that follows runs on whatever starts next (or on
            // silence), which brings the volume back to 1.
            if (m_musicEnabled && !m_musicName.empty()) StartTrack();
        }
    } else if (level > -1.0f) {
        // A level of exactly 0 also comes here, so the fade-in starts on the frame after the swap.
        level -= step;
        if (level <= -1.0f) level = -1.0f;
        audio().setBackgroundMusicVolume(std::fabs(level));
    }
}

void CGameAudioPlayer::SetBackgroundMusic(const char* name, float fade) {
    // Asking for the current track again changes nothing, not even the fade time, so callers may
    // repeat a request freely.
    if (empty(name) || m_musicName == name) return;
    m_musicName = name;
    m_fadeTime = fade;
    // Name and fade are stored even while music is off, so that switching it on later can start
    // this track.
    if (!m_musicEnabled) return;
    if (audio().isBackgroundMusicPlaying()) {
        if (fade <= 0.0f) {
            // No fade asked for: switch now at full volume.
            audio().stopBackgroundMusic(true);
            m_fadeLevel = -1.0f;
            audio().setBackgroundMusicVolume(1.0f);
            StartTrack();
        } else {
            // Only starts the fade; the old track plays on. UpdateFade reads m_musicName at the
            // bottom, so if B and then C are requested during the fade-out, B is never started.
            m_fadeLevel = 1.0f;
        }
    } else {
        StartTrack();
    }
}

void CGameAudioPlayer::StopBackgroundMusic(float fade) {
    if (audio().isBackgroundMusicPlaying()) {
        if (fade <= 0.0f) {
            audio().stopBackgroundMusic(true);
        } else {
            m_fadeLevel = 1.0f;
            m_fadeTime = fade;
        }
    }
    // With the name empty, a fade-out ends in silence instead of starting a track, and the same
    // track can be requested again.
    m_musicName.clear();
}

void CGameAudioPlayer::PreLoadBackgroundMusic(const char* name) {
    if (empty(name) || m_musicName == name) return;
    m_musicName = name;
    if (m_musicEnabled) audio().preloadBackgroundMusic(PathOf(m_musicName));
}

void CGameAudioPlayer::SetBackgroundMusicEnable(bool on) {
    // Both the switch and the real playing state must match to skip the work. Switching on while
    // already on but silent therefore starts the remembered track again.
    if (on == m_musicEnabled && on == audio().isBackgroundMusicPlaying()) return;
    m_musicEnabled = on;
    if (on) {
        // SetBackgroundMusic ignores the name it already holds, so the name is copied, cleared and
        // passed in as if new.
        std::string remembered = m_musicName;
        m_musicName.clear();
        SetBackgroundMusic(remembered.c_str(), m_fadeTime);
    } else {
        // A fade in progress must not start its next track later, nor leave
        // the volume where it had got to.
        if (m_fadeLevel > -1.0f) {
            m_fadeLevel = -1.0f;
            audio().setBackgroundMusicVolume(1.0f);
        }
        audio().stopBackgroundMusic(true);
    }
}

void CGameAudioPlayer::SetEffectEnable(bool on) {
    m_effectsEnabled = on;
    if (!on) audio().stopAllEffects();
}

// Returns 0 when nothing was played because effects are off or the name is empty.
unsigned CGameAudioPlayer::PlayEffect(const char* file, int times, bool loop) {
    if (!m_effectsEnabled || empty(file)) return 0;
    return audio().playEffect(PathOf(file), loop, times);
}

void CGameAudioPlayer::PreLoadEffect(const char* file) {
    if (m_effectsEnabled && !empty(file)) audio().preloadEffect(PathOf(file));
}

void CGameAudioPlayer::UnLoadEffect(const char* file) {
    if (m_effectsEnabled && !empty(file)) audio().unloadEffect(PathOf(file));
}

const char* CGameAudioPlayer::GetAudioResNameByKey(const char* key) const {
    if (!key) return nullptr;
    auto it = m_effectFiles.find(key);
    // The pointer refers to text inside the map, so it is valid only as long as that entry exists.
    return it == m_effectFiles.end() ? nullptr : it->second.c_str();
}

unsigned CGameAudioPlayer::PlayEffectWithKey(const char* key, int times, bool loop) {
    if (!m_effectsEnabled) return 0;
    const char* file = GetAudioResNameByKey(key);
    if (empty(file)) return 0;
    return PlayEffect(file, times, loop);
}

void CGameAudioPlayer::PreLoadEffectWithKey(const char* key) {
    if (!m_effectsEnabled) return;
    if (const char* file = GetAudioResNameByKey(key)) PreLoadEffect(file);
}

void CGameAudioPlayer::UnLoadEffectWithKey(const char* key) {
    if (!m_effectsEnabled) return;
    if (const char* file = GetAudioResNameByKey(key)) UnLoadEffect(file);
}

void CGameAudioPlayer::StopEffectWithKey(const char* key) { audio().stopEffectWithKey(key ? key : ""); }

// While a fade is running, its next step overwrites a volume set here.
void CGameAudioPlayer::SetBackgroundMusicVolume(float volume) { audio().setBackgroundMusicVolume(volume); }
void CGameAudioPlayer::SetEffectsVolume(float volume) { audio().setEffectsVolume(volume); }
void CGameAudioPlayer::End() { audio().end(); }

void CGameAudioPlayer::AppEnterBackground() {
    audio().pauseBackgroundMusic();
    audio().pauseAllEffects();
}

void CGameAudioPlayer::AppEnterForeground() {
    // Going to the background pauses both kinds of sound; coming back resumes only those whose
    // switch is on.
    if (m_musicEnabled) audio().resumeBackgroundMusic();
    if (m_effectsEnabled) audio().resumeAllEffects();
}
