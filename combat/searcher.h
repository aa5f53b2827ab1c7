// Target searchers. A skill names no targets: each of its buffs has a row of
// the target table, which the skill searcher turns into acceptors, rejectors
// and selectors per buff. The searcher offers the candidates of both camps
// (stubs, then field objects) to those entries and fills the skill's target
// sets. One searcher lives for one search; it owns its conditions and
// selectors.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "combat/condition.h"
#include "combat/expression.h"
#include "combat/object.h"

namespace battle {

class combat;
class skill;
struct skilltarget_template;

// The targets one buff of a skill found.
struct skillTargetSet {
    int32_t buff_id = 0;
    object_set targets;
    void add_target(object* o) {
        if (o) targets.insert(o);
    }
};
using target_set_list = std::vector<skillTargetSet>;

class searcher {
public:
    virtual bool init() = 0;
    virtual bool run() = 0;

protected:
    ~searcher() = default;
};

// Narrows a set of candidates in place.
class selector {
public:
    virtual ~selector() = default;
    virtual void run(object_set& set, bool enemy) = 0;
    virtual void run(target_set_list& sets, bool enemy) {
        for (skillTargetSet& s : sets) run(s.targets, enemy);
    }
};

// Keeps the object with the greatest value; ties keep the first.
class selector_max : public selector {
public:
    explicit selector_max(object_getter getter) : m_getter(getter) {}
    using selector::run;
    void run(object_set& set, bool enemy) override;

private:
    object_getter m_getter;
};

// Keeps the object with the smallest value; ties keep the first.
class selector_min : public selector {
public:
    explicit selector_min(object_getter getter) : m_getter(getter) {}
    using selector::run;
    void run(object_set& set, bool enemy) override;

private:
    object_getter m_getter;
};

// Keeps the object for which the expression is greatest.
class selector_expr_max : public selector {
public:
    explicit selector_expr_max(std::unique_ptr<expression> e) : m_expr(std::move(e)) {}
    using selector::run;
    void run(object_set& set, bool enemy) override;

private:
    std::unique_ptr<expression> m_expr;
};

// Keeps `count` objects drawn at random. Side 0 acts on friend sets only and
// side 1 on enemy sets only, unless the any-side flag is set.
class selector_random : public selector {
public:
    selector_random(int side, bool any_side, int count) : m_side(side), m_any(any_side), m_count(count) {}
    using selector::run;
    void run(object_set& set, bool enemy) override;

private:
    int m_side;
    bool m_any;
    int m_count;
};

// The entry of one buff of one side. An object passes when one acceptor
// holds and every rejector holds; without acceptors nothing passes.
struct buff_searcher {
    int32_t buff_id = 0;
    int32_t affect_stub = 0;  // above 0: only stubs; otherwise only non-stubs
    std::vector<std::unique_ptr<condition>> acceptors;
    std::vector<std::unique_ptr<condition>> rejectors;
    std::vector<std::unique_ptr<selector>> selectors;

    bool pass(const object* o) const;
};

class skill_searcher : public searcher {
public:
    skill_searcher(combat* battle, skill* s, object* user) : m_battle(battle), m_skill(s), m_user(user) {}
    virtual ~skill_searcher() { term(); }
    skill_searcher(const skill_searcher&) = delete;
    skill_searcher& operator=(const skill_searcher&) = delete;

    // Builds the entries from the skill's target rows (the user's position
    // at this moment gives the relative positions); false without a skill
    // or template.
    bool init() override;
    // The full search over both camps; whether the skill has any target.
    bool run() override;
    void term();

    bool init_skill_target(int32_t buff_id, const skilltarget_template& row, bool enemy);
    void add_acceptors(int32_t buff_id, std::unique_ptr<condition> c, bool enemy);
    void add_rejectors(int32_t buff_id, std::unique_ptr<condition> c, bool enemy);
    void add_selectors(int32_t buff_id, std::unique_ptr<selector> s, bool enemy);
    void set_affect_stub(int32_t buff_id, int32_t value, bool enemy);

    // Offers one object to every entry of its side; whether it is now a
    // target of the skill (also when an earlier search added it).
    bool search_target(object* o);
    // Offers one object to the first entry of that buff; whether it was added.
    bool search_target(object* o, int32_t buff_id);

    const std::vector<buff_searcher>& friend_entries() const { return m_friend; }
    const std::vector<buff_searcher>& enemy_entries() const { return m_enemy; }

private:
    buff_searcher& entry(int32_t buff_id, bool enemy);
    bool ready();

    combat* m_battle;
    bool m_inited = false;
    skill* m_skill;
    object* m_user;
    std::vector<buff_searcher> m_friend;
    std::vector<buff_searcher> m_enemy;
};

}  // namespace battle
