// The per-frame scheduler.
//
// Two kinds of entries, both retaining their target until they are removed:
// - update entries, one per target, run every frame in ascending priority
//   (negative before 0; equal priorities keep their scheduling order). The
//   engine's own entries (the action runner) use the lowest value, so they run
//   before the game's managers;
// - selectors, keyed by target and name, run after the updates in scheduling
//   order: every frame for interval 0, otherwise once the time gathered since
//   their last run reaches the interval, receiving that gathered time.
//
// Every entry receives dt x time scale; `unscaledDt()` keeps the real frame
// time for timers that must count real seconds whatever the game speed.
//
// Changes during a pass are safe: an entry removed during the pass is not
// called again (even later in the same pass) and is swept afterwards; an entry
// added during the pass starts with the next frame. Main thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/object.h"

namespace eng {

class FrameScheduler {
public:
    using Callback = std::function<void(float dt)>;
    static constexpr int SYSTEM_PRIORITY = INT_MIN;

    FrameScheduler();
    ~FrameScheduler();
    FrameScheduler(const FrameScheduler&) = delete;
    FrameScheduler& operator=(const FrameScheduler&) = delete;

    // Schedules `fn` as the update of `target`; a target already scheduled
    // moves to the new priority (behind the entries already there).
    void scheduleUpdate(Object* target, int priority, bool paused, Callback fn);
    void unscheduleUpdate(Object* target);
    bool hasUpdate(const Object* target) const;
    // The priority of the target's update, or 0 when it has none.
    int updatePriority(const Object* target) const;

    // Schedules a named selector; scheduling the same name again changes its
    // interval and callback and restarts its gathered time.
    void schedule(Object* target, const std::string& name, Callback fn, float interval, bool paused);
    void unschedule(Object* target, const std::string& name);
    bool isScheduled(const Object* target, const std::string& name) const;
    void unscheduleAllSelectors(Object* target);
    // The update and every selector of the target.
    void unscheduleAll(Object* target);
    // Every entry of every target.
    void clear();

    void pauseTarget(Object* target);
    void resumeTarget(Object* target);
    bool isTargetPaused(const Object* target) const;

    void setTimeScale(float scale) { m_timeScale = scale; }
    float timeScale() const { return m_timeScale; }
    float unscaledDt() const { return m_unscaledDt; }
    double unscaledTime() const { return m_unscaledTime; }
    double scaledTime() const { return m_scaledTime; }

    // Runs one frame with the real frame time `dt`.
    void update(float dt);

    // Diagnostics: called before each update entry runs (counts, traces).
    using UpdateObserver = std::function<void(Object* target, int priority)>;
    void setUpdateObserver(UpdateObserver observer) { m_observer = std::move(observer); }
    std::size_t updateCount() const { return m_updateIndex.size(); }

private:
    struct UpdateEntry {
        Ref<Object> target;
        int priority = 0;
        std::uint64_t order = 0;
        bool paused = false;
        bool removed = false;
        Callback fn;
    };
    struct Selector {
        Ref<Object> target;
        std::string name;
        Callback fn;
        float interval = 0;
        float gathered = 0;
        bool paused = false;
        bool removed = false;
    };
    void dropUpdate(UpdateEntry* e);
    void dropSelector(Selector* s);
    Selector* findSelector(const Object* target, const std::string& name) const;
    // Merges the pending updates into the ordered list and drops the
    // entries removed since; linear in the entries plus k log k in the new.
    void settle();
    // Drops removed entries outside a pass once they are half of the lists,
    // so long runs of schedule/unschedule without frames stay bounded.
    void compactIfSparse();
    void sweep();

    // Entries leave the lists lazily: removed ones stay (marked, their
    // target and callback already let go when outside a pass) until the
    // next settle or compaction, which keeps schedule and unschedule O(1)
    // amortised (the index finds an entry; nothing is searched or shifted).
    std::vector<std::unique_ptr<UpdateEntry>> m_updates;         // sorted by (priority, order)
    std::vector<std::unique_ptr<UpdateEntry>> m_pendingUpdates;  // scheduling order
    std::size_t m_removedUpdates = 0;                            // marked entries in both update lists
    std::size_t m_removedSelectors = 0;                          // marked entries in both selector lists
    std::unordered_map<const Object*, UpdateEntry*> m_updateIndex;
    std::vector<std::unique_ptr<Selector>> m_selectors;  // scheduling order
    std::vector<std::unique_ptr<Selector>> m_pendingSelectors;
    std::unordered_map<const Object*, std::vector<Selector*>> m_selectorIndex;
    std::vector<Callback> m_retiredCallbacks;  // replaced during a pass

    std::uint64_t m_nextOrder = 1;
    bool m_inPass = false;
    float m_timeScale = 1.0f;
    float m_unscaledDt = 0;
    double m_unscaledTime = 0;
    double m_scaledTime = 0;
    UpdateObserver m_observer;
};

}  // namespace eng
