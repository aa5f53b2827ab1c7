// The socket transport: one TCP connection, a send ring and a receive ring.
//
// A connect attempt runs on a detached thread of its own (started through
// eng::ThreadLauncher) that resolves the host and connects with a blocking
// call. Each attempt has its own record, shared by the thread and the
// connector; a new attempt or a disconnect abandons the old record, and a
// thread that finishes an abandoned attempt closes its socket itself, so a
// late result never reaches a newer attempt.
//
// Everything else runs on the main thread, once a frame: `tick` checks the
// socket with a zero time-out, writes the send ring out, reads the socket into
// the receive ring and hands the ring to the receive callback. Messages never
// touch the socket: `send_msg` lets the send callback frame them into the send
// ring. A failed step closes the socket and empties both rings; the caller
// sees -1 from the next `tick`.
//
// Closing never lingers: the socket's linger option is off, so a close on the
// main thread returns at once and the kernel finishes the shutdown.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "net/ring_buffer.h"

class PacketInterface;

// Switch of the connect thread's error lines on standard output (1 = on).
extern int s_open_ioevent_log;

struct ConnectTimeout {
    std::int32_t sec = 0;
    std::int32_t usec = 0;
};

// The hand-over between the main thread and one connect thread.
struct ConnectRecord {
    char host[256] = {0};
    std::uint16_t port = 65535;
    ConnectTimeout timeout;  // stored, not applied
    int socket = -1;
    char error[256] = {0};
    // 0 pending, 1 connected, -1 failed; written last with release semantics.
    std::atomic<int> result{0};
    // Ownership of a connected socket: PENDING until the thread delivers,
    // then TAKEN by the connector or ABANDONED (the thread or the connector
    // closes it, whoever comes second).
    enum Handoff : int { PENDING, DELIVERED, TAKEN, ABANDONED };
    std::atomic<int> handoff{PENDING};
};

class Connector {
public:
    using RecvCallback = std::function<bool(Connector&, zun_recv_buffer&)>;
    using SendCallback = std::function<bool(const PacketInterface*, zun_send_buffer&)>;

    Connector();
    ~Connector();
    Connector(const Connector&) = delete;
    Connector& operator=(const Connector&) = delete;

    void set_callback(RecvCallback recv, SendCallback send);

    // Starts an attempt: 0 when the connect thread started, -1 otherwise (the
    // system's text in `err`). A null host, or one longer than 255
    // characters, fails at once.
    int connect(char* err, int errSize, const char* host, std::uint16_t port, ConnectTimeout timeout);
    // 1 connected, 0 pending, -1 idle or failed (the attempt's text in `err`
    // when given; every poll after a failure answers the same).
    int chk_connect(char* err, int errSize);
    // -1 unless connected; otherwise the socket work of one frame, then 0.
    int tick();
    // Hands the message to the send callback: its result (1 or 0), or -1
    // without message or callback, or when `requireConnected` and not
    // connected. Without the requirement the message is queued while
    // connecting and goes out once connected.
    int send_msg(const PacketInterface* message, bool requireConnected);
    // Queues raw bytes: 0 for none, -1 for null, else the commit's result.
    int send_raw(const void* bytes, std::uint32_t count);
    // Closes the socket (state 0); the rings keep their contents.
    void disconnect();
    void reset();

    int proc_select();
    int proc_excep();
    int proc_send();
    int proc_recv();
    int proc_command();

    int unsend_bytes() const { return m_send ? static_cast<int>(m_send->length()) : 0; }
    int unused_sendbuf() const { return m_send ? static_cast<int>(m_send->size() - m_send->length()) : 0; }
    int unused_recvbuf() const { return m_recv ? static_cast<int>(m_recv->size() - m_recv->length()) : 0; }
    int max_sendbuf() const { return m_send ? static_cast<int>(m_send->size()) : 0; }
    int max_recvbuf() const { return m_recv ? static_cast<int>(m_recv->size()) : 0; }

    int state() const { return m_state; }
    int socket() const { return m_socket; }
    zun_send_buffer& send_ring() { return *m_send; }
    zun_recv_buffer& recv_ring() { return *m_recv; }

private:
    void dropConnection();

    int m_socket = -1;
    std::unique_ptr<zun_send_buffer> m_send;
    std::unique_ptr<zun_recv_buffer> m_recv;
    // Readiness of the last check.
    bool m_readable = false;
    bool m_writable = false;
    bool m_exception = false;
    std::shared_ptr<ConnectRecord> m_record;
    bool m_threadStarted = false;
    int m_state = 0;  // 0 idle, 1 connecting, 2 connected
    RecvCallback m_recvCb;
    SendCallback m_sendCb;
};

// Socket helpers. Each writes its failure text into err (when not null).
void zunSetError(char* err, int errSize, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int zunTcpConnect(char* err, int errSize, const char* host, int port);
int zunTcpNonBlockConnect(char* err, int errSize, const char* host, int port);
int zunTcpGenericConnect(char* err, int errSize, const char* host, int port, int flags);
int zunNonBlock(char* err, int errSize, int fd);
int zunTcpLinger(char* err, int errSize, int fd, int seconds);
int zunReadableBytes(int fd);
void ioInnerLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
