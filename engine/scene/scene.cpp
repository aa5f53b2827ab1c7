#include "engine/scene/scene.h"

#include "engine/scene/scene_context.h"

namespace eng {

Scene::Scene() { setContentSize(SceneContext::current().windowSize()); }

Scene* Scene::create() {
    auto* s = new Scene();
    s->autorelease();
    return s;
}

Layer::Layer() { setContentSize(SceneContext::current().windowSize()); }

Layer* Layer::create() {
    auto* l = new Layer();
    l->autorelease();
    return l;
}

}  // namespace eng
