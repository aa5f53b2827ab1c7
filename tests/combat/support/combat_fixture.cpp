/*
 * Builds rule tables for tests, loads them into a template store, and drives battles and server
 * messages by hand. Rows become table sources either directly or as tab text parsed by LoadTable,
 * and store_scope makes the loaded store the global instance. The scope types, event_sink and
 * recording_sender replace a global in the constructor and restore the old one in the destructor,
 * so nested ones of a kind must end in reverse order. For scripted_server, step must come first,
 * because update, freeze and buff_record fill the last item of the pending message, which send
 * then delivers.
 */
#include "tests/combat/support/combat_fixture.h"

#include <cstring>
#include "core/base/game_event_table.h"

namespace battle::fixture {

namespace {

// Both lookups build one source for each id in this list; an id outside it gives a null pointer,
// even if rows were added for it.
const int kTables[] = {TABLE_ROUNDCONFIG, TABLE_BUFF,     TABLE_SKILL,    TABLE_SKILLTARGET,  TABLE_CARD,
                       TABLE_SELECT,      TABLE_AITARGET, TABLE_AIDEPLOY, TABLE_TARGETSELECT, TABLE_COUNTCARD};

std::vector<cell_type> memory_types(int table_id) {
    std::vector<cell_type> types;
    for (const char* s = combat_table_schema(table_id); *s; ++s)
        types.push_back(*s == 'I' ? cell_type::INT : cell_type::TEXT);
    return types;
}

}  // namespace

// A new row makes the built sources stale, so the caches are dropped. A lookup taken before the
// call then returns null until its kind of lookup is requested again and the cache is refilled.
combat_tables& combat_tables::add(int table_id, const cells& row) {
    m_rows[table_id].push_back(row);
    m_memory.clear();
    m_parsed.clear();
    m_views.clear();
    return *this;
}

std::string combat_tables::tab_text(int table_id) const {
    const char* schema = combat_table_schema(table_id);
    int n = static_cast<int>(std::strlen(schema));
    std::string out;
    for (int c = 0; c < n; ++c) {
        if (c) out += '\t';
        out += schema[c] == 'I' ? "INT" : schema[c] == 'S' ? "STRING" : "ARRAY";
    }
    out += '\n';
    auto it = m_rows.find(table_id);
    if (it == m_rows.end()) return out;
    for (const cells& row : it->second) {
        for (int c = 0; c < n; ++c) {
            if (c) out += '\t';
            auto cell = row.find(c);
            // A missing cell still leaves its separators: with cells 0 and 2 set to 1 and x, a
            // three-column row becomes "1\t\tx". Cells numbered past the schema aren't written.
            if (cell != row.end()) out += cell->second;
        }
        out += '\n';
    }
    return out;
}

table_lookup combat_tables::memory_lookup() const {
    if (m_memory.empty()) {
        for (int id : kTables) {
            auto t = std::make_unique<memory_table>(memory_types(id));
            int n = combat_table_columns(id);
            auto it = m_rows.find(id);
            if (it != m_rows.end()) {
                for (const cells& row : it->second) {
                    std::vector<std::string> fields(n);
                    for (const auto& [c, text] : row)
                        if (c >= 0 && c < n) fields[c] = text;
                    t->add_row(fields);
                }
            }
            m_memory[id] = std::move(t);
        }
    }
    // The lookup keeps a pointer to this object, so it must not be used after the table set is
    // destroyed.
    return [this](int id) -> const table_source* {
        auto it = m_memory.find(id);
        return it == m_memory.end() ? nullptr : it->second.get();
    };
}

table_lookup combat_tables::tab_lookup() const {
    if (m_views.empty()) {
        for (int id : kTables) {
            std::string text = tab_text(id);
            auto t = std::make_unique<LoadTable>();
            t->ReadFileFromText("combat fixture", text.data(), text.size());
            // The view is built on the heap object, and moving the unique_ptr into m_parsed
            // afterwards doesn't move that object, so the view's table stays in place.
            m_views[id] = std::make_unique<tab_table_source>(*t);
            m_parsed[id] = std::move(t);
        }
    }
    return [this](int id) -> const table_source* {
        auto it = m_views.find(id);
        return it == m_views.end() ? nullptr : it->second.get();
    };
}

combat_tables combat_tables::minimal_local_battle() {
    combat_tables t;
    t.add(TABLE_ROUNDCONFIG, {{0, "1"}, {1, "1"}, {2, "1"}, {3, "0"}, {4, "1"}, {5, "1"}, {6, "10"}});
    t.add(TABLE_ROUNDCONFIG, {{0, "2"}, {1, "1"}, {2, "2"}, {3, "0"}, {4, "0"}, {5, "0"}, {6, "10"}});
    t.add(TABLE_ROUNDCONFIG, {{0, "3"}, {1, "2"}, {2, "1"}});
    t.add(TABLE_CARD, {{0, "1001"},
                       {1, "Militia"},
                       {3, "0"},
                       {8, "1"},
                       {9, "10"},
                       {10, "10"},
                       {11, "1|2|3"},
                       {18, "1"},
                       {24, "1"},
                       {26, "1"}});
    // The rows link by id: skill 1 names skill target row 1 in column 15, and skills 61 and 76
    // name rows 2 and 3 in column 8. Their buffs, in columns 11 and 4, have the same ids as the
    // skills.
    t.add(TABLE_SKILL, {{0, "1"}, {1, "Attack"}, {11, "1"}, {12, "-attack"}, {15, "1"}, {24, "100"}});
    t.add(TABLE_SKILL, {{0, "61"}, {1, "Deal"}, {4, "61"}, {8, "2"}, {24, "100"}});
    t.add(TABLE_SKILL, {{0, "76"}, {1, "Enter"}, {4, "76"}, {8, "3"}, {24, "100"}});
    for (const char* id : {"1", "61", "76"}) t.add(TABLE_BUFF, {{0, id}, {3, id}, {13, "1"}, {28, "1"}});
    t.add(TABLE_SKILLTARGET, {{0, "1"}, {7, "1"}, {8, "1"}});
    t.add(TABLE_SKILLTARGET, {{0, "2"}, {4, "1"}});
    t.add(TABLE_SKILLTARGET, {{0, "3"}});
    t.add(TABLE_AIDEPLOY, {{0, "1"}, {1, "1"}});
    return t;
}

store_scope::store_scope(const combat_tables& tables, bool through_tab_reader)
    : m_store(std::make_unique<skill_manager>()), m_previous(skill_manager::_instance) {
    m_store->init(through_tab_reader ? tables.tab_lookup() : tables.memory_lookup());
    skill_manager::_instance = m_store.get();
}

// This body runs before m_store is destroyed, so the global pointer is already back on the
// previous store when this one goes away.
store_scope::~store_scope() { skill_manager::_instance = m_previous; }

random_scope::random_scope(std::vector<long> values)
    : m_source(std::move(values)), m_previous(set_random_source(&m_source)) {}

random_scope::~random_scope() { set_random_source(m_previous); }

object_card* place_card(combat& battle, int32_t card_id, int camp, int area, int pos) {
    object_card* c = battle.new_object_card(card_id, camp, 0);
    if (c) battle.add(c, camp, area, pos);
    return c;
}

void run_queues(combat& battle) {
    skill_agent* a = battle.agent();
    if (!a) return;
    // The queue head is erased after it has run. The guard ends the loop after 1000 queues without
    // reporting anything, so entries that keep queueing more can leave work behind.
    for (int guard = 0; a->run_test() && guard < 1000; ++guard) {
        a->run_queue(battle, a->get_queue(-1));
        a->erase_queue_head();
    }
}

// Each state is set before the objects are told to enter it, and the queues are emptied before the
// next phase that needs their results. No run follows the deployment, so anything it queues waits
// for the run after the enter phase. Camp 0 alone deploys a card.
void play_first_round(combat& b) {
    b.set_round(1);
    b.set_current_state(COMBAT_STATE_ROUND_DEAL, 1);
    for (int camp = 0; camp < 2; ++camp)
        if (object* c = b.cmd(camp)) c->enter_state_rounddeal();
    run_queues(b);
    b.set_current_state(COMBAT_STATE_ROUND_DEPLOY, 1);
    if (object* c = b.cmd(0)) {
        c->enter_state_rounddeploy();
        c->deploy_card(101, 1);
    }
    b.set_current_state(COMBAT_STATE_ROUND_ENTER, 1);
    for (int camp = 0; camp < 2; ++camp)
        if (object* c = b.cmd(camp)) c->enter_state_roundenter();
    run_queues(b);
    b.set_current_state(COMBAT_STATE_ROUND_FIGHT, 2);
    for (int camp = 0; camp < 2; ++camp)
        for (int p = 1; p <= 6; ++p)
            if (object* o = b.field_object(camp, p)) o->on_state_roundfight();
    run_queues(b);
}

std::vector<found_effect> effect_records(const combat& battle) {
    std::vector<found_effect> out;
    const skill_agent* a = battle.agent();
    if (!a) return out;
    auto take = [&](int32_t q, int g, int k, const record_buff& rb) {
        for (const auto& e : rb.effects) {
            if (!e) continue;
            found_effect f;
            f.queue_id = q;
            f.group = g;
            f.batch = k;
            f.buff_id = rb.buff_id;
            f.hit_result = rb.hit_result;
            f.effect = *e;
            out.push_back(f);
        }
    };
    std::vector<int32_t> queues;
    a->record_get_queue_id_list(queues);
    for (int32_t q : queues)
        for (int g = 0; g < SKILL_RUN_GROUP_NUM; ++g)
            for (int k = 0, n = a->record_get_batch_num(q, g); k < n; ++k)
                for (int i = 0, m = a->record_get_batch_entry_num(q, g, k); i < m; ++i) {
                    // A skill record carries a list of buff records, while a buff record stands
                    // alone. Both go through take, so the result doesn't tell which kind an effect
                    // came from.
                    record_ptr r = a->record_get_entry(q, g, k, i);
                    if (r->record_type() == RECORD_SKILL)
                        for (const auto& rb : static_cast<const record_skill&>(*r).buffs) take(q, g, k, *rb);
                    else if (r->record_type() == RECORD_BUFF)
                        take(q, g, k, static_cast<const record_buff&>(*r));
                }
    return out;
}

std::vector<skill_entry_ptr> queued_entries(const combat& battle) {
    std::vector<skill_entry_ptr> out;
    if (!battle.agent()) return out;
    for (const auto& [id, q] : battle.agent()->queues()) {
        for (const q_group& g : q.groups) {
            // Within a group the main batches come before the repeat ones. The q_type test is what
            // makes the static cast to skill_q_entry valid.
            for (const auto* list : {&g.main, &g.repeat})
                for (const q_batch& b : *list)
                    for (const auto& e : b.entries)
                        if (e->q_type() == 0) out.push_back(std::static_pointer_cast<skill_q_entry>(e));
        }
    }
    return out;
}

player_scope::player_scope(int64_t id, uint32_t key, std::string name, int level, int32_t value3)
    : m_previous(player_values_source()) {
    player_values v;
    v.id = id;
    v.session_key = key;
    v.name = std::move(name);
    v.level = level;
    v.value3 = value3;
    // The lambda holds its own copy of v, because the local ends with the constructor while the
    // source is called later.
    player_values_source() = [v] { return v; };
}

player_scope::~player_scope() { player_values_source() = m_previous; }

event_sink::event_sink() : m_previous(combat::s_push_game_event) {
    combat::s_push_game_event = [this](int id, const std::vector<std::string>& args) {
        m_pending.emplace_back(id, args);
    };
}

event_sink::~event_sink() { combat::s_push_game_event = m_previous; }

std::vector<event_sink::event> event_sink::deliver() {
    std::vector<event> out;
    out.swap(m_pending);
    return out;
}

std::vector<std::pair<int, int>> event_sink::stages() {
    std::vector<std::pair<int, int>> out;
    // Calling deliver empties the pending list, so events of other kinds are lost too, and a
    // second call returns just the stages pushed since.
    for (const event& e : deliver())
        if (e.first == GED_COMBAT_STAGE_CHANGED && e.second.size() == 2)
            out.emplace_back(std::stoi(e.second[0]), std::stoi(e.second[1]));
    return out;
}

recording_sender::recording_sender() : m_previous(combat_request_sender()) {
    combat_request_sender() = [this](CMsgCache* cache, bool show) {
        m_sent.emplace_back(cache);
        m_shown.push_back(show);
        return 1;
    };
}

recording_sender::~recording_sender() { combat_request_sender() = m_previous; }

std::size_t recording_sender::count(int message_id) const {
    std::size_t n = 0;
    for (const auto& c : m_sent)
        if (c->message()->get_id() == message_id) ++n;
    return n;
}

XNetProto::StateChangeItem& scripted_server::step(int state, int phase, int32_t round) {
    XNetProto::StateChangeItem* item = m_msg.add_items();
    item->state_id = static_cast<int8_t>(state);
    item->phase = static_cast<int8_t>(phase);
    item->round = round;
    return *item;
}

void scripted_server::update(const std::vector<std::pair<int, int32_t>>& pairs) {
    XNetProto::ObjectUpdate* u = m_msg.items[m_msg.items.size() - 1].add_update_object();
    for (const auto& [index, value] : pairs) {
        *u->add_mark() = static_cast<uint8_t>(index);
        *u->add_data() = value;
    }
}

void scripted_server::freeze(int32_t camp0_mask, int32_t camp1_mask) {
    auto& masks = m_msg.items[m_msg.items.size() - 1].freeze_masks;
    masks.clear();
    masks.push_back(camp0_mask);
    masks.push_back(camp1_mask);
}

void scripted_server::buff_record(int32_t queue, int group, int32_t buff_id, int32_t user, int32_t target, int hit,
                                  int32_t effect_kind, std::vector<int32_t> values) {
    XNetProto::StateChangeItem& item = m_msg.items[m_msg.items.size() - 1];
    XNetProto::RecordQueue* q = item.add_queue_record();
    q->queue_id = queue;
    for (int g = 0; g <= group; ++g) q->add_group_record();
    XNetProto::RecordEntry* e = q->groups[static_cast<std::size_t>(group)].add_batch_record()->add_entry();
    e->kind = 1;
    e->buff_record.buff_id = buff_id;
    e->buff_record.user_id = user;
    e->buff_record.target_id = target;
    e->buff_record.hit = static_cast<uint8_t>(hit);
    XNetProto::RecordEffect* fx = e->buff_record.add_effect();
    fx->effect_kind = effect_kind;
    fx->values.clear();
    for (int32_t v : values) fx->values.push_back(v);
    fx->object_id = target;
    fx->action = 0;
}

void scripted_server::send() {
    combat_state_changed(m_msg);
    m_msg = XNetProto::SC_Combat_State_Changed();
}

}  // namespace battle::fixture
