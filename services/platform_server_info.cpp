/*
 * Fetches the server list and reads it as a stream of XML events. RequestPlatformServerInfo clears
 * the last result, queues the fetch and announces the wait; OnFinish feeds the reply to
 * ApplyReply, and both callbacks end the wait. The three XML handlers share m_current, which says
 * whether text is wanted, and m_text, which gathers it. A URL gets its key from its position in
 * the reply alone.
 */
#include "services/platform_server_info.h"

#include <cstring>

#include "core/base/game_event_table.h"
#include "core/resources/paths/sax_reader.h"
#include "engine/base/diagnostics.h"
#include "services/service_settings.h"
#include "services/services_hooks.h"
#include "services/thread_pool.h"

namespace {

CQVPlatformServerInfo* g_info = nullptr;
const char kWaitText[] = "RequestServerAddress";

}  // namespace

// The order is part of the format: the first "GameUrl" is filed under "Announcement", the second
// under "ExchangeRateList". Moving or inserting a key shifts the URLs behind it. The list must
// fill MAX_GAME_URLS, since a missing entry would be a null pointer that cannot become a map key.
const char* const CQVPlatformServerInfo::kGameUrlKeys[MAX_GAME_URLS] = {
    "Announcement",    "ExchangeRateList", "DataDefault", "Help",     "Faq",      "Guide",       "GetAccount",
    "Register",        "ForgetCode",       "ExCashier",   "BankCard", "MoreGame", "AppReceipts", "AppDownLoadLink",
    "PhoneBindNumber", "ResUpdateAddress", "InReview",    "Forum",
};

CQVPlatformServerInfo* CQVPlatformServerInfo::sharedInfo() {
    if (!g_info) g_info = new CQVPlatformServerInfo();
    return g_info;
}

void CQVPlatformServerInfo::purgeInfo() {
    if (g_info) g_info->release();
    g_info = nullptr;
}

void CQVPlatformServerInfo::clear() {
    m_gameUrls.clear();
    m_gameUrlCount = 0;
    // OnFinish applies replies only while this count is 0, so without the reset a new request
    // would have its reply ignored.
    m_serverCount = 0;
    m_current = Element::NONE;
    m_text.clear();
}

void CQVPlatformServerInfo::RequestPlatformServerInfo() {
    // Cleared before the fetch, so lookups find empty texts until the reply is read.
    clear();
    const std::string url = serviceSettings().serverListUrl + "&version=" + ServicesHooks::version() + "&channelid=0";
    CQVUrlRequestManager::sharedManager()->AddRequestByUrl(url.c_str(), &OnFinish, &OnFailed, 10, 10, CURL_REQUEST_GET);
    ServicesHooks::push(GED_CONNECT_SHOW, {kWaitText});
}

const std::string& CQVPlatformServerInfo::GetGameUrlByKey(const char* key) const {
    // The method returns a reference, so a miss needs an empty text that outlives the call.
    static const std::string empty;
    if (!key) return empty;
    auto it = m_gameUrls.find(key);
    return it == m_gameUrls.end() ? empty : it->second;
}

// Adds to what is there and does not clear first: a second body continues at the next free key.
bool CQVPlatformServerInfo::ApplyReply(const char* data, std::size_t size, std::size_t textChunk) {
    resxml::SaxHandlers h;
    h.textChunk = textChunk;
    // A name not listed here leaves m_current as it was.
    h.start = [this](const std::string& name, const resxml::Attributes&) {
        if (name == "GameUrl") {
            m_current = Element::GAME_URL;
        } else if (name == "GameServerInfo") {
            m_current = Element::SERVER_INFO;
        } else if (name == "GameServerId" || name == "GameServerName" || name == "GameServerIp" ||
                   name == "GameServerUrl" || name == "Port") {
            // Parts of a server entry; the entries are only counted.
            m_current = Element::SERVER_FIELD;
        } else if (name == "GameServerDomain" || name == "Order" || name == "Weight" || name == "Enable" ||
                   name == "AdStatus" || name == "Status") {
            m_current = Element::IGNORED;
        }
    };
    h.text = [this](const char* text, std::size_t length) {
        // The parser may deliver one text in several pieces, so they are joined; the URL is
        // complete only at the end tag.
        if (m_current == Element::GAME_URL) m_text.append(text, length);
    };
    h.end = [this](const std::string& name) {
        if (name == "GameUrl") {
            if (m_gameUrlCount < MAX_GAME_URLS) {
                m_gameUrls.emplace(kGameUrlKeys[m_gameUrlCount], m_text);  // a present key keeps its URL
                ++m_gameUrlCount;
            }
            // Emptied for a dropped URL too, so the next one starts clean.
            m_text.clear();
        } else if (name == "GameServerInfo") {
            // Counted at the end tag, so an entry cut off by a fault does not count.
            ++m_serverCount;
        }
        // Text between elements, such as line breaks, then belongs to no element and is ignored.
        m_current = Element::NONE;
    };
    return resxml::parse(reinterpret_cast<const unsigned char*>(data), size, h);
}

void CQVPlatformServerInfo::OnFinish(CThreadRequest* job) {
    auto* req = dynamic_cast<CCurlRequest*>(job);
    CQVPlatformServerInfo* info = sharedInfo();
    bool failed = false;
    // Replies are applied until one held a server entry.
    if (req && req->GetRecvBufferSize() > 0 && info->m_serverCount == 0) {
        if (info->ApplyReply(req->GetRecvBuffer(false), req->GetRecvBufferSize())) {
            ServicesHooks::push(GED_REQUEST_SERVERADDRESS_SUCCEED);
        } else {
            // What was read before the fault is kept, but the list is not
            // reported as received.
            eng::logLine("the server list reply is not well-formed XML; %d game URLs read", info->m_gameUrlCount);
            failed = true;
        }
    }
    // Closes the wait on each path, also when the reply was empty or not applied; a failure prompt
    // follows only afterwards.
    ServicesHooks::push(GED_CONNECT_CLOSE, {kWaitText});
    if (failed) ServicesHooks::push(GED_SHOW_PROMPT, {"ConnectFailed"});
}

void CQVPlatformServerInfo::OnFailed(CThreadRequest*) {
    ServicesHooks::push(GED_CONNECT_CLOSE, {kWaitText});
    ServicesHooks::push(GED_SHOW_PROMPT, {"ConnectFailed"});
}
