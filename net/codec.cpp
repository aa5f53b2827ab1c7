#include "net/codec.h"

#include <cinttypes>
#include <cstdio>

namespace {

// Bytes of the UTF-8 character starting at s, or 0 when s does not start a
// well-formed one (a stray continuation byte, a bad lead, a cut sequence).
std::size_t utf8CharLength(const unsigned char* s) {
    std::size_t n;
    if (s[0] < 0x80) return 1;
    if ((s[0] & 0xE0) == 0xC0) n = 2;
    else if ((s[0] & 0xF0) == 0xE0) n = 3;
    else if ((s[0] & 0xF8) == 0xF0) n = 4;
    else return 0;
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

// Little-endian load/store of a scalar held in host order at p.
void putLE(std::uint8_t* out, std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint64_t getLE(const std::uint8_t* in, int width) {
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) v |= std::uint64_t(in[i]) << (8 * i);
    return v;
}
std::uint64_t loadHost(const void* p, int width) {
    switch (width) {
    case 1: return *static_cast<const std::uint8_t*>(p);
    case 2: { std::uint16_t v; std::memcpy(&v, p, 2); return v; }
    case 4: { std::uint32_t v; std::memcpy(&v, p, 4); return v; }
    default: { std::uint64_t v; std::memcpy(&v, p, 8); return v; }
    }
}
void storeHost(void* p, std::uint64_t v, int width) {
    switch (width) {
    case 1: { std::uint8_t x = static_cast<std::uint8_t>(v); std::memcpy(p, &x, 1); break; }
    case 2: { std::uint16_t x = static_cast<std::uint16_t>(v); std::memcpy(p, &x, 2); break; }
    case 4: { std::uint32_t x = static_cast<std::uint32_t>(v); std::memcpy(p, &x, 4); break; }
    default: std::memcpy(p, &v, 8); break;
    }
}
bool isSigned(FieldType t) { return t == FieldType::I8 || t == FieldType::I16 || t == FieldType::I32 || t == FieldType::I64; }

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

std::uint32_t encodeValue(FieldType t, DescFn sub, const CustomCodec* custom, const void* p, ByteSink& out) {
    std::uint8_t tmp[12];
    switch (t) {
    case FieldType::TEXT: {
        const xstring& s = *static_cast<const xstring*>(p);
        const std::uint16_t n = s.length();
        putLE(tmp, n, 2);
        std::uint32_t w = out.put(tmp, 2);
        return w + out.put(s.data, n);
    }
    case FieldType::SESSION: {
        const auto& s = *static_cast<const XNetProto::session_t*>(p);
        putLE(tmp, static_cast<std::uint64_t>(s.user_id), 8);
        putLE(tmp + 8, static_cast<std::uint32_t>(s.session_key), 4);
        return out.put(tmp, 12);
    }
    case FieldType::RECORD: return encodeBody(sub(), p, out);
    case FieldType::CUSTOM: return custom->encode(p, out);
    default: {
        const int w = scalarWidth(t);
        putLE(tmp, loadHost(p, w), w);
        return out.put(tmp, static_cast<std::uint32_t>(w));
    }
    }
}

int decodeValue(FieldType t, DescFn sub, const CustomCodec* custom, void* p, ByteSource& in) {
    std::uint8_t tmp[12];
    switch (t) {
    case FieldType::TEXT: {
        xstring& s = *static_cast<xstring*>(p);
        if (!in.take(tmp, 2)) return 0;
        std::uint16_t n = static_cast<std::uint16_t>(getLE(tmp, 2));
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
        if (!in.take(tmp, 12)) return 0;
        auto& s = *static_cast<XNetProto::session_t*>(p);
        s.user_id = static_cast<std::int64_t>(getLE(tmp, 8));
        s.session_key = static_cast<std::int32_t>(static_cast<std::uint32_t>(getLE(tmp + 8, 4)));
        return 12;
    }
    case FieldType::RECORD: return decodeBody(sub(), p, in);
    case FieldType::CUSTOM: return custom->decode(p, in);
    default: {
        const int w = scalarWidth(t);
        if (!in.take(tmp, static_cast<std::uint32_t>(w))) return 0;
        storeHost(p, getLE(tmp, w), w);
        return w;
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
void* listItem(const FieldRow& r, void* field, std::size_t k) {
    return at(field, r.items_offset + k * r.stride);
}

}  // namespace

void resetValueOf(FieldType t, DescFn sub, void* p) { resetValue(t, sub, nullptr, p); }

int bodySize(const RecordDesc& desc, const void* body) {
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

std::uint32_t encodeBody(const RecordDesc& desc, const void* body, ByteSink& out) {
    std::uint32_t written = 0;
    for (std::size_t i = 0; i < desc.count; ++i) {
        const FieldRow& r = desc.rows[i];
        const void* f = at(body, r.offset);
        if (r.type == FieldType::LIST) {
            // The count written is the count of items that follow.
            const std::uint16_t n = listCount(r, f);
            std::uint8_t tmp[2];
            putLE(tmp, n, 2);
            written += out.put(tmp, 2);
            for (std::uint16_t k = 0; k < n; ++k) written += encodeValue(r.item_type, r.sub, nullptr, listItem(r, f, k), out);
        } else {
            written += encodeValue(r.type, r.sub, r.custom, f, out);
        }
    }
    return written;
}

int decodeBody(const RecordDesc& desc, void* body, ByteSource& in) {
    int taken = 0;
    for (std::size_t i = 0; i < desc.count; ++i) {
        const FieldRow& r = desc.rows[i];
        void* f = at(body, r.offset);
        if (r.type == FieldType::LIST) {
            std::uint8_t tmp[2];
            if (!in.take(tmp, 2)) continue;
            taken += 2;
            std::uint16_t n = static_cast<std::uint16_t>(getLE(tmp, 2));
            if (n > r.capacity) n = r.capacity;
            std::uint16_t kept = 0;
            for (; kept < n; ++kept) {
                void* item = listItem(r, f, kept);
                const int got = decodeValue(r.item_type, r.sub, nullptr, item, in);
                if (got <= 0) break;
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
