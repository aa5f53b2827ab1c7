// Static answers about the display: the design size of the interface, the
// frame rate, and where the interface sits inside the real window.
//
// Two designs exist, 4:3 (type 0, 1024 x 768) and 16:9 (type 1, 1136 x 640);
// the portrait flag swaps width and height. The interface always uses the
// 16:9 design and is drawn at one uniform scale, centred, with bars on the two
// sides that do not fit.
#pragma once

#include "engine/base/geometry.h"

enum GameDeviceType { GAME_DEVICE_4X3 = 0, GAME_DEVICE_16X9 = 1 };

class CGameDeviceConfig {
public:
    static int GetGameDeviceType();
    static void SetGameDeviceType(int type);
    static int GetDeviceOrientation();
    static void SetPortrait(bool portrait);

    // The design size of `type` in the current orientation; any type other
    // than 0 gives the 16:9 size.
    static eng::Size GetGameDeviceSize(int type);
    static bool IsRatio16X9() { return true; }
    static eng::Size GetUInterfaceSize();

    static float GetFPS() { return 38.0f; }
    static bool IsDisplayFPS() { return false; }
    static bool EnableRetinaDisplay() { return false; }

    // Origin and uniform scale of the interface in the director's window.
    static void GetUIWindowRect(float& x, float& y, float& scale);
};
