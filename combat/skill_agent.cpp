#include "combat/skill_agent.h"

#include "combat/combat.h"

namespace battle {

bool skill_q_entry::set_friend_param(int row, int index, int32_t value) {
    if (row < 0 || row >= 3 || index < 0 || index >= 5) return false;
    friend_params[row][index] = {true, value};
    return true;
}

bool skill_q_entry::set_enemy_param(int row, int index, int32_t value) {
    if (row < 0 || row >= 3 || index < 0 || index >= 5) return false;
    enemy_params[row][index] = {true, value};
    return true;
}

q_exec& skill_agent::get_queue(int queue_id) {
    if (queue_id == -1) {
        if (!m_queues.empty()) return m_queues.begin()->second;
        queue_id = m_battle ? m_battle->current_queueid() : 0;
    }
    q_exec& q = m_queues[queue_id];
    q.id = queue_id;
    return q;
}

skill_entry_ptr skill_agent::skill_enqueue(int queue_id, int run_group, int skill_id, int group,
                                           int count, int32_t user_id, int32_t target_id,
                                           int32_t order) {
    auto make = [&]() {
        auto e = std::make_shared<skill_q_entry>();
        e->skill_id = skill_id;
        e->user_id = user_id;
        e->target_id = target_id;
        e->order = order;
        e->group = group;
        return e;
    };
    if (skill_id <= 0) {
        auto e = std::make_shared<skill_q_entry>();
        e->group = 101;
        return e;
    }
    q_exec& q = get_queue(queue_id);
    if (run_group == -1) run_group = m_run_group;
    if (run_group < 0 || run_group > SKILL_RUN_GROUP_INDEX_MAX) run_group = 0;
    q_group& g = q.groups[run_group];
    int c = g.user_counts[user_id];
    int n = static_cast<int>(g.main.size());
    if (n < c) {
        for (auto& uc : g.user_counts) uc.second = 0;
    }
    auto entry = make();
    entry->queue_id = q.id;
    entry->run_group = run_group;
    entry->queued = true;
    if (c < n) {
        g.main[c].entries.push_back(entry);
    } else {
        g.main.emplace_back();
        g.main.back().entries.push_back(entry);
    }
    g.user_counts[user_id] += 1;
    skill_entry_ptr last = entry;
    for (int i = 0; i + 1 < count; ++i) {
        auto rep = make();
        rep->queue_id = q.id;
        rep->run_group = run_group;
        rep->queued = true;
        if (i >= static_cast<int>(g.repeat.size())) g.repeat.emplace_back();
        g.repeat[i].entries.push_back(rep);
        last = rep;
    }
    return last;
}

void skill_agent::clear_queue() {
    m_queues.clear();
    m_run_group = 0;
}

void skill_agent::record_add_queue(int queue_id) {
    m_record_queues[queue_id] = 1;
    m_last_record_queue = m_record_queues.rbegin()->first;
}

int32_t skill_agent::get_skill_run_id() const {
    int32_t first = m_queues.empty() ? 0 : m_queues.begin()->first;
    return first * 8 + m_run_group;
}

void skill_agent::clear_all() {
    m_queues.clear();
    m_record_queues.clear();
    m_last_record_queue = 0;
    m_run_group = 0;
}

}  // namespace battle
