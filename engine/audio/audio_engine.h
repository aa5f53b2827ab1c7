// The engine's simple audio engine: one background-music channel and any
// number of sound effects, over an exchangeable backend.
//
// Desktop builds and tests use RecordingAudio, which keeps the state it is
// given (track, playing flag, volumes, effects) and a call log; no sound is
// produced. Effects played through `playEffect(file, loop, times)` and the
// keyed stop go to the Java sound player on the device; here they pass
// through a JavaSoundPort when one is installed and otherwise reach the
// backend directly.
//
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend();

    virtual void playMusic(const std::string& path, bool loop) = 0;
    // `release` also drops the decoded music data.
    virtual void stopMusic(bool release) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void preloadMusic(const std::string& path) = 0;
    virtual bool isMusicPlaying() const = 0;
    virtual void setMusicVolume(float volume) = 0;

    // Returns an id for stopEffect; 0 when nothing plays.
    virtual unsigned playEffect(const std::string& path, bool loop) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopEffectWithKey(const std::string& key) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    virtual void setEffectsVolume(float volume) = 0;

    virtual void end() = 0;
};

// Keeps what it is told and logs every call as one line, e.g.
// "playMusic a.mp3 loop=1", "volume 0.5".
class RecordingAudio : public AudioBackend {
public:
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic(bool release) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void preloadMusic(const std::string& path) override;
    bool isMusicPlaying() const override;
    void setMusicVolume(float volume) override;
    unsigned playEffect(const std::string& path, bool loop) override;
    void stopEffect(unsigned id) override;
    void stopEffectWithKey(const std::string& key) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    void setEffectsVolume(float volume) override;
    void end() override;

    // A non-looped track reaching its end.
    void injectMusicEnded();

    const std::string& track() const { return m_track; }
    bool paused() const { return m_paused; }
    float musicVolume() const { return m_musicVolume; }
    const std::vector<float>& musicVolumes() const { return m_volumes; }
    const std::map<unsigned, std::string>& playingEffects() const { return m_effects; }
    const std::vector<std::string>& calls() const { return m_calls; }
    void clearCalls() {
        m_calls.clear();
        m_volumes.clear();
    }

private:
    void log(std::string line) { m_calls.push_back(std::move(line)); }

    std::string m_track;
    bool m_playing = false;
    bool m_paused = false;
    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
    std::vector<float> m_volumes;
    std::map<unsigned, std::string> m_effects;
    unsigned m_nextEffect = 1;
    std::vector<std::string> m_calls;
};

// The device's Java sound player, as the engine's additions reach it. Each
// call returns false when the Java side has no such method; the engine then
// hands the call to its backend.
class JavaSoundPort {
public:
    virtual ~JavaSoundPort();
    // "stopEffectWithKey" (Ljava/lang/String;)V
    virtual bool stopEffectWithKey(const std::string& key) = 0;
    // "playEffect" (Ljava/lang/String;Z)I; the effect id in `id`.
    virtual bool playEffect(const std::string& path, bool loop, int& id) = 0;
};

class AudioEngine {
public:
    // The audio engine of the current engine context, which owns it and
    // installs it here while it is current; without an engine context (audio
    // code on its own, before the host builds one), the process's own.
    static AudioEngine& shared();
    // The engine context's use: `audio` (not owned) becomes the shared one;
    // null returns to the process's own.
    static void installShared(AudioEngine* audio);

    // Installs the backend (owned); null installs a fresh RecordingAudio.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend();
    // Not owned; null routes the Java-side calls to the backend.
    void setJavaPort(JavaSoundPort* port) { m_java = port; }

    void playBackgroundMusic(const std::string& path, bool loop) { backend().playMusic(path, loop); }
    void stopBackgroundMusic(bool release) { backend().stopMusic(release); }
    void pauseBackgroundMusic() { backend().pauseMusic(); }
    void resumeBackgroundMusic() { backend().resumeMusic(); }
    void preloadBackgroundMusic(const std::string& path) { backend().preloadMusic(path); }
    bool isBackgroundMusicPlaying() { return backend().isMusicPlaying(); }
    void setBackgroundMusicVolume(float v) { backend().setMusicVolume(v); }

    // The repetition count never reaches the Java player: an effect plays
    // once, or endlessly with `loop`.
    unsigned playEffect(const std::string& path, bool loop, int times);
    // Kept for callers that pass only a count; plays nothing.
    unsigned playEffectWithTimes(const std::string& path, int times);
    void stopEffectWithKey(const std::string& key);
    void stopAllEffects() { backend().stopAllEffects(); }
    void pauseAllEffects() { backend().pauseAllEffects(); }
    void resumeAllEffects() { backend().resumeAllEffects(); }
    void preloadEffect(const std::string& path) { backend().preloadEffect(path); }
    void unloadEffect(const std::string& path) { backend().unloadEffect(path); }
    void setEffectsVolume(float v) { backend().setEffectsVolume(v); }

    void end() { backend().end(); }

private:
    std::unique_ptr<AudioBackend> m_backend;
    JavaSoundPort* m_java = nullptr;
};

}  // namespace eng
