// The pieces every reply handler shares: the reply line, decimal text for
// event arguments, and the replies that only report success.
#pragma once

#include <cstdio>
#include <string>

#include "player/player_data.h"

namespace player {

template <class Pkt>
void printReply(int result) {
    std::printf("REC [%s] result = %d\n", Pkt::kClassName, result);
}

// A trace without a result: the class name, a blank, then `rest`.
template <class Pkt>
void printTrace(const std::string& rest = std::string()) {
    std::printf("REC [%s] %s\n", Pkt::kClassName, rest.c_str());
}

inline std::string num(long long v) { return std::to_string(v); }

// A reply that only reports success: its line when `Trace`, and on result
// 0 one event without arguments.
template <class Pkt, int Event, bool Trace>
int resultEvent(Pkt* m, Connector*) {
    const int result = m->body.result;
    if (Trace) printReply<Pkt>(result);
    if (result == 0) CPlayerData::PushEvent(Event);
    return 0;
}

}  // namespace player
