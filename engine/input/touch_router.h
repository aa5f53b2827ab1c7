// The touch router: hands each touch event to the registered handlers.
//
// Targeted handlers take touches one at a time. They are tried in ascending
// priority, earlier registration first on equal priority. A handler that
// claims a touch in `touchBegan` gets that touch's later phases; a claiming
// handler that swallows hides the touch from every handler after it.
// Standard handlers then get, all at once, the touches nobody swallowed.
//
// Exclusive level: while the router's level is 1 or more, a handler whose own
// level is below it is skipped. Targeted handlers are tested only for new
// touches (a skipped handler neither claims nor swallows; touches it already
// holds keep coming); standard handlers are tested in every phase.
//
// Changes made while an event is dispatched (a handler's script hides a
// window) wait until that event's dispatch ends. A handler removed meanwhile
// gets no further call, even within the same event, and the touches it held
// are dropped without a cancel. A handler that dies unregisters itself.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/input/touch.h"

namespace eng {

class TouchRouter;

class TouchHandler {
public:
    virtual ~TouchHandler();

    // Targeted handlers: return true to claim the touch.
    virtual bool touchBegan(Touch& /*touch*/) { return false; }
    virtual void touchMoved(Touch& /*touch*/) {}
    virtual void touchEnded(Touch& /*touch*/) {}
    virtual void touchCancelled(Touch& /*touch*/) {}
    // Standard handlers: every touch of the event nobody swallowed.
    virtual void touchesBegan(std::vector<Touch*>& /*touches*/) {}
    virtual void touchesMoved(std::vector<Touch*>& /*touches*/) {}
    virtual void touchesEnded(std::vector<Touch*>& /*touches*/) {}
    virtual void touchesCancelled(std::vector<Touch*>& /*touches*/) {}

    int exclusiveLevel() const { return m_exclusiveLevel; }
    void setExclusiveLevel(int level) { m_exclusiveLevel = level; }

private:
    friend class TouchRouter;
    int m_exclusiveLevel = 0;
    TouchRouter* m_router = nullptr;  // the router it is registered with
};

class TouchRouter {
public:
    TouchRouter() = default;
    ~TouchRouter();
    TouchRouter(const TouchRouter&) = delete;
    TouchRouter& operator=(const TouchRouter&) = delete;

    // Registering a handler that is already registered (here or with another
    // router) changes nothing.
    void addTargeted(TouchHandler* handler, int priority, bool swallows);
    void addStandard(TouchHandler* handler, int priority);
    void remove(TouchHandler* handler);
    void removeAll();
    // Moves a registered handler to a new priority (after the handlers
    // already at that priority).
    void setPriority(int priority, TouchHandler* handler);

    int exclusiveLevel() const { return m_exclusiveLevel; }
    void setExclusiveLevel(int level) { m_exclusiveLevel = level; }

    void dispatch(TouchPhase phase, std::vector<Touch*>& touches);
    void dispatch(TouchPhase phase, Touch& touch);

    // Readings for tests and the window layer; pending changes included.
    bool isRegistered(const TouchHandler* handler) const;
    // The priority of a registered handler; `fallback` when none.
    int priorityOf(const TouchHandler* handler, int fallback = 0) const;
    std::size_t handlerCount() const;
    bool dispatching() const { return m_depth > 0; }

private:
    struct Entry {
        TouchHandler* handler = nullptr;
        int priority = 0;
        bool targeted = true;
        bool swallows = false;
        bool removed = false;
        std::uint64_t order = 0;   // registration order, for ties
        std::vector<int> claimed;  // ids of touches it holds
    };
    enum class OpKind { ADD, PRIORITY };
    struct Op {
        OpKind kind;
        Entry entry;
    };

    bool offered(const TouchHandler* handler) const;
    void add(Entry entry);
    void apply(Op op);
    void insert(Entry entry);
    void markRemoved(Entry& entry);
    void sweep();
    Entry* live(const TouchHandler* handler) const;
    const Op* pendingAdd(const TouchHandler* handler) const;

    std::vector<std::unique_ptr<Entry>> m_entries;  // sorted by (priority, order)
    std::vector<Op> m_pending;
    std::uint64_t m_nextOrder = 0;
    int m_exclusiveLevel = 0;
    int m_depth = 0;
};

}  // namespace eng
