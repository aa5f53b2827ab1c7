// The battle. At most one runs at a time, reached through
// `combat::instance()`: a `pve` for a local battle against the computer
// (kind 0) or a `pvp` replaying a server-driven battle (every other valid
// kind). The battle owns every object through its id map; each camp keeps
// six areas (pool, hand, field, graveyard, outside, stub), of which field
// and stub are seven position slots that exist from the battle's creation.
//
// Everything here runs on the main thread; nothing is locked.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "combat/combat_record.h"
#include "combat/combat_state.h"
#include "combat/combat_types.h"
#include "net/messages/combat_state.h"
#include "net/msg_cache.h"
#include "net/messages/copy.h"
#include "combat/competitor.h"
#include "combat/object.h"
#include "combat/skill_agent.h"
#include "combat/skill_event.h"
#include "combat/skill_manager.h"

namespace XNetProto {
struct SC_Combat_All_Info;
}

namespace battle {

struct select_template;
class object_card;
class object_cmd;
class object_stub;

using object_list = std::vector<object*>;
using object_op = std::function<void(object*)>;

class combat {
public:
    // The current kind, -1 at load; `term` resets it.
    static int8_t s_type;
    // The battle number the player data keeps from the last server begin or
    // snapshot message; handed to a new `pvp`. Installed by the player data.
    static std::function<int32_t()> s_battle_number;
    // Queues a game event (standard event id, argument texts) on the event
    // bus. Installed by the game core; without it events are dropped.
    static std::function<void(int id, const std::vector<std::string>& args)> s_push_game_event;
    static void queue_game_event(int id, const std::vector<std::string>& args = {});

    static bool valid_combat_type(int kind);
    static bool server_combat_type(int kind);
    // The instance pointer; created first when null and `s_type` is valid.
    static combat*& instance();
    // The running battle, or null; never creates one.
    static combat* current();
    static combat* create();

    explicit combat(int kind);
    virtual ~combat();
    combat(const combat&) = delete;
    combat& operator=(const combat&) = delete;

    // Life cycle.
    virtual bool init();
    virtual void term();
    virtual bool end(int result);
    virtual int get_winner_camp() const;
    virtual void on_end() {}
    virtual bool is_pve() const { return false; }
    virtual bool is_pvp() const { return false; }

    // The state machine. `begin` selects the begin state; the flows decide
    // when each sub-phase step runs.
    virtual bool begin();
    virtual void update(float dt);
    virtual void enter_state();
    virtual void on_state();
    virtual void leave_state();
    void change_state(int id);
    void change_state_ptr(combat_state_base* state);
    void set_state_switch_to(int id);
    void jump_state(int id, int sub_phase);
    bool is_over() const { return m_over; }
    void set_over() { m_over = true; }
    float state_timer() const { return m_state_timer; }
    void set_state_timer(float seconds) { m_state_timer = seconds; }
    float cal_sub_state_timer() const;
    void set_sub_state_timer(float seconds) { m_sub_state_timer = seconds; }
    float sub_state_timer() const { return m_sub_state_timer; }
    combat_state_base* current_state() const { return m_cur_state; }
    combat_state_base* next_state() const { return m_next_state; }

#define BATTLE_DECLARE_BATTLE_HOOKS(s) \
    virtual void enter_state_##s() {}  \
    virtual void on_state_##s() {}     \
    virtual void leave_state_##s() {}
    BATTLE_STATE_NAMES(BATTLE_DECLARE_BATTLE_HOOKS)
#undef BATTLE_DECLARE_BATTLE_HOOKS
    virtual void event_enter_state() {}
    virtual void event_leave_state() {}
    virtual void skill_run() {}
    virtual void skill_update() {}
    virtual void skill_end() {}
    virtual void skill_camp_end(int camp) { (void)camp; }
    // Runs one state hook of every field object, position by position and
    // camp 0 before camp 1, skipping frozen camps; with per-group run the
    // agent resolves after each position, else once after the walk.
    void for_each_group_handler_state(bool (object::*hook)(), bool per_group);

    // The operation countdown; the client side keeps it.
    virtual void schedule_set(float seconds, bool time_out) {
        (void)seconds;
        (void)time_out;
    }
    virtual void schedule_close() {}
    virtual void schedule_update(float dt) { (void)dt; }

    // Command-skill selection and its targets (false for other camps).
    bool test_cmd_skill_select(int camp, int32_t skill_id) const;
    virtual bool set_cmd_skill_selected(int camp, int32_t skill_id);
    virtual bool clear_cmd_skill_Selected(int camp);
    virtual bool add_cmd_skill_target(int camp, int32_t id);
    virtual bool del_cmd_skill_target(int camp, int32_t id);
    virtual bool clr_cmd_skill_target(int camp);
    int32_t get_cmd_skill_selected(int camp) const;
    bool test_deploy_flag(const object* card) const;
    const skill_manager::round_map* get_round_config_template(int id) const;

    // Statistics; `fill_record` appends the camp's tally to a result record.
    const combat_record& statistics(int camp) const { return m_records[camp == 1 ? 1 : 0]; }
    void fill_record(XNetProto::Combat_Record& record, int camp) const;

    // Set-up of the camps before the battle begins.
    virtual void add_init_card(int camp, int area, int pos, int32_t card_id);
    virtual void add_init_skill(int camp, int32_t skill_id, int32_t level);
    virtual void set_ai_skill(const std::vector<int32_t>&) {}
    virtual void set_ai_skill_fix(const std::vector<int32_t>&) {}
    virtual void set_ai_deploy(const std::vector<int32_t>&) {}
    virtual void set_ai_deployfix(const std::vector<int32_t>&) {}
    virtual void set_ai_delay(bool) {}
    virtual bool is_ai_delay() const { return false; }
    virtual int get_object_buff_size(int32_t id) const {
        (void)id;
        return 0;
    }
    virtual int32_t get_object_buff_id(int32_t id, int index) const {
        (void)id;
        (void)index;
        return 0;
    }

    virtual void host_camp(int camp) { (void)camp; }
    virtual int host_camp() const { return -1; }
    virtual int enemy_camp() const { return -1; }
    virtual object* host_cmd() const { return nullptr; }
    virtual object* enemy_cmd() const { return nullptr; }

    virtual void push_event(const skill_event& e) { (void)e; }
    virtual int handle_event(const skill_event& e) {
        (void)e;
        return 0;
    }
    // Handles the events pending after a skill batch (the local flow).
    virtual void handle_event() {}
    virtual int on_event(const skill_event& e) {
        (void)e;
        return 0;
    }
    virtual int on_event_kill(const skill_event& e) {
        (void)e;
        return 0;
    }
    // The local flow's field walk to the graveyard and its queue run.
    virtual void move_to_grave() {}
    virtual void skill_run_group() {}
    virtual void on_use_cmd_skill(int camp, int32_t skill_id);
    virtual void on_kill_ememy_hero_card(int camp, int32_t card_id);
    virtual bool test_offline(int camp) const {
        (void)camp;
        return false;
    }
    virtual void on_surrender(int camp) { (void)camp; }
    virtual bool fill_combat(int camp, int64_t player_id) {
        (void)camp;
        (void)player_id;
        return true;
    }
    virtual int disconnect(int64_t player_id) {
        (void)player_id;
        return 0;
    }
    virtual int reconnect(int64_t player_id) {
        (void)player_id;
        return 0;
    }
    // Fills a snapshot of the running battle for a player; the client's
    // battles have nothing to add, so no kind overrides it.
    virtual int cs_combat_info(int64_t player_id, XNetProto::SC_Combat_All_Info& snapshot) {
        (void)player_id;
        (void)snapshot;
        return 0;
    }

    // The player's operations; the flows implement them.
    virtual void operation_done(int camp) { (void)camp; }
    virtual bool blink_card(int camp, int32_t card_id, int pos) {
        (void)camp;
        (void)card_id;
        (void)pos;
        return false;
    }
    virtual bool deploy_card(int camp, int32_t card_id, int pos) {
        (void)camp;
        (void)card_id;
        (void)pos;
        return false;
    }
    virtual bool cancel_deploy_card(int camp, int pos) {
        (void)camp;
        (void)pos;
        return false;
    }
    virtual bool redeploy_card(int camp, int32_t card_id, int pos) {
        (void)camp;
        (void)card_id;
        (void)pos;
        return false;
    }
    virtual void computer_deploy_card() {}
    virtual void computer_use_cmd_skill() {}

    // Checks of a player's operation as a battle server makes them; result
    // codes: 0 accepted, 1 failed, 3 wrong state or no such object, 29 other
    // round, 30 other state, 31 other sub-phase, 32 operation already done,
    // 33 not a player of this battle. The client itself never calls them.
    int cs_select_skill(int64_t player, int32_t round, int32_t skill_id);
    int cs_cancel_skill(int64_t player, int32_t round);
    int cs_add_skill_target(int64_t player, int32_t round, int32_t ignored, int32_t target_id);
    int cs_clear_skill_target(int64_t player, int32_t round, int32_t ignored);
    int cs_deploy_card(int64_t player, int32_t round, int state, int32_t card_id, int pos);
    int cs_cancel_deploy_card(int64_t player, int32_t round, int state, int pos);
    int cs_redeploy_card(int64_t player, int32_t round, int state, int32_t card_id, int old_pos, int new_pos);
    int cs_blink_card(int64_t player, int32_t round, int state, int32_t card_id, int pos);
    int cs_skill_end(int64_t player, int32_t round, int state, int phase);
    int cs_operation_done(int64_t player, int32_t round, int state);
    int cs_surrender(int64_t player);

    // Placement.
    virtual void add(object* o, int camp, int area, int pos);
    virtual void remove(object* o);
    virtual void remove(int32_t id);
    virtual bool move(object* o, int area, int pos);
    virtual bool move(int32_t id, int area, int pos);
    virtual bool move_sync(object* o, int area, int pos) { return move(o, area, pos); }
    virtual void swap(object* a, object* b);
    virtual void on_swap(object* a, object* b);
    virtual bool skill_calc();
    void buff_enqueue(int queue_id, int run_group, const buff* b, const object* owner, int action);
    virtual void remove_once_stub_buff();

    // Competitors.
    competitor& get_competitor(int camp) { return m_competitors[camp == 1 ? 1 : 0]; }
    const competitor& get_competitor(int camp) const { return m_competitors[camp == 1 ? 1 : 0]; }
    int get_camp(int64_t player_id) const;
    void init_command_hp_and_sp(int camp, int hp, int sp);
    void init_combat_skins(int camp, int skin1, int skin2);
    void clear_competitor();

    // Objects. The id map owns them; a new object under an id already in use
    // replaces the earlier one, which first leaves its area.
    object_card* new_object_card(int32_t card_id, int camp, int32_t id);
    object_cmd* new_object_cmd(const std::vector<int32_t>& skills, const std::vector<int32_t>& levels, int count,
                               int camp);
    object_stub* new_object_stub(int camp, int32_t id);
    int32_t gen_object_id(int camp, int type);
    void set_gen_object_id(int32_t a, int32_t b);
    bool create_all_objects();
    object* find_object(int32_t id) const;
    void delete_object(object* o);
    void delete_all_objects();
    object* cmd(int camp) const;
    const std::map<int32_t, std::unique_ptr<object>>& objects() const { return m_objects; }
    void test_end();
    // Damage the camp dealt to the enemy commander, taken when the battle ended.
    int end_damage(int camp) const { return valid_camp(camp) ? m_records[camp].damage : 0; }

    // Battle values the rules read.
    int kind() const { return m_kind; }
    void set_kind(int kind) { m_kind = static_cast<int8_t>(kind); }
    int32_t battle_number() const { return m_battle_number; }
    int result() const { return m_result; }
    int32_t round() const { return m_round; }
    void set_round(int32_t r) { m_round = r; }
    // The current state's id (0 without one) and sub-phase.
    int current_state_id() const { return m_cur_state ? m_cur_state->id() : 0; }
    int sub_phase() const { return m_sub_phase; }
    // Makes a state current without running any of its steps.
    void set_current_state(int state_id, int sub_phase) {
        m_cur_state = combat_state_base::get(state_id);
        m_sub_phase = static_cast<int8_t>(sub_phase);
    }
    int32_t current_queueid() const { return m_round * 65536 + current_state_id() * 256 + m_sub_phase; }
    skill_agent* agent() const { return m_agent.get(); }
    const std::vector<int32_t>& ai_deploy() const { return m_ai_deploy; }
    const std::vector<int32_t>& ai_deployfix() const { return m_ai_deployfix; }
    const std::vector<int32_t>& ai_skill() const { return m_ai_skill; }
    const std::vector<int32_t>& ai_skill_fix() const { return m_ai_skill_fix; }
    uint8_t ai_deploy_index() const { return m_ai_deploy_index; }

    // Round tables, freezes and surrender marks.
    void init_round_config(int camp, int config_id);
    int get_deal_num(int camp, int32_t round) const;
    int get_deploy_num(int camp, int32_t round) const;
    int get_sp_recover_num(int camp, int32_t round) const;
    int32_t get_round_card_leadership_limit(int camp, int32_t round) const;
    // Stores one round's value; the deal, deploy and sp tables keep 8 bits.
    void set_round_deal_num(int camp, int32_t round, int value);
    void set_round_deploy_num(int camp, int32_t round, int value);
    void set_round_sp_recover_num(int camp, int32_t round, int value);
    void set_round_card_leadship_limit(int camp, int32_t round, int32_t value);
    // Empty one table of the camp and refill it from a configuration's rows.
    void init_round_deal_map(int camp, const skill_manager::round_map& rows);
    void init_round_deploy_map(int camp, const skill_manager::round_map& rows);
    void init_round_sp_recover_map(int camp, const skill_manager::round_map& rows);
    void init_round_deploy_leadership_limit(int camp, const skill_manager::round_map& rows);
    // Camp -> round -> mask of frozen state ids.
    using freeze_map = std::map<int, std::map<int32_t, int32_t>>;
    const freeze_map& freezed_data() const { return m_freeze; }
    // The server-driven flow replaces the whole freeze data; the base keeps it.
    virtual void set_freezed_data(const freeze_map& data) { (void)data; }
    void freeze(int camp, int32_t round, int32_t mask);
    bool test_freezed(int camp, int32_t round, int state) const;
    void clear_freezed_data(int camp, int32_t round, int state);
    void set_surrender_round_state(int camp, int32_t round, int state);
    bool test_auto_surrender(int camp) const;
    bool test_computer(int camp) const;

    // Areas.
    object_list& obj_area(int camp, int area) { return m_areas[camp == 1 ? 1 : 0][area]; }
    const object_list& obj_area(int camp, int area) const { return m_areas[camp == 1 ? 1 : 0][area]; }
    object_list& obj_pool(int camp) { return obj_area(camp, COMBAT_AREA_POOL); }
    object_list& obj_hand(int camp) { return obj_area(camp, COMBAT_AREA_HAND); }
    object_list& obj_field(int camp) { return obj_area(camp, COMBAT_AREA_FIELD); }
    object_list& obj_graveyard(int camp) { return obj_area(camp, COMBAT_AREA_GRAVEYARD); }
    object_list& obj_outside(int camp) { return obj_area(camp, COMBAT_AREA_OUTSIDE); }
    object_list& obj_stub(int camp) { return obj_area(camp, COMBAT_AREA_STUB); }
    object* stub_object(int camp, int pos) const;
    object* field_object(int camp, int pos) const;
    int get_area_card_num(int camp, int area) const;
    int32_t get_card_object_id(int camp, int area, int index) const;
    bool hand_full(int camp) const;
    int get_deployed_pos(int32_t card_id) const;

    // Position tests.
    bool test_pos_free(int camp, int pos) const;
    bool test_oper_pos_free(int camp, int pos) const;
    bool test_pos_free(int camp, int pos, int direction) const;
    bool test_oper_pos_free(int camp, int pos, int direction) const;
    int get_topmost_free(int camp) const;
    int get_bottommost_free(int camp) const;

    // Position buffs and recalculation.
    void add_stub_buff(object* o);
    void remove_stub_buff(object* o);
    void on_transfomation(object* o);
    void add_skillcal_object(object* o);
    bool has_skillcal_object(const object* o) const;
    void clear_skillcal_objects() { m_skillcal.clear(); }
    void dirty_reset();

    // Walks; each visits objects in a fixed order.
    void for_each_pool_obj(const object_op& op);
    void for_each_hand_obj(const object_op& op);
    void for_each_stub_obj(const object_op& op);
    void for_each_skillcal_obj(const object_op& op);
    void for_each_field_obj(const object_op& op, bool freeze_check);

    // Card selection by a select row.
    object* select_card(int camp, const select_template* row);
    object* select_pool_card(int camp, const select_template* row);
    object* select_hand_card(int camp, const select_template* row);
    object* select_grave_card(int camp, const select_template* row);
    object* select_outside_card(int camp, const select_template* row);
    object* select_card(const object_list& list, const select_template* row, bool random);

    // Forwarders to the skill agent.
    skill_entry_ptr skill_enqueue(int queue_id, int run_group, int skill_id, int group, int count, int32_t user_id,
                                  int32_t target_id);
    int back_queue_id() const;
    int current_run_group_id() const;
    int run_event(const skill_event& e) { return handle_event(e); }

protected:
    // Puts an object under its id, replacing (and deleting) an earlier one.
    void register_object(object* o);
    int round_lookup(const std::map<int32_t, int32_t>& table, int32_t round) const;
    void on_combat_end();

    std::vector<object*> m_skillcal;
    int8_t m_kind;
    int32_t m_battle_number = 0;
    std::array<int32_t, 2> m_gen_ids{{0, 0}};
    int8_t m_result = COMBAT_RESULT_UNDECIDED;
    int32_t m_round = 0;
    bool m_over = false;
    float m_state_timer = 0.0f;
    float m_sub_state_timer = 0.0f;
    combat_state_base* m_cur_state = nullptr;
    combat_state_base* m_next_state = nullptr;
    int8_t m_sub_phase = 0;
    freeze_map m_freeze;
    std::array<competitor, 2> m_competitors;
    std::map<int32_t, std::unique_ptr<object>> m_objects;
    std::array<std::array<object_list, COMBAT_AREA_NUM>, 2> m_areas;
    std::vector<skill_event> m_events;
    std::unique_ptr<skill_agent> m_agent;
    std::vector<int32_t> m_ai_skill, m_ai_skill_fix, m_ai_deploy, m_ai_deployfix;
    bool m_ai_delay = false;
    uint8_t m_ai_deploy_index = 0;
    std::array<int32_t, 2> m_surrender{{0, 0}};
    // Per camp: deal, deploy, sp recovery (8-bit values) and leadership limit.
    std::array<std::array<std::map<int32_t, int32_t>, 4>, 2> m_round_tables;
    std::array<combat_record, 2> m_records;
};

// The client side of a battle: the host camp the local player controls.
class combat_client : public combat {
public:
    using combat::combat;
    void term() override;
    void add_init_card(int camp, int area, int pos, int32_t card_id) override;
    void add_init_skill(int camp, int32_t skill_id, int32_t level) override;
    void host_camp(int camp) override { m_host_camp = static_cast<int8_t>(camp); }
    int host_camp() const override { return m_host_camp; }
    int enemy_camp() const override { return m_host_camp == 0 ? 1 : 0; }
    object* host_cmd() const override { return cmd(host_camp()); }
    object* enemy_cmd() const override { return cmd(enemy_camp()); }

    // Each step also makes the moment's records available (`skill_run`) and
    // tells the presentation the state id and sub-phase.
    void enter_state() override;
    void on_state() override;
    void leave_state() override;

    void schedule_set(float seconds, bool time_out) override;
    void schedule_close() override;
    void schedule_update(float dt) override;
    float schedule_limit() const { return m_schedule_limit; }

protected:
    void send_stage_changed();

    int8_t m_host_camp = -1;
    float m_schedule_limit = 0.0f;
    float m_schedule_elapsed = 0.0f;
    bool m_schedule_skip = false;
    bool m_schedule_timeout = false;
};

// The local player's values a battle reads: for the competitor of the
// host camp and for the session header of every request.
struct player_values {
    int64_t id = 0;
    uint32_t session_key = 0;
    std::string name;
    int32_t level = 0;
    int32_t value3 = 0;  // the player attribute at index 3
};

// A battle simulated locally against the computer.
class pve : public combat_client {
public:
    pve() : combat_client(COMBAT_PVE) {}
    bool init() override;
    bool begin() override;
    void update(float dt) override;
    bool is_pve() const override { return true; }
    bool move(object* o, int area, int pos) override;
    using combat::move;
    void swap(object* a, object* b) override;
    void set_ai_skill(const std::vector<int32_t>& v) override { m_ai_skill = v; }
    void set_ai_skill_fix(const std::vector<int32_t>& v) override { m_ai_skill_fix = v; }
    void set_ai_deploy(const std::vector<int32_t>& v) override { m_ai_deploy = v; }
    void set_ai_deployfix(const std::vector<int32_t>& v) override { m_ai_deployfix = v; }
    void set_ai_delay(bool on) override { m_ai_delay = on; }
    bool is_ai_delay() const override { return m_ai_delay; }
    int get_object_buff_size(int32_t id) const override;
    int32_t get_object_buff_id(int32_t id, int index) const override;

    // Record and wait: the presentation's `SkillEnd` lets the next step run.
    void skill_run() override;
    void skill_end() override;
    void skill_update() override;
    void skill_run_group() override;
    void move_to_grave() override;

#define BATTLE_PVE_HOOKS(s)          \
    void enter_state_##s() override; \
    void on_state_##s() override;    \
    void leave_state_##s() override;
    BATTLE_STATE_NAMES(BATTLE_PVE_HOOKS)
#undef BATTLE_PVE_HOOKS

    void push_event(const skill_event& e) override { m_events.push_back(e); }
    void handle_event() override;
    int handle_event(const skill_event& e) override;
    int on_event(const skill_event& e) override;
    int on_event_kill(const skill_event& e) override;
    void event_enter_state() override;
    void event_leave_state() override;

    void operation_done(int camp) override;
    bool deploy_card(int camp, int32_t card_id, int pos) override;
    bool cancel_deploy_card(int camp, int pos) override;
    bool redeploy_card(int camp, int32_t card_id, int pos) override;
    bool blink_card(int camp, int32_t card_id, int pos) override;
    // The computer's moves for a camp (the enemy camp 1 unless told).
    void computer_deploy_card() override { computer_deploy_card(1); }
    void computer_deploy_card(int camp);
    void computer_use_cmd_skill() override { computer_use_cmd_skill(1); }
    void computer_use_cmd_skill(int camp);
    // Deploys one card where the deploy searcher puts it; false when it
    // found nothing or the commander refused the position.
    bool search_and_deploy(object* card, int32_t hint);

protected:
    void init_competitor();
};

// The client side of a battle the game server runs.
class pvp : public combat_client {
public:
    using record_map = std::map<int32_t, record_queue>;
    struct move_entry {
        int camp;  // the camp the object had when the move was recorded
        int area;
        int pos;
    };

    explicit pvp(int32_t battle_number) : combat_client(COMBAT_PVP) { m_battle_number = battle_number; }
    bool is_pvp() const override { return true; }
    bool begin() override;
    void update(float dt) override;
    bool end(int result) override;
    void skill_run() override;
    void skill_end() override;
    void skill_update() override;
    void enter_state_roundskillselect() override;

    void run_state_event();
    void parse_state(const XNetProto::StateChangeItem& item);
    bool move_sync(object* o, int area, int pos) override;
    void exec_move_objects();
    void clear_move_objects() { m_moves.clear(); }
    void set_record_map(const record_map& map) { m_record_map = map; }
    const record_map& get_record_map() const { return m_record_map; }
    void set_freezed_data(const freeze_map& data) override { m_freeze = data; }
    void set_begin_status(bool on) { m_begin_status = on; }
    bool begin_status() const { return m_begin_status; }
    void set_battle_number(int32_t n) { m_battle_number = n; }
    void add_state_list(const XNetProto::StateChangeItem& item) { m_pending.push_back(item); }
    const XNetProto::StateChangeItem* get_front_state() const {
        return m_pending.empty() ? nullptr : &m_pending.front();
    }
    void pop_front_state() {
        if (!m_pending.empty()) m_pending.erase(m_pending.begin());
    }
    std::size_t pending_count() const { return m_pending.size(); }

    void operation_done(int camp) override;
    bool deploy_card(int camp, int32_t card_id, int pos) override;
    bool cancel_deploy_card(int camp, int pos) override;
    bool redeploy_card(int camp, int32_t card_id, int pos) override;
    bool blink_card(int camp, int32_t card_id, int pos) override;
    bool set_cmd_skill_selected(int camp, int32_t skill_id) override;
    bool clear_cmd_skill_Selected(int camp) override;
    bool add_cmd_skill_target(int camp, int32_t id) override;
    bool clr_cmd_skill_target(int camp) override;

    // The requests.
    void send_skill_end();
    void send_blink_card(int32_t card_id, int pos);
    void send_deploy_card(int32_t card_id, int pos);
    void send_redeploy_card(int32_t card_id, int new_pos, int old_pos);
    void send_cancel_deploy_card(int pos);
    void send_select_skill(int32_t skill_id);
    void send_clr_select_skill();
    void send_add_target(int32_t target_id);
    void send_clr_target();
    void send_operation_done();
    // Asks the server for the whole battle state (the snapshot rebuilds it).
    void request_resync();

private:
    bool m_begin_status = false;
    record_map m_record_map;
    std::vector<XNetProto::StateChangeItem> m_pending;
    std::map<object*, move_entry> m_moves;
};

// The local player's values, installed by the player data; without a
// source every value is empty.
std::function<player_values()>& player_values_source();
player_values current_player_values();

// Where the server-driven flow hands each request: an autoreleased cache
// and the show-waiting flag, as the network manager's SendMessage takes
// them. Unset, requests go to the shared network manager; tests install a
// recorder.
using request_sender = std::function<int(CMsgCache* cache, bool show)>;
request_sender& combat_request_sender();

}  // namespace battle
