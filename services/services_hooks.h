// What the online services need of the running game, installed by the
// start-up: the event bus, whether the game resources are up, the audio
// switches and the player model's values. Each may be left empty (events are
// then dropped, the game counts as not started, the switches are not handed
// on; the client version reads "1.0.6.0", the player id 0, the time offset 0,
// the clock is the system's, and lost order ids go only to the log).
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ServicesHooks {
    std::function<void(int id, const std::vector<std::string>& args)> pushEvent;
    std::function<bool()> gameInited;
    std::function<void(bool music, bool effects)> audioSwitches;
    // The player model's client version text, player id and server time
    // minus device time (seconds).
    std::function<std::string()> clientVersion;
    std::function<long long()> playerId;
    std::function<int()> serverTimeOffset;
    // Device time in seconds since 1970.
    std::function<long long()> nowSeconds;
    // Sends one order id to the game server for crediting.
    std::function<void(const std::string& orderId)> sendOrderVerity;

    static ServicesHooks& get();
    static void push(int id, const std::vector<std::string>& args = {}) {
        if (get().pushEvent) get().pushEvent(id, args);
    }
    static bool inited() { return get().gameInited && get().gameInited(); }
    static std::string version() { return get().clientVersion ? get().clientVersion() : std::string("1.0.6.0"); }
};
