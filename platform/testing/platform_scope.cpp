/*
 * Resets the device answers on entry and exit, and swaps the shared bridge for the scope's
 * lifetime if given one.
 */
#include "platform/testing/platform_scope.h"

#include "platform/device/device.h"

namespace plat::testing {

PlatformScope::PlatformScope(std::unique_ptr<JavaBridge> bridge) {
    Device::shared().reset();
    if (bridge) {
        m_previous = JavaBridge::install(std::move(bridge));
        m_installed = true;
    }
}

PlatformScope::~PlatformScope() {
    // Without the flag, a scope that installed nothing would pass null here and replace the
    // current bridge with a fresh DesktopJava.
    if (m_installed) JavaBridge::install(std::move(m_previous));
    Device::shared().reset();
}

}  // namespace plat::testing
