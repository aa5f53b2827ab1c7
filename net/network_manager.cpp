/*
 * Drives the single server link once per frame and pairs requests with their replies. Init must
 * run before the first request, because it fills the pair table that SendMessage reads and gives
 * the transport its callbacks. A send connects if necessary, queues a frame, opens the wait and
 * appends to m_waitList; update then polls or ticks the transport, whose receive pass comes back
 * through ReceiveFrames and m_hooks to RemoveAckMsg. Once the list is empty, update closes the
 * wait. A failed link or a time-out keeps the list for ResendMsgCache, while a clean close or a
 * newly started Connect(false) clears it.
 */
#include "net/network_manager.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/base/diagnostics.h"
#include "engine/stage/engine.h"
#include "net/messages/messages.h"
#include "net/network_debug.h"
#include "net/registry.h"

namespace {

CNetworkManager* g_network = nullptr;

const char kConnectArg[] = "Connect";
const char kPromptTimeOut[] = "ConnectTimeOut";
const char kPromptDisconnect[] = "ConnectErrorDisconnect";
const char kConnectErrorTitle[] = "Network Connect Error!";

// The port text as a port: decimal digits only, 1 to 65535. Anything else
// would connect somewhere the settings never named.
bool parsePort(const std::string& text, std::uint16_t& port) {
    // Five characters are enough for the largest port, and the limit keeps value at 99999 or less,
    // so it cannot overflow. "00080" gives 80; "65536" passes here and is refused by the range
    // check.
    if (text.empty() || text.size() > 5) return false;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

CNetworkManager* CNetworkManager::SharedManager() {
    if (!g_network) g_network = new CNetworkManager();
    return g_network;
}

CNetworkManager* CNetworkManager::existing() { return g_network; }

void CNetworkManager::purgeShared() {
    CNetworkManager* n = g_network;
    // Cleared before the release, so code that runs during destruction gets null from existing().
    // If update is on the stack, its own reference keeps the object alive until that frame ends.
    g_network = nullptr;
    if (n) n->release();
}

CNetworkManager::CNetworkManager() {
    m_hooks.handled = [this](int id) { RemoveAckMsg(id); };
    // Both close hooks end the wait before they disconnect, so m_waiting is already false when
    // SetNetworkState has the touch level recomputed.
    m_hooks.closeClean = [this] {
        CloseAckWaitting(true);
        Disconnect(true);
    };
    m_hooks.closeWithError = [this] {
        CloseAckWaitting(false);
        Disconnect(false);
    };
}

CNetworkManager::~CNetworkManager() {
    // The waiting requests (and their messages) go first, then the transport
    // closes its socket as a member.
    std::vector<Waiting> waiting;
    waiting.swap(m_waitList);
    waiting.clear();
    // Covers a last release that did not come through purgeShared, which would otherwise leave
    // existing() returning a destroyed object.
    if (g_network == this) g_network = nullptr;
}

void CNetworkManager::Init() {
    s_open_ioevent_log = 1;
    m_transport.set_callback(
        [this](Connector& connector, zun_recv_buffer& ring) { return ReceiveFrames(connector, ring); },
        &CNetworkManager::SendMessageCallBack);
    m_pairs.clear();
    int count = 0;
    const MsgPairData* rows = GetMsgPairData(count);
    for (int i = 0; rows && i < count; ++i) m_pairs.emplace(rows[i].request_id, rows[i]);  // first row wins
    GameSerPktFactoryManager::Instance();
    GameSerPktFactoryManager::RegisterPkt();
}

void CNetworkManager::SetServices(NetworkManagerServices services) { m_services = std::move(services); }

void CNetworkManager::SetServerAddress(const std::string& host, const std::string& port) {
    m_host = host;
    m_port = port;
}

// ------------------------------------------------------------- callbacks

bool CNetworkManager::SendMessageCallBack(const PacketInterface* message, zun_send_buffer& ring) {
    return net::SendMessageFrame(message, ring);
}

bool CNetworkManager::RecvMessageCallBack(Connector& connector, zun_recv_buffer& ring) {
    if (CNetworkManager* m = existing()) return m->ReceiveFrames(connector, ring);
    // Without a manager the receive loop runs with empty hooks, so no handled id reaches
    // RemoveAckMsg.
    return net::ReceiveFrames(connector, ring, GameSerPktFactoryManager::Instance(), net::ReceiveHooks());
}

bool CNetworkManager::ReceiveFrames(Connector& connector, zun_recv_buffer& ring) {
    // What waits now was sent before the first handler of this pass runs.
    m_removeBefore = m_nextOrder;
    const bool result = net::ReceiveFrames(connector, ring, GameSerPktFactoryManager::Instance(), m_hooks);
    // Outside a receive pass the limit is out of reach, so a direct RemoveAckMsg call removes
    // matching requests however recent they are.
    m_removeBefore = UINT64_MAX;
    return result;
}

// ------------------------------------------------------------- services

void CNetworkManager::Push(int id, const std::vector<std::string>& args) {
    if (m_services.pushEvent) {
        m_services.pushEvent(id, args);
    } else if (!m_droppedEventLogged) {
        m_droppedEventLogged = true;
        eng::logLine("CNetworkManager: no event bus installed; event %d and later ones are dropped", id);
    }
}

void CNetworkManager::UpdateUIExclusive() {
    if (m_services.updateUIExclusive) m_services.updateUIExclusive();
}

double CNetworkManager::MonotonicSeconds() const {
    if (eng::Engine::current()) return eng::engine().clock().monotonic();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Whole seconds of a clock that never goes back, so that setting the time of
// day neither stops the keep-alive nor fires it early.
std::int64_t CNetworkManager::NowSeconds() const {
    double t;
    if (eng::Engine::current()) {
        t = eng::engine().clock().monotonic();
    } else {
        t = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    return static_cast<std::int64_t>(std::floor(t));
}

bool CNetworkManager::ServerAddress(std::string& host, std::uint16_t& port, std::string& error) const {
    std::string portText;
    // The fallback replaces host and port together, so a host written by a callback that then
    // answers false is not mixed with another port. A settings port that does not parse is an
    // error and does not fall back.
    if (!m_services.serverAddress || !m_services.serverAddress(host, portText)) {
        host = m_host;
        portText = m_port;
    }
    if (!parsePort(portText, port)) {
        error = "invalid server port \"" + portText.substr(0, 32) + "\"";
        return false;
    }
    return true;
}

// ------------------------------------------------------------- connection

bool CNetworkManager::IsConnectState() const {
    return m_state == NETWORK_STATE_CONNECTING || m_state == NETWORK_STATE_CONNECTED;
}

bool CNetworkManager::Connect(bool reconnect) {
    // An attempt still running counts as success, so callers may queue frames before the link
    // stands.
    if (IsConnectState()) return true;
    CNetworkDebug::Shared()->ClearRevcMsgID();
    std::string host;
    std::uint16_t port = 0;
    std::string error;
    if (!ServerAddress(host, port, error)) {
        eng::messageBox(error, kConnectErrorTitle);
        return false;
    }
    char err[257] = {0};
    if (m_transport.connect(err, 256, host.c_str(), port, ConnectTimeout{15, 0}) != 0) {
        eng::messageBox(err, kConnectErrorTitle);
        return false;
    }
    ++m_attempt;
    // Done only once an attempt has started, so a failed Connect leaves the waiting requests and
    // the armed finish event as they were.
    if (!reconnect) ClearMsgCache();
    SetNetworkState(NETWORK_STATE_CONNECTING);
    return true;
}

void CNetworkManager::Disconnect(bool clean) {
    m_transport.disconnect();
    SetNetworkState(clean ? NETWORK_STATE_CLOSED : NETWORK_STATE_CLOSED_ERROR);
}

void CNetworkManager::SetNetworkState(NetworkState state) {
    // Set before the events and callbacks below, so whoever asks for the state from one of them
    // gets the new one.
    m_state = state;
    if (state == NETWORK_STATE_CLOSED) {
        StopConnectWaitTimer();
        ClearMsgCache();
        Push(NETWORK_EVENT_CONNECT_SUCCEED, {kConnectArg});
    } else if (state == NETWORK_STATE_CLOSED_ERROR) {
        // Unlike a clean close, this keeps the wait list, so ResendMsgCache can still send the
        // marked requests again.
        StopConnectWaitTimer();
        // Whoever reads the log learns what the closed link left unanswered.
        for (const Waiting& w : m_waitList)
            if (w.cache && w.cache->message()) {
                eng::logLine("CNetworkManager: the link closed; request %d (%s) had waited %.1f s for its reply",
                             w.cache->message()->get_id(), w.cache->message()->get_name(),
                             MonotonicSeconds() - w.sentAt);
                // One line is enough: entries are appended in send order, so the first one with a
                // message is the oldest.
                break;
            }
        Push(NETWORK_EVENT_CONNECT_CLOSE, {kConnectArg});
    }
    UpdateUIExclusive();
}

// ------------------------------------------------------------- the reply wait

void CNetworkManager::OpenAckWaitting(bool show) {
    m_waiting = true;
    UpdateUIExclusive();
    // A quiet request leaves the indicator timer alone, so it does not cancel one that an earlier
    // request started.
    if (show) StartShowConnectTimer();
    StartConnectWaitTimer();
}

void CNetworkManager::CloseAckWaitting(bool success) {
    // Makes repeated calls harmless: update may call this on every connected frame, and only an
    // open wait pushes an event.
    if (!m_waiting) return;
    m_waiting = false;
    if (m_connectMode == 1) {
        // In this mode the state change does the rest: it pushes the event, stops the timers and,
        // on success, clears the wait list.
        Disconnect(success);
        return;
    }
    if (success) {
        ClearMsgCache();
        Push(NETWORK_EVENT_CONNECT_SUCCEED, {kConnectArg});
    } else {
        Push(NETWORK_EVENT_CONNECT_CLOSE, {kConnectArg});
    }
    StopConnectWaitTimer();
}

void CNetworkManager::StartConnectWaitTimer() { m_waitTimer = kWaitSeconds; }

void CNetworkManager::StartShowConnectTimer() { m_showTimer = kShowSeconds; }

void CNetworkManager::StopConnectWaitTimer() {
    m_waitTimer = 0;
    m_showTimer = 0;
}

void CNetworkManager::UpdateConnectWaitTimer(float dt) {
    // Real seconds whatever speed the game runs at; a stopped game clock
    // (scale 0) falls back to the frame's real time.
    float real = dt;
    if (eng::Engine::current()) {
        const eng::FrameScheduler& scheduler = eng::engine().stage().scheduler();
        const float scale = scheduler.timeScale();
        // At scale 2 a dt of 0.05 counts as 0.025 s, so the time-out still lasts 15 real seconds.
        real = scale > 0 ? dt / scale : scheduler.unscaledDt();
    }
    if (m_waitTimer > 0) {
        m_waitTimer -= real;
        if (m_waitTimer <= 0) {
            // With a wait open this zeroes both timers, so a frame long enough to end both brings
            // the time-out prompt without the indicator event. The close event is pushed before
            // the prompt.
            CloseAckWaitting(false);
            Push(NETWORK_EVENT_SHOW_PROMPT, {kPromptTimeOut});
        }
    }
    if (m_showTimer > 0) {
        const float left = m_showTimer - real;
        if (left <= 0) {
            m_showTimer = 0;
            Push(NETWORK_EVENT_CONNECT_SHOW, {kConnectArg});
        } else {
            m_showTimer = left;
        }
    }
}

// ------------------------------------------------------------- the frame

void CNetworkManager::Ping(float) {
    if (m_state != NETWORK_STATE_CONNECTED) return;
    // Both times are floored, so the real gap is over 60 and up to 61 seconds: after a message at
    // 100.9 the keep-alive is due from 161.0 on, since 161 - 100 = 61.
    if (static_cast<float>(NowSeconds() - m_lastSendTime) <= kKeepAliveSeconds) return;
    auto* message = new PktCS_Sync_Time();
    if (m_services.playerSession) message->body.session = m_services.playerSession();
    eng::Ref<CMsgCache> cache = eng::Ref<CMsgCache>::adopt(new CMsgCache(message));
    cache->setShowWaiting(true);
    SendMessage(cache.get(), false);
}

void CNetworkManager::update(float dt) {
    // The frame's own reference: a handler may purge the manager.
    eng::Ref<CNetworkManager> keep(this);
    if (m_state == NETWORK_STATE_CONNECTING) {
        char err[256] = {0};
        // Negative means the attempt failed and positive that the link stands; 0 changes nothing,
        // and the next frame asks again.
        const int r = m_transport.chk_connect(err, sizeof err);
        if (r < 0) {
            CloseAckWaitting(false);
            SetNetworkState(NETWORK_STATE_CLOSED_ERROR);
            Push(NETWORK_EVENT_SHOW_PROMPT, {kPromptDisconnect});
        } else if (r > 0) {
            SetNetworkState(NETWORK_STATE_CONNECTED);
        }
    } else if (m_state == NETWORK_STATE_CONNECTED) {
        if (m_transport.tick() < 0) {
            CloseAckWaitting(false);
            SetNetworkState(NETWORK_STATE_LOST);
            // CloseAckWaitting(false) does not empty the wait list, so this test still sees the
            // requests the lost link left unanswered. With none, and no prompt asked for, only the
            // plain disconnect event goes out.
            if (!m_waitList.empty() || m_disconnectPrompt) {
                Push(NETWORK_EVENT_SHOW_PROMPT, {kPromptDisconnect});
            } else {
                Push(NETWORK_EVENT_DISCONNECT, {});
            }
        } else if (m_waitList.empty()) {
            // Ends the wait once nothing is outstanding. Through ClearMsgCache it also disarms the
            // finish event, which RemoveAckMsg leaves armed after queuing it.
            CloseAckWaitting(true);
        }
    }
    // Runs after the transport, so a last reply handled in this frame stops the timers before they
    // can expire.
    UpdateConnectWaitTimer(dt);
    Ping(dt);
}

// ------------------------------------------------------------- requests

const MsgPairData* CNetworkManager::GetMsgPairDataById(int id) const {
    auto it = m_pairs.find(id);
    return it == m_pairs.end() ? nullptr : &it->second;
}

int CNetworkManager::SendMessage(CMsgCache* cache, bool show) {
    if (!cache || !cache->message()) return 0;
    // Connect may clear the wait list, which can hold the last reference to this cache when a
    // waiting request is sent again.
    eng::Ref<CMsgCache> keep(cache);
    if (!Connect(false)) return 0;
    const int id = cache->message()->get_id();
    const MsgPairData* pair = GetMsgPairDataById(id);
    // Connect has already run here, so a request without a row can still have opened a connection,
    // although nothing of it is queued.
    if (!pair) {
        char text[96];
        std::snprintf(text, sizeof text, "No AckMsg Is Match, RequestMsg Id = %d", id);
        eng::messageBox(text, "AddWaitAckMsg Error");
        return 0;
    }
    const MsgPairData row = *pair;
    // A frame the send ring refused never reaches the server: nothing waits
    // for its reply.
    if (!SendMessage(cache->message(), show, row.no_wait)) return 0;
    if (row.no_wait) return 1;
    cache->setShowWaiting(show);
    cache->setResend(row.resend);
    cache->setReplyId(row.reply_id);
    // The send above has opened the wait, so the entry must be added before the next update, which
    // on a connected link closes a wait whose list is empty.
    m_waitList.push_back(Waiting{keep, m_nextOrder++, m_attempt, MonotonicSeconds()});
    return 1;
}

int CNetworkManager::SendMessage(const PacketInterface* message, bool show, bool noWait) {
    if (!message) return 0;
    if (m_transport.send_msg(message, false) <= 0) {
        // Refused whole (the ring at its maximum, or a body that does not
        // encode): reported at once instead of by the reply's time-out. The
        // keep-alive clock restarts too, so a full ring is not re-reported
        // every frame.
        char text[96];
        std::snprintf(text, sizeof text, "Send Message Failed, Msg Id = %d", message->get_id());
        eng::logLine("CNetworkManager: %s", text);
        eng::messageBox(text, "Send Message Error");
        m_lastSendTime = NowSeconds();
        return 0;
    }
    CNetworkDebug::Shared()->AddSendBytes(message->get_size());
    if (!noWait) {
        // Each awaited send sets the shared timer back to 15 s. With requests at 0 s and 10 s and
        // no reply, the time-out comes at 25 s, not at 15 s.
        StartConnectWaitTimer();
        if (show) StartShowConnectTimer();
        OpenAckWaitting(show);
    }
    UpdateUIExclusive();
    // Every message queued here counts as traffic, so regular requests hold the keep-alive back.
    m_lastSendTime = NowSeconds();
    return 1;
}

int CNetworkManager::RemoveAckMsg(int id) {
    if (m_waitList.empty()) return 0;
    const std::uint64_t before = m_removeBefore;
    std::vector<Waiting> removed;
    bool any = false;
    for (auto it = m_waitList.begin(); it != m_waitList.end();) {
        // Example: orders 1 and 2 wait and the limit is 3. If the handler sends the same request
        // again, it gets order 3 and stays, while 1 and 2 go if their reply id matches. The limit
        // then becomes 4, so the next message of the pass can answer order 3.
        if (it->cache->replyId() == id && it->order < before) {
            removed.push_back(std::move(*it));
            it = m_waitList.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    // The next message of this pass was handled after everything sent so far.
    if (m_removeBefore != UINT64_MAX) m_removeBefore = m_nextOrder;
    if (any && m_waitList.empty() && m_ackFinishEvent != -1) {
        // Copied because the callback gets a reference, and a call from it to SetAckFinishEvent or
        // ClearMsgCache would change the member meanwhile.
        const std::vector<std::string> args = m_ackFinishArgs;
        Push(m_ackFinishEvent, args);
    }
    return 1;
}

void CNetworkManager::ClearMsgCache() {
    std::vector<Waiting> dropped;
    // Swapped out first, so the member list is already empty when the caches are released at the
    // end of the method. Requests dropped this way do not queue the finish event.
    dropped.swap(m_waitList);
    m_resendCount = 0;
    SetAckFinishEvent(-1, nullptr);
}

void CNetworkManager::SetAckFinishEvent(int event, const std::vector<std::string>* args) {
    if (!m_waitList.empty()) {
        m_ackFinishEvent = event;
        if (args) {
            m_ackFinishArgs = *args;
        } else {
            m_ackFinishArgs.clear();
        }
    } else {
        m_ackFinishEvent = -1;
        m_ackFinishArgs.clear();
    }
}

int CNetworkManager::ResendMsgCache() {
    if (m_waitList.empty()) return 0;
    // Read before Connect, which moves the state to connecting and would hide that the link is
    // new.
    const bool wasOpen = IsConnectState();
    if (!Connect(true)) return 0;
    if (!wasOpen) {
        // A new connection: the replies of requests that are not resent
        // would have come on the old one, so they wait no longer.
        std::vector<Waiting> dropped;
        for (auto it = m_waitList.begin(); it != m_waitList.end();) {
            if (!it->cache->resend()) {
                dropped.push_back(std::move(*it));
                it = m_waitList.erase(it);
            } else {
                ++it;
            }
        }
    }
    // While the attempt is still running, what was queued for it goes out
    // once it stands: queuing it again would make the server act twice.
    const bool connecting = m_state == NETWORK_STATE_CONNECTING;
    std::vector<Waiting> refused;
    for (std::size_t i = 0; i < m_waitList.size();) {
        Waiting& w = m_waitList[i];
        // On a link that was already open, unmarked requests simply go on waiting. While
        // connecting, an entry stamped with the current attempt is already in the send ring: one
        // stamped 2 goes out during attempt 3 and is stamped 3, so a second call skips it.
        if (!w.cache->resend() || (connecting && w.attempt == m_attempt)) {
            ++i;
            continue;
        }
        w.attempt = m_attempt;
        // Passing false for noWait opens the wait again and restarts the time-out, which a failed
        // link or an earlier time-out had stopped.
        if (SendMessage(w.cache->message(), w.cache->showWaiting(), false)) {
            ++i;
        } else {
            // A refused request leaves the list, since no reply to it can come. The index stays,
            // because the erase moves the next entry into this place.
            refused.push_back(std::move(w));
            m_waitList.erase(m_waitList.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Counts calls that got a connection, not requests sent; ClearMsgCache sets it back to 0.
    ++m_resendCount;
    return 1;
}

// Worth asking before ResendMsgCache: with a closed link and only unmarked requests waiting, that
// call would connect, drop them all and send nothing.
bool CNetworkManager::IsNeedResendMsg() const {
    for (const Waiting& w : m_waitList)
        if (w.cache->resend()) return true;
    return false;
}
