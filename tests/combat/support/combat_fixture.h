// Test fixtures for the combat rules.
//
// `combat_tables` builds the ten combat tables from sparse rows (column ->
// cell text). Every table is padded to its full typed column count, so a row
// names only the columns that matter. The set is served either as in-memory
// tables or as tab text parsed by the game's table reader.
//
// `store_scope` installs a template store built from a table set as the
// process's store for the life of the scope.
//
// `recording_battle` is a local battle that records the events it is given.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "combat/combat.h"
#include "combat/object_card.h"
#include "combat/random_source.h"
#include "combat/skill_manager.h"
#include "combat/tab_table.h"
#include "combat/combat_server.h"
#include "engine/base/object.h"
#include "net/messages/messages.h"
#include "core/tab/tab.h"

namespace battle::fixture {

using cells = std::map<int, std::string>;

class combat_tables {
public:
    combat_tables& add(int table_id, const cells& row);
    // The tab text of a table: its type line, then one line per row.
    std::string tab_text(int table_id) const;
    // In-memory tables; every combat table exists, possibly empty.
    table_lookup memory_lookup() const;
    // Tables parsed from their tab text by the game's reader.
    table_lookup tab_lookup() const;

    // The smallest table set of a local battle: card 1001 (attack 10, hp 10,
    // deploy 1-3, attack skill 1), the system skills 1, 61 and 76 with their
    // buffs and target rows, round configurations 1 and 2, deploy row 1.
    static combat_tables minimal_local_battle();

private:
    std::map<int, std::vector<cells>> m_rows;
    mutable std::map<int, std::unique_ptr<memory_table>> m_memory;
    mutable std::map<int, std::unique_ptr<LoadTable>> m_parsed;
    mutable std::map<int, std::unique_ptr<tab_table_source>> m_views;
};

class store_scope {
public:
    explicit store_scope(const combat_tables& tables, bool through_tab_reader = false);
    ~store_scope();
    store_scope(const store_scope&) = delete;
    store_scope& operator=(const store_scope&) = delete;
    skill_manager& store() { return *m_store; }

private:
    std::unique_ptr<skill_manager> m_store;
    skill_manager* m_previous;
};

class recording_battle : public pve {
public:
    void push_event(const skill_event& e) override { events.push_back(e); }
    int handle_event(const skill_event& e) override {
        handled.push_back(e);
        return 0;
    }
    std::vector<skill_event> events;
    std::vector<skill_event> handled;
};

class recording_server_battle : public pvp {
public:
    recording_server_battle() : pvp(0) {}
    void push_event(const skill_event& e) override { events.push_back(e); }
    std::vector<skill_event> events;
};

// The local player as the player data would give it, for the scope.
class player_scope {
public:
    explicit player_scope(int64_t id = 7001, uint32_t key = 0xC0FFEE, std::string name = "tester", int level = 12,
                          int32_t value3 = 5);
    ~player_scope();
    player_scope(const player_scope&) = delete;
    player_scope& operator=(const player_scope&) = delete;

private:
    std::function<player_values()> m_previous;
};

// Collects the battle's game events and hands them out once per frame, as
// the event bus delivers them.
class event_sink {
public:
    using event = std::pair<int, std::vector<std::string>>;
    event_sink();
    ~event_sink();
    event_sink(const event_sink&) = delete;
    event_sink& operator=(const event_sink&) = delete;
    // The events queued since the last call.
    std::vector<event> deliver();
    // Only the stage changes, as (state, sub-phase).
    std::vector<std::pair<int, int>> stages();

private:
    std::vector<event> m_pending;
    std::function<void(int, const std::vector<std::string>&)> m_previous;
};

// Keeps every request the server-driven flow sends, in order.
class recording_sender {
public:
    recording_sender();
    ~recording_sender();
    recording_sender(const recording_sender&) = delete;
    recording_sender& operator=(const recording_sender&) = delete;
    std::size_t size() const { return m_sent.size(); }
    int id(std::size_t i) const { return m_sent[i]->message()->get_id(); }
    bool shown(std::size_t i) const { return m_shown[i]; }
    template <class Msg>
    const Msg* get(std::size_t i) const {
        return i < m_sent.size() ? dynamic_cast<const Msg*>(m_sent[i]->message()) : nullptr;
    }
    template <class Msg>
    const Msg* last() const {
        return m_sent.empty() ? nullptr : get<Msg>(m_sent.size() - 1);
    }
    std::size_t count(int message_id) const;
    void clear() {
        m_sent.clear();
        m_shown.clear();
    }

private:
    std::vector<eng::Ref<CMsgCache>> m_sent;
    std::vector<bool> m_shown;
    request_sender m_previous;
};

// A scripted server: state-change items built by hand, handed over as one
// state-change message.
class scripted_server {
public:
    // Appends an item and returns it for filling.
    XNetProto::StateChangeItem& step(int state, int phase, int32_t round);
    // An object update of the last item: (index, value) pairs.
    void update(const std::vector<std::pair<int, int32_t>>& pairs);
    void freeze(int32_t camp0_mask, int32_t camp1_mask);
    // One buff record with one effect in queue `queue`, group `group`.
    void buff_record(int32_t queue, int group, int32_t buff_id, int32_t user, int32_t target, int hit,
                     int32_t effect_kind, std::vector<int32_t> values);
    // Sends everything scripted so far as one message and starts afresh.
    void send();
    const XNetProto::SC_Combat_State_Changed& message() const { return m_msg; }

private:
    XNetProto::SC_Combat_State_Changed m_msg;
};

// Installs a scripted random source for the life of the scope: the draws
// return the given numbers in turn, then the last one again.
class random_scope {
public:
    explicit random_scope(std::vector<long> values);
    ~random_scope();
    random_scope(const random_scope&) = delete;
    random_scope& operator=(const random_scope&) = delete;

private:
    scripted_random m_source;
    random_source* m_previous;
};

// A card created and put straight into an area of a camp (no move hooks,
// no skills fired). Null when the card id has no template.
object_card* place_card(combat& battle, int32_t card_id, int camp, int area, int pos = -1);

// Runs every queued entry of the battle's agent, queue by queue.
void run_queues(combat& battle);

// Plays the first round of a local battle built from the minimal tables (or
// ones shaped like them): both camps' deal, card 101 deployed at position 1
// and entered, then the field's fight, each followed by the agent's run.
void play_first_round(combat& battle);

// Every effect record in the battle's record tree, with where it is.
struct found_effect {
    int32_t queue_id = 0;
    int group = 0;
    int batch = 0;
    int32_t buff_id = 0;
    int32_t hit_result = 0;
    record_effect effect;
};
std::vector<found_effect> effect_records(const combat& battle);

// All entries queued in the battle's agent, in queue, group, batch order.
std::vector<skill_entry_ptr> queued_entries(const combat& battle);

}  // namespace battle::fixture
