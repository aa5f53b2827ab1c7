/*
 * Tells the codec how each dungeon message and combat record is laid out, with one table per
 * struct and one row per field. Row order is wire order, so moving a row changes the format even
 * though the code still compiles. Tables nest: the stop and wipeout replies both carry CopyAward,
 * and the stop request carries Combat_Record with its two lists of CombatRecordEntry.
 */
#include "net/messages/copy.h"

namespace XNetProto {

// Records used inside bodies start with the defaults of a new body.
#define NET_RECORD_DEFAULTS(Type) \
    Type::Type() { ::net::resetBody(netRecordDesc(this), this); }

// These four structs have no initialisers in the header, so their integers get start values only
// from these constructors, which hand the struct's own table below to resetBody. A new member
// therefore needs a row as well as a declaration. CopyInfoItem's rows add up to 4 + 1 + 4 + 4 + 4
// = 17 bytes, with no padding.
NET_RECORD_DEFAULTS(CopyInfoItem)
NET_RECORD_DEFAULTS(CopyAward)
NET_RECORD_DEFAULTS(CombatRecordEntry)
NET_RECORD_DEFAULTS(Combat_Record)

NET_RECORD_BEGIN(CopyInfoItem)
NET_FIELD(copy_id)
NET_FIELD(passed)
NET_FIELD(join_count)
NET_FIELD(reset_count)
NET_FIELD(extra)
NET_RECORD_END()

NET_RECORD_BEGIN(CopyAward)
NET_FIELD(base_1)
NET_FIELD(base_2)
NET_FIELD(base_3)
NET_FIELD(base_4)
NET_FIELD(levelup)
NET_FIELD(item_keys)
NET_FIELD(item_counts)
NET_RECORD_END()

NET_RECORD_BEGIN(CombatRecordEntry)
NET_FIELD(id)
NET_FIELD(count)
NET_RECORD_END()

NET_RECORD_BEGIN(Combat_Record)
NET_FIELD(killed_cards)
NET_FIELD(cmd_skills)
NET_FIELD(cmd_damage)
NET_FIELD(owner)
NET_FIELD(extra)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Copy_Info)
NET_FIELD(session)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Copy_Info)
NET_FIELD(result)
NET_FIELD(stages)
NET_FIELD(card_group)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Copy_Start)
NET_FIELD(session)
NET_FIELD(copy_id)
NET_FIELD(card_group)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Copy_Start)
NET_FIELD(result)
NET_FIELD(copy_id)
NET_FIELD(card_group)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Copy_Stop)
NET_FIELD(outcome)
NET_FIELD(session)
NET_FIELD(copy_id)
NET_FIELD(record)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Copy_Stop)
NET_FIELD(outcome)
NET_FIELD(result)
NET_FIELD(award)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Copy_Giveup)
NET_FIELD(session)
NET_FIELD(copy_id)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Copy_Giveup)
NET_FIELD(value)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Copy_Reset)
NET_FIELD(session)
NET_FIELD(copy_id)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Copy_Reset)
NET_FIELD(value)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Copy_Wipeout)
NET_FIELD(session)
NET_FIELD(copy_id)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Copy_Wipeout)
NET_FIELD(value)
NET_FIELD(result)
NET_FIELD(award)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Copy_Tower_Info)
NET_FIELD(session)
NET_FIELD(refresh)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Copy_Tower_Info)
NET_FIELD(result)
NET_FIELD(refresh)
NET_FIELD(tower_ids)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Copy_Save_Card_Group)
NET_FIELD(session)
NET_FIELD(card_group)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Copy_Save_Card_Group)
NET_FIELD(card_group)
NET_FIELD(result)
NET_RECORD_END()

}  // namespace XNetProto
