/*
 * Loads the player's settings on first access, keeps them in one process-wide object and writes
 * them back only when SaveUserData is called. Setters change memory alone. The language takes a
 * second step: loading restores just the code, and InitLanguage must then run to choose a fallback
 * and pass the code to the resource paths.
 */
#include "services/user_data.h"

#include "core/resources/paths/res_path_manager.h"
#include "engine/stage/engine.h"
#include "platform/device/device.h"
#include "services/sdk_bridge.h"
#include "services/service_settings.h"
#include "services/services_hooks.h"
#include "services/user_document.h"

namespace {

CUserData* g_user = nullptr;

eng::KeyValueStore& store() { return eng::engine().userDefaults(); }

int indexOfCode(const std::string& code) {
    for (int i = 0; i < CUserData::kLanguageCount; ++i)
        if (code == CUserData::kLanguageCodes[i]) return i;
    return -1;
}

}  // namespace

const char* const CUserData::kLanguageCodes[kLanguageCount] = {"zh-Hans", "zh-Hant", "en", "jp", "kr",
                                                               "fr",      "it",      "de", "es", "ru"};

int getCurrentLanguage() {
    const std::string& code = plat::Device::shared().languageCode();
    // A bare "zh" is not in the table and would otherwise fall through to index 2, English.
    if (code == "zh") return 0;
    const int i = indexOfCode(code);
    return i < 0 ? 2 : i;
}

CUserData* CUserData::shared() {
    if (!g_user) {
        // g_user is set before loading, so an audio hook that calls shared() during GetUserData
        // gets this object and does not start a second load.
        g_user = new CUserData();
        if (store().getInt("IsFirstInit", 0) == 1)
            g_user->GetUserData();
        else
            g_user->CreateNewUserData();
        g_user->m_serverIp = store().getString("ServerIP", "");
        g_user->m_serverPort = store().getString("ServerPort", "");
    }
    return g_user;
}

CUserData* CUserData::existing() { return g_user; }

void CUserData::purgeShared() {
    delete g_user;
    g_user = nullptr;
}

// Stores the member defaults, music and effects on and no language. The first-run password stays
// in memory, as SaveUserData does not write it.
void CUserData::CreateNewUserData() {
    store().setInt("IsFirstInit", 1);
    m_password = serviceSettings().firstRunPassword;
    SaveUserData();
}

void CUserData::GetUserData() {
    m_newPlayerRecord = store().getInt("NewPlayerRecord", 0);
    m_music = store().getBool("BgMusicEnable", true) ? 1 : 0;
    m_effects = store().getBool("SoundEffectEnable", true) ? 1 : 0;
    m_language = store().getString("Language", "");
    if (ServicesHooks::get().audioSwitches) ServicesHooks::get().audioSwitches(m_music != 0, m_effects != 0);
}

void CUserData::SaveUserData() {
    store().setBool("BgMusicEnable", m_music != 0);
    store().setBool("SoundEffectEnable", m_effects != 0);
    store().setString("Language", m_language);
    store().setInt("NewPlayerRecord", m_newPlayerRecord);
    store().flush();
}

// A code outside the table is kept as text and passed to the resource paths, while its index
// becomes 0.
void CUserData::SetLanguage(const std::string& code) {
    CCResPathManager::sharedManager()->SetLanguage(code);
    m_language = code;
    const int i = indexOfCode(code);
    m_languageIndex = i < 0 ? 0 : i;
}

void CUserData::SetLanguage(int index) {
    if (index >= 0 && index < kLanguageCount) SetLanguage(std::string(kLanguageCodes[index]));
}

// A stored code wins over the device's language. With none stored, a device set to "pt" gives
// index 2 and so "en". The choice is not saved here.
void CUserData::InitLanguage() {
    std::string code = m_language;
    if (code.empty()) {
        const int index = getCurrentLanguage();
        if (index >= 0 && index < kLanguageCount) code = kLanguageCodes[index];
    }
    SetLanguage(code);
}

std::string CUserData::GetDeviceId() const { return getDeviceIdJNI(); }

// Asks the platform anew on each call and overwrites the member that earlier returned references
// point to.
const std::string& CUserData::GetClientIP() {
    m_clientIp = getIPAddressJNI();
    return m_clientIp;
}

// Looks in memory, then in the user document, and last falls back to the device id, which it saves
// so that later runs find the same account. The group's name also serves as the key, and an empty
// stored value counts as missing.
const std::string& CUserData::GetDefaultAccount() {
    if (!m_defaultAccount.empty()) return m_defaultAccount;
    CUserDocument* doc = CUserDocument::Shared();
    doc->OpenGroup(kDefaultAccountGroup, false, false);
    const char* stored = doc->GetStringForKey(kDefaultAccountGroup, "");
    if (stored && *stored) {
        m_defaultAccount = stored;
        return m_defaultAccount;
    }
    m_defaultAccount = GetDeviceId();
    doc->ClearGroupDocument();
    doc->SetValueForKey(kDefaultAccountGroup, m_defaultAccount.c_str());
    doc->SaveDocument();
    return m_defaultAccount;
}

// Replaces all six values, even with empty strings, and only for this process.
void CUserData::SetLoginInfo(const std::string& ip, const std::string& port, const std::string& domain,
                             const std::string& password, const std::string& uin, const std::string& resUrl) {
    m_serverIp = ip;
    m_serverPort = port;
    m_domain = domain;
    m_password = password;
    m_uin = uin;
    m_resUrl = resUrl;
}
