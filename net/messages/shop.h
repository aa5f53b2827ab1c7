// Message bodies: shop, prop, payment and gift code messages.
//
// One struct per message, XNetProto::<CS|SC>_<name>, with its fields in wire
// order; the row table in shop.cpp lists the same fields in the same order.
// Fields start at their defaults (signed -1, unsigned 0, texts empty, lists
// empty); a message object resets its body to them on construction and clear.
//
// category is the shop (SHOP_CATEGORY_TYPE). Several replies do not start
// with their result: the field order below is the wire order.
#pragma once

#include "net/codec.h"

namespace XNetProto {

// One goods of a shop (8 bytes).
struct ShopItem {
    std::int32_t goods_id = -1;  // a row id of data table 42
    std::int32_t goods_extra = -1;
};
NET_RECORD_DECL(ShopItem);

// 123 PktCS_Shop_Buy
struct CS_Shop_Buy {
    session_t session;
    std::uint8_t category = 0;
    std::int32_t goods_id = -1;
};
NET_RECORD_DECL(CS_Shop_Buy);

// 124 PktSC_Shop_Buy: result third.
struct SC_Shop_Buy {
    std::uint8_t category = 0;
    std::int32_t goods_id = -1;
    std::int32_t result = -1;
};
NET_RECORD_DECL(SC_Shop_Buy);

// 125 PktCS_Shop_List
struct CS_Shop_List {
    session_t session;
    std::uint8_t category = 0;
};
NET_RECORD_DECL(CS_Shop_List);

// 126 PktSC_Shop_List
struct SC_Shop_List {
    std::int32_t result = -1;
    std::uint8_t category = 0;
    xlist<ShopItem, 128> goods;
};
NET_RECORD_DECL(SC_Shop_List);

// 127 PktCS_Shop_Refresh
struct CS_Shop_Refresh {
    session_t session;
    std::uint8_t category = 0;
};
NET_RECORD_DECL(CS_Shop_Refresh);

// 128 PktSC_Shop_Refresh: result second.
struct SC_Shop_Refresh {
    std::uint8_t category = 0;
    std::int32_t result = -1;
    std::int32_t refresh_value_1 = -1;
    std::int32_t refresh_value_2 = -1;
    xlist<ShopItem, 8> goods;
};
NET_RECORD_DECL(SC_Shop_Refresh);

// 133 PktCS_Use_Gold_Hand
struct CS_Use_Gold_Hand {
    session_t session;
};
NET_RECORD_DECL(CS_Use_Gold_Hand);

// 134 PktSC_Use_Gold_Hand
struct SC_Use_Gold_Hand {
    std::int32_t result = -1;
};
NET_RECORD_DECL(SC_Use_Gold_Hand);

// 153 PktCS_Prop_Use
struct CS_Prop_Use {
    session_t session;
    std::uint8_t cmd = 0;
    std::int32_t prop_id = -1;
    std::int32_t param = -1;
};
NET_RECORD_DECL(CS_Prop_Use);

// 154 PktSC_Prop_Use: result last.
struct SC_Prop_Use {
    std::uint8_t cmd = 0;
    std::int32_t prop_id = -1;
    std::int32_t param = -1;
    std::int32_t result = -1;
};
NET_RECORD_DECL(SC_Prop_Use);

// 155 PktCS_Prop_Buy: cmd is 1.
struct CS_Prop_Buy {
    session_t session;
    std::uint8_t cmd = 0;
    std::int32_t prop_id = -1;
    std::int32_t param = -1;
};
NET_RECORD_DECL(CS_Prop_Buy);

// 156 PktSC_Prop_Buy
struct SC_Prop_Buy {
    std::uint8_t cmd = 0;
    std::int32_t prop_id = -1;
    std::int32_t param = -1;
    std::int32_t result = -1;
};
NET_RECORD_DECL(SC_Prop_Buy);

// 157 PktSC_Prop_Return: the lottery results after a prop was used, as item
// keys (kind << 16 | id). The client reads only the first list.
struct SC_Prop_Return {
    std::int32_t prop_id = -1;
    xlist<std::int32_t, 5> lottery_items;
    xlist<std::int32_t, 5> second_list;
    xlist<std::int32_t, 10> third_list;
};
NET_RECORD_DECL(SC_Prop_Return);

// 178 PktCS_Req_Charge_Order: asks the server to credit a payment the
// platform SDK reported (empty order_id after login). The server must check
// the order with the billing side; the client only relays it.
struct CS_Req_Charge_Order {
    session_t session;
    xstring order_id;
};
NET_RECORD_DECL(CS_Req_Charge_Order);

// 179 PktSC_Rsp_Charge_Order
struct SC_Rsp_Charge_Order {
    std::int32_t result = -1;
    xstring order_id;
};
NET_RECORD_DECL(SC_Rsp_Charge_Order);

// 185 PktCS_Exchange_Giftbag: a gift code typed by the player.
struct CS_Exchange_Giftbag {
    session_t session;
    xstring code;
};
NET_RECORD_DECL(CS_Exchange_Giftbag);

// 186 PktSC_Exchange_Giftbag
struct SC_Exchange_Giftbag {
    std::int32_t result = -1;
    xstring code;
};
NET_RECORD_DECL(SC_Exchange_Giftbag);

}  // namespace XNetProto
