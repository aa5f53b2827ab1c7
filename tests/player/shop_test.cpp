// Shops, props, gift codes and paid orders: what the replies leave in the
// shop records and what they tell the scripts.
#include "core/base/game_event_table.h"
#include "tests/player/player_fixture.h"

namespace playertest {
namespace {

using Shop = PlayerTest;

// Flattens a category's goods to (id, value) pairs in their stored order, so a test can compare
// them whole. The category must be one that has a record, because GetShopInfo returns null for
// others, such as 3, and the result is used unchecked.
std::vector<std::pair<int, int>> goods(const CPlayerData& p, int category) {
    std::vector<std::pair<int, int>> out;
    for (const sSellItem& g : p.GetShopInfo(category)->goods) out.push_back({g.id, g.value});
    return out;
}

TEST_F(Shop, ListAndRefreshReplaceTheGoodsOnlyOnSuccess) {
    // The accepted list is the starting stock for the steps below. It prints nothing and queues
    // nothing, unlike a refresh, which reports its result either way.
    PktSC_Shop_List list;
    list.body.result = 0;
    list.body.category = 1;
    list.body.goods.push_back({10, 100});
    list.body.goods.push_back({11, 110});
    EXPECT_EQ(printed([&] { return PktSC_Shop_ListOpHandler::handler(&list, nullptr); }), "");
    EXPECT_EQ(goods(player(), 1), (std::vector<std::pair<int, int>>{{10, 100}, {11, 110}}));
    EXPECT_TRUE(events.empty());

    // The order matters: the refused refresh has to run while the listed goods 10 and 11 are still
    // there, and the accepted one then replaces them.
    const struct {
        const char* what;
        int result;
        std::vector<std::pair<int, int>> want;
    } cases[] = {
        {"refused refresh keeps the goods", 9, {{10, 100}, {11, 110}}},
        {"refresh replaces with zero values", 0, {{20, 0}, {21, 0}, {22, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        PktSC_Shop_Refresh r;
        r.body.result = c.result;
        r.body.category = 1;
        // Each good carries a 5, yet the accepted refresh is expected to store 0: only the id is
        // taken from the reply.
        for (int id : {20, 21, 22}) r.body.goods.push_back({id, 5});
        printed([&] { return PktSC_Shop_RefreshOpHandler::handler(&r, nullptr); });
        EXPECT_EQ(goods(player(), 1), c.want);
        // The first argument is the reply's result and the second tells the scripts which
        // operation it belongs to: "4" for a refresh, "2" for a buy.
        EXPECT_EQ(events, (std::vector<Event>{{GED_SHOP_RESULT, {std::to_string(c.result), "4"}}}));
    }

    // A refused list keeps them too; a buy reply changes nothing.
    list.body.result = 3;
    printed([&] { return PktSC_Shop_ListOpHandler::handler(&list, nullptr); });
    EXPECT_EQ(goods(player(), 1).size(), 3u);
    events.clear();
    PktSC_Shop_Buy buy;
    buy.body.result = 6;
    printed([&] { return PktSC_Shop_BuyOpHandler::handler(&buy, nullptr); });
    EXPECT_EQ(events, (std::vector<Event>{{GED_SHOP_RESULT, {"6", "2"}}}));
    EXPECT_EQ(goods(player(), 1).size(), 3u);
}

TEST_F(Shop, BuyTimesBuyBackAndCategoryBounds) {
    // An unknown id is added with its count, and a known one is updated in place, so the second
    // call leaves one entry, {500, 3}, not two. Category 3 gets no record at all.
    player().SetShopBuyTimes(1, 500, 2);
    EXPECT_EQ(goods(player(), 1), (std::vector<std::pair<int, int>>{{500, 2}}));
    player().SetShopBuyTimes(1, 500, 3);
    EXPECT_EQ(goods(player(), 1), (std::vector<std::pair<int, int>>{{500, 3}}));
    player().SetShopBuyTimes(3, 500, 3);
    EXPECT_EQ(player().GetShopInfo(3), nullptr);

    // A value of -1 is not stored, so only the 4 counts for category 0. The add to category 3 is
    // dropped, and its count reads as 0.
    player().AddShopBuyBackInfo(0, -1);
    EXPECT_EQ(player().GetShopBuyBackCount(0), 0);
    player().AddShopBuyBackInfo(0, 4);
    player().AddShopBuyBackInfo(3, 4);
    EXPECT_EQ(player().GetShopBuyBackCount(0), 1);
    EXPECT_EQ(player().GetShopBuyBackCount(3), 0);

    // Clearing with 0 empties the goods, with 1 the buy-back list, else nothing.
    player().ClearShopData(0, 2);
    EXPECT_EQ(player().GetShopBuyBackCount(0), 1);
    player().ClearShopData(0, 1);
    EXPECT_EQ(player().GetShopBuyBackCount(0), 0);
    player().ClearShopData(1, 0);
    EXPECT_TRUE(goods(player(), 1).empty());
}

TEST_F(Shop, PropGoldHandGiftAndOrderReplies) {
    // The gold hand cases go through the message's own s_OpHandler instead of naming a handler
    // class, so the handlers are installed before any case runs.
    InstallPlayerHandlers();
    // Each case builds its message inside the lambda, which runs only in the loop below, after the
    // events are cleared. Events are compared in order: a successful prop use queues its success
    // event first and the general result second, while a refused one queues just the result. "0"
    // marks a use there and "1" a buy.
    const struct {
        const char* what;
        std::function<std::string()> run;
        std::vector<Event> want;
    } cases[] = {
        {"prop use ok",
         [&] {
             PktSC_Prop_Use m;
             m.body.result = 0;
             return printed([&] { return PktSC_Prop_UseOpHandler::handler(&m, nullptr); });
         },
         {{GED_USEPROP_SUCCESS, {}}, {GED_PROP_RESULT, {"0", "0"}}}},
        {"prop use refused",
         [&] {
             PktSC_Prop_Use m;
             m.body.result = 4;
             return printed([&] { return PktSC_Prop_UseOpHandler::handler(&m, nullptr); });
         },
         {{GED_PROP_RESULT, {"4", "0"}}}},
        {"prop buy",
         [&] {
             PktSC_Prop_Buy m;
             m.body.result = 2;
             return printed([&] { return PktSC_Prop_BuyOpHandler::handler(&m, nullptr); });
         },
         {{GED_PROP_RESULT, {"2", "1"}}}},
        {"gold hand ok",
         [&] {
             PktSC_Use_Gold_Hand m;
             m.body.result = 0;
             return printed([&] { return PktSC_Use_Gold_Hand::s_OpHandler(&m, nullptr); });
         },
         {{GED_USE_GOLDHAND_SUCCESS, {}}}},
        {"gold hand refused",
         [&] {
             PktSC_Use_Gold_Hand m;
             m.body.result = 1;
             return printed([&] { return PktSC_Use_Gold_Hand::s_OpHandler(&m, nullptr); });
         },
         {}},
        {"gift",
         [&] {
             PktSC_Exchange_Giftbag m;
             m.body.result = 12;
             return printed([&] { return PktSC_Exchange_GiftbagOpHandler::handler(&m, nullptr); });
         },
         {{GED_EXCHANGE_GIFT_RESULT, {"12"}}}},
        {"order, refused too",
         [&] {
             // The scripts get the result and the order id even when the order is refused, so they
             // have to look at the first argument themselves.
             PktSC_Rsp_Charge_Order m;
             m.body.result = 3;
             m.body.order_id.copy_from("ORD-77");
             return printed([&] { return PktSC_Rsp_Charge_OrderOpHandler::handler(&m, nullptr); });
         },
         {{GED_QVSDK_REQCHARGEORDER, {"3", "ORD-77"}}}},
    };
    // Matched to the cases by position, so a case added above needs its expected output at the
    // same place here. The order reply is the one that prints two lines.
    const std::string lines[] = {"",
                                 "",
                                 "",
                                 "",
                                 "",
                                 "REC [PktSC_Exchange_Giftbag] result = 12\n",
                                 ">>>PktSC_Rsp_Charge_Order>>> ret=3, order=ORD-77\nresult = 3\n"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        events.clear();
        EXPECT_EQ(cases[i].run(), lines[i]);
        EXPECT_EQ(events, cases[i].want);
    }
}

}  // namespace
}  // namespace playertest
