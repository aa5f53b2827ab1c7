// The twelve combat states: one begin state, ten round states that repeat
// once per round (round-end leads back to round-begin), and the end state.
// Each is a process-wide object registered under its id; battles only hold
// pointers to them. A state passes its three sub-phases (enter, on, leave)
// to the battle's hooks of that state; `leave` then selects the successor,
// which the next `enter_state` makes current.
#pragma once

#include <map>
#include <string>
#include <utility>

namespace battle {

class combat;

class combat_state_base {
public:
    explicit combat_state_base(int id);
    virtual ~combat_state_base() = default;
    combat_state_base(const combat_state_base&) = delete;
    combat_state_base& operator=(const combat_state_base&) = delete;

    virtual void enter(combat* battle) = 0;
    virtual void on(combat* battle) = 0;
    virtual void leave(combat* battle) = 0;
    // When the battle's state timer has run out, selects the successor and
    // returns true.
    virtual bool update(combat* battle);
    virtual bool skip_send_change(int sub_phase) const {
        (void)sub_phase;
        return false;
    }

    int id() const { return m_id; }
    // The registered state of that id, or null.
    static combat_state_base* get(int id);
    static std::map<int, combat_state_base*>& map();

private:
    signed char m_id;
};

// (time limit in whole seconds, name) of a state id; (0, "INVALID STATE")
// for any other id.
std::pair<int, std::string> get_combat_state_pair(int id);
// The successor of a state id; 0 for the end state and unknown ids.
int next_combat_state(int id);

}  // namespace battle
