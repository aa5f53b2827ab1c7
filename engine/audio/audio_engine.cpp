/*
 * Keeps audio state in memory without producing sound, and routes engine calls to whichever
 * backend is set. The recording backend updates its fields and then logs the call, so callers can
 * check both the resulting state and the order of calls. The engine creates that backend on
 * demand, while effect starts and keyed stops try the Java port first and fall through to the
 * backend when it declines.
 */
#include "engine/audio/audio_engine.h"

#include <cstdio>

namespace eng {

AudioBackend::~AudioBackend() = default;
JavaSoundPort::~JavaSoundPort() = default;

namespace {
std::string num(float v) {
    char buf[32];
    // %g drops trailing zeros, so 0.5 is logged as "volume 0.5" and 1.0 as "volume 1".
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}
}  // namespace

void RecordingAudio::playMusic(const std::string& path, bool loop) {
    m_track = path;
    m_playing = true;
    m_paused = false;
    log("playMusic " + path + " loop=" + (loop ? "1" : "0"));
}

void RecordingAudio::stopMusic(bool release) {
    m_playing = false;
    m_paused = false;
    if (release) m_track.clear();
    log(std::string("stopMusic release=") + (release ? "1" : "0"));
}

void RecordingAudio::pauseMusic() {
    // Pausing with nothing playing leaves the flag clear, though the call is still logged.
    if (m_playing) m_paused = true;
    log("pauseMusic");
}

void RecordingAudio::resumeMusic() {
    m_paused = false;
    log("resumeMusic");
}

void RecordingAudio::preloadMusic(const std::string& path) { log("preloadMusic " + path); }

bool RecordingAudio::isMusicPlaying() const { return m_playing && !m_paused; }

void RecordingAudio::setMusicVolume(float volume) {
    m_musicVolume = volume;
    m_volumes.push_back(volume);
    log("volume " + num(volume));
}

unsigned RecordingAudio::playEffect(const std::string& path, bool loop) {
    unsigned id = m_nextEffect++;
    // One-shot effects stay listed too, until a stop call or end() removes them, since no effect
    // here finishes by itself.
    m_effects[id] = path;
    log("playEffect " + path + " loop=" + (loop ? "1" : "0"));
    return id;
}

void RecordingAudio::stopEffect(unsigned id) {
    m_effects.erase(id);
    log("stopEffect " + std::to_string(id));
}

void RecordingAudio::stopEffectWithKey(const std::string& key) { log("stopEffectWithKey " + key); }

void RecordingAudio::stopAllEffects() {
    m_effects.clear();
    log("stopAllEffects");
}

void RecordingAudio::pauseAllEffects() { log("pauseAllEffects"); }
void RecordingAudio::resumeAllEffects() { log("resumeAllEffects"); }
void RecordingAudio::preloadEffect(const std::string& path) { log("preloadEffect " + path); }
void RecordingAudio::unloadEffect(const std::string& path) { log("unloadEffect " + path); }

void RecordingAudio::setEffectsVolume(float volume) {
    m_effectsVolume = volume;
    log("effectsVolume " + num(volume));
}

void RecordingAudio::end() {
    m_playing = false;
    m_effects.clear();
    log("end");
}

void RecordingAudio::injectMusicEnded() { m_playing = false; }

namespace {
AudioEngine* g_installed = nullptr;
}

AudioEngine& AudioEngine::shared() {
    // Looked up on each call, so a reference kept across installShared may no longer be the shared
    // engine.
    if (g_installed) return *g_installed;
    static AudioEngine process;
    return process;
}

// The pointer is only borrowed: pass null before the installed engine is destroyed.
void AudioEngine::installShared(AudioEngine* audio) { g_installed = audio; }

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    m_backend = backend ? std::move(backend) : std::make_unique<RecordingAudio>();
}

AudioBackend& AudioEngine::backend() {
    if (!m_backend) m_backend = std::make_unique<RecordingAudio>();
    return *m_backend;
}

unsigned AudioEngine::playEffect(const std::string& path, bool loop, int /*times*/) {
    int id = 0;
    // The port's id counts only when it returns true; otherwise the backend issues its own.
    if (m_java && m_java->playEffect(path, loop, id)) return static_cast<unsigned>(id);
    return backend().playEffect(path, loop);
}

unsigned AudioEngine::playEffectWithTimes(const std::string& /*path*/, int /*times*/) { return 0; }

void AudioEngine::stopEffectWithKey(const std::string& key) {
    if (!m_java || !m_java->stopEffectWithKey(key)) backend().stopEffectWithKey(key);
}

}  // namespace eng
