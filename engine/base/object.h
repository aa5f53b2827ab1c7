// Reference-counted objects shared with the scene graph and with scripts.
//
// A new object has a count of 1. `autorelease` hands that reference to the
// release pool, which drops it when the frame ends (Stage drains the pool
// after drawing), so an object made during a frame lives at least until the
// frame is over. Containers and parents hold their own reference. Counts are
// atomic because a few objects are shared with worker threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    void retain() { m_refs.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the object deletes itself at zero.
    void release();
    // Moves one reference into the current release pool; returns this.
    Object* autorelease();
    int refCount() const { return m_refs.load(std::memory_order_relaxed); }

    // Set when the object is handed to a script. Scripts never own objects;
    // when a marked object dies, the death hook empties the scripts' view of
    // it, so a script still holding it sees no object instead of freed memory.
    void markScriptVisible() { m_scriptVisible = true; }
    bool scriptVisible() const { return m_scriptVisible; }

private:
    std::atomic<int> m_refs{1};
    bool m_scriptVisible = false;
};

// Called from the destructor of every object marked script-visible (the
// script layer installs it). Null: nothing is called.
using ObjectDeathHook = void (*)(Object* dying);
void setObjectDeathHook(ObjectDeathHook hook);

// RAII holder of one reference. `Ref<T>::adopt` takes over the caller's
// reference (a fresh `new T`), the constructor from a raw pointer adds one.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* p) : m_p(p) {
        if (m_p) m_p->retain();
    }  // NOLINT: implicit by design
    Ref(const Ref& o) : Ref(o.m_p) {}
    Ref(Ref&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    ~Ref() {
        if (m_p) m_p->release();
    }
    Ref& operator=(Ref o) noexcept {
        std::swap(m_p, o.m_p);
        return *this;
    }

    static Ref adopt(T* p) {
        Ref r;
        r.m_p = p;
        return r;
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void reset() { Ref().swapWith(*this); }

private:
    void swapWith(Ref& o) { std::swap(m_p, o.m_p); }
    T* m_p = nullptr;
};

// Pending releases. Pools nest: the innermost pool receives autoreleases.
// The stage keeps one outer pool for the life of the program and drains it
// once a frame; tests may open a scope of their own.
class ReleasePool {
public:
    static void add(Object* o);
    // Releases everything in the innermost pool (objects added while draining
    // are released too).
    static void drainCurrent();
    static std::size_t pendingCount();
};

class ReleasePoolScope {
public:
    ReleasePoolScope();
    ~ReleasePoolScope();
    ReleasePoolScope(const ReleasePoolScope&) = delete;
    ReleasePoolScope& operator=(const ReleasePoolScope&) = delete;
};

}  // namespace eng
