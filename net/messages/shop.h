// Message bodies: shop, prop, payment and gift code messages.
//
// One struct per message, XNetProto::<CS|SC>_<name>, with its fields in wire
// order; the row table in shop.cpp lists the same fields in the same order.
// A struct still without fields is a body not declared yet (its message
// encodes as an empty body).
#pragma once

#include "net/codec.h"

namespace XNetProto {

// 123 PktCS_Shop_Buy
struct CS_Shop_Buy {};
NET_RECORD_DECL(CS_Shop_Buy);

// 124 PktSC_Shop_Buy
struct SC_Shop_Buy {};
NET_RECORD_DECL(SC_Shop_Buy);

// 125 PktCS_Shop_List
struct CS_Shop_List {};
NET_RECORD_DECL(CS_Shop_List);

// 126 PktSC_Shop_List
struct SC_Shop_List {};
NET_RECORD_DECL(SC_Shop_List);

// 127 PktCS_Shop_Refresh
struct CS_Shop_Refresh {};
NET_RECORD_DECL(CS_Shop_Refresh);

// 128 PktSC_Shop_Refresh
struct SC_Shop_Refresh {};
NET_RECORD_DECL(SC_Shop_Refresh);

// 133 PktCS_Use_Gold_Hand
struct CS_Use_Gold_Hand {};
NET_RECORD_DECL(CS_Use_Gold_Hand);

// 134 PktSC_Use_Gold_Hand
struct SC_Use_Gold_Hand {};
NET_RECORD_DECL(SC_Use_Gold_Hand);

// 153 PktCS_Prop_Use
struct CS_Prop_Use {};
NET_RECORD_DECL(CS_Prop_Use);

// 154 PktSC_Prop_Use
struct SC_Prop_Use {};
NET_RECORD_DECL(SC_Prop_Use);

// 155 PktCS_Prop_Buy
struct CS_Prop_Buy {};
NET_RECORD_DECL(CS_Prop_Buy);

// 156 PktSC_Prop_Buy
struct SC_Prop_Buy {};
NET_RECORD_DECL(SC_Prop_Buy);

// 157 PktSC_Prop_Return
struct SC_Prop_Return {};
NET_RECORD_DECL(SC_Prop_Return);

// 178 PktCS_Req_Charge_Order
struct CS_Req_Charge_Order {};
NET_RECORD_DECL(CS_Req_Charge_Order);

// 179 PktSC_Rsp_Charge_Order
struct SC_Rsp_Charge_Order {};
NET_RECORD_DECL(SC_Rsp_Charge_Order);

// 185 PktCS_Exchange_Giftbag
struct CS_Exchange_Giftbag {};
NET_RECORD_DECL(CS_Exchange_Giftbag);

// 186 PktSC_Exchange_Giftbag
struct SC_Exchange_Giftbag {};
NET_RECORD_DECL(SC_Exchange_Giftbag);

}  // namespace XNetProto
