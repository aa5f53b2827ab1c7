// The game state manager: runs the start-up steps and the current game state
// once a frame (the second of the five per-frame managers).
//
// This is the frame node and singleton the launch and the shutdown rely on;
// the start-up sequence and the four states fill it in.
#pragma once

#include "engine/scene/node.h"

class CGameStateManager : public eng::Node {
public:
    // Creates the manager on first use and runs Init.
    static CGameStateManager* SharedManager();
    // The manager if it exists; never creates it (for exit paths).
    static CGameStateManager* existing();
    static void purgeShared();

    void Init();
    void update(float dt) override;
    // Puts the start logo on the UI root.
    void CreateGameLogo();
    void AppEnterBackground();
    void AppEnterForeground();

private:
    CGameStateManager() = default;
    bool m_bLogoShowFlag = false;
};
