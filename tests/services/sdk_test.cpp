// The SDK bridge: callbacks by code before and after the game is up, the
// bounded init retry, texts handed to Java, missing methods and the SDK's
// user-info file.
#include "core/resources/codec/method.h"
#include "engine/testing/captures.h"
#include "platform/jni/game_sdk_entries.h"
#include "services/java_text.h"
#include "services/service_settings.h"
#include "tests/services/services_fixture.h"

namespace servicestest {
namespace {

using Sdk = ServicesTest;

constexpr int kLoginEvent = 343;
constexpr int kPayEvent = 346;

TEST_F(Sdk, CallbacksByCodeBeforeAndAfterTheGameIsUp) {
    plat::sdk::InitCallback(1, "ok");
    EXPECT_TRUE(getSdkInited());
    EXPECT_EQ(java->callsTo("login").size(), 1u);  // success starts the login
    EXPECT_TRUE(events.empty());

    // Before the game's resources are up: flags and values, no event.
    plat::sdk::LoginCallback(1, "", "acc-1", "sess-1");
    EXPECT_TRUE(getSdkLogined());
    EXPECT_EQ(CUserData::shared()->GetUin(), "acc-1");
    EXPECT_EQ(CUserData::shared()->GetSession(), "sess-1");
    EXPECT_TRUE(events.empty());

    gameInited = true;
    plat::sdk::LoginCallback(2, "", "acc-2", "sess-2");
    EXPECT_FALSE(getSdkLogined());
    EXPECT_EQ(CUserData::shared()->GetUin(), "acc-1");
    EXPECT_EQ(CUserData::shared()->GetSession(), "sess-1");
    plat::sdk::LoginCallback(1, "", "acc-3", "sess-3");
    EXPECT_EQ(CUserData::shared()->GetUin(), "acc-3");
    plat::sdk::PayCallback(1, "order 7");
    gameInited = false;
    plat::sdk::PayCallback(0, "x");  // pay reports whatever the state
    EXPECT_EQ(events,
              (std::vector<Event>{
                  {kLoginEvent, {"0"}}, {kLoginEvent, {"1"}}, {kPayEvent, {"1", "order 7"}}, {kPayEvent, {"0", "x"}}}));
    plat::sdk::SwitchAccountCallback(1, "a", "b", "c");
    EXPECT_EQ(CUserData::shared()->GetUin(), "acc-3");
}

// Guards against a failing SDK spinning: the retry waits for the next frame
// (so an SDK that answers inside `init` cannot recurse), a second report in
// the same frame adds no retry, and after the retry setting it stops with
// one log line; the flag stays 0. A success starts the count again.
TEST_F(Sdk, FailingInitRetriesNextFrameAndStops) {
    eng::testing::LogCapture log;
    plat::sdk::InitCallback(0, "");
    plat::sdk::InitCallback(0, "");
    EXPECT_TRUE(java->callsTo("init").empty());  // not inside the callback
    int inits = 0;
    for (int frame = 0; frame < 20; ++frame) {
        eng::MainQueue::shared().drain();
        const auto calls = java->callsTo("init");
        java->clear();
        // The SDK fails every time it is asked.
        for (std::size_t k = 0; k < calls.size(); ++k) {
            ++inits;
            plat::sdk::InitCallback(0, "");
        }
    }
    EXPECT_EQ(inits, serviceSettings().sdkInitRetries);
    EXPECT_EQ(eng::MainQueue::shared().pending(), 0u);
    EXPECT_FALSE(getSdkInited());
    EXPECT_TRUE(log.contains("giving up"));

    sdk_testing::Reset();
    plat::sdk::InitCallback(0, "");
    eng::MainQueue::shared().drain();
    EXPECT_EQ(java->callsTo("init").size(), 1u);
    plat::sdk::InitCallback(1, "");
    EXPECT_TRUE(getSdkInited());
    EXPECT_EQ(sdk_testing::InitRetriesLeft(), serviceSettings().sdkInitRetries);
}

// Guards against GBK or broken bytes reaching the Java side, where they
// abort the virtual machine.
TEST_F(Sdk, TextsReachJavaAsUtf8) {
    const std::string gbk = "\xC4\xE3\xBA\xC3";  // two GBK characters
    std::string utf8;
    eng::CMethod::mbcs_to_utf8(gbk, utf8);
    ASSERT_EQ(utf8, "\xE4\xBD\xA0\xE5\xA5\xBD");
    QVSdk::pay(gbk, "plain", utf8, 1, 2, 3, "a", "b", 4, 5, "c", "d");
    const auto pays = java->callsTo("pay");
    ASSERT_EQ(pays.size(), 1u);
    ASSERT_EQ(pays[0].args.size(), 12u);
    EXPECT_EQ(std::get<std::string>(pays[0].args[0]), utf8);
    EXPECT_EQ(std::get<std::string>(pays[0].args[1]), "plain");
    EXPECT_EQ(std::get<std::string>(pays[0].args[2]), utf8);
    EXPECT_EQ(std::get<int>(pays[0].args[3]), 1);
    EXPECT_EQ(std::get<int>(pays[0].args[9]), 5);
    EXPECT_EQ(pays[0].cls, kGameSdkClass);
    TDADOnPay(gbk, "o", 3, "CNY", "t");
    EXPECT_EQ(std::get<std::string>(java->callsTo("onPay").at(0).args[0]), utf8);

    const struct {
        std::string in, out;
    } cases[] = {
        {"abc", "abc"},
        {"\xFF\xFE"
         "a",
         "\xEF\xBF\xBD\xEF\xBF\xBD"
         "a"},  // neither UTF-8 nor GBK
        {std::string("a\0b", 3),
         "a\xC0\x80"
         "b"},                                             // NUL as Java keeps it
        {"\xF0\x9F\x98\x80", "\xED\xA0\xBD\xED\xB8\x80"},  // above U+FFFF: a surrogate pair
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(JavaText(cases[k].in), cases[k].out) << k;
    // A text cut in the middle of a character comes out valid either way.
    const std::string cut = JavaText("\xE4\xBD");
    EXPECT_EQ(JavaText(cut), cut);
}

TEST_F(Sdk, MissingMethodsAndTheUserInfoFile) {
    java->setMissing(kPlatformHandlerClass, "getIPAddress", "()Ljava/lang/String;");
    EXPECT_EQ(getIPAddressJNI(), "");
    java->setMissing(kGameSdkClass, "login", "()V");
    java->clear();
    QVSdk::login();
    EXPECT_TRUE(java->callsTo("login").empty());
    showWebViewJNI(1, 2, 3, 4, "http://x/");
    const auto web = java->callsTo("showWebPage");
    ASSERT_EQ(web.size(), 1u);
    EXPECT_EQ(web[0].sig, "(IIIILjava/lang/String;)V");

    plat::sdk::SetExStorageDirectoryPath(dir + "sd");
    EXPECT_EQ(getQVSdkUserInfoJson(), "");
    ASSERT_TRUE(eng::FileAccess::makeDirs(dir + "sd/.qvsdk/.userinfo"));
    writeFile(dir + "sd/.qvsdk/.userinfo/quilvex_user_2.3.cfg", "{\"u\":1}");
    EXPECT_EQ(getQVSdkUserInfoJson(), "{\"u\":1}");
    writeFile(dir + "sd/.qvsdk/.userinfo/quilvex_user_2.3.cfg", "changed");
    EXPECT_EQ(getQVSdkUserInfoJson(), "{\"u\":1}");  // read once it is not empty

    EXPECT_EQ(getExternalStorageDirectory(), dir + "sd");
    EXPECT_EQ(plat::sdk::GameId(), "311");
    EXPECT_EQ(plat::sdk::ChannelId(), "538639282");
    EXPECT_EQ(plat::sdk::AttributionKey(), "0");
    EXPECT_EQ(plat::sdk::AnalyticsGameKey(), serviceSettings().analyticsGameKey);
    EXPECT_EQ(plat::sdk::AnalyticsAdKey().size(), 32u);
}

}  // namespace
}  // namespace servicestest
