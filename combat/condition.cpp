/*
 * Tests single battle objects and builds such tests from condition texts.
 * condition_expression::create is the entry point for a text: one with a comparison character goes
 * on to condition_compare::create, any other becomes an expression condition. A test first binds
 * the object to the parsed expressions and then evaluates them, so the binding changes even though
 * test is const.
 */
#include "combat/condition.h"

#include <algorithm>

#include "combat/combat.h"
#include "combat/object.h"

namespace battle {

namespace {

std::string trim_blanks(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    std::size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

bool is_compare_char(char c) { return c == '>' || c == '!' || c == '=' || c == '<'; }

}  // namespace

bool condition_object_id::test(const object* o) const { return o && o->get_id() == m_id; }

bool condition_object_type::test(const object* o) const { return o && o->object_type() == m_type; }

bool condition_self::test(const object* o) const {
    if (m_mode == 1) return o && o->get_id() == m_user;
    if (m_mode == 2) return o && o->get_id() != m_user;
    return true;
}

bool condition_friend_enemy::test(const object* o) const {
    if (!o || !m_user) return false;
    return m_mode == 2 ? o->is_friend(m_user) : o->is_enemy(m_user);
}

// A camp that valid_camp refuses means either camp will do. An empty position list matches
// nothing.
bool condition_pos::test(const object* o) const {
    if (!o) return false;
    if (valid_camp(m_camp) && m_camp != o->get_combatcamp()) return false;
    return std::find(m_positions.begin(), m_positions.end(), o->get_pos()) != m_positions.end();
}

// Holds only for an object in the back line with a free position ahead of it: one at 5 needs 2 to
// be free, one at 1 to 3 fails. An object outside a battle passes.
bool condition_front_pos_empty::test(const object* o) const {
    if (!o) return false;
    if (!o->battle()) return true;
    int p = o->get_pos();
    return p >= 4 && p <= 6 && o->battle()->test_pos_free(o->get_combatcamp(), p - 3);
}

bool condition_back_pos_notempty::test(const object* o) const {
    if (!o) return false;
    if (!o->battle()) return true;
    int p = o->get_pos();
    return p >= 1 && p <= 3 && !o->battle()->test_pos_free(o->get_combatcamp(), p + 3);
}

// The position comes from get_peerfront and is looked up in the opposing camp; a value outside 1
// to 6 fails.
bool condition_peer_pos_empty::test(const object* o) const {
    if (!o) return false;
    if (!o->battle()) return true;
    int f = o->get_peerfront();
    if (f < 1 || f > 6) return false;
    return o->battle()->test_oper_pos_free(enemy_camp_of(o->get_combatcamp()), f);
}

bool condition_no_immune::test(const object* o) const { return o && !o->test_immune(); }

// Objects that are not cards pass here and in the exclude test alike, so neither one filters them
// out.
bool condition_attribute_include::test(const object* o) const {
    if (!o) return false;
    if (!o->is_card()) return true;
    return m_values.count(o->data(m_index)) > 0;
}

bool condition_attribute_exclude::test(const object* o) const {
    if (!o) return false;
    if (!o->is_card()) return true;
    return m_values.count(o->data(m_index)) == 0;
}

// One matching id is enough. With an empty set this fails for every object, while the exclude form
// passes every object but null.
bool condition_skill_id_include::test(const object* o) const {
    if (!o) return false;
    for (int32_t id : m_ids)
        if (o->test_skill_id(id)) return true;
    return false;
}

bool condition_skill_id_exclude::test(const object* o) const {
    if (!o) return false;
    for (int32_t id : m_ids)
        if (o->test_skill_id(id)) return false;
    return true;
}

bool condition_skill_group_include::test(const object* o) const {
    if (!o) return false;
    for (int32_t g : m_groups)
        if (o->test_skill_group(static_cast<signed char>(g))) return true;
    return false;
}

bool condition_skill_group_exclude::test(const object* o) const {
    if (!o) return false;
    for (int32_t g : m_groups)
        if (o->test_skill_group(static_cast<signed char>(g))) return false;
    return true;
}

// A null object or a missing expression also passes, so only a card whose formula gives zero is
// turned down.
bool condition_expression::test(const object* o) const {
    if (!o || !o->is_card() || !m_expr) return true;
    m_expr->set_object(o);
    return m_expr->evaluate() != 0;
}

std::unique_ptr<condition> condition_expression::create(const std::string& text) {
    if (trim_blanks(text).empty()) return nullptr;
    if (std::none_of(text.begin(), text.end(), is_compare_char)) {
        std::string copy = text;
        // The result is not checked for null: a formula that yields no expression still becomes a
        // condition, and its test then holds for everything.
        return std::make_unique<condition_expression>(expression::create(copy));
    }
    return condition_compare::create(text);
}

// When this returns false, l and r are left unset and the derived test reports true. Both sides
// are evaluated only after both are bound.
bool condition_compare::bind(const object* o, int32_t& l, int32_t& r) const {
    if (!m_left || !m_right) return false;
    m_left->set_object(o);
    m_right->set_object(o);
    if (!o || !o->is_card()) return false;
    l = m_left->evaluate();
    r = m_right->evaluate();
    return true;
}

bool condition_compare::test(const object* o) const {
    if (m_left) m_left->set_object(o);
    if (m_right) m_right->set_object(o);
    return true;
}

// Splits at the first run of comparison characters. For "hp >= 10" b is 3 and e is 5, which gives
// "hp", ">=" and "10" after trimming. A missing side gives null.
std::unique_ptr<condition> condition_compare::create(const std::string& text) {
    std::string t = trim_blanks(text);
    if (t.empty()) return nullptr;
    std::size_t b = 0;
    while (b < t.size() && !is_compare_char(t[b])) ++b;
    if (b == t.size()) return nullptr;
    std::size_t e = b;
    while (e < t.size() && is_compare_char(t[e])) ++e;
    if (e == t.size()) return nullptr;
    std::string left = trim_blanks(t.substr(0, b));
    std::string op = t.substr(b, e - b);
    std::string right = trim_blanks(t.substr(e));
    if (left.empty() || right.empty()) return nullptr;
    auto l = expression::create(left);
    auto r = expression::create(right);
    if (!l || !r) return nullptr;
    if (op == "<") return std::make_unique<condition_less>(std::move(l), std::move(r));
    if (op == ">") return std::make_unique<condition_greater>(std::move(l), std::move(r));
    if (op == "==") return std::make_unique<condition_equality>(std::move(l), std::move(r));
    if (op == "!=") return std::make_unique<condition_inequality>(std::move(l), std::move(r));
    if (op == "<=") return std::make_unique<condition_less_equal>(std::move(l), std::move(r));
    if (op == ">=") return std::make_unique<condition_greater_equal>(std::move(l), std::move(r));
    // Runs such as "=" or "<!" match no operator and end here, so the caller gets no condition.
    return nullptr;
}

}  // namespace battle
