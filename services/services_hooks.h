// What the online services need of the running game, installed by the
// start-up: the event bus, whether the game resources are up, and the audio
// switches. Each may be left empty (events are then dropped, the game counts
// as not started, the switches are not handed on).
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ServicesHooks {
    std::function<void(int id, const std::vector<std::string>& args)> pushEvent;
    std::function<bool()> gameInited;
    std::function<void(bool music, bool effects)> audioSwitches;

    static ServicesHooks& get();
    static void push(int id, const std::vector<std::string>& args = {}) {
        if (get().pushEvent) get().pushEvent(id, args);
    }
    static bool inited() { return get().gameInited && get().gameInited(); }
};
