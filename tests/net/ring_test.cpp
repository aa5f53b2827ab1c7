// The byte rings: growth, wrap-around, the refusal at the maximum, and the
// zero/too-many edge cases of peek, skip and encapsulat.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "net/frame.h"
#include "net/messages/messages.h"
#include "net/ring_buffer.h"

namespace {

std::string pattern(std::size_t n, int seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + seed) & 0xff);
    return s;
}

// What the send ring holds, in order (drained through a receive ring copy).
std::string contents(zun_recv_buffer& r) {
    std::string s(r.length(), '\0');
    if (!s.empty()) r.peek(&s[0], static_cast<std::uint32_t>(s.size()));
    return s;
}

}  // namespace

// Guards against growing too early or too late, and against losing or
// reordering bytes when the ring grows.
TEST(Ring, SendRingGrowsWhenFewerThanTwoBytesWouldStayFree) {
    zun_send_buffer ring;
    const std::string a = pattern(131070, 1);
    EXPECT_EQ(ring.commit(a.data(), 131070), 131070);
    EXPECT_EQ(ring.size(), 131072u);
    EXPECT_EQ(ring.commit("z", 1), 1);
    EXPECT_EQ(ring.size(), 196608u);
    EXPECT_EQ(ring.length(), 131071u);
    EXPECT_EQ(ring.read_pos(), 0u);
}

// Guards against a send that silently overflows the maximum: the commit is
// refused whole and what was queued before stays.
TEST(Ring, CommitPastTheMaximumIsRefused) {
    zun_send_buffer ring;
    const std::string a = pattern(200000, 2);
    EXPECT_EQ(ring.commit(a.data(), 200000), 200000);
    EXPECT_EQ(ring.size(), 200002u);  // grown by what was needed
    const std::string b = pattern(70000, 3);
    EXPECT_EQ(ring.commit(b.data(), 70000), 0);
    EXPECT_EQ(ring.length(), 200000u);
    EXPECT_EQ(ring.commit(b.data(), 62000), 62000);  // still fits: growth stops at the maximum
    EXPECT_EQ(ring.size(), 262144u);
}

// Guards against wrap-around mistakes: reads across the end of the array come
// back in order, and growth of a wrapped ring keeps the order.
TEST(Ring, WrappedBytesStayInOrder) {
    struct Case {
        std::uint32_t first, consume, second;
    } cases[] = {
        {100000, 90000, 60000},   // wraps without growing
        {100000, 10000, 120000},  // grows while wrapped
    };
    for (const Case& c : cases) {
        zun_recv_buffer ring;
        const std::string a = pattern(c.first, 4), b = pattern(c.second, 5);
        ASSERT_EQ(ring.append(a.data(), c.first), static_cast<int>(c.first));
        ASSERT_EQ(ring.skip(c.consume), 1);
        ASSERT_EQ(ring.append(b.data(), c.second), static_cast<int>(c.second));
        const std::string want = a.substr(c.consume) + b;
        EXPECT_EQ(contents(ring), want);
        std::string head(10, '\0');
        ASSERT_EQ(ring.encapsulat(&head[0], 10), 10);
        EXPECT_EQ(head, want.substr(0, 10));
        EXPECT_EQ(ring.length(), want.size() - 10);
    }
}

// Guards against reads of 0 bytes or of more than is held changing the ring.
TEST(Ring, ZeroOrTooManyBytesChangeNothing) {
    zun_recv_buffer ring;
    ring.append("abc", 3);
    char out[8] = {0};
    EXPECT_EQ(ring.peek(out, 0), 0);
    EXPECT_EQ(ring.peek(out, 4), 0);
    EXPECT_EQ(ring.skip(0), 0);
    EXPECT_EQ(ring.skip(4), 0);
    EXPECT_EQ(ring.encapsulat(out, 0), 0);
    EXPECT_EQ(ring.encapsulat(out, 4), 0);
    EXPECT_EQ(ring.length(), 3u);
    // The read limit bounds encapsulat only.
    {
        zun_recv_buffer::ReadLimit limit(ring, 2);
        EXPECT_EQ(ring.encapsulat(out, 3), 0);
        EXPECT_EQ(ring.encapsulat(out, 2), 2);
        EXPECT_EQ(ring.encapsulat(out, 1), 0);
    }
    EXPECT_EQ(ring.encapsulat(out, 1), 1);
    EXPECT_EQ(out[0], 'c');
}

// Guards against a frame reported as sent when the ring refused it, or half
// queued: header and body go in whole or not at all.
TEST(Ring, FrameThatDoesNotFitIsReportedAndNotQueued) {
    zun_send_buffer ring;
    const std::string fill = pattern(262130, 6);
    ASSERT_EQ(ring.commit(fill.data(), static_cast<std::uint32_t>(fill.size())), static_cast<int>(fill.size()));
    PktCS_Mail_List m;  // 28-byte frame: more than the 13 bytes left
    EXPECT_FALSE(net::SendMessageFrame(&m, ring));
    EXPECT_EQ(ring.length(), fill.size());
    PktSC_Error e;  // 15-byte frame: still too big
    EXPECT_FALSE(net::SendMessageFrame(&e, ring));
    zun_send_buffer empty;
    EXPECT_TRUE(net::SendMessageFrame(&m, empty));
    EXPECT_EQ(empty.length(), 28u);
}

namespace {

// A connected pair of local stream sockets; [0] is non-blocking.
struct SocketPair {
    int fd[2] = {-1, -1};
    explicit SocketPair(int sendBuffer) {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fd) != 0) return;
        ::fcntl(fd[0], F_SETFL, ::fcntl(fd[0], F_GETFL) | O_NONBLOCK);
        ::fcntl(fd[1], F_SETFL, ::fcntl(fd[1], F_GETFL) | O_NONBLOCK);
        ::setsockopt(fd[0], SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
        ::setsockopt(fd[1], SOL_SOCKET, SO_RCVBUF, &sendBuffer, sizeof sendBuffer);
    }
    ~SocketPair() {
        for (int f : fd)
            if (f >= 0) ::close(f);
    }
    bool ok() const { return fd[0] >= 0; }
    // Everything the far end can read now.
    std::string drain() {
        std::string out;
        char buf[65536];
        for (;;) {
            const ssize_t n = ::recv(fd[1], buf, sizeof buf, 0);
            if (n <= 0) return out;
            out.append(buf, static_cast<std::size_t>(n));
        }
    }
    // Sends all of bytes from [0]; false when the socket would not take them.
    bool sendAll(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd[0], bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
};

}  // namespace

// Guards against a write-out that loses or reorders bytes when the socket
// takes only part of them and the unread bytes wrap round the end of the
// array: what is left waits for the next write-out, the wrapped bytes go out
// in order, and an emptied ring starts again at position 0.
TEST(Ring, PartialAndWrappedWriteOutKeepsTheOrder) {
    SocketPair pair(4096);
    ASSERT_TRUE(pair.ok());
    zun_send_buffer ring;
    const std::string first = pattern(120000, 1), second = pattern(60000, 2);
    ASSERT_EQ(ring.commit(first.data(), 120000), 120000);
    std::string got;
    for (int i = 0; i < 100000 && ring.read_pos() < 70000; ++i) {
        ASSERT_GE(ring.transmit(pair.fd[0]), 0);
        got += pair.drain();
    }
    ASSERT_GE(ring.read_pos(), 70000u);
    ASSERT_EQ(ring.commit(second.data(), 60000), 60000);
    EXPECT_EQ(ring.size(), kRingInitialSize);      // room enough: no growth
    EXPECT_LT(ring.write_pos(), ring.read_pos());  // the new bytes wrapped
    for (int i = 0; i < 100000 && ring.length() > 0; ++i) {
        ASSERT_GE(ring.transmit(pair.fd[0]), 0);
        got += pair.drain();
    }
    got += pair.drain();
    EXPECT_EQ(ring.length(), 0u);
    EXPECT_EQ(ring.read_pos(), 0u);
    EXPECT_EQ(ring.write_pos(), 0u);
    EXPECT_TRUE(got == first + second) << "bytes lost or reordered";
}

// Guards against a burst larger than the receive ring's free space being cut
// short or reordered when the ring grows, and against a burst beyond the
// ring's maximum being half kept: the ring is emptied and the read fails.
TEST(Ring, ReceivedBurstGrowsTheRingOrIsRefusedPastTheMaximum) {
    const struct {
        std::size_t bytes;
        bool fits;
    } cases[] = {{180000, true}, {300000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        SocketPair pair(1 << 20);
        ASSERT_TRUE(pair.ok());
        const std::string burst = pattern(c.bytes, 3);
        if (!pair.sendAll(burst)) {
            // The system caps local socket buffers below the burst.
            ASSERT_FALSE(c.fits);
            GTEST_SKIP() << "socket buffers too small for a burst past the maximum";
        }
        zun_recv_buffer ring;
        const int got = ring.recive(pair.fd[1]);
        if (c.fits) {
            EXPECT_EQ(got, static_cast<int>(c.bytes));
            EXPECT_EQ(ring.size(), 196608u);
            EXPECT_TRUE(contents(ring) == burst) << "bytes lost or reordered";
        } else {
            EXPECT_LT(got, 0);
            EXPECT_EQ(ring.length(), 0u);
            EXPECT_EQ(ring.size(), kRingInitialSize);
        }
    }
}

// Guards the receive codes of a peer that closes the connection: they tell
// apart where the ring's positions stood and which receive met the close.
TEST(Ring, PeerCloseCodesFollowTheRingPositions) {
    struct Case {
        const char* what;
        std::uint32_t consumed;  // bytes appended and read before the receive
        std::uint32_t queued;    // bytes appended and left unread
        std::size_t sent;        // bytes the peer sends before closing
        int code;
    };
    const std::uint32_t size = kRingInitialSize;
    const Case cases[] = {
        {"read position 0", 0, 0, 0, -3},
        {"read position above 0", 100, 0, 0, -8},
        {"write position before read", size - 100, 200, 0, -15},
        {"close met at the start of the array", 100, 0, size - 100, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SocketPair pair(1 << 20);
        ASSERT_TRUE(pair.ok());
        zun_recv_buffer ring;
        const std::string consumed(c.consumed, 'c'), queued(c.queued, 'q');
        if (c.consumed) {
            ASSERT_EQ(ring.append(consumed.data(), c.consumed), static_cast<int>(c.consumed));
            ASSERT_EQ(ring.skip(c.consumed), 1);
        }
        if (c.queued) {
            ASSERT_EQ(ring.append(queued.data(), c.queued), static_cast<int>(c.queued));
        }
        if (c.sent && !pair.sendAll(pattern(c.sent, 4))) {
            GTEST_SKIP() << "socket buffers too small";
        }
        ::shutdown(pair.fd[0], SHUT_WR);
        EXPECT_EQ(ring.recive(pair.fd[1]), c.code);
    }
}
