// Lost-order recovery: asks the billing server for the current player's
// paid orders on the current server that were not credited yet, and sends
// each order id to the game server. The query is signed with an MD5 digest
// over a key shared with the billing server.
//
// The reply is plain data from the network: the game server must verify
// every order it is sent; this client only passes the ids on.
#pragma once

#include <string>
#include <vector>

class CThreadRequest;

class CLeakOrderManager {
public:
    static constexpr const char* GAME_ID = "311";

    static CLeakOrderManager* getInstance();
    static void purgeInstance();

    // Builds and queues the signed query; returns its URL (the signing text
    // and the key are never logged nor returned).
    std::string requestLeakOrder();
    void analysisJson(const std::string& text);
    void sendLeakOrderRequest();
    void insertOrder(const std::string& id) { m_orders.push_back(id); }
    void clearData() { m_orders.clear(); }
    const std::vector<std::string>& GetOrders() const { return m_orders; }

    static void OnFinish(CThreadRequest* job);
    static void OnFailed(CThreadRequest* job);

private:
    std::vector<std::string> m_orders;
};
