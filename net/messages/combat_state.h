// The combat state-change tree: the body of PktSC_Combat_State_Changed.
//
// A server-driven combat arrives as a stream of state-change items, one per
// step of the round machine. Each item carries the skill, buff and effect
// records the server resolved in that step, the attribute changes of the
// combat objects and the freeze masks of the two camps:
//
//   SC_Combat_State_Changed  items (36)
//     StateChangeItem        state_id, phase, round, queues (3),
//                            object_updates (64), freeze_masks (2, fixed)
//       RecordQueue          queue_id, groups (7: run groups 0 to 6)
//         RecordGroup        group_index, batches (16), victims (16)
//           RecordBatch      entries (64)
//             RecordEntry    kind, skill_record, buff_record, victim_*
//               RecordSkill  ..., buffs (24)
//                 RecordBuff ..., effects (4)
//                   RecordEffect effect_kind, values (10, fixed), ...
//       ObjectUpdate         attr_ids (64), attr_values (64)
//
// Every list lives on the heap (growlist) and every record copies its whole
// tree, so the combat engine may keep copies after the message object is
// cleared for the next message. Each record starts with its defaults: signed
// fields -1, unsigned fields 0, lists empty, fixed arrays all 0.
#pragma once

#include "net/codec.h"
#include "net/messages/combat_lists.h"

namespace XNetProto {

struct RecordBuff;
struct StateChangeItem;
struct SC_Combat_State_Changed;
NET_RECORD_DECL(RecordBuff);
NET_RECORD_DECL(StateChangeItem);
NET_RECORD_DECL(SC_Combat_State_Changed);

// One activation or deactivation of an effect.
struct RecordEffect {
    std::int32_t effect_kind = -1;  // 0 marks an empty slot
    net::farray<std::int32_t, 10> values;
    std::int32_t object_id = -1;
    std::uint8_t action = 0;  // 0 activate, 1 deactivate
};
NET_RECORD_DECL(RecordEffect);

// One buff on one target.
struct RecordBuff {
    std::int32_t buff_id = -1;
    std::int32_t user_id = -1;
    std::int8_t user_pos = -1;
    std::int32_t target_id = -1;
    std::uint8_t reserved = 0;
    std::uint8_t hit = 0;
    std::uint8_t attached = 0;
    std::uint8_t detached = 0;
    std::uint8_t activated = 0;
    std::uint8_t deactivated = 0;
    net::growlist<RecordEffect, 4> effects;  // position = effect slot

    RecordEffect* add_effect() { return effects.add(); }
    int get_size() const { return net::bodySize(netRecordDesc(this), this); }
};
NET_RECORD_DECL(RecordBuff);

// One use of a skill.
struct RecordSkill {
    std::int32_t skill_id = -1;
    std::int32_t user_id = -1;
    std::int8_t user_pos = -1;
    std::int8_t skill_extra = -1;
    std::int16_t sp_cost = -1;
    std::int16_t hp_cost = -1;
    std::int32_t main_target_id = -1;
    std::int8_t enemy_target_empty = -1;  // above 0: the use found no enemy target
    net::growlist<RecordBuff, 24> buffs;

    RecordBuff* add_entrybuff() { return buffs.add(); }
};
NET_RECORD_DECL(RecordSkill);

// One record. Every entry carries all its parts; `kind` says which counts:
// 0 skill, 1 buff, 3 victim (2, effect, and other values make no record of
// their own: effects live inside buff records).
struct RecordEntry {
    std::int8_t kind = -1;
    RecordSkill skill_record;
    RecordBuff buff_record;
    std::int32_t victim_id = -1;
    std::int32_t victim_camp = -1;  // only the low 8 bits mean something
    std::int32_t victim_pos = -1;   // only the low 8 bits mean something
};
NET_RECORD_DECL(RecordEntry);

// The entries the presentation plays together.
struct RecordBatch {
    net::growlist<RecordEntry, 64> entries;

    RecordEntry* add_entry() { return entries.add(); }
};
NET_RECORD_DECL(RecordBatch);

// One run group of a queue.
struct RecordGroup {
    std::int8_t group_index = -1;  // as the sender filled it; the position in the queue counts
    net::growlist<RecordBatch, 16> batches;
    net::growlist<std::int32_t, 16> victims;  // object ids killed in this run group

    RecordBatch* add_batch_record() { return batches.add(); }
    std::int32_t* add_victim_list() { return victims.add(); }
};
NET_RECORD_DECL(RecordGroup);

// The records of one skill queue.
struct RecordQueue {
    std::int32_t queue_id = -1;
    net::growlist<RecordGroup, 7> groups;  // position = run group index 0 to 6

    RecordGroup* add_group_record() { return groups.add(); }
};
NET_RECORD_DECL(RecordQueue);

// Changed attributes of one combat object: attr_ids[i] takes attr_values[i].
struct ObjectUpdate {
    net::growlist<std::uint8_t, 64> attr_ids;
    net::growlist<std::int32_t, 64> attr_values;

    std::uint8_t* add_mark() { return attr_ids.add(); }
    std::int32_t* add_data() { return attr_values.add(); }
    // Pairs that can be read: the shorter of the two lists.
    std::uint16_t pair_count() const {
        return attr_ids.size() < attr_values.size() ? attr_ids.size() : attr_values.size();
    }
};
NET_RECORD_DECL(ObjectUpdate);

// One step of the round machine.
struct StateChangeItem {
    std::int8_t state_id = -1;
    std::int8_t phase = -1;  // 1 enter, 2 inside, 3 leave; other values run no hook
    std::int32_t round = -1;
    net::growlist<RecordQueue, 3> queues;
    net::growlist<ObjectUpdate, 64> object_updates;
    // Index = camp (0 attacker, 1 defender); bit s set freezes the camp in
    // state s of this round. A mask not sent reads as 0 (see present()).
    net::farray<std::int32_t, 2> freeze_masks;

    RecordQueue* add_queue_record() { return queues.add(); }
    ObjectUpdate* add_update_object() { return object_updates.add(); }
    int get_size() const { return net::bodySize(netRecordDesc(this), this); }
};
NET_RECORD_DECL(StateChangeItem);

// 121 PktSC_Combat_State_Changed: the steps, in replay order. Clearing the
// message frees the whole tree.
struct SC_Combat_State_Changed {
    net::growlist<StateChangeItem, 36> items;

    StateChangeItem* add_items() { return items.add(); }
    int get_size() const { return net::bodySize(netRecordDesc(this), this); }
};
NET_RECORD_DECL(SC_Combat_State_Changed);

}  // namespace XNetProto
