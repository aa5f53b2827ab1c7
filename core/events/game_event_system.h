// The event bus as the game runs it: a process-wide node on the scheduler
// (fourth of the managers, after the network, the game states and the
// windows), delivering once a frame what those queued. The rules of the bus
// are in core/events/game_event_bus.h.
#pragma once

#include "core/events/game_event_bus.h"
#include "engine/scene/node.h"

class CGameEventSystem : public eng::Node, public CGameEventBus {
public:
    static CGameEventSystem* SharedManager();
    // The bus if it exists; never creates it (for exit paths).
    static CGameEventSystem* existing();
    static void purgeShared();

    // Delay groups, then delivery.
    void update(float dt) override { Tick(dt); }

    // Hands an event produced on any thread to the main thread, which queues
    // it on the bus of that time (dropped when there is none).
    static void PostEvent(int id, std::vector<std::string> args);

private:
    CGameEventSystem() = default;
};
