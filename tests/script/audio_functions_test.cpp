#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/app/game_wiring.h"
#include "core/audio/game_audio_manager.h"
#include "core/states/script_system.h"
#include "engine/audio/audio_engine.h"
#include "engine/loop/clock.h"
#include "engine/stage/engine.h"
#include "engine/testing/captures.h"
#include "services/user_data.h"

namespace {

// The audio functions of Global on a real interpreter, over the recording
// backend and a store in memory.
struct AudioScriptFunctions : ::testing::Test {
    std::unique_ptr<eng::Engine> engine;
    eng::RecordingAudio* rec = nullptr;
    void SetUp() override {
        eng::Engine::Options options;
        options.clock = std::make_unique<eng::ManualClock>();
        options.glyphs = "fake";
        engine = std::make_unique<eng::Engine>(std::move(options));
        InstallGameWiring();
        CScriptSystem::SharedManager()->Init();
        rec = dynamic_cast<eng::RecordingAudio*>(&engine->audio().backend());
        ASSERT_NE(rec, nullptr);
        rec->clearCalls();
    }
    void TearDown() override {
        CScriptSystem::purgeShared();
        CGameAudioManager::PurgeShared();
        CUserData::purgeShared();
        engine.reset();
    }
    bool run(const char* src) { return CScriptSystem::SharedManager()->DoString(src); }
    std::vector<std::string> calls() {
        std::vector<std::string> c = rec->calls();
        rec->clearCalls();
        return c;
    }
};

// Optional arguments take their defaults: count 1 and no loop for effects,
// a 0.8 s fade for a new track, an immediate stop.
TEST_F(AudioScriptFunctions, MusicAndEffectsWithTheirDefaults) {
    ASSERT_TRUE(run("Global:PlayEffect('hit.wav'); Global:PlayEffect('hit.wav', 3, true)"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"playEffect hit.wav loop=0", "playEffect hit.wav loop=1"}));

    CGameAudioManager* audio = CGameAudioManager::SharedManager();
    ASSERT_TRUE(run("Global:SetBackgroundMusic('a.ogg')"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"playMusic a.ogg loop=1"}));
    EXPECT_FLOAT_EQ(audio->FadeTime(), 0.8f);
    // A playing track fades out over the given time before the next.
    ASSERT_TRUE(run("Global:SetBackgroundMusic('b.ogg', 2)"));
    EXPECT_FLOAT_EQ(audio->FadeLevel(), 1.0f);
    EXPECT_FLOAT_EQ(audio->FadeTime(), 2.0f);
    calls();
    ASSERT_TRUE(run("Global:StopBackgroundMusic()"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"stopMusic release=1"}));
    EXPECT_EQ(audio->MusicName(), "");

    ASSERT_TRUE(run("Global:SetBackgroundMusicVolume(0.5); Global:SetEffectsVolume(0.25)"));
    EXPECT_EQ(calls(), (std::vector<std::string>{"volume 0.5", "effectsVolume 0.25"}));
}

// The music switch is saved at once; the effect switch waits for the next
// save, and while off no effect plays.
TEST_F(AudioScriptFunctions, SwitchesReachTheSettings) {
    eng::KeyValueStore& store = engine->userDefaults();
    ASSERT_TRUE(
        run("Global:SetEffectEnable(false); effects = Global:IsEffectEnable()"
            "; Global:PlayEffect('hit.wav'); Global:PlayEffectWithKey('beep')"));
    EXPECT_EQ(calls(), std::vector<std::string>{"stopAllEffects"});
    EXPECT_FALSE(CGameAudioManager::SharedManager()->IsEffectEnable());
    EXPECT_FALSE(CUserData::shared()->GetEffectEnable());
    EXPECT_TRUE(store.getBool("SoundEffectEnable", true)) << "saved only with the settings";

    ASSERT_TRUE(run("Global:SetBackgroundMusicEnable(false); music = Global:IsBackgroundMusicEnable()"));
    EXPECT_FALSE(CGameAudioManager::SharedManager()->IsBackgroundMusicEnable());
    EXPECT_FALSE(store.getBool("BgMusicEnable", true));
    EXPECT_FALSE(store.getBool("SoundEffectEnable", true)) << "the music save writes both switches";
}

// A wrong argument kind is a script error, and nothing plays.
TEST_F(AudioScriptFunctions, WrongArgumentIsAScriptError) {
    eng::testing::BoxCapture boxes;
    EXPECT_FALSE(run("Global:PlayEffect({})"));
    EXPECT_TRUE(calls().empty());
    const auto& b = boxes.boxes();
    EXPECT_TRUE(std::any_of(b.begin(), b.end(), [](const eng::BoxRecord& r) {
        return r.text.find("'CGlobalScriptFunction::PlayEffect' Param 2 is not String") != std::string::npos;
    }));
}

}  // namespace
