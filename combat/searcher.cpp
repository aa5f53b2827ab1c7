/*
 * Finds the targets of a skill. The skill's target rows are turned once into an entry per buff and
 * side, holding conditions that admit an object, conditions it must also meet, and selectors that
 * thin out the result. A run offers the stubs and field objects of both camps to the entries of
 * their side, and those that pass are added to the skill's target sets. The selectors then cut
 * these sets down, and last the skill adds to them itself. Entries are built on first use, and the
 * targets live in the skill, not in the searcher.
 */
#include "combat/searcher.h"

#include <climits>
#include <set>

#include "combat/combat.h"
#include "combat/random_source.h"
#include "combat/skill.h"
#include "combat/skill_manager.h"

namespace battle {

// ---- selectors ----

namespace {

// Reduces the set to one object. The comparisons passed in are strict, so on a tie the object met
// first stays: values 3, 7, 7 keep the first 7. If nothing beats the start value, as with a null
// getter, the first object in the set is kept. An empty set stays empty.
template <class Value, class Better>
void keep_best(object_set& set, int32_t start, Value value, Better better) {
    if (set.empty()) return;
    object* candidate = *set.begin();
    int32_t bar = start;
    for (object* o : set) {
        int32_t v = value(o);
        if (better(v, bar)) {
            candidate = o;
            bar = v;
        }
    }
    set.clear();
    set.insert(candidate);
}

}  // namespace

void selector_max::run(object_set& set, bool) {
    object_getter g = m_getter;
    keep_best(
        set, INT32_MIN, [g](object* o) { return g ? (o->*g)() : INT32_MIN; },
        [](int32_t v, int32_t bar) { return v > bar; });
}

void selector_min::run(object_set& set, bool) {
    object_getter g = m_getter;
    keep_best(
        set, INT32_MAX, [g](object* o) { return g ? (o->*g)() : INT32_MAX; },
        [](int32_t v, int32_t bar) { return v < bar; });
}

void selector_expr_max::run(object_set& set, bool) {
    expression* e = m_expr.get();
    keep_best(
        set, INT32_MIN,
        [e](object* o) {
            if (!e) return INT32_MIN;
            // The expression is shared by all candidates, so it must be pointed at each object
            // before it is evaluated.
            e->set_object(o);
            return e->evaluate();
        },
        [](int32_t v, int32_t bar) { return v > bar; });
}

void selector_random::run(object_set& set, bool enemy) {
    // A selector made for one side leaves the other side's sets alone, unless m_any is set. Side 1
    // is the enemy.
    if (!m_any && enemy != (m_side == 1)) return;
    // A negative count means no limit. A set that is already small enough returns before any
    // number is drawn, so it does not shift later rolls.
    if (m_count < 0 || static_cast<int>(set.size()) <= m_count) return;
    std::vector<object*> pool(set.begin(), set.end());
    set.clear();
    // Draws without repeats: the chosen object's slot is filled with the last one and the pool
    // shrinks. Keeping 2 of 5 calls random_below(5) and then random_below(4).
    while (static_cast<int>(set.size()) < m_count && !pool.empty()) {
        int i = random_below(static_cast<int>(pool.size()));
        set.insert(pool[static_cast<std::size_t>(i)]);
        pool[static_cast<std::size_t>(i)] = pool.back();
        pool.pop_back();
    }
}

// ---- entries ----

bool buff_searcher::pass(const object* o) const {
    // One acceptor is enough, but every rejector must hold. Despite the name, a rejector bars an
    // object when its test is false. An entry without acceptors passes nobody.
    bool accepted = false;
    for (const auto& c : acceptors)
        if (c->test(o)) {
            accepted = true;
            break;
        }
    if (!accepted) return false;
    for (const auto& c : rejectors)
        if (!c->test(o)) return false;
    return true;
}

// Finds or creates the entry, so each buff id appears once per side. The reference is good only
// until the next entry is created on that side, since the vector may then move its elements.
buff_searcher& skill_searcher::entry(int32_t buff_id, bool enemy) {
    std::vector<buff_searcher>& side = enemy ? m_enemy : m_friend;
    for (buff_searcher& e : side)
        if (e.buff_id == buff_id) return e;
    side.emplace_back();
    side.back().buff_id = buff_id;
    return side.back();
}

void skill_searcher::add_acceptors(int32_t buff_id, std::unique_ptr<condition> c, bool enemy) {
    // A null condition is ignored before entry() is called, so it does not leave an empty entry
    // behind.
    if (c) entry(buff_id, enemy).acceptors.push_back(std::move(c));
}

void skill_searcher::add_rejectors(int32_t buff_id, std::unique_ptr<condition> c, bool enemy) {
    if (c) entry(buff_id, enemy).rejectors.push_back(std::move(c));
}

void skill_searcher::add_selectors(int32_t buff_id, std::unique_ptr<selector> s, bool enemy) {
    if (s) entry(buff_id, enemy).selectors.push_back(std::move(s));
}

void skill_searcher::set_affect_stub(int32_t buff_id, int32_t value, bool enemy) {
    entry(buff_id, enemy).affect_stub = value;
}

void skill_searcher::term() {
    m_friend.clear();
    m_enemy.clear();
}

bool skill_searcher::init() {
    if (!m_skill || !m_skill->tpl()) return false;
    const skill_template& t = *m_skill->tpl();
    const skill_manager* store = skill_manager::_instance;
    // Buffs and rows are paired by index, up to three. A pair with an id of 0 or less, or with no
    // row in the store, is skipped, and init still succeeds.
    auto build = [&](const std::vector<int32_t>& buffs, const std::array<int32_t, 3>& rows, bool enemy) {
        for (std::size_t i = 0; i < 3 && i < buffs.size(); ++i) {
            if (rows[i] <= 0 || buffs[i] <= 0 || !store) continue;
            if (const skilltarget_template* row = store->find_skilltarget_template(rows[i]))
                init_skill_target(buffs[i], *row, enemy);
        }
    };
    build(t.friend_buffs, t.friend_target_rows, false);
    build(t.enemy_buffs, t.enemy_target_rows, true);
    m_inited = true;
    return true;
}

// The flag names the list the entry goes into, not the camp it looks at: a row can name positions
// in both camps. Relative positions are worked out from where the user stands when this runs.
bool skill_searcher::init_skill_target(int32_t buff_id, const skilltarget_template& row, bool enemy) {
    const object* user = m_user;
    int own_camp = user ? user->get_combatcamp() : -1;
    int enemy_camp = own_camp == 0 ? 1 : 0;
    auto in_field = [](int p) { return p >= 1 && p <= 6; };

    // A set merges positions named twice: a fixed list of 2 and 3 plus a direction leading to 3
    // stays {2, 3}. A direction leading outside 1 to 6 adds nothing.
    std::set<int32_t> enemy_pos(row.enemy_positions.begin(), row.enemy_positions.end());
    if (user) {
        for (int32_t d : row.enemy_directions) {
            int p = user->get_relpos(d);
            if (in_field(p)) enemy_pos.insert(p);
        }
        if (row.enemy_peer_front > 0) {
            int p = user->get_peerfront();
            if (valid_pos(p)) enemy_pos.insert(p);
        }
        if (row.enemy_peer_back > 0) {
            int p = user->get_peerback();
            if (valid_pos(p)) enemy_pos.insert(p);
        }
    }
    if (!enemy_pos.empty())
        add_acceptors(
            buff_id,
            std::make_unique<condition_pos>(enemy_camp, std::vector<int32_t>(enemy_pos.begin(), enemy_pos.end())),
            enemy);

    std::set<int32_t> friend_pos(row.friend_positions.begin(), row.friend_positions.end());
    if (user) {
        for (int32_t d : row.friend_directions) {
            int p = user->get_relpos(d);
            if (in_field(p)) friend_pos.insert(p);
        }
    }
    if (!friend_pos.empty())
        add_acceptors(
            buff_id,
            std::make_unique<condition_pos>(own_camp, std::vector<int32_t>(friend_pos.begin(), friend_pos.end())),
            enemy);

    int32_t user_id = user ? user->get_id() : 0;
    if (row.include_self > 0) add_acceptors(buff_id, std::make_unique<condition_self>(1, user_id), enemy);
    // The main target is admitted wherever it stands, but the conditions added below still apply
    // to it.
    if (m_skill && m_skill->get_main_target_id() != 0)
        add_acceptors(buff_id, std::make_unique<condition_object_id>(m_skill->get_main_target_id()), enemy);

    if (!row.target_condition.empty())
        add_rejectors(buff_id, condition_expression::create(row.target_condition), enemy);
    auto values = [](const std::vector<int32_t>& v) { return std::set<int32_t>(v.begin(), v.end()); };
    if (!row.allowed_races.empty())
        add_rejectors(buff_id, std::make_unique<condition_attribute_include>(OD_RACE, values(row.allowed_races)),
                      enemy);
    if (!row.allowed_cardcamps.empty())
        add_rejectors(buff_id,
                      std::make_unique<condition_attribute_include>(OD_CARDCAMP, values(row.allowed_cardcamps)), enemy);
    if (!row.allowed_corenames.empty())
        add_rejectors(buff_id,
                      std::make_unique<condition_attribute_include>(OD_CORENAME, values(row.allowed_corenames)), enemy);
    if (!row.barred_races.empty())
        add_rejectors(buff_id, std::make_unique<condition_attribute_exclude>(OD_RACE, values(row.barred_races)), enemy);
    if (!row.barred_cardcamps.empty())
        add_rejectors(buff_id, std::make_unique<condition_attribute_exclude>(OD_CARDCAMP, values(row.barred_cardcamps)),
                      enemy);
    if (!row.barred_corenames.empty())
        add_rejectors(buff_id, std::make_unique<condition_attribute_exclude>(OD_CORENAME, values(row.barred_corenames)),
                      enemy);
    if (row.exclude_self > 0) add_rejectors(buff_id, std::make_unique<condition_self>(2, user_id), enemy);

    // Selectors run in the order they are added: lowest, highest, random. Either of the first two
    // leaves a single object, so the ones after it have nothing more to cut. An attribute name
    // without a getter adds no selector.
    if (!row.pick_lowest_by.empty())
        if (object_getter g = find_getter(row.pick_lowest_by))
            add_selectors(buff_id, std::make_unique<selector_min>(g), enemy);
    if (!row.pick_highest_by.empty())
        if (object_getter g = find_getter(row.pick_highest_by))
            add_selectors(buff_id, std::make_unique<selector_max>(g), enemy);
    if (row.random_keep_friend > 0)
        add_selectors(buff_id, std::make_unique<selector_random>(0, false, row.random_keep_friend), enemy);
    if (row.random_keep_enemy > 0)
        add_selectors(buff_id, std::make_unique<selector_random>(1, false, row.random_keep_enemy), enemy);
    set_affect_stub(buff_id, row.affects_stubs, enemy);
    return true;
}

// A failed init leaves m_inited unset, so the next search tries again.
bool skill_searcher::ready() { return m_inited || init(); }

bool skill_searcher::search_target(object* o) {
    if (!o || !m_skill || !ready()) return false;
    bool enemy = m_user && m_user->is_enemy(o);
    for (const buff_searcher& e : enemy ? m_enemy : m_friend) {
        // An entry takes either stubs or real objects, never both: above 0 it wants stubs,
        // otherwise it skips them.
        if (e.affect_stub > 0 ? !o->is_stub() : o->is_stub()) continue;
        if (e.pass(o)) m_skill->add_target(o, e.buff_id);
    }
    // Asks the skill and not this loop, so it is also true for an object that was already a
    // target.
    return m_skill->has_target(o);
}

// Tests one buff only. Ids are unique per side, so the first match decides. The stub setting is
// not checked here.
bool skill_searcher::search_target(object* o, int32_t buff_id) {
    if (!o || !m_skill || !ready()) return false;
    bool enemy = m_user && m_user->is_enemy(o);
    for (const buff_searcher& e : enemy ? m_enemy : m_friend) {
        if (e.buff_id != buff_id) continue;
        if (!e.pass(o)) return false;
        m_skill->add_target(o, buff_id);
        return true;
    }
    return false;
}

bool skill_searcher::run() {
    if (!m_skill || !m_user || !m_skill->tpl() || !m_battle) return false;
    if (!ready()) return false;
    // Makes this user and skill the current ones for as long as the search lasts; the scope object
    // ends that on every return.
    current_skill_scope current(m_user, m_skill);
    for (int camp = 0; camp < 2; ++camp) {
        for (int p = 0; p < COMBAT_SLOT_NUM; ++p)
            if (object* s = m_battle->stub_object(camp, p)) search_target(s);
        for (int p = 0; p < COMBAT_SLOT_NUM; ++p) {
            object* o = m_battle->field_object(camp, p);
            if (!o) continue;
            // Enemies get to react before they are offered, because a taunt changes what the rest
            // of the loop may do.
            if (o != m_user && o->get_combatcamp() != m_user->get_combatcamp()) {
                o->on_search_me(m_user);
                // A taunting object took the skill: the rest of its camp's
                // field is not offered.
                if (m_skill->taunted()) break;
            }
            search_target(o);
        }
    }
    // The main target is offered once more, since the loop above may have stopped before reaching
    // it.
    if (object* main = m_skill->main_target()) search_target(main);
    // Selectors compare candidates with each other, so they wait until both camps have been gone
    // through.
    for (buff_searcher& e : m_friend)
        if (skillTargetSet* set = m_skill->get_target_friend(e.buff_id))
            for (auto& s : e.selectors) s->run(set->targets, false);
    for (buff_searcher& e : m_enemy)
        if (skillTargetSet* set = m_skill->get_target_enemy(e.buff_id))
            for (auto& s : e.selectors) s->run(set->targets, true);
    // These come after the selectors so that targets they add are not cut away again.
    m_skill->search_target_neighbour();
    m_skill->search_target_enemy_cmd();
    return m_skill->has_target();
}

}  // namespace battle
