// Settings of the online services that a deployment may change. The
// defaults are the values the game ships with; none of them is ever logged.
#pragma once

#include <string>

struct ServiceSettings {
    // The password a first run starts with (six characters). It is the same
    // on every install and goes with the device id as the guest account, so
    // a game server must not take that pair as proof of who is playing.
    std::string firstRunPassword = "qv8Tk2";
    // The analytics app keys handed to the Java side on request.
    std::string analyticsGameKey = "6D2F0C1B9E8A47F3B5C4D1E0A9F8B7C6";
    std::string analyticsAdKey = "5c1e9a7b3d2f4e6a8b0c1d2e3f4a5b6c";
    // How often a failed SDK initialisation is tried again, one frame apart.
    int sdkInitRetries = 3;
};

ServiceSettings& serviceSettings();
