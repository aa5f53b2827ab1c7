// The template store: list cells, keys, row mapping of every row kind, and
// tables that are short or mistyped.
#include <gtest/gtest.h>

#include "combat/condition.h"
#include "combat/object_card.h"
#include "engine/testing/captures.h"
#include "tests/combat/support/combat_fixture.h"

namespace battle {
namespace {

using fixture::cells;
using fixture::combat_tables;
using fixture::store_scope;
using V = std::vector<int32_t>;

// Guards against list cells split or filtered wrongly: separators, blanks,
// empty pieces, atoi conversion and the drop rules.
TEST(CombatListCell, ListRuleCases) {
    struct Case {
        const char* text;
        list_drop drop;
        V expected;
    };
    // Each expected list can be traced by hand: "  4|5,,6\t " loses its outer blanks, splits at
    // both | and comma, and the empty piece between the two commas disappears, leaving 4, 5, 6. An
    // empty or blank cell gives an empty list, not a list with one 0. In the last row 12abc
    // converts to its leading 12 and x to 0, which stays because nothing is dropped.
    const Case cases[] = {
        {"  4|5,,6\t ", DROP_NONE, {4, 5, 6}},
        {"|", DROP_NONE, {}},
        {"", DROP_NONE, {}},
        {" \t ", DROP_NONE, {}},
        {"3,,4|", DROP_NONE, {3, 4}},
        {"0|-1|7", DROP_NONE, {0, -1, 7}},
        {"0|-1|7", DROP_ZERO, {-1, 7}},
        {"0|-1|7", DROP_MINUS_ONE, {0, 7}},
        {"0|-1|7", DROP_BOTH, {7}},
        {" 12abc| x |+3", DROP_NONE, {12, 0, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_int_list(c.text, c.drop), c.expected) << c.text;
    // Blanks inside a piece stay in it: only the whole cell is trimmed.
    EXPECT_EQ(split_list_cell(" attack*2|,hp "), (std::vector<std::string>{"attack*2", "hp"}));
    EXPECT_EQ(split_list_cell("a b|c"), (std::vector<std::string>{"a b", "c"}));
}

// Guards against the key rule: the last row with a key wins whole, and a
// round configuration keeps its other rounds.
TEST(CombatTemplateStore, LastRowWithAKeyWins) {
    combat_tables t;
    // The first row fills columns 3 and 15 and the second leaves them out, so a store that merged
    // the rows would show effect kind 5 and command skill 7.
    t.add(TABLE_BUFF, {{0, "12"}, {1, "first"}, {3, "5"}, {15, "7"}});
    t.add(TABLE_BUFF, {{0, "12"}, {1, "second"}});
    // Round configurations are keyed twice: column 1 picks the configuration and column 2 the
    // round inside it. The first and third rows share the pair 3 and 5, so deploy number 2
    // replaces 1, while round 1 from the middle row stays with its 9.
    t.add(TABLE_ROUNDCONFIG, {{1, "3"}, {2, "5"}, {4, "1"}});
    t.add(TABLE_ROUNDCONFIG, {{1, "3"}, {2, "1"}, {4, "9"}});
    t.add(TABLE_ROUNDCONFIG, {{1, "3"}, {2, "5"}, {4, "2"}});
    t.add(TABLE_COUNTCARD, {{1, "cardCountA"}, {3, "1"}});
    t.add(TABLE_COUNTCARD, {{1, "cardCountA"}, {3, "3"}});
    store_scope s(t);
    const buff_template* b = s.store().find_buff_template(12);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name, "second");
    EXPECT_EQ(b->effect_kind, 0);
    EXPECT_TRUE(b->own_cmd_skills.empty());
    const auto* rounds = s.store().find_round_config_template(3);
    ASSERT_NE(rounds, nullptr);
    ASSERT_EQ(rounds->size(), 2u);
    EXPECT_EQ(rounds->at(5).deploy_number, 2);
    EXPECT_EQ(rounds->at(1).deploy_number, 9);
    ASSERT_NE(s.store().find_count_card_template("cardCountA"), nullptr);
    EXPECT_EQ(s.store().find_count_card_template("cardCountA")->area, 3);
    // Keys that no row carries give a null pointer, not a default template, so callers have to
    // test the result.
    EXPECT_EQ(s.store().find_skill_template(0), nullptr);
    EXPECT_EQ(s.store().find_round_config_template(4), nullptr);
}

// Guards against fields read from the wrong column in the round, buff and
// skill rows, and against formula cells read for buffs the row lacks.
TEST(CombatTemplateStore, RoundBuffAndSkillRowsMapTheirColumns) {
    combat_tables t;
    // Column 0 holds 99 as a decoy: the lookup below uses 4, the value of column 1, so keying by
    // the first column would fail the null test.
    t.add(TABLE_ROUNDCONFIG, {{0, "99"}, {1, "4"}, {2, "2"}, {3, "5"}, {4, "6"}, {5, "7"}, {6, "8"}});
    cells buff;
    // Each buff cell starts as 100 plus its column, so an expected number names its column:
    // priority 109 comes from column 9, and the id is 100. The cells overwritten afterwards hold a
    // text and lists.
    for (int c = 0; c < 36; ++c) buff[c] = std::to_string(100 + c);
    buff[1] = "Shield";
    buff[15] = "0|3";
    buff[16] = "4,0";
    buff[17] = "5";
    t.add(TABLE_BUFF, buff);
    // Columns 4, 11, 25, 26 and 30 carry 0 or -1 to exercise the drop rules, and column 12 holds a
    // formula that must not show up in the result.
    t.add(TABLE_SKILL, {{0, "7"},      {1, "Slash"}, {2, "1"},       {3, "8"},   {4, "0|-1|21|22"}, {5, "attack*2|,hp"},
                        {6, "3"},      {7, ""},      {8, "31"},      {9, "32"},  {10, "33"},        {11, "0|-1"},
                        {12, "never"}, {15, "41"},   {18, "99"},     {19, "6"},  {21, "3"},         {22, "2"},
                        {23, "4"},     {24, "75"},   {25, "1|2|-1"}, {26, "-1"}, {27, "1"},         {28, "2"},
                        {29, "hp<10"}, {30, "-1|5"}, {31, "2"}});
    store_scope s(t);
    const auto* r = s.store().find_round_config_template(4);
    ASSERT_NE(r, nullptr);
    const round_config_template& row = r->at(2);
    EXPECT_EQ((V{row.round, row.sp_recovery, row.deploy_number, row.deal_number, row.leadership_limit}),
              (V{2, 5, 6, 7, 8}));

    const buff_template* b = s.store().find_buff_template(100);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name, "Shield");
    EXPECT_EQ(b->role, 102);
    EXPECT_EQ(b->effect_kind, 103);
    EXPECT_EQ((V{b->params.begin(), b->params.end()}), (V{104, 105, 106, 107, 108}));
    EXPECT_EQ(b->priority, 109);
    EXPECT_EQ(b->max_activations, 112);
    EXPECT_EQ(b->activate_without_trigger, 113);
    EXPECT_EQ(b->react_to_damage, 114);
    EXPECT_EQ(b->own_cmd_skills, V{3});
    EXPECT_EQ(b->enemy_cmd_skills, V{4});
    EXPECT_EQ(b->card_skills, V{5});
    EXPECT_EQ((V{b->hit_on_owner, b->hit_by_owner, b->other_hit, b->inhibit, b->owner_death, b->other_death}),
              (V{118, 119, 120, 121, 122, 123}));
    EXPECT_EQ((V{b->friend_moves_front, b->enemy_moves_front, b->activation_state, b->leave_state, b->one_shot}),
              (V{124, 125, 126, 127, 128}));
    // The columns have a gap here: end_state comes from column 32 and end_on_damage from column
    // 34, so the expected values can't be filled in by counting on from 129.
    EXPECT_EQ((V{b->end_owner_leaves_field, b->end_user_leaves_front, b->end_user_leaves_back, b->end_state,
                 b->end_on_damage, b->duration_round_ends}),
              (V{129, 130, 131, 132, 134, 135}));

    const skill_template* k = s.store().find_skill_template(7);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->name, "Slash");
    // The values follow the order of the member list, not of the columns: skill_class is 99 from
    // column 18, group is 6 from column 19 and level is 4 from column 23.
    EXPECT_EQ((V{k->active, k->trigger_state, k->skill_class, k->group, k->sp_cost, k->hp_cost, k->level, k->hit_rate,
                 k->manual_select_count}),
              (V{1, 8, 99, 6, 3, 2, 4, 75, 2}));
    // Column 4 lists four numbers, but 0 and -1 are dropped and two buffs remain. They pair by
    // index with the formula lists: buff 21 goes with column 5 and buff 22 with column 6.
    EXPECT_EQ(k->friend_buffs, (V{21, 22}));
    EXPECT_EQ((V{k->friend_target_rows.begin(), k->friend_target_rows.end()}), (V{31, 32, 33}));
    EXPECT_EQ(k->friend_formulas[0], (std::vector<std::string>{"attack*2", "hp"}));
    EXPECT_EQ(k->friend_formulas[1], (std::vector<std::string>{"3"}));
    EXPECT_TRUE(k->friend_formulas[2].empty());
    // 0|-1 leaves no enemy buffs, so their formula cells are not read.
    EXPECT_TRUE(k->enemy_buffs.empty());
    // Column 12 isn't empty in the row above, so an empty list here shows that the cell was
    // skipped rather than read as blank.
    EXPECT_TRUE(k->enemy_formulas[0].empty());
    EXPECT_EQ(k->enemy_target_rows[0], 41);
    EXPECT_EQ(k->use_positions, (V{1, 2}));
    EXPECT_TRUE(k->owner_leave_positions.empty());
    EXPECT_EQ(k->end_user_leaves_back, 1);
    EXPECT_EQ(k->end_user_leaves_front, 2);
    EXPECT_EQ(k->user_condition, "hp<10");
    EXPECT_EQ(k->ai_target_rows, V{5});
}

// Guards against the card row's column map: skill groups by column 11 +
// group, lists that drop nothing, the blink flag kept to 8 bits, texts.
TEST(CombatTemplateStore, CardRowMapsItsColumns) {
    combat_tables t;
    cells card;
    card[0] = "1001";
    card[1] = "Knight";
    card[3] = "1";
    for (int c = 4; c <= 10; ++c) card[c] = std::to_string(c * 10);
    card[11] = "1|2";
    // Group g sits in column 11 + g, so groups 1 to 11 fill columns 12 to 22; group 2, for
    // instance, is 202 in column 13. Group 1 holds 0, which a list with a drop rule for zeros
    // would lose.
    for (int g = 1; g <= 11; ++g) card[11 + g] = std::to_string(g == 1 ? 0 : 200 + g);
    // The low 8 bits of 256 are 0, so the flag reads as off; the second card's 257 leaves 1.
    card[23] = "256";
    card[24] = "3";
    card[25] = "4";
    card[26] = "-1|0|2";
    card[27] = "t1";
    // The text columns don't run in step with the array index: column 28 feeds texts[2], column 30
    // feeds texts[3] and column 35 feeds texts[9]. Computing the index as column minus 27 would
    // put t3 in the wrong slot.
    card[28] = "t3";
    card[30] = "t4";
    card[35] = "t10";
    t.add(TABLE_CARD, card);
    t.add(TABLE_CARD, {{0, "1002"}, {23, "257"}});
    store_scope s(t);
    const card_template* c = s.store().find_card_template(1001);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, "Knight");
    EXPECT_EQ((V{c->rarity, c->race, c->cardcamp, c->corename, c->leadership, c->attack, c->maxhp, c->dodge}),
              (V{40, 50, 60, 70, 80, 90, 100, 0}));
    EXPECT_EQ(c->outside, 1);
    EXPECT_EQ(c->group(SKILL_GROUP_BORN), V{0});  // card lists keep 0
    for (int g = 2; g <= 11; ++g) EXPECT_EQ(c->group(g), V{200 + g}) << g;
    EXPECT_EQ(c->deploy_positions, (V{1, 2}));
    EXPECT_EQ(c->ai_deploy_rows, (V{-1, 0, 2}));
    EXPECT_EQ(c->strength, 3);
    EXPECT_EQ(c->skillvalue, 4);
    EXPECT_EQ(c->blink, 0);
    EXPECT_EQ(s.store().find_card_template(1002)->blink, 1);
    EXPECT_EQ(c->texts[0], "t1");
    EXPECT_EQ(c->texts[1], "");
    EXPECT_EQ(c->texts[2], "t3");
    EXPECT_EQ(c->texts[3], "t4");
    EXPECT_EQ(c->texts[9], "t10");
    // A born list holding skill 0 still counts as a born group.
    object_card card_object(1001);
    ASSERT_TRUE(card_object.init());
    EXPECT_TRUE(card_object.test_skill_group(SKILL_GROUP_BORN));
}

// Guards against the targeting rows' column maps and their drop rules.
TEST(CombatTemplateStore, TargetingRowsMapTheirColumns) {
    combat_tables t;
    // The lists in this row don't share one drop rule: column 2 loses -1 but keeps 0, so -1|0|4
    // gives 0 and 4, while column 3 loses both and gives 2. Column 13 keeps its 0 as well. One
    // rule for the whole row would break some of these.
    t.add(TABLE_SKILLTARGET,
          {{0, "5"},  {1, "1"},  {2, "-1|0|4"}, {3, "0|-1|2"}, {4, "1"},     {5, "-1|2"}, {6, "3|0"},    {7, "1"},
           {8, "1"},  {9, "2"},  {10, "3"},     {11, "4"},     {12, "5"},    {13, "0|1"}, {14, "2"},     {15, "3"},
           {16, "4"}, {17, "5"}, {18, "6"},     {19, "1"},     {20, "hp>0"}, {21, "hp"},  {22, "attack"}});
    // A lone -1 in column 5 and a lone 0 in column 7 both give empty lists, and 0|2 in column 4
    // gives 2. The -1 in column 3 is a plain number, not a list, and stays -1.
    t.add(TABLE_SELECT, {{0, "6"},
                         {1, "3"},
                         {2, "260"},
                         {3, "-1"},
                         {4, "0|2"},
                         {5, "-1"},
                         {6, "7"},
                         {7, "0"},
                         {8, "hp<=maxhp"},
                         {9, "2"},
                         {10, "4"},
                         {11, "5"},
                         {12, "1"},
                         {13, "1"},
                         {14, "3"}});
    t.add(TABLE_AITARGET, {{0, "7"},
                           {1, "2"},
                           {2, "1"},
                           {3, "hp>1"},
                           {5, "1"},
                           {6, "1"},
                           {7, "1"},
                           {8, "1"},
                           {9, "0|5"},
                           {10, "6"},
                           {11, "-1|7"},
                           {12, "8"},
                           {13, "2"},
                           {14, "attack"}});
    // Columns 1 to 7 and 10 hold their own number, while column 8 holds 9 and column 9 holds 2.
    // The expected enemy_select of 9 is therefore column 8, not column 9.
    t.add(TABLE_AIDEPLOY, {{0, "8"},
                           {1, "1"},
                           {2, "2"},
                           {3, "3"},
                           {4, "4"},
                           {5, "5"},
                           {6, "6"},
                           {7, "7"},
                           {8, "9"},
                           {9, "2"},
                           {10, "10"},
                           {11, "1"}});
    t.add(TABLE_TARGETSELECT, {{0, "9"},
                               {1, "race==2"},
                               {2, "0|1"},
                               {3, "-1"},
                               {4, "3"},
                               {5, "4"},
                               {6, "11"},
                               {7, "12"},
                               {8, "13"},
                               {9, "14"},
                               {10, "1"}});
    // The -1 cells are plain numbers here, so they reach the template unchanged instead of being
    // dropped as they would be in some lists.
    t.add(TABLE_COUNTCARD, {{1, "cardCountAll"}, {2, "1"}, {3, "2"}, {4, "-1"}, {5, "-1"}, {6, "-1"}, {7, "-1"}});
    store_scope s(t);

    const skilltarget_template* st = s.store().find_skilltarget_template(5);
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->affects_stubs, 1);
    EXPECT_EQ(st->friend_positions, (V{0, 4}));
    EXPECT_EQ(st->friend_directions, V{2});
    EXPECT_EQ(st->enemy_positions, V{2});
    EXPECT_EQ(st->enemy_directions, V{3});
    EXPECT_EQ((V{st->include_self, st->enemy_cmd_fallback, st->enemy_peer_front, st->enemy_peer_back, st->neighbours,
                 st->random_keep_friend, st->random_keep_enemy, st->exclude_self}),
              (V{1, 1, 1, 2, 3, 4, 5, 1}));
    EXPECT_EQ(st->allowed_races, (V{0, 1}));
    EXPECT_EQ((V{st->barred_races[0], st->allowed_corenames[0], st->barred_corenames[0], st->allowed_cardcamps[0],
                 st->barred_cardcamps[0]}),
              (V{2, 3, 4, 5, 6}));
    EXPECT_EQ(st->target_condition, "hp>0");
    EXPECT_EQ(st->pick_lowest_by, "hp");
    EXPECT_EQ(st->pick_highest_by, "attack");

    const select_template* se = s.store().find_select_template(6);
    ASSERT_NE(se, nullptr);
    EXPECT_EQ((V{se->source_area, se->source_pos, se->source_relpos}), (V{3, 4, -1}));  // 260 keeps 8 bits
    EXPECT_EQ(se->corenames, V{2});
    EXPECT_TRUE(se->races.empty());
    EXPECT_EQ(se->cardcamps, V{7});
    EXPECT_TRUE(se->cardids.empty());
    // The filter is held as a parsed condition object, not as text. The cast checks its class, so
    // taking <= for < would fail here.
    EXPECT_NE(dynamic_cast<const condition_less_equal*>(se->filter.get()), nullptr);
    EXPECT_EQ(
        (V{se->dest_area, se->dest_pos, se->dest_direction, se->any_front, se->any_back, se->count, se->current_index}),
        (V{2, 4, 5, 1, 1, 3, 0}));

    const aitarget_template* ai = s.store().find_aitarget_template(7);
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ((V{ai->relation, ai->object_type, ai->not_immune, ai->front_pos_empty, ai->back_pos_occupied,
                 ai->peer_pos_empty, ai->random_keep}),
              (V{2, 1, 1, 1, 1, 1, 2}));
    EXPECT_EQ(ai->target_condition, "hp>1");
    EXPECT_EQ(ai->pick_highest_by, "attack");
    EXPECT_EQ(ai->allowed_groups, V{5});
    EXPECT_EQ(ai->barred_groups, V{6});
    EXPECT_EQ(ai->allowed_skill_ids, V{7});
    EXPECT_EQ(ai->barred_skill_ids, V{8});

    const aideploy_template* ad = s.store().find_aideploy_template(8);
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ((V{ad->any_free, ad->front_topmost, ad->front_bottommost, ad->back_topmost, ad->back_bottommost,
                 ad->free_column_front, ad->front_of_occupied_back, ad->enemy_select, ad->enemy_placement,
                 ad->friend_select, ad->friend_line}),
              (V{1, 2, 3, 4, 5, 6, 7, 9, 2, 10, 1}));

    const targetselect_template* ts = s.store().find_targetselect_template(9);
    ASSERT_NE(ts, nullptr);
    EXPECT_EQ(ts->condition, "race==2");
    EXPECT_EQ(ts->allowed_camps, V{1});
    EXPECT_TRUE(ts->barred_camps.empty());
    EXPECT_EQ(ts->barred_races, V{3});
    EXPECT_EQ(ts->allowed_races, V{4});
    EXPECT_EQ((V{ts->allowed_skill_id, ts->barred_skill_id, ts->allowed_skill_group, ts->barred_skill_group,
                 ts->stubs_match}),
              (V{11, 12, 13, 14, 1}));

    const count_card_template* cc = s.store().find_count_card_template("cardCountAll");
    ASSERT_NE(cc, nullptr);
    EXPECT_TRUE(cc->other_camp);
    EXPECT_EQ((V{cc->area, cc->corename, cc->race, cc->cardcamp, cc->rarity}), (V{2, -1, -1, -1, -1}));
}

// Guards against out-of-range reads on a patched table: a table with fewer
// columns than the rows read, or a column of another type, reads as empty
// and is reported in the log.
TEST(CombatTemplateStore, ShortOrMistypedTableReadsAsEmpty) {
    // The capture has to exist before the store loads, because the messages checked at the end are
    // logged while the tables are read.
    eng::testing::LogCapture log;
    // Only four columns, and column 1 (the name) is an INT column.
    const char text[] = "INT\tINT\tINT\tINT\n12\t34\t7\t9\n";
    LoadTable buffs;
    ASSERT_TRUE(buffs.ReadFileFromText("buff", text, sizeof(text) - 1));
    // Column 0 is a STRING column, so no card row has a usable id.
    const char cards[] = "STRING\tSTRING\n1001\tname\n";
    LoadTable card_table;
    ASSERT_TRUE(card_table.ReadFileFromText("card", cards, sizeof(cards) - 1));
    // The lookup below hands out pointers to these views, so the views and the tables under them
    // are locals that outlive the call to init.
    tab_table_source buff_view(buffs);
    tab_table_source card_view(card_table);
    skill_manager store;
    // Table ids other than these two get a null pointer, and init has to cope with those missing
    // tables.
    store.init([&](int id) -> const table_source* {
        if (id == TABLE_BUFF) return &buff_view;
        if (id == TABLE_CARD) return &card_view;
        return nullptr;
    });
    const buff_template* b = store.find_buff_template(12);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name, "");  // wrong type: empty text
    EXPECT_EQ(b->role, 7);
    EXPECT_EQ(b->effect_kind, 9);
    EXPECT_EQ(b->params[0], 0);  // beyond the table: 0
    EXPECT_TRUE(b->card_skills.empty());
    // The text 1001 in a STRING column reads as id 0, so the row is kept under key 0 instead of
    // being dropped. Column 1 has the right type and still gives the name.
    EXPECT_EQ(store.card_count(), 1u);
    EXPECT_NE(store.find_card_template(0), nullptr);
    EXPECT_EQ(store.find_card_template(0)->name, "name");
    // The numbers in the messages are table ids: 9 is the buff table and 11 the card table. The
    // expected 36 columns are the ones numbered 0 to 35.
    EXPECT_TRUE(log.contains("Combat table 9: has 4 columns, expected 36"));
    EXPECT_TRUE(log.contains("Combat table 9: column 1 has the wrong type"));
    EXPECT_TRUE(log.contains("Combat table 11: column 0 has the wrong type"));
}

// Guards against the local-battle fixture drifting from the tables a battle
// needs: it loads through the game's table reader into the store.
TEST(CombatTemplateStore, MinimalLocalBattleTablesLoadThroughTheTabReader) {
    eng::testing::LogCapture log;
    // The table set is a temporary that is gone when this statement ends, and its lookup points
    // back into it. The finds below therefore work on the templates that init built.
    store_scope s(combat_tables::minimal_local_battle(), true);
    skill_manager& m = s.store();
    // The column count and type messages of the previous test share this prefix, so its absence
    // shows that the fixture's headers match what the store expects.
    EXPECT_FALSE(log.contains("Combat table"));
    const card_template* c = m.find_card_template(1001);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ((V{c->leadership, c->attack, c->maxhp, c->strength, c->outside}), (V{1, 10, 10, 1, 0}));
    EXPECT_EQ(c->deploy_positions, (V{1, 2, 3}));
    EXPECT_EQ(c->group(SKILL_GROUP_FIGHT_ATTACK), V{1});
    EXPECT_EQ(c->ai_deploy_rows, V{1});
    for (int id : {1, 61, 76}) {
        const skill_template* k = m.find_skill_template(id);
        ASSERT_NE(k, nullptr) << id;
        EXPECT_EQ(k->hit_rate, 100);
        const buff_template* b = m.find_buff_template(id);
        ASSERT_NE(b, nullptr) << id;
        EXPECT_EQ((V{b->effect_kind, b->activate_without_trigger, b->one_shot}), (V{id, 1, 1}));
    }
    EXPECT_EQ(m.find_skill_template(1)->enemy_buffs, V{1});
    // Skill 1 keeps an enemy buff, so its formula in column 12 is read, unlike the skill row in an
    // earlier test whose enemy buffs were all dropped.
    EXPECT_EQ(m.find_skill_template(1)->enemy_formulas[0], (std::vector<std::string>{"-attack"}));
    EXPECT_EQ(m.find_skill_template(61)->friend_target_rows[0], 2);
    EXPECT_EQ(m.find_skill_template(76)->friend_target_rows[0], 3);
    EXPECT_EQ(m.find_skilltarget_template(1)->enemy_cmd_fallback, 1);
    EXPECT_EQ(m.find_skilltarget_template(1)->enemy_peer_front, 1);
    EXPECT_EQ(m.find_skilltarget_template(2)->include_self, 1);
    EXPECT_NE(m.find_skilltarget_template(3), nullptr);
    EXPECT_EQ(m.find_aideploy_template(1)->any_free, 1);
    const auto* cfg1 = m.find_round_config_template(1);
    ASSERT_NE(cfg1, nullptr);
    EXPECT_EQ(cfg1->size(), 2u);
    EXPECT_EQ(cfg1->at(1).deploy_number, 1);
    EXPECT_EQ(cfg1->at(2).deal_number, 0);
    ASSERT_NE(m.find_round_config_template(2), nullptr);
}

}  // namespace
}  // namespace battle
