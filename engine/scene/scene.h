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
};

}  // namespace eng
