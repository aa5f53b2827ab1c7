/*
 * Turns elapsed time into changes of a node. In a timed action, step() advances the clock and
 * converts it to a progress from 0 to 1, and update() applies that progress to the target or
 * passes it on to child actions. Sequence, spawn and repeat do not step their children: they start
 * them, call update() with a local progress and stop them, so a child's own clock stays at 0
 * there. RepeatForeverAction does step its child. start() has to come before update(), because it
 * stores the target and the values to interpolate from.
 */
#include "engine/scene/action/action.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/node.h"
#include "engine/scene/rgba_protocol.h"
#include "engine/scene/sprite.h"

namespace eng {

namespace {
// Hands the creating reference to autorelease, so a caller that wants to keep the action must
// retain it.
template <class T>
T* autoreleased(T* p) {
    p->autorelease();
    return p;
}
// Progress of a child action of duration `d` at local time `now`.
float progress(float now, float d) { return d <= 0 ? 1.0f : std::clamp(now / d, 0.0f, 1.0f); }
}  // namespace

void Action::start(Node* target) {
    m_target = target;
    m_originalTarget = target;
}

// Only the current target is cleared; m_originalTarget still tells which node the action was
// started on.
void Action::stop() { m_target = nullptr; }

TimedAction::TimedAction(float duration) : m_duration(duration < 0 ? 0 : duration) {}

void TimedAction::start(Node* target) {
    Action::start(target);
    m_elapsed = 0;
    m_firstStep = true;
}

// The first step ignores dt so that the action begins at its starting value. With duration 1 and
// steps of 0.25, update() receives 0, 0.25, 0.5, 0.75 and 1. With duration 0 the first step
// already gives 1.
void TimedAction::step(float dt) {
    if (m_firstStep) {
        m_firstStep = false;
        m_elapsed = 0;
    } else {
        m_elapsed += dt;
    }
    update(progress(m_elapsed, m_duration));
}

void InstantAction::start(Node* target) {
    TimedAction::start(target);
    m_stepped = false;
}

// Completion is tracked by m_stepped, because the inherited test, elapsed 0 against duration 0,
// would hold before the action has done its work.
void InstantAction::step(float) {
    m_stepped = true;
    m_firstStep = false;
    update(1.0f);
}

DelayAction* DelayAction::create(float duration) { return autoreleased(new DelayAction(duration)); }

CallAction* CallAction::create(std::function<void(Node*)> fn) { return autoreleased(new CallAction(std::move(fn))); }

void CallAction::update(float) {
    // Calling an empty std::function would throw, so it is skipped.
    if (m_fn) m_fn(m_target);
}

// ---------------------------------------------------------------- sequence

SequenceAction* SequenceAction::create(const std::vector<TimedAction*>& actions) {
    for (TimedAction* a : actions)
        if (!a) return nullptr;
    return autoreleased(new SequenceAction(actions));
}

// Builds the cumulative end times: durations 1, 0 and 2 give ends 1, 1 and 3 and a total of 3.
// Null entries are skipped, so both vectors keep matching indices.
SequenceAction::SequenceAction(const std::vector<TimedAction*>& actions) : TimedAction(0) {
    float total = 0;
    for (TimedAction* a : actions) {
        if (!a) continue;
        m_actions.emplace_back(a);
        total += a->duration();
        m_ends.push_back(total);
    }
    m_duration = total;
}

void SequenceAction::start(Node* target) {
    TimedAction::start(target);
    m_current = 0;
    m_currentStarted = false;
}

void SequenceAction::stop() {
    // Only the child in progress needs stopping; earlier ones were stopped when they finished, and
    // later ones have not started.
    if (m_currentStarted && m_current < m_actions.size()) m_actions[m_current]->stop();
    m_currentStarted = false;
    TimedAction::stop();
}

void SequenceAction::update(float t) {
    // With durations 1, 0 and 2, t = 0.5 gives now = 1.5: the first two actions are finished, and
    // the third gets (1.5 - 1) / 2 = 0.25. The separate test for t >= 1 finishes the rest even if
    // rounding leaves now just short of an end.
    const float now = t * m_duration;
    // Finish every action whose end has been reached; each runs to t = 1
    // exactly once, so an instant action in the list fires once.
    while (m_current < m_actions.size() && (now >= m_ends[m_current] || t >= 1.0f)) {
        TimedAction* a = m_actions[m_current].get();
        // An action that begins and ends within one update is still started, so it reads the
        // target as its predecessor left it.
        if (!m_currentStarted) a->start(m_target);
        a->update(1.0f);
        a->stop();
        m_currentStarted = false;
        ++m_current;
    }
    if (m_current >= m_actions.size()) return;
    TimedAction* a = m_actions[m_current].get();
    // Children start only when their turn comes; starting them all up front would make a relative
    // move measure from the wrong position.
    if (!m_currentStarted) {
        a->start(m_target);
        m_currentStarted = true;
    }
    const float begin = m_current == 0 ? 0.0f : m_ends[m_current - 1];
    a->update(progress(now - begin, a->duration()));
}

// ---------------------------------------------------------------- spawn

SpawnAction* SpawnAction::create(const std::vector<TimedAction*>& actions) {
    for (TimedAction* a : actions)
        if (!a) return nullptr;
    return autoreleased(new SpawnAction(actions));
}

SpawnAction::SpawnAction(const std::vector<TimedAction*>& actions) : TimedAction(0) {
    float longest = 0;
    for (TimedAction* a : actions) {
        if (!a) continue;
        m_actions.emplace_back(a);
        longest = std::max(longest, a->duration());
    }
    m_duration = longest;
}

// Sizes m_finished to match m_actions; update() and stop() index it, so start() must run first.
void SpawnAction::start(Node* target) {
    TimedAction::start(target);
    m_finished.assign(m_actions.size(), false);
    for (auto& a : m_actions) a->start(target);
}

void SpawnAction::stop() {
    for (std::size_t i = 0; i < m_actions.size(); ++i)
        if (!m_finished[i]) m_actions[i]->stop();
    TimedAction::stop();
}

// Shorter children finish early: with durations 1 and 2, t = 0.5 gives now = 1, so the first
// completes and is stopped while the second is at 0.5. Finished children are skipped from then on,
// so each is stopped once per run.
void SpawnAction::update(float t) {
    const float now = t * m_duration;
    for (std::size_t i = 0; i < m_actions.size(); ++i) {
        if (m_finished[i]) continue;
        TimedAction* a = m_actions[i].get();
        float local = progress(now, a->duration());
        if (t >= 1.0f) local = 1.0f;
        a->update(local);
        if (local >= 1.0f) {
            a->stop();
            m_finished[i] = true;
        }
    }
}

// ---------------------------------------------------------------- repeat

RepeatAction* RepeatAction::create(TimedAction* action, unsigned times) {
    if (!action) return nullptr;
    return autoreleased(new RepeatAction(action, times));
}

RepeatAction::RepeatAction(TimedAction* action, unsigned times)
    : TimedAction(action ? action->duration() * static_cast<float>(times) : 0), m_action(action), m_times(times) {}

void RepeatAction::start(Node* target) {
    TimedAction::start(target);
    m_done = 0;
    if (m_action && m_times > 0) m_action->start(target);
}

void RepeatAction::stop() {
    // A round is in progress only while m_done is below m_times; the last completed round has
    // already stopped the child.
    if (m_action && m_done < m_times) m_action->stop();
    TimedAction::stop();
}

void RepeatAction::update(float t) {
    if (!m_action) {
        // Without a child the rounds count as done, so that isDone() becomes true.
        m_done = m_times;
        return;
    }
    // Progress is measured in rounds: 3 times at t = 0.5 gives 1.5, so one round is completed and
    // the next gets 0.5. A child of duration 0 makes the total 0, and all rounds then run in the
    // first update.
    const float rounds = t >= 1.0f ? static_cast<float>(m_times) : t * static_cast<float>(m_times);
    while (m_done < m_times && rounds >= static_cast<float>(m_done + 1)) {
        m_action->update(1.0f);
        m_action->stop();
        ++m_done;
        // Restarting makes the child read its starting values again, so a relative move adds its
        // offset in each round.
        if (m_done < m_times) m_action->start(m_target);
    }
    if (m_done < m_times) m_action->update(rounds - static_cast<float>(m_done));
}

RepeatForeverAction* RepeatForeverAction::create(TimedAction* action) {
    if (!action) return nullptr;
    return autoreleased(new RepeatForeverAction(action));
}

RepeatForeverAction::RepeatForeverAction(TimedAction* action) : m_action(action) {}

void RepeatForeverAction::start(Node* target) {
    Action::start(target);
    if (m_action) m_action->start(target);
}

void RepeatForeverAction::stop() {
    if (m_action) m_action->stop();
    Action::stop();
}

void RepeatForeverAction::step(float dt) {
    if (!m_action) return;
    m_action->step(dt);
    if (m_action->isDone()) {
        // The time past the end carries into the next round.
        float over = m_action->elapsed() - m_action->duration();
        // The excess was read first because start() resets the elapsed time.
        m_action->stop();
        m_action->start(m_target);
        // The first step after a start ignores its dt, so step(0) uses it up and the excess then
        // counts. With duration 1 and elapsed 1.25, the new round continues at 0.25. One call
        // restarts the child at most once; a larger excess stays in its elapsed time for later
        // calls.
        m_action->step(0);
        if (over > 0 && m_action->duration() > 0) m_action->step(over);
    }
}

// ---------------------------------------------------------------- move, scale

MoveToAction* MoveToAction::create(float duration, const Point& to) {
    return autoreleased(new MoveToAction(duration, to));
}

void MoveToAction::start(Node* target) {
    TimedAction::start(target);
    if (target) m_from = target->position();
}

void MoveToAction::update(float t) {
    // Computed from the stored start rather than added up, so rounding errors do not accumulate,
    // but position changes made elsewhere between updates are overwritten.
    if (m_target) m_target->setPosition(m_from + (m_to - m_from) * t);
}

MoveByAction* MoveByAction::create(float duration, const Point& delta) {
    return autoreleased(new MoveByAction(duration, delta));
}

void MoveByAction::start(Node* target) {
    MoveToAction::start(target);
    // The end point is known only now: from 10 with an offset of 5 it becomes 15, and a restart
    // from 15 gives 20.
    m_to = m_from + m_delta;
}

ScaleToAction* ScaleToAction::create(float duration, float to) { return autoreleased(new ScaleToAction(duration, to)); }

void ScaleToAction::start(Node* target) {
    TimedAction::start(target);
    if (target) m_from = target->scale();
}

void ScaleToAction::update(float t) {
    if (m_target) m_target->setScale(m_from + (m_to - m_from) * t);
}

BlinkAction* BlinkAction::create(float duration, unsigned blinks) {
    return autoreleased(new BlinkAction(duration, blinks));
}

void BlinkAction::start(Node* target) {
    TimedAction::start(target);
    if (target) m_startVisible = target->isVisible();
}

void BlinkAction::stop() {
    // Must come before the base stop(), which clears the target.
    if (m_target) m_target->setVisible(m_startVisible);
    TimedAction::stop();
}

// With 2 blinks a slice is 0.5: t = 0.1 is hidden, 0.3 shown and 0.6 hidden again. Run on its own,
// the action leaves the final state to stop(). Inside a sequence its elapsed time stays 0, so
// update(1) can still hide the target, and the stop() that follows restores it.
void BlinkAction::update(float t) {
    if (!m_target || isDone()) return;
    const float slice = 1.0f / static_cast<float>(m_blinks);
    const float m = std::fmod(t, slice);
    m_target->setVisible(m > slice / 2);
}

// ---------------------------------------------------------------- fade, skew

namespace {
// The opacity a node shows, or -1 when it carries none.
int opacityOf(Node* n) {
    // The first matching type wins. setOpacityOf tests in the same order, so a fade reads and
    // writes the same opacity on a node that matches several.
    if (auto* c = dynamic_cast<RGBAProtocol*>(n)) return c->getOpacity();
    if (auto* s = dynamic_cast<Sprite*>(n)) return s->getOpacity();
    if (auto* h = dynamic_cast<OpacityHolder*>(n)) return h->getOpacity();
    return -1;
}
void setOpacityOf(Node* n, std::uint8_t value) {
    if (auto* c = dynamic_cast<RGBAProtocol*>(n))
        c->setOpacity(value);
    else if (auto* s = dynamic_cast<Sprite*>(n))
        s->setOpacity(value);
    else if (auto* h = dynamic_cast<OpacityHolder*>(n))
        h->setOpacity(value);
}
}  // namespace

FadeToAction* FadeToAction::create(float duration, std::uint8_t to) {
    return autoreleased(new FadeToAction(duration, to));
}
FadeInAction* FadeInAction::create(float duration) { return autoreleased(new FadeInAction(duration)); }
FadeOutAction* FadeOutAction::create(float duration) { return autoreleased(new FadeOutAction(duration)); }

void FadeToAction::start(Node* target) {
    TimedAction::start(target);
    const int o = opacityOf(target);
    m_from = o < 0 ? 255.0f : static_cast<float>(o);
}

void FadeToAction::update(float t) {
    if (!m_target) return;
    const float v = m_from + (static_cast<float>(m_to) - m_from) * t;
    // Clamped first, since converting an out-of-range float to an 8-bit integer is undefined. The
    // fraction is cut off: from 255 to 0 at t = 0.5, 127.5 becomes 127.
    setOpacityOf(m_target, static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)));
}

SkewToAction* SkewToAction::create(float duration, float skewX, float skewY) {
    return autoreleased(new SkewToAction(duration, skewX, skewY));
}

void SkewToAction::start(Node* target) {
    TimedAction::start(target);
    if (!target) return;
    m_fromX = target->skewX();
    m_fromY = target->skewY();
}

// Both axes share the same progress, so they reach their end angles together.
void SkewToAction::update(float t) {
    if (!m_target) return;
    m_target->setSkewX(m_fromX + (m_toX - m_fromX) * t);
    m_target->setSkewY(m_fromY + (m_toY - m_fromY) * t);
}

SkewByAction* SkewByAction::create(float duration, float deltaX, float deltaY) {
    return autoreleased(new SkewByAction(duration, deltaX, deltaY));
}

void SkewByAction::start(Node* target) {
    // Runs first because it reads the current angles that the ends are built on: from 10 with a
    // delta of 20, the end is 30.
    SkewToAction::start(target);
    m_toX = m_fromX + m_deltaX;
    m_toY = m_fromY + m_deltaY;
}

}  // namespace eng
