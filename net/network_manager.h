// The network manager's frame node: ticks the connection once a frame (the
// first of the five per-frame managers). The network client fills it in.
#pragma once

#include "engine/scene/node.h"

class CNetworkManager : public eng::Node {
public:
    static CNetworkManager* SharedManager();
    static CNetworkManager* existing();
    static void purgeShared();

    void update(float dt) override;
    // Going to the background leaves the connection open.
    void AppEnterBackground();

private:
    CNetworkManager() = default;
};
