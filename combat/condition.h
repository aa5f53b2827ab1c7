// Predicates over one object. The target searchers combine them as
// acceptors (one must hold) and rejectors (all must hold); a skill's user
// condition is a comparison built from a formula text. Comparisons and
// expression conditions hold for every object that is not a card.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "combat/expression.h"

namespace battle {

class object;

class condition {
public:
    virtual ~condition() = default;
    virtual bool test(const object* o) const = 0;
};

class condition_object_id : public condition {
public:
    explicit condition_object_id(int32_t id) : m_id(id) {}
    bool test(const object* o) const override;

private:
    int32_t m_id;
};

class condition_object_type : public condition {
public:
    explicit condition_object_type(int type) : m_type(type) {}
    bool test(const object* o) const override;

private:
    int m_type;
};

// Mode 1: the object is the user; 2: it is not; any other mode: always.
class condition_self : public condition {
public:
    condition_self(int mode, int32_t user_id) : m_mode(mode), m_user(user_id) {}
    bool test(const object* o) const override;

private:
    int m_mode;
    int32_t m_user;
};

// Mode 2: a friend of the user; any other mode: an enemy.
class condition_friend_enemy : public condition {
public:
    condition_friend_enemy(const object* user, int mode) : m_user(user), m_mode(mode) {}
    bool test(const object* o) const override;

private:
    const object* m_user;
    int m_mode;
};

class condition_pos : public condition {
public:
    condition_pos(int camp, std::vector<int32_t> positions) : m_camp(camp), m_positions(std::move(positions)) {}
    bool test(const object* o) const override;

private:
    int m_camp;
    std::vector<int32_t> m_positions;
};

class condition_front_pos_empty : public condition {
public:
    bool test(const object* o) const override;
};

class condition_back_pos_notempty : public condition {
public:
    bool test(const object* o) const override;
};

class condition_peer_pos_empty : public condition {
public:
    bool test(const object* o) const override;
};

class condition_no_immune : public condition {
public:
    bool test(const object* o) const override;
};

class condition_attribute_include : public condition {
public:
    condition_attribute_include(int index, std::set<int32_t> values) : m_index(index), m_values(std::move(values)) {}
    bool test(const object* o) const override;

private:
    int m_index;
    std::set<int32_t> m_values;
};

class condition_attribute_exclude : public condition {
public:
    condition_attribute_exclude(int index, std::set<int32_t> values) : m_index(index), m_values(std::move(values)) {}
    bool test(const object* o) const override;

private:
    int m_index;
    std::set<int32_t> m_values;
};

class condition_skill_id_include : public condition {
public:
    explicit condition_skill_id_include(std::set<int32_t> ids) : m_ids(std::move(ids)) {}
    bool test(const object* o) const override;

private:
    std::set<int32_t> m_ids;
};

class condition_skill_id_exclude : public condition {
public:
    explicit condition_skill_id_exclude(std::set<int32_t> ids) : m_ids(std::move(ids)) {}
    bool test(const object* o) const override;

private:
    std::set<int32_t> m_ids;
};

class condition_skill_group_include : public condition {
public:
    explicit condition_skill_group_include(std::set<int32_t> groups) : m_groups(std::move(groups)) {}
    bool test(const object* o) const override;

private:
    std::set<int32_t> m_groups;
};

class condition_skill_group_exclude : public condition {
public:
    explicit condition_skill_group_exclude(std::set<int32_t> groups) : m_groups(std::move(groups)) {}
    bool test(const object* o) const override;

private:
    std::set<int32_t> m_groups;
};

class condition_expression : public condition {
public:
    explicit condition_expression(std::unique_ptr<expression> e) : m_expr(std::move(e)) {}
    bool test(const object* o) const override;
    // Null for an empty text; a text without a comparison character is an
    // expression condition, any other text a comparison.
    static std::unique_ptr<condition> create(const std::string& text);

private:
    std::unique_ptr<expression> m_expr;
};

class condition_compare : public condition {
public:
    condition_compare(std::unique_ptr<expression> l, std::unique_ptr<expression> r)
        : m_left(std::move(l)), m_right(std::move(r)) {}
    bool test(const object* o) const override;
    // A comparison from "left op right" with op one of < > == != <= >=; null
    // when the text is not one.
    static std::unique_ptr<condition> create(const std::string& text);

protected:
    // Binds both sides to the object; false when the comparison holds
    // regardless (not a card, or a side is missing).
    bool bind(const object* o, int32_t& l, int32_t& r) const;

    std::unique_ptr<expression> m_left;
    std::unique_ptr<expression> m_right;
};

#define BATTLE_COMPARISON(name, op)                 \
    class name : public condition_compare {         \
    public:                                         \
        using condition_compare::condition_compare; \
        bool test(const object* o) const override { \
            int32_t l = 0, r = 0;                   \
            return !bind(o, l, r) || (l op r);      \
        }                                           \
    };
BATTLE_COMPARISON(condition_less, <)
BATTLE_COMPARISON(condition_less_equal, <=)
BATTLE_COMPARISON(condition_greater, >)
BATTLE_COMPARISON(condition_greater_equal, >=)
BATTLE_COMPARISON(condition_equality, ==)
BATTLE_COMPARISON(condition_inequality, !=)
#undef BATTLE_COMPARISON

}  // namespace battle
