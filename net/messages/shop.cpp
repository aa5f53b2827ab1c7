/*
 * Gives the shop, prop, payment and gift code messages their wire layout. The place of the result
 * varies, so no shared code can read it at one offset: it starts at byte 0 in the shop list reply,
 * byte 1 after a refresh, byte 5 after a purchase and byte 9 in the prop use and buy replies. The
 * prop return message has none.
 */
#include "net/messages/shop.h"

namespace XNetProto {

// Both the shop list and the refresh reply carry these, so a new row would lengthen both. At 8
// bytes each, the items take up to 1024 bytes in a list of 128 and 64 in a refresh of 8.
NET_RECORD_BEGIN(ShopItem)
NET_FIELD(goods_id)
NET_FIELD(goods_extra)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Shop_Buy)
NET_FIELD(session)
NET_FIELD(category)
NET_FIELD(goods_id)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Shop_Buy)
NET_FIELD(category)
NET_FIELD(goods_id)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Shop_List)
NET_FIELD(session)
NET_FIELD(category)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Shop_List)
NET_FIELD(result)
NET_FIELD(category)
NET_FIELD(goods)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Shop_Refresh)
NET_FIELD(session)
NET_FIELD(category)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Shop_Refresh)
NET_FIELD(category)
NET_FIELD(result)
NET_FIELD(refresh_value_1)
NET_FIELD(refresh_value_2)
NET_FIELD(goods)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Use_Gold_Hand)
NET_FIELD(session)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Use_Gold_Hand)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Prop_Use)
NET_FIELD(session)
NET_FIELD(cmd)
NET_FIELD(prop_id)
NET_FIELD(param)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Prop_Use)
NET_FIELD(cmd)
NET_FIELD(prop_id)
NET_FIELD(param)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Prop_Buy)
NET_FIELD(session)
NET_FIELD(cmd)
NET_FIELD(prop_id)
NET_FIELD(param)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Prop_Buy)
NET_FIELD(cmd)
NET_FIELD(prop_id)
NET_FIELD(param)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Prop_Return)
NET_FIELD(prop_id)
NET_FIELD(lottery_items)
NET_FIELD(second_list)
NET_FIELD(third_list)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Req_Charge_Order)
NET_FIELD(session)
NET_FIELD(order_id)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Rsp_Charge_Order)
NET_FIELD(result)
NET_FIELD(order_id)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Exchange_Giftbag)
NET_FIELD(session)
NET_FIELD(code)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Exchange_Giftbag)
NET_FIELD(result)
NET_FIELD(code)
NET_RECORD_END()

}  // namespace XNetProto
