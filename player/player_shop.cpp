// The three shops, props, gift codes and paid-order crediting: the shop
// records, their request builders and their reply handlers.
#include "core/base/game_event_table.h"
#include "engine/base/diagnostics.h"
#include "net/messages/messages.h"
#include "player/command_table.h"
#include "player/handler_util.h"
#include "player/player_data.h"
#include "player/player_handlers.h"
#include "player/player_text.h"

using player::num;
using player::printReply;

namespace {

// Stores the goods and buy-back lists of each shop, and sends shop, prop, gift code and order
// requests. Accepted list and refresh replies replace a shop's goods by clearing them and then
// adding the new ones; the other replies here leave the model alone and report through events.
// Categories are checked inside the model's methods, so handlers can pass on the number from the
// packet directly. An out-of-range category is then ignored.
CPlayerData& model() { return *CPlayerData::SharedData(); }

// Guards the indexing of both m_shops and m_buyBack.
bool shopCategory(int c) { return c >= 0 && c < CPlayerData::kShops; }

template <class List>
sShopGoodsInfo goodsFrom(const List& list, bool keepExtra) {
    sShopGoodsInfo info;
    // With keepExtra false the second value starts at 0 and the reply's goods_extra is dropped.
    // The list reply keeps it; the refresh reply does not.
    for (const auto& item : list) info.goods.push_back(sSellItem{item.goods_id, keepExtra ? item.goods_extra : 0});
    return info;
}

}  // namespace

void CPlayerData::ClearShopData(int category, int part) {
    // Part 0 resets the goods and part 1 empties the buy-back list; other parts change nothing.
    // The two are independent, so replacing the goods leaves the buy-back list alone.
    if (!shopCategory(category)) return;
    if (part == 0)
        m_shops[category].Reset();
    else if (part == 1)
        m_buyBack[category].clear();
}

const sShopGoodsInfo* CPlayerData::GetShopInfo(int category) const {
    return shopCategory(category) ? &m_shops[category] : nullptr;
}

void CPlayerData::AddShopInfo(int category, const sShopGoodsInfo& goods) {
    if (!shopCategory(category)) return;
    auto& to = m_shops[category].goods;
    // Appends without looking for duplicates. To replace a shop's goods, call ClearShopData with
    // part 0 first, as the reply handlers do.
    to.insert(to.end(), goods.goods.begin(), goods.goods.end());
}

void CPlayerData::SetShopBuyTimes(int category, int goodsId, int count) {
    if (!shopCategory(category)) return;
    // The first entry with this id gets the new count, which replaces the old one and is not added
    // to it. With goods 5 and 7 held, setting 7 to 3 changes that entry, and setting 9 to 1
    // appends a third.
    for (sSellItem& item : m_shops[category].goods) {
        if (item.id == goodsId) {
            item.value = count;
            return;
        }
    }
    m_shops[category].goods.push_back(sSellItem{goodsId, count});
}

void CPlayerData::AddShopBuyBackInfo(int category, int id) {
    // An id of -1 stands for no entry and is not stored.
    if (shopCategory(category) && id != -1) m_buyBack[category].push_back(id);
}

int CPlayerData::GetShopBuyBackCount(int category) const {
    return shopCategory(category) ? static_cast<int>(m_buyBack[category].size()) : 0;
}

int CPlayerData::SendMsgShopBuy(int category, SHOP_CMD cmd, int goodsId) {
    using Send = int (*)(int, int);
    // Both inputs go to each builder, and a builder ignores what its packet lacks: the list
    // request uses just the category.
    static const player::CommandRow<Send> rows[] = {
        {SHOP_CMD_LIST,
         [](int c, int) {
             return player::SendRequest<PktCS_Shop_List>([&](auto& m) { m.category = static_cast<std::uint8_t>(c); });
         }},
        {1, nullptr},
        {SHOP_CMD_BUY,
         [](int c, int g) {
             return player::SendRequest<PktCS_Shop_Buy>([&](auto& m) {
                 m.category = static_cast<std::uint8_t>(c);
                 m.goods_id = g;
             });
         }},
        {SHOP_CMD_REFRESH, nullptr},  // refreshing goes through SendMsgShopRefresh
    };
    return player::runCommand(rows, cmd, category, goodsId);
}

int CPlayerData::SendMsgShopRefresh(int category, SHOP_CMD) {
    // The command argument is unnamed because this method sends one kind of packet whatever it is.
    return player::SendRequest<PktCS_Shop_Refresh>([&](auto& m) { m.category = static_cast<std::uint8_t>(category); });
}

int CPlayerData::SendMsgUseProp(PROP_CMD cmd, int propId, int value) {
    // Buying has its own packet, where cmd is fixed at 1. Other commands share the use packet and
    // send their own number in cmd.
    if (cmd == PROP_CMD_BUY) {
        return player::SendRequest<PktCS_Prop_Buy>([&](auto& m) {
            m.cmd = 1;
            m.prop_id = propId;
            m.param = value;
        });
    }
    return player::SendRequest<PktCS_Prop_Use>([&](auto& m) {
        m.cmd = static_cast<std::uint8_t>(cmd);
        m.prop_id = propId;
        m.param = value;
    });
}

int CPlayerData::SendMsgExchangeGift(const std::string& code) {
    // The server checks the code; the client sends what the scripts give.
    return player::SendRequest<PktCS_Exchange_Giftbag>([&](auto& m) { m.code.copy_from(code.c_str()); });
}

int CPlayerData::SendMsgOrderVerity(const std::string& orderId) {
    // The server checks the order; the client sends what it was given.
    const int sent =
        player::SendRequest<PktCS_Req_Charge_Order>([&](auto& m) { m.order_id.copy_from(orderId.c_str()); }, false);
    eng::logLine(">>>CPlayerData::SendMsgOrderVerity()>>> pszOrderID=%s", orderId.c_str());
    return sent;
}

// ------------------------------------------------------------- replies

int PktSC_Shop_ListOpHandler::handler(PktSC_Shop_List* m, Connector*) {
    const auto& b = m->body;
    // A refused list leaves the current goods in place and pushes no event.
    if (b.result != 0) return 0;
    // The old goods must go first because AddShopInfo appends.
    model().ClearShopData(b.category, 0);
    model().AddShopInfo(b.category, goodsFrom(b.goods, true));
    return 0;
}

int PktSC_Shop_RefreshOpHandler::handler(PktSC_Shop_Refresh* m, Connector*) {
    const auto& b = m->body;
    if (b.result == 0) {
        model().ClearShopData(b.category, 0);
        model().AddShopInfo(b.category, goodsFrom(b.goods, false));
    }
    // Pushed whether or not the refresh was accepted, after the goods have changed. The second
    // argument tells listeners which shop command the result belongs to.
    CPlayerData::PushEvent(GED_SHOP_RESULT, {num(b.result), num(SHOP_CMD_REFRESH)});
    return 0;
}

int PktSC_Shop_BuyOpHandler::handler(PktSC_Shop_Buy* m, Connector*) {
    // Buying does not touch the stored goods; listeners act on the result.
    CPlayerData::PushEvent(GED_SHOP_RESULT, {num(m->body.result), num(SHOP_CMD_BUY)});
    return 0;
}

int PktSC_Prop_UseOpHandler::handler(PktSC_Prop_Use* m, Connector*) {
    const int result = m->body.result;
    // An accepted use pushes two events, the success event first and then the general result. A
    // refused one pushes just the second.
    if (result == 0) CPlayerData::PushEvent(GED_USEPROP_SUCCESS);
    CPlayerData::PushEvent(GED_PROP_RESULT, {num(result), "0"});
    return 0;
}

int PktSC_Prop_BuyOpHandler::handler(PktSC_Prop_Buy* m, Connector*) {
    // The second argument marks this as a purchase; the use reply above pushes the same event with
    // "0" there.
    CPlayerData::PushEvent(GED_PROP_RESULT, {num(m->body.result), num(PROP_CMD_BUY)});
    return 0;
}

int PktSC_Exchange_GiftbagOpHandler::handler(PktSC_Exchange_Giftbag* m, Connector*) {
    printReply<PktSC_Exchange_Giftbag>(m->body.result);
    CPlayerData::PushEvent(GED_EXCHANGE_GIFT_RESULT, {num(m->body.result)});
    return 0;
}

int PktSC_Rsp_Charge_OrderOpHandler::handler(PktSC_Rsp_Charge_Order* m, Connector*) {
    const auto& b = m->body;
    // Copied out as a string because both the log line and the event need it.
    const std::string order = b.order_id.str();
    eng::logLine(">>>PktSC_Rsp_Charge_Order>>> ret=%d, order=%s", b.result, order.c_str());
    std::printf("result = %d\n", b.result);
    CPlayerData::PushEvent(GED_QVSDK_REQCHARGEORDER, {num(b.result), order});
    return 0;
}
