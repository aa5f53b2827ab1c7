// Effects: the rule a buff applies to its owner. One polymorphic object per
// buff, of one of 58 kinds, with five integer parameters set by the buff.
// The kinds are made through one table (kind, class name, factory) built on
// first use; an unknown kind makes nothing.
//
// Record conventions: an effect records its values on the owner under its
// buff's record tag; "in place" means the owner is still in the area it
// stood in when the buff was added.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace battle {

class buff;
class object;

enum EFFECT_TYPE : int {
    EFFECT_MODIFY_HP = 1,
    EFFECT_MODIFY_MAX_HP = 2,
    EFFECT_MODIFY_SP = 3,
    EFFECT_MODIFY_MAX_SP = 4,
    EFFECT_MODIFY_ATTACK = 5,
    EFFECT_MODIFY_DEFENSE = 6,
    EFFECT_MODIFY_DEPLOY_NUM = 7,
    EFFECT_MODIFY_SP_DISCOUNT = 8,
    EFFECT_MODIFY_SP_INCREMENT = 9,
    EFFECT_MODIFY_MULTI_ATTACK = 10,
    EFFECT_MODIFY_ATTACK_PLUS = 11,
    EFFECT_MODIFY_HEAVY_ATTACK_RATE = 12,
    EFFECT_MODIFY_HEAVY_ATTACK = 13,
    EFFECT_MODIFY_DODGE = 14,
    EFFECT_MODIFY_ATTACK_WITH_HP = 15,
    EFFECT_MODIFY_SKILL_VALIDCOUNT = 16,
    EFFECT_RESTORE_HP = 20,
    EFFECT_SET_MAXHP = 30,
    EFFECT_SET_SP = 31,
    EFFECT_SET_DAMAGED_LIMIT = 32,
    EFFECT_IMMUNE_CLASS = 40,
    EFFECT_IMMUNE_GROUP = 41,
    EFFECT_IMMUNE_SKILL = 42,
    EFFECT_IMMUNE_CMD = 43,
    EFFECT_IMMUNE_CARD = 44,
    EFFECT_DISPEL_GROUP = 50,
    EFFECT_DISPEL_BUFF = 51,
    EFFECT_EMPTY_EFFECT = 52,
    EFFECT_KILL = 60,
    EFFECT_DEAL = 61,
    EFFECT_MOVE = 62,
    EFFECT_TAUNT = 63,
    EFFECT_SWAP = 64,
    EFFECT_TRANSFORMATION = 65,
    EFFECT_SELECT = 66,
    EFFECT_HOOK = 67,
    EFFECT_GOBACK = 68,
    EFFECT_REBOUND_DAMAGE = 69,
    EFFECT_SILENT = 70,
    EFFECT_DISABLE_SUPPORT = 71,
    EFFECT_GOFRONT = 74,
    EFFECT_EXCHANGE = 75,
    EFFECT_CALL_IN = 76,
    EFFECT_CALL_OFF = 77,
    EFFECT_DISABLE_CMD_SKILL = 78,
    EFFECT_BLINK = 79,
    EFFECT_DISCARD = 80,
    EFFECT_DISABLE_ATTACK = 81,
    EFFECT_FREEZE_STATE = 82,
    EFFECT_EXP_ADDITION = 83,
    EFFECT_DISABLE_DEFENSE = 84,
    EFFECT_DISABLE_IMMUNE = 85,
    EFFECT_DISABLE_GROUP_SKILL = 86,
    EFFECT_RANDOM_MOVE = 90,
    EFFECT_JUDGE = 91,
    EFFECT_SPECIFY_ATTACK = 92,
    EFFECT_TRIGGER_SKILL = 100,
    EFFECT_BACK_SKILL = 101,
    EFFECT_DEAL_CUT_HP = 102,  // a script constant; no effect has this kind
};

class effect;
using effect_ptr = std::shared_ptr<effect>;

class effect {
public:
    explicit effect(int kind) : m_kind(kind) {}
    effect(const effect&) = default;
    effect& operator=(const effect&) = delete;
    virtual ~effect() = default;

    virtual effect_ptr clone() const = 0;
    virtual void activate(object& owner) = 0;
    virtual void deactivate(object& owner) = 0;
    virtual void read_param() {}
    virtual void set_param_by_user(object& user) { (void)user; }

    struct registration {
        int kind;
        const char* class_name;
        effect_ptr (*make)();
    };
    // A new effect of that kind, parameters 0; null for an unknown kind.
    static effect_ptr create(int kind);
    // The registry, ordered by kind.
    static const std::vector<registration>& registry();
    // The class name of a kind, null for an unknown kind.
    static const char* class_name(int kind);

    int kind() const { return m_kind; }
    void set_param(const int32_t p[5]);
    int32_t param(int i) const { return (i >= 0 && i < 5) ? m_p[i] : 0; }
    buff* owner_buff() const { return m_buff; }
    void set_buff(buff* b) { m_buff = b; }
    uint32_t tag() const;
    int area() const;

protected:
    bool in_place(const object& owner) const;
    void record_activate(object& owner, const int32_t* values, int count) const;
    void record_activate(object& owner, std::initializer_list<int32_t> values) const;
    void record_deactivate(object& owner, const int32_t* values, int count) const;
    void record_deactivate(object& owner, std::initializer_list<int32_t> values) const;
    // Under another kind than the effect's own.
    void record_activate_as(object& owner, int kind, std::initializer_list<int32_t> values) const;
    void record_deactivate_as(object& owner, int kind, std::initializer_list<int32_t> values) const;

    // Moves the owner and, when the battle took the move, records it under
    // the move kind.
    bool move_recorded(object& owner, int area, int pos) const;

    int m_kind;
    int32_t m_p[5] = {0, 0, 0, 0, 0};
    buff* m_buff = nullptr;
};

// The kinds define their classes through this base.
template <class Derived, int Kind>
class effect_of : public effect {
public:
    effect_of() : effect(Kind) {}
    effect_ptr clone() const override { return std::make_shared<Derived>(static_cast<const Derived&>(*this)); }
};

}  // namespace battle
