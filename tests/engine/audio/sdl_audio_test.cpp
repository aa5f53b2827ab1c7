// The SDL2_mixer backend on SDL's "dummy" audio driver: it mixes for real,
// so what plays, stops and fails is observable, but nothing is heard. Sounds
// come from a file access that serves bytes from memory under names no disk
// holds, as a resource package does.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/sdl/sdl_audio.h"
#include "engine/data/file_access.h"
#include "engine/stage/engine.h"
#include "engine/testing/captures.h"

namespace {

eng::Bytes toneWav(double seconds, double freq = 440.0) {
    const std::uint32_t rate = 11025;
    const auto n = static_cast<std::uint32_t>(seconds * rate);
    eng::Bytes out;
    auto u32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto u16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<unsigned char>(v));
        out.push_back(static_cast<unsigned char>(v >> 8));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    u32(36 + 2 * n);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(2 * n);
    for (std::uint32_t i = 0; i < n; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(6.2831853 * freq * i / rate))));
    return out;
}

// Serves named byte strings only, and counts the reads.
class MemoryFiles : public eng::FileAccess {
public:
    std::map<std::string, eng::Bytes> files;
    std::map<std::string, int> reads;
    bool readFile(const std::string& name, const char*, bool, eng::Bytes& out) override {
        ++reads[name];
        auto it = files.find(name);
        if (it == files.end()) {
            out.clear();
            return false;
        }
        out = it->second;
        return true;
    }
};

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        auto files = std::make_unique<MemoryFiles>();
        m_files = files.get();
        m_previous = eng::FileAccess::install(std::move(files));
        m_files->files["pkg/loop.wav"] = toneWav(0.5);
        m_files->files["pkg/other.wav"] = toneWav(0.5, 660.0);
        std::string error;
        m_audio = eng::SdlAudio::open(&error);
        ASSERT_TRUE(m_audio) << error;
    }
    void TearDown() override {
        m_audio.reset();
        eng::FileAccess::install(std::move(m_previous));
    }

    MemoryFiles* m_files = nullptr;
    std::unique_ptr<eng::FileAccess> m_previous;
    std::unique_ptr<eng::SdlAudio> m_audio;
};

// Whatever is wrong with a sound file, the call logs it, plays silence and
// leaves the backend working: a good sound plays right after.
TEST_F(SdlAudioTest, UnplayableFilesAreLoggedAndSilent) {
    const eng::Bytes good = toneWav(0.1);
    eng::Bytes unknownFormat = good;
    unknownFormat[20] = 0x77;  // the format tag
    unknownFormat[21] = 0x77;
    const std::map<std::string, eng::Bytes> cases = {
        {"pkg/empty.wav", {}},
        {"pkg/text.wav", {'n', 'o', ' ', 's', 'o', 'u', 'n', 'd'}},
        {"pkg/unknown_format.wav", unknownFormat},
        {"pkg/header_only.wav", eng::Bytes(good.begin(), good.begin() + 12)},
    };
    for (const auto& [name, bytes] : cases) m_files->files[name] = bytes;
    std::vector<std::string> names = {"pkg/missing.wav", ""};
    for (const auto& c : cases) names.push_back(c.first);

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        eng::testing::LogCapture log;
        EXPECT_EQ(m_audio->playEffect(name, false), 0u);
        m_audio->preloadEffect(name);
        EXPECT_FALSE(m_audio->isEffectLoaded(name));
        m_audio->playMusic(name, true);
        EXPECT_FALSE(m_audio->isMusicPlaying());
        m_audio->stopMusic(true);
        EXPECT_TRUE(log.contains("[audio]")) << "nothing logged";
        if (!name.empty()) {
            EXPECT_TRUE(log.contains("'" + name + "'"));
        }
    }

    const unsigned id = m_audio->playEffect("pkg/loop.wav", true);
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(m_audio->isEffectPlaying(id));
    m_audio->playMusic("pkg/loop.wav", true);
    EXPECT_TRUE(m_audio->isMusicPlaying());
}

// A missing next track stops the one playing: it does not go on in its place.
TEST_F(SdlAudioTest, MissingTrackStopsThePlayingOne) {
    m_audio->playMusic("pkg/loop.wav", true);
    ASSERT_TRUE(m_audio->isMusicPlaying());
    m_audio->playMusic("pkg/missing.wav", true);
    EXPECT_FALSE(m_audio->isMusicPlaying());
}

// Effects are told apart by id, by the file a key names and by unloading;
// pausing keeps them, stopping all ends them.
TEST_F(SdlAudioTest, EffectsStopByIdKeyUnloadAndAll) {
    const unsigned a = m_audio->playEffect("pkg/loop.wav", true);
    const unsigned b = m_audio->playEffect("pkg/other.wav", true);
    const unsigned a2 = m_audio->playEffect("pkg/loop.wav", true);
    ASSERT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_NE(a, a2);
    EXPECT_EQ(m_files->reads["pkg/loop.wav"], 1) << "a decoded effect is kept";

    m_audio->stopEffect(a);
    EXPECT_FALSE(m_audio->isEffectPlaying(a));
    EXPECT_TRUE(m_audio->isEffectPlaying(b));
    EXPECT_TRUE(m_audio->isEffectPlaying(a2));
    m_audio->stopEffect(a);  // again: nothing else stops
    EXPECT_TRUE(m_audio->isEffectPlaying(a2));

    m_audio->stopEffectWithKey("pkg/other.wav");
    EXPECT_FALSE(m_audio->isEffectPlaying(b));
    EXPECT_TRUE(m_audio->isEffectPlaying(a2));

    m_audio->pauseAllEffects();
    EXPECT_TRUE(m_audio->isEffectPlaying(a2));
    m_audio->resumeAllEffects();

    m_audio->unloadEffect("pkg/loop.wav");
    EXPECT_FALSE(m_audio->isEffectLoaded("pkg/loop.wav"));
    EXPECT_FALSE(m_audio->isEffectPlaying(a2));

    const unsigned c = m_audio->playEffect("pkg/loop.wav", true);
    const unsigned d = m_audio->playEffect("pkg/other.wav", true);
    EXPECT_EQ(m_files->reads["pkg/loop.wav"], 2) << "an unloaded effect is read again";
    m_audio->setEffectsVolume(0.25f);
    m_audio->stopAllEffects();
    EXPECT_FALSE(m_audio->isEffectPlaying(c));
    EXPECT_FALSE(m_audio->isEffectPlaying(d));
}

// A finished effect's channel goes to the next effect; stopping the old id
// then leaves the new effect alone.
TEST_F(SdlAudioTest, StaleIdDoesNotStopALaterEffect) {
    m_files->files["pkg/blip.wav"] = toneWav(0.01);
    const unsigned old = m_audio->playEffect("pkg/blip.wav", false);
    ASSERT_NE(old, 0u);
    for (int i = 0; i < 200 && m_audio->isEffectPlaying(old); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(m_audio->isEffectPlaying(old));
    const unsigned later = m_audio->playEffect("pkg/loop.wav", true);
    m_audio->stopEffect(old);
    EXPECT_TRUE(m_audio->isEffectPlaying(later));
}

// Music: pause and resume; a stop keeps the decoded track unless released;
// a preloaded track is read once; a track switched away from is dropped.
TEST_F(SdlAudioTest, MusicPauseResumeStopAndRelease) {
    m_audio->preloadMusic("pkg/loop.wav");
    m_audio->playMusic("pkg/loop.wav", true);
    EXPECT_EQ(m_files->reads["pkg/loop.wav"], 1);
    EXPECT_TRUE(m_audio->isMusicPlaying());
    m_audio->setMusicVolume(0.5f);
    m_audio->pauseMusic();
    EXPECT_FALSE(m_audio->isMusicPlaying());
    m_audio->resumeMusic();
    EXPECT_TRUE(m_audio->isMusicPlaying());

    m_audio->stopMusic(false);
    EXPECT_FALSE(m_audio->isMusicPlaying());
    m_audio->playMusic("pkg/loop.wav", false);
    EXPECT_TRUE(m_audio->isMusicPlaying());
    EXPECT_EQ(m_files->reads["pkg/loop.wav"], 1);

    m_audio->stopMusic(true);
    m_audio->playMusic("pkg/loop.wav", true);
    EXPECT_EQ(m_files->reads["pkg/loop.wav"], 2) << "a released track is read again";
    // Switching tracks keeps only the new one.
    m_audio->playMusic("pkg/other.wav", true);
    m_audio->playMusic("pkg/loop.wav", true);
    EXPECT_EQ(m_files->reads["pkg/loop.wav"], 3);
    EXPECT_TRUE(m_audio->isMusicPlaying());

    m_audio->end();
    EXPECT_FALSE(m_audio->isMusicPlaying());
}

// The engine picks its audio backend by name; one that cannot start, or a
// name it does not know, leaves the recording backend and a log line.
TEST(EngineAudioBackend, ChosenByNameWithFallback) {
    struct Case {
        const char* driver;
        const char* name;
        const char* chosen;
        bool logged;
    };
    const Case cases[] = {
        {"dummy", "recording", "recording", false},
        {"dummy", "sdl", "sdl", false},
        {"no_such_driver", "sdl", "recording", true},
        {"dummy", "speakers", "recording", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + " " + c.name);
        ::setenv("SDL_AUDIODRIVER", c.driver, 1);
        eng::testing::LogCapture log;
        eng::Engine::Options options;
        options.glyphs = "fake";
        options.audio = c.name;
        eng::Engine engine(std::move(options));
        EXPECT_EQ(engine.audioBackendName(), c.chosen);
        const bool sdl = dynamic_cast<eng::SdlAudio*>(&eng::AudioEngine::shared().backend()) != nullptr;
        EXPECT_EQ(sdl, std::string(c.chosen) == "sdl");
        EXPECT_EQ(log.contains("[audio]"), c.logged);
    }
}

}  // namespace

// The demo ships its buttons' click as Ogg Vorbis (tools/gen_demo_sounds.py):
// it decodes and plays like the WAV sounds beside it.
TEST_F(SdlAudioTest, DemoClickSoundDecodes) {
    for (const char* name : {"click.ogg", "beep.wav"}) {
        SCOPED_TRACE(name);
        eng::Bytes bytes;
        eng::FileAccess plain;
        ASSERT_TRUE(plain.readFile(std::string(GAME_SOURCE_DIR) + "/demo/sounds/" + name, "rb", false, bytes));
        m_files->files[std::string("pkg/") + name] = bytes;
        eng::testing::LogCapture log;
        m_audio->preloadEffect(std::string("pkg/") + name);
        EXPECT_TRUE(m_audio->isEffectLoaded(std::string("pkg/") + name));
        EXPECT_NE(m_audio->playEffect(std::string("pkg/") + name, false), 0u);
        EXPECT_FALSE(log.contains("[audio]"));
    }
}
