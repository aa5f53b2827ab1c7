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
    // The platform's server list; "&version=...&channelid=0" is appended as
    // it stands. Empty: the request fails at once.
    std::string serverListUrl;
    // The billing server; "/open/GetLostOrders.ashx?" follows it.
    std::string billingUrl;
    // Shared with the billing server and used only inside the lost-order
    // signature (32 lower-case hexadecimal characters).
    std::string gameKey;
    // The application key the scripts read (32 lower-case hexadecimal
    // characters); empty until a deployment sets it.
    std::string appKey;
    // PEM text of the RSA public key that signs patch packages. When set, a
    // patch is installed only with a valid "Signature" in version.txt; when
    // empty, its MD5 digest alone is checked.
    std::string patchPublicKey;
};

ServiceSettings& serviceSettings();
