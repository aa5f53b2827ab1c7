/*
 * Turns the rows of ten combat tables into templates that the rest of the battle looks up by key.
 * init obtains each table through a table_lookup, checks its columns against a schema string, and
 * hands it to one reader, which fills one map of the manager. Column numbers in the readers are
 * zero-based positions in that schema, so a schema and its reader must change together. The
 * manager keeps ownership and finders return plain pointers, null for an unknown key. card_tpl,
 * skill_tpl and buff_tpl reach the same finders through the shared _instance pointer.
 */
#include "combat/skill_manager.h"

#include <cstring>

#include "combat/condition.h"
#include "engine/base/diagnostics.h"

namespace battle {

// Starts null. The free functions at the end of the file test it before each lookup and answer
// null while it is unset.
skill_manager* skill_manager::_instance = nullptr;

namespace {

// The function-local static is built on first call, so set_table_lookup works even when called
// during static initialization elsewhere.
table_lookup& installed_lookup() {
    static table_lookup lookup;
    return lookup;
}

// Returns a borrowed pointer, null when the id is absent. It takes a const map yet yields a
// mutable T, because constness of a unique_ptr does not reach the object it owns; this lets one
// helper serve both finder overloads. The pointer dies when its map entry is replaced or erased.
template <class T>
T* find_in(const std::map<int32_t, std::unique_ptr<T>>& m, int id) {
    auto it = m.find(id);
    return it == m.end() ? nullptr : it->second.get();
}

}  // namespace

const char* combat_table_schema(int table_id) {
    switch (table_id) {
        case TABLE_ROUNDCONFIG: return "IIIIIII";
        case TABLE_BUFF: return "ISIIIIIIIIIIIIIAAAIIIIIIIIIIIIIIIIII";
        case TABLE_SKILL: return "ISIIAAAAIIIAAAAIIIIIIIIIIAAIISAIS";
        case TABLE_CARD: return "ISIIIIIIIIIAAAAAAAAAAAAIIIASSSSSSSSS";
        case TABLE_SELECT: return "IIIIAAAASIIIIII";
        case TABLE_AITARGET: return "IIISIIIIIAAAAIS";
        case TABLE_AIDEPLOY: return "IIIIIIIIIIIIS";
        case TABLE_TARGETSELECT: return "ISAAAAIIIII";
        case TABLE_COUNTCARD: return "ISIIIIII";
        case TABLE_SKILLTARGET: return "IIAAIAAIIIIIIAAAAAAISSS";
        default: return "";
    }
}

int combat_table_columns(int table_id) { return static_cast<int>(std::strlen(combat_table_schema(table_id))); }

// Returns the number of problems and logs each one, but changes nothing in the table. All missing
// trailing columns together count as one problem, while each mistyped column counts separately.
// With a seven-column schema and a five-column table, the result is 1 plus the mismatches among
// columns 0 to 4. Surplus columns are ignored.
int check_combat_table(int table_id, const table_source& t) {
    const char* schema = combat_table_schema(table_id);
    int problems = 0;
    int n = static_cast<int>(std::strlen(schema));
    if (t.column_count() < n) {
        eng::logLine("Combat table %d: has %d columns, expected %d; the missing columns read as empty.", table_id,
                     t.column_count(), n);
        ++problems;
    }
    // Both bounds are needed: the first keeps the index inside the schema, the second keeps
    // column_type from being asked about a column the table lacks.
    for (int c = 0; c < n && c < t.column_count(); ++c) {
        // S and A both demand a TEXT cell, so they differ only in the wording of the log message.
        // A cell type that is neither INT nor TEXT fails for every schema letter.
        bool want_int = schema[c] == 'I';
        bool is_int = t.column_type(c) == cell_type::INT;
        bool is_text = t.column_type(c) == cell_type::TEXT;
        if ((want_int && !is_int) || (!want_int && !is_text)) {
            eng::logLine("Combat table %d: column %d has the wrong type (expected %s); it reads as empty.", table_id, c,
                         want_int ? "INT" : (schema[c] == 'A' ? "ARRAY or STRING" : "STRING"));
            ++problems;
        }
    }
    return problems;
}

// Affects later calls of init without arguments only; templates already loaded stay as they are.
void skill_manager::set_table_lookup(table_lookup lookup) { installed_lookup() = std::move(lookup); }

bool skill_manager::init() { return init(installed_lookup()); }

// Loads each table that the lookup supplies. Maps are not cleared first, so a second call replaces
// templates whose ids come up again, which invalidates pointers to the old ones, and keeps the
// rest.
bool skill_manager::init(const table_lookup& tables) {
    struct step {
        int id;
        void (skill_manager::*read)(const table_source&);
    };
    // Each reader fills its own map and consults no other, so the order of the steps creates no
    // dependency between readers. A new table needs a line here as well as a schema and a reader.
    static const step steps[] = {
        {TABLE_ROUNDCONFIG, &skill_manager::read_round_configs},
        {TABLE_BUFF, &skill_manager::read_buffs},
        {TABLE_SKILL, &skill_manager::read_skills},
        {TABLE_SKILLTARGET, &skill_manager::read_skilltargets},
        {TABLE_CARD, &skill_manager::read_cards},
        {TABLE_SELECT, &skill_manager::read_selects},
        {TABLE_AITARGET, &skill_manager::read_aitargets},
        {TABLE_AIDEPLOY, &skill_manager::read_aideploys},
        {TABLE_TARGETSELECT, &skill_manager::read_targetselects},
        {TABLE_COUNTCARD, &skill_manager::read_countcards},
    };
    for (const step& s : steps) {
        // An empty lookup yields null for each step, which is handled like a table that was not
        // found: the step is skipped and its map stays untouched.
        const table_source* t = tables ? tables(s.id) : nullptr;
        if (!t) continue;
        // A table without rows skips the check, so its layout is not logged, and its reader then
        // loops zero times. The problem count is dropped: a mismatched table is still read.
        if (t->row_count() > 0) check_combat_table(s.id, *t);
        (this->*s.read)(*t);
    }
    // True even when tables were absent or had problems, so callers cannot use the result to tell
    // whether a particular template exists.
    return true;
}

void skill_manager::read_round_configs(const table_source& t) {
    for (int i = 0; i < t.row_count(); ++i) {
        table_row r(t, i);
        round_config_template tpl;
        tpl.round = r.read_int(2);
        tpl.sp_recovery = r.read_int(3);
        tpl.deploy_number = r.read_int(4);
        tpl.deal_number = r.read_int(5);
        tpl.leadership_limit = r.read_int(6);
        // Two-level key: the config id from column 1, then the round from column 2. Rows sharing a
        // config id collect in one inner map, and a repeated id and round pair keeps the last row.
        m_round_configs[r.read_int(1)][tpl.round] = tpl;
    }
}

void skill_manager::read_buffs(const table_source& t) {
    for (int i = 0; i < t.row_count(); ++i) {
        table_row r(t, i);
        auto tpl = std::make_unique<buff_template>();
        tpl->id = r.read_int(0);
        tpl->name = r.read_text(1);
        tpl->effect_kind = r.read_int(3);
        // Parameters 0 to 4 come from columns 4 to 8.
        for (int k = 0; k < 5; ++k) tpl->params[k] = r.read_int(4 + k);
        tpl->role = r.read_int(2);
        tpl->priority = r.read_int(9);
        tpl->max_activations = r.read_int(12);
        tpl->activate_without_trigger = r.read_int(13);
        tpl->react_to_damage = r.read_int(14);
        tpl->own_cmd_skills = r.read_list(15, DROP_ZERO);
        tpl->enemy_cmd_skills = r.read_list(16, DROP_ZERO);
        tpl->card_skills = r.read_list(17, DROP_ZERO);
        tpl->hit_on_owner = r.read_int(18);
        tpl->hit_by_owner = r.read_int(19);
        tpl->other_hit = r.read_int(20);
        tpl->friend_moves_front = r.read_int(24);
        tpl->enemy_moves_front = r.read_int(25);
        tpl->activation_state = r.read_int(26);
        tpl->leave_state = r.read_int(27);
        tpl->inhibit = r.read_int(21);
        tpl->owner_death = r.read_int(22);
        tpl->other_death = r.read_int(23);
        tpl->one_shot = r.read_int(28);
        tpl->end_state = r.read_int(32);
        tpl->end_owner_leaves_field = r.read_int(29);
        tpl->end_user_leaves_front = r.read_int(30);
        tpl->end_user_leaves_back = r.read_int(31);
        tpl->end_on_damage = r.read_int(34);
        tpl->duration_round_ends = r.read_int(35);
        // The map takes ownership under the row's own id. A later row with the same id destroys
        // the earlier template and takes its place; the other readers that store by id behave the
        // same way.
        int key = tpl->id;
        m_buffs[key] = std::move(tpl);
    }
}

void skill_manager::read_skills(const table_source& t) {
    for (int i = 0; i < t.row_count(); ++i) {
        table_row r(t, i);
        auto tpl = std::make_unique<skill_template>();
        tpl->id = r.read_int(0);
        tpl->name = r.read_text(1);
        tpl->active = r.read_int(2);
        tpl->trigger_state = r.read_int(3);
        tpl->skill_class = r.read_int(18);
        tpl->group = r.read_int(19);
        tpl->sp_cost = r.read_int(21);
        tpl->hp_cost = r.read_int(22);
        tpl->level = r.read_int(23);
        tpl->user_condition = r.read_text(29);
        tpl->ai_target_rows = r.read_list(30, DROP_MINUS_ONE);
        tpl->use_positions = r.read_list(25, DROP_MINUS_ONE);
        tpl->owner_leave_positions = r.read_list(26, DROP_MINUS_ONE);
        tpl->end_user_leaves_back = r.read_int(27);
        tpl->end_user_leaves_front = r.read_int(28);
        // Both buff lists must be read before the loop below, since their sizes decide which
        // formula cells are read.
        tpl->friend_buffs = r.read_list(4, DROP_BOTH);
        tpl->enemy_buffs = r.read_list(11, DROP_BOTH);
        // Slot k pairs a buff with its target row and formula. With two friend buffs, formulas
        // come from columns 5 and 6 and column 7 is skipped, while target rows are still read from
        // columns 8, 9 and 10. A fourth buff in a list would get neither a row nor a formula here.
        for (int k = 0; k < 3; ++k) {
            tpl->friend_target_rows[k] = r.read_int(8 + k);
            tpl->enemy_target_rows[k] = r.read_int(15 + k);
            // A formula cell is read only for a buff the list actually has.
            if (k < static_cast<int>(tpl->friend_buffs.size())) tpl->friend_formulas[k] = r.read_text_list(5 + k);
            if (k < static_cast<int>(tpl->enemy_buffs.size())) tpl->enemy_formulas[k] = r.read_text_list(12 + k);
        }
        tpl->hit_rate = r.read_int(24);
        tpl->manual_select_count = r.read_int(31);
        int key = tpl->id;
        m_skills[key] = std::move(tpl);
    }
}

void skill_manager::read_skilltargets(const table_source& t) {
    for (int i = 0; i < t.row_count(); ++i) {
        table_row r(t, i);
        auto tpl = std::make_unique<skilltarget_template>();
        tpl->id = r.read_int(0);
        tpl->affects_stubs = r.read_int(1);
        tpl->friend_positions = r.read_list(2, DROP_MINUS_ONE);
        tpl->friend_directions = r.read_list(3, DROP_BOTH);
        // The two sides are laid out differently: friend positions precede directions (columns 2
        // and 3), and enemy positions also precede directions (5 and 6), with include_self between
        // the pairs in column 4.
        tpl->enemy_directions = r.read_list(6, DROP_BOTH);
        tpl->enemy_positions = r.read_list(5, DROP_MINUS_ONE);
        tpl->enemy_cmd_fallback = r.read_int(7);
        tpl->include_self = r.read_int(4);
        tpl->exclude_self = r.read_int(19);
        tpl->enemy_peer_front = r.read_int(8);
        tpl->enemy_peer_back = r.read_int(9);
        tpl->neighbours = r.read_int(10);
        tpl->random_keep_friend = r.read_int(11);
        tpl->random_keep_enemy = r.read_int(12);
        tpl->allowed_races = r.read_list(13);
        tpl->barred_races = r.read_list(14);
        tpl->allowed_corenames = r.read_list(15);
        tpl->barred_corenames = r.read_list(16);
        tpl->allowed_cardcamps = r.read_list(17);
        tpl->barred_cardcamps = r.read_list(18);
        tpl->pick_lowest_by = r.read_text(21);
        tpl->pick_highest_by = r.read_text(22);
        tpl->target_condition = r.read_text(20);
        int key = tpl->id;
        m_skilltargets[key] = std::move(tpl);
    }
}

void skill_manager::read_cards(const table_source& t) {
    // Maps text slot to column; -1 leaves the slot at its default. Slot 2 reads column 28 but slot
    // 3 reads column 30, so the mapping cannot be replaced by an offset.
    static const int text_cols[11] = {27, -1, 28, 30, 31, 32, 33, 34, -1, 35, -1};
    for (int i = 0; i < t.row_count(); ++i) {
        table_row r(t, i);
        auto tpl = std::make_unique<card_template>();
        tpl->id = r.read_int(0);
        tpl->name = r.read_text(1);
        tpl->rarity = r.read_int(4);
        tpl->race = r.read_int(5);
        tpl->cardcamp = r.read_int(6);
        tpl->corename = r.read_int(7);
        tpl->leadership = r.read_int(8);
        tpl->attack = r.read_int(9);
        tpl->maxhp = r.read_int(10);
        tpl->outside = r.read_int(3);
        // Groups count from 1 but the array from 0: group 1 is column 12 and lands in skills[0].
        // The schema has array columns up to 22, so GROUP_NUM cannot exceed 11 without running
        // into the integer at column 23.
        for (int g = 1; g <= card_template::GROUP_NUM; ++g) tpl->skills[g - 1] = r.read_list(11 + g);
        tpl->deploy_positions = r.read_list(11);
        tpl->ai_deploy_rows = r.read_list(26);
        tpl->strength = r.read_int(24);
        tpl->skillvalue = r.read_int(25);
        for (int k = 0; k < 11; ++k)
            if (text_cols[k] >= 0) tpl->texts[k] = r.read_text(text_cols[k]);
        // Keeps the low byte only: 256 becomes 0 and -1 becomes 255.
        tpl->blink = static_cast<uint8_t>(r.read_int(23) & 0xFF);
        int key = tpl->id;
        m_cards[key] = std::move(tpl);
    }
}

void skill_manager::read_selects(const table_source& t) {
    // Keeps the low byte and reads it as signed, so a cell of 255 and a cell of -1 both give -1,
    // and 200 gives -56. Values outside -128 to 127 therefore wrap instead of being clamped.
    auto s8 = [](int32_t v) { return static_cast<int8_t>(static_cast<uint8_t>(v & 0xFF)); };
    for (int i = 0; i < t.row_count(); ++i) {
        table_row r(t, i);
        auto tpl = std::make_unique<select_template>();
        tpl->id = r.read_int(0);
        tpl->source_area = s8(r.read_int(1));
        tpl->source_pos = s8(r.read_int(2));
        tpl->source_relpos = s8(r.read_int(3));
        tpl->corenames = r.read_list(4, DROP_BOTH);
        tpl->races = r.read_list(5, DROP_BOTH);
        tpl->cardcamps = r.read_list(6, DROP_BOTH);
        tpl->cardids = r.read_list(7, DROP_BOTH);
        std::string filter = r.read_text(8);
        // The condition object is created once per row at load time, unlike the conditions of
        // skills and AI targets, which are stored as text.
        tpl->filter = condition_compare::create(filter);
        tpl->dest_area = s8(r.read_int(9));
        tpl->dest_pos = s8(r.read_int(10));
        tpl->dest_direction = s8(r.read_int(11));
        tpl->any_front = s8(r.read_int(12));
        tpl->any_back = s8(r.read_int(13));
        tpl->count = r.read_int(14);
        int key = tpl->id;
        m_selects[key] = std::move(tpl);
    }
}

void skill_manager::read_aitargets(const table_source& t) {
    for (int i = 0; i < t.row_count(); ++i) {
        table_row r(t, i);
        auto tpl = std::make_unique<aitarget_template>();
        tpl->id = r.read_int(0);
        tpl->not_immune = r.read_int(5);
        tpl->relation = r.read_int(1);
        tpl->object_type = r.read_int(2);
        tpl->front_pos_empty = r.read_int(6);
        tpl->back_pos_occupied = r.read_int(7);
        tpl->peer_pos_empty = r.read_int(8);
        tpl->random_keep = r.read_int(13);
        tpl->pick_highest_by = r.read_text(14);
        tpl->target_condition = r.read_text(3);
        tpl->allowed_groups = r.read_list(9, DROP_BOTH);
        tpl->barred_groups = r.read_list(10, DROP_BOTH);
        tpl->allowed_skill_ids = r.read_list(11, DROP_BOTH);
        tpl->barred_skill_ids = r.read_list(12, DROP_BOTH);
        int key = tpl->id;
        m_aitargets[key] = std::move(tpl);
    }
}

void skill_manager::read_aideploys(const table_source& t) {
    for (int i = 0; i < t.row_count(); ++i) {
        table_row r(t, i);
        auto tpl = std::make_unique<aideploy_template>();
        tpl->id = r.read_int(0);
        tpl->any_free = r.read_int(1);
        tpl->front_topmost = r.read_int(2);
        tpl->front_bottommost = r.read_int(3);
        tpl->back_topmost = r.read_int(4);
        tpl->back_bottommost = r.read_int(5);
        tpl->free_column_front = r.read_int(6);
        tpl->front_of_occupied_back = r.read_int(7);
        tpl->enemy_select = r.read_int(8);
        tpl->enemy_placement = r.read_int(9);
        tpl->friend_select = r.read_int(10);
        tpl->friend_line = r.read_int(11);
        int key = tpl->id;
        m_aideploys[key] = std::move(tpl);
    }
}

void skill_manager::read_targetselects(const table_source& t) {
    for (int i = 0; i < t.row_count(); ++i) {
        table_row r(t, i);
        auto tpl = std::make_unique<targetselect_template>();
        tpl->id = r.read_int(0);
        tpl->condition = r.read_text(1);
        tpl->allowed_camps = r.read_list(2, DROP_BOTH);
        tpl->barred_camps = r.read_list(3, DROP_BOTH);
        // Races are stored barred first, then allowed, the reverse of the camp columns just before
        // them.
        tpl->barred_races = r.read_list(4, DROP_BOTH);
        tpl->allowed_races = r.read_list(5, DROP_BOTH);
        tpl->allowed_skill_id = r.read_int(6);
        tpl->barred_skill_id = r.read_int(7);
        tpl->allowed_skill_group = r.read_int(8);
        tpl->barred_skill_group = r.read_int(9);
        tpl->stubs_match = r.read_int(10);
        int key = tpl->id;
        m_targetselects[key] = std::move(tpl);
    }
}

void skill_manager::read_countcards(const table_source& t) {
    for (int i = 0; i < t.row_count(); ++i) {
        table_row r(t, i);
        count_card_template tpl;
        // Only a positive cell sets the flag; 0 and negative values leave it false.
        tpl.other_camp = r.read_int(2) > 0;
        tpl.area = r.read_int(3);
        tpl.corename = r.read_int(4);
        tpl.race = r.read_int(5);
        tpl.cardcamp = r.read_int(6);
        tpl.rarity = r.read_int(7);
        // Keyed by the text in column 1, not by a numeric id, and stored by value. A repeated name
        // overwrites the earlier entry in place.
        m_countcards[r.read_text(1)] = tpl;
    }
}

// Generates the mutable and the const finder for one map, so the two cannot drift apart. It suits
// only maps from an int id to a unique_ptr, which is why round configs and count cards have
// handwritten finders.
#define BATTLE_FIND(type, fn, member)                               \
    type* skill_manager::fn(int id) { return find_in(member, id); } \
    const type* skill_manager::fn(int id) const { return find_in(member, id); }

BATTLE_FIND(buff_template, find_buff_template, m_buffs)
BATTLE_FIND(skill_template, find_skill_template, m_skills)
BATTLE_FIND(skilltarget_template, find_skilltarget_template, m_skilltargets)
BATTLE_FIND(card_template, find_card_template, m_cards)
BATTLE_FIND(select_template, find_select_template, m_selects)
BATTLE_FIND(aitarget_template, find_aitarget_template, m_aitargets)
BATTLE_FIND(aideploy_template, find_aideploy_template, m_aideploys)
BATTLE_FIND(targetselect_template, find_targetselect_template, m_targetselects)

#undef BATTLE_FIND

const skill_manager::round_map* skill_manager::find_round_config_template(int id) const {
    // Returns all rounds of one config; the caller still has to look up the round in the inner
    // map. The pointer refers to the live map, so a later load can change what it shows.
    auto it = m_round_configs.find(id);
    return it == m_round_configs.end() ? nullptr : &it->second;
}

const count_card_template* skill_manager::find_count_card_template(const std::string& name) const {
    // The name must match exactly, including case.
    auto it = m_countcards.find(name);
    return it == m_countcards.end() ? nullptr : &it->second;
}

// Null means either that no manager is set or that the id is unknown; callers cannot tell the two
// apart and must check before use.
const card_template* card_tpl(int id) {
    return skill_manager::_instance ? skill_manager::_instance->find_card_template(id) : nullptr;
}
const skill_template* skill_tpl(int id) {
    return skill_manager::_instance ? skill_manager::_instance->find_skill_template(id) : nullptr;
}
const buff_template* buff_tpl(int id) {
    return skill_manager::_instance ? skill_manager::_instance->find_buff_template(id) : nullptr;
}

}  // namespace battle
