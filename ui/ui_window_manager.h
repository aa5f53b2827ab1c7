// The window manager's frame node and the UI root layer: delayed showing and
// hiding of windows runs here once a frame (the third of the five per-frame
// managers). The UI framework fills in the windows.
#pragma once

#include "engine/base/object.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"

class CUIWindowManager : public eng::Node {
public:
    static CUIWindowManager* SharedManager();
    static CUIWindowManager* existing();
    static void purgeShared();

    void update(float dt) override;

    // Creates the root layer once, under `scene` or, without one, under the
    // running scene, and fits it to the window.
    void CreateUIRootLayer(eng::Scene* scene);
    // Scales and places the root layer at the interface rectangle of the window.
    void UpdateUIRootLayer();
    eng::Layer* GetUIRootLayer() const { return m_rootLayer.get(); }

private:
    CUIWindowManager() = default;
    eng::Ref<eng::Layer> m_rootLayer;
};
