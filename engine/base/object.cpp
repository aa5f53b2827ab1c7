/*
 * Deletes objects when their count reaches zero and postpones releases through a stack of pools.
 * An autorelease adds to the top pool, a scope pushes a pool and drains it on exit, and one mutex
 * guards the stack.
 */
#include "engine/base/object.h"

#include <mutex>

namespace eng {

namespace {
// The pool stack is main-thread state in practice; the mutex only guards
// against an autorelease from a worker corrupting it.
std::mutex g_poolMutex;
std::vector<std::vector<Object*>>& poolStack() {
    static std::vector<std::vector<Object*>> stack(1);
    return stack;
}
ObjectDeathHook g_deathHook = nullptr;
}  // namespace

void setObjectDeathHook(ObjectDeathHook hook) { g_deathHook = hook; }

Object::~Object() {
    if (m_scriptVisible && g_deathHook) g_deathHook(this);
}

void Object::release() {
    // fetch_sub returns the old count, so 1 means this was the last reference.
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

Object* Object::autorelease() {
    ReleasePool::add(this);
    return this;
}

void ReleasePool::add(Object* o) {
    std::lock_guard<std::mutex> lock(g_poolMutex);
    poolStack().back().push_back(o);
}

void ReleasePool::drainCurrent() {
    for (;;) {
        std::vector<Object*> batch;
        {
            std::lock_guard<std::mutex> lock(g_poolMutex);
            // The releases run unlocked because a destructor may autorelease, which takes this
            // mutex. The loop repeats until such late additions are gone too.
            batch.swap(poolStack().back());
        }
        if (batch.empty()) return;
        for (Object* o : batch) o->release();
    }
}

std::size_t ReleasePool::pendingCount() {
    std::lock_guard<std::mutex> lock(g_poolMutex);
    return poolStack().back().size();
}

ReleasePoolScope::ReleasePoolScope() {
    std::lock_guard<std::mutex> lock(g_poolMutex);
    poolStack().emplace_back();
}

ReleasePoolScope::~ReleasePoolScope() {
    ReleasePool::drainCurrent();
    std::lock_guard<std::mutex> lock(g_poolMutex);
    // The bottom pool stays, so back() is valid.
    if (poolStack().size() > 1) poolStack().pop_back();
}

}  // namespace eng
