// The action runner: steps every running action once a frame (scheduled by
// the stage before every other update) and drops the finished ones.
//
// It retains each target and each action until the action finishes or is
// removed, so a node in mid-move is never freed under the runner. Removing
// actions, or every action of the target being stepped, from inside a step is
// safe: what is removed is not stepped again and is released after the pass.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/object.h"
#include "engine/scene/action/action.h"

namespace eng {

class ActionRunner : public Object {
public:
    ActionRunner();
    ~ActionRunner() override;

    // Starts `action` on `target`; an action already running (on any node)
    // is left alone, with a log line.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void clear();

    Action* findByTag(int tag, const Node* target) const;
    std::size_t actionCount(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    struct TargetEntry {
        Ref<Node> target;
        std::vector<Ref<Action>> actions;  // null slots are removed actions
        bool paused = false;
        bool removed = false;
    };
    TargetEntry* entryFor(const Node* target) const;
    void dropAction(TargetEntry* e, std::size_t index);
    void dropTarget(TargetEntry* e);
    void sweep();

    std::vector<std::unique_ptr<TargetEntry>> m_targets;  // insertion order
    std::unordered_map<const Node*, TargetEntry*> m_index;
    std::vector<Ref<Action>> m_graveyardActions;
    std::vector<std::unique_ptr<TargetEntry>> m_graveyardTargets;
    bool m_inPass = false;
};

}  // namespace eng
