// One test's view of the platform singletons.
//
// The Java bridge and the device answers are process-wide: the platform sits
// below the engine and owns its own state. A scope gives a test a known
// start and puts things back at its end: the device answers return to the
// desktop defaults, and the bridge the test installs is replaced by the one
// that was there before. Main thread only; scopes nest.
#pragma once

#include <memory>

#include "platform/jni/java_bridge.h"

namespace plat::testing {

class PlatformScope {
public:
    // Installs `bridge` (owned) as the shared bridge; null keeps the one in
    // place. The device answers start at their defaults.
    explicit PlatformScope(std::unique_ptr<JavaBridge> bridge = nullptr);
    ~PlatformScope();
    PlatformScope(const PlatformScope&) = delete;
    PlatformScope& operator=(const PlatformScope&) = delete;

private:
    std::unique_ptr<JavaBridge> m_previous;
    bool m_installed = false;
};

}  // namespace plat::testing
