// The body codec shared by every game message.
//
// Wire rules: integers are little-endian and unaligned, fields follow each
// other in declaration order with no padding, a text is a u16 length and its
// bytes, a list is a u16 count and that many items, a session header is the
// player's i64 id and the i32 session key.
//
// Bodies are plain structs (namespace XNetProto). Each struct is described once
// by a table of field rows, { name, offsetof, type }, written with the
// NET_RECORD_* macros in the feature file of its messages (net/messages/*.cpp).
// One encoder, decoder, sizer, defaulter, logger and comparer walk those rows,
// so adding a field is adding one row. A struct without a table fails to link.
//
// Defaults: signed integers and both session fields -1, unsigned integers 0,
// texts empty, list counts 0; list items take the same defaults.
//
// Decoding is bounded: a reader takes a field only when all its bytes are there
// (and, for the receive ring, within the frame), list counts above capacity
// are clamped to the items actually read, texts above 511 bytes are cut.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "net/ring_buffer.h"

// Serialisation buffer: read and write positions over N bytes.
template <std::uint32_t N>
class xbuffer {
public:
    xbuffer() = default;
    virtual ~xbuffer() { m_read = m_write = 0; }

    // Copies as much as fits; returns the bytes written.
    std::uint32_t write(const void* bytes, std::uint32_t count) {
        if (count == 0 || m_write >= N) return 0;
        const std::uint32_t n = count < N - m_write ? count : N - m_write;
        std::memcpy(m_data + m_write, bytes, n);
        m_write += n;
        return n;
    }
    // Takes count bytes when that many are unread; false otherwise.
    bool read(void* out, std::uint32_t count) {
        if (count > m_write - m_read) return false;
        std::memcpy(out, m_data + m_read, count);
        m_read += count;
        return true;
    }
    void reset() { m_read = m_write = 0; }
    std::uint32_t unread() const { return m_write - m_read; }
    const std::uint8_t* unread_data() const { return m_data + m_read; }
    std::uint32_t read_pos() const { return m_read; }
    std::uint32_t write_pos() const { return m_write; }
    static constexpr std::uint32_t capacity() { return N; }

private:
    std::uint32_t m_read = 0;
    std::uint32_t m_write = 0;
    std::uint8_t m_data[N];
};

constexpr std::uint32_t kCodecBufferSize = 65536;
using codec_buffer = xbuffer<kCodecBufferSize>;

// A message text: 512 bytes in memory, at most 511 on the wire.
struct xstring {
    static constexpr std::uint16_t kMaxLength = 511;
    char data[512] = {0};

    // Copies at most 511 characters; returns the stored length.
    std::uint16_t copy_from(const char* text);
    // Position of the first NUL, or 511 when there is none.
    std::uint16_t length() const;
    int get_size() const { return length() + 2; }
    std::string str() const { return std::string(data, length()); }
    bool operator==(const xstring& o) const;
};

namespace XNetProto {
struct session_t {
    std::int64_t user_id = -1;
    std::int32_t session_key = -1;
};
}  // namespace XNetProto

// A list field of fixed capacity: a count and room for Cap items. Only the
// first size() items are meaningful.
template <class T, std::uint16_t Cap>
struct xlist {
    using value_type = T;
    static constexpr std::uint16_t kCapacity = Cap;
    std::uint16_t count = 0;
    T items[Cap];

    std::uint16_t size() const { return count < Cap ? count : Cap; }
    static constexpr std::uint16_t capacity() { return Cap; }
    T& operator[](std::size_t i) { return items[i]; }
    const T& operator[](std::size_t i) const { return items[i]; }
    T* begin() { return items; }
    T* end() { return items + size(); }
    const T* begin() const { return items; }
    const T* end() const { return items + size(); }
    // Appends an item; false when the list is full.
    bool push_back(const T& v) {
        if (count >= Cap) return false;
        items[count++] = v;
        return true;
    }
};

namespace net {

class SpanSource;

// Where decoded bytes come from and encoded bytes go.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Takes exactly count bytes, or nothing and returns false.
    virtual bool take(void* out, std::uint32_t count) = 0;
    // The source as bytes in memory, when it is one (decoders then read them
    // in place instead of a take per value).
    virtual SpanSource* span() { return nullptr; }

    // A list whose count promised more items than arrived marks the source:
    // the body is then not the message its header announced, however many
    // bytes were taken.
    void markShort() { m_short = true; }
    bool isShort() const { return m_short; }

private:
    bool m_short = false;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Returns the bytes accepted.
    virtual std::uint32_t put(const void* bytes, std::uint32_t count) = 0;
};

class RingSource final : public ByteSource {
public:
    explicit RingSource(zun_recv_buffer& ring) : m_ring(ring) {}
    bool take(void* out, std::uint32_t count) override { return m_ring.encapsulat(out, count) != 0; }

private:
    zun_recv_buffer& m_ring;
};

class SpanSource final : public ByteSource {
public:
    SpanSource(const void* data, std::size_t size) : m_data(static_cast<const std::uint8_t*>(data)), m_size(size) {}
    bool take(void* out, std::uint32_t count) override;
    SpanSource* span() override { return this; }
    std::size_t consumed() const { return m_pos; }
    // The bytes not taken yet, and a way to mark some of them taken.
    const std::uint8_t* rest() const { return m_data + m_pos; }
    std::size_t left() const { return m_size - m_pos; }
    void advance(std::size_t count) { m_pos += count < left() ? count : left(); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

template <std::uint32_t N>
class BufferSink final : public ByteSink {
public:
    explicit BufferSink(xbuffer<N>& b) : m_b(b) {}
    std::uint32_t put(const void* bytes, std::uint32_t count) override { return m_b.write(bytes, count); }

private:
    xbuffer<N>& m_b;
};

class StringSink final : public ByteSink {
public:
    explicit StringSink(std::string& out) : m_out(out) {}
    std::uint32_t put(const void* bytes, std::uint32_t count) override {
        m_out.append(static_cast<const char*>(bytes), count);
        return count;
    }

private:
    std::string& m_out;
};

// memcpy for the short copies of a body (fields, texts of a few dozen bytes):
// fixed-size moves, where a copy of unknown length would start a string
// instruction.
inline void copyBytes(void* out, const void* in, std::size_t n) {
    auto* d = static_cast<std::uint8_t*>(out);
    const auto* s = static_cast<const std::uint8_t*>(in);
    if (n >= 16) {
        if (n > 256) {
            std::memcpy(d, s, n);
            return;
        }
        for (std::size_t i = 0; i + 16 <= n; i += 16) std::memcpy(d + i, s + i, 16);
        std::memcpy(d + n - 16, s + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(d, s, 8);
        std::memcpy(d + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(d, s, 4);
        std::memcpy(d + n - 4, s + n - 4, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) d[i] = s[i];
    }
}

// The encoder's output: bytes appended to a buffer that grows by doubling and
// is kept between uses, with no virtual call per value.
class ByteWriter {
public:
    ByteWriter() = default;
    ByteWriter(const ByteWriter&) = delete;
    ByteWriter& operator=(const ByteWriter&) = delete;

    void put(const void* bytes, std::size_t count) {
        if (count == 0) return;
        copyBytes(room(count), bytes, count);
        m_len += count;
    }
    // Little-endian integer of `width` bytes.
    void putLE(std::uint64_t v, int width) {
        std::uint8_t* out = room(8);
        for (int i = 0; i < width; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
        m_len += static_cast<std::size_t>(width);
    }
    // A scalar of `width` bytes (1, 2, 4 or 8) held in host order at p.
    void putHost(const void* p, int width) {
        std::uint8_t* out = room(8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        switch (width) {  // host order is wire order: fixed-size copies
            case 1: std::memcpy(out, p, 1); break;
            case 2: std::memcpy(out, p, 2); break;
            case 4: std::memcpy(out, p, 4); break;
            default: std::memcpy(out, p, 8); break;
        }
        m_len += static_cast<std::size_t>(width);
#else
        std::uint64_t v = 0;
        switch (width) {
            case 1: v = *static_cast<const std::uint8_t*>(p); break;
            case 2: {
                std::uint16_t x;
                std::memcpy(&x, p, 2);
                v = x;
                break;
            }
            case 4: {
                std::uint32_t x;
                std::memcpy(&x, p, 4);
                v = x;
                break;
            }
            default: std::memcpy(&v, p, 8); break;
        }
        (void)out;
        putLE(v, width);
#endif
    }
    // Room for `count` bytes at the end, written by the caller and then
    // counted with advance (at most `count` of them).
    std::uint8_t* tail(std::size_t count) { return room(count); }
    void advance(std::size_t count) { m_len += count; }
    void clear() { m_len = 0; }
    const std::uint8_t* data() const { return m_buf.data(); }
    std::size_t size() const { return m_len; }

private:
    std::uint8_t* room(std::size_t count) {
        if (count > m_buf.size() - m_len) grow(count);
        return m_buf.data() + m_len;
    }
    void grow(std::size_t count);

    std::vector<std::uint8_t> m_buf;
    std::size_t m_len = 0;
};

// Little-endian integers for hand-written codecs (CustomCodec). `take` gives
// false and leaves v unchanged when the bytes are not there.
template <class T>
std::uint32_t putScalar(ByteSink& out, T v) {
    static_assert(std::is_integral<T>::value, "integers only");
    std::uint8_t b[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i)
        b[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i));
    return out.put(b, sizeof(T));
}
template <class T>
bool takeScalar(ByteSource& in, T& v) {
    static_assert(std::is_integral<T>::value, "integers only");
    std::uint8_t b[sizeof(T)];
    if (!in.take(b, sizeof(T))) return false;
    std::uint64_t x = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) x |= std::uint64_t(b[i]) << (8 * i);
    v = static_cast<T>(x);
    return true;
}

enum class FieldType : std::uint8_t { I8, U8, I16, U16, I32, U32, I64, TEXT, SESSION, RECORD, LIST, CUSTOM };

struct RecordDesc;
using DescFn = const RecordDesc& (*)();

// Hand-written codec for a field the rows cannot express (heap-owning trees).
// Every function gets the address of the field.
struct CustomCodec {
    int (*size)(const void* field);
    int (*max_size)();
    std::uint32_t (*encode)(const void* field, ByteSink& out);
    int (*decode)(void* field, ByteSource& in);
    void (*reset)(void* field);
    void (*describe)(const void* field, std::string& out);
    bool (*equal)(const void* a, const void* b);
};

struct FieldRow {
    const char* name;
    std::size_t offset;
    FieldType type;
    // Lists: the item's type, its descriptor when it is a record, the
    // capacity, the item stride and where the items start within the list.
    FieldType item_type = FieldType::I8;
    DescFn sub = nullptr;
    std::uint16_t capacity = 0;
    std::size_t stride = 0;
    std::size_t items_offset = 0;
    const CustomCodec* custom = nullptr;
    // A password or key: encoded like any field, never written by the logger.
    bool secret = false;
};

inline FieldRow secretRow(FieldRow r) {
    r.secret = true;
    return r;
}

struct CodecPlan;

struct RecordDesc {
    const char* name;
    std::size_t size;
    const FieldRow* rows;
    std::size_t count;
    // The codec's working form of the rows, made on first use (codec.cpp).
    mutable std::atomic<const CodecPlan*> plan{nullptr};
};

// The walkers. `body` is the address of a struct described by `desc`.
int bodySize(const RecordDesc& desc, const void* body);
// Largest body the struct can carry (full lists, 511-byte texts).
int maxBodySize(const RecordDesc& desc);
// True when the body's size does not depend on its contents.
bool isFixedSize(const RecordDesc& desc);
std::uint32_t encodeBody(const RecordDesc& desc, const void* body, ByteSink& out);
// Appends the encoded body to `out`; returns the bytes appended.
std::uint32_t encodeBody(const RecordDesc& desc, const void* body, ByteWriter& out);
// Returns the bytes taken.
int decodeBody(const RecordDesc& desc, void* body, ByteSource& in);
// The same from memory, reading in place.
int decodeBody(const RecordDesc& desc, void* body, SpanSource& in);
// The same from the receive ring (within its read limit), consuming only the
// bytes taken; `cutShort` tells whether a list got fewer items than its count.
int decodeBody(const RecordDesc& desc, void* body, zun_recv_buffer& ring, bool& cutShort);
// clearBody followed by decodeBody, in one pass: a field the bytes overwrite
// is not reset first. The same condition as clearBody holds for the body.
int redecodeBody(const RecordDesc& desc, void* body, SpanSource& in);
int redecodeBody(const RecordDesc& desc, void* body, zun_recv_buffer& ring, bool& cutShort);
// Every field and every list item (the whole capacity) to its defaults.
void resetBody(const RecordDesc& desc, void* body);
// The same for a body whose list items past each count already hold their
// defaults (a body only ever reset, decoded or filled up to its counts):
// only the used items are reset, so the cost is the body's used part.
void clearBody(const RecordDesc& desc, void* body);
// "name=value, list=[{...}, ...]"; session keys and secret fields are never
// written (a secret reads "***").
void describeBody(const RecordDesc& desc, const void* body, std::string& out);
bool equalBodies(const RecordDesc& desc, const void* a, const void* b);
const char* fieldTypeName(FieldType t);

// Field-type deduction for the row macros.
template <class T, class Enable = void>
struct FieldTraits;

#define NET_SCALAR_TRAIT(CppType, Tag)                    \
    template <>                                           \
    struct FieldTraits<CppType> {                         \
        static constexpr FieldType type = FieldType::Tag; \
        static constexpr DescFn sub = nullptr;            \
    };
NET_SCALAR_TRAIT(std::int8_t, I8)
NET_SCALAR_TRAIT(std::uint8_t, U8)
NET_SCALAR_TRAIT(std::int16_t, I16)
NET_SCALAR_TRAIT(std::uint16_t, U16)
NET_SCALAR_TRAIT(std::int32_t, I32)
NET_SCALAR_TRAIT(std::uint32_t, U32)
NET_SCALAR_TRAIT(std::int64_t, I64)
NET_SCALAR_TRAIT(xstring, TEXT)
NET_SCALAR_TRAIT(XNetProto::session_t, SESSION)
#undef NET_SCALAR_TRAIT

// Records: every struct with a NET_RECORD_DECL.
template <class T>
struct FieldTraits<T, std::void_t<decltype(netRecordDesc(static_cast<const T*>(nullptr)))>> {
    static constexpr FieldType type = FieldType::RECORD;
    static const RecordDesc& descOf() { return netRecordDesc(static_cast<const T*>(nullptr)); }
    static constexpr DescFn sub = &descOf;
};

template <class S, class M>
FieldRow makeRow(const char* name, std::size_t offset, const M*) {
    return FieldRow{name, offset, FieldTraits<M>::type, FieldType::I8, FieldTraits<M>::sub, 0, 0, 0, nullptr};
}

template <class S, class T, std::uint16_t Cap>
FieldRow makeRow(const char* name, std::size_t offset, const xlist<T, Cap>*) {
    using List = xlist<T, Cap>;
    return FieldRow{name,
                    offset,
                    FieldType::LIST,
                    FieldTraits<T>::type,
                    FieldTraits<T>::sub,
                    Cap,
                    sizeof(T),
                    offsetof(List, items),
                    nullptr};
}

// Gives one value its defaults (records through their rows).
void resetValueOf(FieldType t, DescFn sub, void* p);

// Stand-in for a record whose fields are not declared yet.
inline const RecordDesc& emptyDesc() {
    static const FieldRow none[1] = {};
    static const RecordDesc d{"", 0, none, 0};
    return d;
}

}  // namespace net

// Declares that a body struct has a row table. Use inside namespace XNetProto
// (or wherever the struct lives), after the struct.
#define NET_RECORD_DECL(Type) const ::net::RecordDesc& netRecordDesc(const Type*)

// The row table of a struct, in wire order:
//   NET_RECORD_BEGIN(MailItem)
//       NET_FIELD(mail_id)
//       NET_FIELD(text_1)
//   NET_RECORD_END()
// Write it inside the struct's namespace.
#define NET_RECORD_BEGIN(Type)                            \
    const ::net::RecordDesc& netRecordDesc(const Type*) { \
        using NetSelf_ = Type;                            \
        static const char* const netName_ = #Type;        \
        static const ::net::FieldRow netRows_[] = {
#define NET_FIELD(member)                                         \
    ::net::makeRow<NetSelf_>(#member, offsetof(NetSelf_, member), \
                             static_cast<const decltype(NetSelf_::member)*>(nullptr)),
// A field that must never reach a log line (passwords, platform keys).
#define NET_SECRET_FIELD(member)                                                   \
    ::net::secretRow(::net::makeRow<NetSelf_>(#member, offsetof(NetSelf_, member), \
                                              static_cast<const decltype(NetSelf_::member)*>(nullptr))),
#define NET_CUSTOM_FIELD(member, codec)                                                                        \
    ::net::FieldRow{                                                                                           \
        #member, offsetof(NetSelf_, member), ::net::FieldType::CUSTOM, ::net::FieldType::I8, nullptr, 0, 0, 0, \
        &(codec)},
#define NET_RECORD_END()                                                                                  \
    ::net::FieldRow { nullptr, 0, ::net::FieldType::I8, ::net::FieldType::I8, nullptr, 0, 0, 0, nullptr } \
    }                                                                                                     \
    ;                                                                                                     \
    static const ::net::RecordDesc netDesc_{netName_, sizeof(NetSelf_), netRows_,                         \
                                            sizeof(netRows_) / sizeof(netRows_[0]) - 1};                  \
    return netDesc_;                                                                                      \
    }
