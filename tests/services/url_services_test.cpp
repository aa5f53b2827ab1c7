/*
 * Checks the services built on the request pool by the events they push: the platform server list,
 * the tagged URL requests and the exchange rate list. The fixture collects each pushed event, so a
 * test starts a request, steps frames with runUntil until the awaited event is there, and then
 * compares the event list, order included. Replies come from a local HTTP peer, partly from files
 * written by serve; the parser is also fed directly through ApplyReply. The services are
 * singletons, so TearDown purges them and resets the shared hooks and settings.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/base/game_event_table.h"
#include "engine/testing/captures.h"
#include "http_fixture.h"
#include "http_peer.h"
#include "services/client_url_request.h"
#include "services/platform_server_info.h"
#include "services/service_settings.h"
#include "services/services_hooks.h"

namespace {

struct Ev {
    int id;
    std::vector<std::string> args;
    bool operator==(const Ev& o) const { return id == o.id && args == o.args; }
};

// gameUrls(2, 1) yields the entries 1 and 2, so pieces can be joined while entry i still holds the
// address ending in i, which RepliesFillTheKeysInOrder compares.
std::string gameUrls(int n, int from = 0) {
    std::string s;
    for (int i = from; i < from + n; ++i) s += "<GameUrl>http://u/" + std::to_string(i) + "</GameUrl>";
    return s;
}

class UrlServicesTest : public HttpServicesTest {
protected:
    void SetUp() override {
        HttpServicesTest::SetUp();
        ServicesHooks::get() = ServicesHooks();
        serviceSettings() = ServiceSettings();
        ServicesHooks::get().pushEvent = [this](int id, const std::vector<std::string>& args) {
            events.push_back({id, args});
        };
        served = MakeTempFolder();
    }
    void TearDown() override {
        CQVPlatformServerInfo::purgeInfo();
        CClientUrlRequest::purgeInstance();
        CQVExchangeRateList::purgeList();
        // The hook captures this fixture, so it is replaced after the services are purged and
        // before the fixture is gone.
        ServicesHooks::get() = ServicesHooks();
        serviceSettings() = ServiceSettings();
        HttpServicesTest::TearDown();
    }
    void serve(const std::string& name, const std::string& text) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a request can ask for it.
        std::ofstream(served + name, std::ios::binary) << text;
    }
    bool has(int id) const {
        for (const Ev& e : events)
            if (e.id == id) return true;
        return false;
    }
    int count(int id) const {
        int n = 0;
        for (const Ev& e : events) n += e.id == id;
        return n;
    }
    std::vector<Ev> events;
    std::string served;
};

TEST_F(UrlServicesTest, RepliesFillTheKeysInOrder) {
    CQVPlatformServerInfo* info = CQVPlatformServerInfo::sharedInfo();
    struct Case {
        const char* name;
        std::string xml;
        std::size_t chunk;
        int stored;
        bool wellFormed;
    } cases[] = {
        {"three", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><List>" + gameUrls(3) + "</List>", 0, 3, true},
        {"nineteen", "<List>" + gameUrls(19) + "</List>", 0, 18, true},
        {"one-byte chunks", "<List><Status>x</Status>" + gameUrls(3) + "</List>", 1, 3, true},
        {"nested and outside text", "<List>stray<A><GameUrl>http://u/0</GameUrl></A>" + gameUrls(2, 1) + "</List>", 0,
         3, true},
        {"malformed", "<List>" + gameUrls(2) + "<GameUrl>http://u/2</Game", 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        info->RequestPlatformServerInfo();  // forgets the last reply
        EXPECT_EQ(info->GetGameUrlByKey("Announcement"), "");
        EXPECT_EQ(info->ApplyReply(c.xml.data(), c.xml.size(), c.chunk), c.wellFormed);
        EXPECT_EQ(info->GetGameUrlCount(), c.stored);
        for (int i = 0; i < CQVPlatformServerInfo::MAX_GAME_URLS; ++i) {
            // Keys are filled by position and those past the stored count read as empty. The
            // nineteenth address has no key left and is dropped, while the malformed reply keeps
            // its two finished entries.
            const std::string expected = i < c.stored ? "http://u/" + std::to_string(i) : "";
            EXPECT_EQ(info->GetGameUrlByKey(CQVPlatformServerInfo::kGameUrlKeys[i]), expected) << i;
        }
    }
    EXPECT_EQ(info->GetGameUrlByKey(nullptr), "");
    EXPECT_EQ(std::string(CQVPlatformServerInfo::kGameUrlKeys[15]), "ResUpdateAddress");
    // This test runs no frames, so requests made in the loop are still unanswered; they are
    // dropped before the next test.
    CThreadPool::purge();
}

TEST_F(UrlServicesTest, ServerListOverHttp) {
    HttpPeer peer(served);
    ASSERT_TRUE(peer.ok());
    CQVPlatformServerInfo* info = CQVPlatformServerInfo::sharedInfo();
    const Ev show{GED_CONNECT_SHOW, {"RequestServerAddress"}};
    const Ev close{GED_CONNECT_CLOSE, {"RequestServerAddress"}};
    const Ev succeed{GED_REQUEST_SERVERADDRESS_SUCCEED, {}};
    const Ev failed{GED_SHOW_PROMPT, {"ConnectFailed"}};

    serve("list.xml", "<List>" + gameUrls(3) + "</List>");
    serviceSettings().serverListUrl = peer.url("/files/list.xml?a=1");
    info->RequestPlatformServerInfo();
    ASSERT_TRUE(runUntil([&] { return has(GED_CONNECT_CLOSE); }));
    EXPECT_EQ(events, (std::vector<Ev>{show, succeed, close}));
    // The address already has a query, so the version and channel are joined with & and not with
    // ?.
    EXPECT_EQ(peer.requests().back(), "/files/list.xml?a=1&version=1.0.6.0&channelid=0");
    EXPECT_EQ(info->GetGameUrlByKey("DataDefault"), "http://u/2");

    events.clear();
    serve("list.xml", "<List>" + gameUrls(2) + "<GameUrl>x</Gam");
    info->RequestPlatformServerInfo();
    ASSERT_TRUE(runUntil([&] { return has(GED_CONNECT_CLOSE); }));
    // The order differs from success: the prompt follows the close. The two whole entries are kept
    // although the request counts as failed.
    EXPECT_EQ(events, (std::vector<Ev>{show, close, failed}));
    EXPECT_EQ(info->GetGameUrlByKey("ExchangeRateList"), "http://u/1");

    // Two overlapping requests: the reply with a server entry is applied,
    // the later one is not.
    events.clear();
    serve("list.xml", "<List><GameServerInfo><GameServerId>1</GameServerId><Port>80</Port></GameServerInfo>" +
                          gameUrls(2) + "</List>");
    info->RequestPlatformServerInfo();
    info->RequestPlatformServerInfo();
    ASSERT_TRUE(runUntil([&] { return count(GED_CONNECT_CLOSE) == 2; }));
    // Both requests end with a close event, but success is reported once, since the first reply
    // has already supplied a server entry.
    EXPECT_EQ(count(GED_REQUEST_SERVERADDRESS_SUCCEED), 1);
    EXPECT_EQ(info->GetServerEntryCount(), 1);
    EXPECT_EQ(info->GetGameUrlCount(), 2);

    // The delivered empty address fails at once.
    events.clear();
    serviceSettings().serverListUrl.clear();
    info->RequestPlatformServerInfo();
    ASSERT_TRUE(runUntil([&] { return has(GED_SHOW_PROMPT); }));
    EXPECT_EQ(events, (std::vector<Ev>{show, close, failed}));
}

TEST_F(UrlServicesTest, ScriptUrlRequestsAnswerByTag) {
    HttpPeer peer;
    ASSERT_TRUE(peer.ok());
    CClientUrlRequest* client = CClientUrlRequest::getInstance();
    client->RequestFile({peer.url("/status/200?body=abc"), "t1"});
    client->RequestFile({peer.url("/status/404?body=error+page"), "t2"});
    client->RequestFile({"http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/", "t3"});
    client->RequestFile({peer.url("/status/200?body=a%00b"), "t4"});
    EXPECT_EQ(client->GetRequestCount(), 4u);
    ASSERT_TRUE(runUntil([&] { return events.size() == 4; }));
    // The third argument is the length of the delivered text plus one: abc gives 4, error page 11,
    // an empty body 1. The body a, NUL, b is cut at the NUL, so its count is 2 and not 4.
    EXPECT_EQ(events, (std::vector<Ev>{{GED_CLIENT_URL_REQUEST_FINISHED, {"t1", "abc", "4"}},
                                       {GED_CLIENT_URL_REQUEST_FAILED, {"t2", "error page", "11"}},
                                       {GED_CLIENT_URL_REQUEST_FAILED, {"t3", "", "1"}},
                                       {GED_CLIENT_URL_REQUEST_FINISHED, {"t4", "a", "2"}}}));
    EXPECT_EQ(client->GetRequestCount(), 0u);

    eng::testing::BoxCapture boxes;
    eng::Ref<CCurlRequest> stranger = CCurlRequest::Create();
    // This request was never registered with the client, so its id finds no tag: a message box
    // names the id and no event is pushed.
    CClientUrlRequest::OnFinish(stranger.get());
    EXPECT_TRUE(
        boxes.has("url request error", "Can't find url request id=" + std::to_string(stranger->GetRequestId())));
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(UrlServicesTest, ThePriceListStaysEmpty) {
    CQVExchangeRateList* list = CQVExchangeRateList::sharedList();
    list->RequestExchangeRateList();
    EXPECT_EQ(list->GetProductsNum(), 0);
    EXPECT_EQ(list->GetProductInfoByIndex(0), nullptr);
    EXPECT_EQ(list->GetProductInfoByIndex(-1), nullptr);
    // The request call above creates no pool, so nothing was queued.
    EXPECT_EQ(CThreadPool::existing(), nullptr);
}

}  // namespace
