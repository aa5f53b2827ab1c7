#include "net/ring_buffer.h"

#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

zun_ring_base::zun_ring_base(std::uint32_t size, std::uint32_t maximum)
    : m_data(new std::uint8_t[size]()), m_size(size), m_max(maximum) {}

std::uint32_t zun_ring_base::length() const {
    if (m_write >= m_read) return m_write - m_read;
    return m_write + m_size - m_read;
}

void zun_ring_base::initsize() {
    m_data.reset(new std::uint8_t[kRingInitialSize]());
    m_size = kRingInitialSize;
    m_read = m_write = 0;
}

int zun_ring_base::resize(std::uint32_t n) {
    const std::uint64_t wanted = std::uint64_t(m_size) + n;
    std::uint64_t grown = std::uint64_t(m_size) + std::max<std::uint64_t>(n, m_size / 2);
    // Growth stops at the maximum; a need beyond it is refused.
    if (grown > m_max) grown = m_max;
    if (grown < wanted || grown <= m_size) return 0;
    const std::uint32_t held = length();
    std::unique_ptr<std::uint8_t[]> fresh(new std::uint8_t[grown]());
    copyOut(m_read, fresh.get(), held);
    m_data = std::move(fresh);
    m_size = static_cast<std::uint32_t>(grown);
    m_read = 0;
    m_write = held;
    return 1;
}

void zun_ring_base::copyOut(std::uint32_t from, std::uint8_t* out, std::uint32_t count) const {
    const std::uint32_t first = std::min(count, m_size - from);
    std::memcpy(out, m_data.get() + from, first);
    if (count > first) std::memcpy(out + first, m_data.get(), count - first);
}

void zun_ring_base::copyIn(const std::uint8_t* bytes, std::uint32_t count) {
    const std::uint32_t first = std::min(count, m_size - m_write);
    std::memcpy(m_data.get() + m_write, bytes, first);
    if (count > first) std::memcpy(m_data.get(), bytes + first, count - first);
    m_write = static_cast<std::uint32_t>((std::uint64_t(m_write) + count) % m_size);
}

int zun_send_buffer::commit(const void* bytes, std::uint32_t count) {
    if (count == 0 || bytes == nullptr) return 0;
    const std::uint32_t free = free_space();
    if (count >= free && !resize(count + 1 - free)) return 0;
    copyIn(static_cast<const std::uint8_t*>(bytes), count);
    return static_cast<int>(count);
}

namespace {
// Sends until done or the socket would block. Returns bytes written, or a
// negative errno-derived marker (-EPIPE etc.).
long sendAll(int socket, const std::uint8_t* data, std::uint32_t count, bool& blocked) {
    std::uint32_t done = 0;
    blocked = false;
    while (done < count) {
        const ssize_t n = ::send(socket, data + done, count - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::uint32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            blocked = true;
            return done;
        }
        return n < 0 ? -errno : -EIO;
    }
    return done;
}

int sendCode(long err, int pipeCode) {
    if (err == -EPIPE) return pipeCode;
    if (err == -ECONNRESET) return -2;
    return -1;
}
}  // namespace

int zun_send_buffer::transmit(int socket) {
    if (m_size > m_max) {
        initsize();
        return -2;
    }
    if (m_read == m_write) {
        m_read = m_write = 0;
        return 0;
    }
    int total = 0;
    bool blocked = false;
    if (m_write > m_read) {
        const long n = sendAll(socket, m_data.get() + m_read, m_write - m_read, blocked);
        if (n < 0) return sendCode(n, -3);
        m_read += static_cast<std::uint32_t>(n);
        total += static_cast<int>(n);
        if (blocked) return 0;
    } else {
        const long n = sendAll(socket, m_data.get() + m_read, m_size - m_read, blocked);
        if (n < 0) return sendCode(n, -4);
        m_read = static_cast<std::uint32_t>((m_read + n) % m_size);
        total += static_cast<int>(n);
        if (blocked) return 0;
        m_read = 0;
        const long m = sendAll(socket, m_data.get(), m_write, blocked);
        if (m < 0) return sendCode(m, -6);
        m_read += static_cast<std::uint32_t>(m);
        total += static_cast<int>(m);
        if (blocked) return 0;
    }
    m_read = m_write = 0;
    return total;
}

int zun_recv_buffer::encapsulat(void* out, std::uint32_t count) {
    if (count == 0 || count > length() || count > m_allowance) return 0;
    copyOut(m_read, static_cast<std::uint8_t*>(out), count);
    m_read = static_cast<std::uint32_t>((std::uint64_t(m_read) + count) % m_size);
    if (m_allowance != std::numeric_limits<std::uint32_t>::max()) m_allowance -= count;
    return static_cast<int>(count);
}

int zun_recv_buffer::peek(void* out, std::uint32_t count) const {
    if (count == 0 || count > length()) return 0;
    copyOut(m_read, static_cast<std::uint8_t*>(out), count);
    return 1;
}

int zun_recv_buffer::skip(std::uint32_t count) {
    if (count == 0 || count > length()) return 0;
    m_read = static_cast<std::uint32_t>((std::uint64_t(m_read) + count) % m_size);
    return 1;
}

int zun_recv_buffer::append(const void* bytes, std::uint32_t count) {
    if (count == 0 || bytes == nullptr) return 0;
    const std::uint32_t free = free_space();
    if (count > free && !resize(count - free)) return 0;
    copyIn(static_cast<const std::uint8_t*>(bytes), count);
    return static_cast<int>(count);
}

namespace {
// How one receive ended, when it did not read bytes or would block.
enum RecvEnd { kClosedByPeer = 0, kBrokenPipe = 1, kReset = 2, kOtherError = 3 };

// One receive into [data, data + count). Returns bytes read, 0 on would-block,
// or -1 - RecvEnd.
long recvOnce(int socket, std::uint8_t* data, std::uint32_t count) {
    for (;;) {
        const ssize_t n = ::recv(socket, data, count, MSG_NOSIGNAL);
        if (n > 0) return n;
        if (n == 0) return -1 - kClosedByPeer;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        if (errno == EPIPE) return -1 - kBrokenPipe;
        return errno == ECONNRESET ? -1 - kReset : -1 - kOtherError;
    }
}

// The call's result codes, by where the ring's positions stood when it
// began and by which receive ended it; each row is (peer closed, broken
// pipe, reset, other error).
struct RecvCodes {
    int first[4];    // the receive up to the end of the array (or the read position)
    int atStart[4];  // the receive at the start of the array
    int refused;     // the ring would have to grow past its maximum
    int grown[4];    // the receive after the ring grew
};
constexpr RecvCodes kFromStart{{-3, -2, -2, -1}, {-1, -1, -1, -1}, -4, {-6, -5, -2, -1}};
constexpr RecvCodes kAfterRead{{-8, -7, -2, -1}, {-10, -9, -12, -1}, -11, {-13, -21, -20, -21}};
constexpr RecvCodes kWrapped{{-15, -14, -2, -1}, {-1, -1, -1, -1}, -16, {-18, -17, -26, -28}};

int codeOf(const int (&row)[4], long r) { return row[-1 - r]; }
}  // namespace

int zun_recv_buffer::recive(int socket) {
    const RecvCodes& codes = m_write < m_read ? kWrapped : (m_read == 0 ? kFromStart : kAfterRead);
    int total = 0;
    // Up to two pieces of free space: to the end of the array, then from its
    // start up to one byte before the read position.
    for (int piece = 0; piece < 2; ++piece) {
        std::uint32_t room;
        if (m_write >= m_read) {
            room = m_size - m_write - (m_read == 0 ? 1 : 0);
        } else {
            room = m_read - 1 - m_write;
        }
        if (room == 0) break;
        const long r = recvOnce(socket, m_data.get() + m_write, room);
        if (r < 0) return codeOf(piece == 0 ? codes.first : codes.atStart, r);
        if (r == 0) return total;
        m_write = static_cast<std::uint32_t>((m_write + r) % m_size);
        total += static_cast<int>(r);
        if (static_cast<std::uint32_t>(r) < room) return total;
    }
    // The ring is full; the socket may hold more: grow and read the rest.
    int waiting = 0;
    if (::ioctl(socket, FIONREAD, &waiting) != 0 || waiting <= 0) return total;
    if (std::uint64_t(m_size) + 1 + std::uint64_t(waiting) > m_max) {
        initsize();
        return codes.refused;
    }
    if (!resize(static_cast<std::uint32_t>(waiting) + 1)) {
        initsize();
        return codes.refused;
    }
    std::uint32_t want = static_cast<std::uint32_t>(waiting);
    while (want > 0) {
        const std::uint32_t room = std::min(want, m_size - m_write);
        const long r = recvOnce(socket, m_data.get() + m_write, room);
        if (r < 0) return codeOf(codes.grown, r);
        if (r == 0) break;
        m_write = static_cast<std::uint32_t>((m_write + r) % m_size);
        total += static_cast<int>(r);
        want -= static_cast<std::uint32_t>(r);
    }
    return total;
}
