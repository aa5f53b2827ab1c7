// The root of a drawn tree, and the layer (a full-window node that can take
// touches). Both start with the window size of the stage.
//
// A touch-enabled layer registers with the stage's touch router when it
// enters the running scene (through `registerWithRouter`, by default a
// standard handler at priority 0) and unregisters when it leaves.
#pragma once

#include "engine/input/keypad.h"
#include "engine/input/touch_router.h"
#include "engine/scene/node.h"

namespace eng {

class Scene : public Node {
public:
    Scene();
    static Scene* create();
};

class Layer : public Node, public TouchHandler, public KeypadHandler {
public:
    Layer();
    ~Layer() override;
    static Layer* create();

    bool isTouchEnabled() const { return m_touchEnabled; }
    // While running, registers or unregisters at once.
    void setTouchEnabled(bool on);
    // How the layer registers; derived layers register as targeted handlers
    // with their own priority.
    virtual void registerWithRouter();
    virtual void unregisterWithRouter();

    void onEnter() override;
    void onExit() override;
    // The travel pass adds no box of the layer's own (it fills the window).
    void travel() override;

    // Accelerometer readings, in g, delivered while the accelerometer is
    // switched on for this layer.
    virtual void onAcceleration(double /*x*/, double /*y*/, double /*z*/) {}
    void setAccelerometerEnabled(bool on) { m_accelerometer = on; }
    bool isAccelerometerEnabled() const { return m_accelerometer; }

    // The device's back and menu keys (`onBackKey`, `onMenuKey`) reach the
    // layer while it runs with the keypad switched on.
    void setKeypadEnabled(bool on);
    bool isKeypadEnabled() const { return m_keypad; }

protected:
    // The stage's touch router, or null without one.
    static TouchRouter* router();

private:
    bool m_touchEnabled = false;
    bool m_accelerometer = false;
    bool m_keypad = false;
};

}  // namespace eng
