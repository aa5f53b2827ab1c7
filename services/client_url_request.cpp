/*
 * Fetches URLs for the scripts through the shared request manager and hands each result back as an
 * event. RequestFile stores the request under the id the manager gave it; both static callbacks
 * lead into deliver, which finds the entry by that id, removes it and pushes tag, body and length.
 * The singletons are made on first use and again after a purge.
 */
#include "services/client_url_request.h"

#include <cstdio>
#include <cstring>

#include "core/base/game_event_table.h"
#include "engine/base/diagnostics.h"
#include "services/services_hooks.h"
#include "services/thread_pool.h"

namespace {
CClientUrlRequest* g_client = nullptr;
CQVExchangeRateList* g_rates = nullptr;
}  // namespace

CClientUrlRequest* CClientUrlRequest::getInstance() {
    if (!g_client) g_client = new CClientUrlRequest();
    return g_client;
}

void CClientUrlRequest::purgeInstance() {
    delete g_client;
    g_client = nullptr;
}

void CClientUrlRequest::RequestFile(const ClientUrlReq& request) {
    const int id = CQVUrlRequestManager::sharedManager()->AddRequestByUrl(request.url.c_str(), &OnFinish, &OnFailed, 10,
                                                                          10, CURL_REQUEST_GET);
    // A negative id is not stored, so such a request leaves no entry behind.
    if (id >= 0) m_requests[id] = request;
}

void CClientUrlRequest::OnFinish(CThreadRequest* job) { getInstance()->deliver(job, GED_CLIENT_URL_REQUEST_FINISHED); }
void CClientUrlRequest::OnFailed(CThreadRequest* job) { getInstance()->deliver(job, GED_CLIENT_URL_REQUEST_FAILED); }

void CClientUrlRequest::deliver(CThreadRequest* job, int eventId) {
    auto* req = dynamic_cast<CCurlRequest*>(job);
    if (!req) return;
    auto it = m_requests.find(req->GetRequestId());
    if (it == m_requests.end()) {
        char text[64];
        std::snprintf(text, sizeof text, "Can't find url request id=%d", req->GetRequestId());
        eng::messageBox(text, "url request error");
        return;
    }
    const char* body = req->GetRecvBuffer(true);
    const std::size_t length = std::strlen(body);
    // Copied before the erase, which destroys the entry while its tag is still needed for the
    // event.
    const ClientUrlReq request = it->second;
    m_requests.erase(it);
    // The last argument counts a closing NUL as well: a body of 5 bytes is announced as 6.
    ServicesHooks::push(eventId, {request.tag, std::string(body, length), std::to_string(length + 1)});
}

CQVExchangeRateList* CQVExchangeRateList::sharedList() {
    if (!g_rates) g_rates = new CQVExchangeRateList();
    return g_rates;
}

void CQVExchangeRateList::purgeList() {
    delete g_rates;
    g_rates = nullptr;
}
