/*
 * Passes two sound calls to static Java methods, asking the bridge first whether the method
 * exists; false tells the caller that Java did not take the call, and `id` is then left as it was.
 */
#include "core/audio/java_sound_port.h"

#include "platform/jni/java_bridge.h"

namespace {
const char* const kStopSig = "(Ljava/lang/String;)V";
const char* const kPlaySig = "(Ljava/lang/String;Z)I";
}  // namespace

bool CJavaSoundPort::stopEffectWithKey(const std::string& key) {
    plat::JavaBridge& java = plat::JavaBridge::shared();
    if (!java.hasStatic(kActivityClass, "stopEffectWithKey", kStopSig)) return false;
    java.callStaticVoid(kActivityClass, "stopEffectWithKey", kStopSig, {key});
    return true;
}

bool CJavaSoundPort::playEffect(const std::string& path, bool loop, int& id) {
    plat::JavaBridge& java = plat::JavaBridge::shared();
    if (!java.hasStatic(kSoundPlayerClass, "playEffect", kPlaySig)) return false;
    id = java.callStaticInt(kSoundPlayerClass, "playEffect", kPlaySig, {path, loop});
    return true;
}

void CJavaSoundPort::install() {
    // A function-level static, so the pointer the engine holds outlives this call.
    static CJavaSoundPort port;
    eng::AudioEngine::shared().setJavaPort(&port);
}
