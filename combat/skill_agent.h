// The skill agent of one battle: the queues of pending skill uses, by queue
// id (the moment), run group (0 commander, 1-6 field positions) and batch.
// Every user has at most one entry per main batch, so a user's successive
// entries fall into successive batches; a count above 1 adds repeat entries.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace battle {

class combat;

constexpr int SKILL_RUN_GROUP_NUM = 7;
constexpr int SKILL_RUN_GROUP_INDEX_MAX = 6;

struct effect_param_pair {
    bool set = false;
    int32_t value = 0;
};

struct q_entry {
    virtual ~q_entry() = default;
    virtual int q_type() const = 0;
};

struct skill_q_entry : q_entry {
    int q_type() const override { return 0; }
    // One friend parameter of a buff row (0-2) and index (0-4); false beyond.
    bool set_friend_param(int row, int index, int32_t value);
    bool set_enemy_param(int row, int index, int32_t value);

    int32_t skill_id = 0;
    int32_t user_id = 0;
    int32_t target_id = 0;
    int32_t flags = 0;
    int32_t order = 0;
    int32_t group = 0;
    int32_t queue_id = 0;   // the queue it was placed in
    int32_t run_group = -1;
    bool queued = false;    // false for the placeholder of a refused enqueue
    std::array<std::array<effect_param_pair, 5>, 3> friend_params{};
    std::array<std::array<effect_param_pair, 5>, 3> enemy_params{};
};

using skill_entry_ptr = std::shared_ptr<skill_q_entry>;

struct q_batch {
    std::vector<std::shared_ptr<q_entry>> entries;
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

class skill_agent {
public:
    explicit skill_agent(combat* battle) : m_battle(battle) {}

    // Returns the last entry made; a skill id of 0 or less queues nothing and
    // returns a fresh unqueued entry for skill 0, group 101.
    skill_entry_ptr skill_enqueue(int queue_id, int run_group, int skill_id, int group, int count,
                                  int32_t user_id, int32_t target_id, int32_t order);
    // The queue of that id, created when missing; -1: the lowest queue, or the
    // battle's current queue id when there is none.
    q_exec& get_queue(int queue_id);

    const std::map<int32_t, q_exec>& queues() const { return m_queues; }
    void clear_queue();
    int current_run_group() const { return m_run_group; }
    void set_current_run_group(int g) { m_run_group = g; }
    // The largest recorded queue id; 0 when nothing was recorded.
    int back_record_queue_id() const { return m_last_record_queue; }
    void record_add_queue(int queue_id);
    // (first queue id, current run group) packed as queue id * 8 + group.
    int32_t get_skill_run_id() const;
    void clear_all();

private:
    combat* m_battle;
    std::map<int32_t, q_exec> m_queues;
    int m_run_group = 0;
    int m_last_record_queue = 0;
    std::map<int32_t, int> m_record_queues;
};

}  // namespace battle
