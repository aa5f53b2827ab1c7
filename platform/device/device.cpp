/*
 * Builds the shared Device on the first call and keeps it.
 */
#include "platform/device/device.h"

namespace plat {

Device& Device::shared() {
    static Device device;
    return device;
}

}  // namespace plat
