// The byte rings: growth, wrap-around, the refusal at the maximum, and the
// zero/too-many edge cases of peek, skip and encapsulat.
#include <gtest/gtest.h>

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
