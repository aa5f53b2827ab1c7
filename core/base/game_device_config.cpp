/*
 * Keeps the display settings in file-level variables and works out the interface's size and place
 * from them at each call, so a changed portrait flag counts from the next query on.
 */
#include "core/base/game_device_config.h"

#include "engine/stage/engine.h"

namespace {
int g_deviceType = GAME_DEVICE_16X9;
int g_orientation = 0;
bool g_portrait = false;
}  // namespace

int CGameDeviceConfig::GetGameDeviceType() { return g_deviceType; }

void CGameDeviceConfig::SetGameDeviceType(int type) { g_deviceType = type; }

int CGameDeviceConfig::GetDeviceOrientation() { return g_orientation; }

void CGameDeviceConfig::SetPortrait(bool portrait) { g_portrait = portrait; }

eng::Size CGameDeviceConfig::GetGameDeviceSize(int type) {
    eng::Size s = type == GAME_DEVICE_4X3 ? eng::Size(1024, 768) : eng::Size(1136, 640);
    return g_portrait ? eng::Size(s.height, s.width) : s;
}

eng::Size CGameDeviceConfig::GetUInterfaceSize() {
    return GetGameDeviceSize(IsRatio16X9() ? GAME_DEVICE_16X9 : g_deviceType);
}

void CGameDeviceConfig::GetUIWindowRect(float& x, float& y, float& scale) {
    const eng::Size w = eng::engine().stage().windowSize();
    const eng::Size ui = GetUInterfaceSize();
    const float sx = w.width / ui.width;
    const float sy = w.height / ui.height;
    // The smaller ratio lets the whole design fit. A landscape window of 2272 x 1536 gives ratios
    // 2 and 2.4, so scale 2, x 0 and y (1536 - 1280) / 2 = 128.
    scale = sx > sy ? sy : sx;
    x = (w.width - ui.width * scale) * 0.5f;
    y = (w.height - ui.height * scale) * 0.5f;
}
