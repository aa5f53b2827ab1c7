/*
 * Outgoing calls pass through two small helpers that look a static Java method up before calling
 * it, and answers come back later through the functions in plat::sdk. Both directions meet in one
 * process-wide state object, which the getters read and the callbacks write. A successful
 * initialisation leads straight to a login, and a successful login stores the account and session
 * before the game hears of it. The storage directory has to arrive from Java before the user-info
 * file can be found under it.
 */
#include "services/sdk_bridge.h"

#include "core/resources/paths/res_file_access.h"
#include "engine/base/diagnostics.h"
#include "engine/base/main_queue.h"
#include "engine/data/file_access.h"
#include "platform/jni/game_sdk_entries.h"
#include "platform/jni/java_bridge.h"
#include "services/java_text.h"
#include "services/service_settings.h"
#include "services/services_hooks.h"
#include "services/user_data.h"
#include "services/user_document.h"

namespace {

constexpr int kEventSdkLogin = 343;  // GED_QVSDK_LOGIN
constexpr int kEventSdkPay = 346;    // GED_QVSDK_PAY

struct SdkState {
    bool inited = false;
    bool logined = false;
    std::string storage;
    std::string userInfo;
    // Failures counted since the last success. It goes one past the retry setting once the
    // giving-up line has been logged, so that the line appears once.
    int initFailures = 0;
    // True from the moment a retry is posted until it runs; failures reported in between are
    // neither counted nor queued.
    bool retryPending = false;
};

SdkState& state() {
    static SdkState s;
    return s;
}

plat::JavaBridge& java() { return plat::JavaBridge::shared(); }

// An empty result can mean a missing method as well as an empty answer from Java, so callers
// cannot tell the two apart.
std::string callString(const char* cls, const char* method) {
    const char* sig = "()Ljava/lang/String;";
    if (!java().hasStatic(cls, method, sig)) return "";
    return java().callStaticString(cls, method, sig, {});
}

// The signature serves both the lookup and the call, so it must match the types and order of
// `args` exactly; a signature Java does not have turns the call into a silent no-op.
void callVoid(const char* cls, const char* method, const char* sig, const plat::JavaArgs& args = {}) {
    if (!java().hasStatic(cls, method, sig)) return;
    java().callStaticVoid(cls, method, sig, args);
}

plat::JavaArg jtext(const std::string& s) { return plat::JavaArg(JavaText(s)); }

}  // namespace

std::string getDeviceIdJNI() { return callString(kPlatformHandlerClass, "getDeviceId"); }
std::string getIPAddressJNI() { return callString(kPlatformHandlerClass, "getIPAddress"); }

void showWebViewJNI(int a, int b, int c, int d, const std::string& url) {
    callVoid(kActivityClass, "showWebPage", "(IIIILjava/lang/String;)V", {a, b, c, d, jtext(url)});
}

void hideWebViewJNI() { callVoid(kActivityClass, "hideWebPage", "()V"); }

void TDADLoginJNI(const std::string& account) {
    callVoid(kAdTrackingClass, "onLogin", "(Ljava/lang/String;)V", {jtext(account)});
}

void TDADCreateRoleJNI(const std::string& role) {
    callVoid(kAdTrackingClass, "onCreateRole", "(Ljava/lang/String;)V", {jtext(role)});
}

void TDADOnPay(const std::string& account, const std::string& orderId, int amount, const std::string& currency,
               const std::string& payType) {
    callVoid(kAdTrackingClass, "onPay", "(Ljava/lang/String;Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;)V",
             {jtext(account), jtext(orderId), amount, jtext(currency), jtext(payType)});
}

namespace QVSdk {

void init() { callVoid(kGameSdkClass, "init", "()V"); }
void login() { callVoid(kGameSdkClass, "login", "()V"); }
void logout() { callVoid(kGameSdkClass, "logout", "()V"); }

void pay(const std::string& t1, const std::string& t2, const std::string& t3, int i1, int i2, int i3,
         const std::string& t4, const std::string& t5, int i4, int i5, const std::string& t6, const std::string& t7) {
    // The signature groups the arguments as three texts, three ints, two texts, two ints, two
    // texts. A change to the parameter order has to be made here and in the list below together.
    callVoid(kGameSdkClass, "pay",
             "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;IIILjava/lang/String;Ljava/lang/String;IILjava/"
             "lang/String;Ljava/lang/String;)V",
             {jtext(t1), jtext(t2), jtext(t3), i1, i2, i3, jtext(t4), jtext(t5), i4, i5, jtext(t6), jtext(t7)});
}

}  // namespace QVSdk

bool getSdkInited() { return state().inited; }
bool getSdkLogined() { return state().logined; }

// Fills the cached text from the file under the storage directory. Only a non-empty text counts as
// loaded: after a failed read or an empty file the next call tries again, while a loaded text
// stays even if the directory changes later.
void readQVSdkUserInfoCfg() {
    SdkState& s = state();
    if (!s.userInfo.empty()) return;
    const std::string path = s.storage + "/" + kSdkUserInfoFile;
    std::string text;
    if (!CUserDocument::ReadWholeFile(path, text)) return;
    s.userInfo = text;
}

// The reference points into the shared state, so a caller that needs the text beyond a reset must
// copy it.
const std::string& getQVSdkUserInfoJson() {
    readQVSdkUserInfoCfg();
    return state().userInfo;
}

void setExternalStorageDirectory(const std::string& path) { state().storage = path; }
const std::string& getExternalStorageDirectory() { return state().storage; }

namespace sdk_testing {
void Reset() { state() = SdkState(); }
// Becomes -1 once the giving-up line has been logged, because the failure count then stands one
// above the setting.
int InitRetriesLeft() { return serviceSettings().sdkInitRetries - state().initFailures; }
}  // namespace sdk_testing

// ------------------------------------------------------------- from Java

namespace plat::sdk {

void SetExResourcePath(const std::string& path) {
    // With no current file access the path is dropped, not kept for later.
    if (ResFileAccess* files = ResFileAccess::current()) files->setExResourcePath(path.c_str());
}

void SetExStorageDirectoryPath(const std::string& path) { setExternalStorageDirectory(path); }

std::string GameId() { return kGameId; }
std::string ChannelId() { return kChannelId; }
std::string AnalyticsGameKey() { return serviceSettings().analyticsGameKey; }
std::string AnalyticsAdKey() { return serviceSettings().analyticsAdKey; }
std::string AttributionKey() { return "0"; }

// With a setting of 3, failures one to three raise the count to 1, 2 and 3 and each post a retry;
// the fourth logs and moves the count to 4, and later ones return silently. A success puts the
// count back to 0.
void InitCallback(int code, const std::string&) {
    SdkState& s = state();
    s.inited = code == 1;
    if (s.inited) {
        s.initFailures = 0;
        QVSdk::login();
        return;
    }
    // A failing SDK must not spin: try again one frame later, a bounded
    // number of times, and never from inside its own callback.
    if (s.retryPending) return;
    if (s.initFailures >= serviceSettings().sdkInitRetries) {
        if (s.initFailures == serviceSettings().sdkInitRetries) {
            eng::logLine("SDK initialisation failed after %d retries; giving up", s.initFailures);
            ++s.initFailures;
        }
        return;
    }
    ++s.initFailures;
    s.retryPending = true;
    eng::MainQueue::shared().post([] {
        // Cleared before `init`, so that a failure reported during that call can post the next
        // retry instead of being ignored.
        state().retryPending = false;
        QVSdk::init();
    });
}

// A failed login clears the flag but leaves the earlier account and session in the user data.
void LoginCallback(int code, const std::string&, const std::string& accountId, const std::string& session) {
    SdkState& s = state();
    s.logined = code == 1;
    if (s.logined) {
        CUserData* user = CUserData::shared();
        user->SetUin(accountId);
        user->SetSession(session);
    }
    // Sent after the user data is updated, so listeners already see the new account. Before the
    // game is up no event goes out, and the flag alone records the result.
    if (ServicesHooks::inited()) ServicesHooks::push(kEventSdkLogin, {s.logined ? "1" : "0"});
}

void PayCallback(int code, const std::string& text) {
    // Unlike the login event, this one does not wait for the game to be up.
    ServicesHooks::push(kEventSdkPay, {code == 1 ? "1" : "0", text});
}

void SwitchAccountCallback(int, const std::string&, const std::string&, const std::string&) {}

}  // namespace plat::sdk
