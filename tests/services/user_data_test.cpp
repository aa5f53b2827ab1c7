// Local settings across runs, the language choice and the default account.
#include "services/service_settings.h"
#include "tests/services/services_fixture.h"

namespace servicestest {
namespace {

using UserData = ServicesTest;

// Guards against the first-run defaults being written again (a second run
// starting with the shipped password), stored values not coming back, or a
// patch restart keeping the session's values.
TEST_F(UserData, FirstRunLaterRunAndPatchRestart) {
    CUserData* u = CUserData::shared();
    eng::KeyValueStore& store = eng::engine().userDefaults();
    // These fallbacks differ from the expected values, so a key that the first shared() call left
    // unwritten fails here instead of passing by default.
    EXPECT_EQ(store.getInt("IsFirstInit", 0), 1);
    EXPECT_TRUE(store.getBool("BgMusicEnable", false));
    EXPECT_TRUE(store.getBool("SoundEffectEnable", false));
    EXPECT_EQ(store.getString("Language", "x"), "");
    EXPECT_EQ(store.getInt("NewPlayerRecord", 9), 0);
    EXPECT_EQ(u->GetPassWd(), serviceSettings().firstRunPassword);
    // Pins the password as non-empty. A search for an empty string matches at position 0, so the
    // file check below would otherwise say nothing about the password.
    EXPECT_EQ(u->GetPassWd().size(), 6u);
    // The file holds the values, but never the password.
    EXPECT_EQ(readFile(dir + "user_defaults.txt").find(serviceSettings().firstRunPassword), std::string::npos);

    u->SetBackgroundMusicEnable(false);
    u->SetNewPlayerRecord(5);
    u->SetLanguage(std::string("fr"));
    // Set although it is not expected back: the account name belongs to the session, and both
    // restarts below must leave it empty.
    u->SetUin("account-1");
    u->SaveUserData();

    // Both start opposite to the values expected below, so the first round passes only if the
    // restart reports the stored switches through the hook.
    bool music = true, effects = false;
    ServicesHooks::get().audioSwitches = [&](bool m, bool e) {
        music = m;
        effects = e;
    };
    for (const char* how : {"later run", "patch restart"}) {
        SCOPED_TRACE(how);
        if (std::string(how) == "later run")
            nextRun();
        else
            CUserData::purgeShared();
        // Fetched again after either kind of restart; the pointer from before it is not used any
        // more.
        u = CUserData::shared();
        EXPECT_EQ(u->GetPassWd(), "");
        EXPECT_EQ(u->GetUin(), "");
        EXPECT_FALSE(u->GetBackgroundMusicEnable());
        EXPECT_TRUE(u->GetEffectEnable());
        EXPECT_FALSE(music);
        EXPECT_TRUE(effects);
        EXPECT_EQ(u->GetNewPlayerRecord(), 5);
        EXPECT_EQ(u->GetLanguage(), "fr");
    }
}

TEST_F(UserData, InitLanguageFromTheDeviceOrTheStore) {
    // A null stored code leaves the choice to the device. "pt" is not supported and falls back to
    // English, "zh" becomes "zh-Hans", and in the last row the stored "kr" wins over the device's
    // "en".
    const struct {
        const char* device;
        const char* stored;
        const char* code;
        int index;
    } cases[] = {
        {"jp", nullptr, "jp", 3},      {"en", nullptr, "en", 2}, {"pt", nullptr, "en", 2},
        {"zh", nullptr, "zh-Hans", 0}, {"ru", nullptr, "ru", 9}, {"en", "kr", "kr", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        nextRun();
        if (c.stored) {
            // Marks the first run as done before shared() is called. Otherwise the first-run
            // defaults, which include an empty Language, could replace the code stored on the next
            // line.
            eng::engine().userDefaults().setInt("IsFirstInit", 1);
            eng::engine().userDefaults().setString("Language", c.stored);
        } else {
            eng::engine().userDefaults().setString("Language", "");
        }
        plat::Device::shared().setLanguageCode(c.device);
        CUserData* u = CUserData::shared();
        u->InitLanguage();
        EXPECT_EQ(u->GetLanguage(), c.code);
        EXPECT_EQ(u->GetLanguageID(), c.index);
    }
    // getCurrentLanguage() follows the device code alone: the store still holds "kr" from the last
    // row, yet no result is 4. It needs no restart between codes, and both an empty and an unknown
    // code, such as "ja", give 2.
    for (const auto& [device, index] : std::vector<std::pair<const char*, int>>{
             {"zh-Hans", 0}, {"zh", 0}, {"zh-Hant", 1}, {"jp", 3}, {"es", 8}, {"", 2}, {"ja", 2}}) {
        plat::Device::shared().setLanguageCode(device);
        EXPECT_EQ(getCurrentLanguage(), index) << device;
    }
    CUserData* u = CUserData::shared();
    // Indices outside the table are ignored, so "kr" stays.
    u->SetLanguage(10);
    u->SetLanguage(-1);
    EXPECT_EQ(u->GetLanguage(), "kr");
    // The string overload takes any code unchecked. The index of an unknown one is then 0, not the
    // 2 used for an unknown device code.
    u->SetLanguage(std::string("xx"));
    EXPECT_EQ(u->GetLanguage(), "xx");
    EXPECT_EQ(u->GetLanguageID(), 0);
    u->SetLanguage(7);
    EXPECT_EQ(u->GetLanguage(), "de");
    // Not saved: the next start has the stored code again.
    nextRun();
    CUserData::shared()->InitLanguage();
    EXPECT_EQ(CUserData::shared()->GetLanguage(), "kr");
}

// Guards against the default account following the device id: the first id
// seen on the device stays the account.
TEST_F(UserData, DefaultAccountStaysAfterTheDeviceIdChanges) {
    EXPECT_EQ(CUserData::shared()->GetDeviceId(), "device-A");
    EXPECT_EQ(CUserData::shared()->GetDefaultAccount(), "device-A");
    EXPECT_EQ(CUserData::shared()->GetClientIP(), "10.0.0.5");
    // Read after GetDefaultAccount(), when the account must be on disk as one line of key, tab and
    // value. The next run takes the account from there, not from the new device id.
    EXPECT_EQ(readFile(dir + "AA878C37C30756EFA66EA39601CF9930"), "USER_DOC_DEFAULT_ACCOUNT_DATA\tdevice-A\n");
    setDeviceId("device-B");
    nextRun();
    EXPECT_EQ(CUserData::shared()->GetDeviceId(), "device-B");
    EXPECT_EQ(CUserData::shared()->GetDefaultAccount(), "device-A");
    // A Java side without the method gives an empty id.
    java->setMissing(kPlatformHandlerClass, "getDeviceId", "()Ljava/lang/String;");
    // Same run as the "device-B" check above, so the id is asked for on each call and not
    // remembered.
    EXPECT_EQ(CUserData::shared()->GetDeviceId(), "");
}

TEST_F(UserData, ServerAddressFromTheStoreUntilTheScriptsSetOne) {
    EXPECT_EQ(CUserData::shared()->GetServerIP(), "");
    eng::engine().userDefaults().setString("ServerIP", "127.0.0.1");
    eng::engine().userDefaults().setString("ServerPort", "7100");
    // Flushed before the restart so that the next run finds the address in the store.
    eng::engine().userDefaults().flush();
    nextRun();
    CUserData* u = CUserData::shared();
    EXPECT_EQ(u->GetServerIP(), "127.0.0.1");
    EXPECT_EQ(u->GetServerPort(), "7100");
    // The first two arguments replace the stored address and port for this session;
    // SetServerPort() can then change the port alone.
    u->SetLoginInfo("10.1.1.1", "9000", "d", "p", "uin", "url");
    EXPECT_EQ(u->GetServerIP(), "10.1.1.1");
    EXPECT_EQ(u->GetServerPort(), "9000");
    u->SetServerPort("9001");
    EXPECT_EQ(u->GetServerPort(), "9001");
}

}  // namespace
}  // namespace servicestest
