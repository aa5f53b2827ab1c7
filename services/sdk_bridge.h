// The native end of the Java side: calls into the platform handler, the
// activity's web view, the account-and-payment SDK and the ad-tracking
// analytics, over plat::JavaBridge; the SDK's state (initialised and
// logged-in flags) and its user-info file.
//
// A Java method the bridge cannot find is not called: text results are
// empty. Texts go to Java as valid UTF-8 (JavaText). The SDK answers through
// the callbacks of platform/jni/game_sdk_entries.h, delivered on the main
// thread: initialisation success starts the login; a failure tries `init`
// again at the next frame (never inside the callback), up to the retry
// setting, then gives up with one log line. Nothing here logs an account,
// session, key, device id or the user-info text.
#pragma once

#include <string>

inline constexpr const char* kPlatformHandlerClass = "com/quilvex/PlatformHandler";
inline constexpr const char* kActivityClass = "com/quilvex/comm/MyActivity";
inline constexpr const char* kGameSdkClass = "com/quilvex/sdk/GameSDK";
inline constexpr const char* kAdTrackingClass = "com/quilvex/comm/AdTracking";
inline constexpr const char* kSdkUserInfoFile = ".qvsdk/.userinfo/quilvex_user_2.3.cfg";
inline constexpr const char* kGameId = "311";
inline constexpr const char* kChannelId = "538639282";

std::string getDeviceIdJNI();
std::string getIPAddressJNI();
void showWebViewJNI(int a, int b, int c, int d, const std::string& url);
void hideWebViewJNI();
void TDADLoginJNI(const std::string& account);
void TDADCreateRoleJNI(const std::string& role);
void TDADOnPay(const std::string& account, const std::string& orderId, int amount, const std::string& currency,
               const std::string& payType);

namespace QVSdk {
void init();
void login();
void logout();
void pay(const std::string& t1, const std::string& t2, const std::string& t3, int i1, int i2, int i3,
         const std::string& t4, const std::string& t5, int i4, int i5, const std::string& t6, const std::string& t7);
}  // namespace QVSdk

bool getSdkInited();
bool getSdkLogined();
const std::string& getQVSdkUserInfoJson();
void readQVSdkUserInfoCfg();
void setExternalStorageDirectory(const std::string& path);
const std::string& getExternalStorageDirectory();

namespace sdk_testing {
// Back to the state of a fresh process (flags, texts, retry count).
void Reset();
int InitRetriesLeft();
}  // namespace sdk_testing
