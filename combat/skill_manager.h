// The combat template store. One instance per process (`_instance`), created
// and filled at start-up right after the immediate tables are parsed, and
// destroyed with the game resources. It reads the ten combat tables once;
// the last row with a key wins, replacing the earlier template as a whole.
// Look-ups hand out non-owning pointers valid until the store is destroyed;
// an unknown id answers null.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "combat/table_source.h"
#include "combat/templates.h"

namespace battle {

// Ids of the combat tables in the table manager.
enum COMBAT_TABLE_ID : int {
    TABLE_ROUNDCONFIG = 8,
    TABLE_BUFF = 9,
    TABLE_SKILL = 10,
    TABLE_CARD = 11,
    TABLE_SELECT = 12,
    TABLE_AITARGET = 13,
    TABLE_AIDEPLOY = 14,
    TABLE_TARGETSELECT = 15,
    TABLE_COUNTCARD = 19,
    TABLE_SKILLTARGET = 20,
};

// The column types each combat table must declare, one letter per column:
// 'I' INT, 'S' STRING, 'A' ARRAY (a list; a STRING column serves as well).
const char* combat_table_schema(int table_id);
// How many columns each combat table must declare (highest column read + 1).
int combat_table_columns(int table_id);
// Logs one line per missing or mistyped column; returns how many it found.
int check_combat_table(int table_id, const table_source& t);

class skill_manager {
public:
    using round_map = std::map<int32_t, round_config_template>;

    static skill_manager* _instance;

    // Where `init()` finds the tables; the start-up installs the table
    // manager's look-up. Without one every table reads as empty.
    static void set_table_lookup(table_lookup lookup);

    // Reads the tables in the fixed order; true.
    bool init();
    bool init(const table_lookup& tables);
    void term() {}

    buff_template* find_buff_template(int id);
    const buff_template* find_buff_template(int id) const;
    skill_template* find_skill_template(int id);
    const skill_template* find_skill_template(int id) const;
    skilltarget_template* find_skilltarget_template(int id);
    const skilltarget_template* find_skilltarget_template(int id) const;
    card_template* find_card_template(int id);
    const card_template* find_card_template(int id) const;
    select_template* find_select_template(int id);
    const select_template* find_select_template(int id) const;
    aitarget_template* find_aitarget_template(int id);
    const aitarget_template* find_aitarget_template(int id) const;
    aideploy_template* find_aideploy_template(int id);
    const aideploy_template* find_aideploy_template(int id) const;
    targetselect_template* find_targetselect_template(int id);
    const targetselect_template* find_targetselect_template(int id) const;
    const round_map* find_round_config_template(int id) const;
    const count_card_template* find_count_card_template(const std::string& name) const;

    std::size_t card_count() const { return m_cards.size(); }
    std::size_t skill_count() const { return m_skills.size(); }
    std::size_t buff_count() const { return m_buffs.size(); }

private:
    void read_round_configs(const table_source& t);
    void read_buffs(const table_source& t);
    void read_skills(const table_source& t);
    void read_skilltargets(const table_source& t);
    void read_cards(const table_source& t);
    void read_selects(const table_source& t);
    void read_aitargets(const table_source& t);
    void read_aideploys(const table_source& t);
    void read_targetselects(const table_source& t);
    void read_countcards(const table_source& t);

    std::map<int32_t, round_map> m_round_configs;
    std::map<int32_t, std::unique_ptr<buff_template>> m_buffs;
    std::map<int32_t, std::unique_ptr<skill_template>> m_skills;
    std::map<int32_t, std::unique_ptr<skilltarget_template>> m_skilltargets;
    std::map<int32_t, std::unique_ptr<card_template>> m_cards;
    std::map<int32_t, std::unique_ptr<select_template>> m_selects;
    std::map<int32_t, std::unique_ptr<aitarget_template>> m_aitargets;
    std::map<int32_t, std::unique_ptr<aideploy_template>> m_aideploys;
    std::map<int32_t, std::unique_ptr<targetselect_template>> m_targetselects;
    std::map<std::string, count_card_template> m_countcards;
};

// The current store's template of that id, or null without a store.
const card_template* card_tpl(int id);
const skill_template* skill_tpl(int id);
const buff_template* buff_tpl(int id);

}  // namespace battle
