/*
 * Counts down one delay per delegate and calls the delegate when it has run out. The manager's map
 * and the delegate's m_manager point at each other, so whichever dies first detaches from the
 * other; adding, removing and firing keep the two in step.
 */
#include "engine/scene/delay_time_manager.h"

#include <vector>

namespace eng {

CCDelayTimeDelegate::~CCDelayTimeDelegate() {
    if (m_manager) m_manager->removeDelegate(this);
}

CCDelayTimeManager::~CCDelayTimeManager() { removeAllDelegates(); }

CCDelayTimeManager* CCDelayTimeManager::create() {
    auto* m = new CCDelayTimeManager();
    m->autorelease();
    return m;
}

void CCDelayTimeManager::addDelegateWithDelay(float delay, CCDelayTimeDelegate* delegate) {
    // Written as a negation so that NaN is refused too. A refused call leaves an existing wait
    // unchanged.
    if (!(delay > 0) || !delegate) return;
    // A delegate waits in one manager at a time, as it has a single back pointer to clear when it
    // dies.
    if (delegate->m_manager && delegate->m_manager != this) delegate->m_manager->removeDelegate(delegate);
    delegate->m_manager = this;
    Entry& e = m_entries[delegate];
    e.delay = delay;
    // The counter never goes back on removal, so a delegate removed and added again is also told
    // apart from its snapshot.
    e.generation = ++m_generation;
}

void CCDelayTimeManager::removeDelegate(CCDelayTimeDelegate* delegate) {
    if (!delegate || !m_entries.erase(delegate)) return;
    if (delegate->m_manager == this) delegate->m_manager = nullptr;
}

void CCDelayTimeManager::removeAllDelegates() {
    for (auto& e : m_entries)
        if (e.first->m_manager == this) e.first->m_manager = nullptr;
    m_entries.clear();
}

bool CCDelayTimeManager::has(const CCDelayTimeDelegate* delegate) const {
    return m_entries.count(const_cast<CCDelayTimeDelegate*>(delegate)) != 0;
}

float CCDelayTimeManager::remaining(const CCDelayTimeDelegate* delegate) const {
    auto it = m_entries.find(const_cast<CCDelayTimeDelegate*>(delegate));
    return it == m_entries.end() ? -1.0f : it->second.delay;
}

void CCDelayTimeManager::update(float dt) {
    if (m_entries.empty()) return;
    Ref<Object> keep(this);  // a delegate's call may drop the stage's manager
    std::vector<std::pair<CCDelayTimeDelegate*, unsigned long>> snapshot;
    snapshot.reserve(m_entries.size());
    for (const auto& e : m_entries) snapshot.emplace_back(e.first, e.second.generation);
    for (const auto& s : snapshot) {
        auto it = m_entries.find(s.first);
        // Removed, or set again, by an earlier call of this update.
        if (it == m_entries.end() || it->second.generation != s.second) continue;
        // Tested before subtracting: a delay of 0.5 at dt 0.25 reaches 0 in the second update and
        // fires in the third.
        if (it->second.delay <= 0) {
            // Entry and back pointer go before the call, so the delegate can arm itself again
            // inside it without the new entry being erased here. The delegate is not touched after
            // the call.
            m_entries.erase(it);
            if (s.first->m_manager == this) s.first->m_manager = nullptr;
            s.first->handleDelayedFunction();
        } else {
            it->second.delay -= dt;
        }
    }
}

}  // namespace eng
