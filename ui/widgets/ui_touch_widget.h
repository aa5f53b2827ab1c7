// A widget that takes touches through its own handler with the touch
// router (the action button, the slider): registered through the touch
// hooks, swallowing, at the widget's touch priority when it registers, and
// kept in step with entering and leaving the scene.
#pragma once

#include "ui/widgets/ui_node.h"

class CUITouchWidget : public CUINode, public CUITouchTarget {
public:
    // A widget freed while still registered takes its handler with it.
    ~CUITouchWidget() override {
        if (m_touchRegistered && touchHooks().remove) touchHooks().remove(this);
    }
    void onEnter() override {
        CUINode::onEnter();
        UpdateTouch();
    }
    void onExit() override {
        CUINode::onExit();
        UpdateTouch();
    }
    bool RegisterTouch() override {
        if (!CUINode::RegisterTouch()) return false;
        if (touchHooks().add) touchHooks().add(this, m_touchPriority, true);
        return true;
    }
    bool UnregisterTouch() override {
        if (!CUINode::UnregisterTouch()) return false;
        if (touchHooks().remove) touchHooks().remove(this);
        return true;
    }
    // Exclusive level 0, never raised: no touches while a modal level is in
    // force.
    int TouchExclusiveLevel() const override { return 0; }
};
