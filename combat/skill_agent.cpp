/*
 * Keeps two structures side by side: queues of work still to run and records of what happened.
 * Entries wait in batches inside the run groups of a queue; run_queue takes the groups in order,
 * and run_batch runs a batch's entries before the battle settles the results once for them all.
 * Entries that run may enqueue more work. Records are linked by tags: the registry and the batches
 * point to the same record objects, so a change made through a tag shows in the batch.
 */
#include "combat/skill_agent.h"

#include <algorithm>

#include "combat/combat.h"
#include "combat/object_card.h"
#include "combat/skill.h"

namespace battle {

namespace {

skill_entry_runner& runner() {
    static skill_entry_runner r;
    return r;
}

// False means no order, so a buff entry acts as a wall: with {order 5, buff}, a new skill entry of
// order 1 stops behind the buff and stays third.
bool q_less(const q_entry& a, const q_entry& b) {
    if (a.q_type() != 0 || b.q_type() != 0) return false;
    return static_cast<const skill_q_entry&>(a).order < static_cast<const skill_q_entry&>(b).order;
}

// Lets a skill without enemy targets go ahead of skills that have some. Other kinds of record are
// unordered and stop the walk.
bool record_less(const record_entry& a, const record_entry& b) {
    if (a.record_type() != RECORD_SKILL || b.record_type() != RECORD_SKILL) return false;
    return static_cast<const record_skill&>(a).friend_only && !static_cast<const record_skill&>(b).friend_only;
}

// Puts `e` after the last entry it does not order before: a stable place for
// comparisons that leave some pairs unordered.
template <class Ptr, class Less>
void stable_insert(std::vector<Ptr>& list, const Ptr& e, Less less) {
    // Equal orders keep their order of arrival: a new 3 put into {1, 3, 5} steps past 5, stops at
    // the old 3 and lands at index 2.
    std::size_t at = list.size();
    while (at > 0 && less(*e, *list[at - 1])) --at;
    // The walk back stops at the last entry that `e` does not precede, and
    // `e` goes right after it.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), e);
}

int clamp_group(int g) { return (g < 0 || g > SKILL_RUN_GROUP_INDEX_MAX) ? 0 : g; }

}  // namespace

// The previous runner is returned so that the caller can put it back. An empty runner restores the
// normal path, where run_entry creates the skill itself.
skill_entry_runner skill_agent::set_skill_entry_runner(skill_entry_runner r) {
    skill_entry_runner previous = std::move(runner());
    runner() = std::move(r);
    return previous;
}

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

// ---- queues ----

q_exec& skill_agent::get_queue(int queue_id) {
    // -1 asks for the first queue that exists; if there is none, the battle's current id names a
    // new one. Other ids create their queue on demand.
    if (queue_id == -1) {
        if (!m_queues.empty()) return m_queues.begin()->second;
        queue_id = m_battle ? m_battle->current_queueid() : 0;
    }
    q_exec& q = m_queues[queue_id];
    q.id = queue_id;
    return q;
}

skill_entry_ptr skill_agent::skill_enqueue(int queue_id, int run_group, int skill_id, int group, int count,
                                           int32_t user_id, int32_t target_id, int32_t order) {
    // A user's entries are spread over batches by user_counts, so one user acts once per batch
    // while different users share it. If A queues twice and B once, batch 0 holds A and B, and
    // batch 1 holds A again. Repeats go to a separate list, which run_group draws on when main is
    // empty.
    auto make = [&]() {
        auto e = std::make_shared<skill_q_entry>();
        e->skill_id = skill_id;
        e->user_id = user_id;
        e->target_id = target_id;
        e->order = order;
        e->group = group;
        return e;
    };
    // The caller still gets an entry to write to, but it is in no queue.
    if (skill_id <= 0) {
        auto e = std::make_shared<skill_q_entry>();
        e->group = 101;
        return e;
    }
    q_exec& q = get_queue(queue_id);
    if (run_group == -1) run_group = m_run_group;
    run_group = clamp_group(run_group);
    q_group& g = q.groups[run_group];
    int c = g.user_counts[user_id];
    int n = static_cast<int>(g.main.size());
    // Batches that have run leave main, so a count can exceed the batches left. The counts then
    // start over, while this entry, still placed by the old c, opens a new batch at the end.
    if (n < c) {
        for (auto& uc : g.user_counts) uc.second = 0;
    }
    auto place = [&](std::vector<q_batch>& batches, int index, const skill_entry_ptr& e) {
        e->queue_id = q.id;
        e->run_group = run_group;
        e->queued = true;
        if (index >= static_cast<int>(batches.size())) batches.emplace_back();
        q_entry_ptr p = e;
        stable_insert(batches[std::min<std::size_t>(index, batches.size() - 1)].entries, p, q_less);
    };
    skill_entry_ptr entry = make();
    place(g.main, c < n ? c : n, entry);
    g.user_counts[user_id] += 1;
    skill_entry_ptr last = entry;
    // A count of 3 makes one main entry and two repeats, in repeat batches 0 and 1. The caller
    // gets the last one made, so settings added to it afterwards reach that entry alone.
    for (int i = 0; i + 1 < count; ++i) {
        skill_entry_ptr rep = make();
        place(g.repeat, i, rep);
        last = rep;
    }
    return last;
}

// Stores the serial and the owner's id instead of pointers, since the buff may be gone when the
// entry runs; run_entry looks both up again. The entry goes to the end of the first main batch,
// because q_less orders nothing against a buff. A group out of range is refused here, where
// skill_enqueue clamps it.
bool skill_agent::buff_enqueue(int queue_id, int run_group, const buff* b, const object* owner, int action) {
    if (!b || !owner) return false;
    if (run_group == -1) run_group = m_run_group;
    if (run_group < 0 || run_group > SKILL_RUN_GROUP_INDEX_MAX) return false;
    q_group& g = get_queue(queue_id).groups[run_group];
    if (g.main.empty()) g.main.emplace_back();
    auto e = std::make_shared<buff_q_entry>();
    e->serial = b->serial;
    e->owner_id = owner->get_id();
    e->action = action;
    q_entry_ptr p = e;
    stable_insert(g.main.front().entries, p, q_less);
    return true;
}

skill_run_id skill_agent::get_skill_run_id() const {
    skill_run_id id;
    id.queue_id = m_queues.empty() ? 0 : m_queues.begin()->first;
    id.run_group = m_run_group;
    return id;
}

bool skill_agent::run_test() const {
    for (const auto& q : m_queues)
        for (const q_group& g : q.second.groups)
            if (!g.main.empty()) return true;
    return false;
}

void skill_agent::run_queue(combat& battle, q_exec& queue) {
    record_add_queue(queue.id);
    for (int g = 0; g < SKILL_RUN_GROUP_NUM; ++g) {
        // Set before the group runs, because enqueues with run group -1, run ids and new records
        // read it.
        m_run_group = g;
        run_group(battle, queue.groups[g]);
    }
}

void skill_agent::run_group(combat& battle, q_group& group) {
    int taken = 0;
    while (battle.result() == COMBAT_RESULT_UNDECIDED) {
        if (group.main.empty()) {
            if (group.repeat.empty()) break;
            // Repeats enter one batch at a time, so main batches queued meanwhile run before the
            // next repeat.
            group.main.push_back(std::move(group.repeat.front()));
            group.repeat.erase(group.repeat.begin());
            continue;
        }
        // The batch is moved out and erased first, because its entries may enqueue into this same
        // group and change the vector while they run.
        q_batch batch = std::move(group.main.front());
        group.main.erase(group.main.begin());
        if (!batch.entries.empty()) run_batch(battle, batch);
        // A group that keeps queueing more batches ends after 101.
        if (++taken > 100) break;
    }
}

void skill_agent::run_batch(combat& battle, q_batch& batch) {
    record_add_batch();
    for (const q_entry_ptr& e : batch.entries) run_entry(battle, *e, get_skill_run_id());
    battle.skill_calc();
    battle.remove_once_stub_buff();
    if (battle.result() == COMBAT_RESULT_UNDECIDED) {
        battle.handle_event();
        battle.test_end();
    }
}

bool skill_agent::run_entry(combat& battle, const q_entry& entry, const skill_run_id& run_id) {
    if (entry.q_type() == 1) {
        const auto& be = static_cast<const buff_q_entry&>(entry);
        object* owner = battle.find_object(be.owner_id);
        if (!owner) return false;
        buff_ptr found;
        for (const buff_ptr& b : owner->attached_buffs())
            if (b->serial == be.serial) {
                found = b;
                break;
            }
        if (!found || (be.action != 0 && be.action != 1)) return false;
        if (be.action == 0) {
            found->activate(owner);
            // The flags serve one activation and are cleared after it.
            found->trigger_flags = 0;
        } else {
            // A buff removed by a stub is undone as often as it was activated: 3 activations give
            // 3 deactivations, and 0 give none.
            int times = found->removed_by_stub ? found->activation_count() : 1;
            for (int i = 0; i < times; ++i) found->deactivate(owner);
        }
        if (found->is_terminated()) owner->remove_buff(found.get());
        return true;
    }
    const auto& se = static_cast<const skill_q_entry&>(entry);
    object* user = battle.find_object(se.user_id);
    if (!user) return false;
    if (user->is_card() && !static_cast<object_card*>(user)->test_use_skill({se.skill_id, se.flags})) return false;
    // The runner replaces creating and running the skill, but not the checks above: a missing user
    // or a card's refusal still ends the entry.
    if (runner()) return runner()(battle, se, run_id);
    skill_ptr s = skill::create(&battle, se);
    return s->run(run_id);
}

void skill_agent::erase_queue_head() {
    if (!m_queues.empty()) m_queues.erase(m_queues.begin());
}

void skill_agent::clear_queue() {
    m_queues.clear();
    m_run_group = 0;
}

uint32_t skill_agent::gen_tag() {
    // After its largest value the counter wraps to 0, which is skipped, so 0 can stand for no
    // record.
    if (++m_tag == 0) ++m_tag;
    return m_tag;
}

// ---- records ----

bool record_buff::add(const record_ptr& child) {
    // There is one slot per action: the first effect fills it, and later ones of the same kind and
    // object are merged in. A value of 3 and then 4 becomes 7, but for kind 65 the newer 4
    // replaces the 3. Kind 5 takes no second effect.
    if (!child || child->record_type() != RECORD_EFFECT) return false;
    const auto& e = static_cast<const record_effect&>(*child);
    if (e.action < 0 || e.action >= static_cast<int>(effects.size())) return false;
    auto& slot = effects[e.action];
    if (!slot) {
        slot = std::make_shared<record_effect>(e);
        return true;
    }
    if (slot->effect_kind != e.effect_kind || slot->object_id != e.object_id || slot->action != e.action ||
        e.effect_kind == 5)
        return false;
    // The sum is taken unsigned so that an overflow wraps instead of being undefined.
    for (std::size_t i = 0; i < e.values.size(); ++i) {
        if (e.effect_kind == 65)
            slot->values[i] = e.values[i];
        else
            slot->values[i] =
                static_cast<int32_t>(static_cast<uint32_t>(slot->values[i]) + static_cast<uint32_t>(e.values[i]));
    }
    return true;
}

bool record_skill::add(const record_ptr& child) {
    if (!child || child->record_type() != RECORD_BUFF) return false;
    buffs.push_back(std::static_pointer_cast<record_buff>(child));
    return true;
}

void skill_agent::record_add_queue(int32_t queue_id) {
    m_current_record_queue = queue_id;
    m_record_queues[queue_id].id = queue_id;
}

record_group& skill_agent::current_record_group() {
    // The lookup creates a missing queue, so records made before a queue runs still have a place,
    // under id 0 after a clear.
    record_queue& q = m_record_queues[m_current_record_queue];
    q.id = m_current_record_queue;
    return q.groups[clamp_group(m_run_group)];
}

void skill_agent::record_add_batch() { current_record_group().batches.emplace_back(); }

record_batch& skill_agent::record_batch_back() {
    record_group& g = current_record_group();
    if (g.batches.empty()) g.batches.emplace_back();
    return g.batches.back();
}

void skill_agent::add_to_batch(record_batch& batch, const record_ptr& entry) {
    stable_insert(batch.entries, entry, record_less);
}

std::shared_ptr<record_buff> skill_agent::registered_buff(uint32_t tag) const {
    record_ptr r = find_record(tag);
    if (!r || r->record_type() != RECORD_BUFF) return nullptr;
    return std::static_pointer_cast<record_buff>(r);
}

record_ptr skill_agent::find_record(uint32_t tag) const {
    auto it = m_registry.find(tag);
    return it == m_registry.end() ? nullptr : it->second;
}

std::shared_ptr<record_buff> skill_agent::new_buff_record(int32_t buff_id, int32_t user_id, int32_t target_id) {
    auto b = std::make_shared<record_buff>();
    b->tag = gen_tag();
    b->buff_id = buff_id;
    b->user_id = user_id;
    b->target_id = target_id;
    m_registry[b->tag] = b;
    return b;
}

uint32_t skill_agent::record_skill_use(int32_t skill_id, int32_t user_id, int32_t user_pos, int32_t main_target_id,
                                       int32_t fill, uint16_t sp, uint16_t hp, const skill_run_id& run_id,
                                       bool friend_only) {
    auto s = std::make_shared<record_skill>();
    s->tag = gen_tag();
    s->skill_id = skill_id;
    s->user_id = user_id;
    s->user_pos = user_pos;
    s->main_target_id = main_target_id;
    s->fill = fill;
    s->sp = sp;
    s->hp = hp;
    s->run_id = run_id;
    s->friend_only = friend_only;
    add_to_batch(record_batch_back(), s);
    m_registry[s->tag] = s;
    return s->tag;
}

uint32_t skill_agent::record_buff_hit(uint32_t skill_tag, int32_t buff_id, int32_t user_id, int32_t target_id,
                                      int32_t hit_result) {
    record_ptr r = find_record(skill_tag);
    if (!r || r->record_type() != RECORD_SKILL) return skill_tag;
    auto b = new_buff_record(buff_id, user_id, target_id);
    b->hit_result = hit_result;
    r->add(b);
    return b->tag;
}

uint32_t skill_agent::record_buff_attach(uint32_t tag, int32_t buff_id, int32_t user_id, int32_t target_id) {
    // A tag from record_buff_hit leads to the buff inside the skill's record, which is then just
    // marked. An unknown tag, such as 0, gets a new record of its own in the batch, so the caller
    // has to go on with the returned tag. The detach, activate and deactivate calls work the same
    // way.
    auto b = registered_buff(tag);
    if (!b) {
        b = new_buff_record(buff_id, user_id, target_id);
        add_to_batch(record_batch_back(), b);
    }
    b->attached = true;
    return b->tag;
}

uint32_t skill_agent::record_buff_detach(uint32_t tag, int32_t buff_id, int32_t user_id, int32_t target_id) {
    auto b = registered_buff(tag);
    if (!b) {
        b = new_buff_record(buff_id, user_id, target_id);
        add_to_batch(record_batch_back(), b);
    }
    b->detached = true;
    return b->tag;
}

uint32_t skill_agent::record_buff_activate(uint32_t tag, int32_t buff_id, int32_t user_id, int32_t user_pos,
                                           int32_t target_id) {
    auto b = registered_buff(tag);
    if (!b) {
        b = new_buff_record(buff_id, user_id, target_id);
        add_to_batch(record_batch_back(), b);
    }
    b->activated = true;
    b->user_pos = user_pos;
    return b->tag;
}

uint32_t skill_agent::record_buff_deactivate(uint32_t tag, int32_t buff_id, int32_t user_id, int32_t target_id) {
    auto b = registered_buff(tag);
    if (!b) {
        b = new_buff_record(buff_id, user_id, target_id);
        add_to_batch(record_batch_back(), b);
    }
    b->deactivated = true;
    return b->tag;
}

uint32_t skill_agent::record_buff_issume(uint32_t tag, int32_t user_id, int32_t target_id) {
    if (auto b = registered_buff(tag)) {
        b->user_id = user_id;
        b->target_id = target_id;
        // The value is HIT_IMMUNE; it overwrites the result recorded at the hit.
        b->hit_result = 2;
    }
    return tag;
}

uint32_t skill_agent::record_buff_target(uint32_t tag, int32_t target_id) {
    if (auto b = registered_buff(tag)) b->target_id = target_id;
    return tag;
}

uint32_t skill_agent::record_effect_activate(uint32_t tag, const record_effect& effect) {
    if (record_ptr r = find_record(tag)) {
        // The action is forced on a copy, which leaves the caller's effect as it was.
        auto copy = std::make_shared<record_effect>(effect);
        copy->action = ACTION_ACTIVATE;
        r->add(copy);
    }
    return tag;
}

uint32_t skill_agent::record_effect_deactivate(uint32_t tag, const record_effect& effect) {
    if (record_ptr r = find_record(tag)) {
        auto copy = std::make_shared<record_effect>(effect);
        copy->action = ACTION_DEACTIVATE;
        r->add(copy);
    }
    return tag;
}

void skill_agent::record_dead(int32_t object_id, int32_t camp, int32_t pos) {
    record_group& g = current_record_group();
    // A death opens a new batch, so it follows what is already recorded; records made before the
    // next batch opens join it there.
    g.batches.emplace_back();
    auto v = std::make_shared<record_victim>();
    v->object_id = object_id;
    v->camp = camp;
    v->pos = pos;
    add_to_batch(g.batches.back(), v);
    g.victims.push_back(object_id);
}

// ---- reading ----

const record_group* skill_agent::find_record_group(int32_t queue_id, int group) const {
    if (group < 0 || group > SKILL_RUN_GROUP_INDEX_MAX) return nullptr;
    auto it = m_record_queues.find(queue_id);
    return it == m_record_queues.end() ? nullptr : &it->second.groups[group];
}

int skill_agent::record_get_queue_id_list(std::vector<int32_t>& ids) const {
    ids.clear();
    for (const auto& q : m_record_queues) ids.push_back(q.first);
    return static_cast<int>(ids.size());
}

int skill_agent::record_get_batch_num(int32_t queue_id, int group) const {
    const record_group* g = find_record_group(queue_id, group);
    return g ? static_cast<int>(g->batches.size()) : 0;
}

int skill_agent::record_get_batch_entry_num(int32_t queue_id, int group, int batch) const {
    const record_group* g = find_record_group(queue_id, group);
    if (!g || batch < 0 || batch >= static_cast<int>(g->batches.size())) return 0;
    return static_cast<int>(g->batches[batch].entries.size());
}

record_ptr skill_agent::record_get_entry(int32_t queue_id, int group, int batch, int index) const {
    const record_group* g = find_record_group(queue_id, group);
    if (!g || batch < 0 || batch >= static_cast<int>(g->batches.size())) return nullptr;
    const auto& entries = g->batches[batch].entries;
    if (index < 0 || index >= static_cast<int>(entries.size())) return nullptr;
    return entries[index];
}

int skill_agent::record_get_kill_list(int32_t queue_id, int group, int32_t ids[10]) const {
    const record_group* g = find_record_group(queue_id, group);
    if (!g) return 0;
    // At most 10 ids are written, but the full number is returned: 12 victims fill the array and
    // return 12.
    for (std::size_t i = 0; i < g->victims.size() && i < 10; ++i) ids[i] = g->victims[i];
    return static_cast<int>(g->victims.size());
}

void skill_agent::record_clear() {
    // The queues and the tag counter are left alone, so new records go on with higher tags and an
    // old tag does not find them, short of a full wrap.
    m_record_queues.clear();
    m_registry.clear();
    m_current_record_queue = 0;
}

int32_t skill_agent::back_record_queue_id() const {
    return m_record_queues.empty() ? 0 : m_record_queues.rbegin()->first;
}

void skill_agent::clear_all() {
    m_registry.clear();
    m_record_queues.clear();
    m_current_record_queue = 0;
    m_queues.clear();
    m_run_group = 0;
}

}  // namespace battle
