/*
 * Holds the process-wide bridge in one slot, filled with a DesktopJava on first use and refilled
 * on every install, and keeps the virtual machine pointer separately in an atomic.
 */
#include "platform/jni/java_bridge.h"

#include <atomic>

#include "platform/jni/desktop/desktop_java.h"

namespace plat {

namespace {
std::unique_ptr<JavaBridge>& slot() {
    static std::unique_ptr<JavaBridge> bridge = std::make_unique<DesktopJava>();
    return bridge;
}
std::atomic<void*> g_vm{nullptr};
}  // namespace

JavaBridge::~JavaBridge() = default;

JavaBridge& JavaBridge::shared() { return *slot(); }

std::unique_ptr<JavaBridge> JavaBridge::install(std::unique_ptr<JavaBridge> bridge) {
    if (!bridge) bridge = std::make_unique<DesktopJava>();
    // References obtained from shared() still point at this old bridge, so they dangle once the
    // caller drops the returned pointer.
    std::unique_ptr<JavaBridge> previous = std::move(slot());
    slot() = std::move(bridge);
    return previous;
}

void JavaBridge::setJavaVM(void* vm) { g_vm.store(vm); }

void* JavaBridge::javaVM() { return g_vm.load(); }

}  // namespace plat
