#include "engine/audio/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <vector>

#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"

namespace eng {

namespace {

// The mixer is one per process; a second backend would share its channels.
bool g_deviceOpen = false;

constexpr int kChannels = 16;

int mixerVolume(float volume) {
    const float v = std::isnan(volume) ? 1.0f : std::clamp(volume, 0.0f, 1.0f);
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

// The whole file through the file access in use (plain or packaged); false,
// after a log line, when there is nothing to decode.
bool readSound(const std::string& path, const char* what, Bytes& out) {
    out.clear();
    if (path.empty()) {
        logLine("[audio] %s with no file name: silence", what);
        return false;
    }
    if (!FileAccess::shared().readFile(path, "rb", false, out) || out.empty()) {
        logLine("[audio] %s '%s' cannot be read: silence", what, path.c_str());
        out.clear();
        return false;
    }
    if (out.size() > static_cast<std::size_t>(INT_MAX)) {
        logLine("[audio] %s '%s' is too large to play: silence", what, path.c_str());
        out.clear();
        return false;
    }
    return true;
}

}  // namespace

struct SdlAudio::State {
    // Music streams from its bytes, so they live as long as the decoder.
    // The reader is ours to close: the mixer does not close it on every
    // failure path.
    struct Track {
        Bytes bytes;
        SDL_RWops* rw = nullptr;
        Mix_Music* music = nullptr;
        ~Track() {
            if (music) Mix_FreeMusic(music);
            if (rw) SDL_RWclose(rw);
        }
    };
    struct Playing {
        int channel = -1;
        std::string path;
    };

    std::map<std::string, std::unique_ptr<Track>> tracks;
    std::string currentTrack;

    std::map<std::string, Mix_Chunk*> chunks;
    std::map<unsigned, Playing> playing;
    std::vector<unsigned> channelOwner = std::vector<unsigned>(kChannels, 0);
    unsigned nextId = 1;
    int effectsVolume = MIX_MAX_VOLUME;

    Track* track(const std::string& path) {
        auto it = tracks.find(path);
        if (it != tracks.end()) return it->second.get();
        auto t = std::make_unique<Track>();
        if (!readSound(path, "music file", t->bytes)) return nullptr;
        t->rw = SDL_RWFromConstMem(t->bytes.data(), static_cast<int>(t->bytes.size()));
        t->music = t->rw ? Mix_LoadMUS_RW(t->rw, 0) : nullptr;
        if (!t->music) {
            logLine("[audio] music file '%s' does not decode (%s): silence", path.c_str(), Mix_GetError());
            return nullptr;
        }
        return tracks.emplace(path, std::move(t)).first->second.get();
    }

    void freeTrack(const std::string& path) {
        auto it = tracks.find(path);
        if (it == tracks.end()) return;
        tracks.erase(it);
    }

    Mix_Chunk* chunk(const std::string& path) {
        auto it = chunks.find(path);
        if (it != chunks.end()) return it->second;
        Bytes bytes;
        if (!readSound(path, "sound effect", bytes)) return nullptr;
        // The chunk is decoded whole, so the bytes may go afterwards.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (!c) {
            logLine("[audio] sound effect '%s' does not decode (%s): silence", path.c_str(), Mix_GetError());
            return nullptr;
        }
        Mix_VolumeChunk(c, effectsVolume);
        chunks.emplace(path, c);
        return c;
    }

    // The channel still plays the effect `id` (and not a later one).
    int channelOf(unsigned id) const {
        auto it = playing.find(id);
        if (it == playing.end()) return -1;
        const int ch = it->second.channel;
        if (channelOwner[static_cast<std::size_t>(ch)] != id || !Mix_Playing(ch)) return -1;
        return ch;
    }

    void forgetFinished() {
        for (auto it = playing.begin(); it != playing.end();) {
            if (channelOf(it->first) < 0)
                it = playing.erase(it);
            else
                ++it;
        }
    }
};

std::unique_ptr<SdlAudio> SdlAudio::open(std::string* error) {
    auto fail = [error](std::string why) -> std::unique_ptr<SdlAudio> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (g_deviceOpen) return fail("the audio device is already open");
    // Interrupts stay the program's: SDL would otherwise turn them into a
    // quit event nobody reads.
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_DEFAULT);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(std::string("no audio: ") + SDL_GetError());
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        std::string why = std::string("the audio device does not open: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(why);
    }
    // WAV needs no decoder library; OGG and MP3 are there when the mixer
    // was built with them. A missing one only refuses files of its kind.
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    Mix_AllocateChannels(kChannels);
    g_deviceOpen = true;
    return std::unique_ptr<SdlAudio>(new SdlAudio(std::make_unique<State>()));
}

SdlAudio::SdlAudio(std::unique_ptr<State> state) : m(std::move(state)) {}

SdlAudio::~SdlAudio() {
    end();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_deviceOpen = false;
}

void SdlAudio::playMusic(const std::string& path, bool loop) {
    State::Track* t = m->track(path);
    if (!t) {
        // What played before does not go on in the missing track's place.
        Mix_HaltMusic();
        m->freeTrack(m->currentTrack);
        m->currentTrack.clear();
        return;
    }
    // The track played before is not kept: switching tracks holds one.
    if (!m->currentTrack.empty() && m->currentTrack != path) m->freeTrack(m->currentTrack);
    m->currentTrack = path;
    if (Mix_PlayMusic(t->music, loop ? -1 : 1) != 0)
        logLine("[audio] music file '%s' does not play (%s)", path.c_str(), Mix_GetError());
}

void SdlAudio::stopMusic(bool release) {
    Mix_HaltMusic();
    if (release && !m->currentTrack.empty()) {
        m->freeTrack(m->currentTrack);
        m->currentTrack.clear();
    }
}

void SdlAudio::pauseMusic() { Mix_PauseMusic(); }
void SdlAudio::resumeMusic() { Mix_ResumeMusic(); }
void SdlAudio::preloadMusic(const std::string& path) { m->track(path); }
bool SdlAudio::isMusicPlaying() const { return Mix_PlayingMusic() && !Mix_PausedMusic(); }
void SdlAudio::setMusicVolume(float volume) { Mix_VolumeMusic(mixerVolume(volume)); }

unsigned SdlAudio::playEffect(const std::string& path, bool loop) {
    Mix_Chunk* c = m->chunk(path);
    if (!c) return 0;
    m->forgetFinished();
    const int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels) {
        if (ch >= 0) Mix_HaltChannel(ch);
        logLine("[audio] sound effect '%s' not played: every channel is busy", path.c_str());
        return 0;
    }
    const unsigned id = m->nextId++;
    if (m->nextId == 0) m->nextId = 1;  // 0 means "nothing plays"
    m->channelOwner[static_cast<std::size_t>(ch)] = id;
    m->playing[id] = State::Playing{ch, path};
    return id;
}

void SdlAudio::stopEffect(unsigned id) {
    const int ch = m->channelOf(id);
    if (ch >= 0) Mix_HaltChannel(ch);
    m->playing.erase(id);
}

void SdlAudio::stopEffectWithKey(const std::string& key) {
    for (auto it = m->playing.begin(); it != m->playing.end();) {
        if (it->second.path != key) {
            ++it;
            continue;
        }
        const int ch = m->channelOf(it->first);
        if (ch >= 0) Mix_HaltChannel(ch);
        it = m->playing.erase(it);
    }
}

void SdlAudio::stopAllEffects() {
    Mix_HaltChannel(-1);
    m->playing.clear();
}

void SdlAudio::pauseAllEffects() { Mix_Pause(-1); }
void SdlAudio::resumeAllEffects() { Mix_Resume(-1); }
void SdlAudio::preloadEffect(const std::string& path) { m->chunk(path); }

void SdlAudio::unloadEffect(const std::string& path) {
    auto it = m->chunks.find(path);
    if (it == m->chunks.end()) return;
    // Freeing a chunk halts the channels that play it.
    Mix_FreeChunk(it->second);
    m->chunks.erase(it);
    for (auto p = m->playing.begin(); p != m->playing.end();)
        p = p->second.path == path ? m->playing.erase(p) : std::next(p);
}

void SdlAudio::setEffectsVolume(float volume) {
    m->effectsVolume = mixerVolume(volume);
    for (auto& [path, c] : m->chunks) Mix_VolumeChunk(c, m->effectsVolume);
}

void SdlAudio::end() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    m->playing.clear();
    for (auto& [path, c] : m->chunks) Mix_FreeChunk(c);
    m->chunks.clear();
    m->tracks.clear();
    m->currentTrack.clear();
}

bool SdlAudio::isEffectPlaying(unsigned id) const { return m->channelOf(id) >= 0; }
bool SdlAudio::isEffectLoaded(const std::string& path) const { return m->chunks.count(path) != 0; }

}  // namespace eng
