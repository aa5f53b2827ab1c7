/*
 * Gives the battle's phases their time limits and their order, and supplies the object that runs
 * each phase. One table holds the successor of every state, and both ways onward read it: update,
 * once the timer has run out, and the leave hook. The state objects register themselves in a
 * shared map while static objects are being built, and get later finds them there by id. They keep
 * nothing but their id, so the battle itself is passed to every call.
 */
#include "combat/combat_state.h"

#include "combat/combat.h"

namespace battle {

namespace {

// One state's time limit in seconds, its name and the id that follows it; a next of 0 means
// nothing follows.
struct state_row {
    int limit;
    const char* name;
    int next;
};

// Indexed by state id, so the rows must stay in the order of COMBAT_STATE_ID, with row 0 as a
// filler. Row 5, deploy, allows 45 seconds and leads to 6; row 11, round end, leads back to 2,
// which makes the round loop.
const state_row kStates[13] = {
    {0, "INVALID STATE", 0},
    {10, "COMBAT_STATE_BEGIN", 2},
    {10, "COMBAT_STATE_ROUND_BEGIN", 3},
    {10, "COMBAT_STATE_ROUND_RECOVER", 4},
    {10, "COMBAT_STATE_ROUND_DEAL", 5},
    {45, "COMBAT_STATE_ROUND_DEPLOY", 6},
    {10, "COMBAT_STATE_ROUND_ENTER", 7},
    {45, "COMBAT_STATE_ROUND_SKILL_SELECT", 8},
    {10, "COMBAT_STATE_ROUND_SKILL_FIRE", 9},
    {10, "COMBAT_STATE_ROUND_SUPPORT", 10},
    {10, "COMBAT_STATE_ROUND_FIGHT", 11},
    {2, "COMBAT_STATE_ROUND_END", 2},
    {1, "COMBAT_STATE_END", 0},
};

}  // namespace

// Ids are checked before the table is read, so 0, 13 or a negative id gets the invalid pair
// instead of a read outside the array.
std::pair<int, std::string> get_combat_state_pair(int id) {
    if (id < 1 || id > 12) return {0, "INVALID STATE"};
    return {kStates[id].limit, kStates[id].name};
}

int next_combat_state(int id) { return (id >= 1 && id <= 12) ? kStates[id].next : 0; }

// Registers the object under its id. A second object with the same id would replace the first in
// the map.
combat_state_base::combat_state_base(int id) : m_id(static_cast<signed char>(id)) { map()[id] = this; }

std::map<int, combat_state_base*>& combat_state_base::map() {
    // Built on first use, so registration from other static objects is safe.
    static std::map<int, combat_state_base*> registry;
    return registry;
}

// Uses find because the index operator would add a null entry for every unknown id asked for.
combat_state_base* combat_state_base::get(int id) {
    auto& m = map();
    auto it = m.find(id);
    return it == m.end() ? nullptr : it->second;
}

// Does nothing while time is left. At 0 or below it moves to the successor; the end state has
// none, so the battle is left with no current state.
bool combat_state_base::update(combat* battle) {
    if (!battle || battle->state_timer() > 0.0f) return false;
    int next = next_combat_state(m_id);
    if (next == 0)
        battle->change_state_ptr(nullptr);
    else
        battle->change_state(next);
    return true;
}

namespace {

// One class per state, each calling the battle's hooks of its state.
#define BATTLE_STATE_CLASS(cls, id, hook)                                                                           \
    class cls final : public combat_state_base {                                                                    \
    public:                                                                                                         \
        cls() : combat_state_base(id) {}                                                                            \
        void enter(combat* b) override { b->enter_state_##hook(); }                                                 \
        void on(combat* b) override { b->on_state_##hook(); }                                                       \
        void leave(combat* b) override {                                                                            \
            b->leave_state_##hook();                                                                                \
            if (next_combat_state(id) != 0) b->change_state(next_combat_state(id));                                 \
        }                                                                                                           \
        bool skip_send_change(int sub_phase) const override {                                                       \
            return !(sub_phase == 2 && (id == COMBAT_STATE_ROUND_DEPLOY || id == COMBAT_STATE_ROUND_SKILL_SELECT)); \
        }                                                                                                           \
    };                                                                                                              \
    const cls s_##cls;

// Each line defines a class and its single object, whose constructor does the registering. A new
// state needs a line here, a table row and an id. Only deploy and skill select, at sub-phase 2,
// answer false to skip_send_change.
BATTLE_STATE_CLASS(combat_state_begin, COMBAT_STATE_BEGIN, begin)
BATTLE_STATE_CLASS(combat_state_round_begin, COMBAT_STATE_ROUND_BEGIN, roundbegin)
BATTLE_STATE_CLASS(combat_state_round_recover, COMBAT_STATE_ROUND_RECOVER, roundrecover)
BATTLE_STATE_CLASS(combat_state_round_deal, COMBAT_STATE_ROUND_DEAL, rounddeal)
BATTLE_STATE_CLASS(combat_state_round_deploy, COMBAT_STATE_ROUND_DEPLOY, rounddeploy)
BATTLE_STATE_CLASS(combat_state_round_enter, COMBAT_STATE_ROUND_ENTER, roundenter)
BATTLE_STATE_CLASS(combat_state_round_skill_select, COMBAT_STATE_ROUND_SKILL_SELECT, roundskillselect)
BATTLE_STATE_CLASS(combat_state_round_skill_fire, COMBAT_STATE_ROUND_SKILL_FIRE, roundskillfire)
BATTLE_STATE_CLASS(combat_state_round_support, COMBAT_STATE_ROUND_SUPPORT, roundsupport)
BATTLE_STATE_CLASS(combat_state_round_fight, COMBAT_STATE_ROUND_FIGHT, roundfight)
BATTLE_STATE_CLASS(combat_state_round_end, COMBAT_STATE_ROUND_END, roundend)
BATTLE_STATE_CLASS(combat_state_end, COMBAT_STATE_END, end)

#undef BATTLE_STATE_CLASS

}  // namespace

}  // namespace battle
