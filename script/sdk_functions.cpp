/*
 * Forwards script calls to the account-and-payment SDK and to the analytics reports, and lists
 * both groups as descriptor tables. Arguments are read by position, with absent texts replaced by
 * empty ones, and passed on at once; the only results returned to scripts are the SDK's two status
 * flags and its user-info text. Some names are registered with a function that does nothing, so
 * scripts calling them keep running.
 */
#include "script/sdk_functions.h"

#include <map>
#include <string>

#include "engine/base/diagnostics.h"
#include "platform/device/analytics.h"
#include "services/sdk_bridge.h"
#include "services/user_data.h"

namespace script {

namespace {

using eng::ScriptCall;
using eng::ScriptFn;

const char* const kZunSdk = "GameScriptFunctionZunSdk";
const char* const kTalkingData = "GameScriptFunctionTalkingData";
const char* const kAppsFlyer = "GameScriptFunctionAppsFlyer";

// Building a std::string from a null pointer is undefined, so nil becomes an empty text here. The
// receiver therefore cannot tell nil from an empty string.
std::string textOf(const ScriptCall& c, int pos) {
    const char* t = c.text(pos);
    return t ? t : "";
}

// Stands behind the names that have no work to do here: the call succeeds and the script reads
// nil.
int Nothing(ScriptCall&) { return 0; }

// ---- ZunSdk

int ZunSdk_Init(ScriptCall&) {
    QVSdk::init();
    return 0;
}

int ZunSdk_Login(ScriptCall&) {
    QVSdk::login();
    return 0;
}

int ZunSdk_LogOut(ScriptCall&) {
    QVSdk::logout();
    return 0;
}

int ZunSdk_Pay(ScriptCall& c) {
    // The twelve values are positions 2 to 13 and must stay in step with the signature
    // "Tsssnnnssnnss": three texts, three numbers, two texts, two numbers, two texts.
    QVSdk::pay(textOf(c, 2), textOf(c, 3), textOf(c, 4), c.i32(5), c.i32(6), c.i32(7), textOf(c, 8), textOf(c, 9),
               c.i32(10), c.i32(11), textOf(c, 12), textOf(c, 13));
    return 0;
}

int ZunSdk_GetInited(ScriptCall& c) {
    c.pushBool(getSdkInited());
    return 1;
}

int ZunSdk_GetLogined(ScriptCall& c) {
    c.pushBool(getSdkLogined());
    return 1;
}

// The user-info text carries the SDK's account token: marked before it is
// handed out, so no record of the run shows it.
int ZunSdk_GetUserInfo(ScriptCall& c) {
    const std::string& info = getQVSdkUserInfoJson();
    eng::markSecret(info);
    c.pushText(info);
    return 1;
}

// ---- TalkingData

plat::Analytics& analytics() { return plat::Analytics::shared(); }

int Login(ScriptCall& c) {
    TDADLoginJNI(textOf(c, 2));
    return 0;
}

int CreateRole(ScriptCall& c) {
    TDADCreateRoleJNI(textOf(c, 2));
    return 0;
}

int AccountInfo(ScriptCall& c) {
    // The account is set first and decides the rest: when setAccount returns false, neither the
    // type nor the name is touched. LevelUp guards the level in the same way.
    if (!analytics().setAccount(textOf(c, 2))) return 0;
    analytics().setAccountType(c.i32(3));
    analytics().setAccountName(textOf(c, 4));
    return 0;
}

int LevelUp(ScriptCall& c) {
    if (analytics().setAccount(textOf(c, 2))) analytics().setLevel(c.i32(3));
    return 0;
}

int ChargeRequest(ScriptCall& c) {
    // The order, currency and pay type are kept because two reports use them. The amount at
    // position 4 goes to the first as a double and to the second as a 32-bit integer, so 4.99
    // arrives there as 4.
    const std::string order = textOf(c, 2), currency = textOf(c, 5), payType = textOf(c, 7);
    analytics().onChargeRequest(order, textOf(c, 3), c.number(4), currency, c.number(6), payType);
    TDADOnPay(CUserData::shared()->GetUin(), order, c.i32(4), currency, payType);
    return 0;
}

int ChargeSuccess(ScriptCall& c) {
    analytics().onChargeSuccess(textOf(c, 2));
    return 0;
}

int Purchase(ScriptCall& c) {
    analytics().onPurchase(textOf(c, 2), c.i32(3), c.number(4));
    return 0;
}

int OnUseItem(ScriptCall& c) {
    analytics().onUse(textOf(c, 2), c.i32(3));
    return 0;
}

int MissionBegin(ScriptCall& c) {
    analytics().onMissionBegin(textOf(c, 2));
    return 0;
}

int MissionCompleted(ScriptCall& c) {
    analytics().onMissionCompleted(textOf(c, 2));
    return 0;
}

int MissionFailed(ScriptCall& c) {
    analytics().onMissionFailed(textOf(c, 2), textOf(c, 3));
    return 0;
}

int CustomEvent(ScriptCall& c) {
    // Sends exactly one key and value pair, from positions 3 and 4.
    analytics().onEvent(textOf(c, 2), {{textOf(c, 3), textOf(c, 4)}});
    return 0;
}

}  // namespace

// The function's identifier also becomes the script name and the method name, so renaming a
// function changes what scripts must call. Rows using Nothing are written out in full, because the
// macro would register them under the name "Nothing".
#define ROW(table, cls, sig, fn) \
    { table, #fn, cls, #fn, sig, fn }

// The list is built on the first call and then lives until the program ends. functionsOf hands out
// pointers into it, so it must not be changed afterwards.
const std::vector<ScriptFn>& zunSdkFunctions() {
    static const std::vector<ScriptFn> fns = {
        ROW("ZunSdk", kZunSdk, "T", ZunSdk_Init),
        ROW("ZunSdk", kZunSdk, "T", ZunSdk_Login),
        ROW("ZunSdk", kZunSdk, "T", ZunSdk_LogOut),
        {"ZunSdk", "ZunSdk_Bind", kZunSdk, "ZunSdk_Bind", "Tn", Nothing},
        ROW("ZunSdk", kZunSdk, "Tsssnnnssnnss", ZunSdk_Pay),
        {"ZunSdk", "ZunSdk_CheckOngoingPurchases", kZunSdk, "ZunSdk_CheckOngoingPurchases", "X", Nothing},
        ROW("ZunSdk", kZunSdk, "T", ZunSdk_GetInited),
        ROW("ZunSdk", kZunSdk, "T", ZunSdk_GetLogined),
        {"ZunSdk", "ZunSdk_GetUserDataFileName", kZunSdk, "ZunSdk_GetUserDataFileName", "X", Nothing},
        ROW("ZunSdk", kZunSdk, "T", ZunSdk_GetUserInfo),
    };
    return fns;
}

// The rows with the class kAppsFlyer belong to this same script table; only their class name
// differs, and all of them do nothing.
const std::vector<ScriptFn>& talkingDataFunctions() {
    static const std::vector<ScriptFn> fns = {
        ROW("TalkingData", kTalkingData, "Ts", Login),
        ROW("TalkingData", kTalkingData, "Ts", CreateRole),
        ROW("TalkingData", kTalkingData, "Tsns", AccountInfo),
        ROW("TalkingData", kTalkingData, "Tsn", LevelUp),
        ROW("TalkingData", kTalkingData, "Tssnsns", ChargeRequest),
        ROW("TalkingData", kTalkingData, "Ts", ChargeSuccess),
        ROW("TalkingData", kTalkingData, "Tsnn", Purchase),
        ROW("TalkingData", kTalkingData, "Tsn", OnUseItem),
        ROW("TalkingData", kTalkingData, "Ts", MissionBegin),
        ROW("TalkingData", kTalkingData, "Ts", MissionCompleted),
        ROW("TalkingData", kTalkingData, "Tss", MissionFailed),
        ROW("TalkingData", kTalkingData, "Tsss", CustomEvent),
        {"TalkingData", "AppsFlyerLogin", kAppsFlyer, "AppsFlyerLogin", "X", Nothing},
        {"TalkingData", "AppsFlyerCreateRole", kAppsFlyer, "AppsFlyerCreateRole", "X", Nothing},
        {"TalkingData", "AppsFlyerChargeSuccess", kAppsFlyer, "AppsFlyerChargeSuccess", "X", Nothing},
        {"TalkingData", "AppsFlyerCustomEvent", kAppsFlyer, "AppsFlyerCustomEvent", "X", Nothing},
    };
    return fns;
}

#undef ROW

}  // namespace script
