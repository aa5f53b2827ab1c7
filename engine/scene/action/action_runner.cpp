/*
 * Steps running actions target by target and releases what they leave behind. Each target has one
 * live entry, owned by m_targets and reached through m_index by node pointer. While update runs,
 * m_inPass makes removals leave null slots and flagged entries in place, so the indexes of the
 * running loops keep their meaning; sweep compacts the lists once the pass ends. Outside a pass a
 * removal edits the lists at once.
 */
#include "engine/scene/action/action_runner.h"

#include <algorithm>

#include "engine/base/diagnostics.h"
#include "engine/scene/node.h"

namespace eng {

ActionRunner::ActionRunner() = default;

ActionRunner::~ActionRunner() { clear(); }

// A null target finds nothing, because addAction refuses null and so never indexes one.
ActionRunner::TargetEntry* ActionRunner::entryFor(const Node* target) const {
    auto it = m_index.find(target);
    return it == m_index.end() ? nullptr : it->second;
}

void ActionRunner::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    // One action object drives one node at a time; starting it again would
    // tear it away from the node it is moving.
    if (action->target()) {
        logLine("[scene] An action already running was started again; the second start is ignored.");
        return;
    }
    // `paused` counts for a new entry or one with no live action left. A target that still has
    // live actions keeps its present pause state.
    TargetEntry* e = entryFor(target);
    if (!e) {
        auto fresh = std::make_unique<TargetEntry>();
        fresh->target = Ref<Node>(target);
        fresh->paused = paused;
        e = fresh.get();
        // The raw pointer stays valid when m_targets grows, since the vector moves the owning
        // pointers and not the entries.
        m_index[target] = e;
        m_targets.push_back(std::move(fresh));
    } else if (std::none_of(e->actions.begin(), e->actions.end(), [](const Ref<Action>& a) { return bool(a); })) {
        // The entry of a target whose last action was removed lingers until
        // the next sweep; a pause it was given is not this action's.
        e->paused = paused;
    }
    for (const Ref<Action>& a : e->actions)
        if (a.get() == action) return;
    // Listed before start runs, so the runner already holds its reference during that call.
    e->actions.emplace_back(action);
    action->start(target);
}

void ActionRunner::dropAction(TargetEntry* e, std::size_t index) {
    Ref<Action> a = std::move(e->actions[index]);
    // Emptied before stop runs, so a lookup made from inside stop no longer finds this action.
    e->actions[index] = Ref<Action>();
    if (a->target()) a->stop();
    // In a pass the null slot stays, because erasing would shift later actions under update's
    // index. The graveyard keeps the action alive, since it may be the one whose step is still on
    // the stack.
    if (m_inPass)
        m_graveyardActions.push_back(std::move(a));
    else
        e->actions.erase(e->actions.begin() + static_cast<std::ptrdiff_t>(index));
    // `a` goes here outside a pass, with the list already consistent.
}

void ActionRunner::dropTarget(TargetEntry* e) {
    // Unindexed at once, even in a pass: an action added to the same node later in that pass gets
    // a fresh entry.
    m_index.erase(e->target.get());
    e->removed = true;
    if (m_inPass) return;  // swept after the pass
    auto it = std::find_if(m_targets.begin(), m_targets.end(),
                           [e](const std::unique_ptr<TargetEntry>& p) { return p.get() == e; });
    if (it != m_targets.end()) {
        // Holds the entry, and with it the node reference, until the vector has closed the gap.
        std::unique_ptr<TargetEntry> keep = std::move(*it);
        m_targets.erase(it);
    }
}

void ActionRunner::removeAction(Action* action) {
    if (!action) return;
    Node* target = action->originalTarget();
    TargetEntry* e = entryFor(target);
    if (!e) return;
    for (std::size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i].get() == action) {
            dropAction(e, i);
            return;
        }
    }
}

void ActionRunner::removeActionByTag(int tag, Node* target) {
    TargetEntry* e = entryFor(target);
    // Without the NO_TAG test the first untagged action would match.
    if (!e || tag == Action::NO_TAG) return;
    for (std::size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i] && e->actions[i]->tag() == tag) {
            dropAction(e, i);
            return;
        }
    }
}

void ActionRunner::removeAllActionsFromTarget(Node* target) {
    TargetEntry* e = entryFor(target);
    if (!e) return;
    // dropTarget may destroy the entry and its reference to the node; this one lasts until the
    // method returns.
    Ref<Node> keep(target);
    // Backwards, because outside a pass dropAction erases the slot and shifts those behind it.
    for (std::size_t i = e->actions.size(); i-- > 0;)
        if (e->actions[i]) dropAction(e, i);
    dropTarget(e);
}

void ActionRunner::clear() {
    // Collected first, since each removal outside a pass erases from m_targets and would upset a
    // loop over it.
    std::vector<Node*> targets;
    for (auto& e : m_targets)
        if (!e->removed) targets.push_back(e->target.get());
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

Action* ActionRunner::findByTag(int tag, const Node* target) const {
    TargetEntry* e = entryFor(target);
    if (!e || tag == Action::NO_TAG) return nullptr;
    for (const Ref<Action>& a : e->actions)
        if (a && a->tag() == tag) return a.get();
    return nullptr;
}

std::size_t ActionRunner::actionCount(const Node* target) const {
    TargetEntry* e = entryFor(target);
    if (!e) return 0;
    return static_cast<std::size_t>(
        std::count_if(e->actions.begin(), e->actions.end(), [](const Ref<Action>& a) { return bool(a); }));
}

void ActionRunner::pauseTarget(Node* target) {
    if (TargetEntry* e = entryFor(target)) e->paused = true;
}

void ActionRunner::resumeTarget(Node* target) {
    if (TargetEntry* e = entryFor(target)) e->paused = false;
}

bool ActionRunner::isTargetPaused(const Node* target) const {
    TargetEntry* e = entryFor(target);
    return e && e->paused;
}

void ActionRunner::sweep() {
    std::vector<std::unique_ptr<TargetEntry>> dead;
    for (auto it = m_targets.begin(); it != m_targets.end();) {
        TargetEntry* e = it->get();
        e->actions.erase(std::remove_if(e->actions.begin(), e->actions.end(), [](const Ref<Action>& a) { return !a; }),
                         e->actions.end());
        // An entry already flagged is not unindexed again: its node may by now map to a fresh
        // entry, which that erase would lose.
        if (!e->removed && e->actions.empty()) {
            m_index.erase(e->target.get());
            e->removed = true;
        }
        if (e->removed) {
            dead.push_back(std::move(*it));
            it = m_targets.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<Ref<Action>> actions;
    actions.swap(m_graveyardActions);
    // `actions` and `dead` release here, after the lists are consistent.
}

void ActionRunner::update(float dt) {
    if (m_inPass) return;
    m_inPass = true;
    // Both counts are taken up front, so what a step adds waits for the next update. With two
    // targets at the start, a third added by a step gets index 2 and is not reached in this pass.
    const std::size_t targetCount = m_targets.size();
    for (std::size_t i = 0; i < targetCount; ++i) {
        TargetEntry* e = m_targets[i].get();
        if (e->removed || e->paused) continue;
        const std::size_t actionCount = e->actions.size();
        for (std::size_t j = 0; j < actionCount && !e->removed; ++j) {
            Action* a = e->actions[j].get();
            if (!a) continue;
            a->step(dt);
            // The step may have removed its own action or the whole target, so the slot is read
            // again before isDone is asked.
            if (e->removed || !e->actions[j] || e->actions[j].get() != a) continue;
            if (a->isDone()) dropAction(e, j);
        }
    }
    // Cleared before sweep, so removals triggered by the releases there edit the lists directly.
    m_inPass = false;
    sweep();
}

}  // namespace eng
