/*
 * Gives the scripts their account, login, text-table and service functions. Each function reads
 * its arguments from the script call, works on a shared object such as the user data or the table
 * pool, pushes its results and returns how many it pushed. The setters change the shared user
 * data, which the getters then read back; saving is a separate call, except for the new-player
 * record, which is saved with each change. The list at the end ties each script name to its
 * argument signature and function, so these three must be changed together.
 */
#include "script/account_functions.h"

#include <cctype>
#include <cstring>

#include "core/resources/paths/res_path_manager.h"
#include "core/tab/game_table_data_pool.h"
#include "core/tab/game_table_manager.h"
#include "core/tab/tab.h"
#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"
#include "platform/device/device.h"
#include "services/client_url_request.h"
#include "services/leak_order_manager.h"
#include "services/platform_server_info.h"
#include "services/sdk_bridge.h"
#include "services/service_settings.h"
#include "services/user_data.h"

namespace script {

namespace {

using eng::ScriptCall;
using eng::ScriptFn;

const char* const kGlobal = "CGlobalScriptFunction";
const char* const kAppId = "34882";

CUserData* user() { return CUserData::shared(); }

// The setters take a text; no text (nil, a table...) changes nothing.
template <void (CUserData::*Set)(const std::string&)>
int setText(ScriptCall& c) {
    // Arguments start at slot 2, because slot 1 is the T that opens every signature in the list
    // below. The member to call is a template argument, so each setter in the list is its own
    // plain function without a body of its own.
    if (const char* text = c.text(2)) (user()->*Set)(text);
    return 0;
}

// The reading twin of setText: one instance per getter, with one text as the result.
template <const std::string& (CUserData::*Get)() const>
int getText(ScriptCall& c) {
    c.pushText((user()->*Get)());
    return 1;
}

bool startsWithNoCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix)
        if (std::tolower(static_cast<unsigned char>(*text)) != *prefix) return false;
    return true;
}

// Only web pages: another scheme (a file, an intent, a script) is not the
// browser's to open for a script.
int OpenURL(ScriptCall& c) {
    const char* url = c.text(2);
    if (!url) return 0;
    if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://")) {
        eng::logLine("OpenURL: only http and https addresses are opened");
        return 0;
    }
    plat::Device::shared().openUrl(url);
    return 0;
}

int RequestPlatformServerInfo(ScriptCall&) {
    CQVPlatformServerInfo::sharedInfo()->RequestPlatformServerInfo();
    return 0;
}

int GetProductsNum(ScriptCall& c) {
    c.pushInt(CQVExchangeRateList::sharedList()->GetProductsNum());
    return 1;
}

int RequestExchangeRateList(ScriptCall&) {
    CQVExchangeRateList::sharedList()->RequestExchangeRateList();
    return 0;
}

// The price list is empty on this platform: no product is ever found.
int GetProductInfo(ScriptCall& c) {
    // The lookup is still made but its result is dropped, and the script receives no value.
    static_cast<void>(CQVExchangeRateList::sharedList()->GetProductInfoByIndex(c.i32(2)));
    return 0;
}


int GetClientIP(ScriptCall& c) {
    c.pushText(user()->GetClientIP());
    return 1;
}

int GetGameUrlByKey(ScriptCall& c) {
    c.pushText(CQVPlatformServerInfo::sharedInfo()->GetGameUrlByKey(c.text(2)));
    return 1;
}

int FinishNewPlayerRecord(ScriptCall& c) {
    // The argument is a bit mask, not a bit number, and one shared bit is enough: a record of 6
    // gives true for 2 or 3 and false for 8. A mask of 0 is false for every record.
    c.pushBool((user()->GetNewPlayerRecord() & c.i32(2)) != 0);
    return 1;
}

int SaveNewPlayerRecord(ScriptCall& c) {
    // Bits are only added: a record of 5 with 2 becomes 7. Saved at once, so a finished step does
    // not wait for a later SaveUserData.
    user()->SetNewPlayerRecord(user()->GetNewPlayerRecord() | c.i32(2));
    user()->SaveUserData();
    return 0;
}

// The scripts take these five results by position, so the order of the pushes is part of the
// interface. It differs from the order in which SetLoginInfo hands its texts on.
int GetLoginInfo(ScriptCall& c) {
    const CUserData* u = user();
    c.pushText(u->GetServerIP());
    c.pushText(u->GetServerPort());
    c.pushText(u->GetUin());
    c.pushText(u->GetResUrl());
    c.pushText(u->GetDomainStr());
    return 5;
}

// The fifth text is also the password: the login screens pass the resource
// URL there and the registration relies on it being sent as the password.
int SetLoginInfo(ScriptCall& c) {
    // A missing text stays empty and is still passed on, so unlike the single setters this call
    // replaces every field it covers.
    std::string t[5];
    for (int i = 0; i < 5; ++i)
        if (const char* s = c.text(2 + i)) t[i] = s;
    // Marked before it is stored, so the user data never handles it unmarked.
    eng::markSecret(t[4]);
    // The script's order is not the order of this call: the third text goes in fifth place, and
    // the fifth goes in both fourth and last.
    user()->SetLoginInfo(t[0], t[1], t[3], t[4], t[2], t[4]);
    return 0;
}

// Despite its name it returns nothing to the script; the values are read through the separate
// getters.
int GetUserData(ScriptCall&) {
    user()->GetUserData();
    return 0;
}

int SaveUserData(ScriptCall&) {
    user()->SaveUserData();
    return 0;
}

int IsPackageRes(ScriptCall& c) {
    c.pushBool(CCResPathManager::sharedManager()->IsPackageMode());
    return 1;
}

int SetAbsoluteResPath(ScriptCall& c) {
    const char* folder = c.text(2);
    // The manager refuses a folder outside the resource and writable ones.
    if (folder) CCResPathManager::sharedManager()->SetAbsoluteResPath(folder);
    return 0;
}

int IsExistInStrTab(ScriptCall& c) {
    c.pushBool(CGameTableDataPool::SharedPool()->IsExistInStrTab(c.text(2)));
    return 1;
}

int GetStrByDic(ScriptCall& c) {
    // The third argument is optional, so its presence is tested before its value; left out, it
    // counts as false.
    const bool marks = c.given(3) && c.boolean(3);
    const char* text = nullptr;
    const char* text2 = nullptr;
    // The call fills both pointers, but they are used only when it reports a find. The script gets
    // two results either way, and the mark handling applies to the first text alone.
    const bool found = CGameTableDataPool::SharedPool()->GetStrByDic(c.text(2), &text, &text2) != nullptr;
    if (marks)
        c.pushText(CGameTableDataPool::GetStrWithMarkByStr(found ? text : nullptr));
    else
        c.pushText(found ? text : nullptr);
    c.pushText(found ? text2 : nullptr);
    return 2;
}

// The row comes from the pool but its columns are read through this table, so the two must stay
// the same table.
constexpr int kFontTable = 6;

int GetStrFontByAlias(ScriptCall& c) {
    const char* alias = c.text(2);
    const TabEleData* row = CGameTableDataPool::SharedPool()->GetFontByAlias(alias);
    const LoadTable* table = CGameTableManager::SharedManager()->GetTableData(kFontTable);
    // On failure the script gets no values at all, not two empty ones. The alias may be null here,
    // hence the replacement in the log line.
    if (!row || !table) {
        eng::logLine("get string font failed , strKey=[%s]", alias ? alias : "");
        return 0;
    }
    c.pushText(table->GetText(row, 2));
    c.pushNumber(table->GetFloat(row, 3));
    return 2;
}

// The state crosses as a number both ways: any value but 0 means online, and IsOnline answers 1 or
// 0 and not a boolean.
int SetOnline(ScriptCall& c) {
    user()->SetOnline(c.i32(2) != 0);
    return 0;
}

int IsOnline(ScriptCall& c) {
    c.pushInt(user()->IsOnline() ? 1 : 0);
    return 1;
}

// Kept apart from the setText rows because the password must be marked secret before it is stored.
// No text leaves the held password as it is.
int SetPassWd(ScriptCall& c) {
    const char* password = c.text(2);
    if (!password) return 0;
    eng::markSecret(password);
    user()->SetPassWd(password);
    return 0;
}

int pushFixed(ScriptCall& c, const char* text) {
    c.pushText(text);
    return 1;
}

int GetAppID(ScriptCall& c) { return pushFixed(c, kAppId); }
int GetGameID(ScriptCall& c) { return pushFixed(c, kGameId); }
int GetChannelID(ScriptCall& c) { return pushFixed(c, kChannelId); }

// Both keys leave through here, so neither reaches a script without first being marked secret.
int pushKey(ScriptCall& c, const std::string& key) {
    eng::markSecret(key);
    c.pushText(key);
    return 1;
}

int GetAppKey(ScriptCall& c) { return pushKey(c, serviceSettings().appKey); }

// The scripts hold the key that signs the lost-order query, so that
// signature proves only that the asker has the game; crediting an order
// stays the billing server's to check.
int GetGameKey(ScriptCall& c) { return pushKey(c, serviceSettings().gameKey); }

int RequestLeakOrder(ScriptCall&) {
    CLeakOrderManager::getInstance()->requestLeakOrder();
    return 0;
}

}  // namespace

// The function's name also becomes the script name, so renaming a function changes what scripts
// must call. The setText and getText rows are written out because their template text would become
// the name.
#define ACCOUNT_ROW(sig, fn) \
    { "Global", #fn, kGlobal, #fn, sig, fn }

// Built on the first call and kept until the program ends, so callers may hold the reference. A
// signature must cover the slots its function reads: "Tsssss" matches the texts SetLoginInfo takes
// from slots 2 to 6, and the "?" in "Ts?b" marks the flag GetStrByDic can do without.
const std::vector<ScriptFn>& accountFunctions() {
    static const std::vector<ScriptFn> fns = {
        ACCOUNT_ROW("Ts", OpenURL),
        ACCOUNT_ROW("T", RequestPlatformServerInfo),
        ACCOUNT_ROW("T", GetProductsNum),
        ACCOUNT_ROW("T", RequestExchangeRateList),
        ACCOUNT_ROW("Tn", GetProductInfo),
        ACCOUNT_ROW("T", GetClientIP),
        {"Global", "GetServerIP", kGlobal, "GetServerIP", "T", getText<&CUserData::GetServerIP>},
        {"Global", "GetServerPort", kGlobal, "GetServerPort", "T", getText<&CUserData::GetServerPort>},
        ACCOUNT_ROW("Ts", GetGameUrlByKey),
        ACCOUNT_ROW("Tn", FinishNewPlayerRecord),
        ACCOUNT_ROW("Tn", SaveNewPlayerRecord),
        ACCOUNT_ROW("T", GetLoginInfo),
        ACCOUNT_ROW("Tsssss", SetLoginInfo),
        ACCOUNT_ROW("T", GetUserData),
        ACCOUNT_ROW("T", SaveUserData),
        ACCOUNT_ROW("T", IsPackageRes),
        ACCOUNT_ROW("Ts", SetAbsoluteResPath),
        ACCOUNT_ROW("Ts", IsExistInStrTab),
        ACCOUNT_ROW("Ts?b", GetStrByDic),
        ACCOUNT_ROW("Ts", GetStrFontByAlias),
        ACCOUNT_ROW("Tn", SetOnline),
        ACCOUNT_ROW("T", IsOnline),
        {"Global", "SetServerIP", kGlobal, "SetServerIP", "T~", setText<&CUserData::SetServerIP>},
        {"Global", "SetServerPort", kGlobal, "SetServerPort", "Ts", setText<&CUserData::SetServerPort>},
        {"Global", "SetServerID", kGlobal, "SetServerID", "T~", setText<&CUserData::SetServerID>},
        {"Global", "SetServerName", kGlobal, "SetServerName", "T~", setText<&CUserData::SetServerName>},
        {"Global", "SetUin", kGlobal, "SetUin", "Ts", setText<&CUserData::SetUin>},
        {"Global", "GetUin", kGlobal, "GetUin", "T", getText<&CUserData::GetUin>},
        {"Global", "SetDomainStr", kGlobal, "SetDomainStr", "Ts", setText<&CUserData::SetDomainStr>},
        {"Global", "SetResUrl", kGlobal, "SetResUrl", "Ts", setText<&CUserData::SetResUrl>},
        ACCOUNT_ROW("Ts", SetPassWd),
        ACCOUNT_ROW("T", GetAppID),
        ACCOUNT_ROW("T", GetAppKey),
        ACCOUNT_ROW("T", GetGameID),
        ACCOUNT_ROW("T", GetGameKey),
        {"Global", "GetServerID", kGlobal, "GetServerID", "T", getText<&CUserData::GetServerID>},
        {"Global", "GetServerName", kGlobal, "GetServerName", "T", getText<&CUserData::GetServerName>},
        ACCOUNT_ROW("T", GetChannelID),
        {"Global", "SetAccountName", kGlobal, "SetAccountName", "Ts", setText<&CUserData::SetAccountName>},
        {"Global", "GetAccountName", kGlobal, "GetAccountName", "T", getText<&CUserData::GetAccountName>},
        ACCOUNT_ROW("T", RequestLeakOrder),
    };
    return fns;
}

#undef ACCOUNT_ROW

}  // namespace script
