// A local battle run from the demo's data tables, read by the game's tab
// reader: the objects' state hooks queue the deal, the entering and the
// attack, and the agent runs them as skill uses with no stand-in.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "combat/object_card.h"
#include "combat/object_cmd.h"
#include "combat/tab_table.h"
#include "tests/combat/support/combat_fixture.h"

namespace battle {
namespace {

using V = std::vector<int32_t>;

// The demo's combat tables parsed by the game's reader.
struct demo_tables {
    demo_tables() {
        const std::pair<int, const char*> files[] = {
            {TABLE_ROUNDCONFIG, "roundconfig"}, {TABLE_BUFF, "buff"},         {TABLE_SKILL, "skill"},
            {TABLE_SKILLTARGET, "skilltarget"}, {TABLE_CARD, "card"},         {TABLE_SELECT, "select"},
            {TABLE_AITARGET, "aitarget"},       {TABLE_AIDEPLOY, "aideploy"}, {TABLE_TARGETSELECT, "targetselect"},
            {TABLE_COUNTCARD, "countcard"},
        };
        for (const auto& [id, name] : files) {
            std::ifstream in(std::string(DEMO_TABLES_DIR) + "/" + name + ".tab", std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            std::string s = text.str();
            auto t = std::make_unique<LoadTable>();
            loaded = loaded && !s.empty() && t->ReadFileFromText(name, s.data(), s.size());
            views[id] = std::make_unique<tab_table_source>(*t);
            parsed[id] = std::move(t);
        }
        store.init([this](int id) -> const table_source* {
            auto it = views.find(id);
            return it == views.end() ? nullptr : it->second.get();
        });
        previous = skill_manager::_instance;
        skill_manager::_instance = &store;
    }
    ~demo_tables() { skill_manager::_instance = previous; }
    bool loaded = true;
    std::map<int, std::unique_ptr<LoadTable>> parsed;
    std::map<int, std::unique_ptr<tab_table_source>> views;
    skill_manager store;
    skill_manager* previous = nullptr;
};

const fixture::found_effect* find_effect(const std::vector<fixture::found_effect>& all, int kind, int32_t object_id) {
    for (const auto& f : all)
        if (f.effect.effect_kind == kind && f.effect.object_id == object_id) return &f;
    return nullptr;
}

// Guards against the whole path from a state hook to a changed battle:
// the deal moves the pool card to the hand, the enter skill puts it on the
// field, and its attack falls back onto the enemy commander.
TEST(CombatBattleRun, DealEnterAndAttackFromTheDemoTables) {
    demo_tables tables;
    ASSERT_TRUE(tables.loaded);
    fixture::random_scope rolls({0});
    pve b;
    b.add_init_card(0, COMBAT_AREA_POOL, -1, 1001);
    b.init_round_config(0, 1);
    b.init_round_config(1, 2);
    b.init_command_hp_and_sp(0, 30, 10);
    b.init_command_hp_and_sp(1, 30, 10);
    ASSERT_TRUE(b.init());
    ASSERT_TRUE(b.create_all_objects());
    ASSERT_EQ(b.obj_pool(0).size(), 1u);
    object* card = b.obj_pool(0).front();
    ASSERT_EQ(card->get_id(), 101);
    b.set_round(1);

    b.set_current_state(COMBAT_STATE_ROUND_DEAL, 1);
    for (int camp = 0; camp < 2; ++camp) b.cmd(camp)->enter_state_rounddeal();
    fixture::run_queues(b);
    EXPECT_EQ(card->get_area(), COMBAT_AREA_HAND);
    auto records = fixture::effect_records(b);
    const auto* deal = find_effect(records, 61, 1);
    ASSERT_NE(deal, nullptr);
    EXPECT_EQ(deal->effect.values[0], 101 * 65536 + 1);
    EXPECT_EQ(deal->queue_id, 65536 + 4 * 256 + 1);
    b.agent()->record_clear();

    b.set_current_state(COMBAT_STATE_ROUND_DEPLOY, 1);
    b.cmd(0)->enter_state_rounddeploy();
    ASSERT_TRUE(b.cmd(0)->deploy_card(101, 1));
    b.set_current_state(COMBAT_STATE_ROUND_ENTER, 1);
    b.cmd(0)->enter_state_roundenter();
    fixture::run_queues(b);
    EXPECT_EQ((V{card->get_area(), card->get_pos()}), (V{COMBAT_AREA_FIELD, 1}));
    records = fixture::effect_records(b);
    const auto* move = find_effect(records, 62, 101);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ((V{move->effect.values[0], move->effect.values[1], move->effect.values[2], move->effect.values[3]}),
              (V{2, 1, 1, -1}));
    EXPECT_EQ(find_effect(records, 76, 101), nullptr);  // moves are recorded under the move kind
    b.agent()->record_clear();

    b.set_current_state(COMBAT_STATE_ROUND_FIGHT, 2);
    card->on_state_roundfight();
    fixture::run_queues(b);
    records = fixture::effect_records(b);
    const auto* hit = find_effect(records, 1, 2);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->queue_id, 68098);
    EXPECT_EQ(hit->group, 1);
    EXPECT_EQ(hit->hit_result, 7);
    EXPECT_EQ((V{hit->effect.values[0], hit->effect.values[1], hit->effect.values[2]}), (V{-10, -10, 20}));
    EXPECT_EQ(b.cmd(1)->get_hp(), 20);
    EXPECT_EQ(b.cmd(0)->get_hp(), 30);
}

}  // namespace
}  // namespace battle
