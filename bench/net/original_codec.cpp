/*
 * Turns a record body into wire bytes and back, and resets it, by walking a table of field rows
 * that hold offsets and types. The three body functions take the rows in table order, so that
 * order is also the wire order, and both directions need the same table. They handle lists
 * themselves and pass single values to encodeValue, decodeValue or resetValue, which call back
 * into the body functions for nested records. Decoding does not reset first: a scalar that cannot
 * be read keeps its earlier value.
 */
#include "original_codec.h"

namespace original_codec {

using net::ByteSink;
using net::ByteSource;
using net::CustomCodec;
using net::DescFn;
using net::FieldRow;
using net::FieldType;
using net::RecordDesc;

namespace {

// SESSION is 12 because its wire form is 8 bytes of user_id and 4 of session_key. The 0 covers
// types whose length the type alone does not fix, such as texts and lists.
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

// Shifting gives the same bytes on any host: 0x0102 at width 2 becomes 02 01. The width must not
// exceed 8, as a shift by 64 or more is undefined.
void putLE(std::uint8_t* out, std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Nothing is sign-extended: FF FF gives 65535. storeHost then narrows the value to the field's
// width, where the same bits read as -1 in an I16.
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
// Narrowing before the copy selects the low bytes by value; copying straight from v would take the
// high ones on a big-endian host.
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

std::uint32_t encodeValue(FieldType t, DescFn sub, const CustomCodec* custom, const void* p, ByteSink& out) {
    std::uint8_t tmp[12];
    switch (t) {
        case FieldType::TEXT: {
            const xstring& s = *static_cast<const xstring*>(p);
            // The text follows its length without a terminator: "abc" becomes 03 00 61 62 63 and
            // counts as 5 bytes.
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
        case FieldType::RECORD: return original_codec::encodeBody(sub(), p, out);
        case FieldType::CUSTOM: return custom->encode(p, out);
        default: {
            const int w = scalarWidth(t);
            putLE(tmp, loadHost(p, w), w);
            return out.put(tmp, static_cast<std::uint32_t>(w));
        }
    }
}

// Returns the bytes taken, or 0 when a built-in type runs out of input; the list loop in
// decodeBody stops on that 0. Fixed-width values go through tmp, so a failed read leaves the
// target untouched.
int decodeValue(FieldType t, DescFn sub, const CustomCodec* custom, void* p, ByteSource& in) {
    std::uint8_t tmp[12];
    switch (t) {
        case FieldType::TEXT: {
            xstring& s = *static_cast<xstring*>(p);
            if (!in.take(tmp, 2)) return 0;
            std::uint16_t n = static_cast<std::uint16_t>(getLE(tmp, 2));
            // The clamp keeps the terminator at or before data[kMaxLength]. An empty text skips
            // the second take and still returns 2, which tells it apart from a failure.
            if (n > xstring::kMaxLength) n = xstring::kMaxLength;
            if (n != 0 && !in.take(s.data, n)) {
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
        // The qualified name keeps argument-dependent lookup from also finding net::decodeBody
        // through the net types of the arguments.
        case FieldType::RECORD: return original_codec::decodeBody(sub(), p, in);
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
        case FieldType::RECORD: original_codec::resetBody(sub(), p); break;
        case FieldType::CUSTOM: custom->reset(p); break;
        // Signed fields reset to -1 and unsigned ones to 0: all 64 bits set, narrowed to an I16,
        // leaves FFFF.
        default: storeHost(p, isSigned(t) ? ~std::uint64_t(0) : 0, scalarWidth(t)); break;
    }
}

// A list field starts with its 16-bit count. Limiting it to the capacity keeps encoding inside the
// item array: a count of 70 with room for 50 gives 50.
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

std::uint32_t encodeBody(const RecordDesc& desc, const void* body, ByteSink& out) {
    std::uint32_t written = 0;
    for (std::size_t i = 0; i < desc.count; ++i) {
        const FieldRow& r = desc.rows[i];
        const void* f = at(body, r.offset);
        if (r.type == FieldType::LIST) {
            const std::uint16_t n = listCount(r, f);
            std::uint8_t tmp[2];
            // The limited count is what gets written, so the prefix matches the items that follow.
            // Items are passed a null codec, so an item type must not be CUSTOM.
            putLE(tmp, n, 2);
            written += out.put(tmp, 2);
            for (std::uint16_t k = 0; k < n; ++k)
                written += encodeValue(r.item_type, r.sub, nullptr, listItem(r, f, k), out);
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
            // Counts the items really decoded and is stored after the loop: a prefix of 5 with
            // input for three scalars leaves a count of 3. A record item stays if any of its
            // fields was read.
            std::uint16_t kept = 0;
            for (; kept < n; ++kept) {
                void* item = listItem(r, f, kept);
                const int got = decodeValue(r.item_type, r.sub, nullptr, item, in);
                if (got <= 0) break;
                taken += got;
            }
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
            // Slots beyond the old count are reset too, so a later decode that fills an item
            // partly leaves defaults in the rest. Nested lists multiply the work: 10 records with
            // room for 16 items make 160 item resets.
            for (std::uint16_t k = 0; k < r.capacity; ++k)
                resetValue(r.item_type, r.sub, nullptr, at(items, k * r.stride));
        } else {
            resetValue(r.type, r.sub, r.custom, f);
        }
    }
}

}  // namespace original_codec
