// The skill agent of one battle.
//
// Queue side: pending skill uses and buff activations, by queue id (the
// moment, see combat::current_queueid), run group (0 the commander, 1-6 the
// field positions) and batch. Every user has at most one entry per main
// batch, so a user's successive entries fall into successive batches; a
// count above 1 adds repeat entries, which run after the group's main
// batches. Entries of a batch stay in order by a stable insertion: a skill
// entry goes after every entry it does not order before.
//
// Record side: the tree of everything that resolved (skills, buff hits,
// effect changes, deaths) by record queue, run group and batch, which the
// presentation reads after each run and then clears. Every skill and buff
// record is registered under a tag (1, 2, 3, ... never 0).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "combat/buff.h"
#include "combat/skill_event.h"

namespace battle {

class combat;
class object;

constexpr int SKILL_RUN_GROUP_NUM = 7;
constexpr int SKILL_RUN_GROUP_INDEX_MAX = 6;

struct q_entry {
    virtual ~q_entry() = default;
    virtual int q_type() const = 0;
};

struct skill_q_entry : q_entry {
    int q_type() const override { return 0; }
    // One parameter of buff row 0-2, index 0-4; false outside the table.
    bool set_friend_param(int row, int index, int32_t value);
    bool set_enemy_param(int row, int index, int32_t value);

    int32_t skill_id = 0;
    int32_t user_id = 0;
    int32_t target_id = 0;
    int32_t flags = 0;
    int32_t order = 0;
    int32_t group = 0;
    int32_t queue_id = 0;  // the queue it was placed in
    int32_t run_group = -1;
    bool queued = false;  // false for the placeholder of a refused enqueue
    std::array<std::array<effect_param_pair, 5>, 3> friend_params{};
    std::array<std::array<effect_param_pair, 5>, 3> enemy_params{};
};

struct buff_q_entry : q_entry {
    int q_type() const override { return 1; }
    uint32_t serial = 0;
    int32_t owner_id = 0;
    int action = 0;  // 0 activate, 1 deactivate
};

using skill_entry_ptr = std::shared_ptr<skill_q_entry>;
using q_entry_ptr = std::shared_ptr<q_entry>;

struct q_batch {
    std::vector<q_entry_ptr> entries;
};

struct q_group {
    std::vector<q_batch> main;
    std::vector<q_batch> repeat;
    std::map<int32_t, int> user_counts;
};

struct q_exec {
    int32_t id = 0;
    std::array<q_group, SKILL_RUN_GROUP_NUM> groups;
};

// ---- records ----

enum RECORD_TYPE : int { RECORD_SKILL = 0, RECORD_BUFF = 1, RECORD_EFFECT = 2, RECORD_VICTIM = 3 };
enum RECORD_ACTION : int { ACTION_ACTIVATE = 0, ACTION_DEACTIVATE = 1 };

struct record_entry {
    virtual ~record_entry() = default;
    virtual int record_type() const = 0;
    // Takes a child record; false when this kind of record does not keep it.
    virtual bool add(const std::shared_ptr<record_entry>& child) {
        (void)child;
        return false;
    }
};
using record_ptr = std::shared_ptr<record_entry>;

struct record_effect : record_entry {
    int record_type() const override { return RECORD_EFFECT; }
    int32_t effect_kind = 0;
    std::array<int32_t, 10> values{};
    int32_t object_id = 0;
    int action = ACTION_ACTIVATE;
};

struct record_buff : record_entry {
    int record_type() const override { return RECORD_BUFF; }
    // Effect records only; slot by action (the server-driven flow fills all four).
    bool add(const record_ptr& child) override;
    uint32_t tag = 0;
    int32_t buff_id = 0;
    int32_t user_id = 0;
    int32_t user_pos = -1;
    int32_t target_id = 0;
    int32_t hit_result = 0;
    bool attached = false;
    bool detached = false;
    bool activated = false;
    bool deactivated = false;
    std::array<std::shared_ptr<record_effect>, 4> effects;
};

struct record_skill : record_entry {
    int record_type() const override { return RECORD_SKILL; }
    // Buff records only, appended.
    bool add(const record_ptr& child) override;
    uint32_t tag = 0;
    int32_t skill_id = 0;
    int32_t user_id = 0;
    int32_t user_pos = -1;
    int32_t fill = 0;
    uint16_t sp = 0;
    uint16_t hp = 0;
    int32_t main_target_id = 0;
    skill_run_id run_id;
    bool friend_only = false;
    std::vector<std::shared_ptr<record_buff>> buffs;
};

struct record_victim : record_entry {
    int record_type() const override { return RECORD_VICTIM; }
    int32_t object_id = 0;
    int32_t camp = -1;
    int32_t pos = -1;
};

struct record_batch {
    std::vector<record_ptr> entries;
};

struct record_group {
    std::vector<record_batch> batches;
    std::vector<int32_t> victims;
};

struct record_queue {
    int32_t id = 0;
    std::array<record_group, SKILL_RUN_GROUP_NUM> groups;
};

// Stands in for the skill run of a queued entry: (battle, entry, run id) ->
// result. Only tests install one, through `skill_entry_runner_scope`;
// without one every skill entry runs as a skill use.
using skill_entry_runner = std::function<bool(combat&, const skill_q_entry&, const skill_run_id&)>;

class skill_agent {
public:
    enum STATUS : uint8_t { STATUS_IDLE = 0, STATUS_RUNNING = 1, STATUS_FINISHED = 2 };

    explicit skill_agent(combat* battle) : m_battle(battle) {}

    // Installs a stand-in and returns the previous one.
    static skill_entry_runner set_skill_entry_runner(skill_entry_runner runner);

    // ---- queues ----
    skill_entry_ptr skill_enqueue(int queue_id, int run_group, int skill_id, int group, int count, int32_t user_id,
                                  int32_t target_id, int32_t order);
    // Queues an activation (0) or deactivation (1) of the owner's buff; false
    // when nothing was queued (a run group outside -1 to 6, no buff).
    bool buff_enqueue(int queue_id, int run_group, const buff* b, const object* owner, int action);
    q_exec& get_queue(int queue_id);
    const std::map<int32_t, q_exec>& queues() const { return m_queues; }
    skill_run_id get_skill_run_id() const;
    bool run_test() const;
    void run_queue(combat& battle, q_exec& queue);
    void run_group(combat& battle, q_group& group);
    void run_batch(combat& battle, q_batch& batch);
    bool run_entry(combat& battle, const q_entry& entry, const skill_run_id& run_id);
    void erase_queue_head();
    void clear_queue();
    int current_run_group() const { return m_run_group; }
    void set_current_run_group(int g) { m_run_group = g; }
    uint8_t status() const { return m_status; }
    void set_status(uint8_t s) { m_status = s; }
    uint32_t gen_tag();
    // Where the tag counter stands (a restored battle carries it on).
    void set_tag_counter(uint32_t value) { m_tag = value; }

    // ---- recording (each returns the tag it made or changed) ----
    uint32_t record_skill_use(int32_t skill_id, int32_t user_id, int32_t user_pos, int32_t main_target_id, int32_t fill,
                              uint16_t sp, uint16_t hp, const skill_run_id& run_id, bool friend_only);
    uint32_t record_buff_hit(uint32_t skill_tag, int32_t buff_id, int32_t user_id, int32_t target_id,
                             int32_t hit_result);
    uint32_t record_buff_attach(uint32_t tag, int32_t buff_id, int32_t user_id, int32_t target_id);
    uint32_t record_buff_detach(uint32_t tag, int32_t buff_id, int32_t user_id, int32_t target_id);
    uint32_t record_buff_activate(uint32_t tag, int32_t buff_id, int32_t user_id, int32_t user_pos, int32_t target_id);
    uint32_t record_buff_deactivate(uint32_t tag, int32_t buff_id, int32_t user_id, int32_t target_id);
    uint32_t record_buff_issume(uint32_t tag, int32_t user_id, int32_t target_id);
    uint32_t record_buff_target(uint32_t tag, int32_t target_id);
    uint32_t record_effect_activate(uint32_t tag, const record_effect& effect);
    uint32_t record_effect_deactivate(uint32_t tag, const record_effect& effect);
    void record_dead(int32_t object_id, int32_t camp, int32_t pos);
    void record_add_queue(int32_t queue_id);
    void record_add_batch();
    record_batch& record_batch_back();

    // ---- reading ----
    int record_get_queue_id_list(std::vector<int32_t>& ids) const;
    int record_get_batch_num(int32_t queue_id, int group) const;
    int record_get_batch_entry_num(int32_t queue_id, int group, int batch) const;
    record_ptr record_get_entry(int32_t queue_id, int group, int batch, int index) const;
    int record_get_kill_list(int32_t queue_id, int group, int32_t ids[10]) const;
    void record_clear();
    // The server-driven flow hands the server's records over whole.
    void set_record_queues(const std::map<int32_t, record_queue>& queues) { m_record_queues = queues; }
    const std::map<int32_t, record_queue>& record_queues() const { return m_record_queues; }
    // The largest recorded queue id; 0 when nothing is recorded.
    int32_t back_record_queue_id() const;
    record_ptr find_record(uint32_t tag) const;

    void clear_all();

private:
    record_group& current_record_group();
    const record_group* find_record_group(int32_t queue_id, int group) const;
    std::shared_ptr<record_buff> registered_buff(uint32_t tag) const;
    std::shared_ptr<record_buff> new_buff_record(int32_t buff_id, int32_t user_id, int32_t target_id);
    void add_to_batch(record_batch& batch, const record_ptr& entry);

    combat* m_battle;
    std::map<int32_t, q_exec> m_queues;
    int m_run_group = 0;
    uint8_t m_status = STATUS_IDLE;
    std::map<int32_t, record_queue> m_record_queues;
    int32_t m_current_record_queue = 0;
    std::map<uint32_t, record_ptr> m_registry;
    uint32_t m_tag = 0;
};

// Installs a skill-entry stand-in for the life of the scope; the previous
// one (normally none) comes back afterwards.
class skill_entry_runner_scope {
public:
    explicit skill_entry_runner_scope(skill_entry_runner r)
        : m_previous(skill_agent::set_skill_entry_runner(std::move(r))) {}
    ~skill_entry_runner_scope() { skill_agent::set_skill_entry_runner(std::move(m_previous)); }
    skill_entry_runner_scope(const skill_entry_runner_scope&) = delete;
    skill_entry_runner_scope& operator=(const skill_entry_runner_scope&) = delete;

private:
    skill_entry_runner m_previous;
};

}  // namespace battle
