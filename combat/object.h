// A participant of a battle: a card, a commander or a position stub. Every
// object carries 59 integer attributes indexed by OBJECT_DATA; `set` marks
// an attribute dirty when its value changes, so the presentation and the
// server replay see exactly what moved. The battle owns its objects and
// moves them between areas; objects refer to one another by id only.
//
// Field geometry: positions 1, 2, 3 are the front line from top to bottom,
// 4, 5, 6 the back line in the same rows; p+3 stands behind p.
#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "combat/buff.h"
#include "combat/combat_types.h"
#include "combat/skill_agent.h"
#include "combat/skill_event.h"

namespace battle {

// Only pointers to these two are used here, so declaring them is enough; `object.cpp` includes the
// full types.
class combat;
class skill;

// The state hooks, one triple per state, in state order.
#define BATTLE_STATE_NAMES(X)                                                                                       \
    X(begin)                                                                                                        \
    X(roundbegin)                                                                                                   \
    X(roundrecover) X(rounddeal) X(rounddeploy) X(roundenter) X(roundskillselect) X(roundskillfire) X(roundsupport) \
        X(roundfight) X(roundend) X(end)

// Base class with defaults that do nothing or answer 0, false or null, so the battle can ask any
// object without knowing its kind. A derived class has to supply its type, `init`, `term` and
// `die`, and overrides what applies to it.
class object {
public:
    object();
    virtual ~object() = default;
    // A copy would carry the same id and share its buffs with the first object, and lookups by id
    // could not tell the two apart.
    object(const object&) = delete;
    object& operator=(const object&) = delete;

    virtual int object_type() const = 0;
    virtual bool is_cmd() const { return false; }
    virtual bool is_card() const { return false; }
    virtual bool is_stub() const { return false; }
    virtual bool init() = 0;
    virtual void term() = 0;
    // Called by `modify_hp` when damage takes HP from above 0 to below 1.
    virtual void die() = 0;

// Makes an enter, an on and a leave hook for one state. Twelve names give 36 virtual methods, and
// a name added to the list adds its three hooks here by itself.
#define BATTLE_DECLARE_HOOKS(s)                      \
    virtual bool enter_state_##s() { return false; } \
    virtual bool on_state_##s() { return false; }    \
    virtual bool leave_state_##s() { return false; }
    BATTLE_STATE_NAMES(BATTLE_DECLARE_HOOKS)
#undef BATTLE_DECLARE_HOOKS

    virtual void on_move() {}
    virtual bool transformation(int card_id) {
        (void)card_id;
        return false;
    }
    virtual void add_to_stub(object* stub) { (void)stub; }
    virtual void remove_from_stub(object* stub) { (void)stub; }
    virtual bool test_skill_id(int id) const {
        (void)id;
        return false;
    }
    virtual bool test_skill_group(signed char g) const {
        (void)g;
        return false;
    }
    // This list and the five after it are null by default and not empty, so callers must test the
    // pointer before walking it.
    virtual const std::vector<int32_t>* get_born_skill() const { return nullptr; }
    virtual const std::vector<int32_t>* get_support_skill() const { return nullptr; }
    virtual const std::vector<int32_t>* get_enter_front_skill() const { return nullptr; }
    virtual const std::vector<int32_t>* get_enter_back_skill() const { return nullptr; }
    virtual const std::vector<int32_t>* get_leave_skill() const { return nullptr; }
    virtual const std::vector<int32_t>* get_die_skill() const { return nullptr; }
    virtual bool is_born_skill(int id) const {
        (void)id;
        return false;
    }
    virtual object* peer_object() const { return nullptr; }
    // Called by `silent` for a card on the field, at a moment when its stub buffs are off.
    virtual void on_silent() {}
    virtual void move_to_grave() {}
    virtual bool moved_to_grave() const { return false; }

    virtual int32_t get_originalcardid() const { return 0; }
    // `get_count_card` finds the template by this id and not by the original card id, so an
    // override decides which card the object counts as.
    virtual int32_t get_cardid() const { return 0; }
    virtual int32_t get_sp() const { return 0; }
    virtual int32_t get_maxsp() const { return 0; }
    virtual int32_t get_spdiscount() const { return 0; }
    virtual int32_t get_spincrement() const { return 0; }
    virtual int32_t get_expratio() const { return 0; }
    virtual int32_t get_attack() const { return 0; }
    virtual int32_t get_dealnum() const { return 0; }
    virtual int32_t get_deploynum() const { return 0; }
    virtual int32_t get_deploycard() const { return 0; }
    virtual int32_t get_cmdskillnum() const { return 0; }
    virtual int32_t get_cmdskill(signed char i) const {
        (void)i;
        return 0;
    }
    virtual int32_t get_cmdskillusenum() const { return 0; }
    virtual int32_t get_cmdskillselected() const { return 0; }
    virtual const std::vector<int32_t>* get_cmdskilltarget() const { return nullptr; }
    virtual int32_t get_skillnum() const { return 0; }
    virtual int32_t is_only_id_attack() const { return 0; }
    virtual int32_t get_skillvalue() const { return 0; }
    virtual int32_t get_strength() const { return 0; }
    virtual int32_t get_peercard_num() const { return 0; }
    virtual bool is_skill_end() const { return false; }
    virtual void set_skill_end(bool) {}
    virtual bool is_operation_done() const { return false; }
    virtual bool is_support_disabled() const { return false; }
    virtual bool is_cmdskill_disabled() const { return false; }
    virtual bool is_enterskill_disabled() const { return false; }
    // The round matters only if the ban was set for a particular one; see `disable_attack`.
    virtual bool is_attack_disabled(int round) const;
    virtual bool is_disable_group_skill(int g) const;
    // Reads a counter, so defence stays off until as many enables as disables have been made.
    virtual bool is_defense_disabled() const { return data(OD_DEFENSEDISABLED) > 0; }
    // While this is true all the immunity tests answer false, but the stored grants remain and
    // count again afterwards.
    virtual bool is_immune_disabled() const { return data(OD_IMMUNEDISABLED) > 0; }
    virtual bool is_front_line() const { return false; }
    virtual bool is_back_line() const { return false; }

    // The empty setters from here on store nothing in the base class, and their getters above keep
    // answering 0. A class that has such a value overrides both.
    virtual void set_sp(short) {}
    virtual void set_maxsp(short) {}
    virtual void set_spdiscount(int) {}
    virtual void set_spincrement(int) {}
    virtual void set_dealnum(int) {}
    virtual void set_deploynum(int) {}
    virtual void set_deploycard(int) {}
    virtual void set_cmdskillusenum(int) {}
    virtual void set_cmdskillselected(int) {}
    virtual void add_cmdskilltarget(int) {}
    virtual void del_cmdskilltarget(int) {}
    virtual void clr_cmdskilltarget() {}

    // `delta` is read and written: after healing it holds the part that fitted under max HP, so
    // callers should report the returned value.
    virtual void modify_hp(int& delta);
    // Lowers max HP to 0 at the least and returns the real change in `delta`; current HP stays as
    // it is.
    virtual void modify_maxhp(int& delta);
    // Like the modifiers below it that call `set`, this adds to the stored value without a limit.
    // A timed change is undone by adding the opposite number.
    virtual void modify_multiattack(int d) { set(OD_MULTIATTACK, data(OD_MULTIATTACK) + d); }
    virtual void modify_attack(int d) { set(OD_ATTACK, data(OD_ATTACK) + d); }
    virtual void modify_attackplus(int d) { set(OD_ATTACKPLUS, data(OD_ATTACKPLUS) + d); }
    // Changes the stored defence even while defence is disabled; the result shows once
    // `get_defense` stops answering 0.
    virtual void modify_defense(int d) { set(OD_DEFENSE, data(OD_DEFENSE) + d); }
    virtual void modify_dodge(int d) { set(OD_DODGE, data(OD_DODGE) + d); }
    virtual void modify_heavyattackrate(int d) { set(OD_HEAVYATTACKRATE, data(OD_HEAVYATTACKRATE) + d); }
    virtual void modify_heavyattack(int d) { set(OD_HEAVYATTACK, data(OD_HEAVYATTACK) + d); }
    virtual void modify_sp(short) {}
    virtual void modify_maxsp(short) {}
    virtual void modify_spdiscount(int) {}
    virtual void modify_spincrement(int) {}
    virtual void modify_dealnum(int) {}
    virtual void modify_deploynum(int) {}
    virtual void modify_cmdskillusenum(int) {}
    virtual void modify_damagedlimit(int) {}
    virtual void modify_expratio(int) {}
    virtual void operation_done() {}
    virtual void operation_reset() {}
    virtual void disable_support() {}
    virtual void enable_support() {}
    virtual void disable_cmdskill() {}
    virtual void enable_cmdskill() {}
    virtual void disable_enterskill() {}
    virtual void enable_enterskill() {}
    // A positive round limits the ban to that round, while 0 bans attacks in every round.
    virtual void disable_attack(int round);
    // Takes back one disable and clears the round, so a ban still counted then holds for every
    // round.
    virtual void enable_attack();
    // Counted, so calls must come in pairs with `enable_defense`: two disables and one enable
    // leave 1, and defence is still off.
    virtual void disable_defense() { set(OD_DEFENSEDISABLED, data(OD_DEFENSEDISABLED) + 1); }
    virtual void enable_defense() { set(OD_DEFENSEDISABLED, data(OD_DEFENSEDISABLED) - 1); }
    // Counted in the same way. Grants given or withdrawn meanwhile are still recorded, since the
    // update methods do not look at this counter.
    virtual void disable_immune() { set(OD_IMMUNEDISABLED, data(OD_IMMUNEDISABLED) + 1); }
    virtual void enable_immune() { set(OD_IMMUNEDISABLED, data(OD_IMMUNEDISABLED) - 1); }
    // Takes groups 1 to 11 and ignores other numbers. The groups are flags, so repeated calls do
    // not add up.
    virtual void disable_group_skill(int g);
    virtual void enable_group_skill(int g);
    // The base version charges nothing and leaves `cost` as it was.
    virtual void consume_sp(int& cost) { (void)cost; }
    // `amount` is the positive cost and is written back from the HP change. The payment can kill
    // the object.
    virtual void consume_hp(int& amount);
    virtual int restore_hp() { return 0; }
    // Queues a skill with this object as user; see the battle's skill_enqueue.
    virtual skill_entry_ptr skill_enqueue(int queue_id, int run_group, int skill_id, int group, int count,
                                          int32_t target_id);
    // Queues an activation (0) or deactivation (1) of a buff with this object
    // as owner; see the battle's buff_enqueue.
    virtual void buff_enqueue(int queue_id, int run_group, const buff* b, int action);
    // Records an effect change of this object under a buff record: the kind
    // and up to ten values (more are cut off). Returns the record's tag.
    uint32_t record_effect_activate(uint32_t tag, int effect_kind, const int32_t* values, int count);
    // Forwards to the pointer version, so the same limit on the number of values holds.
    uint32_t record_effect_activate(uint32_t tag, int effect_kind, const std::vector<int32_t>& values);
    uint32_t record_effect_deactivate(uint32_t tag, int effect_kind, const int32_t* values, int count);
    // This query and the deploy methods below refuse by default, so an object that cannot deploy
    // needs no code for it.
    virtual bool test_blink(signed char pos) const {
        (void)pos;
        return false;
    }
    virtual bool test_deploy_card(int32_t card_id, int pos) {
        (void)card_id;
        (void)pos;
        return false;
    }
    virtual bool deploy_card(int32_t card_id, int pos) {
        (void)card_id;
        (void)pos;
        return false;
    }
    virtual bool test_redeploy_card(int32_t card_id, int new_pos, int old_pos) {
        (void)card_id;
        (void)new_pos;
        (void)old_pos;
        return false;
    }
    virtual bool redeploy_card(int32_t card_id, int new_pos, int old_pos) {
        (void)card_id;
        (void)new_pos;
        (void)old_pos;
        return false;
    }
    virtual bool test_cancel_deploy_card(int pos) {
        (void)pos;
        return false;
    }
    virtual bool cancel_deploy_card(int pos) {
        (void)pos;
        return false;
    }
    // Attaches what `add_buff` has queued, and must run before a new buff takes part in events.
    // The base version returns true.
    virtual bool calc();
    virtual void add_buff(const buff_ptr& b);
    // Overloaded with the version that takes a buff pointer. A literal 0 picks this one, so pass
    // `nullptr` or a typed pointer to mean a buff.
    virtual void remove_buff(int32_t user_id) { (void)user_id; }
    // `silent` relies on this to strip buffs; the base version keeps them all.
    virtual void remove_not_circle_buff() {}
    virtual void remove_buff_on_user_move(object* user) { (void)user; }

    // Attributes. An index outside 0-58 is ignored with a log line.
    void set(int index, int32_t value);
    // An index out of range reads as 0 and is not logged.
    int32_t data(int index) const;
    bool is_dirty(int index) const;
    bool any_dirty() const { return m_dirty.any(); }
    // Forgets which attributes changed but keeps their values; the next change marks them anew.
    void dirty_clear() { m_dirty.reset(); }

    // Must not be called while the object is in an `object_set`, which is ordered by this id and
    // would no longer find it.
    void set_id(int v) { set(OD_ID, v); }
    void set_cardcamp(int v) { set(OD_CARDCAMP, v); }
    // Stores the number and does not move the object between the camps' lists. `object_update`
    // takes the object out of the battle's list first for this reason.
    void set_combatcamp(int v) { set(OD_COMBATCAMP, v); }
    void set_oldcombatcamp(int v) { set(OD_OLDCOMBATCAMP, v); }
    void set_race(int v) { set(OD_RACE, v); }
    void set_rarity(int v) { set(OD_RARITY, v); }
    void set_corename(int v) { set(OD_CORENAME, v); }
    void set_leadership(int v) { set(OD_LEADERSHIP, v); }
    // Stores the area alone. To change the place and the battle's lists together use `move_to` or
    // `add_to`.
    void set_area(int v) { set(OD_AREA, v); }
    void set_oldarea(int v) { set(OD_OLDAREA, v); }
    void set_pos(int v) { set(OD_POS, v); }
    void set_oldpos(int v) { set(OD_OLDPOS, v); }
    void set_blinkpos(int v) { set(OD_BLINKPOS, v); }
    void set_attack(int v) { set(OD_ATTACK, v); }
    void set_attackplus(int v) { set(OD_ATTACKPLUS, v); }
    void set_defense(int v) { set(OD_DEFENSE, v); }
    void set_dodge(int v) { set(OD_DODGE, v); }
    void set_hp(int v) { set(OD_HP, v); }
    void set_maxhp(int v) { set(OD_MAXHP, v); }
    void set_attacker(int v) { set(OD_ATTACKER, v); }
    void set_defender(int v) { set(OD_DEFENDER, v); }
    void set_taunt(int v) { set(OD_TAUNT, v); }
    // On or off without counting: one `taunt(false)` ends taunting however often it was turned on.
    void taunt(bool on) { set(OD_TAUNT, on ? 1 : 0); }
    // Writes the counter alone; `silent` also strips and rebuilds the buffs.
    void set_silent(int v) { set(OD_SILENT, v); }
    void set_transformation(int v) { set(OD_TRANSFORMATION, v); }
    void set_heavyattackrate(int v) { set(OD_HEAVYATTACKRATE, v); }
    void set_disable_attack(int v) { set(OD_DISABLE_ATTACK, v); }
    void set_multiattack(int v) { set(OD_MULTIATTACK, v); }
    void set_heavyattack(int v) { set(OD_HEAVYATTACK, v); }
    void set_damagedlimit(int v) { set(OD_DAMAGEDLIMIT, v); }

    int32_t get_id() const { return data(OD_ID); }
    int32_t get_cardcamp() const { return data(OD_CARDCAMP); }
    int32_t get_combatcamp() const { return data(OD_COMBATCAMP); }
    int32_t get_area() const { return data(OD_AREA); }
    int32_t get_pos() const { return data(OD_POS); }
    int32_t get_race() const { return data(OD_RACE); }
    int32_t get_rarity() const { return data(OD_RARITY); }
    int32_t get_corename() const { return data(OD_CORENAME); }
    int32_t get_leadership() const { return data(OD_LEADERSHIP); }
    int32_t get_dodge() const { return data(OD_DODGE); }
    int32_t get_hp() const { return data(OD_HP); }
    int32_t get_maxhp() const { return data(OD_MAXHP); }
    // HP can be below 0 after a heavy hit, so the loss can exceed max HP: 100 and -5 give 105.
    int32_t get_losthp() const { return get_maxhp() - get_hp(); }
    // (maxhp - hp) * 65536 + maxhp: the value the formula name "lostmaxhp" reads.
    int32_t get_lostmaxhp() const;
    // Disabling hides the stored defence and does not erase it, so it returns unchanged, with any
    // modifiers added since.
    int32_t get_defense() const { return is_defense_disabled() ? 0 : data(OD_DEFENSE); }
    int32_t get_handcardnum() const;
    int32_t get_gravecardnum() const;
    int32_t get_enemycardnum() const;
    int32_t get_enemyhandcardnum() const;
    // The name is that of a counting template in the skill manager; a name it does not know gives
    // 0.
    int32_t get_count_card(const std::string& name) const;

    bool is_friend(const object* other) const;
    bool is_enemy(const object* other) const;

    // Placement through the battle.
    void add_to(int camp, int area, int pos);
    // False when there is no battle, otherwise the battle's own answer.
    bool move_to(int area, int pos);
    int get_field_pos() const;
    int get_peerfront() const;
    int get_peerback() const;
    // Gives the neighbouring position whether or not it is taken; `search_free_pos` also checks
    // that it is free.
    int get_relpos(int direction) const;
    int search_free_pos(int direction) const;
    int get_leave_type() const;
    // Not const, unlike the getters around it: asking raises the count.
    int get_deal_nil_damage();

    // Immunity.
    void set_immune_card(int n) { m_immune_card = n; }
    // Replaces the count and so forgets grants still running; `update_immune_cmd` adds or removes
    // one.
    void set_immune_cmd(int n) { m_immune_cmd = n; }
    void update_immune_card(bool on);
    void update_immune_cmd(bool on);
    // Grants are counted per value: class 3 granted twice and withdrawn once is still immune to
    // class 3.
    void update_immune_class(int value, bool on) { update_count(m_immune_class, value, on); }
    void update_immune_group(int value, bool on) { update_count(m_immune_group, value, on); }
    void update_immune_skill(int value, bool on) { update_count(m_immune_skill, value, on); }
    // Asks whether there is immunity of any kind, including the card and cmd counters that the
    // version with arguments leaves out.
    bool test_immune() const;
    bool test_immune(int skill_class, int group, int skill_id) const;
    // A skill used by `user_id` with that template id.
    bool test_immune_skill_use(int32_t user_id, int skill_id) const;

    // Buff lists.
    void sort_buff_to_add();
    // For the end of `silent`: attaches the pending buffs that came from a stub and discards the
    // rest.
    void calc_to_add_stub_buf_immediately();
    // Leaves out terminated buffs whose end is still pending; a later call removes them.
    void remove_the_marked();
    void remove_buff(buff* b);
    // `allow` lets an unused buff that is not a circle return. Circle buffs do not need it.
    bool return_buff_to_stub(const buff_ptr& b, bool allow);
    // The dropped buffs were not attached yet, so neither `on_attach` nor `on_detach` runs for
    // them on this object.
    void clear_buff_to_add() { m_to_add.clear(); }
    // Judges from the buff and `o` alone and reads nothing of this object. `o` must be the buff's
    // user and must already have moved.
    bool check(const buff* b, const object* o) const;
    // Gives out the list itself. `calc` of an object uses it to take buffs from the stub, so hold
    // no iterator over it across a `calc`.
    std::vector<buff_ptr>& attached_buffs() { return m_buffs; }
    const std::vector<buff_ptr>& attached_buffs() const { return m_buffs; }
    // Pushing here directly skips the owner and hostility data that `add_buff` fills in.
    std::vector<buff_ptr>& buffs_to_add() { return m_to_add; }

    void on_event(const skill_event& e);
    // Ends by removing terminated buffs, so the attached list may be shorter after the call.
    void on_event_for_each_buff(const skill_event& e);
    void silent(bool on);

    // The skill whose target search runs with this object as user (set by
    // the searchers and the buffs' target test, null otherwise).
    skill* current_skill() const { return m_current_skill; }
    // `on_search_me` redirects the skill stored here, so one left over from an earlier search
    // would get the wrong target.
    void set_current_skill(skill* s) { m_current_skill = s; }
    // Asked by a search of `searcher` for every candidate: a taunting object
    // draws a single-target enemy skill onto itself.
    void on_search_me(object* searcher);

    combat* battle() const { return m_battle; }
    // The battle is not owned. It is null until set, and until then the placement and queue
    // methods have no effect.
    void set_battle(combat* b) { m_battle = b; }

protected:
    // Static and handed its map, so the class, group and skill grants share one counting rule.
    static void update_count(std::map<int, int>& m, int value, bool on);
    static bool compare_buff(const buff_ptr& a, const buff_ptr& b);

    // Filled by the constructor. `set` is the normal way to write it, because a direct write
    // leaves the dirty bit behind.
    int32_t m_data[OD_COUNT];
    // Bit i belongs to attribute i and means it was changed since the last `dirty_clear`, even if
    // the old value has come back.
    std::bitset<OD_COUNT> m_dirty;
    // Attached buffs, which receive events. Shared pointers let a walk over a copy outlive a
    // removal.
    std::vector<buff_ptr> m_buffs;
    // Waiting buffs, which receive no events until `calc` moves them to the attached list.
    std::vector<buff_ptr> m_to_add;
    combat* m_battle = nullptr;
    skill* m_current_skill = nullptr;
    // Maps a class to its number of running grants. A value without grants has no entry, which the
    // tests depend on.
    std::map<int, int> m_immune_class;
    std::map<int, int> m_immune_group;
    std::map<int, int> m_immune_skill;
    // Running grants against skills used by cards, and below it the same for users 1 and 2. Any
    // value but 0 counts as immune.
    int m_immune_card = 0;
    int m_immune_cmd = 0;
};

// Target sets are ordered by object id, never by address, so every walk over
// a set and every random pick from it is the same from one run to the next.
struct object_id_less {
    // Reads both ids without a test, so a set must not hold null. Two objects with the same id
    // count as one, and the second is not inserted.
    bool operator()(const object* a, const object* b) const { return a->get_id() < b->get_id(); }
};
using object_set = std::set<object*, object_id_less>;

// A snapshot or state change for one object: the values present are applied.
class object_update {
public:
    // Starts with nothing present, so applying a fresh update changes nothing.
    object_update() { clear(); }
    void clear();
    // Records one value; an index outside 0-58 is ignored with a log line.
    void put(int index, int32_t value);
    // An index out of range counts as absent and is not logged.
    bool has(int index) const { return index >= 0 && index < OD_COUNT && m_present.test(index); }
    // Does not change the update itself. Values that are not present leave the object's own as
    // they are.
    void update(combat* battle) const;

    // An entry has meaning only where its bit in `m_present` is set; elsewhere it is 0 and must
    // not be read as a given value.
    int32_t values[OD_COUNT];
    std::bitset<OD_COUNT> m_present;
};

}  // namespace battle
