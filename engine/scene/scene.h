// The root of a drawn tree, and the layer (a full-window node that later
// takes touches). Both start with the window size of the stage.
#pragma once

#include "engine/scene/node.h"

namespace eng {

class Scene : public Node {
public:
    Scene();
    static Scene* create();
};

class Layer : public Node {
public:
    Layer();
    static Layer* create();

    // Accelerometer readings, in g, delivered while the accelerometer is
    // switched on for this layer.
    virtual void onAcceleration(double /*x*/, double /*y*/, double /*z*/) {}
    void setAccelerometerEnabled(bool on) { m_accelerometer = on; }
    bool isAccelerometerEnabled() const { return m_accelerometer; }

private:
    bool m_accelerometer = false;
};

}  // namespace eng
