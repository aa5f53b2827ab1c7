/*
 * Plays one battle from start to finish without a client and reports it as trace lines or as a
 * story. run() checks the record path and installs the combat tables, then a session sets up
 * either a local battle or one replayed from a file of network frames and steps it frame by frame.
 * Stage changes raised inside the combat code are queued, then answered by present_stage after the
 * update, standing in for the player. A recording run turns the same stage changes into the frames
 * that a replay reads back. The session's hooks into the combat code are process-wide, so it saves
 * the previous ones and puts them back at the end.
 */
#include "tools/battle/battle_driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "combat/combat.h"
#include "combat/combat_hooks.h"
#include "combat/combat_server.h"
#include "combat/object_cmd.h"
#include "combat/random_source.h"
#include "combat/skill_manager.h"
#include "combat/tab_table.h"
#include "core/base/game_event_table.h"
#include "core/tab/game_table_manager.h"
#include "engine/base/object.h"
#include "net/codec.h"
#include "net/frame.h"
#include "net/messages/messages.h"
#include "tools/battle/battle_story.h"
#include "tools/cli/program_options.h"

namespace battle_tool {

using namespace battle;

namespace {

// One simulated step in seconds, the same 1/38 s the --frames help text quotes; the default limit
// of 20000 frames is therefore about 526 seconds of battle time.
constexpr float kFrame = 1.0f / 38.0f;

// Each of these has to load, since table_set::load gives up at the first one it can't read. A
// table id outside this list is answered with null by the store's lookup.
const int kCombatTables[] = {TABLE_ROUNDCONFIG, TABLE_BUFF,     TABLE_SKILL,        TABLE_CARD,      TABLE_SELECT,
                             TABLE_AITARGET,    TABLE_AIDEPLOY, TABLE_TARGETSELECT, TABLE_COUNTCARD, TABLE_SKILLTARGET};

// A recorded battle is a few kilobytes; anything far past it is no record.
constexpr long kMaxRecordBytes = 1 << 20;

// Accepts a string only when strtol consumes it to the end, so "12x" fails because end stops at
// the x. errno is cleared first because strtol sets it on overflow but doesn't reset it on
// success, and a stale value would refuse a good number.
bool parse_long(const std::string& s, long& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    v = std::strtol(s.c_str(), &end, 10);
    return end && *end == '\0' && errno == 0;
}

// Keeps the later casts to int32_t and int in parse_options from dropping bits, as long may be
// wider than 32 bits.
bool fits_int(long v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Reads three comma-separated numbers: "0,3,32" gives 0, 3 and 32. On failure out may already hold
// the first values, so callers must not use it then.
bool parse_triple(const std::string& s, long out[3]) {
    std::stringstream in(s);
    std::string part;
    for (int i = 0; i < 3; ++i) {
        if (!std::getline(in, part, ',') || !parse_long(part, out[i]) || !fits_int(out[i])) return false;
    }
    // After the third number the stream has to be used up: with "1,2,3,4" the 4 is still waiting
    // and the text is refused.
    return in.peek() == EOF;
}

// An empty file counts as read and gives an empty text; false is returned only when the file can't
// be opened.
bool read_file(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// The combat tables of a data folder, parsed by the game's tab reader and
// served to a template store of the run's own, installed as the process's
// store for the run (a host's own tables and store are left as they were).
class table_set {
public:
    // Loads each table, then points the process-wide skill_manager at this object's own store. The
    // switch comes last, so a failed load leaves the process's store as it was.
    bool load(const std::string& dir, std::ostream& err) {
        const auto& names = CGameTableManager::GetTableMap();
        for (int id : kCombatTables) {
            auto it = names.find(id);
            if (it == names.end()) return false;
            std::string text;
            std::string path = dir + "/tables/" + it->second + ".tab";
            // The tables/ subfolder is tried first and the data folder itself second; when both
            // fail, the message names only the first path.
            if (!read_file(path, text) && !read_file(dir + "/" + it->second + ".tab", text)) {
                err << "game_battle: cannot read " << path << "\n";
                return false;
            }
            auto table = std::make_unique<LoadTable>();
            if (!table->ReadFileFromText(it->second.c_str(), text.data(), text.size())) {
                err << "game_battle: table " << it->second << " is not a tab table\n";
                return false;
            }
            // The view is built from the table before the pointer moves into the map. Moving a
            // unique_ptr doesn't move the LoadTable itself, so the object the view was given keeps
            // its address.
            m_views[id] = std::make_unique<tab_table_source>(*table);
            m_tables[id] = std::move(table);
        }
        // The lookup captures this, so the table_set must stay where it is while the store is in
        // use; run() keeps it as a local for the whole battle.
        m_store.init([this](int id) -> const table_source* {
            auto it = m_views.find(id);
            return it == m_views.end() ? nullptr : it->second.get();
        });
        m_previous = skill_manager::_instance;
        skill_manager::_instance = &m_store;
        m_installed = true;
        return true;
    }
    // The destructor body runs before the members are destroyed, so the process stops pointing at
    // m_store while that store still exists. Without a finished load there is nothing to put back.
    ~table_set() {
        if (m_installed) skill_manager::_instance = m_previous;
    }

private:
    // Members are destroyed in reverse order: the store goes first, then the views, and the tables
    // they were built from last. Keep this order of declaration.
    std::map<int, std::unique_ptr<LoadTable>> m_tables;
    std::map<int, std::unique_ptr<tab_table_source>> m_views;
    skill_manager m_store;
    skill_manager* m_previous = nullptr;
    bool m_installed = false;
};

// ---- printing the records ----

std::string values_text(const std::array<int32_t, 10>& v) {
    // The first three values always show (hp effects end in the new hp).
    int n = 10;
    while (n > 3 && v[static_cast<std::size_t>(n - 1)] == 0) --n;
    // Trailing zeros were cut down to the third value: 5, 0, 0, 0, 7 followed by zeros prints as
    // [5, 0, 0, 0, 7], and ten zeros print as [0, 0, 0].
    std::string s = "[";
    for (int i = 0; i < n; ++i) s += (i ? ", " : "") + std::to_string(v[static_cast<std::size_t>(i)]);
    return s + "]";
}

// The four flags are written back to back, without separators, in the order attached, detached,
// activated, deactivated. Empty effect slots are skipped, so the text doesn't show which slot an
// effect came from.
void print_buff(std::ostream& out, const record_buff& b, const char* indent) {
    out << indent << "buff " << b.buff_id << " user " << b.user_id << " target " << b.target_id << " hit "
        << b.hit_result << " flags " << b.attached << b.detached << b.activated << b.deactivated << "\n";
    for (const auto& e : b.effects)
        if (e)
            out << indent << "  effect " << e->effect_kind << " " << values_text(e->values) << " object "
                << e->object_id << " action " << e->action << "\n";
}

// Walks queue, group, batch and entry in the stored order; a null agent prints nothing. The
// heading line appears for an empty batch too, and a group's victims follow after its last batch.
void print_records(std::ostream& out, const skill_agent* agent) {
    if (!agent) return;
    for (const auto& [id, q] : agent->record_queues()) {
        for (int g = 0; g < SKILL_RUN_GROUP_NUM; ++g) {
            const record_group& group = q.groups[static_cast<std::size_t>(g)];
            for (std::size_t b = 0; b < group.batches.size(); ++b) {
                out << "  queue " << id << " group " << g << " batch " << b << "\n";
                for (const record_ptr& e : group.batches[b].entries) {
                    // record_type() decides the static_cast in each case, so a record's type value
                    // has to match its real class. Other types are passed over silently.
                    switch (e->record_type()) {
                        case RECORD_SKILL: {
                            const auto& s = static_cast<const record_skill&>(*e);
                            out << "    skill " << s.skill_id << " user " << s.user_id << " pos " << s.user_pos
                                << " target " << s.main_target_id << " sp " << s.sp << " hp " << s.hp << "\n";
                            for (const auto& bf : s.buffs) print_buff(out, *bf, "      ");
                            break;
                        }
                        case RECORD_BUFF: print_buff(out, static_cast<const record_buff&>(*e), "    "); break;
                        case RECORD_VICTIM: {
                            const auto& v = static_cast<const record_victim&>(*e);
                            out << "    victim " << v.object_id << " camp " << v.camp << " pos " << v.pos << "\n";
                            break;
                        }
                        default: break;
                    }
                }
            }
            for (int32_t v : group.victims) out << "  queue " << id << " group " << g << " killed " << v << "\n";
        }
    }
}

// ---- recording what a server would send ----

void put_buff(XNetProto::RecordBuff& o, const record_buff& b) {
    o.buff_id = b.buff_id;
    o.user_id = b.user_id;
    // The position is narrowed to eight bits for the message, as are several other fields that
    // capture_step copies.
    o.user_pos = static_cast<int8_t>(b.user_pos);
    o.target_id = b.target_id;
    o.reserved = 0;
    o.hit = static_cast<uint8_t>(b.hit_result);
    o.attached = b.attached;
    o.detached = b.detached;
    o.activated = b.activated;
    o.deactivated = b.deactivated;
    // Effect slots are positional; empty slots travel as kind 0.
    int last = -1;
    // Finds the last filled slot, so that gaps before it are kept and empty slots after it are not
    // sent. With slots 0 and 2 filled, last is 2 and three effects go out, the middle one zeroed;
    // with no slot filled, last stays -1 and none do.
    for (int i = 0; i < 4; ++i)
        if (b.effects[static_cast<std::size_t>(i)]) last = i;
    for (int i = 0; i <= last; ++i) {
        XNetProto::RecordEffect* e = o.add_effect();
        const auto& src = b.effects[static_cast<std::size_t>(i)];
        if (!e) break;
        e->effect_kind = src ? src->effect_kind : 0;
        // The list is cleared and then given ten values, zeros for an empty slot, so a reader
        // finds the same layout in each effect.
        e->values.clear();
        for (int v = 0; v < 10; ++v) e->values.push_back(src ? src->values[static_cast<std::size_t>(v)] : 0);
        e->object_id = src ? src->object_id : 0;
        e->action = static_cast<uint8_t>(src ? src->action : 0);
    }
}

// Builds the message for the stage the battle is in now: its state, phase and round, the agent's
// records, the changed attributes and the freeze masks. It is not a pure read, because it clears
// the objects' dirty marks; a second call straight after would report no attribute changes.
XNetProto::StateChangeItem capture_step(combat& b) {
    XNetProto::StateChangeItem item;
    item.state_id = static_cast<int8_t>(b.current_state_id());
    item.phase = static_cast<int8_t>(b.sub_phase());
    item.round = b.round();
    if (const skill_agent* a = b.agent()) {
        for (const auto& [id, q] : a->record_queues()) {
            // The add_ calls hand back a pointer to the new element. A null one ends the loop at
            // that level, and what would have followed is left out of the message.
            XNetProto::RecordQueue* rq = item.add_queue_record();
            if (!rq) break;
            rq->queue_id = id;
            for (int g = 0; g < SKILL_RUN_GROUP_NUM; ++g) {
                XNetProto::RecordGroup* rg = rq->add_group_record();
                if (!rg) break;
                rg->group_index = static_cast<int8_t>(g);
                const record_group& group = q.groups[static_cast<std::size_t>(g)];
                for (const record_batch& batch : group.batches) {
                    XNetProto::RecordBatch* rb = rg->add_batch_record();
                    if (!rb) break;
                    for (const record_ptr& e : batch.entries) {
                        XNetProto::RecordEntry* re = rb->add_entry();
                        if (!re) break;
                        re->kind = static_cast<int8_t>(e->record_type());
                        // Only the part of the entry that matches its kind is filled in, so a
                        // reader has to look at kind before it uses any of the others.
                        if (e->record_type() == RECORD_SKILL) {
                            const auto& s = static_cast<const record_skill&>(*e);
                            re->skill_record.skill_id = s.skill_id;
                            re->skill_record.user_id = s.user_id;
                            re->skill_record.user_pos = static_cast<int8_t>(s.user_pos);
                            // Some wire names differ from the record's own: fill travels as
                            // skill_extra, friend_only as enemy_target_empty, and sp and hp as
                            // 16-bit costs.
                            re->skill_record.skill_extra = static_cast<int8_t>(s.fill);
                            re->skill_record.sp_cost = static_cast<int16_t>(s.sp);
                            re->skill_record.hp_cost = static_cast<int16_t>(s.hp);
                            re->skill_record.main_target_id = s.main_target_id;
                            re->skill_record.enemy_target_empty = s.friend_only ? 1 : 0;
                            for (const auto& bf : s.buffs)
                                if (XNetProto::RecordBuff* ob = re->skill_record.add_entrybuff()) put_buff(*ob, *bf);
                        } else if (e->record_type() == RECORD_BUFF) {
                            put_buff(re->buff_record, static_cast<const record_buff&>(*e));
                        } else if (e->record_type() == RECORD_VICTIM) {
                            const auto& v = static_cast<const record_victim&>(*e);
                            re->victim_id = v.object_id;
                            re->victim_camp = v.camp;
                            re->victim_pos = v.pos;
                        }
                    }
                }
                for (int32_t v : group.victims)
                    if (int32_t* slot = rg->add_victim_list()) *slot = v;
            }
        }
    }
    // The changed attributes of every object, id first.
    for (const auto& [id, o] : b.objects()) {
        // Unchanged objects are left out, so an update is a difference from the last reset and not
        // a full picture of the battle.
        if (!o->any_dirty()) continue;
        XNetProto::ObjectUpdate* u = item.add_update_object();
        if (!u) break;
        *u->add_mark() = static_cast<uint8_t>(OD_ID);
        *u->add_data() = id;
        // Marks and data are parallel lists: entry n of one belongs to entry n of the other. An
        // object with id 7 and one changed attribute k gives the marks OD_ID, k and the data 7,
        // value. OD_ID is skipped here because it already leads the lists.
        for (int i = 0; i < OD_COUNT; ++i) {
            if (i == OD_ID || !o->is_dirty(i)) continue;
            uint8_t* m = u->add_mark();
            int32_t* d = u->add_data();
            if (!m || !d) break;
            *m = static_cast<uint8_t>(i);
            *d = o->data(i);
        }
    }
    // Must come after the loop above, which reads the dirty marks. Resetting here makes the next
    // captured step carry only what changes from now on.
    b.dirty_reset();
    item.freeze_masks.clear();
    // Pushes one mask per camp, camp 0 first, so the index in the list is the camp. The lookups
    // use find, which adds no entries to the battle's data; a camp without an entry for the
    // current round gets 0.
    for (int camp = 0; camp < 2; ++camp) {
        int32_t mask = 0;
        auto c = b.freezed_data().find(camp);
        if (c != b.freezed_data().end()) {
            auto r = c->second.find(b.round());
            if (r != c->second.end()) mask = r->second;
        }
        item.freeze_masks.push_back(mask);
    }
    return item;
}

// Each message is recorded as the server would put it on the wire (frame
// header and body), so the file can be sent as it is.
template <class Body>
void put_frame(std::string& file, int id, const Body& body) {
    std::string bytes;
    net::StringSink sink(bytes);
    net::encodeBody(netRecordDesc(&body), &body, sink);
    net::FrameHeader h;
    // The total counts the header as well as the body. set_up_replay relies on this: it takes
    // total minus the header size as the body and moves forward by total to reach the next frame.
    h.total = static_cast<uint32_t>(bytes.size()) + net::kFrameHeaderSize;
    h.id = static_cast<uint16_t>(id);
    uint8_t head[net::kFrameHeaderSize];
    net::writeHeader(head, h);
    file.append(reinterpret_cast<const char*>(head), net::kFrameHeaderSize);
    file += bytes;
}

// Describes both commanders and their pools for the message that opens a recording. It reads the
// battle as it stands, so set_up_local calls it once begin() has succeeded.
XNetProto::SC_Combat_Begin capture_begin(const combat& b, int64_t player_id) {
    XNetProto::SC_Combat_Begin m;
    m.combat_kind = COMBAT_PVP;
    m.combat_tag = 1;
    // The player's round configuration (the computer's camp, without a card,
    // has none to deal): a client checks its own deploys against it.
    m.round_config_id = 1;
    m.competitors.count = 0;
    for (int camp = 0; camp < 2; ++camp) {
        const competitor& c = b.get_competitor(camp);
        XNetProto::CombatCampetitorInfo info;
        // The host camp gets the id from --player-id or, when that is 0, the current player's id,
        // which during a session is 10001. The other camp gets a negative id, -2 for camp 1, which
        // can't equal an id accepted by --player-id, as those start at 1.
        info.player_id = camp == b.host_camp() ? (player_id != 0 ? player_id : current_player_values().id) : -1 - camp;
        info.npc_id = c.computer ? 1 : 0;
        info.level = c.level;
        info.info_value = c.value2;
        info.skin_a = c.skin1;
        info.aux_value = c.skin_server;
        info.skin_b = c.skin2;
        info.cmd_hp = c.hp;
        info.cmd_max_hp = c.maxhp;
        info.cmd_sp = c.sp;
        info.cmd_max_sp = c.maxsp;
        info.cmd_skill_ids.count = 0;
        info.cmd_skill_levels.count = 0;
        // Ids and levels stay the same length: a skill without a level entry is given -1. Ids 5
        // and 6 with the single level 3 send the levels 3 and -1.
        for (std::size_t i = 0; i < c.cmd_skill_ids.size(); ++i) {
            info.cmd_skill_ids.push_back(c.cmd_skill_ids[i]);
            info.cmd_skill_levels.push_back(i < c.cmd_skill_levels.size() ? c.cmd_skill_levels[i] : -1);
        }
        info.deck_cards.count = 0;
        // Takes only what lies in the pool at this moment. The object id goes out beside the card
        // id because the later steps name objects by object id.
        for (const object* o : b.obj_area(camp, COMBAT_AREA_POOL)) {
            XNetProto::CombatCardInfo card;
            card.object_id = o->get_id();
            card.card_id = o->get_originalcardid();
            info.deck_cards.push_back(card);
        }
        m.competitors.push_back(info);
    }
    return m;
}

// ---- the run ----

class counting_random : public random_source {
public:
    // The draw is counted before it is passed on, so the count covers each call whichever
    // generator answers. Without an inner source the C library's lrand48 is used.
    long next() override {
        ++draws;
        return inner ? inner->next() : lrand48();
    }
    // Borrowed, not owned: it has to outlive the draws. In session::run it is the seeded
    // generator, or the source that was installed before, which may be null.
    random_source* inner = nullptr;
    long draws = 0;
};

// The tally of camp 0's record, each number named.
void tell_tally(combat& b, bool replayed, std::ostream& out) {
    XNetProto::Combat_Record tally;
    tally.killed_cards.count = 0;
    tally.cmd_skills.count = 0;
    tally.cmd_damage = 0;
    b.fill_record(tally, 0);
    out << "attacker's record: " << tally.cmd_damage << " damage to the defender's commander, "
        << tally.killed_cards.size() << " enemy cards killed, " << tally.cmd_skills.size()
        << " commander skills used\n";
    if (replayed)
        out << "(a replayed battle counts no kills or skills: the server keeps that record, and the replay has none)\n";
}

// Zero draws is tested first, because a seed that was never used says nothing about the battle;
// the note in brackets appears only if a seed was given.
void tell_draws(long draws, const options& opt, std::ostream& out) {
    if (draws == 0)
        out << "no random choice was made" << (opt.seeded ? " (the seed decided nothing)" : "") << "\n";
    else if (opt.seeded)
        out << draws << " random choices drawn from seed " << opt.seed << "\n";
    else
        out << draws << " random choices drawn from the unseeded generator\n";
}

// A stage change as its event announced it, kept until the frame's update is over.
struct stage {
    int state;
    int phase;
};

// Holds one battle from set-up to report. The queued stages, the recorded bytes and the replayed
// frames build up in its members, so a session serves a single run. It keeps references to the
// options and both streams, which must outlive it.
class session {
public:
    // In story mode m_trace has no stream buffer, and an ostream without one discards what is
    // written to it. The code can thus write trace lines without checking the mode.
    session(const options& opt, std::ostream& out, std::ostream& err)
        : m_opt(opt), m_out(out), m_err(err), m_trace(opt.log == log_mode::trace ? out.rdbuf() : nullptr) {
        if (opt.log == log_mode::story) m_story = std::make_unique<battle_story>(out);
    }
    run_report run();

private:
    bool set_up_local();
    bool set_up_replay();
    void on_game_event(int id, const std::vector<std::string>& args);
    void on_stage(combat& b, const stage& s);
    bool done(combat& b) const;

    const options& m_opt;
    std::ostream& m_out;
    std::ostream& m_err;
    std::ostream m_trace;  // the trace lines; nowhere when the story is told
    std::unique_ptr<battle_story> m_story;
    // Told of each round end by on_stage; run() asks it whether the battle can still move.
    stall_watch m_stall;
    run_report m_report;
    // Stages raised since the last frame's were handled, in the order they were raised.
    std::vector<stage> m_stages;
    // The frames recorded so far, as bytes; written to the file only once the battle has a result.
    std::string m_record;
    bool m_replaying = false;
    std::vector<std::pair<int, std::string>> m_frames;  // replay file: id and body
    // Set when the replay's end message has been looked for, so that is done once and not in each
    // later frame.
    bool m_end_fed = false;
};

// Receives the combat code's events while that code is still running, so it only queues the stage
// and, if asked, records it. Acting on the stage is left to on_stage. Events of other kinds, or
// with fewer than two arguments, are ignored.
void session::on_game_event(int id, const std::vector<std::string>& args) {
    if (id != GED_COMBAT_STAGE_CHANGED || args.size() < 2) return;
    stage s{std::atoi(args[0].c_str()), std::atoi(args[1].c_str())};
    m_stages.push_back(s);
    // The step is captured here and not with the queued stage, because the battle may have moved
    // on by then and the records and dirty marks would belong to a later moment. A replay is not
    // recorded again.
    if (!m_replaying && !m_opt.record.empty())
        if (combat* b = combat::current())
            put_frame(m_record, static_cast<int>(net::MsgId::PktSC_Combat_State_Changed), [&] {
                XNetProto::SC_Combat_State_Changed m;
                *m.add_items() = capture_step(*b);
                return m;
            }());
}

// Sets up the battle of the player (camp 0) against the computer (camp 1) and begins it. False
// means it could not start; run() then prints its own line after any message from here.
bool session::set_up_local() {
    // Unknown card ids are refused before a battle exists. An id of 0, as --no-card sets, passes
    // the check and simply puts no card in the pool.
    for (int32_t card : {m_opt.player_card, m_opt.computer_card})
        if (card > 0 && !card_tpl(card)) {
            m_err << "game_battle: card " << card << " is not in the card table (tables/card.tab)\n";
            return false;
        }
    // The kind of battle is chosen through this static before instance() is asked for the battle;
    // run() sets it back to COMBAT_INVALID at the end.
    combat::s_type = COMBAT_PVE;
    combat* b = combat::instance();
    if (!b) return false;
    if (m_opt.player_card > 0) b->add_init_card(0, COMBAT_AREA_POOL, -1, m_opt.player_card);
    if (m_opt.computer_card > 0) b->add_init_card(1, COMBAT_AREA_POOL, -1, m_opt.computer_card);
    // Configuration 1 is also what capture_begin writes as round_config_id, so the two have to
    // change together.
    b->init_round_config(0, 1);
    // A computer holding a card is dealt it as the player is.
    b->init_round_config(1, m_opt.computer_card > 0 ? 1 : 2);
    b->init_command_hp_and_sp(0, m_opt.cmd_hp, m_opt.cmd_sp);
    b->init_command_hp_and_sp(1, m_opt.cmd_hp, m_opt.cmd_sp);
    // A negative camp means the option was not given; parse_options accepts only 0 or 1. The
    // freeze option below works the same way.
    if (m_opt.surrender_camp >= 0)
        b->set_surrender_round_state(m_opt.surrender_camp, m_opt.surrender_round, m_opt.surrender_state);
    combat_init();
    if (m_opt.freeze_camp >= 0) b->freeze(m_opt.freeze_camp, m_opt.freeze_round, m_opt.freeze_mask);
    m_trace << "FLOW local\n";
    if (!b->begin()) {
        m_err << "game_battle: the battle did not begin\n";
        return false;
    }
    if (!m_opt.record.empty()) {
        // The begin message goes first; the first stage was captured already.
        std::string rest;
        // Any frames recorded while begin() ran are moved aside, the begin message is written to
        // the emptied buffer, and they are put back behind it. set_up_replay refuses a file whose
        // first frame is not the begin message.
        rest.swap(m_record);
        put_frame(m_record, static_cast<int>(net::MsgId::PktSC_Combat_Begin), capture_begin(*b, m_opt.player_id));
        m_record += rest;
    }
    return true;
}

// Splits the whole file into frames before it touches the battle, so a damaged file is refused
// without setting anything up. Then it decodes the begin message, hands over the steps and starts
// the battle. The end message stays in m_frames for run() to deliver later.
bool session::set_up_replay() {
    std::string file;
    // Only a regular file of a record's size is read: a device or a pipe
    // (/dev/zero) would grow the buffer without end.
    struct stat st {};
    if (::stat(m_opt.replay.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        m_err << "game_battle: " << m_opt.replay << " is not a readable file\n";
        return false;
    }
    if (st.st_size > kMaxRecordBytes) {
        m_err << "game_battle: " << m_opt.replay << " is " << st.st_size << " bytes, past the " << kMaxRecordBytes
              << " a battle record may have\n";
        return false;
    }
    // The size is checked again on the bytes actually read, as the file may have grown since
    // stat() looked at it.
    if (!read_file(m_opt.replay, file) || file.size() > static_cast<std::size_t>(kMaxRecordBytes)) {
        m_err << "game_battle: cannot read " << m_opt.replay << "\n";
        return false;
    }
    std::size_t at = 0;
    // Frames are numbered from 1 in messages: with two frames already read, the failing one is
    // reported as frame 3. It returns false so that callers can report and leave in one statement.
    auto bad = [this](std::size_t frame, const char* why) {
        m_err << "game_battle: " << m_opt.replay << ": frame " << frame + 1 << ": " << why << "\n";
        return false;
    };
    while (at < file.size()) {
        // There must be a whole header left before readHeader is given the pointer, since it isn't
        // told where the buffer ends.
        if (file.size() - at < net::kFrameHeaderSize) return bad(m_frames.size(), "cut short in its header");
        const net::FrameHeader h = net::readHeader(reinterpret_cast<const uint8_t*>(file.data() + at));
        // A total smaller than the header would wrap the unsigned subtraction used for the body
        // length, and a total of 0 would keep the loop in the same place for ever.
        if (h.magic != net::kFrameMagic || h.total < net::kFrameHeaderSize)
            return bad(m_frames.size(), "not a frame header");
        if (file.size() - at < h.total) return bad(m_frames.size(), "cut short in its body");
        m_frames.emplace_back(h.id, file.substr(at + net::kFrameHeaderSize, h.total - net::kFrameHeaderSize));
        at += h.total;
    }
    if (m_frames.empty() || m_frames.front().first != static_cast<int>(net::MsgId::PktSC_Combat_Begin))
        return bad(0, "a record opens with the battle's begin message");
    // Set before the battle is created, so stage events raised during the set-up already count as
    // a replay and are not recorded.
    m_replaying = true;
    combat::s_type = COMBAT_INVALID;
    auto begin = std::make_unique<PktSC_Combat_Begin>();
    net::SpanSource src(m_frames.front().second.data(), m_frames.front().second.size());
    if (net::decodeBody(netRecordDesc(&begin->body), &begin->body, src) < 0)
        return bad(0, "the begin message does not decode");
    if (!combat_begin(begin->body)) return bad(0, "the begin message names a battle that cannot be set up");
    combat_init();
    // The server's steps arrive before the script begins the battle.
    for (std::size_t i = 1; i < m_frames.size(); ++i) {
        // Frames of other kinds are skipped, among them the end message, which must wait until the
        // steps have been played.
        if (m_frames[i].first != static_cast<int>(net::MsgId::PktSC_Combat_State_Changed)) continue;
        auto m = std::make_unique<PktSC_Combat_State_Changed>();
        net::SpanSource s(m_frames[i].second.data(), m_frames[i].second.size());
        if (net::decodeBody(netRecordDesc(&m->body), &m->body, s) < 0) return bad(i, "the step does not decode");
        combat_state_changed(m->body);
    }
    m_trace << "FLOW replay\n";
    combat* b = combat::current();
    // By now begin() has everything it needs, as the steps were handed over above. A failure here
    // adds no message of its own; run() prints the general one.
    return b && b->begin();
}

void session::on_stage(combat& b, const stage& s) {
    // The story sees the stage before present_stage does, because that call plays cards or ends
    // the phase and so changes the battle being told.
    if (m_story) m_story->stage(b);
    if (s.state == COMBAT_STATE_ROUND_END && s.phase == 1) m_stall.round_end(b);
    present_stage(b, s.state, s.phase, m_opt.camp0_computer && !m_replaying, m_replaying, m_trace);
}

// A result alone doesn't end the run. If a state is still active, a server-driven battle must also
// have no steps pending and an idle agent, so that its last records are shown; a local one goes on
// until it has no current state.
bool session::done(combat& b) const {
    if (b.result() == COMBAT_RESULT_UNDECIDED) return false;
    if (!b.current_state()) return true;
    if (b.is_pvp()) {
        const auto& p = static_cast<const pvp&>(b);
        return p.pending_count() == 0 && b.agent() && b.agent()->status() == skill_agent::STATUS_IDLE;
    }
    return false;
}

// Installs the session's hooks, sets the battle up, runs the frame loop and restores the hooks.
// The hooks point at this session and at locals of this method, so they have to be taken out
// before it returns; the set-up failure path therefore runs through the same clean-up.
run_report session::run() {
    eng::ReleasePoolScope pool;
    seeded_random seeded(m_opt.seed);
    // Every draw passes through the count, so the summary can say whether
    // the seed decided anything.
    counting_random counting;
    random_source* previous = set_random_source(&counting);
    counting.inner = m_opt.seeded ? &seeded : previous;
    auto previous_sink = combat::s_push_game_event;
    combat::s_push_game_event = [this](int id, const std::vector<std::string>& args) { on_game_event(id, args); };
    auto previous_sender = combat_request_sender();
    // Nothing goes out to a network: the request's id and name are noted in the report and 1 is
    // returned to the caller.
    combat_request_sender() = [this](CMsgCache* cache, bool) {
        sent_request r;
        r.message_id = cache->message()->get_id();
        std::string text;
        r.text = cache->message()->get_name();
        m_report.requests.push_back(r);
        return 1;
    };
    auto previous_player = player_values_source();
    // A fixed player for the run. Its id, 10001, is what a recording gives the host camp when
    // --player-id is absent.
    player_values_source() = [] {
        player_values v;
        v.id = 10001;
        v.session_key = 0;
        v.name = "player";
        v.level = 1;
        return v;
    };

    bool ok = m_opt.replay.empty() ? set_up_local() : set_up_replay();
    if (!ok) {
        m_err << "game_battle: the battle could not be set up\n";
        m_report.exit = EXIT_BAD_USAGE;
    } else {
        for (int frame = 0; frame < m_opt.frame_limit; ++frame) {
            combat_update(kFrame);
            // The battle is looked up again after each update, as it may be gone by then.
            combat* b = combat::current();
            if (!b) break;
            // The frame's events, delivered once the frame's update is over.
            std::vector<stage> stages;
            // Swapping the list out lets the handlers raise new stages while this one is walked; a
            // push_back into the list being walked could move its storage. The new stages wait in
            // m_stages until after the next update.
            stages.swap(m_stages);
            for (const stage& s : stages) on_stage(*b, s);
            // The recorded end is delivered only when the steps have run out and the agent is
            // idle; earlier, it would announce the result before the battle had been shown. An end
            // message that doesn't decode is passed over.
            if (m_replaying && !m_end_fed && b->is_pvp() && static_cast<pvp*>(b)->pending_count() == 0 && b->agent() &&
                b->agent()->status() == skill_agent::STATUS_IDLE) {
                m_end_fed = true;
                for (const auto& [id, body] : m_frames) {
                    if (id != static_cast<int>(net::MsgId::PktSC_Combat_End)) continue;
                    auto m = std::make_unique<PktSC_Combat_End>();
                    net::SpanSource s(body.data(), body.size());
                    if (net::decodeBody(netRecordDesc(&m->body), &m->body, s) >= 0) combat_server_end(m->body);
                }
            }
            eng::ReleasePool::drainCurrent();
            // Tested before the stall check, so a battle that gets its result in the same frame is
            // reported with that result and not as undecided.
            if (done(*b)) {
                m_report.result = b->result();
                m_report.exit = EXIT_RESULT;
                // Goes to the trace stream, so it appears only in trace mode; the story gets the
                // same numbers in words below.
                print_tally(*b, m_trace);
                if (m_story) {
                    m_story->summary(*b);
                    tell_tally(*b, m_replaying, m_out);
                    tell_draws(counting.draws, m_opt, m_out);
                }
                // The file is written only on this path: a battle that stalls or reaches the frame
                // limit leaves no recording.
                if (!m_opt.record.empty() && !m_replaying) {
                    XNetProto::SC_Combat_End end;
                    end.combat_result = static_cast<int8_t>(b->result());
                    end.award_0 = end.award_1 = end.award_3 = 0;
                    end.levels_gained = 0;
                    put_frame(m_record, static_cast<int>(net::MsgId::PktSC_Combat_End), end);
                    std::ofstream f(m_opt.record, std::ios::binary);
                    f << m_record;
                    // A failed open shows up here as well as a failed write. Only the exit code
                    // changes; the result is already in the report.
                    if (!f) {
                        m_err << "game_battle: cannot write " << m_opt.record << "\n";
                        m_report.exit = EXIT_BAD_USAGE;
                    }
                }
                break;
            }
            if (m_stall.stalled()) {
                m_out << "undecided after round " << b->round() << ": no card left to deal or act\n";
                if (m_story) tell_draws(counting.draws, m_opt, m_out);
                m_report.exit = EXIT_UNDECIDED;
                break;
            }
        }
        // The exit code still says no result if the loop ran out of frames or the battle
        // disappeared before it was decided.
        if (m_report.exit == EXIT_NO_RESULT) m_out << "NO RESULT\n";
    }
    // The battle is torn down while the session's hooks are still in place, so whatever the
    // teardown calls still reaches them; the earlier hooks come back only afterwards.
    combat_term();
    eng::ReleasePool::drainCurrent();
    combat::s_type = COMBAT_INVALID;
    combat::s_push_game_event = previous_sink;
    combat_request_sender() = previous_sender;
    player_values_source() = previous_player;
    set_random_source(previous);
    return m_report;
}

}  // namespace

// Prints a stage and its records, then does what the stage waits for. In an operation phase it
// plays for the player, and for the computer in a local battle, and reports the camps done; in
// other phases, or when only watching, it calls skill_end(). The records are printed first because
// these calls can move the battle on.
void present_stage(combat& b, int state, int phase, bool camp0_computer, bool watch_only, std::ostream& out) {
    out << "STAGE " << state << " " << phase << "\n";
    print_records(out, b.agent());
    // Phase 2 of the deploy and skill-select states is where the camps may act; the other phases
    // only have records to show.
    const bool operations =
        phase == 2 && (state == COMBAT_STATE_ROUND_DEPLOY || state == COMBAT_STATE_ROUND_SKILL_SELECT);
    if (operations && !watch_only) {
        if (b.is_pvp()) {
            // The server runs the other side; the local player deploys its
            // first hand card at position 1 and says it is done.
            const int camp = b.host_camp();
            object* c = b.cmd(camp);
            if (state == COMBAT_STATE_ROUND_DEPLOY && c) {
                const object_list& hand = b.obj_hand(camp);
                // The deploy is tried first with test_deploy_card, and an empty hand or a refused
                // card just means that nothing is played this round.
                if (!hand.empty() && c->test_deploy_card(hand.front()->get_id(), 1))
                    b.deploy_card(camp, hand.front()->get_id(), 1);
            }
            // Only the local camp reports done here, whereas a local battle below has to report
            // both. In skill select this is all the player does, so no commander skill is used.
            b.operation_done(camp);
            return;
        }
        // The cast rests on the is_pvp() test above: a battle that gets here is taken to be the
        // local kind, whose computer_ calls it needs.
        auto& p = static_cast<pve&>(b);
        if (state == COMBAT_STATE_ROUND_DEPLOY) {
            if (camp0_computer) {
                p.computer_deploy_card(0);
            } else if (object* c = b.cmd(0)) {
                // The player's deploy: the first hand card at position 1.
                const object_list& hand = b.obj_hand(0);
                if (!hand.empty() && c->test_deploy_card(hand.front()->get_id(), 1))
                    b.deploy_card(0, hand.front()->get_id(), 1);
            }
            p.computer_deploy_card(1);
        } else {
            // Camp 0 uses commander skills only when the computer plays it; the simple player
            // above just deploys cards.
            if (camp0_computer) p.computer_use_cmd_skill(0);
            p.computer_use_cmd_skill(1);
        }
        // No server answers for the other side, so both camps are reported done, once both have
        // made their moves.
        b.operation_done(0);
        b.operation_done(1);
        return;
    }
    b.skill_end();
}

// Writes camp 0's record in the fixed form of the trace, with one line per killed card or used
// skill and its count.
void print_tally(combat& b, std::ostream& out) {
    XNetProto::Combat_Record tally;
    tally.killed_cards.count = 0;
    tally.cmd_skills.count = 0;
    tally.cmd_damage = 0;
    b.fill_record(tally, 0);
    out << "RESULT " << static_cast<int>(b.result()) << "\n";
    out << "TALLY damage " << tally.cmd_damage << " kills " << tally.killed_cards.size() << " skills "
        << tally.cmd_skills.size() << "\n";
    for (const auto& k : tally.killed_cards) out << "  killed " << k.id << " x" << k.count << "\n";
    for (const auto& k : tally.cmd_skills) out << "  skill " << k.id << " x" << k.count << "\n";
}

const char* usage() {
    return "usage: game_battle --data DIR [--log story|trace] [--seed N] [--camp0 computer] [--computer-card ID]\n"
           "                   [--no-card] [--record FILE [--player-id ID] | --replay FILE] [--freeze "
           "CAMP,ROUND,MASK]\n"
           "                   [--surrender CAMP,ROUND,STATE] [--frames N]";
}

// Fills out from the command line in two steps: the option library checks the single values, then
// the CAMP,ROUND,... texts are taken apart here. True also covers a request for help, so the
// caller has to look at out.help before it starts a battle. On false, error holds the message and
// out may be partly filled.
bool parse_options(int argc, const char* const* argv, options& out, std::string& error) {
    cli::Program program(
        "game_battle",
        "Plays the small local battle from a data folder's combat tables (the player's card 1001 against the "
        "computer), or replays a recorded server-driven battle, and tells it. Exit codes: 0 a result, 1 no result "
        "within --frames, 2 a usage or set-up error, 3 undecided (a round changed nothing and no card is left to "
        "deal or act).",
        usage());
    CLI::App& app = program.app();
    std::string camp0, freeze, surrender, log;
    app.add_option("--data", out.data, "the data folder; its tables/ holds the combat tables")->required();
    app.add_option("--log", log,
                   "story: one line per event and a summary (the default on a terminal); trace: each stage and "
                   "its records, as tests and recorded traces read them (the default otherwise)")
        ->check(CLI::IsMember({"story", "trace"}));
    app.add_option("--camp0", camp0, "computer: the computer plays camp 0 (the attacker) too")
        ->check(CLI::IsMember({"computer"}));
    app.add_option("--seed", out.seed,
                   "seeds the battle's random choices (a skill keeping one of its targets at random), so a seed "
                   "plays the same battle every time; without it the C library's unseeded generator draws")
        ->check(cli::wholeNumber(LONG_MIN, LONG_MAX, "a whole number"));
    auto* record = app.add_option("--record", out.record, "write the frames a server would send for this battle");
    app.add_option("--replay", out.replay, "play a file written by --record through the server-driven flow")
        ->excludes(record);
    app.add_option("--computer-card", out.computer_card,
                   "give the computer (camp 1) this card: an id of the card table (tables/card.tab, first column; "
                   "the demo has 1001); 0 for none (the default)")
        ->check(cli::wholeNumber(0, INT32_MAX, "a card id, 0 or more"));
    app.add_option("--player-id", out.player_id,
                   "with --record: the player id the recorded begin gives camp 0, so that a client logged in "
                   "with it plays that camp when it replays the recording (default 10001, the tool's own; a client "
                   "of another id only watches)")
        ->check(cli::wholeNumber(1, LONG_MAX, "a player id, 1 or more"));
    app.add_flag_function(
        "--no-card", [&out](std::int64_t) { out.player_card = 0; }, "the player's pool holds no card");
    app.add_option("--frames", out.frame_limit, "stop after N frames of 1/38 s without a result (default 20000)")
        ->check(cli::wholeNumber(1, INT32_MAX, "a positive number of frames"));
    // For example, 0,3,32 has only bit 5 set and so freezes state 5, deploy in the --surrender
    // list, for the attacker in round 3.
    app.add_option("--freeze", freeze,
                   "freeze a camp (0 attacker, 1 defender) in a round: CAMP,ROUND,MASK, the mask's bit n freezing "
                   "state n");
    app.add_option("--surrender", surrender,
                   "a camp (0 attacker, 1 defender) surrenders in ROUND at STATE: CAMP,ROUND,STATE with STATE 1 "
                   "begin, 2 round begin, 3 recover, 4 deal, 5 deploy, 6 enter, 7 skill select, 8 skill fire, "
                   "9 support, 10 fight, 11 round end");
    std::string message;
    switch (program.check(argc, argv, message)) {
        case cli::Program::Outcome::HELP: out.help = message; return true;
        case cli::Program::Outcome::USAGE: error = "game_battle: " + message; return false;
        case cli::Program::Outcome::GO: break;
    }
    // Counts the option instead of testing its value, so that --seed 0 is a seed like any other.
    out.seeded = app.count("--seed") > 0;
    out.camp0_computer = camp0 == "computer";
    // Without --log the preset stays and log_given is left alone, so a caller can tell a choice
    // from a default.
    if (!log.empty()) {
        out.log = log == "story" ? log_mode::story : log_mode::trace;
        out.log_given = true;
    }
    long t[3];
    if (!freeze.empty()) {
        // parse_triple is tested first, so t is read only after all three numbers were stored.
        // Only the camp is limited to 0 and 1; round and mask may be any 32-bit value, negative
        // ones included.
        if (!parse_triple(freeze, t) || t[0] < 0 || t[0] > 1) {
            error = "game_battle: --freeze needs CAMP,ROUND,MASK (camp 0 or 1, whole numbers)";
            return false;
        }
        out.freeze_camp = static_cast<int>(t[0]);
        out.freeze_round = static_cast<int32_t>(t[1]);
        out.freeze_mask = static_cast<int32_t>(t[2]);
    }
    if (!surrender.empty()) {
        if (!parse_triple(surrender, t) || t[0] < 0 || t[0] > 1) {
            error = "game_battle: --surrender needs CAMP,ROUND,STATE (camp 0 or 1, whole numbers)";
            return false;
        }
        out.surrender_camp = static_cast<int>(t[0]);
        out.surrender_round = static_cast<int32_t>(t[1]);
        out.surrender_state = static_cast<int>(t[2]);
    }
    return true;
}

// A record that could not be written is known before the battle is played.
bool writable_path(const std::string& path) {
    // An existing path only needs write permission itself; the folder matters only when the file
    // has yet to be created.
    if (::access(path.c_str(), F_OK) == 0) return ::access(path.c_str(), W_OK) == 0;
    const std::size_t slash = path.rfind('/');
    // The folder the new file would go in: "a.rec" gives ".", "/a.rec" gives "/" and "out/a.rec"
    // gives "out".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder.c_str(), W_OK) == 0;
}

// The entry point once the options are parsed. Failures before the battle starts return
// EXIT_BAD_USAGE with a message on err.
run_report run(const options& opt, std::ostream& out, std::ostream& err) {
    run_report bad;
    bad.exit = EXIT_BAD_USAGE;
    if (!opt.record.empty() && !writable_path(opt.record)) {
        err << "game_battle: cannot write the record " << opt.record << "\n";
        return bad;
    }
    // Declared before the session and so destroyed after it: the battle is over and torn down
    // before the process gets its earlier table store back.
    table_set tables;
    if (!tables.load(opt.data, err)) {
        err << "game_battle: the combat tables in " << opt.data << " could not be read\n";
        return bad;
    }
    session s(opt, out, err);
    return s.run();
}

}  // namespace battle_tool
