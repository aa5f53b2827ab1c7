// Script URL requests: a script fetches any http or https URL and receives
// the body by event, matched by a tag of its choosing.
#pragma once

#include <map>
#include <string>

class CThreadRequest;

struct ClientUrlReq {
    std::string url;
    std::string tag;
};

class CClientUrlRequest {
public:
    static CClientUrlRequest* getInstance();
    static void purgeInstance();

    // Queues a GET of the URL and remembers the request under its id.
    void RequestFile(const ClientUrlReq& request);
    std::size_t GetRequestCount() const { return m_requests.size(); }

    static void OnFinish(CThreadRequest* job);
    static void OnFailed(CThreadRequest* job);

private:
    void deliver(CThreadRequest* job, int eventId);
    std::map<int, ClientUrlReq> m_requests;
};

// The price list: no request fills it, so product queries find it empty.
struct QVProductInfo {
    std::string productId;
    std::string price;
};

class CQVExchangeRateList {
public:
    static CQVExchangeRateList* sharedList();
    static void purgeList();

    void RequestExchangeRateList() {}
    int GetProductsNum() const { return 0; }
    const QVProductInfo* GetProductInfoByIndex(int) const { return nullptr; }
};
