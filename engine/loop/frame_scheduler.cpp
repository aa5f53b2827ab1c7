#include "engine/loop/frame_scheduler.h"

#include <algorithm>
#include <iterator>

namespace eng {

FrameScheduler::FrameScheduler() = default;

FrameScheduler::~FrameScheduler() { clear(); }

void FrameScheduler::scheduleUpdate(Object* target, int priority, bool paused, Callback fn) {
    if (!target || !fn) return;
    auto e = std::make_unique<UpdateEntry>();
    e->target = Ref<Object>(target);  // held before the old entry lets go
    unscheduleUpdate(target);
    e->priority = priority;
    e->order = m_nextOrder++;
    e->paused = paused;
    e->fn = std::move(fn);
    m_updateIndex[target] = e.get();
    // Placed in the order at the next settle (at the latest when the next
    // frame starts), so a schedule costs no search and no shift.
    m_pendingUpdates.push_back(std::move(e));
}

void FrameScheduler::dropUpdate(UpdateEntry* e) {
    m_updateIndex.erase(e->target.get());
    e->removed = true;
    ++m_removedUpdates;
    if (m_inPass) return;  // released by the sweep after the pass
    // The entry stays in its list, marked, until the next settle. Its target
    // may die here and its destructor may call back into the scheduler: the
    // lists are consistent, and the entry no longer holds anything.
    Ref<Object> target = std::move(e->target);
    Callback fn = std::move(e->fn);
    compactIfSparse();
}

void FrameScheduler::unscheduleUpdate(Object* target) {
    auto it = m_updateIndex.find(target);
    if (it != m_updateIndex.end()) dropUpdate(it->second);
}

bool FrameScheduler::hasUpdate(const Object* target) const { return m_updateIndex.count(target) != 0; }

int FrameScheduler::updatePriority(const Object* target) const {
    auto it = m_updateIndex.find(target);
    return it == m_updateIndex.end() ? 0 : it->second->priority;
}

FrameScheduler::Selector* FrameScheduler::findSelector(const Object* target, const std::string& name) const {
    auto it = m_selectorIndex.find(target);
    if (it == m_selectorIndex.end()) return nullptr;
    for (Selector* s : it->second)
        if (s->name == name) return s;
    return nullptr;
}

void FrameScheduler::schedule(Object* target, const std::string& name, Callback fn, float interval, bool paused) {
    if (!target || !fn) return;
    if (interval < 0) interval = 0;
    if (Selector* s = findSelector(target, name)) {
        // The old callback may be the one running (a selector re-scheduling
        // itself); it is kept alive until the pass is over.
        if (m_inPass) m_retiredCallbacks.push_back(std::move(s->fn));
        s->fn = std::move(fn);
        s->interval = interval;
        s->gathered = 0;
        return;
    }
    auto s = std::make_unique<Selector>();
    s->target = Ref<Object>(target);
    s->name = name;
    s->fn = std::move(fn);
    s->interval = interval;
    s->paused = paused;
    m_selectorIndex[target].push_back(s.get());
    (m_inPass ? m_pendingSelectors : m_selectors).push_back(std::move(s));
}

void FrameScheduler::dropSelector(Selector* s) {
    auto it = m_selectorIndex.find(s->target.get());
    if (it != m_selectorIndex.end()) {
        auto& v = it->second;
        v.erase(std::remove(v.begin(), v.end(), s), v.end());
        if (v.empty()) m_selectorIndex.erase(it);
    }
    s->removed = true;
    ++m_removedSelectors;
    if (m_inPass) return;  // released by the sweep after the pass
    Ref<Object> target = std::move(s->target);
    Callback fn = std::move(s->fn);
    compactIfSparse();
}

void FrameScheduler::unschedule(Object* target, const std::string& name) {
    if (Selector* s = findSelector(target, name)) dropSelector(s);
}

bool FrameScheduler::isScheduled(const Object* target, const std::string& name) const {
    return findSelector(target, name) != nullptr;
}

void FrameScheduler::unscheduleAllSelectors(Object* target) {
    auto it = m_selectorIndex.find(target);
    if (it == m_selectorIndex.end()) return;
    std::vector<Selector*> all = it->second;
    for (Selector* s : all) dropSelector(s);
}

void FrameScheduler::unscheduleAll(Object* target) {
    unscheduleUpdate(target);
    unscheduleAllSelectors(target);
}

void FrameScheduler::clear() {
    m_updateIndex.clear();
    m_selectorIndex.clear();
    for (auto& e : m_updates) e->removed = true;
    for (auto& e : m_pendingUpdates) e->removed = true;
    for (auto& s : m_selectors) s->removed = true;
    for (auto& s : m_pendingSelectors) s->removed = true;
    m_removedUpdates = m_updates.size() + m_pendingUpdates.size();
    m_removedSelectors = m_selectors.size() + m_pendingSelectors.size();
    if (m_inPass) return;
    // Targets may die here and schedule or unschedule from their destructors;
    // the lists are emptied before any of them is released.
    auto updates = std::move(m_updates);
    auto pendingUpdates = std::move(m_pendingUpdates);
    auto selectors = std::move(m_selectors);
    auto pendingSelectors = std::move(m_pendingSelectors);
    m_updates.clear();
    m_pendingUpdates.clear();
    m_selectors.clear();
    m_pendingSelectors.clear();
    m_removedUpdates = m_removedSelectors = 0;
}

void FrameScheduler::pauseTarget(Object* target) {
    auto u = m_updateIndex.find(target);
    if (u != m_updateIndex.end()) u->second->paused = true;
    auto s = m_selectorIndex.find(target);
    if (s != m_selectorIndex.end())
        for (Selector* sel : s->second) sel->paused = true;
}

void FrameScheduler::resumeTarget(Object* target) {
    auto u = m_updateIndex.find(target);
    if (u != m_updateIndex.end()) u->second->paused = false;
    auto s = m_selectorIndex.find(target);
    if (s != m_selectorIndex.end())
        for (Selector* sel : s->second) sel->paused = false;
}

bool FrameScheduler::isTargetPaused(const Object* target) const {
    auto u = m_updateIndex.find(target);
    if (u != m_updateIndex.end()) return u->second->paused;
    auto s = m_selectorIndex.find(target);
    if (s != m_selectorIndex.end() && !s->second.empty()) return s->second.front()->paused;
    return false;
}

void FrameScheduler::settle() {
    std::vector<std::unique_ptr<UpdateEntry>> deadUpdates;
    std::vector<std::unique_ptr<Selector>> deadSelectors;
    if (m_removedUpdates) {
        auto split = [&](std::vector<std::unique_ptr<UpdateEntry>>& list) {
            auto keepEnd = std::stable_partition(list.begin(), list.end(),
                                                 [](const std::unique_ptr<UpdateEntry>& e) { return !e->removed; });
            for (auto it = keepEnd; it != list.end(); ++it) deadUpdates.push_back(std::move(*it));
            list.erase(keepEnd, list.end());
        };
        split(m_updates);
        split(m_pendingUpdates);
        m_removedUpdates = 0;
    }
    if (m_removedSelectors) {
        auto split = [&](std::vector<std::unique_ptr<Selector>>& list) {
            auto keepEnd = std::stable_partition(list.begin(), list.end(),
                                                 [](const std::unique_ptr<Selector>& s) { return !s->removed; });
            for (auto it = keepEnd; it != list.end(); ++it) deadSelectors.push_back(std::move(*it));
            list.erase(keepEnd, list.end());
        };
        split(m_selectors);
        split(m_pendingSelectors);
        m_removedSelectors = 0;
    }
    if (!m_pendingUpdates.empty()) {
        // Pending entries are in scheduling order, after every entry already
        // placed: sorted by priority alone (stably), they merge behind the
        // placed entries of equal priority.
        auto byPriority = [](const std::unique_ptr<UpdateEntry>& a, const std::unique_ptr<UpdateEntry>& b) {
            return a->priority < b->priority;
        };
        std::stable_sort(m_pendingUpdates.begin(), m_pendingUpdates.end(), byPriority);
        std::vector<std::unique_ptr<UpdateEntry>> merged;
        merged.reserve(m_updates.size() + m_pendingUpdates.size());
        std::merge(std::make_move_iterator(m_updates.begin()), std::make_move_iterator(m_updates.end()),
                   std::make_move_iterator(m_pendingUpdates.begin()), std::make_move_iterator(m_pendingUpdates.end()),
                   std::back_inserter(merged), byPriority);
        m_updates.swap(merged);
        m_pendingUpdates.clear();
    }
    for (auto& s : m_pendingSelectors) m_selectors.push_back(std::move(s));
    m_pendingSelectors.clear();
    // deadUpdates / deadSelectors release their targets here, with every list
    // already consistent.
}

void FrameScheduler::compactIfSparse() {
    if (m_inPass) return;
    const std::size_t updates = m_updates.size() + m_pendingUpdates.size();
    const std::size_t selectors = m_selectors.size() + m_pendingSelectors.size();
    if ((m_removedUpdates > 32 && m_removedUpdates * 2 > updates) ||
        (m_removedSelectors > 32 && m_removedSelectors * 2 > selectors))
        settle();
}

void FrameScheduler::sweep() { settle(); }

void FrameScheduler::update(float dt) {
    if (m_inPass) return;  // a callback driving the scheduler again is ignored
    if (dt < 0) dt = 0;
    m_unscaledDt = dt;
    m_unscaledTime += dt;
    const float scaled = dt * m_timeScale;
    m_scaledTime += scaled;
    settle();  // what was scheduled or unscheduled since the last frame

    m_inPass = true;
    for (std::size_t i = 0; i < m_updates.size(); ++i) {
        UpdateEntry* e = m_updates[i].get();
        if (e->removed || e->paused) continue;
        if (m_observer) m_observer(e->target.get(), e->priority);
        e->fn(scaled);
    }
    for (std::size_t i = 0; i < m_selectors.size(); ++i) {
        Selector* s = m_selectors[i].get();
        if (s->removed || s->paused) continue;
        if (s->interval <= 0) {
            s->fn(scaled);
            continue;
        }
        s->gathered += scaled;
        if (s->gathered >= s->interval) {
            float gathered = s->gathered;
            s->gathered = 0;
            s->fn(gathered);
        }
    }
    m_inPass = false;
    sweep();
    m_retiredCallbacks.clear();
}

}  // namespace eng
