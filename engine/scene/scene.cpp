#include "engine/scene/scene.h"

#include "engine/loop/engine.h"

namespace eng {

Scene::Scene() { setContentSize(engine().stage().windowSize()); }

Scene* Scene::create() {
    auto* s = new Scene();
    s->autorelease();
    return s;
}

Layer::Layer() { setContentSize(engine().stage().windowSize()); }

Layer* Layer::create() {
    auto* l = new Layer();
    l->autorelease();
    return l;
}

}  // namespace eng
