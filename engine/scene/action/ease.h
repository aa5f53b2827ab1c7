// Eased actions: an inner timed action run over the same duration with its
// progress bent by a curve. Every curve maps 0 to 0 and 1 to 1.
#pragma once

#include "engine/scene/action/action.h"

namespace eng {

class EaseAction : public TimedAction {
public:
    explicit EaseAction(TimedAction* inner);
    void start(Node* target) override;
    void stop() override;
    void update(float t) override;
    TimedAction* inner() const { return m_inner.get(); }
    // The curve: eased progress for progress t in [0, 1].
    virtual float ease(float t) const = 0;

private:
    Ref<TimedAction> m_inner;
};

// Each `create` returns null for a null inner action.
#define ENG_EASE_KIND(Name)                      \
    class Name : public EaseAction {             \
    public:                                      \
        static Name* create(TimedAction* inner); \
        using EaseAction::EaseAction;            \
        float ease(float t) const override;      \
    };
ENG_EASE_KIND(EaseSineIn)
ENG_EASE_KIND(EaseSineOut)
ENG_EASE_KIND(EaseSineInOut)
ENG_EASE_KIND(EaseExponentialIn)
ENG_EASE_KIND(EaseExponentialOut)
#undef ENG_EASE_KIND

}  // namespace eng
