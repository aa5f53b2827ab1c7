// The network manager: the one object through which every request leaves and
// every reply returns.
//
// It keeps the single connection to the game server (the transport
// `Connector`), runs the connection state machine, waits for replies with two
// real-time timers (the waiting indicator after 0.8 s, the time-out after
// 15 s), blocks touch input while a reply is awaited, sends a keep-alive when
// nothing was sent for more than a minute and reports every change as an
// event on the event bus. It is a process-wide node: the application
// schedules its `update` first among the per-frame managers.
//
// Requests: a sender wraps its message in a `CMsgCache` and calls
// `SendMessage`; the request is looked up in the request/reply pair table,
// framed into the send ring (going out once the connection stands) and, unless
// the table says it is not awaited, kept in the reply wait list until its reply
// is handled. When the list runs empty, an armed acknowledge-finish event is
// queued. After a lost connection the scripts resend the waiting requests that
// are marked for it with `ResendMsgCache`.
//
// The manager reaches the event bus, the window manager, the local settings
// and the player data through `NetworkManagerServices`, which the start-up
// installs (the network library does not link those parts).
//
// Main thread only; the transport's connect thread only fills its attempt's
// result, which `update` polls.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/scene/node.h"
#include "net/catalogue.h"
#include "net/connector.h"
#include "net/frame.h"
#include "net/msg_cache.h"

enum NetworkState : int {
    NETWORK_STATE_CLOSED = 1,        // closed cleanly (or never opened)
    NETWORK_STATE_CLOSED_ERROR = 2,  // closed after an error
    NETWORK_STATE_CONNECTING = 3,
    NETWORK_STATE_CONNECTED = 4,
    NETWORK_STATE_LOST = 5,
};

// The standard events the manager queues (ids of the standard event table).
enum NetworkEvent : int {
    NETWORK_EVENT_CONNECT_SHOW = 27,     // GED_CONNECT_SHOW, "Connect"
    NETWORK_EVENT_CONNECT_SUCCEED = 28,  // GED_CONNECT_SUCCEED, "Connect"
    NETWORK_EVENT_CONNECT_CLOSE = 30,    // GED_CONNECT_CLOSE, "Connect"
    NETWORK_EVENT_DISCONNECT = 33,       // GED_DISCONNECT, no argument
    NETWORK_EVENT_SHOW_PROMPT = 205,     // GED_SHOW_PROMPT, the prompt's name
};

// What the manager needs of the rest of the game. Every member may be left
// empty: events are then dropped (with one log line), the touch level is not
// recomputed, the address set with SetServerAddress is used, and the
// keep-alive carries an empty session.
struct NetworkManagerServices {
    // Queues an event on the bus by id.
    std::function<void(int id, const std::vector<std::string>& args)> pushEvent;
    // The window manager recomputes the touch exclusivity level (it reads
    // IsAckWaitting).
    std::function<void()> updateUIExclusive;
    // The game server's address and port texts from the local settings;
    // false when the settings have none.
    std::function<bool(std::string& host, std::string& port)> serverAddress;
    // The player's id and session key for the keep-alive.
    std::function<XNetProto::session_t()> playerSession;
};

class CNetworkManager : public eng::Node {
public:
    static constexpr float kWaitSeconds = 15.0f;
    static constexpr float kShowSeconds = 0.8f;
    // A keep-alive goes out when more whole seconds than this have passed
    // since the last message sent.
    static constexpr float kKeepAliveSeconds = 60.0f;

    static CNetworkManager* SharedManager();
    // The manager if it exists; never creates it (for exit paths).
    static CNetworkManager* existing();
    static void purgeShared();

    ~CNetworkManager() override;

    // Transport callbacks, the pair map and the message registry.
    void Init();
    void SetServices(NetworkManagerServices services);
    const NetworkManagerServices& Services() const { return m_services; }
    // The address used while the local settings give none (the host's
    // command line, tests).
    void SetServerAddress(const std::string& host, const std::string& port);

    // ---- connection
    // Starts an attempt unless one is open or opening; false (after the
    // "Network Connect Error!" box) when none could be started. A reconnect
    // keeps the wait list.
    bool Connect(bool reconnect);
    void Disconnect(bool clean);
    void SetNetworkState(NetworkState state);
    NetworkState GetNetworkState() const { return m_state; }
    bool IsConnectState() const;

    // ---- the reply wait
    void OpenAckWaitting(bool show);
    void CloseAckWaitting(bool success);
    // A reply is awaited: every touch is blocked while this holds.
    bool IsAckWaitting() const { return m_waiting; }
    void StartConnectWaitTimer();
    void StartShowConnectTimer();
    void StopConnectWaitTimer();
    void UpdateConnectWaitTimer(float dt);
    float WaitTimer() const { return m_waitTimer; }
    float ShowTimer() const { return m_showTimer; }

    // ---- keep-alive and the frame
    void Ping(float dt);
    void update(float dt) override;
    void AppEnterForeground() {}
    void AppEnterBackground() {}

    // ---- requests
    // 1 when the request was queued, 0 otherwise (no cache or message, no
    // connection could be started, no pair row).
    int SendMessage(CMsgCache* cache, bool show);
    // Frames one message into the send ring and, unless noWait, starts the
    // reply wait. 0 without a message, else 1.
    int SendMessage(const PacketInterface* message, bool show, bool noWait);
    const MsgPairData* GetMsgPairDataById(int id) const;
    // Drops the waiting requests answered by a handled message of this id;
    // 0 when nothing waits, else 1.
    int RemoveAckMsg(int id);
    bool IsWaitingAckMsg() const { return !m_waitList.empty(); }
    std::size_t WaitingCount() const { return m_waitList.size(); }
    CMsgCache* WaitingAt(std::size_t i) const { return i < m_waitList.size() ? m_waitList[i].cache.get() : nullptr; }
    void ClearMsgCache();
    // Arms `event` (with a copy of `args`, or none) to be queued when the
    // wait list becomes empty; only possible while requests wait, otherwise
    // the event is disarmed.
    void SetAckFinishEvent(int event, const std::vector<std::string>* args);
    int AckFinishEvent() const { return m_ackFinishEvent; }
    const std::vector<std::string>& AckFinishArgs() const { return m_ackFinishArgs; }
    // Connects if needed and sends the waiting requests marked for resending
    // again; 0 when nothing waits or no connection could be started.
    int ResendMsgCache();
    bool IsNeedResendMsg() const;

    // ---- what the scripts set and read
    void SetConnectMode(int mode) { m_connectMode = mode; }
    int GetConnectMode() const { return m_connectMode; }
    void SetDisconnectPromptShow(int show) { m_disconnectPrompt = (show == 1); }
    bool IsDisconnectPromptShow() const { return m_disconnectPrompt; }
    int GetResendCount() const { return m_resendCount; }

    // The transport's callbacks (the frame writer and the receive loop).
    static bool SendMessageCallBack(const PacketInterface* message, zun_send_buffer& ring);
    static bool RecvMessageCallBack(Connector& connector, zun_recv_buffer& ring);

    Connector& Transport() { return m_transport; }

private:
    CNetworkManager();

    struct Waiting {
        eng::Ref<CMsgCache> cache;
        std::uint64_t order;    // send order, for telling requests sent by a handler
        std::uint64_t attempt;  // the connect attempt whose send ring it was last queued in
        double sentAt = 0;      // the engine clock's seconds when it was sent
    };

    bool ReceiveFrames(Connector& connector, zun_recv_buffer& ring);
    void Push(int id, const std::vector<std::string>& args);
    void UpdateUIExclusive();
    std::int64_t NowSeconds() const;
    double MonotonicSeconds() const;
    bool ServerAddress(std::string& host, std::uint16_t& port, std::string& error) const;

    Connector m_transport;
    NetworkState m_state = NETWORK_STATE_CLOSED;
    int m_ackFinishEvent = -1;
    std::vector<std::string> m_ackFinishArgs;
    float m_waitTimer = 0;
    float m_showTimer = 0;
    bool m_waiting = false;
    int m_connectMode = 0;
    std::int64_t m_lastSendTime = 0;
    bool m_disconnectPrompt = false;
    std::map<int, MsgPairData> m_pairs;
    std::vector<Waiting> m_waitList;
    int m_resendCount = 0;

    // Requests appended to the wait list get increasing orders. While the
    // receive loop runs, a handled message removes only the requests sent
    // before its handler ran, so a handler that sends its own request again
    // keeps the new one waiting.
    std::uint64_t m_nextOrder = 1;
    std::uint64_t m_removeBefore = UINT64_MAX;
    // Counts the connect attempts started; a resend while connecting skips
    // the requests already queued for the attempt, so none goes out twice.
    std::uint64_t m_attempt = 0;

    net::ReceiveHooks m_hooks;
    NetworkManagerServices m_services;
    std::string m_host;
    std::string m_port;
    bool m_droppedEventLogged = false;
};
