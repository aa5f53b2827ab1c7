/*
 * Bends the progress of an inner timed action. The outer action takes its duration from the inner
 * one and passes start and stop on to it; its update hands the inner action ease(t) in place of t,
 * so the subclasses differ just in their curve.
 */
#include "engine/scene/action/ease.h"

#include <cmath>

namespace eng {

namespace {
constexpr float kHalfPi = 1.57079632679489661923f;
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

EaseAction::EaseAction(TimedAction* inner) : TimedAction(inner ? inner->duration() : 0), m_inner(inner) {}

void EaseAction::start(Node* target) {
    TimedAction::start(target);
    if (m_inner) m_inner->start(target);
}

void EaseAction::stop() {
    // The inner action is stopped while the outer one has not yet been.
    if (m_inner) m_inner->stop();
    TimedAction::stop();
}

void EaseAction::update(float t) {
    if (m_inner) m_inner->update(ease(t));
}

#define ENG_EASE_CREATE(Name)                \
    Name* Name::create(TimedAction* inner) { \
        if (!inner) return nullptr;          \
        auto* a = new Name(inner);           \
        a->autorelease();                    \
        return a;                            \
    }
ENG_EASE_CREATE(EaseSineIn)
ENG_EASE_CREATE(EaseSineOut)
ENG_EASE_CREATE(EaseSineInOut)
ENG_EASE_CREATE(EaseExponentialIn)
ENG_EASE_CREATE(EaseExponentialOut)
#undef ENG_EASE_CREATE

// The ends are pinned so a finished action lands exactly on its value.
float EaseSineIn::ease(float t) const { return t >= 1 ? 1.0f : 1.0f - std::cos(t * kHalfPi); }
float EaseSineOut::ease(float t) const { return t >= 1 ? 1.0f : std::sin(t * kHalfPi); }
// Slow at both ends: t = 0.25 gives about 0.15, t = 0.5 gives 0.5.
float EaseSineInOut::ease(float t) const { return t >= 1 ? 1.0f : 0.5f * (1.0f - std::cos(t * kPi)); }
// Pinned at 0 because the formula gives 2^-10, about 0.001, there; at 1 it gives 1 by itself.
float EaseExponentialIn::ease(float t) const { return t <= 0 ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)); }
// The mirror case: unpinned, t = 1 would end at about 0.999.
float EaseExponentialOut::ease(float t) const { return t >= 1 ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t); }

}  // namespace eng
