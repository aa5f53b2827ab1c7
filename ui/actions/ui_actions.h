// Actions the scripts add to the engine's: a roll that wraps round at a
// bound, a script call, a delayed removal of a child, a counter on a text
// widget, a progress run on an image widget, a sequence filled one action at
// a time and a repeater of an instant action. None can be copied or
// reversed; every `create` returns an autoreleased action.
//
// Script texts run as chunks: they come from scripts only, never from
// server or player text.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/action/action.h"

class CUIText;

enum RollDir { ROLL_LEFT = 0, ROLL_RIGHT = 1, ROLL_UP = 2, ROLL_DOWN = 3 };

// Moves its target by `distance` over the duration along one axis, from the
// position it had when started; past `bound` the position continues from
// `wrap` by the overshoot. A duration of 0 or less moves the whole distance
// at once. A restarted roll rolls again from the beginning.
class CCRepeatRoll : public eng::TimedAction {
public:
    static CCRepeatRoll* create(int dir, float distance, float duration, float bound, float wrap);
    bool initWithDuration(int dir, float distance, float duration, float bound, float wrap);
    void start(eng::Node* target) override;
    void step(float dt) override;

private:
    CCRepeatRoll() : TimedAction(0) {}
    int m_dir = ROLL_DOWN;
    float m_distance = 0, m_rollDuration = 0, m_bound = 0, m_wrap = 0;
    eng::Point m_startPoint;
};

// Runs its script text once, as an instant action.
class CCExecuteScriptFunction : public eng::InstantAction {
public:
    static CCExecuteScriptFunction* create(const std::string& script);
    bool initWithScripteFunction(const std::string& script);
    void update(float t) override;
    const std::string& script() const { return m_script; }

private:
    std::string m_script;
};

// Removes the target's child with the tag (with clean-up) once the duration
// has passed; destroyed before that, it removes the child then, if it still
// has a target, and logs that it did.
class CCRemoveChild : public eng::TimedAction {
public:
    static CCRemoveChild* create(int tag, float duration);
    bool initWithChildTag(int tag, float duration);
    ~CCRemoveChild() override;
    void update(float t) override;
    bool isDone() const override { return TimedAction::isDone() && m_removed; }

private:
    CCRemoveChild() : TimedAction(0) {}
    void removeNow();
    int m_childTag = -1;
    bool m_removed = false;
};

// Counts the number on a text widget from one value to another ("%.0f",
// cut to 31 characters). On any other node it shows the assertion box and
// counts down its duration without effect.
class CCTimeRolling : public eng::TimedAction {
public:
    static constexpr std::size_t kTextSize = 32;
    static CCTimeRolling* create(float duration, float from, float to);
    bool initWithDuration(float duration, float from, float to);
    void start(eng::Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    CCTimeRolling() : TimedAction(0) {}
    float m_from = 0, m_span = 0;
    CUIText* m_text = nullptr;  // the target, when it is a text widget
};

// Moves the progress of an image widget from one value to another; other
// targets are left alone.
class CCUITextureProgressTimer : public eng::TimedAction {
public:
    static CCUITextureProgressTimer* create(float duration, float from, float to);
    bool initWithDuration(float duration, float from, float to);
    void update(float t) override;

private:
    CCUITextureProgressTimer() : TimedAction(0) {}
    float m_from = 0, m_to = 0;
};

// A sequence filled one action at a time. When the current action ends the
// next one starts in the same frame, stepped with 0 (an instant one thus runs
// once and is passed at once); the rest of a frame does not carry over. It is
// done once no action is left.
class CCSequenceEx : public eng::TimedAction {
public:
    static CCSequenceEx* create();
    bool initWithAction();
    void addAction(eng::TimedAction* action);
    eng::TimedAction* getAction(int index) const;
    std::size_t count() const { return m_actions.size(); }
    void start(eng::Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float) override {}
    bool isDone() const override;

private:
    CCSequenceEx() : TimedAction(0) {}
    bool inRange() const { return m_index >= 0 && static_cast<std::size_t>(m_index) < m_actions.size(); }
    void advance();
    std::vector<eng::Ref<eng::TimedAction>> m_actions;
    int m_index = -1;
};

// Runs an instant action every `interval` seconds, for ever: at most once a
// frame, the rest above one interval carried to the next frames.
class CCRepeatForeverEx : public eng::TimedAction {
public:
    // Null (after the assertion box) without an action.
    static CCRepeatForeverEx* create(eng::InstantAction* action, float interval);
    bool initWithAction(eng::InstantAction* action, float interval);
    void setInstantAction(eng::InstantAction* action);
    eng::InstantAction* instantAction() const { return m_action.get(); }
    void start(eng::Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

private:
    CCRepeatForeverEx() : TimedAction(0) {}
    eng::Ref<eng::InstantAction> m_action;
    float m_interval = 0, m_accumulated = 0;
};
