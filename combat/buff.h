// A buff: one skill's effect acting on one owner. This header holds the
// state the objects and stubs keep about a buff (owner, stub of origin,
// taken and never-return marks, order, activation counts); the rules that
// trigger, activate and end a buff act through the virtual hooks, whose
// base forms only keep that state consistent.
#pragma once

#include <cstdint>
#include <memory>

namespace battle {

class object;
struct buff_template;
struct skill_event;

enum BUFF_TYPE : int { BUFF_TYPE_ORDINARY = 0, BUFF_TYPE_CIRCLE = 1, BUFF_TYPE_ONCE = 2 };

class buff {
public:
    virtual ~buff() = default;

    // Called when the buff joins / leaves its owner's attached list.
    virtual void on_attach(object* owner) { (void)owner; m_attached = true; }
    virtual void on_detach(object* owner) { (void)owner; m_attached = false; }
    // Whether the buff may act on `target`; `user_pos_check` also checks the
    // user's position.
    virtual bool test_target(object* target, bool user_pos_check) {
        (void)target;
        (void)user_pos_check;
        return true;
    }
    // Back to a fresh, never activated buff (a stub hands it on).
    virtual void reset() {
        m_activations = 0;
        m_active = 0;
        m_activating = false;
        m_terminated = false;
        m_term_pending = false;
    }
    virtual void term(object* owner, int a, int b) {
        (void)owner;
        (void)a;
        (void)b;
        m_terminated = true;
    }
    virtual void on_event(const skill_event& e) { (void)e; }
    // One activation and one deactivation of the buff's effects.
    virtual bool activate(object* owner) {
        (void)owner;
        ++m_activations;
        ++m_active;
        return true;
    }
    virtual bool deactivate(object* owner) {
        (void)owner;
        if (m_active > 0) --m_active;
        return true;
    }
    virtual void on_event_move(const skill_event& e) { (void)e; }

    const buff_template* tpl = nullptr;
    int32_t serial = 0;       // names the buff in queue entries
    int32_t trigger_flags = 0;
    int32_t buff_id = 0;
    int32_t skill_id = 0;     // the skill that made the buff
    int32_t user_id = 0;
    int32_t owner_id = 0;
    int32_t owner_area = -1;  // the owner's area when the buff was added
    int32_t stub_id = 0;      // the stub the buff came from, 0 none
    int type = BUFF_TYPE_ORDINARY;
    int order = 0;            // order number among buffs waiting to be added
    bool hostile = false;
    bool taken = false;        // a stub's buff handed to an object
    bool never_return = false;
    bool removed_by_stub = false;

    bool is_terminated() const { return m_terminated; }
    bool is_term_pending() const { return m_term_pending; }
    bool ever_activated() const { return m_activations > 0; }
    bool is_activating() const { return m_activating; }
    bool is_attached() const { return m_attached; }
    int activation_count() const { return m_activations; }
    int active_count() const { return m_active; }

protected:
    int m_activations = 0;
    int m_active = 0;
    bool m_activating = false;
    bool m_terminated = false;
    bool m_term_pending = false;
    bool m_attached = false;
};

using buff_ptr = std::shared_ptr<buff>;

}  // namespace battle
