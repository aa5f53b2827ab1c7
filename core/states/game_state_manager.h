// The game state manager as the game runs it: a process-wide node on the
// scheduler (second of the managers) that runs the start-up steps at the
// head of every frame and then the current state's update. The state
// machine and the start-up sequence are in core/states/game_state_flow.h; this
// node runs them. What each step does to the other managers of the game
// (windows, network, combat, scripts, ...) is filled in by the installer that
// the game's composition root (core/app/) sets before the first manager is
// made; without one every hook stays empty and its step is skipped.
#pragma once

#include "core/states/game_state_flow.h"
#include "engine/scene/node.h"

class CGameStateManager : public eng::Node, public CGameStateFlow {
public:
    // Creates the manager on first use, with its four states (Init).
    static CGameStateManager* SharedManager();
    // The manager if it exists; never creates it (for exit paths).
    static CGameStateManager* existing();
    static void purgeShared();

    // Fills the hooks of every manager made from now on. Set once at start-up,
    // before the first SharedManager(); null clears it.
    using ManagerInstaller = void (*)(CGameStateHooks& hooks);
    static void SetManagerInstaller(ManagerInstaller installer);

    void update(float dt) override { Frame(dt); }

private:
    CGameStateManager();
    void InstallManagers();
};
