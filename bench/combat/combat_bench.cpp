// Formula evaluations on battle objects, building the template store from
// a table set of 5,000 cards (with a skill and a buff per card), and skills
// recorded and read back through the skill agent.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "combat/combat.h"
#include "combat/condition.h"
#include "combat/expression.h"
#include "combat/object_card.h"
#include "combat/skill_manager.h"

namespace {

using namespace battle;

std::unique_ptr<memory_table> empty_table(int id) {
    std::vector<cell_type> types;
    for (const char* s = combat_table_schema(id); *s; ++s) types.push_back(*s == 'I' ? cell_type::INT : cell_type::TEXT);
    return std::make_unique<memory_table>(types);
}

struct table_set {
    explicit table_set(int cards) {
        for (int id : {TABLE_ROUNDCONFIG, TABLE_BUFF, TABLE_SKILL, TABLE_SKILLTARGET, TABLE_CARD, TABLE_SELECT,
                       TABLE_AITARGET, TABLE_AIDEPLOY, TABLE_TARGETSELECT, TABLE_COUNTCARD})
            tables[id] = empty_table(id);
        for (int i = 0; i < cards; ++i) {
            std::vector<std::string> card(combat_table_columns(TABLE_CARD));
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
        benchmark::DoNotOptimize(expr_evaluation(f.card, formulas[i++ & 3]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExprEvaluation);

void BM_ComparisonCondition(benchmark::State& state) {
    battle_fixture f;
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
        agent.record_add_queue(68098);
        for (int i = 0; i < per_round; ++i) {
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
        agent.record_clear();
    }
    state.SetItemsProcessed(read);
}
BENCHMARK(BM_RecordAndReadSkills)->Arg(64);

}  // namespace
