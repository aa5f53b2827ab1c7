#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/audio/game_audio_player.h"
#include "core/tab/tab.h"
#include "engine/audio/audio_engine.h"
#include "engine/testing/captures.h"

namespace {

struct FakeJava : eng::JavaSoundPort {
    std::vector<std::string> calls;
    bool stopEffectWithKey(const std::string& key) override {
        calls.push_back("stop " + key);
        return true;
    }
    bool playEffect(const std::string& path, bool loop, int& id) override {
        calls.push_back("play " + path + (loop ? " loop" : ""));
        id = 1;
        return true;
    }
};

// A fresh recording backend, paths left as given.
struct Audio : ::testing::Test {
    eng::RecordingAudio* rec = nullptr;
    FakeJava java;
    CGameAudioPlayer player;
    void SetUp() override {
        auto b = std::make_unique<eng::RecordingAudio>();
        rec = b.get();
        eng::AudioEngine::shared().setBackend(std::move(b));
        eng::AudioEngine::shared().setJavaPort(&java);
        player.SetPathResolver([](const std::string& f) { return "res/" + f; });
    }
    void TearDown() override {
        eng::AudioEngine::shared().setJavaPort(nullptr);
        eng::AudioEngine::shared().setBackend(nullptr);
    }
    std::vector<float> run(int frames, float dt) {
        rec->clearCalls();
        for (int i = 0; i < frames; ++i) player.UpdateFade(dt);
        return rec->musicVolumes();
    }
};

// A track change fades the old track out over the fade time, starts the new
// one looped, and fades it in; after that the volume is left alone.
TEST_F(Audio, TrackChangeFadeTimeline) {
    player.SetBackgroundMusic("a.mp3", 1.0f);
    EXPECT_EQ(rec->track(), "res/a.mp3");  // nothing was playing: starts at once
    player.SetBackgroundMusic("b.mp3", 1.0f);
    EXPECT_EQ(player.FadeLevel(), 1.0f);
    EXPECT_EQ(rec->track(), "res/a.mp3");
    EXPECT_EQ(run(4, 0.25f), (std::vector<float>{0.75f, 0.5f, 0.25f, 0.0f}));
    EXPECT_EQ(rec->calls().back(), "playMusic res/b.mp3 loop=1");
    EXPECT_EQ(run(6, 0.25f), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(player.FadeLevel(), -1.0f);

    // A change during a fade-out restarts it from full volume.
    player.SetBackgroundMusic("c.mp3", 1.0f);
    run(2, 0.25f);
    player.SetBackgroundMusic("d.mp3", 1.0f);
    EXPECT_EQ(run(1, 0.25f), (std::vector<float>{0.75f}));
}

// The current name does nothing, even when that music is not playing.
TEST_F(Audio, SameNameDoesNothing) {
    player.SetBackgroundMusic("a.mp3", 1.0f);
    rec->stopMusic(true);
    rec->clearCalls();
    player.SetBackgroundMusic("a.mp3", 1.0f);
    player.SetBackgroundMusic("", 1.0f);
    player.SetBackgroundMusic(nullptr, 1.0f);
    EXPECT_TRUE(rec->calls().empty());
}

// Stopping at once, or after a fade that then plays nothing.
TEST_F(Audio, StopBackgroundMusic) {
    player.SetBackgroundMusic("a.mp3", 1.0f);
    player.StopBackgroundMusic(0.0f);
    EXPECT_FALSE(rec->isMusicPlaying());
    EXPECT_EQ(player.MusicName(), "");

    player.SetBackgroundMusic("a.mp3", 1.0f);
    player.StopBackgroundMusic(1.0f);
    EXPECT_TRUE(rec->isMusicPlaying());
    run(4, 0.25f);
    EXPECT_FALSE(rec->isMusicPlaying());
    run(8, 0.25f);
    EXPECT_FALSE(rec->isMusicPlaying());
    EXPECT_EQ(rec->musicVolume(), 1.0f);  // the fade-in on silence restores the volume
}

// Music off and on again starts the last music again at once; switched off
// in the middle of a fade, the next track does not start when the fade
// would have ended, and the volume is not left half-faded.
TEST_F(Audio, MusicSwitch) {
    player.SetBackgroundMusic("a.mp3", 1.0f);
    player.SetBackgroundMusicEnable(false);
    EXPECT_FALSE(rec->isMusicPlaying());
    player.SetBackgroundMusicEnable(true);
    EXPECT_TRUE(rec->isMusicPlaying());
    EXPECT_EQ(rec->track(), "res/a.mp3");

    player.SetBackgroundMusic("b.mp3", 1.0f);
    run(2, 0.25f);
    player.SetBackgroundMusicEnable(false);
    run(8, 0.25f);
    EXPECT_FALSE(rec->isMusicPlaying());
    EXPECT_EQ(rec->musicVolume(), 1.0f);
    // While off, a change only remembers the name.
    player.SetBackgroundMusic("c.mp3", 1.0f);
    EXPECT_FALSE(rec->isMusicPlaying());
    player.SetBackgroundMusicEnable(true);
    EXPECT_EQ(rec->track(), "res/c.mp3");
    EXPECT_TRUE(rec->isMusicPlaying());
}

// A fade time of zero or less switches at once at full volume, and later
// updates never produce an endless or infinite volume.
TEST_F(Audio, NonPositiveFadeSwitchesAtOnce) {
    for (float fade : {0.0f, -1.0f}) {
        SCOPED_TRACE(fade);
        player.StopBackgroundMusic(0.0f);
        player.SetBackgroundMusic("a.mp3", 1.0f);
        player.SetBackgroundMusic(fade == 0.0f ? "b.mp3" : "c.mp3", fade);
        EXPECT_EQ(rec->track(), fade == 0.0f ? "res/b.mp3" : "res/c.mp3");
        EXPECT_TRUE(rec->isMusicPlaying());
        EXPECT_EQ(rec->musicVolume(), 1.0f);
        for (float v : run(4, 0.25f)) EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << v;
    }
    // A direct start with no fade time while a fade-in runs ends that fade.
    player.StopBackgroundMusic(0.0f);
    player.SetBackgroundMusic("d.mp3", 1.0f);
    player.SetBackgroundMusic("e.mp3", 1.0f);
    run(4, 0.25f);  // fade-out done, e.mp3 fading in
    player.StopBackgroundMusic(0.0f);
    player.SetBackgroundMusic("f.mp3", 0.0f);
    auto vols = run(2, 0.25f);
    ASSERT_FALSE(vols.empty());
    EXPECT_EQ(vols.front(), 1.0f);
}

// Keyed effects come from table "audio" (first row of a key wins); with
// effects off nothing plays, but the keyed stop still reaches the Java side.
TEST_F(Audio, KeyedEffects) {
    const char text[] =
        "INT\tSTRING\tSTRING\n1\tclick\tclick.ogg\n2\tclick\tother.ogg\n3\tsilent\t\n4\tboom\tboom.ogg\n";
    LoadTable table;
    ASSERT_TRUE(table.ReadFileFromText("audio", text, std::strlen(text)));
    player.InitFromTable(&table);
    EXPECT_STREQ(player.GetAudioResNameByKey("click"), "click.ogg");
    EXPECT_EQ(player.GetAudioResNameByKey("nope"), nullptr);

    player.PlayEffectWithKey("click", 3, false);
    player.PlayEffectWithKey("boom", 1, true);
    player.PlayEffectWithKey("silent", 1, false);
    player.PlayEffectWithKey("nope", 1, false);
    EXPECT_EQ(java.calls, (std::vector<std::string>{"play res/click.ogg", "play res/boom.ogg loop"}));

    java.calls.clear();
    player.SetEffectEnable(false);
    EXPECT_EQ(rec->calls().back(), "stopAllEffects");
    player.PlayEffectWithKey("click", 1, false);
    player.PlayEffect("x.ogg", 1, false);
    player.PreLoadEffectWithKey("click");
    player.StopEffectWithKey("click");
    EXPECT_EQ(java.calls, (std::vector<std::string>{"stop click"}));
    player.InitFromTable(nullptr);
}

// An "audio" table whose key or file column is not text gives no keys (its
// numbers are not names) and a log line saying why.
TEST_F(Audio, MalformedAudioTableIsReported) {
    const char text[] = "INT\tINT\tSTRING\n1\t7\tclick.ogg\n";
    LoadTable table;
    ASSERT_TRUE(table.ReadFileFromText("audio", text, std::strlen(text)));
    eng::testing::LogCapture log;
    player.InitFromTable(&table);
    EXPECT_TRUE(log.contains("Table 'audio': columns 2 and 3 must be text"));
    EXPECT_EQ(player.PlayEffectWithKey("7", 1, false), 0u);
}

// Coming back from the background resumes only what the switches allow.
TEST_F(Audio, ForegroundResumesBySwitch) {
    player.SetBackgroundMusic("a.mp3", 1.0f);
    player.AppEnterBackground();
    EXPECT_FALSE(rec->isMusicPlaying());
    player.SetEffectEnable(false);
    rec->clearCalls();
    player.AppEnterForeground();
    EXPECT_EQ(rec->calls(), (std::vector<std::string>{"resumeMusic"}));
}

}  // namespace

#include "core/audio/java_sound_port.h"
#include "platform/jni/desktop/desktop_java.h"
#include "platform/testing/platform_scope.h"

namespace {

// Through the Java bridge: the keyed stop reaches the activity's
// "stopEffectWithKey" and a play the sound player's "playEffect" (file and
// loop flag only); where the Java side lacks the method the backend plays.
TEST(JavaSoundPort, ReachesTheJavaSideOrFallsBack) {
    auto owned = std::make_unique<plat::RecordingJava>();
    plat::RecordingJava* java = owned.get();
    plat::testing::PlatformScope platform{std::move(owned)};
    auto b = std::make_unique<eng::RecordingAudio>();
    eng::RecordingAudio* rec = b.get();
    eng::AudioEngine::shared().setBackend(std::move(b));
    CJavaSoundPort::install();

    CGameAudioPlayer player;
    player.SetPathResolver([](const std::string& f) { return f; });
    player.StopEffectWithKey("k");
    player.PlayEffect("boom.ogg", 4, true);
    auto stops = java->callsTo("stopEffectWithKey");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].cls, CJavaSoundPort::kActivityClass);
    EXPECT_EQ(stops[0].sig, "(Ljava/lang/String;)V");
    EXPECT_EQ(std::get<std::string>(stops[0].args.at(0)), "k");
    auto plays = java->callsTo("playEffect");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].sig, "(Ljava/lang/String;Z)I");
    ASSERT_EQ(plays[0].args.size(), 2u);
    EXPECT_EQ(std::get<bool>(plays[0].args[1]), true);
    EXPECT_TRUE(rec->playingEffects().empty());

    java->setMissing(CJavaSoundPort::kSoundPlayerClass, "playEffect", "(Ljava/lang/String;Z)I");
    player.PlayEffect("boom.ogg", 1, false);
    EXPECT_EQ(rec->playingEffects().size(), 1u);

    eng::AudioEngine::shared().setJavaPort(nullptr);
    eng::AudioEngine::shared().setBackend(nullptr);
}

}  // namespace
