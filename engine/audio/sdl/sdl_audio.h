// Real sound through SDL2_mixer: one music stream and mixed effect channels.
//
// Every sound is read through the file access in use (FileAccess::shared()),
// so a name the game resolves into a resource package plays as well as a
// plain file; the mixer decodes from those bytes in memory and never opens a
// path itself. A file that is missing, empty or does not decode is logged
// once per attempt and plays as silence; nothing else changes.
//
// Effects are decoded when first played or preloaded and kept until unloaded
// or the end; music is streamed from its bytes, which stay until the track is
// released. The effects volume is applied to every effect, the music volume
// to the music stream. A keyed stop halts the effects played from the file
// the key names.
//
// Main thread only; the mixer's own thread only mixes.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_engine.h"

namespace eng {

class SdlAudio : public AudioBackend {
public:
    // Opens the default audio device (44100 Hz, 16-bit, stereo). Null, with
    // the reason in `error`, when there is no usable device.
    static std::unique_ptr<SdlAudio> open(std::string* error);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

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

    // Whether the effect with this id is still sounding (or paused).
    bool isEffectPlaying(unsigned id) const;
    // Whether the effect of this file is decoded and held.
    bool isEffectLoaded(const std::string& path) const;

private:
    struct State;
    explicit SdlAudio(std::unique_ptr<State> state);

    std::unique_ptr<State> m;
};

}  // namespace eng
