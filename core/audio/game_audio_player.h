// Background music with fades, and sound effects by file or by sound key,
// over the engine's audio engine. CGameAudioManager is this player as the
// scheduled, process-wide node (its update advances the fade once a frame).
//
// The fade: `fadeLevel` above 0 is a fade-out at that volume; from 0 down to
// -1 a fade-in at the absolute value; -1 means no fade. A track change fades
// the old track from 1 to 0 over `fadeTime` seconds, then starts the new one
// (looped) and raises it from 0 to 1 over the same time. A fade time of zero
// or less switches at once. Switching music off drops a running fade, so no
// track starts when it would have ended.
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

class LoadTable;

class CGameAudioPlayer {
public:
    CGameAudioPlayer();
    virtual ~CGameAudioPlayer() = default;

    // Fills the sound keys from table "audio": column 1 the key, column 2 the
    // file, rows in line order, the first row with a key wins. Null: nothing.
    void InitFromTable(const LoadTable* table);

    // Turns a file name into the path the engine plays (the resource path
    // manager's choice once installed; the engine's full path until then).
    void SetPathResolver(std::function<std::string(const std::string&)> resolver);

    void UpdateFade(float dt);

    void SetBackgroundMusic(const char* name, float fade);
    void StopBackgroundMusic(float fade);
    void PreLoadBackgroundMusic(const char* name);
    void SetBackgroundMusicEnable(bool on);
    void SetEffectEnable(bool on);
    bool IsBackgroundMusicEnable() const { return m_musicEnabled; }
    bool IsEffectEnable() const { return m_effectsEnabled; }

    // Effects play only while effects are on; the result is the engine's
    // effect id (0 when nothing was played).
    unsigned PlayEffect(const char* file, int times, bool loop);
    void PreLoadEffect(const char* file);
    void UnLoadEffect(const char* file);

    const char* GetAudioResNameByKey(const char* key) const;
    unsigned PlayEffectWithKey(const char* key, int times, bool loop);
    void PreLoadEffectWithKey(const char* key);
    void UnLoadEffectWithKey(const char* key);
    // Reaches the Java side whatever the effect switch says.
    void StopEffectWithKey(const char* key);

    void SetBackgroundMusicVolume(float volume);
    void SetEffectsVolume(float volume);
    void End();

    // Going to the background pauses everything; coming back resumes only
    // what its switch allows.
    void AppEnterBackground();
    void AppEnterForeground();

    const std::string& MusicName() const { return m_musicName; }
    float FadeLevel() const { return m_fadeLevel; }
    float FadeTime() const { return m_fadeTime; }

private:
    std::string PathOf(const std::string& file) const;
    void StartTrack();

    std::string m_musicName;
    float m_fadeLevel = -1.0f;
    float m_fadeTime = 0.8f;
    bool m_musicEnabled = true;
    bool m_effectsEnabled = true;
    std::map<std::string, std::string> m_effectFiles;
    std::function<std::string(const std::string&)> m_resolver;
};
