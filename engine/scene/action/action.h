// Actions: changes of a node spread over time, run by the stage's action
// runner once a frame.
//
// An Action is started on a target, stepped with the frame time and stopped
// when done (stopping clears the target). A TimedAction has a duration: its
// first step counts as time 0, later steps add the frame time, `update`
// receives the progress t clamped to [0, 1], and it is done once the elapsed
// time reaches the duration. An InstantAction does its work in one update and
// is done after its first step. `copy` and `reverse` may return null.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/object.h"

namespace eng {

class Node;

class Action : public Object {
public:
    static constexpr int NO_TAG = -1;

    virtual void start(Node* target);
    virtual void stop();
    virtual void step(float dt) = 0;
    virtual void update(float /*t*/) {}
    virtual bool isDone() const = 0;
    virtual Action* copy() const { return nullptr; }
    virtual Action* reverse() const { return nullptr; }

    Node* target() const { return m_target; }
    Node* originalTarget() const { return m_originalTarget; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;
    int m_tag = NO_TAG;
};

class TimedAction : public Action {
public:
    explicit TimedAction(float duration);
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return m_elapsed >= m_duration; }

    float duration() const { return m_duration; }
    void setDuration(float d) { m_duration = d < 0 ? 0 : d; }
    float elapsed() const { return m_elapsed; }
    void setElapsed(float e) { m_elapsed = e; }
    bool isFirstStep() const { return m_firstStep; }
    void setFirstStep(bool first) { m_firstStep = first; }

protected:
    float m_duration;
    float m_elapsed = 0;
    bool m_firstStep = true;
};

class InstantAction : public TimedAction {
public:
    InstantAction() : TimedAction(0) {}
    void step(float dt) override;
    bool isDone() const override { return m_stepped; }
    void start(Node* target) override;

private:
    bool m_stepped = false;
};

// --- kinds

// Waits for its duration.
class DelayAction : public TimedAction {
public:
    static DelayAction* create(float duration);
    using TimedAction::TimedAction;
};

// Calls a function once, with the target.
class CallAction : public InstantAction {
public:
    static CallAction* create(std::function<void(Node*)> fn);
    explicit CallAction(std::function<void(Node*)> fn) : m_fn(std::move(fn)) {}
    void update(float t) override;

private:
    std::function<void(Node*)> m_fn;
};

// Runs its actions one after the other; its duration is their sum.
class SequenceAction : public TimedAction {
public:
    // Null when the list holds a null action.
    static SequenceAction* create(const std::vector<TimedAction*>& actions);
    explicit SequenceAction(const std::vector<TimedAction*>& actions);
    void start(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<Ref<TimedAction>> m_actions;
    std::vector<float> m_ends;  // cumulative end time of each action
    std::size_t m_current = 0;
    bool m_currentStarted = false;
};

// Runs its actions together; its duration is the longest one's.
class SpawnAction : public TimedAction {
public:
    static SpawnAction* create(const std::vector<TimedAction*>& actions);
    explicit SpawnAction(const std::vector<TimedAction*>& actions);
    void start(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<Ref<TimedAction>> m_actions;
    std::vector<bool> m_finished;
};

// Runs an action a number of times in a row.
class RepeatAction : public TimedAction {
public:
    static RepeatAction* create(TimedAction* action, unsigned times);
    RepeatAction(TimedAction* action, unsigned times);
    void start(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override { return m_done >= m_times; }

private:
    Ref<TimedAction> m_action;
    unsigned m_times;
    unsigned m_done = 0;
};

// Restarts an action whenever it finishes; never done.
class RepeatForeverAction : public Action {
public:
    static RepeatForeverAction* create(TimedAction* action);
    explicit RepeatForeverAction(TimedAction* action);
    void start(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

private:
    Ref<TimedAction> m_action;
};

// Moves the target to a position, or by an offset from where it starts.
class MoveToAction : public TimedAction {
public:
    static MoveToAction* create(float duration, const Point& to);
    MoveToAction(float duration, const Point& to) : TimedAction(duration), m_to(to) {}
    void start(Node* target) override;
    void update(float t) override;

protected:
    Point m_from, m_to;
};

class MoveByAction : public MoveToAction {
public:
    static MoveByAction* create(float duration, const Point& delta);
    MoveByAction(float duration, const Point& delta) : MoveToAction(duration, Point()), m_delta(delta) {}
    void start(Node* target) override;

private:
    Point m_delta;
};

// Scales the target to a uniform scale.
class ScaleToAction : public TimedAction {
public:
    static ScaleToAction* create(float duration, float to);
    ScaleToAction(float duration, float to) : TimedAction(duration), m_to(to) {}
    void start(Node* target) override;
    void update(float t) override;

private:
    float m_from = 1, m_to;
};

// Blinks the target: over its duration the target is hidden for the first
// half of each of `blinks` equal slices and shown for the second half. Once
// stopped the target's visibility is what it was when the action started.
class BlinkAction : public TimedAction {
public:
    static BlinkAction* create(float duration, unsigned blinks);
    BlinkAction(float duration, unsigned blinks) : TimedAction(duration), m_blinks(blinks ? blinks : 1) {}
    void start(Node* target) override;
    void stop() override;
    void update(float t) override;
    Action* copy() const override { return create(m_duration, m_blinks); }
    Action* reverse() const override { return create(m_duration, m_blinks); }

private:
    unsigned m_blinks;
    bool m_startVisible = true;
};

// Fades the target's opacity to a value: through the colour protocol, a
// sprite's own opacity or an opacity holder; other nodes are left alone. FadeIn goes to 255,
// FadeOut to 0, both from the opacity the target has when started.
class FadeToAction : public TimedAction {
public:
    static FadeToAction* create(float duration, std::uint8_t to);
    FadeToAction(float duration, std::uint8_t to) : TimedAction(duration), m_to(to) {}
    void start(Node* target) override;
    void update(float t) override;

private:
    float m_from = 255;
    std::uint8_t m_to;
};

class FadeInAction : public FadeToAction {
public:
    static FadeInAction* create(float duration);
    explicit FadeInAction(float duration) : FadeToAction(duration, 255) {}
};

class FadeOutAction : public FadeToAction {
public:
    static FadeOutAction* create(float duration);
    explicit FadeOutAction(float duration) : FadeToAction(duration, 0) {}
};

// Skews the target to angles (degrees), or by angles from where it starts.
class SkewToAction : public TimedAction {
public:
    static SkewToAction* create(float duration, float skewX, float skewY);
    SkewToAction(float duration, float skewX, float skewY) : TimedAction(duration), m_toX(skewX), m_toY(skewY) {}
    void start(Node* target) override;
    void update(float t) override;

protected:
    float m_fromX = 0, m_fromY = 0, m_toX, m_toY;
};

class SkewByAction : public SkewToAction {
public:
    static SkewByAction* create(float duration, float deltaX, float deltaY);
    SkewByAction(float duration, float deltaX, float deltaY)
        : SkewToAction(duration, 0, 0), m_deltaX(deltaX), m_deltaY(deltaY) {}
    void start(Node* target) override;

private:
    float m_deltaX, m_deltaY;
};

}  // namespace eng
