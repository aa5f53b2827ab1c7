/*
 * Asks the billing server for lost orders and passes on the ids it names. requestLeakOrder signs
 * and queues the query and returns at once; later OnFinish hands a non-empty reply to
 * analysisJson, which replaces the id list and has sendLeakOrderRequest give each id to the
 * installed hook. The ids stay in the list after sending, until another usable reply or
 * clearData() drops them.
 */
#include "services/leak_order_manager.h"

#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "core/resources/codec/method.h"
#include "engine/base/diagnostics.h"
#include "engine/data/json_text.h"
#include "services/service_settings.h"
#include "services/services_hooks.h"
#include "services/thread_pool.h"
#include "services/user_data.h"

namespace {

CLeakOrderManager* g_orders = nullptr;

constexpr std::size_t MAX_SIGN_TEXT = 511;
constexpr std::size_t MAX_URL = 1023;

// A member read as text: a text as it is, an integer in decimal. Anything
// else is no text.
bool asText(const Json::Value& v, std::string& out) {
    if (v.isString()) {
        out = v.asString();
        return true;
    }
    // jsoncpp counts a real without a fraction as an integer too, so 5.0 reads as "5". The
    // unsigned test below is reached only by values above the signed 64-bit range.
    if (v.isInt64()) {
        out = std::to_string(v.asInt64());
        return true;
    }
    if (v.isUInt64()) {
        out = std::to_string(v.asUInt64());
        return true;
    }
    return false;
}

}  // namespace

CLeakOrderManager* CLeakOrderManager::getInstance() {
    if (!g_orders) g_orders = new CLeakOrderManager();
    return g_orders;
}

void CLeakOrderManager::purgeInstance() {
    delete g_orders;
    g_orders = nullptr;
}

// Works with hooks unset: the player id and the offset are then 0 and the local clock is used, and
// without user data the server id is empty. The query is queued all the same.
std::string CLeakOrderManager::requestLeakOrder() {
    ServicesHooks& hooks = ServicesHooks::get();
    const ServiceSettings& settings = serviceSettings();
    const CUserData* user = CUserData::existing();
    const std::string serverId = user ? user->GetServerID() : std::string();
    const long long playerId = hooks.playerId ? hooks.playerId() : 0;
    const long long now = hooks.nowSeconds ? hooks.nowSeconds() : static_cast<long long>(std::time(nullptr));
    const int offset = hooks.serverTimeOffset ? hooks.serverTimeOffset() : 0;
    // Server time is the clock plus the offset: 1000 with an offset of -20 gives 980. The
    // signature and the URL must carry this same number, or the digest cannot be recomputed from
    // the query.
    const int time = static_cast<int>(now + offset);

    // Signed over the raw values; the URL carries them encoded, so a value
    // holding "&", "=" or "#" cannot change the query.
    std::string signing = settings.gameKey + GAME_ID + serverId + std::to_string(playerId) + std::to_string(time);
    // The digest covers at most 511 bytes. The key stands first, so a cut takes from the end,
    // where the player id and the time are.
    if (signing.size() > MAX_SIGN_TEXT) signing.resize(MAX_SIGN_TEXT);
    const std::string sign = eng::CMethod::GetBufferMD5(signing.data(), signing.size());
    signing.assign(signing.size(), '\0');

    std::string url = settings.billingUrl + "/open/GetLostOrders.ashx?GameId=" + eng::CMethod::UrlEncode(GAME_ID) +
                      "&ServerId=" + eng::CMethod::UrlEncode(serverId) + "&RoleId=" + std::to_string(playerId) +
                      "&Time=" + std::to_string(time) + "&Sign=" + sign;
    if (url.size() > MAX_URL) url.resize(MAX_URL);
    eng::logLine(">>>requestLeakOrder()>>> szFullUrl %s", url.c_str());
    CQVUrlRequestManager::sharedManager()->AddRequestByUrl(url.c_str(), &OnFinish, &OnFailed, 10, 10, CURL_REQUEST_GET);
    return url;
}

void CLeakOrderManager::OnFinish(CThreadRequest* job) {
    auto* req = dynamic_cast<CCurlRequest*>(job);
    // The length is taken from the request and not from a terminator. A job that is no curl
    // request, or an empty reply, changes nothing and leaves just the log line.
    if (req && req->GetRecvBufferSize() > 0)
        getInstance()->analysisJson(std::string(req->GetRecvBuffer(false), req->GetRecvBufferSize()));
    eng::logLine(">>>CLeakOrderManager::_FinishCallBack()>>>");
}

void CLeakOrderManager::OnFailed(CThreadRequest*) { eng::logLine(">>>CLeakOrderManager::_FailedCallBack()>>>"); }

void CLeakOrderManager::analysisJson(const std::string& text) {
    Json::Value root;
    std::string why;
    if (eng::parseJson(text.data(), text.size(), root, &why) != eng::Result::OK) {
        eng::logLine("Order Json Error : !reader.parse(buff, root) (%s)", why.c_str());
        return;
    }
    if (!root.isObject()) {
        eng::logLine("Order Json Error : !root.isObject()");
        return;
    }
    eng::logLine(">>>CLeakOrderManager::analysisJson>>> %s", text.c_str());
    // The old list goes only now that the reply has proved to be an object; a broken reply leaves
    // the earlier ids in place.
    clearData();
    std::string code, count;
    // A missing member is no error: the lookup yields null, asText refuses it and the text stays
    // empty.
    asText(root["Code"], code);
    asText(root["Count"], count);
    const Json::Value& orders = root["Orders"];
    // An "Orders" member that is missing or no array counts as an empty list.
    const Json::ArrayIndex size = orders.isArray() ? orders.size() : 0;
    char* end = nullptr;
    const long long counted = std::strtoll(count.c_str(), &end, 10);
    // A mismatch is only logged, and the array decides: a Count of 3 with two orders still handles
    // both. A missing Count parses as 0 and so agrees with an empty list.
    if (counted != static_cast<long long>(size)) eng::logLine("Order Size Error!");
    for (Json::ArrayIndex i = 0; i < size; ++i) {
        const Json::Value& order = orders[i];
        std::string id;
        if (!order.isObject() || !asText(order["OrderId"], id)) {
            eng::logLine("analysisJson LeakOrder %u skipped: its OrderId is no text", static_cast<unsigned>(i));
            // One bad entry does not cost the others; the loop goes on with the next.
            continue;
        }
        insertOrder(id);
        eng::logLine("analysisJson LeakOrder: %s", id.c_str());
    }
    if (size > 0) sendLeakOrderRequest();
}

// Sends the ids in reply order and does not remove them, so a second call sends them again. An id
// that the reply names twice is also sent twice.
void CLeakOrderManager::sendLeakOrderRequest() {
    ServicesHooks& hooks = ServicesHooks::get();
    for (const std::string& id : m_orders) {
        if (hooks.sendOrderVerity) {
            hooks.sendOrderVerity(id);
        } else {
            eng::logLine("lost order %s not sent: no order verification is installed", id.c_str());
        }
    }
}
