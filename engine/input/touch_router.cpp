/*
 * Keeps handlers in one list sorted by priority and walks it for each event, targeted ones touch
 * by touch, then standard ones with what is left. Each handler points back at its router, so
 * either may be destroyed first. While m_depth is above zero, additions and priority changes queue
 * in m_pending, whereas a removal marks its entry at once and leaves the erasing for later. When
 * the outermost dispatch finishes, the queue is applied and marked entries are swept. The queries
 * read both list and queue, so they already reflect waiting changes.
 */
#include "engine/input/touch_router.h"

#include <algorithm>

namespace eng {

TouchHandler::~TouchHandler() {
    if (m_router) m_router->remove(this);
}

TouchRouter::~TouchRouter() {
    // Cleared so that a handler outliving the router does not call into it from its destructor.
    // Marked entries are skipped, since their handler may already be gone.
    for (auto& e : m_entries)
        if (!e->removed && e->handler->m_router == this) e->handler->m_router = nullptr;
    for (Op& op : m_pending)
        if (op.kind == OpKind::ADD && op.entry.handler->m_router == this) op.entry.handler->m_router = nullptr;
}

TouchRouter::Entry* TouchRouter::live(const TouchHandler* handler) const {
    for (const auto& e : m_entries)
        if (e->handler == handler && !e->removed) return e.get();
    return nullptr;
}

const TouchRouter::Op* TouchRouter::pendingAdd(const TouchHandler* handler) const {
    for (const Op& op : m_pending)
        if (op.kind == OpKind::ADD && op.entry.handler == handler) return &op;
    return nullptr;
}

bool TouchRouter::isRegistered(const TouchHandler* handler) const {
    return handler && (live(handler) || pendingAdd(handler));
}

int TouchRouter::priorityOf(const TouchHandler* handler, int fallback) const {
    int result = fallback;
    if (const Entry* e = live(handler)) result = e->priority;
    // Queued changes are read in order and the last one wins: a live priority of 1 with queued
    // changes to 5 and then 3 reads as 3.
    for (const Op& op : m_pending) {
        if (op.entry.handler != handler) continue;
        if (op.kind == OpKind::ADD || op.kind == OpKind::PRIORITY) result = op.entry.priority;
    }
    return isRegistered(handler) ? result : fallback;
}

std::size_t TouchRouter::handlerCount() const {
    std::size_t n = 0;
    for (const auto& e : m_entries)
        if (!e->removed) ++n;
    for (const Op& op : m_pending)
        if (op.kind == OpKind::ADD) ++n;
    return n;
}

void TouchRouter::insert(Entry entry) {
    entry.order = ++m_nextOrder;
    // upper_bound lands behind equal priorities: 5 inserted into 0, 5, 5, 10 goes just before the
    // 10.
    auto at = std::upper_bound(m_entries.begin(), m_entries.end(), entry.priority,
                               [](int p, const std::unique_ptr<Entry>& e) { return p < e->priority; });
    entry.handler->m_router = this;
    m_entries.insert(at, std::make_unique<Entry>(std::move(entry)));
}

void TouchRouter::markRemoved(Entry& entry) {
    entry.removed = true;
    entry.claimed.clear();  // dropped without a cancel
    if (entry.handler->m_router == this) entry.handler->m_router = nullptr;
}

// Frees entries, so it must run only at depth zero: a running dispatch holds raw pointers to them.
void TouchRouter::sweep() {
    m_entries.erase(
        std::remove_if(m_entries.begin(), m_entries.end(), [](const std::unique_ptr<Entry>& e) { return e->removed; }),
        m_entries.end());
}

void TouchRouter::add(Entry entry) {
    TouchHandler* h = entry.handler;
    if (!h || isRegistered(h) || (h->m_router && h->m_router != this)) return;
    if (m_depth > 0) {
        // Set while the addition is still queued, so that a handler destroyed before the dispatch
        // ends reaches remove() and its queued entry is dropped.
        h->m_router = this;
        m_pending.push_back(Op{OpKind::ADD, std::move(entry)});
        return;
    }
    insert(std::move(entry));
}

void TouchRouter::addTargeted(TouchHandler* handler, int priority, bool swallows) {
    Entry e;
    e.handler = handler;
    e.priority = priority;
    e.targeted = true;
    e.swallows = swallows;
    add(std::move(e));
}

void TouchRouter::addStandard(TouchHandler* handler, int priority) {
    Entry e;
    e.handler = handler;
    e.priority = priority;
    e.targeted = false;
    add(std::move(e));
}

void TouchRouter::remove(TouchHandler* handler) {
    if (!handler) return;
    if (Entry* e = live(handler)) markRemoved(*e);
    // Whatever was still waiting for it is forgotten: it may be gone by the
    // time the dispatch ends.
    std::size_t before = m_pending.size();
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [handler](const Op& op) { return op.entry.handler == handler; }),
                    m_pending.end());
    if (before != m_pending.size() && handler->m_router == this) handler->m_router = nullptr;
    if (m_depth == 0) sweep();
}

void TouchRouter::removeAll() {
    for (auto& e : m_entries)
        if (!e->removed) markRemoved(*e);
    for (Op& op : m_pending)
        if (op.kind == OpKind::ADD && op.entry.handler->m_router == this) op.entry.handler->m_router = nullptr;
    m_pending.clear();
    if (m_depth == 0) sweep();
}

void TouchRouter::setPriority(int priority, TouchHandler* handler) {
    if (!isRegistered(handler)) return;
    Op op{OpKind::PRIORITY, Entry{}};
    op.entry.handler = handler;
    op.entry.priority = priority;
    if (m_depth > 0) {
        m_pending.push_back(std::move(op));
        return;
    }
    apply(std::move(op));
}

void TouchRouter::apply(Op op) {
    switch (op.kind) {
        case OpKind::ADD:
            if (!live(op.entry.handler)) insert(std::move(op.entry));
            break;
        case OpKind::PRIORITY: {
            auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const std::unique_ptr<Entry>& e) {
                return e->handler == op.entry.handler && !e->removed;
            });
            // An unchanged priority keeps its place; otherwise the entry goes behind its new
            // equals, taking its claimed touches along.
            if (it == m_entries.end() || (*it)->priority == op.entry.priority) break;
            Entry moved = std::move(**it);
            m_entries.erase(it);
            moved.priority = op.entry.priority;
            insert(std::move(moved));
            break;
        }
    }
}

bool TouchRouter::offered(const TouchHandler* handler) const {
    // With the router at 2, a handler at 1 is skipped while 2 and 3 pass; at 0 or below, all pass.
    return m_exclusiveLevel < 1 || m_exclusiveLevel <= handler->m_exclusiveLevel;
}

void TouchRouter::dispatch(TouchPhase phase, Touch& touch) {
    std::vector<Touch*> one{&touch};
    dispatch(phase, one);
}

void TouchRouter::dispatch(TouchPhase phase, std::vector<Touch*>& touches) {
    if (touches.empty()) return;
    ++m_depth;
    // The handlers of this event: those registered when it started.
    std::vector<Entry*> targeted, standard;
    // These raw pointers stay valid because m_entries is not inserted into, reordered or erased
    // from until the depth is back at zero.
    for (auto& e : m_entries) (e->targeted ? targeted : standard).push_back(e.get());

    // A copy, so swallowed touches can be taken out while the loop below walks the caller's list.
    std::vector<Touch*> rest = touches;
    if (!targeted.empty()) {
        for (Touch* t : touches) {
            for (Entry* e : targeted) {
                if (e->removed) continue;
                bool swallow = false;
                auto held = std::find(e->claimed.begin(), e->claimed.end(), t->id);
                if (phase == TouchPhase::BEGAN) {
                    if (!offered(e->handler)) continue;
                    // A handler that removes itself in this call claims and swallows nothing,
                    // whatever it returns, so the touch goes on to the next one.
                    if (e->handler->touchBegan(*t) && !e->removed) {
                        if (held == e->claimed.end()) e->claimed.push_back(t->id);
                        swallow = e->swallows;
                    }
                } else if (held != e->claimed.end()) {
                    // Read before the callback, so the touch stays swallowed for this event even
                    // if the handler removes itself there.
                    swallow = e->swallows;
                    if (phase == TouchPhase::MOVED) {
                        e->handler->touchMoved(*t);
                    } else {
                        // Erased before the callback, which may remove the handler and clear the
                        // list, leaving the iterator invalid.
                        e->claimed.erase(held);
                        if (phase == TouchPhase::ENDED)
                            e->handler->touchEnded(*t);
                        else
                            e->handler->touchCancelled(*t);
                    }
                }
                if (swallow) {
                    rest.erase(std::remove(rest.begin(), rest.end(), t), rest.end());
                    break;
                }
            }
        }
    }
    if (!rest.empty()) {
        for (Entry* e : standard) {
            if (e->removed || !offered(e->handler)) continue;
            switch (phase) {
                case TouchPhase::BEGAN: e->handler->touchesBegan(rest); break;
                case TouchPhase::MOVED: e->handler->touchesMoved(rest); break;
                case TouchPhase::ENDED: e->handler->touchesEnded(rest); break;
                case TouchPhase::CANCELLED: e->handler->touchesCancelled(rest); break;
            }
        }
    }
    if (--m_depth == 0) {
        // Swapped out so the queue is empty before its changes are applied, in the order they were
        // made. A nested dispatch leaves this to the outer one.
        std::vector<Op> pending;
        pending.swap(m_pending);
        for (Op& op : pending) apply(std::move(op));
        sweep();
    }
}

}  // namespace eng
