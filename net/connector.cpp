/*
 * Carries one TCP connection from connect attempt to close. connect gives a fresh record to a new
 * thread, and chk_connect later moves the finished socket from that record into the connector. Two
 * atomics in the record coordinate the threads: result says how the attempt ended, handoff says
 * who must close the socket. From then on tick drives poll, send, receive and the receive callback
 * in that order, with the readiness flags and the two rings as shared state. The zun helpers below
 * do the system calls and report failure as -1 plus text.
 */
#include "net/connector.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <pthread.h>

#include "engine/base/main_queue.h"

int s_open_ioevent_log = 0;

namespace {

const char kConnectCallName[] = "void* connect_call(void*)";

std::string errorText(int err) {
    char buf[256];
    // GNU strerror_r returns the text (possibly not in buf).
    const char* t = strerror_r(err, buf, sizeof buf);
    return t ? t : "";
}

// Cuts text that is too long and still terminates it; a null source becomes an empty string. A
// null target is ignored, which is why tick and send_msg can poll with chk_connect(nullptr, 0).
void copyText(char* dst, int dstSize, const char* src) {
    if (!dst || dstSize <= 0) return;
    std::snprintf(dst, static_cast<std::size_t>(dstSize), "%s", src ? src : "");
}

void closeQuietly(int fd) {
    if (fd >= 0) ::close(fd);
}

// The body of one connect attempt, on its own thread.
void connect_call(const std::shared_ptr<ConnectRecord>& rec) {
    if (rec->socket != -1) {
        copyText(rec->error, sizeof rec->error, "close previes socket handle!");
        rec->result.store(-1, std::memory_order_release);
        return;
    }
    char err[256] = {0};
    const int fd = zunTcpConnect(err, sizeof err, rec->host, rec->port);
    if (fd < 0) {
        // Read errno before anything else runs, because the calls below may overwrite it.
        const int e = errno;
        // A failed name look-up leaves no useful errno: keep the helper's text.
        if (e != 0 && std::strncmp(err, "can't resolve", 13) != 0) copyText(err, sizeof err, errorText(e).c_str());
        copyText(rec->error, sizeof rec->error, err);
        if (s_open_ioevent_log == 1)
            ioInnerLog("ERR:%s %d %s IP:%s %d\n", kConnectCallName, e, rec->error, rec->host, rec->port);
        rec->result.store(-1, std::memory_order_release);
        return;
    }
    // The connect itself had to block on this thread. From here on the socket belongs to the frame
    // loop, where a blocking read or write would stall the main thread.
    if (zunNonBlock(err, sizeof err, fd) != 0) {
        const int e = errno;
        ::close(fd);
        copyText(rec->error, sizeof rec->error, errorText(e).c_str());
        if (s_open_ioevent_log == 1) ioInnerLog("ERR:%s %d %s\n", kConnectCallName, e, rec->error);
        rec->result.store(-1, std::memory_order_release);
        return;
    }
    // The descriptor must be in the record before handoff becomes DELIVERED: abandon may close it
    // the moment it sees that value.
    rec->socket = fd;
    rec->error[0] = '\0';
    int expected = ConnectRecord::PENDING;
    if (!rec->handoff.compare_exchange_strong(expected, ConnectRecord::DELIVERED, std::memory_order_acq_rel)) {
        // The attempt was abandoned while connecting: nobody will take it.
        ::close(fd);
        rec->socket = -1;
        rec->result.store(-1, std::memory_order_release);
        return;
    }
    // Stored after DELIVERED, so a poll that reads 1 also sees the socket and can take it. The
    // other order would let chk_connect find PENDING and fail a good connection.
    rec->result.store(1, std::memory_order_release);
}

// Gives up an attempt: its socket, if the thread already delivered one that
// was not taken, is closed here; otherwise the thread closes it.
void abandon(const std::shared_ptr<ConnectRecord>& rec) {
    if (!rec) return;
    // The exchange lets exactly one side see the other's move. PENDING here means the thread's
    // later compare fails and it closes the socket; DELIVERED means the close falls to this call.
    // After TAKEN the connector's own m_socket holds the descriptor, and a second abandon finds
    // ABANDONED, so neither closes anything.
    const int prev = rec->handoff.exchange(ConnectRecord::ABANDONED, std::memory_order_acq_rel);
    if (prev == ConnectRecord::DELIVERED) {
        closeQuietly(rec->socket);
        rec->socket = -1;
    }
}

}  // namespace

Connector::Connector()
    : m_send(new zun_send_buffer(kRingInitialSize, kRingMaximumSize)),
      m_recv(new zun_recv_buffer(kRingInitialSize, kRingMaximumSize)),
      m_record(std::make_shared<ConnectRecord>()) {
    std::signal(SIGHUP, SIG_IGN);
    // Writing to a connection the peer has closed then fails with EPIPE instead of ending the
    // process. Both signal settings apply to the whole process.
    std::signal(SIGPIPE, SIG_IGN);
}

Connector::~Connector() {
    disconnect();
    abandon(m_record);
}

// Returns to idle with an unused record. The callbacks and the ring contents stay as they are.
void Connector::reset() {
    disconnect();
    abandon(m_record);
    m_record = std::make_shared<ConnectRecord>();
    m_threadStarted = false;
}

void Connector::set_callback(RecvCallback recv, SendCallback send) {
    m_recvCb = std::move(recv);
    m_sendCb = std::move(send);
}

int Connector::connect(char* err, int errSize, const char* host, std::uint16_t port, ConnectTimeout timeout) {
    // Runs before the host is checked, so even a refused host ends the current connection.
    disconnect();
    if (!host) return -1;
    // 255 characters plus the terminator exactly fill host[256]; a longer name would be cut and a
    // different host looked up.
    if (std::strlen(host) > 255) {
        copyText(err, errSize, "host name too long");
        return -1;
    }
    // A fresh record per attempt; the previous attempt's thread keeps its own.
    abandon(m_record);
    // Filled in completely before the thread starts, so the thread can read host and port without
    // a lock. The lambda's copy of the pointer keeps the record alive after m_record moves on or
    // the connector is destroyed.
    auto rec = std::make_shared<ConnectRecord>();
    copyText(rec->host, sizeof rec->host, host);
    rec->port = port;
    rec->timeout = timeout;
    m_record = rec;
    // Bytes of the previous stream must not reach the new one. Messages meant for the new
    // connection therefore have to be queued after this call.
    m_send->clear();
    m_recv->clear();
    m_state = 1;
    m_threadStarted = eng::ThreadLauncher::start([rec] { connect_call(rec); });
    if (!m_threadStarted) {
        const int e = errno;
        rec->result.store(-1, std::memory_order_release);
        m_state = 0;
        // Falls back to EAGAIN's text when the failed start left errno at 0.
        copyText(err, errSize, errorText(e ? e : EAGAIN).c_str());
        return -1;
    }
    return 0;
}

// Besides answering, this performs the step from connecting to connected, so an attempt completes
// only when someone polls.
int Connector::chk_connect(char* err, int errSize) {
    if (m_state == 2) return 1;
    if (m_state != 1) return -1;
    if (!m_threadStarted) {
        m_state = 0;
        return -1;
    }
    // Acquire pairs with the thread's release store: once the value is not 0, the socket and error
    // text written before it are visible.
    const int r = m_record->result.load(std::memory_order_acquire);
    if (r == 0) return 0;
    if (r > 0) {
        int expected = ConnectRecord::DELIVERED;
        // Taking the socket and abandoning it compete for the same atomic, so the descriptor gets
        // one owner.
        if (!m_record->handoff.compare_exchange_strong(expected, ConnectRecord::TAKEN, std::memory_order_acq_rel)) {
            return -1;
        }
        m_socket = m_record->socket;
        m_state = 2;
        m_record->result.store(-1, std::memory_order_relaxed);
        m_record->error[0] = '\0';
        return 1;
    }
    // The state stays 1 and the record is left alone, so later polls find the same result and
    // text.
    copyText(err, errSize, m_record->error);
    return -1;
}

void Connector::dropConnection() {
    disconnect();
    m_send->clear();
    m_recv->clear();
}

int Connector::proc_select() {
    m_readable = m_writable = m_exception = false;
    if (m_socket < 0) return -1;
    // poll instead of select: descriptors above 1,023 are fine.
    pollfd p{m_socket, POLLIN | POLLOUT | POLLPRI, 0};
    int n;
    // A signal can interrupt even a zero time-out poll; that is not a socket failure, so ask
    // again.
    do {
        n = ::poll(&p, 1, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        m_exception = true;
        return -1;
    }
    // A hang-up counts as readable so that proc_recv reads what is left and meets the end of the
    // stream.
    m_readable = (p.revents & (POLLIN | POLLHUP)) != 0;
    m_writable = (p.revents & POLLOUT) != 0;
    m_exception = (p.revents & (POLLERR | POLLNVAL)) != 0;
    // A peer reset shows as an error with data possibly pending: let the
    // receive step read it and report the loss.
    if (m_exception && (p.revents & POLLERR) && !(p.revents & POLLNVAL)) {
        // For example, POLLIN with POLLERR ends as readable and no exception, so proc_excep leaves
        // the rings alone. POLLNVAL keeps the exception, as there is no open descriptor to read.
        m_readable = true;
        m_exception = false;
    }
    return 0;
}

int Connector::proc_excep() {
    if (m_socket < 0) return -1;
    if (m_exception) {
        dropConnection();
        return -1;
    }
    return 0;
}

// Returns 0 both when the socket is not writable and after a successful write; the byte count is
// not passed on.
int Connector::proc_send() {
    if (m_socket < 0 || m_state != 2) return -1;
    if (!m_writable) return 0;
    const int r = m_send->transmit(m_socket);
    if (r < 0) {
        dropConnection();
        return r;
    }
    return 0;
}

int Connector::proc_recv() {
    if (m_socket < 0 || m_state != 2) return -1;
    if (!m_readable) return 0;
    const int r = m_recv->recive(m_socket);
    // Dropping also empties the receive ring, so the callback later in the same tick finds nothing
    // to parse.
    if (r < 0) dropConnection();
    return r;
}

int Connector::proc_command() {
    if (!m_recvCb) return -1;
    return m_recvCb(*this, *m_recv) ? 1 : 0;
}

// The step results can be ignored because a drop sets m_socket to -1 and the later socket steps
// then refuse by themselves. That tick still returns 0; the next one finds state 0 and returns -1.
int Connector::tick() {
    if (chk_connect(nullptr, 0) <= 0) return -1;
    proc_select();
    proc_excep();
    proc_send();
    proc_recv();
    // Last, because the callback may disconnect this connector, as ReceiveFrames does; no socket
    // work follows it in this tick.
    proc_command();
    return 0;
}

int Connector::send_msg(const PacketInterface* message, bool requireConnected) {
    if (!message || !m_send) return -1;
    // This poll may itself take over a freshly connected socket, so a message can be accepted
    // before the next tick.
    if (requireConnected && chk_connect(nullptr, 0) != 1) return -1;
    if (!m_sendCb) return -1;
    return m_sendCb(message, *m_send) ? 1 : 0;
}

int Connector::send_raw(const void* bytes, std::uint32_t count) {
    // Tested before the pointer, so null with a count of 0 is a success.
    if (count == 0) return 0;
    if (!bytes) return -1;
    return m_send->commit(bytes, count);
}

void Connector::disconnect() {
    // While connecting, the socket is still the record's or the thread's; once connected it is
    // m_socket, closed below. Calling this again when idle does nothing.
    if (m_state == 1) abandon(m_record);
    m_state = 0;
    if (m_socket >= 0) {
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_socket = -1;
    }
    m_readable = m_writable = m_exception = false;
}

void zunSetError(char* err, int errSize, const char* fmt, ...) {
    if (!err || errSize <= 0) return;
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(err, static_cast<std::size_t>(errSize), fmt, ap);
    va_end(ap);
}

int zunNonBlock(char* err, int errSize, int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1) {
        zunSetError(err, errSize, "fcntl(F_GETFL): %s", errorText(errno).c_str());
        return -1;
    }
    // Adds the flag to those just read, since F_SETFL replaces the whole set.
    if (::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == -1) {
        zunSetError(err, errSize, "fcntl(F_SETFL,O_NONBLOCK): %s", errorText(errno).c_str());
        return -1;
    }
    return 0;
}

int zunTcpLinger(char* err, int errSize, int fd, int seconds) {
    linger l{};
    l.l_onoff = seconds > 0 ? 1 : 0;
    l.l_linger = seconds > 0 ? seconds : 0;
    if (::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l) == -1) {
        zunSetError(err, errSize, "setsockopt %s: %s", "SO_LINGER", errorText(errno).c_str());
        return -1;
    }
    return 0;
}

// A failed query also gives 0, so callers cannot tell it from an empty socket.
int zunReadableBytes(int fd) {
    int n = 0;
    if (::ioctl(fd, FIONREAD, &n) != 0) return 0;
    return n;
}

// Bit 0 of flags selects a non-blocking connect, whose returned descriptor may still be
// connecting. On success the caller owns the descriptor; the failure paths close it here.
int zunTcpGenericConnect(char* err, int errSize, const char* host, int port, int flags) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd == -1) {
        zunSetError(err, errSize, "creating socket: %s", errorText(errno).c_str());
        return -1;
    }
    const int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == -1) {
        zunSetError(err, errSize, "setsockopt SO_REUSEADDR: %s", errorText(errno).c_str());
        ::close(fd);
        return -1;
    }
    // Requests are small and awaited: send each at once instead of holding
    // it back until the previous reply's acknowledgement.
    if (::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == -1) {
        zunSetError(err, errSize, "setsockopt TCP_NODELAY: %s", errorText(errno).c_str());
        ::close(fd);
        return -1;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_aton(host, &sa.sin_addr) == 0) {
        // Thread-safe look-up: several abandoned attempts may overlap.
        addrinfo hints{};
        // IPv4 only, which makes the cast of ai_addr to sockaddr_in below valid.
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* res = nullptr;
        if (::getaddrinfo(host, nullptr, &hints, &res) != 0 || !res) {
            zunSetError(err, errSize, "can't resolve: %s", host);
            if (res) ::freeaddrinfo(res);
            ::close(fd);
            // getaddrinfo reports through its return value, so errno could hold an unrelated
            // error; 0 tells connect_call to keep the text written here.
            errno = 0;
            return -1;
        }
        sa.sin_addr = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
        ::freeaddrinfo(res);
    }
    if ((flags & 1) && zunNonBlock(err, errSize, fd) != 0) {
        ::close(fd);
        return -1;
    }
    // Linger off: a close never waits on the main thread.
    if (zunTcpLinger(err, errSize, fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == -1) {
        // Normal for a non-blocking connect: the handshake goes on in the kernel, and the caller
        // must wait for it.
        if ((flags & 1) && errno == EINPROGRESS) return fd;
        const int e = errno;
        zunSetError(err, errSize, "connect: %s", errorText(e).c_str());
        ::close(fd);
        // close may have changed errno, and connect_call builds its message from it.
        errno = e;
        return -1;
    }
    return fd;
}

int zunTcpConnect(char* err, int errSize, const char* host, int port) {
    return zunTcpGenericConnect(err, errSize, host, port, 0);
}

int zunTcpNonBlockConnect(char* err, int errSize, const char* host, int port) {
    return zunTcpGenericConnect(err, errSize, host, port, 1);
}

// Messages beyond 4095 characters are cut. Connect threads call this too, hence localtime_r with
// its own buffer.
void ioInnerLog(const char* fmt, ...) {
    char msg[4096];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    char when[64];
    const std::time_t now = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&now, &tmv);
    std::strftime(when, sizeof when, "%d %b %H:%M:%S", &tmv);
    std::printf("[%d] [%p] %s %s\n", static_cast<int>(::getpid()), reinterpret_cast<void*>(pthread_self()), when, msg);
    std::fflush(stdout);
}
