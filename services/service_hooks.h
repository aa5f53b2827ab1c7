// What the online services reach outside their folder: the event bus, the
// player's values and the settings. The event bus has a default; the
// player's values come from the player model, which the game's wiring
// installs (until then a service that needs one works with its default:
// an empty server id, player id 0, no time offset, and order ids that go
// nowhere but the log).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct CServiceHooks {
    // Queues an event on the game's bus (default: the game event system).
    std::function<void(int id, const std::vector<std::string>& args)> pushEvent;
    // The dictionary text of a key, or null (default: the table data pool).
    std::function<const char*(const char* key)> dictionary;
    // The client version text of the player model.
    std::function<std::string()> clientVersion;
    // The server id text of the user data.
    std::function<std::string()> serverId;
    // The player id of the player model.
    std::function<long long()> playerId;
    // Server time minus device time, seconds.
    std::function<int()> serverTimeOffset;
    // Device time, seconds since 1970 (default: the system clock).
    std::function<long long()> nowSeconds;
    // Sends one order id to the game server for crediting.
    std::function<void(const std::string& orderId)> sendOrderVerity;

    static CServiceHooks& get();
    // Back to the defaults (tests).
    static void reset();

    // The calls with their defaults applied.
    static void push(int id, const std::vector<std::string>& args);
    static std::string dictionaryText(const char* key);
    static std::string version();
};

// The services' settings. Addresses are bases to which the services append
// their paths and queries; empty addresses make the requests fail at once.
struct CServiceSettings {
    // The platform's server list (the query "&version=...&channelid=0" is
    // appended as it stands).
    std::string serverListUrl;
    // The billing server; "/open/GetLostOrders.ashx?" follows it.
    std::string billingUrl;
    // Shared with the billing server, used only inside signatures. Never
    // logged.
    std::string gameKey;
    // PEM text of the RSA public key that signs patch packages. When set,
    // a patch is installed only with a valid "Signature" in version.txt.
    std::string patchPublicKey;

    static CServiceSettings& get();
    static void reset();
};
