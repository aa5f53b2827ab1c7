/*
 * Passes the virtual machine on when the library loads, first to the Java bridge and then to an
 * optional receiver, which misses it if set later.
 */
#include "platform/jni/native_entries.h"

#include "platform/jni/java_bridge.h"

namespace plat {

namespace {
std::function<void(void*)>& analyticsReceiver() {
    static std::function<void(void*)> receiver;
    return receiver;
}
}  // namespace

void setAnalyticsVmReceiver(std::function<void(void* vm)> receiver) { analyticsReceiver() = std::move(receiver); }

}  // namespace plat

extern "C" jint JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    plat::JavaBridge::setJavaVM(static_cast<void*>(vm));
    // The bridge is served first, so the receiver can already read JavaBridge::javaVM().
    if (auto& receiver = plat::analyticsReceiver()) receiver(static_cast<void*>(vm));
    return JNI_VERSION_1_4;
}
