// The event bus's frame node: delivers the queued events once a frame (the
// fourth of the five per-frame managers). The bus fills it in.
#pragma once

#include "engine/scene/node.h"

class CGameEventSystem : public eng::Node {
public:
    static CGameEventSystem* SharedManager();
    static CGameEventSystem* existing();
    static void purgeShared();

    void update(float dt) override;

private:
    CGameEventSystem() = default;
};
