/*
 * Builds and runs actions that change a node over time. Each create runs the action's init and
 * passes the result through made, which hands out an autoreleased object or null. After that start
 * records the target and resets state, step or update does the work of a frame, and stop lets go
 * of it. Actions that override step keep their own clock, while those that override only update
 * leave the clock to the base class. The sequence and the repeater own inner actions and pass
 * start, steps and stop on to them.
 */
#include "ui/actions/ui_actions.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/diagnostics.h"
#include "engine/scene/node.h"
#include "engine/script/lua_runtime.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/ui_texture.h"

namespace {
// Deletes a failed action directly, since nobody else holds it yet. A good one is autoreleased, so
// a caller that wants to keep it must retain it. Of the inits here only the repeater's can fail.
template <class T>
T* made(T* p, bool ok) {
    if (!ok) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}
}  // namespace

// ---- CCRepeatRoll -------------------------------------------------------------------

CCRepeatRoll* CCRepeatRoll::create(int dir, float distance, float duration, float bound, float wrap) {
    auto* a = new CCRepeatRoll();
    return made(a, a->initWithDuration(dir, distance, duration, bound, wrap));
}

bool CCRepeatRoll::initWithDuration(int dir, float distance, float duration, float bound, float wrap) {
    setDuration(duration);
    m_dir = dir;
    m_distance = distance;
    m_rollDuration = duration;
    m_bound = bound;
    m_wrap = wrap;
    return true;
}

void CCRepeatRoll::start(eng::Node* target) {
    TimedAction::start(target);  // a restart rolls from the beginning again
    // Every step computes the position afresh from this point, so rounding errors do not add up
    // and moves made by others during the roll are overwritten.
    if (target) m_startPoint = target->position();
}

void CCRepeatRoll::step(float dt) {
    // The first step drops its dt, so the roll begins exactly at the start point even after a long
    // frame.
    if (m_firstStep) {
        m_firstStep = false;
        m_elapsed = 0;
    } else {
        m_elapsed += dt;
    }
    float moved = m_distance;
    // Distance covered so far, capped at the whole distance. With distance 100, duration 2 and 0.5
    // s elapsed this gives 100 / 2000 * 0.5 * 1000 = 25.
    if (m_rollDuration > 0) moved = std::min(m_distance / (m_rollDuration * 1000) * m_elapsed * 1000, m_distance);
    float x = m_startPoint.x, y = m_startPoint.y;
    switch (m_dir) {
        case ROLL_LEFT:
            x -= moved;
            // Going left or down the bound is a lower limit. From 10, moved 30, with bound 0 and
            // wrap 200: x is -20, 20 past the bound, and becomes 180. A position exactly on the
            // bound stays.
            if (x < m_bound) x = m_wrap - (m_bound - x);
            break;
        case ROLL_RIGHT:
            x += moved;
            // Going right or up the bound is an upper limit. From 90, moved 30, with bound 100 and
            // wrap 0: x is 120 and becomes 20.
            if (x > m_bound) x = m_wrap + (x - m_bound);
            break;
        case ROLL_UP:
            y += moved;
            if (y > m_bound) y = m_wrap + (y - m_bound);
            break;
        case ROLL_DOWN:
            y -= moved;
            if (y < m_bound) y = m_wrap - (m_bound - y);
            break;
        default: break;
    }
    if (m_target) m_target->setPosition(x, y);
}

// ---- CCExecuteScriptFunction --------------------------------------------------------

CCExecuteScriptFunction* CCExecuteScriptFunction::create(const std::string& script) {
    auto* a = new CCExecuteScriptFunction();
    return made(a, a->initWithScripteFunction(script));
}

bool CCExecuteScriptFunction::initWithScripteFunction(const std::string& script) {
    m_script = script;
    return true;
}

void CCExecuteScriptFunction::update(float) {
    // An empty text, or no current Lua runtime, makes this a silent no-op.
    if (m_script.empty()) return;
    if (eng::LuaRuntime* lua = eng::ScriptEngineSlot::current()) lua->runString(m_script.c_str());
}

// ---- CCRemoveChild -------------------------------------------------------------------

CCRemoveChild* CCRemoveChild::create(int tag, float duration) {
    auto* a = new CCRemoveChild();
    return made(a, a->initWithChildTag(tag, duration));
}

bool CCRemoveChild::initWithChildTag(int tag, float duration) {
    setDuration(duration);
    m_childTag = tag;
    return true;
}

CCRemoveChild::~CCRemoveChild() {
    // The flag tells a removal already done by update from one still owed, so the child is removed
    // once and the log line appears only for the early case.
    if (m_removed) return;
    removeNow();
    eng::logLine("%s : %s", "~CCRemoveChild",
                 "CCRemoveChild removed the specified child earlier because it is deleted");
}

void CCRemoveChild::removeNow() {
    // Set before the removal, so that if the removal destroys this action, the destructor finds
    // the work done. It is set without a target too, which lets isDone become true.
    m_removed = true;
    if (m_target) m_target->removeChildByTag(m_childTag, true);
}

void CCRemoveChild::update(float) {
    // Tests the elapsed seconds instead of the progress argument. isDone also needs the flag, so
    // the action cannot end before this has run.
    if (m_elapsed >= m_duration && !m_removed) removeNow();
}

// ---- CCTimeRolling -------------------------------------------------------------------

CCTimeRolling* CCTimeRolling::create(float duration, float from, float to) {
    auto* a = new CCTimeRolling();
    return made(a, a->initWithDuration(duration, from, to));
}

bool CCTimeRolling::initWithDuration(float duration, float from, float to) {
    setDuration(duration);
    m_from = from;
    // Kept as a signed difference, so counting down works the same way: from 100 to 40 the span is
    // -60, and halfway the value is 70.
    m_span = to - from;
    return true;
}

void CCTimeRolling::start(eng::Node* target) {
    TimedAction::start(target);
    m_text = dynamic_cast<CUIText*>(target);
    if (!m_text) eng::assertBox(__FILE__, "startWithTarget", __LINE__);
}

void CCTimeRolling::stop() {
    // The pointer is not owning, so it is dropped here and a late update does nothing.
    m_text = nullptr;
    TimedAction::stop();
}

void CCTimeRolling::update(float t) {
    if (!m_text) return;
    char text[kTextSize];
    // Rounds to a whole number: from 0 to 10 at t = 0.26 the value 2.6 shows as 3.
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(t * m_span + m_from));
    m_text->SetText(text, true);
}

// ---- CCUITextureProgressTimer --------------------------------------------------------

CCUITextureProgressTimer* CCUITextureProgressTimer::create(float duration, float from, float to) {
    auto* a = new CCUITextureProgressTimer();
    return made(a, a->initWithDuration(duration, from, to));
}

bool CCUITextureProgressTimer::initWithDuration(float duration, float from, float to) {
    setDuration(duration);
    m_from = from;
    m_to = to;
    return true;
}

void CCUITextureProgressTimer::update(float t) {
    // Linear between the two ends: from 20 to 80 at t = 0.25 gives 35. The cast is also null for a
    // null target, which is then skipped.
    if (auto* tex = dynamic_cast<CUITexture*>(m_target)) tex->SetProgress(m_from + (m_to - m_from) * t);
}

// ---- CCSequenceEx --------------------------------------------------------------------

CCSequenceEx* CCSequenceEx::create() {
    auto* a = new CCSequenceEx();
    return made(a, a->initWithAction());
}

bool CCSequenceEx::initWithAction() {
    // An empty sequence lasts 0 seconds; addAction adds each action's duration as it comes.
    setDuration(0);
    return true;
}

void CCSequenceEx::addAction(eng::TimedAction* action) {
    if (!action) return;
    m_actions.emplace_back(action);
    setDuration(m_duration + action->duration());
}

eng::TimedAction* CCSequenceEx::getAction(int index) const {
    // An index outside the list gives null instead of failing.
    if (index < 0 || static_cast<std::size_t>(index) >= m_actions.size()) return nullptr;
    return m_actions[static_cast<std::size_t>(index)].get();
}

void CCSequenceEx::start(eng::Node* target) {
    TimedAction::start(target);
    m_index = 0;
    if (inRange()) m_actions[0]->start(target);
}

void CCSequenceEx::stop() {
    // Only the current action needs stopping: advance has stopped the earlier ones and the later
    // ones were never started.
    if (inRange()) m_actions[static_cast<std::size_t>(m_index)]->stop();
    // With -1 no action is current, so isDone reports true after a stop.
    m_index = -1;
    TimedAction::stop();
}

bool CCSequenceEx::isDone() const { return m_actions.empty() || !inRange(); }

// Past every finished action: each next one starts and is stepped with 0,
// so an instant one fires once here and a timed one shows its start.
void CCSequenceEx::advance() {
    while (inRange() && m_actions[static_cast<std::size_t>(m_index)]->isDone()) {
        m_actions[static_cast<std::size_t>(m_index)]->stop();
        ++m_index;
        if (!inRange()) return;
        eng::TimedAction* next = m_actions[static_cast<std::size_t>(m_index)].get();
        next->start(m_target);
        next->step(0);
    }
}

void CCSequenceEx::step(float dt) {
    if (m_firstStep) {
        m_firstStep = false;
        m_elapsed = 0;
        // Index 0 means start has already started the first action. Any other value here means it
        // has not, so it is started now and not twice.
        if (m_index != 0) {
            m_index = 0;
            if (inRange()) m_actions[0]->start(m_target);
        }
    } else {
        m_elapsed += dt;
    }
    if (!inRange()) return;
    // If the inner step stops the sequence, the last outside reference may go with it. This one
    // keeps the members valid until advance has looked at the index, which stop has set to -1.
    eng::Ref<eng::Object> keep(this);  // an inner action may stop the sequence
    m_actions[static_cast<std::size_t>(m_index)]->step(dt);
    advance();
}

// ---- CCRepeatForeverEx ---------------------------------------------------------------

CCRepeatForeverEx* CCRepeatForeverEx::create(eng::InstantAction* action, float interval) {
    auto* a = new CCRepeatForeverEx();
    return made(a, a->initWithAction(action, interval));
}

bool CCRepeatForeverEx::initWithAction(eng::InstantAction* action, float interval) {
    if (!action) {
        eng::assertBox(__FILE__, "initWithAction", __LINE__);
        // Makes create delete the new object and return null.
        return false;
    }
    m_action = action;
    m_interval = interval;
    return true;
}

void CCRepeatForeverEx::setInstantAction(eng::InstantAction* action) {
    // A swap leaves the interval and the accumulated time alone, so the rhythm continues with the
    // new action.
    if (action == m_action.get()) return;
    m_action = action;
}

void CCRepeatForeverEx::start(eng::Node* target) {
    TimedAction::start(target);
    // The first run comes one full interval after the start, not at once.
    m_accumulated = 0;
    if (m_action) m_action->start(target);
}

void CCRepeatForeverEx::stop() {
    if (m_action) m_action->stop();
    TimedAction::stop();
}

void CCRepeatForeverEx::step(float dt) {
    m_accumulated += dt;
    if (m_accumulated < m_interval) return;
    // Subtracting keeps the surplus. With interval 0.5 and frames of 0.3 s, the second frame
    // reaches 0.6, runs the action and carries 0.1. A single frame of 1.2 s runs it once and
    // leaves 0.7, so the next frame runs it again.
    m_accumulated -= m_interval;
    if (m_action) m_action->update(m_interval);
}
