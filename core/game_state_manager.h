// The game state manager as the game runs it: a process-wide node on the
// scheduler (second of the managers) that runs the start-up steps at the
// head of every frame and then the current state's update. The state
// machine and the start-up sequence are in core/game_state_flow.h; this node
// connects them to the managers of the game.
#pragma once

#include "core/game_state_flow.h"
#include "engine/scene/node.h"

class CGameStateManager : public eng::Node, public CGameStateFlow {
public:
    // Creates the manager on first use, with its four states (Init).
    static CGameStateManager* SharedManager();
    // The manager if it exists; never creates it (for exit paths).
    static CGameStateManager* existing();
    static void purgeShared();

    void update(float dt) override { Frame(dt); }

private:
    CGameStateManager();
    void InstallManagers();
};
