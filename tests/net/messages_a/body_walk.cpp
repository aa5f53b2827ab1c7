/*
 * Fills and compares bodies by byte offset, taking the layout from the row table alone. fillBody
 * and equalDeep handle rows and lists and pass single values to fillValue and equalValue, which
 * return to them for a nested record through its `sub` descriptor. One seed runs by reference
 * through the whole fill, so the same starting seed and `full` flag give the same values.
 */
#include "tests/net/messages_a/body_walk.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "tests/net/test_util.h"

namespace msgsa {
namespace {

std::uint8_t* at(void* p, std::size_t off) { return static_cast<std::uint8_t*>(p) + off; }
const std::uint8_t* at(const void* p, std::size_t off) { return static_cast<const std::uint8_t*>(p) + off; }

// Rotates through minimum, maximum, 1 and a scrambled number cut to T. Seed 7 picks index 3, the
// 32-bit product 1401181143, which a U8 stores as 215.
template <class T>
void putEdge(void* p, unsigned seed) {
    const T choices[] = {std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), T(1), T(seed * 2654435761u)};
    const T v = choices[seed % 4];
    std::memcpy(p, &v, sizeof v);
}

// Two-, three- and four-byte characters between ASCII letters.
const char* const kPieces[] = {"a", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "Z"};

// The seed steps before the type is looked at, so records and unhandled types use up a step too.
void fillValue(net::FieldType t, net::DescFn sub, void* p, unsigned& seed, bool full) {
    ++seed;
    switch (t) {
    case net::FieldType::I8: putEdge<std::int8_t>(p, seed); break;
    case net::FieldType::U8: putEdge<std::uint8_t>(p, seed); break;
    case net::FieldType::I16: putEdge<std::int16_t>(p, seed); break;
    case net::FieldType::U16: putEdge<std::uint16_t>(p, seed); break;
    case net::FieldType::I32: putEdge<std::int32_t>(p, seed); break;
    case net::FieldType::U32: putEdge<std::uint32_t>(p, seed); break;
    case net::FieldType::I64: putEdge<std::int64_t>(p, seed); break;
    case net::FieldType::TEXT: {
        std::string text;
        const std::size_t want = full ? 600 : 1 + seed % 7;
        // Adds whole characters until the target is reached, so the text may overshoot it. Seed 5
        // wants 6 bytes and gets 1 + 2 + 3 from the first three pieces.
        for (std::size_t i = 0; text.size() < want; ++i) text += kPieces[(seed + i) % 5];
        static_cast<xstring*>(p)->copy_from(text.c_str());
        break;
    }
    case net::FieldType::SESSION: {
        auto& s = *static_cast<XNetProto::session_t*>(p);
        s.user_id = static_cast<std::int64_t>(0x0123456789ABCDEFull + seed);
        s.session_key = static_cast<std::int32_t>(0x7EDCBA98u - seed);
        break;
    }
    case net::FieldType::RECORD: fillBody(sub(), p, seed, full); break;
    default: break;
    }
}

// Only a nested record writes to `where`; for other types the caller names the field.
bool equalValue(net::FieldType t, net::DescFn sub, const void* a, const void* b, std::string& where) {
    switch (t) {
    case net::FieldType::TEXT: return *static_cast<const xstring*>(a) == *static_cast<const xstring*>(b);
    case net::FieldType::RECORD: return equalDeep(sub(), a, b, where);
    case net::FieldType::SESSION: {
        const auto& x = *static_cast<const XNetProto::session_t*>(a);
        const auto& y = *static_cast<const XNetProto::session_t*>(b);
        // Comparing members keeps any padding bytes out of the result.
        return x.user_id == y.user_id && x.session_key == y.session_key;
    }
    case net::FieldType::I8:
    case net::FieldType::U8: return std::memcmp(a, b, 1) == 0;
    case net::FieldType::I16:
    case net::FieldType::U16: return std::memcmp(a, b, 2) == 0;
    case net::FieldType::I32:
    case net::FieldType::U32: return std::memcmp(a, b, 4) == 0;
    case net::FieldType::I64: return std::memcmp(a, b, 8) == 0;
    default: return false;  // no hand-written fields in these groups
    }
}

}  // namespace

void fillBody(const net::RecordDesc& desc, void* body, unsigned& seed, bool full) {
    for (std::size_t i = 0; i < desc.count; ++i) {
        const net::FieldRow& r = desc.rows[i];
        void* f = at(body, r.offset);
        if (r.type == net::FieldType::LIST) {
            const std::uint16_t n = full ? r.capacity : 1;
            // The count fills the first two bytes of the list field; items_offset is measured from
            // the same start. Slots from n on keep what they held.
            std::memcpy(f, &n, 2);
            for (std::uint16_t k = 0; k < n; ++k) fillValue(r.item_type, r.sub, at(f, r.items_offset + k * r.stride), seed, full);
        } else {
            fillValue(r.type, r.sub, f, seed, full);
        }
    }
}

// `where` must come in empty, or its old text ends up joined to the reported path. Equal bodies
// leave it unchanged.
bool equalDeep(const net::RecordDesc& desc, const void* a, const void* b, std::string& where) {
    for (std::size_t i = 0; i < desc.count; ++i) {
        const net::FieldRow& r = desc.rows[i];
        const void* fa = at(a, r.offset);
        const void* fb = at(b, r.offset);
        if (r.type == net::FieldType::LIST) {
            // Checked before the items, so lists of different length are reported as a count
            // difference.
            if (std::memcmp(fa, fb, 2) != 0) {
                where = std::string(desc.name) + "." + r.name + ".count";
                return false;
            }
            for (std::uint16_t k = 0; k < r.capacity; ++k) {
                // On a mismatch inside a record, `where` already holds the inner path, and this
                // level goes in front, as in "Outer.list[2] > Inner.id".
                if (!equalValue(r.item_type, r.sub, at(fa, r.items_offset + k * r.stride),
                                at(fb, r.items_offset + k * r.stride), where)) {
                    where = std::string(desc.name) + "." + r.name + "[" + std::to_string(k) + "]" +
                            (where.empty() ? "" : " > " + where);
                    return false;
                }
            }
        } else if (!equalValue(r.type, r.sub, fa, fb, where)) {
            where = std::string(desc.name) + "." + r.name + (where.empty() ? "" : " > " + where);
            return false;
        }
    }
    return true;
}

std::string toHex(const std::string& bytes) { return nettest::toHex(bytes); }

std::string fromHex(const char* text) { return nettest::hex(text); }

}  // namespace msgsa
