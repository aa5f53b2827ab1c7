// The client's local settings and the login context of the session.
//
// Persisted in the engine's user-default store: "IsFirstInit",
// "NewPlayerRecord", "BgMusicEnable", "SoundEffectEnable", "Language". The
// store keys "ServerIP" and "ServerPort", when present, give the initial game
// server address (a developer's or test setup; the scripts' setters win).
// Everything else lives for the process and is set by the scripts and the
// SDK's login callback.
//
// Languages: ten codes with fixed indexes, 0 "zh-Hans" ... 9 "ru"; the
// index of a code outside the list is 0.
//
// Process-wide (`shared`, `purgeShared`): a patch restart releases it and the
// next start-up loads the stored values again; the password starts empty on
// every run but the first. Main thread only. Passwords, sessions and the
// device id are never logged.
#pragma once

#include <cstdint>
#include <string>

// The device language as an index of the ten codes: 0 for "zh-Hans" or
// "zh", 1 "zh-Hant", 2 "en", 3 "jp", 4 "kr", 5 "fr", 6 "it", 7 "de", 8 "es",
// 9 "ru", and 2 for any other language.
int getCurrentLanguage();

class CUserData {
public:
    static constexpr int kLanguageCount = 10;
    static const char* const kLanguageCodes[kLanguageCount];
    static constexpr const char* kDefaultAccountGroup = "USER_DOC_DEFAULT_ACCOUNT_DATA";

    static CUserData* shared();
    static CUserData* existing();
    static void purgeShared();

    void CreateNewUserData();
    void GetUserData();
    void SaveUserData();
    void SetLanguage(const std::string& code);
    void SetLanguage(int index);
    void InitLanguage();
    std::string GetDeviceId() const;
    const std::string& GetClientIP();
    const std::string& GetDefaultAccount();
    int GetNewPlayerRecord() const { return m_newPlayerRecord; }
    void SetNewPlayerRecord(int record) { m_newPlayerRecord = record; }

    // ---- the scripts' values
    const std::string& GetServerIP() const { return m_serverIp; }
    void SetServerIP(const std::string& ip) { m_serverIp = ip; }
    const std::string& GetServerPort() const { return m_serverPort; }
    void SetServerPort(const std::string& port) { m_serverPort = port; }
    const std::string& GetServerID() const { return m_serverId; }
    void SetServerID(const std::string& id) { m_serverId = id; }
    const std::string& GetServerName() const { return m_serverName; }
    void SetServerName(const std::string& name) { m_serverName = name; }
    const std::string& GetDomainStr() const { return m_domain; }
    void SetDomainStr(const std::string& d) { m_domain = d; }
    const std::string& GetPassWd() const { return m_password; }
    void SetPassWd(const std::string& p) { m_password = p; }
    const std::string& GetUin() const { return m_uin; }
    void SetUin(const std::string& uin) { m_uin = uin; }
    const std::string& GetResUrl() const { return m_resUrl; }
    void SetResUrl(const std::string& url) { m_resUrl = url; }
    const std::string& GetSession() const { return m_session; }
    void SetSession(const std::string& s) { m_session = s; }
    const std::string& GetServerListJson() const { return m_serverList; }
    void SetServerListJson(const std::string& s) { m_serverList = s; }
    const std::string& GetAccountName() const { return m_accountName; }
    void SetAccountName(const std::string& n) { m_accountName = n; }
    int GetClientLoginType() const { return m_clientLoginType; }
    void SetClientLoginType(int t) { m_clientLoginType = t; }
    int GetServerLoginType() const { return m_serverLoginType; }
    void SetServerLoginType(int t) { m_serverLoginType = t; }
    int GetLanguageID() const { return m_languageIndex; }
    const std::string& GetLanguage() const { return m_language; }
    bool IsOnline() const { return m_online != 0; }
    void SetOnline(bool on) { m_online = on ? 1 : 0; }
    bool GetBackgroundMusicEnable() const { return m_music != 0; }
    void SetBackgroundMusicEnable(bool on) { m_music = on ? 1 : 0; }
    bool GetEffectEnable() const { return m_effects != 0; }
    void SetEffectEnable(bool on) { m_effects = on ? 1 : 0; }
    int GetMoneyType() const { return m_moneyType; }
    void SetMoneyType(int t) { m_moneyType = t; }
    // SetLoginInfo: the address, domain, password, account and resource URL.
    void SetLoginInfo(const std::string& ip, const std::string& port, const std::string& domain,
                      const std::string& password, const std::string& uin, const std::string& resUrl);

private:
    CUserData() = default;

    std::string m_clientIp;
    std::string m_serverIp;
    std::string m_serverPort;
    std::string m_serverId;
    std::string m_serverName;
    std::string m_domain;
    std::string m_password;
    std::string m_uin;
    std::string m_defaultAccount;
    std::string m_language;
    std::string m_resUrl;
    std::string m_session;
    std::string m_serverList;
    std::string m_accountName;
    std::int32_t m_clientLoginType = 0;
    std::int32_t m_serverLoginType = 0;
    std::int32_t m_languageIndex = 0;
    std::uint8_t m_online = 0;
    std::int32_t m_newPlayerRecord = 0;
    std::uint8_t m_music = 1;
    std::uint8_t m_effects = 1;
    std::int32_t m_moneyType = 0;
};
