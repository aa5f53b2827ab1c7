/*
 * Tests the lost-order query and the word filter. The order tests send a signed query to a local
 * HTTP peer, or pass reply texts straight to the manager, and compare the orders it stores with
 * those it hands to the sendOrderVerity hook. The filter tests build small word tables in memory
 * and check which word is found, how the Bloom filter is sized and that its false positives are
 * not reported. The managers, hooks and settings are shared objects, so each fixture clears the
 * ones it uses.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/resources/codec/method.h"
#include "core/tab/game_table_manager.h"
#include "core/tab/tab.h"
#include "engine/testing/captures.h"
#include "http_fixture.h"
#include "http_peer.h"
#include "services/leak_order_manager.h"
#include "services/service_settings.h"
#include "services/services_hooks.h"
#include "services/user_data.h"
#include "services/word_filter_manager.h"

namespace {

const char kKey[] = "0123456789abcdef0123456789abcdef";

class LeakOrderTest : public HttpServicesTest {
protected:
    void SetUp() override {
        HttpServicesTest::SetUp();
        ServicesHooks::get() = ServicesHooks();
        serviceSettings() = ServiceSettings();
        ServicesHooks& h = ServicesHooks::get();
        // Orders passed on by the manager end up in this list instead of leaving the test.
        h.sendOrderVerity = [this](const std::string& id) { sent.push_back(id); };
        // The id is larger than 32 bits can hold, so cutting it down anywhere on its way into the
        // query would change the address.
        h.playerId = [] { return 5000000000LL; };
        h.serverTimeOffset = [] { return 60; };
        // A fixed clock makes the signed time exact: 1767225600 plus the offset of 60 gives
        // 1767225660.
        h.nowSeconds = [] { return 1767225600LL; };
        served = MakeTempFolder();
    }
    void TearDown() override {
        CLeakOrderManager::purgeInstance();
        CUserData::purgeShared();
        ServicesHooks::get() = ServicesHooks();
        serviceSettings() = ServiceSettings();
        HttpServicesTest::TearDown();
    }
    std::vector<std::string> sent;
    std::string served;
};

TEST_F(LeakOrderTest, SignedQueryToTheBillingServerSendsTheOrders) {
    HttpPeer peer(served, kKey);
    ASSERT_TRUE(peer.ok());
    std::ofstream(served + "orders.json")
        << R"({"Code":"0","Count":"2","Orders":[{"OrderId":"A-1"},{"OrderId":"B-2"}]})";
    serviceSettings().gameKey = kKey;
    serviceSettings().billingUrl = peer.url("");
    // The "&" and "=" would split the query if written raw. They must appear as %26 and %3D in the
    // address, while the signature covers the id as it is here.
    CUserData::shared()->SetServerID("s1&x=2");
    eng::testing::LogCapture log;
    const std::string url = CLeakOrderManager::getInstance()->requestLeakOrder();
    // The server id is encoded in the query and signed raw; the player id
    // is written in full; the time is the device's plus the offset.
    const std::string signing = std::string(kKey) + "311" + "s1&x=2" + "5000000000" + "1767225660";
    EXPECT_EQ(
        url,
        peer.url("/open/GetLostOrders.ashx?GameId=311&ServerId=s1%26x%3D2&RoleId=5000000000&Time=1767225660&Sign=") +
            eng::CMethod::GetBufferMD5(signing.data(), signing.size()));
    ASSERT_TRUE(runUntil([&] { return sent.size() == 2; }));
    EXPECT_EQ(sent, (std::vector<std::string>{"A-1", "B-2"}));
    EXPECT_TRUE(log.contains(">>>CLeakOrderManager::_FinishCallBack()>>>"));
    // Neither the key nor the text that is signed, which begins with the key, may appear in the
    // log.
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find(kKey), std::string::npos) << line;
        EXPECT_EQ(line.find(signing), std::string::npos) << line;
    }

    // Signed with another key: the billing server refuses, nothing is sent.
    sent.clear();
    // The peer still checks with the first key, so this signature no longer matches. Emptying the
    // list beforehand makes sure the orders of the first query are not mistaken for new ones.
    serviceSettings().gameKey = "ffffffffffffffffffffffffffffffff";
    log.clear();
    CLeakOrderManager::getInstance()->requestLeakOrder();
    ASSERT_TRUE(runUntil([&] { return log.contains(">>>CLeakOrderManager::_FailedCallBack()>>>"); }));
    EXPECT_TRUE(sent.empty());
}

// An order named "kept" is stored before each reply. It survives when the text is refused as a
// whole, and it is replaced when the reply is read, even by an empty list. A wrong Count is
// logged, but the orders are still stored and sent.
TEST_F(LeakOrderTest, ReplyCases) {
    struct Case {
        const char* name;
        std::string json;
        std::vector<std::string> stored;
        std::vector<std::string> sent;
        const char* logged;
    } cases[] = {
        {"two",
         R"({"Code":"0","Count":"2","Orders":[{"OrderId":"a"},{"OrderId":"b"}]})",
         {"a", "b"},
         {"a", "b"},
         nullptr},
        {"count differs",
         R"({"Count":"3","Orders":[{"OrderId":"a"},{"OrderId":"b"}]})",
         {"a", "b"},
         {"a", "b"},
         "Order Size Error!"},
        {"empty", R"({"Count":"0","Orders":[]})", {}, {}, nullptr},
        {"not json", "Orders: a", {"kept"}, {}, "Order Json Error : !reader.parse(buff, root)"},
        {"array", R"([{"OrderId":"a"}])", {"kept"}, {}, "Order Json Error : !root.isObject()"},
        {"nested 1,001 deep", std::string(1001, '['), {"kept"}, {}, "nested deeper than"},
        {"nested 100,000 deep", "{\"Orders\":" + std::string(100000, '['), {"kept"}, {}, "nested deeper than"},
        {"numbers as texts",
         R"({"Code":0,"Count":2,"Orders":[{"OrderId":12345678901},{"OrderId":"x"}]})",
         {"12345678901", "x"},
         {"12345678901", "x"},
         nullptr},
        {"other types skipped",
         R"({"Count":"3","Orders":[{"OrderId":{"a":1}},{"OrderId":1.5},{"OrderId":"y"}]})",
         {"y"},
         {"y"},
         "skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLeakOrderManager* m = CLeakOrderManager::getInstance();
        // The manager is shared by all rows, so the orders of the previous row are cleared first.
        m->clearData();
        m->insertOrder("kept");
        sent.clear();
        eng::testing::LogCapture log;
        m->analysisJson(c.json);
        EXPECT_EQ(m->GetOrders(), c.stored);
        EXPECT_EQ(sent, c.sent);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        // Guards against a false size error. In the last row Count is 3 and the list has 3
        // entries, of which one is usable, and no size error may be logged: Count is compared with
        // the entries received, not with the orders kept.
        EXPECT_EQ(log.contains("Order Size Error!"), c.logged && std::string(c.logged) == "Order Size Error!");
    }
}

// A table "filterword" from rows of (id, word).
std::unique_ptr<LoadTable> filterTable(const std::vector<std::pair<int, std::string>>& rows) {
    // The first line gives the column types, then each row follows with a tab between its values:
    // {1, "bad"} becomes "1\tbad\n". A word with a tab or line break would upset the table.
    std::string text = "INT\tSTRING\n";
    for (const auto& [id, word] : rows) text += std::to_string(id) + "\t" + word + "\n";
    auto t = std::make_unique<LoadTable>();
    t->ReadFileFromText("filterword", text.data(), text.size());
    return t;
}

class WordFilterTest : public ::testing::Test {
protected:
    // Without this a later test would find the filter already loaded, and the one that expects an
    // unloaded filter would depend on the test order.
    void TearDown() override {
        CWordFilterManager::purgeShared();
        CGameTableManager::purgeShared();
    }
};

TEST_F(WordFilterTest, FindsWordsThroughSeparators) {
    // Row 0 is not an ordinary word but the set of separator characters. They are taken out before
    // the search, so "so b*a-d" is searched as "so bad".
    auto table = filterTable({{0, "*-"}, {1, "bad"}, {2, "evil"}, {3, "worst"}});
    CWordFilterManager* f = CWordFilterManager::sharedWordFilterManager();
    ASSERT_TRUE(f->wordFilterInit(table.get()));
    struct Case {
        std::string text;
        int hit;
        std::string found;
    } cases[] = {
        {"bad", 1, "bad"},
        {"so b*a-d", 1, "bad"},
        {"this is the worst", 1, "worst"},  // the last row is a word too
        {"evilbad", 1, "evil"},             // earliest start first
        {"*-*-", 0, "unchanged"},
        {"", 0, "unchanged"},
        {"good words only", 0, "unchanged"},
        {"*-", 0, "unchanged"},  // row 0 as a word cannot survive cleaning
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A marker text shows that checkText leaves the output alone when it finds nothing.
        std::string found = "unchanged";
        EXPECT_EQ(f->checkText(c.text, found), c.hit);
        EXPECT_EQ(found, c.found);
    }
    EXPECT_EQ(f->GetSeparators(), "*-");
    // "worst" has 5 characters, the longest word in the table.
    EXPECT_EQ(f->GetLongestWord(), 5u);
}

TEST_F(WordFilterTest, FalsePositivesOfTheFilterAreRefused) {
    // Four rows: the filter is sized for a false-positive rate of 1/4.
    auto table = filterTable({{0, "#"}, {1, "qqq"}, {2, "zzz"}, {3, "xqz"}});
    CWordFilterManager* f = CWordFilterManager::sharedWordFilterManager();
    ASSERT_TRUE(f->wordFilterInit(table.get()));
    // The generator's output for a given seed is fixed by the standard, so the text, and with it
    // the number of false positives, is the same on each run.
    std::mt19937 rng(7);
    std::string text;
    // Adds a value of 0 to 15 to 'a', giving letters from a to p. Each word in the table contains
    // q, x or z, so none can occur in the text.
    for (int i = 0; i < 400; ++i) text += static_cast<char>('a' + rng() % 16);  // no q, x or z
    int positives = 0;
    // Tries the pieces of 1 to 3 characters at each position, 400 + 399 + 398 = 1,197 in all. As
    // none is a word, each hit counted here is a false positive, which checkText must then refuse
    // by comparing with the real words.
    for (std::size_t j = 0; j < text.size(); ++j)
        for (std::size_t len = 1; len <= 3 && j + len <= text.size(); ++len)
            positives += f->GetFilter()->contains(text.data() + j, len);
    EXPECT_GT(positives, 0);  // the filter alone would report a word
    std::string found = "unchanged";
    EXPECT_EQ(f->checkText(text, found), 0);
    EXPECT_EQ(found, "unchanged");
}

TEST_F(WordFilterTest, ParametersFollowTheOptimalSearch) {
    BloomParameters p;
    // For 100 words at a rate of 0.01 the usual formula, -n ln p / (ln 2)^2, gives about 958.5
    // bits. With a whole number of hashes, 7, it is about 959, and the table size expected is 960.
    p.projectedElementCount = 100;
    p.falsePositiveProbability = static_cast<double>(1.0f / 100.0f);
    p.maximumSize = 1000000;
    const BloomParameters::Optimal o = p.computeOptimal();
    EXPECT_EQ(o.hashes, 7u);
    EXPECT_EQ(o.tableSize, 960u);
    // The same formula asks for about 28.8 million bits here, far above the maximumSize of
    // 1,000,000 set earlier, so the limit decides.
    p.projectedElementCount = 1000000;
    p.falsePositiveProbability = 1e-6;
    EXPECT_EQ(p.computeOptimal().tableSize, 1000000u);  // clamped

    // An empty table is sized for 100 words and finds nothing.
    auto empty = filterTable({});
    CWordFilterManager* f = CWordFilterManager::sharedWordFilterManager();
    ASSERT_TRUE(f->wordFilterInit(empty.get()));
    EXPECT_EQ(f->GetFilter()->hashCount(), 7u);
    EXPECT_EQ(f->GetFilter()->tableSize(), 960u);
    std::string found;
    EXPECT_EQ(f->checkText("anything at all", found), 0);
}

TEST_F(WordFilterTest, BeforeTheTableLoadsNothingIsBuiltOrFound) {
    CWordFilterManager* f = CWordFilterManager::sharedWordFilterManager();
    EXPECT_FALSE(f->IsLoaded());
    std::string found = "unchanged";
    // Checking before a table is loaded is allowed: it reports no hit and does not touch the
    // output text.
    EXPECT_EQ(f->checkText("bad", found), 0);
    EXPECT_EQ(found, "unchanged");
}

}  // namespace
