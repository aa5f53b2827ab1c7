// The transport's two byte rings.
//
// A ring holds the bytes between its read and its write position, wrapping at
// the end of its array. Read == write means empty, so one byte always stays
// free: a ring of size n holds at most n - 1 bytes. Rings start at 131,072
// bytes and grow by at least half their size when a commit or a burst of
// received bytes needs room; they never grow past their maximum (262,144).
//
// The receive ring also carries a read limit: while a frame body is decoded the
// receive loop bounds every read to that body, so a decoder can never consume
// bytes of the following frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>

constexpr std::uint32_t kRingInitialSize = 0x20000;  // 131,072
constexpr std::uint32_t kRingMaximumSize = 0x40000;  // 262,144

class zun_ring_base {
public:
    zun_ring_base(std::uint32_t size, std::uint32_t maximum);
    zun_ring_base(const zun_ring_base&) = delete;
    zun_ring_base& operator=(const zun_ring_base&) = delete;

    std::uint32_t length() const;
    std::uint32_t size() const { return m_size; }
    std::uint32_t maximum() const { return m_max; }
    std::uint32_t free_space() const { return m_size - 1 - length(); }
    std::uint32_t read_pos() const { return m_read; }
    std::uint32_t write_pos() const { return m_write; }
    // Both positions to 0; the bytes stay in the array.
    void clear() { m_read = m_write = 0; }
    // Back to an empty ring of the initial size.
    void initsize();
    // Grows by the larger of n and half the size; 1 on success, 0 when the
    // ring would have to pass its maximum or drop unread bytes.
    int resize(std::uint32_t n);

protected:
    void copyOut(std::uint32_t from, std::uint8_t* out, std::uint32_t count) const;
    void copyIn(const std::uint8_t* bytes, std::uint32_t count);

    std::unique_ptr<std::uint8_t[]> m_data;
    std::uint32_t m_size;
    std::uint32_t m_max;
    std::uint32_t m_read = 0;
    std::uint32_t m_write = 0;
};

class zun_send_buffer : public zun_ring_base {
public:
    zun_send_buffer(std::uint32_t size = kRingInitialSize, std::uint32_t maximum = kRingMaximumSize)
        : zun_ring_base(size, maximum) {}
    // Appends count bytes, growing the ring when the free space does not
    // suffice. Returns count, or 0 when nothing was written (the ring would
    // pass its maximum): a send that does not fit is refused whole.
    int commit(const void* bytes, std::uint32_t count);
    // Writes the unread bytes to a non-blocking socket. Returns the bytes
    // written (0 when the socket would block), or a negative code: -1 any
    // error, -2 reset by the peer (or a ring found over its maximum), -3/-4/-6
    // broken pipe in one piece / first / second part of wrapped bytes.
    int transmit(int socket);
};

class zun_recv_buffer : public zun_ring_base {
public:
    zun_recv_buffer(std::uint32_t size = kRingInitialSize, std::uint32_t maximum = kRingMaximumSize)
        : zun_ring_base(size, maximum) {}
    // Copies and consumes count bytes; 0 (nothing consumed) when count is 0,
    // fewer are held, or the read limit forbids it.
    int encapsulat(void* out, std::uint32_t count);
    // Copies without consuming; 1, or 0 as above (the limit does not apply).
    int peek(void* out, std::uint32_t count) const;
    // Consumes count bytes; 1, or 0 as above (the limit does not apply).
    int skip(std::uint32_t count);
    // Reads one little-endian integer; returns its width, or 0 (target
    // unchanged) when the bytes are not there.
    template <class T>
    int operator>>(T& v) {
        static_assert(std::is_integral<T>::value, "integers only");
        std::uint8_t b[sizeof(T)];
        if (!encapsulat(b, sizeof(T))) return 0;
        std::uint64_t x = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) x |= std::uint64_t(b[i]) << (8 * i);
        v = static_cast<T>(x);
        return static_cast<int>(sizeof(T));
    }
    // Reads what the socket holds. Returns the bytes read, 0 when it would
    // block, or a negative code when the peer closed, on errors, or when the
    // burst would need a ring larger than the maximum (the ring is emptied).
    int recive(int socket);
    // Appends bytes as if received (tests, fuzzing, the benchmark). Returns
    // count, or 0 when the ring cannot take them.
    int append(const void* bytes, std::uint32_t count);

    // Bytes that reads through encapsulat may still take (unlimited unless a
    // ReadLimit is active).
    std::uint32_t read_allowance() const { return m_allowance; }

    // Bounds encapsulat to `count` bytes for its lifetime.
    class ReadLimit {
    public:
        ReadLimit(zun_recv_buffer& ring, std::uint32_t count) : m_ring(ring), m_saved(ring.m_allowance) {
            ring.m_allowance = count;
        }
        ~ReadLimit() { m_ring.m_allowance = m_saved; }
        ReadLimit(const ReadLimit&) = delete;
        ReadLimit& operator=(const ReadLimit&) = delete;

    private:
        zun_recv_buffer& m_ring;
        std::uint32_t m_saved;
    };

private:
    std::uint32_t m_allowance = std::numeric_limits<std::uint32_t>::max();
};
