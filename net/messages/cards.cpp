/*
 * Describes the card, item and deck message bodies to the shared body codec, one table per struct,
 * so that no message here needs read or write code of its own. Row order is the byte order on the
 * wire: swapping two rows still compiles, but both fields and whatever lies between them would
 * then be read from the wrong bytes. Every request starts with the session, while the result has
 * no fixed place in the replies, so check the struct before copying a table. PackItem, CardGroup
 * and RecommendGroupItem are not messages themselves but parts nested in the replies.
 */
#include "net/messages/cards.h"

namespace XNetProto {

// Shared by two replies, as the list element of SC_Get_Item_Pack and as the single item of
// SC_Item_Change, so a row changed here alters both layouts. The key and count take 4 bytes each,
// and info_values adds 4 more per value it holds. In SC_Item_Change the result therefore sits 8
// bytes later for an item with two values than for one with none.
NET_RECORD_BEGIN(PackItem)
NET_FIELD(item_key)
NET_FIELD(count)
NET_FIELD(info_values)
NET_RECORD_END()

NET_RECORD_BEGIN(CardGroup)
NET_FIELD(slot)
NET_FIELD(name)
NET_FIELD(items)
NET_RECORD_END()

NET_RECORD_BEGIN(RecommendGroupItem)
NET_FIELD(group_id)
NET_FIELD(smile_count)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Get_Item_Pack)
NET_FIELD(session)
NET_FIELD(item_kind)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Get_Item_Pack)
NET_FIELD(result)
NET_FIELD(item_kind)
NET_FIELD(items)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Get_Card_Group)
NET_FIELD(session)
NET_FIELD(group_type)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Get_Card_Group)
NET_FIELD(result)
NET_FIELD(group_type)
NET_FIELD(groups)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Save_Card_Group)
NET_FIELD(session)
NET_FIELD(group_type)
NET_FIELD(slot)
NET_FIELD(with_cards)
NET_FIELD(name)
NET_FIELD(items)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Save_Card_Group)
NET_FIELD(group_type)
NET_FIELD(slot)
NET_FIELD(with_cards)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Save_Ladder_Card_Group_Index)
NET_FIELD(session)
NET_FIELD(ladder_groups)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Save_Ladder_Card_Group_Index)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Buy_Skill_Card_Usage)
NET_FIELD(session)
NET_FIELD(skill_id)
NET_FIELD(amount)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Buy_Skill_Card_Usage)
NET_FIELD(skill_id)
NET_FIELD(amount)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Item_Change)
NET_FIELD(session)
NET_FIELD(item_key)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Item_Change)
NET_FIELD(item)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Decompose_Hero_Card)
NET_FIELD(session)
NET_FIELD(mode)
NET_FIELD(card_id)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Decompose_Hero_Card)
NET_FIELD(result)
NET_FIELD(mode)
NET_FIELD(card_id)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Compose_Hero_Card)
NET_FIELD(session)
NET_FIELD(card_id)
NET_FIELD(compose_arg)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Compose_Hero_Card)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_DelCardGroup)
NET_FIELD(session)
NET_FIELD(slot)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_DelCardGroup)
NET_FIELD(result)
NET_FIELD(slot)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Req_Cardgroup_Recommend_Info)
NET_FIELD(session)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Req_Cardgroup_Recommend_Info)
NET_FIELD(result)
NET_FIELD(groups)
NET_FIELD(smiled_ids)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Smile_Cardgroup_Recommend)
NET_FIELD(session)
NET_FIELD(group_id)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Smile_Cardgroup_Recommend)
NET_FIELD(result)
NET_FIELD(group_id)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Save_Cardgroup_Recommend)
NET_FIELD(session)
NET_FIELD(group_id)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Save_Cardgroup_Recommend)
NET_FIELD(result)
NET_FIELD(group_id)
NET_FIELD(saved_index)
NET_RECORD_END()

}  // namespace XNetProto
