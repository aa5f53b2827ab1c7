// The delay timer: calls a delegate's `handleDelayedFunction` once, at the
// first update after its delay has run out (menus use it for the long press).
//
// Entries are kept by delegate identity, each delegate at most once; adding
// a present delegate sets its delay again. `update` walks a snapshot and
// re-checks each delegate before calling it, so a delegate removed or
// re-armed by an earlier call is left alone. The stage runs the update right
// after the action runner and empties the map at teardown. Main thread only.
#pragma once

#include <map>

#include "engine/base/object.h"

namespace eng {

class CCDelayTimeManager;

// A delegate that dies while waiting leaves its manager's map.
class CCDelayTimeDelegate {
public:
    virtual ~CCDelayTimeDelegate();
    virtual void handleDelayedFunction() {}

private:
    friend class CCDelayTimeManager;
    CCDelayTimeManager* m_manager = nullptr;
};

class CCDelayTimeManager : public Object {
public:
    CCDelayTimeManager() = default;
    ~CCDelayTimeManager() override;
    static CCDelayTimeManager* create();

    // Only for a delay above 0 and a delegate.
    void addDelegateWithDelay(float delay, CCDelayTimeDelegate* delegate);
    void removeDelegate(CCDelayTimeDelegate* delegate);
    void removeAllDelegates();
    void update(float dt);

    bool has(const CCDelayTimeDelegate* delegate) const;
    // The remaining delay; negative when absent.
    float remaining(const CCDelayTimeDelegate* delegate) const;
    std::size_t count() const { return m_entries.size(); }

private:
    struct Entry {
        float delay = 0;
        unsigned long generation = 0;  // changes when the entry is set again
    };
    std::map<CCDelayTimeDelegate*, Entry> m_entries;
    unsigned long m_generation = 0;
};

}  // namespace eng
