/*
 * Sizes scenes and layers to the stage window and keeps a layer's touch and keypad registrations
 * in step with its flags. The setters store the flag and act at once only while the layer runs;
 * otherwise onEnter does the registering later. onExit undoes it but leaves the flags set, so a
 * layer that enters again is registered again.
 */
#include "engine/scene/scene.h"

#include "engine/input/input_entry.h"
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

namespace {
// Asks installed() first because current() aborts without a context, and a layer may be destroyed
// when none is installed.
InputEntry* stageInput() { return SceneContext::installed() ? SceneContext::current().input() : nullptr; }
}  // namespace

Layer::~Layer() {
    if (InputEntry* input = stageInput()) input->removeKeypadHandler(this);
}

void Layer::setKeypadEnabled(bool on) {
    // An unchanged flag returns early, so repeated calls do not register the layer twice.
    if (m_keypad == on) return;
    m_keypad = on;
    if (!m_running) return;
    if (InputEntry* input = stageInput()) {
        if (on)
            input->addKeypadHandler(this);
        else
            input->removeKeypadHandler(this);
    }
}

TouchRouter* Layer::router() {
    InputEntry* input = SceneContext::installed() ? SceneContext::current().input() : nullptr;
    return input ? &input->touches() : nullptr;
}

void Layer::setTouchEnabled(bool on) {
    if (m_touchEnabled == on) return;
    m_touchEnabled = on;
    if (!m_running) return;
    if (on)
        registerWithRouter();
    else
        unregisterWithRouter();
}

void Layer::registerWithRouter() {
    if (TouchRouter* r = router()) r->addStandard(this, 0);
}

void Layer::unregisterWithRouter() {
    if (TouchRouter* r = router()) r->remove(this);
}

void Layer::onEnter() {
    if (m_touchEnabled) registerWithRouter();
    if (m_keypad)
        if (InputEntry* input = stageInput()) input->addKeypadHandler(this);
    Node::onEnter();
}

void Layer::onExit() {
    if (m_touchEnabled) unregisterWithRouter();
    if (m_keypad)
        if (InputEntry* input = stageInput()) input->removeKeypadHandler(this);
    Node::onExit();
}

void Layer::travel() {
    if (!m_travelMark) return;
    m_travelMark = false;
    // The snapshot holds a reference to each child, so a child removed during the pass stays alive
    // until the loop ends.
    RefVec<Node> snapshot = sortedChildren();
    for (const Ref<Node>& c : snapshot) c->travel();
}

}  // namespace eng
