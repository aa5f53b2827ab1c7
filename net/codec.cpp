#include "net/codec.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <deque>

namespace {

// Bytes of the UTF-8 character starting at s, or 0 when s does not start a
// well-formed one (a stray continuation byte, a bad lead, a cut sequence).
std::size_t utf8CharLength(const unsigned char* s) {
    std::size_t n;
    if (s[0] < 0x80) return 1;
    if ((s[0] & 0xE0) == 0xC0)
        n = 2;
    else if ((s[0] & 0xF0) == 0xE0)
        n = 3;
    else if ((s[0] & 0xF8) == 0xF0)
        n = 4;
    else
        return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((s[i] & 0xC0) != 0x80) return 0;  // a NUL ends the sequence too
    return n;
}

// The longest prefix of at most `limit` bytes that ends on a character
// boundary, for a text known to be longer than `limit`. Texts are UTF-8 on the
// wire, but a sender may still hand over the game's multibyte (GBK) text:
// when the bytes up to the cut are not UTF-8, they are walked as GBK, where a
// byte from 0x81 up leads a two-byte character.
std::size_t cutOnCharacter(const char* text, std::size_t limit) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    std::size_t pos = 0;
    bool utf8 = true;
    while (pos < limit) {
        const std::size_t n = utf8CharLength(s + pos);
        if (n == 0) {
            utf8 = false;
            break;
        }
        if (pos + n > limit) return pos;
        pos += n;
    }
    if (utf8) return pos;
    pos = 0;
    while (pos < limit) {
        const std::size_t n = (s[pos] >= 0x81 && s[pos] != 0xFF && s[pos + 1] != 0) ? 2 : 1;
        if (pos + n > limit) return pos;
        pos += n;
    }
    return pos;
}

}  // namespace

std::uint16_t xstring::copy_from(const char* text) {
    std::size_t n = 0;
    if (text) {
        while (n <= kMaxLength && text[n] != '\0') ++n;
        // A longer text is cut, but never inside a character: half a
        // character would make the whole text invalid for the receiver.
        if (n > kMaxLength) n = cutOnCharacter(text, kMaxLength);
        std::memcpy(data, text, n);
    }
    data[n] = '\0';
    return static_cast<std::uint16_t>(n);
}

std::uint16_t xstring::length() const {
    const void* nul = std::memchr(data, '\0', kMaxLength);
    return nul ? static_cast<std::uint16_t>(static_cast<const char*>(nul) - data) : kMaxLength;
}

bool xstring::operator==(const xstring& o) const {
    const std::uint16_t n = length();
    return n == o.length() && std::memcmp(data, o.data, n) == 0;
}

namespace net {

bool SpanSource::take(void* out, std::uint32_t count) {
    if (count > m_size - m_pos) return false;
    std::memcpy(out, m_data + m_pos, count);
    m_pos += count;
    return true;
}

void ByteWriter::grow(std::size_t count) {
    std::size_t want = m_buf.size() < 256 ? 256 : m_buf.size() * 2;
    while (want - m_len < count) want *= 2;
    m_buf.resize(want);
}

namespace {

int scalarWidth(FieldType t) {
    switch (t) {
        case FieldType::I8:
        case FieldType::U8: return 1;
        case FieldType::I16:
        case FieldType::U16: return 2;
        case FieldType::I32:
        case FieldType::U32: return 4;
        case FieldType::I64: return 8;
        case FieldType::SESSION: return 12;
        default: return 0;
    }
}

const std::uint8_t* at(const void* base, std::size_t off) { return static_cast<const std::uint8_t*>(base) + off; }
std::uint8_t* at(void* base, std::size_t off) { return static_cast<std::uint8_t*>(base) + off; }

// Little-endian load of a scalar, and load/store of one held in host order at p.
std::uint64_t getLE(const std::uint8_t* in, int width) {
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) v |= std::uint64_t(in[i]) << (8 * i);
    return v;
}
std::uint64_t loadHost(const void* p, int width) {
    switch (width) {
        case 1: return *static_cast<const std::uint8_t*>(p);
        case 2: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case 4: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default: {
            std::uint64_t v;
            std::memcpy(&v, p, 8);
            return v;
        }
    }
}
void storeHost(void* p, std::uint64_t v, int width) {
    switch (width) {
        case 1: {
            std::uint8_t x = static_cast<std::uint8_t>(v);
            std::memcpy(p, &x, 1);
            break;
        }
        case 2: {
            std::uint16_t x = static_cast<std::uint16_t>(v);
            std::memcpy(p, &x, 2);
            break;
        }
        case 4: {
            std::uint32_t x = static_cast<std::uint32_t>(v);
            std::memcpy(p, &x, 4);
            break;
        }
        default: std::memcpy(p, &v, 8); break;
    }
}
bool isSigned(FieldType t) {
    return t == FieldType::I8 || t == FieldType::I16 || t == FieldType::I32 || t == FieldType::I64;
}

// One value of type t (not a list) at address p.
int valueSize(FieldType t, DescFn sub, const CustomCodec* custom, const void* p) {
    switch (t) {
        case FieldType::TEXT: return static_cast<const xstring*>(p)->get_size();
        case FieldType::RECORD: return bodySize(sub(), p);
        case FieldType::CUSTOM: return custom->size(p);
        default: return scalarWidth(t);
    }
}

int valueMaxSize(FieldType t, DescFn sub, const CustomCodec* custom) {
    switch (t) {
        case FieldType::TEXT: return 2 + xstring::kMaxLength;
        case FieldType::RECORD: return maxBodySize(sub());
        case FieldType::CUSTOM: return custom->max_size();
        default: return scalarWidth(t);
    }
}

// A ByteSink over a writer, for hand-written codecs inside a body.
class WriterSink final : public ByteSink {
public:
    explicit WriterSink(ByteWriter& w) : m_w(w) {}
    std::uint32_t put(const void* bytes, std::uint32_t count) override {
        m_w.put(bytes, count);
        return count;
    }

private:
    ByteWriter& m_w;
};

void encodeValue(FieldType t, DescFn sub, const CustomCodec* custom, const void* p, ByteWriter& out) {
    switch (t) {
        case FieldType::TEXT: {
            const xstring& s = *static_cast<const xstring*>(p);
            const std::uint16_t n = s.length();
            out.putLE(n, 2);
            out.put(s.data, n);
            return;
        }
        case FieldType::SESSION: {
            const auto& s = *static_cast<const XNetProto::session_t*>(p);
            out.putLE(static_cast<std::uint64_t>(s.user_id), 8);
            out.putLE(static_cast<std::uint32_t>(s.session_key), 4);
            return;
        }
        case FieldType::RECORD: encodeBody(sub(), p, out); return;
        case FieldType::CUSTOM: {
            WriterSink sink(out);
            custom->encode(p, sink);
            return;
        }
        default: out.putHost(p, scalarWidth(t)); return;
    }
}

// Reads a body held in memory, in place.
class SpanReader {
public:
    SpanReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool take(void* out, std::uint32_t count) {
        if (count > m_size - m_pos) return false;
        copyBytes(out, m_data + m_pos, count);
        m_pos += count;
        return true;
    }
    bool takeLE(std::uint64_t& v, int width) {
        if (static_cast<std::size_t>(width) > m_size - m_pos) return false;
        v = getLE(m_data + m_pos, width);
        m_pos += static_cast<std::size_t>(width);
        return true;
    }
    // A scalar of `width` bytes stored in host order at p.
    bool takeHost(void* p, int width) {
        if (static_cast<std::size_t>(width) > m_size - m_pos) return false;
        const std::uint8_t* in = m_data + m_pos;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        switch (width) {  // wire order is host order: fixed-size copies
            case 1: std::memcpy(p, in, 1); break;
            case 2: std::memcpy(p, in, 2); break;
            case 4: std::memcpy(p, in, 4); break;
            default: std::memcpy(p, in, 8); break;
        }
#else
        storeHost(p, getLE(in, width), width);
#endif
        m_pos += static_cast<std::size_t>(width);
        return true;
    }
    int custom(const CustomCodec* codec, void* field) {
        SpanSource rest(m_data + m_pos, m_size - m_pos);
        const int got = codec->decode(field, rest);
        m_pos += rest.consumed();
        if (rest.isShort()) m_short = true;
        return got;
    }
    // A list got fewer items than its count announced.
    void markShort() { m_short = true; }
    bool isShort() const { return m_short; }
    // Exactly `count` bytes as they are, or nothing.
    bool takeRaw(void* out, std::size_t count) {
        if (count > m_size - m_pos) return false;
        copyBytes(out, m_data + m_pos, count);
        m_pos += count;
        return true;
    }
    std::size_t left() const { return m_size - m_pos; }
    std::size_t consumed() const { return m_pos; }
    const std::uint8_t* peek() const { return m_data + m_pos; }
    void skip(std::size_t count) { m_pos += count; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_short = false;
};

// The same calls over any source.
class SourceReader {
public:
    explicit SourceReader(ByteSource& in) : m_in(in) {}
    bool take(void* out, std::uint32_t count) { return m_in.take(out, count); }
    bool takeLE(std::uint64_t& v, int width) {
        std::uint8_t tmp[8];
        if (!m_in.take(tmp, static_cast<std::uint32_t>(width))) return false;
        v = getLE(tmp, width);
        return true;
    }
    bool takeHost(void* p, int width) {
        std::uint64_t v = 0;
        if (!takeLE(v, width)) return false;
        storeHost(p, v, width);
        return true;
    }
    int custom(const CustomCodec* codec, void* field) { return codec->decode(field, m_in); }
    void markShort() { m_in.markShort(); }

private:
    ByteSource& m_in;
};

template <class In>
int decodeBodyFrom(const RecordDesc& desc, void* body, In& in);

template <class In>
int decodeValue(FieldType t, DescFn sub, const CustomCodec* custom, void* p, In& in) {
    std::uint64_t v = 0;
    switch (t) {
        case FieldType::TEXT: {
            xstring& s = *static_cast<xstring*>(p);
            if (!in.takeLE(v, 2)) return 0;
            std::uint16_t n = static_cast<std::uint16_t>(v);
            // Longer texts keep 511 characters; the rest stays unread, so the
            // frame's length check refuses the message.
            if (n > xstring::kMaxLength) n = xstring::kMaxLength;
            // An empty text has no bytes to take (and a source may refuse a
            // take of nothing): it is the two length bytes alone.
            if (n != 0 && !in.take(s.data, n)) {
                // The length promises more than the body holds: the two length
                // bytes are not counted, so the frame's length check fails.
                s.data[0] = '\0';
                return 0;
            }
            s.data[n] = '\0';
            return 2 + n;
        }
        case FieldType::SESSION: {
            std::uint8_t tmp[12];
            if (!in.take(tmp, 12)) return 0;
            auto& s = *static_cast<XNetProto::session_t*>(p);
            s.user_id = static_cast<std::int64_t>(getLE(tmp, 8));
            s.session_key = static_cast<std::int32_t>(static_cast<std::uint32_t>(getLE(tmp + 8, 4)));
            return 12;
        }
        case FieldType::RECORD: return decodeBodyFrom(sub(), p, in);
        case FieldType::CUSTOM: return in.custom(custom, p);
        default: {
            const int w = scalarWidth(t);
            return in.takeHost(p, w) ? w : 0;
        }
    }
}

void resetValue(FieldType t, DescFn sub, const CustomCodec* custom, void* p) {
    switch (t) {
        case FieldType::TEXT: static_cast<xstring*>(p)->data[0] = '\0'; break;
        case FieldType::SESSION: *static_cast<XNetProto::session_t*>(p) = XNetProto::session_t{}; break;
        case FieldType::RECORD: resetBody(sub(), p); break;
        case FieldType::CUSTOM: custom->reset(p); break;
        default: storeHost(p, isSigned(t) ? ~std::uint64_t(0) : 0, scalarWidth(t)); break;
    }
}

void describeValue(FieldType t, DescFn sub, const CustomCodec* custom, const void* p, std::string& out) {
    char tmp[64];
    switch (t) {
        case FieldType::TEXT:
            out += '"';
            out += static_cast<const xstring*>(p)->str();
            out += '"';
            return;
        case FieldType::SESSION:
            // The session key is a secret: only the player id is shown.
            std::snprintf(tmp, sizeof tmp, "{user_id=%" PRId64 ", session_key=<hidden>}",
                          static_cast<const XNetProto::session_t*>(p)->user_id);
            out += tmp;
            return;
        case FieldType::RECORD:
            out += '{';
            describeBody(sub(), p, out);
            out += '}';
            return;
        case FieldType::CUSTOM: custom->describe(p, out); return;
        default: {
            const int w = scalarWidth(t);
            const std::uint64_t raw = loadHost(p, w);
            if (isSigned(t)) {
                const int shift = 64 - 8 * w;
                const std::int64_t v = static_cast<std::int64_t>(raw << shift) >> shift;
                std::snprintf(tmp, sizeof tmp, "%" PRId64, v);
            } else {
                std::snprintf(tmp, sizeof tmp, "%" PRIu64, raw);
            }
            out += tmp;
        }
    }
}

bool equalValue(FieldType t, DescFn sub, const CustomCodec* custom, const void* a, const void* b) {
    switch (t) {
        case FieldType::TEXT: return *static_cast<const xstring*>(a) == *static_cast<const xstring*>(b);
        case FieldType::SESSION: {
            const auto& x = *static_cast<const XNetProto::session_t*>(a);
            const auto& y = *static_cast<const XNetProto::session_t*>(b);
            return x.user_id == y.user_id && x.session_key == y.session_key;
        }
        case FieldType::RECORD: return equalBodies(sub(), a, b);
        case FieldType::CUSTOM: return custom->equal(a, b);
        default: {
            const int w = scalarWidth(t);
            return loadHost(a, w) == loadHost(b, w);
        }
    }
}

std::uint16_t listCount(const FieldRow& r, const void* field) {
    std::uint16_t n;
    std::memcpy(&n, field, 2);
    return n < r.capacity ? n : r.capacity;
}

const void* listItem(const FieldRow& r, const void* field, std::size_t k) {
    return at(field, r.items_offset + k * r.stride);
}
void* listItem(const FieldRow& r, void* field, std::size_t k) { return at(field, r.items_offset + k * r.stride); }

}  // namespace

void resetValueOf(FieldType t, DescFn sub, void* p) { resetValue(t, sub, nullptr, p); }

// ---- plans ----
//
// A plan is a record's rows compiled once for the hot paths: on a little-
// endian host the wire form of a scalar is its memory form, so a run of
// scalar fields that sit back to back in the struct is one memcpy each way
// (and one copy of their default bytes to clear them), and a list of scalars
// is one memcpy of its items. Texts, sessions, records, lists and hand-written
// fields keep their own steps. The rows stay the one description; the plan
// only groups them.

namespace {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool kUsePlans = true;
#else
constexpr bool kUsePlans = false;
#endif

}  // namespace

struct CodecPlan {
    struct Op {
        enum Kind : std::uint8_t { COPY, VALUE, RECORD, LIST, CUSTOM } kind;
        std::size_t offset = 0;    // in the struct
        std::size_t size = 0;      // COPY: bytes
        std::size_t firstRow = 0;  // the rows the step stands for
        std::size_t rows = 0;
        std::size_t defaults = 0;         // COPY: its default bytes in `defaults`
        const FieldRow* row = nullptr;    // the (first) row
        const RecordDesc* sub = nullptr;  // RECORD, or a LIST of records
        int itemWidth = 0;                // LIST of scalars stored back to back: their width
        bool itemsSigned = false;
        // COPY: a fixed move of 8, 16 or 32 bytes that covers the step and
        // stays inside the struct, for the encoder (0: the exact size).
        std::uint8_t move = 0;
    };
    std::vector<Op> ops;
    std::vector<std::uint8_t> defaults;
    // Only scalar runs, texts and lists of scalars stored back to back:
    // list items of such a record are encoded in one loop, without a call
    // per item.
    bool flat = false;
};

namespace {

bool isScalar(FieldType t) { return scalarWidth(t) > 0; }

CodecPlan* buildPlan(const RecordDesc& desc) {
    auto* plan = new CodecPlan;
    for (std::size_t i = 0; i < desc.count; ++i) {
        const FieldRow& r = desc.rows[i];
        CodecPlan::Op op;
        op.offset = r.offset;
        op.firstRow = i;
        op.rows = 1;
        op.row = &r;
        if (isScalar(r.type)) {
            // SESSION too: its id and key lie back to back, in wire order.
            const std::size_t w = static_cast<std::size_t>(scalarWidth(r.type));
            const std::uint8_t fill = (isSigned(r.type) || r.type == FieldType::SESSION) ? 0xFF : 0x00;
            if (!plan->ops.empty() && plan->ops.back().kind == CodecPlan::Op::COPY &&
                plan->ops.back().offset + plan->ops.back().size == r.offset) {
                plan->ops.back().size += w;
                ++plan->ops.back().rows;
            } else {
                op.kind = CodecPlan::Op::COPY;
                op.size = w;
                op.defaults = plan->defaults.size();
                plan->ops.push_back(op);
            }
            plan->defaults.insert(plan->defaults.end(), w, fill);
            continue;
        }
        switch (r.type) {
            case FieldType::RECORD:
                op.kind = CodecPlan::Op::RECORD;
                op.sub = &r.sub();
                break;
            case FieldType::LIST:
                op.kind = CodecPlan::Op::LIST;
                if (r.item_type == FieldType::RECORD) op.sub = &r.sub();
                if (isScalar(r.item_type) && r.item_type != FieldType::SESSION &&
                    r.stride == static_cast<std::size_t>(scalarWidth(r.item_type))) {
                    op.itemWidth = scalarWidth(r.item_type);
                    op.itemsSigned = isSigned(r.item_type);
                }
                break;
            case FieldType::CUSTOM: op.kind = CodecPlan::Op::CUSTOM; break;
            default: op.kind = CodecPlan::Op::VALUE; break;  // texts
        }
        plan->ops.push_back(op);
    }
    plan->flat = true;
    for (const CodecPlan::Op& op : plan->ops)
        if (op.kind != CodecPlan::Op::COPY && op.kind != CodecPlan::Op::VALUE &&
            !(op.kind == CodecPlan::Op::LIST && op.itemWidth))
            plan->flat = false;
    for (CodecPlan::Op& op : plan->ops) {
        if (op.kind != CodecPlan::Op::COPY) continue;
        for (std::size_t w : {8u, 16u, 32u}) {
            if (op.size <= w && op.offset + w <= desc.size) {
                op.move = static_cast<std::uint8_t>(w);
                break;
            }
        }
    }
    return plan;
}

const CodecPlan& planOf(const RecordDesc& desc) {
    const CodecPlan* p = desc.plan.load(std::memory_order_acquire);
    if (p) return *p;
    CodecPlan* made = buildPlan(desc);
    const CodecPlan* expected = nullptr;
    if (desc.plan.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) return *made;
    delete made;  // another thread was first
    return *expected;
}

int planSize(const CodecPlan& plan, const void* body) {
    int total = 0;
    for (const CodecPlan::Op& op : plan.ops) {
        const void* f = at(body, op.offset);
        switch (op.kind) {
            case CodecPlan::Op::COPY: total += static_cast<int>(op.size); break;
            case CodecPlan::Op::VALUE: total += valueSize(op.row->type, nullptr, nullptr, f); break;
            case CodecPlan::Op::RECORD: total += planSize(planOf(*op.sub), f); break;
            case CodecPlan::Op::CUSTOM: total += op.row->custom->size(f); break;
            case CodecPlan::Op::LIST: {
                const FieldRow& r = *op.row;
                const std::uint16_t n = listCount(r, f);
                total += 2;
                if (op.itemWidth) {
                    total += n * op.itemWidth;
                } else if (op.sub) {
                    const CodecPlan& sub = planOf(*op.sub);
                    for (std::uint16_t k = 0; k < n; ++k) total += planSize(sub, listItem(r, f, k));
                } else {
                    for (std::uint16_t k = 0; k < n; ++k)
                        total += valueSize(r.item_type, nullptr, nullptr, listItem(r, f, k));
                }
                break;
            }
        }
    }
    return total;
}

// Where the first NUL is in the first 32 bytes of a text, or 32 when there
// is none: four 8-byte loads, each tested for a zero byte at once (the lowest
// flagged byte is the first zero on a little-endian host).
std::size_t shortTextLength(const char* d) {
    for (std::size_t w = 0; w < 32; w += 8) {
        std::uint64_t x;
        std::memcpy(&x, d + w, 8);
        const std::uint64_t zero = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
        if (zero) return w + static_cast<std::size_t>(__builtin_ctzll(zero)) / 8;
    }
    return 32;
}

void encodeText(const xstring& s, ByteWriter& out) {
    const std::size_t n = shortTextLength(s.data);
    if (n == 32) {
        encodeValue(FieldType::TEXT, nullptr, nullptr, &s, out);
        return;
    }
    // A short text, the usual kind: its length and one fixed move of 32
    // bytes, of which only the text's are counted.
    std::uint8_t* p = out.tail(34);
    p[0] = static_cast<std::uint8_t>(n);
    p[1] = 0;
    std::memcpy(p + 2, s.data, 32);
    out.advance(2 + n);
}

// A scalar run.
inline void encodeCopy(const CodecPlan::Op& op, const void* f, ByteWriter& out) {
    // The bytes past the step that the fixed move takes are written over by
    // the next step or left uncounted.
    std::uint8_t* p = out.tail(op.size < 32 ? 32 : op.size);
    switch (op.move) {
        case 8: std::memcpy(p, f, 8); break;
        case 16: std::memcpy(p, f, 16); break;
        case 32: std::memcpy(p, f, 32); break;
        default: copyBytes(p, f, op.size); break;
    }
    out.advance(op.size);
}

// A list of scalars stored back to back: its count and its items, with one
// check for room and fixed moves for the short lists records carry.
inline void encodeScalarList(const CodecPlan::Op& op, const void* f, ByteWriter& out) {
    const std::uint16_t n = listCount(*op.row, f);
    const std::size_t bytes = static_cast<std::size_t>(n) * static_cast<std::size_t>(op.itemWidth);
    std::uint8_t* p = out.tail(2 + bytes);
    p[0] = static_cast<std::uint8_t>(n);
    p[1] = static_cast<std::uint8_t>(n >> 8);
    const void* items = listItem(*op.row, f, 0);
    switch (bytes) {
        case 0: break;
        case 4: std::memcpy(p + 2, items, 4); break;
        case 8: std::memcpy(p + 2, items, 8); break;
        case 16: std::memcpy(p + 2, items, 16); break;
        default: copyBytes(p + 2, items, bytes); break;
    }
    out.advance(2 + bytes);
}

void planEncode(const CodecPlan& plan, const void* body, ByteWriter& out) {
    for (const CodecPlan::Op& op : plan.ops) {
        const void* f = at(body, op.offset);
        switch (op.kind) {
            case CodecPlan::Op::COPY: encodeCopy(op, f, out); break;
            case CodecPlan::Op::VALUE: encodeText(*static_cast<const xstring*>(f), out); break;
            case CodecPlan::Op::RECORD: planEncode(planOf(*op.sub), f, out); break;
            case CodecPlan::Op::CUSTOM: encodeValue(FieldType::CUSTOM, nullptr, op.row->custom, f, out); break;
            case CodecPlan::Op::LIST: {
                const FieldRow& r = *op.row;
                if (op.itemWidth) {
                    encodeScalarList(op, f, out);
                    break;
                }
                const std::uint16_t n = listCount(r, f);
                out.putLE(n, 2);
                if (op.sub) {
                    const CodecPlan& sub = planOf(*op.sub);
                    if (sub.flat) {
                        for (std::uint16_t k = 0; k < n; ++k) {
                            const void* item = listItem(r, f, k);
                            for (const CodecPlan::Op& step : sub.ops) {
                                const void* g = at(item, step.offset);
                                if (step.kind == CodecPlan::Op::COPY)
                                    encodeCopy(step, g, out);
                                else if (step.kind == CodecPlan::Op::VALUE)
                                    encodeText(*static_cast<const xstring*>(g), out);
                                else
                                    encodeScalarList(step, g, out);
                            }
                        }
                    } else {
                        for (std::uint16_t k = 0; k < n; ++k) planEncode(sub, listItem(r, f, k), out);
                    }
                } else {
                    for (std::uint16_t k = 0; k < n; ++k)
                        encodeValue(r.item_type, nullptr, nullptr, listItem(r, f, k), out);
                }
                break;
            }
        }
    }
}

int planDecode(const RecordDesc& desc, const CodecPlan& plan, void* body, SpanReader& in) {
    int taken = 0;
    for (const CodecPlan::Op& op : plan.ops) {
        void* f = at(body, op.offset);
        switch (op.kind) {
            case CodecPlan::Op::COPY:
                if (in.takeRaw(f, op.size)) {
                    taken += static_cast<int>(op.size);
                } else {
                    // Not all there: field by field, as far as the bytes go.
                    for (std::size_t i = op.firstRow; i < op.firstRow + op.rows; ++i) {
                        const FieldRow& r = desc.rows[i];
                        taken += decodeValue(r.type, r.sub, r.custom, at(body, r.offset), in);
                    }
                }
                break;
            case CodecPlan::Op::VALUE: taken += decodeValue(op.row->type, nullptr, nullptr, f, in); break;
            case CodecPlan::Op::RECORD: taken += planDecode(*op.sub, planOf(*op.sub), f, in); break;
            case CodecPlan::Op::CUSTOM: taken += in.custom(op.row->custom, f); break;
            case CodecPlan::Op::LIST: {
                const FieldRow& r = *op.row;
                std::uint64_t v = 0;
                if (!in.takeLE(v, 2)) break;
                taken += 2;
                std::uint16_t n = static_cast<std::uint16_t>(v);
                if (n > r.capacity) n = r.capacity;
                std::uint16_t kept = 0;
                if (op.itemWidth) {
                    const std::size_t whole = in.left() / static_cast<std::size_t>(op.itemWidth);
                    kept = static_cast<std::uint16_t>(whole < n ? whole : n);
                    in.takeRaw(listItem(r, f, 0),
                               static_cast<std::size_t>(kept) * static_cast<std::size_t>(op.itemWidth));
                    taken += kept * op.itemWidth;
                } else {
                    const CodecPlan* sub = op.sub ? &planOf(*op.sub) : nullptr;
                    for (; kept < n; ++kept) {
                        void* item = listItem(r, f, kept);
                        const int got = sub ? planDecode(*op.sub, *sub, item, in)
                                            : decodeValue(r.item_type, nullptr, nullptr, item, in);
                        if (got <= 0) {
                            // The item read part way is not kept: back to its
                            // defaults, like every item past the count.
                            resetValue(r.item_type, r.sub, nullptr, item);
                            break;
                        }
                        taken += got;
                    }
                }
                // The count kept is the number of items actually read; fewer
                // than announced makes the whole body unfit.
                if (kept < n) in.markShort();
                std::memcpy(f, &kept, 2);
                break;
            }
        }
    }
    return taken;
}

// One step's fields to their defaults.
void clearOp(const CodecPlan& plan, const CodecPlan::Op& op, void* f);

void planClear(const CodecPlan& plan, void* body) {
    for (const CodecPlan::Op& op : plan.ops) clearOp(plan, op, at(body, op.offset));
}

// List items from..to (exclusive) to their defaults.
void clearItems(const CodecPlan::Op& op, void* f, std::uint16_t from, std::uint16_t to) {
    if (from >= to) return;
    const FieldRow& r = *op.row;
    if (op.itemWidth) {
        std::memset(listItem(r, f, from), op.itemsSigned ? 0xFF : 0x00,
                    static_cast<std::size_t>(to - from) * static_cast<std::size_t>(op.itemWidth));
    } else if (op.sub) {
        const CodecPlan& sub = planOf(*op.sub);
        for (std::uint16_t k = from; k < to; ++k) planClear(sub, listItem(r, f, k));
    } else {
        for (std::uint16_t k = from; k < to; ++k) resetValue(r.item_type, nullptr, nullptr, listItem(r, f, k));
    }
}

void clearOp(const CodecPlan& plan, const CodecPlan::Op& op, void* f) {
    switch (op.kind) {
        case CodecPlan::Op::COPY: copyBytes(f, plan.defaults.data() + op.defaults, op.size); break;
        case CodecPlan::Op::VALUE: resetValue(op.row->type, nullptr, nullptr, f); break;
        case CodecPlan::Op::RECORD: planClear(planOf(*op.sub), f); break;
        case CodecPlan::Op::CUSTOM: op.row->custom->reset(f); break;
        case CodecPlan::Op::LIST: {
            clearItems(op, f, 0, listCount(*op.row, f));
            const std::uint16_t zero = 0;
            std::memcpy(f, &zero, 2);
            break;
        }
    }
}

// A text read in place; false (and nothing taken) when its bytes are not all
// there, for the caller's slow path.
bool takeTextWhole(xstring& s, SpanReader& in, int& taken) {
    const std::uint8_t* p = in.peek();
    const std::size_t left = in.left();
    if (left < 2) return false;
    std::size_t n = static_cast<std::size_t>(p[0]) | static_cast<std::size_t>(p[1]) << 8;
    if (n > xstring::kMaxLength || n > left - 2) return false;
    if (n <= 32 && left - 2 >= 32) {
        // Short texts, the usual kind: one fixed move of 32 bytes (the text
        // holds 512), the bytes past the end cut off by the NUL.
        std::memcpy(s.data, p + 2, 32);
    } else {
        copyBytes(s.data, p + 2, n);
    }
    s.data[n] = '\0';
    in.skip(2 + n);
    taken += static_cast<int>(2 + n);
    return true;
}

// Decodes over a body whose list items past their counts hold their
// defaults, with the result of planClear followed by planDecode but without
// writing each field twice: every step either overwrites its fields with what
// it reads, or (when its bytes are not all there) is cleared and then read as
// far as the bytes go, the way planDecode reads a cleared body. Steps touch
// separate fields, so doing this step by step is the same as clearing all
// first.
int planDecodeOver(const RecordDesc& desc, const CodecPlan& plan, void* body, SpanReader& in) {
    int taken = 0;
    for (const CodecPlan::Op& op : plan.ops) {
        void* f = at(body, op.offset);
        switch (op.kind) {
            case CodecPlan::Op::COPY:
                if (in.takeRaw(f, op.size)) {
                    taken += static_cast<int>(op.size);
                } else {
                    clearOp(plan, op, f);
                    for (std::size_t i = op.firstRow; i < op.firstRow + op.rows; ++i) {
                        const FieldRow& r = desc.rows[i];
                        taken += decodeValue(r.type, r.sub, r.custom, at(body, r.offset), in);
                    }
                }
                break;
            case CodecPlan::Op::VALUE: {
                xstring& s = *static_cast<xstring*>(f);
                if (!takeTextWhole(s, in, taken)) {
                    s.data[0] = '\0';
                    taken += decodeValue(FieldType::TEXT, nullptr, nullptr, f, in);
                }
                break;
            }
            case CodecPlan::Op::RECORD: taken += planDecodeOver(*op.sub, planOf(*op.sub), f, in); break;
            case CodecPlan::Op::CUSTOM:
                op.row->custom->reset(f);
                taken += in.custom(op.row->custom, f);
                break;
            case CodecPlan::Op::LIST: {
                const FieldRow& r = *op.row;
                const std::uint16_t before = listCount(r, f);
                std::uint64_t v = 0;
                if (!in.takeLE(v, 2)) {
                    clearOp(plan, op, f);
                    break;
                }
                taken += 2;
                std::uint16_t n = static_cast<std::uint16_t>(v);
                if (n > r.capacity) n = r.capacity;
                std::uint16_t kept = 0;
                bool cut = false;
                if (op.itemWidth) {
                    const std::size_t whole = in.left() / static_cast<std::size_t>(op.itemWidth);
                    kept = static_cast<std::uint16_t>(whole < n ? whole : n);
                    in.takeRaw(listItem(r, f, 0),
                               static_cast<std::size_t>(kept) * static_cast<std::size_t>(op.itemWidth));
                    taken += kept * op.itemWidth;
                } else {
                    const CodecPlan* sub = op.sub ? &planOf(*op.sub) : nullptr;
                    for (; kept < n; ++kept) {
                        void* item = listItem(r, f, kept);
                        int got;
                        if (sub) {
                            got = planDecodeOver(*op.sub, *sub, item, in);
                        } else {
                            if (kept < before) resetValue(r.item_type, nullptr, nullptr, item);
                            got = decodeValue(r.item_type, nullptr, nullptr, item, in);
                        }
                        if (got <= 0) {
                            resetValue(r.item_type, r.sub, nullptr, item);
                            cut = true;
                            break;
                        }
                        taken += got;
                    }
                }
                // Items that held values before and were not read again.
                clearItems(op, f, static_cast<std::uint16_t>(cut ? kept + 1 : kept), before);
                if (kept < n) in.markShort();
                std::memcpy(f, &kept, 2);
                break;
            }
        }
    }
    return taken;
}

}  // namespace

int bodySize(const RecordDesc& desc, const void* body) {
    if (kUsePlans) return planSize(planOf(desc), body);
    int total = 0;
    for (std::size_t i = 0; i < desc.count; ++i) {
        const FieldRow& r = desc.rows[i];
        const void* f = at(body, r.offset);
        if (r.type == FieldType::LIST) {
            total += 2;
            const std::uint16_t n = listCount(r, f);
            for (std::uint16_t k = 0; k < n; ++k) total += valueSize(r.item_type, r.sub, nullptr, listItem(r, f, k));
        } else {
            total += valueSize(r.type, r.sub, r.custom, f);
        }
    }
    return total;
}

int maxBodySize(const RecordDesc& desc) {
    int total = 0;
    for (std::size_t i = 0; i < desc.count; ++i) {
        const FieldRow& r = desc.rows[i];
        if (r.type == FieldType::LIST)
            total += 2 + r.capacity * valueMaxSize(r.item_type, r.sub, nullptr);
        else
            total += valueMaxSize(r.type, r.sub, r.custom);
    }
    return total;
}

bool isFixedSize(const RecordDesc& desc) {
    for (std::size_t i = 0; i < desc.count; ++i) {
        const FieldRow& r = desc.rows[i];
        if (r.type == FieldType::LIST || r.type == FieldType::TEXT || r.type == FieldType::CUSTOM) return false;
        if (r.type == FieldType::RECORD && !isFixedSize(r.sub())) return false;
    }
    return true;
}

std::uint32_t encodeBody(const RecordDesc& desc, const void* body, ByteWriter& out) {
    const std::size_t before = out.size();
    if (kUsePlans) {
        planEncode(planOf(desc), body, out);
        return static_cast<std::uint32_t>(out.size() - before);
    }
    for (std::size_t i = 0; i < desc.count; ++i) {
        const FieldRow& r = desc.rows[i];
        const void* f = at(body, r.offset);
        if (r.type == FieldType::LIST) {
            // The count written is the count of items that follow.
            const std::uint16_t n = listCount(r, f);
            out.putLE(n, 2);
            for (std::uint16_t k = 0; k < n; ++k) encodeValue(r.item_type, r.sub, nullptr, listItem(r, f, k), out);
        } else {
            encodeValue(r.type, r.sub, r.custom, f, out);
        }
    }
    return static_cast<std::uint32_t>(out.size() - before);
}

std::uint32_t encodeBody(const RecordDesc& desc, const void* body, ByteSink& out) {
    // The body is encoded into a kept writer and handed over in one piece.
    // Hand-written codecs encode sub-bodies through here while an outer body
    // is being encoded, so each depth has its own writer.
    thread_local std::deque<ByteWriter> writers;
    thread_local std::size_t depth = 0;
    if (writers.size() <= depth) writers.emplace_back();
    ByteWriter& w = writers[depth];
    w.clear();
    struct Depth {
        std::size_t& d;
        explicit Depth(std::size_t& x) : d(x) { ++d; }
        ~Depth() { --d; }
    } guard(depth);
    encodeBody(desc, body, w);
    if (w.size() == 0) return 0;
    return out.put(w.data(), static_cast<std::uint32_t>(w.size()));
}

namespace {

template <class In>
int decodeBodyFrom(const RecordDesc& desc, void* body, In& in) {
    int taken = 0;
    for (std::size_t i = 0; i < desc.count; ++i) {
        const FieldRow& r = desc.rows[i];
        void* f = at(body, r.offset);
        if (r.type == FieldType::LIST) {
            std::uint64_t v = 0;
            if (!in.takeLE(v, 2)) continue;
            taken += 2;
            std::uint16_t n = static_cast<std::uint16_t>(v);
            if (n > r.capacity) n = r.capacity;
            std::uint16_t kept = 0;
            for (; kept < n; ++kept) {
                void* item = listItem(r, f, kept);
                const int got = decodeValue(r.item_type, r.sub, nullptr, item, in);
                if (got <= 0) {
                    // The item read part way is not kept: back to its
                    // defaults, like every item past the count.
                    resetValue(r.item_type, r.sub, nullptr, item);
                    break;
                }
                taken += got;
            }
            // The count kept is the number of items actually read; fewer
            // than announced makes the whole body unfit.
            if (kept < n) in.markShort();
            std::memcpy(f, &kept, 2);
        } else {
            taken += decodeValue(r.type, r.sub, r.custom, f, in);
        }
    }
    return taken;
}

}  // namespace

int decodeBody(const RecordDesc& desc, void* body, ByteSource& in) {
    // Hand-written codecs decode their records through here from a body in
    // memory: read in place.
    if (SpanSource* span = in.span()) return decodeBody(desc, body, *span);
    SourceReader reader(in);
    return decodeBodyFrom(desc, body, reader);
}

namespace {

// A body read in place; `over` clears it in the same pass (redecodeBody).
int decodeSpan(const RecordDesc& desc, void* body, SpanReader& reader, bool over) {
    if (!kUsePlans) {
        if (over) clearBody(desc, body);
        return decodeBodyFrom(desc, body, reader);
    }
    const CodecPlan& plan = planOf(desc);
    return over ? planDecodeOver(desc, plan, body, reader) : planDecode(desc, plan, body, reader);
}

int decodeSpanSource(const RecordDesc& desc, void* body, SpanSource& in, bool over) {
    SpanReader reader(in.rest(), in.left());
    const int taken = decodeSpan(desc, body, reader, over);
    in.advance(reader.consumed());
    if (reader.isShort()) in.markShort();
    return taken;
}

int decodeRing(const RecordDesc& desc, void* body, zun_recv_buffer& ring, bool& cutShort, bool over) {
    cutShort = false;
    // The bytes this body may take, copied out of the ring once and read in
    // place; only what the decoder took is consumed.
    const std::uint32_t n = std::min(ring.length(), ring.read_allowance());
    if (n == 0) {
        if (over) clearBody(desc, body);
        RingSource src(ring);
        const int taken = decodeBody(desc, body, src);
        cutShort = src.isShort();
        return taken;
    }
    thread_local std::vector<std::uint8_t> copy;
    if (copy.size() < n) copy.resize(n);
    ring.peek(copy.data(), n);
    SpanReader reader(copy.data(), n);
    const int taken = decodeSpan(desc, body, reader, over);
    if (reader.consumed()) ring.skip(static_cast<std::uint32_t>(reader.consumed()));
    cutShort = reader.isShort();
    return taken;
}

}  // namespace

int decodeBody(const RecordDesc& desc, void* body, SpanSource& in) { return decodeSpanSource(desc, body, in, false); }

int redecodeBody(const RecordDesc& desc, void* body, SpanSource& in) { return decodeSpanSource(desc, body, in, true); }

int decodeBody(const RecordDesc& desc, void* body, zun_recv_buffer& ring, bool& cutShort) {
    return decodeRing(desc, body, ring, cutShort, false);
}

int redecodeBody(const RecordDesc& desc, void* body, zun_recv_buffer& ring, bool& cutShort) {
    return decodeRing(desc, body, ring, cutShort, true);
}

void resetBody(const RecordDesc& desc, void* body) {
    for (std::size_t i = 0; i < desc.count; ++i) {
        const FieldRow& r = desc.rows[i];
        void* f = at(body, r.offset);
        if (r.type == FieldType::LIST) {
            const std::uint16_t zero = 0;
            std::memcpy(f, &zero, 2);
            void* items = at(f, r.items_offset);
            for (std::uint16_t k = 0; k < r.capacity; ++k)
                resetValue(r.item_type, r.sub, nullptr, at(items, k * r.stride));
        } else {
            resetValue(r.type, r.sub, r.custom, f);
        }
    }
}

void clearBody(const RecordDesc& desc, void* body) {
    if (kUsePlans) {
        planClear(planOf(desc), body);
        return;
    }
    for (std::size_t i = 0; i < desc.count; ++i) {
        const FieldRow& r = desc.rows[i];
        void* f = at(body, r.offset);
        if (r.type == FieldType::LIST) {
            const std::uint16_t n = listCount(r, f);
            for (std::uint16_t k = 0; k < n; ++k) {
                void* item = listItem(r, f, k);
                if (r.item_type == FieldType::RECORD)
                    clearBody(r.sub(), item);
                else
                    resetValue(r.item_type, r.sub, nullptr, item);
            }
            const std::uint16_t zero = 0;
            std::memcpy(f, &zero, 2);
        } else if (r.type == FieldType::RECORD) {
            clearBody(r.sub(), f);
        } else {
            resetValue(r.type, r.sub, r.custom, f);
        }
    }
}

void describeBody(const RecordDesc& desc, const void* body, std::string& out) {
    for (std::size_t i = 0; i < desc.count; ++i) {
        const FieldRow& r = desc.rows[i];
        const void* f = at(body, r.offset);
        if (i) out += ", ";
        out += r.name;
        out += '=';
        if (r.secret) {
            out += "***";
        } else if (r.type == FieldType::LIST) {
            const std::uint16_t n = listCount(r, f);
            out += '[';
            for (std::uint16_t k = 0; k < n; ++k) {
                if (k) out += ", ";
                describeValue(r.item_type, r.sub, nullptr, listItem(r, f, k), out);
            }
            out += ']';
        } else {
            describeValue(r.type, r.sub, r.custom, f, out);
        }
    }
}

bool equalBodies(const RecordDesc& desc, const void* a, const void* b) {
    for (std::size_t i = 0; i < desc.count; ++i) {
        const FieldRow& r = desc.rows[i];
        const void* fa = at(a, r.offset);
        const void* fb = at(b, r.offset);
        if (r.type == FieldType::LIST) {
            const std::uint16_t n = listCount(r, fa);
            if (n != listCount(r, fb)) return false;
            for (std::uint16_t k = 0; k < n; ++k) {
                if (!equalValue(r.item_type, r.sub, nullptr, listItem(r, fa, k), listItem(r, fb, k))) return false;
            }
        } else if (!equalValue(r.type, r.sub, r.custom, fa, fb)) {
            return false;
        }
    }
    return true;
}

const char* fieldTypeName(FieldType t) {
    switch (t) {
        case FieldType::I8: return "i8";
        case FieldType::U8: return "u8";
        case FieldType::I16: return "i16";
        case FieldType::U16: return "u16";
        case FieldType::I32: return "i32";
        case FieldType::U32: return "u32";
        case FieldType::I64: return "i64";
        case FieldType::TEXT: return "text";
        case FieldType::SESSION: return "session";
        case FieldType::RECORD: return "record";
        case FieldType::LIST: return "list";
        case FieldType::CUSTOM: return "custom";
    }
    return "?";
}

}  // namespace net
