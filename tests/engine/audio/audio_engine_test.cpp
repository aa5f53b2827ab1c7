#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"

namespace {

struct FakeJava : eng::JavaSoundPort {
    std::vector<std::string> calls;
    bool stopEffectWithKey(const std::string& key) override {
        calls.push_back("stop " + key);
        return true;
    }
    bool playEffect(const std::string& path, bool loop, int& id) override {
        calls.push_back("play " + path + (loop ? " loop" : ""));
        id = 77;
        return true;
    }
};

// The engine's additions: the keyed stop and the three-argument play go to
// the Java sound player (without the count); the count-only play plays nothing.
TEST(AudioEngine, JavaSideCallsAndCountOnlyPlay) {
    auto& engine = eng::AudioEngine::shared();
    auto backend = std::make_unique<eng::RecordingAudio>();
    eng::RecordingAudio* rec = backend.get();
    engine.setBackend(std::move(backend));
    FakeJava java;
    engine.setJavaPort(&java);
    EXPECT_EQ(engine.playEffect("hit.ogg", true, 5), 77u);
    engine.stopEffectWithKey("k1");
    EXPECT_EQ(engine.playEffectWithTimes("hit.ogg", 3), 0u);
    EXPECT_EQ(java.calls, (std::vector<std::string>{"play hit.ogg loop", "stop k1"}));
    EXPECT_TRUE(rec->calls().empty());

    // Without a Java side (desktop) the backend gets the effect calls.
    engine.setJavaPort(nullptr);
    unsigned id = engine.playEffect("a.ogg", false, 1);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(rec->playingEffects().at(id), "a.ogg");
    engine.stopEffectWithKey("k2");
    EXPECT_EQ(rec->calls().back(), "stopEffectWithKey k2");
    engine.setBackend(nullptr);
}

// The recording backend keeps the music state the fade logic reads.
TEST(RecordingAudio, KeepsMusicState) {
    eng::RecordingAudio a;
    EXPECT_FALSE(a.isMusicPlaying());
    a.playMusic("m.mp3", true);
    EXPECT_TRUE(a.isMusicPlaying());
    a.pauseMusic();
    EXPECT_FALSE(a.isMusicPlaying());
    a.resumeMusic();
    EXPECT_TRUE(a.isMusicPlaying());
    a.injectMusicEnded();
    EXPECT_FALSE(a.isMusicPlaying());
    a.setMusicVolume(0.5f);
    EXPECT_EQ(a.musicVolume(), 0.5f);
    EXPECT_EQ(a.calls().front(), "playMusic m.mp3 loop=1");
}

}  // namespace
