// Formula evaluations on battle objects, building the template store from
// a table set of 5,000 cards (with a skill and a buff per card), skills
// recorded and read back through the skill agent, and skill uses on a full
// field in both camps: uses per second, one search through to its records,
// and a whole fight round. References in the same run: a bare call through
// a std::function, a plain scan and memcpy over the same sizes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "combat/combat.h"
#include "combat/condition.h"
#include "combat/expression.h"
#include "combat/object_card.h"
#include "combat/skill.h"
#include "combat/skill_manager.h"
#include "combat/object_cmd.h"
#include <functional>
#include <numeric>
#include <vector>

namespace {

using namespace battle;

std::unique_ptr<memory_table> empty_table(int id) {
    std::vector<cell_type> types;
    for (const char* s = combat_table_schema(id); *s; ++s)
        types.push_back(*s == 'I' ? cell_type::INT : cell_type::TEXT);
    return std::make_unique<memory_table>(types);
}

// A generated table set with one skill and one buff for each card. Only the card, skill and buff
// tables get rows; the other seven exist but stay empty, so a lookup finds them instead of getting
// null.
struct table_set {
    explicit table_set(int cards) {
        for (int id : {TABLE_ROUNDCONFIG, TABLE_BUFF, TABLE_SKILL, TABLE_SKILLTARGET, TABLE_CARD, TABLE_SELECT,
                       TABLE_AITARGET, TABLE_AIDEPLOY, TABLE_TARGETSELECT, TABLE_COUNTCARD})
            tables[id] = empty_table(id);
        for (int i = 0; i < cards; ++i) {
            std::vector<std::string> card(combat_table_columns(TABLE_CARD));
            // The ids link the rows. For i = 20, card 10020 has 20 % 17 = 3 in column 9 and 5 + 20
            // % 11 = 14 in column 10; its column 12 names skill 20020, whose column 4 names buff
            // 30020. The three id ranges stay apart up to 10000 cards.
            card[0] = std::to_string(10000 + i);
            card[1] = "card " + std::to_string(i);
            card[8] = "3";
            card[9] = std::to_string(i % 17);
            card[10] = std::to_string(5 + i % 11);
            card[11] = "1|2|3|4|5|6";
            card[18] = "1";
            card[12] = std::to_string(20000 + i);
            card[26] = "1,2";
            card[27] = "a card text that is carried with the row";
            tables[TABLE_CARD]->add_row(card);
            std::vector<std::string> skill(combat_table_columns(TABLE_SKILL));
            skill[0] = std::to_string(20000 + i);
            skill[4] = std::to_string(30000 + i);
            skill[5] = "attack*2|hp";
            skill[8] = "2";
            skill[24] = "100";
            skill[25] = "1|2|3";
            skill[29] = "hp>0";
            tables[TABLE_SKILL]->add_row(skill);
            std::vector<std::string> buff(combat_table_columns(TABLE_BUFF));
            buff[0] = std::to_string(30000 + i);
            buff[3] = "1";
            buff[13] = "1";
            buff[15] = "3|4";
            tables[TABLE_BUFF]->add_row(buff);
        }
    }
    // The function returned keeps this pointer and hands out borrowed tables, so the set must stay
    // in place and outlive whatever still calls it. An unknown id gives null.
    table_lookup lookup() const {
        return [this](int id) -> const table_source* {
            auto it = tables.find(id);
            return it == tables.end() ? nullptr : it->second.get();
        };
    }
    std::map<int, std::unique_ptr<memory_table>> tables;
};

void BM_TemplateStoreBuild5000Cards(benchmark::State& state) {
    table_set set(5000);
    for (auto _ : state) {
        skill_manager store;
        store.init(set.lookup());
        benchmark::DoNotOptimize(store.card_count());
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_TemplateStoreBuild5000Cards)->Unit(benchmark::kMillisecond);

// A small battle with one card of each camp on the field, both from template 10000, the only one
// that table_set(1) makes. The constructor installs its own store as skill_manager::_instance
// before it initialises the battle and creates cards, and the destructor puts the former pointer
// back, so fixtures can nest.
struct battle_fixture {
    battle_fixture() : set(1) {
        store.init(set.lookup());
        previous = skill_manager::_instance;
        skill_manager::_instance = &store;
        battle.init();
        battle.create_all_objects();
        card = battle.new_object_card(10000, 0, 0);
        card->set_quiet(true);
        battle.move(card, COMBAT_AREA_FIELD, 2);
        object_card* foe = battle.new_object_card(10000, 1, 0);
        foe->set_quiet(true);
        battle.move(foe, COMBAT_AREA_FIELD, 2);
    }
    ~battle_fixture() { skill_manager::_instance = previous; }
    // The order of the members matters: they are destroyed from the bottom up, so the battle goes
    // before the store, and the store before its tables.
    table_set set;
    skill_manager store;
    skill_manager* previous = nullptr;
    pve battle;
    object_card* card = nullptr;
};

void BM_ExprEvaluation(benchmark::State& state) {
    battle_fixture f;
    const std::string formulas[] = {"attack*2+hp-3", "(maxhp-hp)*1.5", "-attack", "peercardnum*10+skillnum"};
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask steps through the formulas in turn and works because there are four, a power of
        // two; a fifth would never be picked. The formula is passed as text on each call, so
        // whatever evaluation does with that text is in the time.
        benchmark::DoNotOptimize(expr_evaluation(f.card, formulas[i++ & 3]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExprEvaluation);

void BM_ComparisonCondition(benchmark::State& state) {
    battle_fixture f;
    // Created once outside the loop: the time covers test() and leaves out creating the condition
    // from its text.
    auto cond = condition_compare::create("hp+attack>=peer_attack*2");
    for (auto _ : state) benchmark::DoNotOptimize(cond->test(f.card));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComparisonCondition);

// One skill use recorded with a buff hit and an effect, then the whole
// record tree read back the way the presentation walks it.
void BM_RecordAndReadSkills(benchmark::State& state) {
    pve battle;
    battle.init();
    skill_agent& agent = *battle.agent();
    const int per_round = static_cast<int>(state.range(0));
    record_effect hp;
    hp.effect_kind = 1;
    hp.object_id = 2;
    hp.values = {-10, -10, 20};
    int64_t read = 0;
    for (auto _ : state) {
        // The order of the calls builds the tree: a queue, then a group and a batch in it, then
        // the skill use, whose returned handle the buff hit takes, and whose handle the effect
        // takes in turn.
        agent.record_add_queue(68098);
        for (int i = 0; i < per_round; ++i) {
            // Spreads the uses over groups 0 to 6, the same seven that the reading loop visits.
            // With 64 uses group 0 gets ten (0, 7, up to 63) and the other six get nine each.
            agent.set_current_run_group(i % 7);
            agent.record_add_batch();
            uint32_t s = agent.record_skill_use(1, 101 + i, 1, 2, 0, 0, 0, {68098, i % 7}, false);
            uint32_t b = agent.record_buff_hit(s, 1, 101 + i, 2, 7);
            agent.record_effect_activate(b, hp);
        }
        std::vector<int32_t> queues;
        agent.record_get_queue_id_list(queues);
        for (int32_t q : queues)
            for (int g = 0; g < 7; ++g)
                for (int k = 0, n = agent.record_get_batch_num(q, g); k < n; ++k)
                    for (int e = 0, m = agent.record_get_batch_entry_num(q, g, k); e < m; ++e) {
                        benchmark::DoNotOptimize(agent.record_get_entry(q, g, k, e));
                        ++read;
                    }
        // Without this the next iteration would read back the earlier queues as well, and the work
        // would grow with each pass.
        agent.record_clear();
    }
    state.SetItemsProcessed(read);
}
BENCHMARK(BM_RecordAndReadSkills)->Arg(64);

// ---- skill uses on a full field ----

// Card 900 attacks with skill 1 (1 damage to the card opposite or, without
// one, the enemy commander); skill 2 reaches every enemy card.
struct field_tables {
    field_tables() {
        for (int id : {TABLE_ROUNDCONFIG, TABLE_BUFF, TABLE_SKILL, TABLE_SKILLTARGET, TABLE_CARD, TABLE_SELECT,
                       TABLE_AITARGET, TABLE_AIDEPLOY, TABLE_TARGETSELECT, TABLE_COUNTCARD})
            tables[id] = empty_table(id);
        // Lays out one row from (column, text) pairs; columns not named stay empty. The id gives
        // the width, so it must be that of the table the row is added to.
        auto row = [](int id, std::initializer_list<std::pair<int, const char*>> cells) {
            std::vector<std::string> r(combat_table_columns(id));
            for (const auto& [c, v] : cells) r[c] = v;
            return r;
        };
        tables[TABLE_CARD]->add_row(row(TABLE_CARD, {{0, "900"}, {8, "1"}, {9, "1"}, {10, "1000000"}, {18, "1"}}));
        tables[TABLE_SKILL]->add_row(row(TABLE_SKILL, {{0, "1"}, {11, "1"}, {12, "-1"}, {15, "1"}, {24, "100"}}));
        // Differs from skill 1 only in its id and in column 15, which holds the id of the target
        // row to use: row 1 for the card opposite, row 2 for all six positions.
        tables[TABLE_SKILL]->add_row(row(TABLE_SKILL, {{0, "2"}, {11, "1"}, {12, "-1"}, {15, "2"}, {24, "100"}}));
        tables[TABLE_BUFF]->add_row(row(TABLE_BUFF, {{0, "1"}, {3, "1"}, {13, "1"}, {28, "1"}}));
        tables[TABLE_SKILLTARGET]->add_row(row(TABLE_SKILLTARGET, {{0, "1"}, {7, "1"}, {8, "1"}}));
        tables[TABLE_SKILLTARGET]->add_row(row(TABLE_SKILLTARGET, {{0, "2"}, {5, "1|2|3|4|5|6"}}));
        store.init([this](int id) -> const table_source* {
            auto it = tables.find(id);
            return it == tables.end() ? nullptr : it->second.get();
        });
    }
    std::map<int, std::unique_ptr<memory_table>> tables;
    skill_manager store;
};

// Six cards of template 900 in each camp, at positions 1 to 6. Like battle_fixture it swaps
// skill_manager::_instance and restores it; here the tables and store in t are built before the
// constructor body runs, and destroyed after the battle.
struct full_field {
    full_field() {
        previous = skill_manager::_instance;
        skill_manager::_instance = &t.store;
        battle.init();
        battle.create_all_objects();
        for (int camp = 0; camp < 2; ++camp)
            for (int p = 1; p <= 6; ++p) {
                object_card* c = battle.new_object_card(900, camp, 0);
                battle.add(c, camp, COMBAT_AREA_FIELD, p);
                // Indices 0 to 5 are camp 0 and 6 to 11 camp 1, by position; the benchmarks below
                // rely on this order.
                cards.push_back(c);
            }
        for (int camp = 0; camp < 2; ++camp) {
            // At 1 damage a hit, a commander with a million points takes a million hits to bring
            // down, which leaves room for long runs.
            battle.cmd(camp)->set_maxhp(1000000);
            battle.cmd(camp)->set_hp(1000000);
        }
    }
    ~full_field() { skill_manager::_instance = previous; }
    field_tables t;
    skill_manager* previous = nullptr;
    pve battle;
    std::vector<object_card*> cards;
};

// Skill uses per second: each use searches, rolls, records and attaches
// its buff, whose damage applies in the batch's recalculation.
void BM_SkillUses(benchmark::State& state) {
    full_field f;
    const int uses = static_cast<int>(state.range(0));
    skill_agent& agent = *f.battle.agent();
    for (auto _ : state) {
        agent.record_add_queue(68098);
        for (int i = 0; i < uses; ++i) {
            // Picks from camp 0 alone: i = 7 gives cards[1], at position 2. That position is also
            // the run group, and 68098 is the queue opened above.
            object_card* user = f.cards[static_cast<std::size_t>(i % 6)];
            skill_ptr s = skill::create(&f.battle, SKILL_ID_ATTACK, user->get_id(), 0);
            benchmark::DoNotOptimize(s->run({68098, user->get_pos()}));
            f.battle.skill_calc();
        }
        agent.record_clear();
    }
    state.SetItemsProcessed(state.iterations() * uses);
    state.SetComplexityN(uses);
}
BENCHMARK(BM_SkillUses)->RangeMultiplier(10)->Range(10, 1000)->Complexity(benchmark::oN);

// One wide search through to its records: six enemy targets found, hit,
// attached, damaged, and the record tree read back.
void BM_SearchToRecords(benchmark::State& state) {
    full_field f;
    skill_agent& agent = *f.battle.agent();
    int64_t read = 0;
    for (auto _ : state) {
        agent.record_add_queue(68098);
        skill_ptr s = skill::create(&f.battle, 2, f.cards[0]->get_id(), 0);
        s->run({68098, 1});
        f.battle.skill_calc();
        std::vector<int32_t> queues;
        agent.record_get_queue_id_list(queues);
        for (int32_t q : queues)
            for (int g = 0; g < 7; ++g)
                for (int k = 0, n = agent.record_get_batch_num(q, g); k < n; ++k)
                    for (int e = 0, m = agent.record_get_batch_entry_num(q, g, k); e < m; ++e) {
                        benchmark::DoNotOptimize(agent.record_get_entry(q, g, k, e));
                        ++read;
                    }
        agent.record_clear();
    }
    // Counts the six targets hit in each pass, where BM_RecordAndReadSkills counts the entries
    // read back.
    state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_SearchToRecords);

// A whole fight round on a full field in both camps: twelve cards queue
// their attacks and the agent runs them.
void BM_FullFieldFightRound(benchmark::State& state) {
    full_field f;
    f.battle.set_round(1);
    // The fight state is set by hand and update() is never called, so each iteration replays the
    // fight of round 1 instead of moving on.
    f.battle.set_current_state(COMBAT_STATE_ROUND_FIGHT, 2);
    skill_agent& agent = *f.battle.agent();
    for (auto _ : state) {
        for (object_card* c : f.cards) c->on_state_roundfight();
        while (agent.run_test()) {
            agent.run_queue(f.battle, agent.get_queue(-1));
            // Must follow run_queue(), which works on that queue, and must be there at all:
            // run_test() would otherwise keep finding the same head.
            agent.erase_queue_head();
        }
        agent.record_clear();
    }
    state.SetItemsProcessed(state.iterations() * 12);
}
BENCHMARK(BM_FullFieldFightRound);

// ---- references ----

void BM_ReferenceBareCall(benchmark::State& state) {
    const int calls = static_cast<int>(state.range(0));
    std::function<int(int)> f = [](int x) { return x + 1; };
    for (auto _ : state) {
        int v = 0;
        for (int i = 0; i < calls; ++i) v = f(v);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations() * calls);
    state.SetComplexityN(calls);
}
BENCHMARK(BM_ReferenceBareCall)->RangeMultiplier(10)->Range(10, 1000)->Complexity(benchmark::oN);

void BM_ReferencePlainScan(benchmark::State& state) {
    // 59 values of 4 bytes make 236 bytes per unit, the figure that BM_ReferenceMemcpy copies; at
    // 1000 units both go through 236000 bytes.
    std::vector<int32_t> data(static_cast<std::size_t>(state.range(0)) * 59, 1);
    for (auto _ : state) benchmark::DoNotOptimize(std::accumulate(data.begin(), data.end(), 0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size() * sizeof(int32_t)));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReferencePlainScan)->RangeMultiplier(10)->Range(10, 1000)->Complexity(benchmark::oN);

void BM_ReferenceMemcpy(benchmark::State& state) {
    std::vector<char> from(static_cast<std::size_t>(state.range(0)) * 236, 'x'), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(from.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReferenceMemcpy)->RangeMultiplier(10)->Range(10, 1000)->Complexity(benchmark::oN);

}  // namespace
