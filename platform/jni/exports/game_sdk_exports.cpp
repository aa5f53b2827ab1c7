// The entries the game's Java classes declare as static native methods.
// Each copies its Java strings and hands them to the native side; a string
// that cannot be read counts as empty (a path that cannot be read is logged
// and changes nothing).
#include <jni.h>

#include <string>

#include "engine/base/diagnostics.h"
#include "platform/jni/game_sdk_entries.h"

namespace {

// Returns true only when the text was copied. On failure `out` is left as it was, so the caller's
// starting value stands.
bool copyString(JNIEnv* env, jstring s, std::string& out) {
    if (!env || !s) return false;
    const char* chars = env->GetStringUTFChars(s, nullptr);
    // A null here means the virtual machine could not provide the characters, so there is no
    // buffer to release.
    if (!chars) return false;
    out = chars;
    // The copy has to come first, because the release ends the life of `chars`; skipping the
    // release would leak the buffer.
    env->ReleaseStringUTFChars(s, chars);
    return true;
}

// Drops the result of copyString, so callbacks see a null string and an empty one alike. The path
// setters call copyString directly because they must tell the two apart.
std::string text(JNIEnv* env, jstring s) {
    std::string out;
    copyString(env, s, out);
    return out;
}

// Only the text up to the first NUL byte gets across, since NewStringUTF takes a C string.
jstring javaString(JNIEnv* env, const std::string& s) { return env ? env->NewStringUTF(s.c_str()) : nullptr; }

}  // namespace

extern "C" {

// The virtual machine binds this by its name, which spells out the Java package, class and method;
// renaming either side alone breaks the link.
JNIEXPORT void JNICALL Java_com_quilvex_PlatformHandler_setExResourcePath(JNIEnv* env, jclass, jstring path) {
    std::string p;
    // Only an unreadable string stops here. An empty Java string copies successfully and is passed
    // on as "".
    if (!copyString(env, path, p)) {
        eng::logLine("expath_c is Empty");
        return;
    }
    plat::sdk::SetExResourcePath(p);
}

JNIEXPORT void JNICALL Java_com_quilvex_PlatformHandler_setExStorageDirectoryPath(JNIEnv* env, jclass, jstring path) {
    std::string p;
    if (!copyString(env, path, p)) {
        eng::logLine("expath_c is Empty");
        return;
    }
    plat::sdk::SetExStorageDirectoryPath(p);
}

JNIEXPORT jstring JNICALL Java_com_quilvex_PlatformHandler_getGameID(JNIEnv* env, jclass) {
    return javaString(env, plat::sdk::GameId());
}

JNIEXPORT jstring JNICALL Java_com_quilvex_PlatformHandler_getChannelID(JNIEnv* env, jclass) {
    return javaString(env, plat::sdk::ChannelId());
}

JNIEXPORT jstring JNICALL Java_com_quilvex_PlatformHandler_getTDGAKey(JNIEnv* env, jclass) {
    return javaString(env, plat::sdk::AnalyticsGameKey());
}

JNIEXPORT jstring JNICALL Java_com_quilvex_PlatformHandler_getTDADKey(JNIEnv* env, jclass) {
    return javaString(env, plat::sdk::AnalyticsAdKey());
}

JNIEXPORT jstring JNICALL Java_com_quilvex_PlatformHandler_getAppsFlayerKey(JNIEnv* env, jclass) {
    return javaString(env, plat::sdk::AttributionKey());
}

JNIEXPORT void JNICALL Java_com_quilvex_sdk_GameSDK_initCb(JNIEnv* env, jclass, jint code, jstring message) {
    plat::sdk::InitCallback(static_cast<int>(code), text(env, message));
}

JNIEXPORT void JNICALL Java_com_quilvex_sdk_GameSDK_loginCb(JNIEnv* env, jclass, jint code, jstring message,
                                                            jstring accountId, jstring session) {
    // Each string is read on its own, so a null session still delivers the code and the other
    // texts.
    plat::sdk::LoginCallback(static_cast<int>(code), text(env, message), text(env, accountId), text(env, session));
}

JNIEXPORT void JNICALL Java_com_quilvex_sdk_GameSDK_payCb(JNIEnv* env, jclass, jint code, jstring message) {
    plat::sdk::PayCallback(static_cast<int>(code), text(env, message));
}

JNIEXPORT void JNICALL Java_com_quilvex_sdk_GameSDK_switchAccountCb(JNIEnv* env, jclass, jint code, jstring a,
                                                                    jstring b, jstring c) {
    plat::sdk::SwitchAccountCallback(static_cast<int>(code), text(env, a), text(env, b), text(env, c));
}

// The empty body still has to be exported: calling a native method that has no symbol throws
// UnsatisfiedLinkError in Java.
JNIEXPORT void JNICALL Java_com_quilvex_sdk_GameSDK_logoutCb(JNIEnv*, jclass) {}

JNIEXPORT void JNICALL Java_com_quilvex_sdk_GameSDK_exitSdkCb(JNIEnv*, jclass) {}

}  // extern "C"
