// Message bodies: card, item and deck messages.
//
// One struct per message, XNetProto::<CS|SC>_<name>, with its fields in wire
// order; the row table in cards.cpp lists the same fields in the same order.
// A struct still without fields is a body not declared yet (its message
// encodes as an empty body).
#pragma once

#include "net/codec.h"

namespace XNetProto {

// 17 PktCS_Get_Item_Pack
struct CS_Get_Item_Pack {};
NET_RECORD_DECL(CS_Get_Item_Pack);

// 18 PktSC_Get_Item_Pack
struct SC_Get_Item_Pack {};
NET_RECORD_DECL(SC_Get_Item_Pack);

// 19 PktCS_Get_Card_Group
struct CS_Get_Card_Group {};
NET_RECORD_DECL(CS_Get_Card_Group);

// 20 PktSC_Get_Card_Group
struct SC_Get_Card_Group {};
NET_RECORD_DECL(SC_Get_Card_Group);

// 21 PktCS_Save_Card_Group
struct CS_Save_Card_Group {};
NET_RECORD_DECL(CS_Save_Card_Group);

// 22 PktSC_Save_Card_Group
struct SC_Save_Card_Group {};
NET_RECORD_DECL(SC_Save_Card_Group);

// 23 PktCS_Save_Ladder_Card_Group_Index
struct CS_Save_Ladder_Card_Group_Index {};
NET_RECORD_DECL(CS_Save_Ladder_Card_Group_Index);

// 24 PktSC_Save_Ladder_Card_Group_Index
struct SC_Save_Ladder_Card_Group_Index {};
NET_RECORD_DECL(SC_Save_Ladder_Card_Group_Index);

// 25 PktCS_Buy_Skill_Card_Usage
struct CS_Buy_Skill_Card_Usage {};
NET_RECORD_DECL(CS_Buy_Skill_Card_Usage);

// 26 PktSC_Buy_Skill_Card_Usage
struct SC_Buy_Skill_Card_Usage {};
NET_RECORD_DECL(SC_Buy_Skill_Card_Usage);

// 27 PktCS_Item_Change
struct CS_Item_Change {};
NET_RECORD_DECL(CS_Item_Change);

// 28 PktSC_Item_Change
struct SC_Item_Change {};
NET_RECORD_DECL(SC_Item_Change);

// 29 PktCS_Decompose_Hero_Card
struct CS_Decompose_Hero_Card {};
NET_RECORD_DECL(CS_Decompose_Hero_Card);

// 30 PktSC_Decompose_Hero_Card
struct SC_Decompose_Hero_Card {};
NET_RECORD_DECL(SC_Decompose_Hero_Card);

// 31 PktCS_Compose_Hero_Card
struct CS_Compose_Hero_Card {};
NET_RECORD_DECL(CS_Compose_Hero_Card);

// 32 PktSC_Compose_Hero_Card
struct SC_Compose_Hero_Card {};
NET_RECORD_DECL(SC_Compose_Hero_Card);

// 168 PktCS_DelCardGroup
struct CS_DelCardGroup {};
NET_RECORD_DECL(CS_DelCardGroup);

// 169 PktSC_DelCardGroup
struct SC_DelCardGroup {};
NET_RECORD_DECL(SC_DelCardGroup);

// 201 PktCS_Req_Cardgroup_Recommend_Info
struct CS_Req_Cardgroup_Recommend_Info {};
NET_RECORD_DECL(CS_Req_Cardgroup_Recommend_Info);

// 202 PktSC_Req_Cardgroup_Recommend_Info
struct SC_Req_Cardgroup_Recommend_Info {};
NET_RECORD_DECL(SC_Req_Cardgroup_Recommend_Info);

// 203 PktCS_Smile_Cardgroup_Recommend
struct CS_Smile_Cardgroup_Recommend {};
NET_RECORD_DECL(CS_Smile_Cardgroup_Recommend);

// 204 PktSC_Smile_Cardgroup_Recommend
struct SC_Smile_Cardgroup_Recommend {};
NET_RECORD_DECL(SC_Smile_Cardgroup_Recommend);

// 205 PktCS_Save_Cardgroup_Recommend
struct CS_Save_Cardgroup_Recommend {};
NET_RECORD_DECL(CS_Save_Cardgroup_Recommend);

// 206 PktSC_Save_Cardgroup_Recommend
struct SC_Save_Cardgroup_Recommend {};
NET_RECORD_DECL(SC_Save_Cardgroup_Recommend);

}  // namespace XNetProto
