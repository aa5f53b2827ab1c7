// The skill agent: queue placement and order, the run loop with its batch
// limit, buff entries, and the record tree with its readers.
#include <gtest/gtest.h>

#include "combat/object_card.h"
#include "tests/combat/support/combat_fixture.h"

namespace battle {
namespace {

using fixture::combat_tables;
using fixture::store_scope;
using V = std::vector<int32_t>;

using runner_scope = skill_entry_runner_scope;

struct agent_battle : ::testing::Test {
    static combat_tables tables() {
        combat_tables t = combat_tables::minimal_local_battle();
        // A buff that adds 2 attack per activation, activated without a trigger.
        t.add(TABLE_SKILL, {{0, "90"}, {4, "90"}, {24, "100"}});
        t.add(TABLE_BUFF, {{0, "90"}, {3, "5"}, {4, "2"}, {13, "1"}});
        return t;
    }
    agent_battle() : store(tables()) {
        b.init();
        EXPECT_TRUE(b.create_all_objects());
        for (int i = 0; i < 3; ++i) {
            object_card* c = b.new_object_card(1001, 0, 0);
            c->set_quiet(true);
            b.move(c, COMBAT_AREA_FIELD, i + 1);
            cards.push_back(c->get_id());
        }
    }
    skill_agent& agent() { return *b.agent(); }
    // Skill ids per main batch of a group.
    std::vector<V> batches(int queue_id, int group, bool repeat = false) {
        std::vector<V> out;
        const q_group& g = agent().get_queue(queue_id).groups[group];
        for (const q_batch& batch : repeat ? g.repeat : g.main) {
            V ids;
            for (const auto& e : batch.entries)
                ids.push_back(e->q_type() == 0 ? static_cast<const skill_q_entry&>(*e).skill_id : -1);
            out.push_back(ids);
        }
        return out;
    }
    store_scope store;
    fixture::recording_battle b;
    V cards;
};

// Guards against the placement rule: one entry per user and batch, repeats
// apart, a stable order by order value, buffs in the group's first batch.
TEST_F(agent_battle, EnqueuePlacement) {
    for (int skill : {11, 12, 13}) agent().skill_enqueue(7, 1, skill, 100, 1, cards[0], 0, 0);
    EXPECT_EQ(batches(7, 1), (std::vector<V>{{11}, {12}, {13}}));
    for (int i = 0; i < 3; ++i) agent().skill_enqueue(8, 2, 21 + i, 100, 1, cards[i], 0, 0);
    EXPECT_EQ(batches(8, 2), (std::vector<V>{{21, 22, 23}}));

    auto last = agent().skill_enqueue(9, 3, 1, 7, 3, cards[0], 0, 0);
    EXPECT_EQ(batches(9, 3), (std::vector<V>{{1}}));
    EXPECT_EQ(batches(9, 3, true), (std::vector<V>{{1}, {1}}));
    EXPECT_TRUE(last->queued);

    // Order values sort skills; a buff entry keeps its place among them.
    buff held;
    held.serial = 44;
    agent().skill_enqueue(10, 0, 31, 101, 1, 1, 0, 5);
    agent().buff_enqueue(10, 0, &held, b.cmd(0), 0);
    agent().skill_enqueue(10, 0, 32, 101, 1, 2, 0, 3);
    agent().skill_enqueue(10, 0, 33, 101, 1, cards[0], 0, 4);
    EXPECT_EQ(batches(10, 0), (std::vector<V>{{31, -1, 32, 33}}));
    agent().skill_enqueue(10, 0, 34, 101, 1, cards[1], 0, 9);
    agent().skill_enqueue(10, 0, 35, 101, 1, cards[2], 0, 1);
    // 35 (order 1) moves in front of every skill it precedes and stops at
    // the buff entry, which is ordered against nothing.
    EXPECT_EQ(batches(10, 0), (std::vector<V>{{31, -1, 35, 32, 33, 34}}));

    auto refused = agent().skill_enqueue(10, 0, 0, 5, 1, 1, 0, 0);
    EXPECT_FALSE(refused->queued);
    EXPECT_EQ(refused->group, 101);
    EXPECT_FALSE(agent().buff_enqueue(10, 9, &held, b.cmd(0), 0));
    EXPECT_EQ(agent().skill_enqueue(11, 9, 5, 1, 1, 1, 0, 0)->run_group, 0);  // out of range: group 0
}

// Guards against the run order: run groups in order, main batches before
// repeats, the skill run id, and the recalculation after every batch.
TEST_F(agent_battle, RunOrderAndBatchLimit) {
    std::vector<V> ran;
    runner_scope r([&](combat&, const skill_q_entry& e, const skill_run_id& id) {
        ran.push_back({e.skill_id, id.queue_id, id.run_group});
        return true;
    });
    agent().skill_enqueue(5, 2, 1, 7, 2, cards[0], 0, 0);
    agent().skill_enqueue(5, 2, 7, 7, 1, cards[0], 0, 0);
    agent().skill_enqueue(5, 0, 9, 101, 1, 1, 0, 0);
    agent().skill_enqueue(6, 1, 3, 101, 1, 1, 0, 0);
    EXPECT_TRUE(agent().run_test());
    while (agent().run_test()) {
        agent().run_queue(b, agent().get_queue(-1));
        agent().erase_queue_head();
    }
    EXPECT_EQ(ran, (std::vector<V>{{9, 5, 0}, {1, 5, 2}, {7, 5, 2}, {1, 5, 2}, {3, 6, 1}}));
    std::vector<int32_t> ids;
    EXPECT_EQ(agent().record_get_queue_id_list(ids), 2);
    EXPECT_EQ(ids, (V{5, 6}));
    EXPECT_EQ(agent().record_get_batch_num(5, 2), 3);

    // A skill that queues itself again runs at most 101 batches per group.
    int runs = 0;
    runner_scope again([&](combat& battle, const skill_q_entry& e, const skill_run_id&) {
        ++runs;
        battle.agent()->skill_enqueue(e.queue_id, e.run_group, e.skill_id, e.group, 1, e.user_id, 0, 0);
        return true;
    });
    agent().skill_enqueue(20, 1, 1, 7, 1, cards[0], 0, 0);
    agent().run_queue(b, agent().get_queue(20));
    EXPECT_EQ(runs, 101);
}

// Guards against the run stopping once the battle is decided, and against a
// dead card's entry running a skill it may no longer use.
TEST_F(agent_battle, RunStopsAtAResultAndChecksTheUser) {
    int runs = 0;
    runner_scope r([&](combat& battle, const skill_q_entry&, const skill_run_id&) {
        ++runs;
        battle.cmd(1)->set_hp(0);  // the batch's end test decides the battle
        return true;
    });
    agent().skill_enqueue(5, 1, 1, 7, 3, cards[0], 0, 0);
    agent().run_queue(b, agent().get_queue(5));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(b.result(), COMBAT_RESULT_ATTACKER_WIN);

    fixture::recording_battle fresh;
    fresh.init();
    ASSERT_TRUE(fresh.create_all_objects());
    object_card* dead = fresh.new_object_card(1001, 0, 0);
    dead->set_hp(0);
    skill_q_entry e;
    e.skill_id = 1;
    e.user_id = dead->get_id();
    EXPECT_FALSE(fresh.agent()->run_entry(fresh, e, {}));
    EXPECT_EQ(runs, 1);
}

// Guards against buff entries: each names its buff by serial, so two buffs
// on one owner are told apart; activation clears the trigger flags, a
// deactivation after the stub took the buff back runs once per activation,
// and a terminated buff leaves its owner.
TEST_F(agent_battle, BuffEntries) {
    object* owner = b.find_object(cards[1]);
    auto make = [&]() {
        buff_ptr p = buff::create(90);
        p->skill_id = 90;
        p->user_id = owner->get_id();
        p->battle = &b;
        return p;
    };
    buff_ptr other = make();
    buff_ptr held = make();
    ASSERT_NE(held->serial, 0u);
    EXPECT_NE(held->serial, other->serial);
    held->trigger_flags = 12;
    owner->attached_buffs().push_back(other);
    owner->attached_buffs().push_back(held);
    buff_q_entry act;
    act.serial = held->serial;
    act.owner_id = owner->get_id();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(agent().run_entry(b, act, {}));
    EXPECT_EQ(held->trigger_flags, 0);
    EXPECT_EQ(held->active_count(), 3);
    EXPECT_EQ(other->activation_count(), 0);  // the entry reached only the buff it names
    EXPECT_EQ(owner->get_attack(), 10 + 3 * 2);
    held->removed_by_stub = true;
    buff_q_entry deact = act;
    deact.action = 1;
    EXPECT_TRUE(agent().run_entry(b, deact, {}));
    EXPECT_EQ(held->active_count(), 0);
    EXPECT_EQ(owner->get_attack(), 10);
    held->term(owner, -1, -1);
    EXPECT_TRUE(agent().run_entry(b, deact, {}));
    EXPECT_EQ(owner->attached_buffs().size(), 1u);
    EXPECT_FALSE(agent().run_entry(b, deact, {}));  // no longer there
    buff_q_entry bad = act;
    bad.serial = other->serial;
    bad.action = 2;
    EXPECT_FALSE(agent().run_entry(b, bad, {}));
}

// Guards against the record tree: skill and buff records under tags, flags
// on registered records, effect slots merging, friend-only skills first.
TEST_F(agent_battle, RecordTree) {
    agent().record_add_queue(70);
    agent().set_current_run_group(2);
    uint32_t s1 = agent().record_skill_use(1, cards[0], 1, 2, 0, 3, 4, {70, 2}, false);
    uint32_t s2 = agent().record_skill_use(61, 1, 0, 0, 0, 0, 0, {70, 2}, true);
    EXPECT_NE(s1, s2);
    EXPECT_EQ(agent().record_get_batch_num(70, 2), 1);
    ASSERT_EQ(agent().record_get_batch_entry_num(70, 2, 0), 2);
    auto first = std::static_pointer_cast<record_skill>(agent().record_get_entry(70, 2, 0, 0));
    EXPECT_EQ(first->skill_id, 61);  // friend-only skills come first

    uint32_t hit = agent().record_buff_hit(s1, 1, cards[0], 2, 7);
    EXPECT_NE(hit, s1);
    EXPECT_EQ(agent().record_buff_hit(999, 1, 1, 2, 7), 999u);
    EXPECT_EQ(agent().record_buff_activate(hit, 1, cards[0], 1, 2), hit);
    auto skill = std::static_pointer_cast<record_skill>(agent().find_record(s1));
    ASSERT_EQ(skill->buffs.size(), 1u);
    auto buff_rec = skill->buffs[0];
    EXPECT_TRUE(buff_rec->activated);
    EXPECT_EQ(buff_rec->user_pos, 1);
    EXPECT_EQ(buff_rec->hit_result, 7);
    agent().record_buff_issume(hit, 5, 6);
    EXPECT_EQ((V{buff_rec->user_id, buff_rec->target_id, buff_rec->hit_result}), (V{5, 6, 2}));

    record_effect hp;
    hp.effect_kind = 1;
    hp.object_id = 2;
    hp.values = {-10, -10, 20};
    agent().record_effect_activate(hit, hp);
    agent().record_effect_activate(hit, hp);
    ASSERT_NE(buff_rec->effects[0], nullptr);
    EXPECT_EQ((V{buff_rec->effects[0]->values[0], buff_rec->effects[0]->values[2]}), (V{-20, 40}));
    record_effect attack = hp;
    attack.effect_kind = 5;
    agent().record_effect_deactivate(hit, attack);
    agent().record_effect_deactivate(hit, attack);  // a second modify-attack is dropped
    EXPECT_EQ(buff_rec->effects[1]->values[0], -10);
    record_effect transform = hp;
    transform.effect_kind = 65;
    auto tbuff = agent().record_buff_hit(s2, 65, 1, 2, 0);
    agent().record_effect_activate(tbuff, transform);
    transform.values[0] = 5;
    agent().record_effect_activate(tbuff, transform);
    auto trec = std::static_pointer_cast<record_buff>(agent().find_record(tbuff));
    EXPECT_EQ(trec->effects[0]->values[0], 5);  // replaced, not added

    // A flag for an unknown tag makes a new buff record in the current batch.
    uint32_t loose = agent().record_buff_attach(0, 9, 1, 2);
    EXPECT_NE(loose, 0u);
    EXPECT_EQ(agent().record_get_batch_entry_num(70, 2, 0), 3);
    EXPECT_TRUE(std::static_pointer_cast<record_buff>(agent().find_record(loose))->attached);
}

// Guards against an object's effect records naming the wrong object, writing
// past the ten value slots, or landing in the wrong action slot.
TEST_F(agent_battle, ObjectEffectRecords) {
    agent().record_add_queue(70);
    uint32_t s = agent().record_skill_use(1, cards[0], 1, 2, 0, 0, 0, {70, 0}, false);
    uint32_t hit = agent().record_buff_hit(s, 1, cards[0], 2, 7);
    object* target = b.find_object(cards[1]);
    const std::vector<int32_t> twelve{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(target->record_effect_activate(hit, 5, twelve), hit);
    const int32_t two[] = {-3, 4};
    EXPECT_EQ(target->record_effect_deactivate(hit, 1, two, 2), hit);
    EXPECT_EQ(target->record_effect_activate(hit, 1, nullptr, 5), hit);  // no values: an empty record
    auto rec = std::static_pointer_cast<record_buff>(agent().find_record(hit));
    ASSERT_NE(rec->effects[0], nullptr);
    ASSERT_NE(rec->effects[1], nullptr);
    EXPECT_EQ(rec->effects[0]->object_id, cards[1]);
    EXPECT_EQ(rec->effects[0]->effect_kind, 5);
    EXPECT_EQ(rec->effects[0]->values[9], 10);  // the eleventh and twelfth are cut off
    EXPECT_EQ((V{rec->effects[1]->values[0], rec->effects[1]->values[1], rec->effects[1]->values[2]}), (V{-3, 4, 0}));
    EXPECT_EQ(rec->effects[1]->action, ACTION_DEACTIVATE);
    // Without an agent nothing is recorded and the tag comes back.
    pve bare;
    object_card* loose = bare.new_object_card(1001, 0, 0);
    EXPECT_EQ(loose->record_effect_activate(77, 1, twelve), 77u);
}

// Guards against the readers' limits and the kill list's 10-entry copy.
TEST_F(agent_battle, ReadersAndKillList) {
    agent().record_add_queue(5);
    agent().set_current_run_group(3);
    for (int i = 0; i < 12; ++i) agent().record_dead(200 + i, 1, 2);
    int32_t ids[10] = {};
    EXPECT_EQ(agent().record_get_kill_list(5, 3, ids), 12);
    EXPECT_EQ((V{ids[0], ids[9]}), (V{200, 209}));
    EXPECT_EQ(agent().record_get_batch_num(5, 3), 12);
    auto victim = std::static_pointer_cast<record_victim>(agent().record_get_entry(5, 3, 11, 0));
    EXPECT_EQ((V{victim->object_id, victim->camp, victim->pos}), (V{211, 1, 2}));
    EXPECT_EQ(agent().record_get_kill_list(6, 3, ids), 0);
    EXPECT_EQ(agent().record_get_kill_list(5, 7, ids), 0);
    EXPECT_EQ(agent().record_get_batch_num(5, 7), 0);
    EXPECT_EQ(agent().record_get_batch_entry_num(5, 3, 12), 0);
    EXPECT_EQ(agent().record_get_entry(5, 3, 0, 1), nullptr);
    EXPECT_EQ(b.back_queue_id(), 5);
    uint32_t before = agent().gen_tag();
    agent().record_clear();
    EXPECT_EQ(agent().record_get_batch_num(5, 3), 0);
    EXPECT_EQ(b.back_queue_id(), 0);
    EXPECT_GT(agent().gen_tag(), before);  // the tag counter keeps counting
}

// Guards against a tag of 0, also after the counter wraps.
TEST_F(agent_battle, TagsSkipZero) {
    agent().set_tag_counter(0xFFFFFFFEu);
    EXPECT_EQ(agent().gen_tag(), 0xFFFFFFFFu);
    EXPECT_EQ(agent().gen_tag(), 1u);
    EXPECT_EQ(agent().gen_tag(), 2u);
}

}  // namespace
}  // namespace battle
