/*
 * Fills, encodes, decodes and compares message bodies through their row tables, so the generic
 * helpers need no knowledge of a particular message. Filling and comparing both recurse: the
 * body-level function walks the rows and hands values to a value-level one, which calls back for a
 * nested record. One seed runs by reference through a whole fill, so the order of the rows decides
 * which value a field gets. The state-change tree is built by hand instead, from base numbers
 * passed down its levels. Bodies travel as untyped pointers, so the caller must pair each with its
 * own descriptor.
 */
#include "tests/net/support/bodies.h"

#include <cstring>
#include <limits>

#include "net/packet.h"

namespace nettest {

// Digits pair up across anything that is not a hex digit, so "0 6" gives the single byte 06. A
// last digit without a partner is dropped.
std::string hex(const char* text) {
    std::string out;
    int nibble = -1;
    for (const char* p = text; *p; ++p) {
        int v;
        if (*p >= '0' && *p <= '9')
            v = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            v = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            v = *p - 'A' + 10;
        else
            continue;
        // -1 marks that no high half is waiting; 0 could not, as it is a valid digit. For "E4" the
        // E waits as 14, then 14 << 4 | 4 gives 0xE4.
        if (nibble < 0)
            nibble = v;
        else {
            out.push_back(static_cast<char>(nibble << 4 | v));
            nibble = -1;
        }
    }
    return out;
}

std::string toHex(const std::string& bytes) {
    static const char d[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned matters here: a plain char may be negative from 0x80 up, and c >> 4 would then
    // index before the digit table.
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

std::string bodyOf(const PacketInterface& m) {
    std::string out;
    net::StringSink sink(out);
    m.encode_body(sink);
    return out;
}

std::string encoded(const net::RecordDesc& desc, const void* body) {
    std::string out;
    net::StringSink sink(out);
    net::encodeBody(desc, body, sink);
    return out;
}

int decodeInto(const net::RecordDesc& desc, void* body, const std::string& bytes) {
    net::SpanSource src(bytes.data(), bytes.size());
    return net::decodeBody(desc, body, src);
}

namespace {

std::uint8_t* at(void* p, std::size_t off) { return static_cast<std::uint8_t*>(p) + off; }
const std::uint8_t* at(const void* p, std::size_t off) { return static_cast<const std::uint8_t*>(p) + off; }

void fillNonDefault(net::FieldType t, void* p, unsigned& seed, bool full) {
    seed = seed * 1103515245u + 12345u;
    // Never a value that is a default: no 0 and no all-ones pattern.
    std::uint64_t v = (std::uint64_t(seed | 1u) << 32) | ((seed ^ 0x5a5a5a5au) | 0x10u);
    // Clearing the top bit of each byte rules out 0xFF and negative numbers, and the 0x10 set
    // above survives the mask. On a little-endian machine, where the copies below take the low
    // bytes, a one-byte field lies between 0x10 and 0x7F.
    v &= 0x7f7f7f7f7f7f7f7fULL;
    switch (t) {
        case net::FieldType::I8:
        case net::FieldType::U8: std::memcpy(p, &v, 1); break;
        case net::FieldType::I16:
        case net::FieldType::U16: std::memcpy(p, &v, 2); break;
        case net::FieldType::I32:
        case net::FieldType::U32: std::memcpy(p, &v, 4); break;
        case net::FieldType::I64: std::memcpy(p, &v, 8); break;
        case net::FieldType::TEXT: {
            const std::size_t n = full ? 511 : 1 + seed % 20;
            std::string s(n, 'a');
            for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (seed + i) % 26);
            static_cast<xstring*>(p)->copy_from(s.c_str());
            break;
        }
        case net::FieldType::SESSION: {
            auto& s = *static_cast<XNetProto::session_t*>(p);
            s.user_id = static_cast<std::int64_t>(v);
            // Bit 32 of v is set by seed | 1 and survives the mask; the shift makes it bit 24 of
            // the key, so the key is never 0.
            s.session_key = static_cast<std::int32_t>(v >> 8);
            break;
        }
        default: break;
    }
}

template <class T>
void putEdge(void* p, unsigned seed) {
    // The remainder of the seed picks the value: 4 gives the minimum, 5 the maximum, 6 gives 1 and
    // 7 a scattered value cut to the type's width. fillEdge adds one per field, so four integer
    // fields in a row see all four choices.
    const T choices[] = {std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), T(1), T(seed * 2654435761u)};
    const T v = choices[seed % 4];
    std::memcpy(p, &v, sizeof v);
}

// Two-, three- and four-byte characters between ASCII letters.
const char* const kPieces[] = {"a", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "Z"};

void fillEdge(net::FieldType t, void* p, unsigned& seed, bool full) {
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
            // Whole characters are added until the size is reached, so a text can end up to three
            // bytes past it: seed 8 wants 2 bytes and gets one four-byte character. The first
            // piece shifts with the seed, which moves the character that falls on a cut.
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
        default: break;
    }
}

void fillValue(net::FieldType t, net::DescFn sub, void* p, unsigned& seed, bool full, FillValues values) {
    if (t == net::FieldType::RECORD) {
        // The record itself counts as one step of the seed.
        if (values == FillValues::EDGES)
            ++seed;
        else
            seed = seed * 1103515245u + 12345u;
        fillBody(sub(), p, seed, full, values);
    } else if (values == FillValues::EDGES) {
        fillEdge(t, p, seed, full);
    } else {
        fillNonDefault(t, p, seed, full);
    }
}

// 0 stands for a type without a fixed width. memcmp over no bytes reports equality, so equalDeep
// has to handle list and custom rows before it gets to equalValue.
int widthOf(net::FieldType t) {
    switch (t) {
        case net::FieldType::I8:
        case net::FieldType::U8: return 1;
        case net::FieldType::I16:
        case net::FieldType::U16: return 2;
        case net::FieldType::I32:
        case net::FieldType::U32: return 4;
        case net::FieldType::I64: return 8;
        default: return 0;
    }
}

bool equalValue(net::FieldType t, net::DescFn sub, const void* a, const void* b, std::string& where) {
    switch (t) {
        case net::FieldType::TEXT: return *static_cast<const xstring*>(a) == *static_cast<const xstring*>(b);
        case net::FieldType::SESSION: {
            const auto& x = *static_cast<const XNetProto::session_t*>(a);
            const auto& y = *static_cast<const XNetProto::session_t*>(b);
            // Compared member by member, as a memcmp of the whole struct would include any padding
            // bytes.
            return x.user_id == y.user_id && x.session_key == y.session_key;
        }
        case net::FieldType::RECORD: return equalDeep(sub(), a, b, where);
        default: return std::memcmp(a, b, static_cast<std::size_t>(widthOf(t))) == 0;
    }
}

}  // namespace

void fillBody(const net::RecordDesc& desc, void* body, unsigned& seed, bool full, FillValues values) {
    const std::uint16_t few = values == FillValues::EDGES ? 1 : 2;
    for (std::size_t i = 0; i < desc.count; ++i) {
        const net::FieldRow& r = desc.rows[i];
        void* f = at(body, r.offset);
        if (r.type == net::FieldType::LIST) {
            const std::uint16_t n = full ? r.capacity : static_cast<std::uint16_t>(r.capacity < few ? r.capacity : few);
            // A list field starts with its 16-bit count, and the items lie stride bytes apart from
            // items_offset. Items past n are not written, so they keep what the body held before.
            std::memcpy(f, &n, 2);
            for (std::uint16_t k = 0; k < n; ++k)
                fillValue(r.item_type, r.sub, at(f, r.items_offset + k * r.stride), seed, full, values);
        } else if (r.type != net::FieldType::CUSTOM) {
            fillValue(r.type, r.sub, f, seed, full, values);
        }
    }
}

// Stops at the first difference. `where` must come in empty: the innermost call names its field
// and each outer one puts its own path in front, as in "Outer.list[2] > Inner.name", so old text
// could end up in the path.
bool equalDeep(const net::RecordDesc& desc, const void* a, const void* b, std::string& where) {
    for (std::size_t i = 0; i < desc.count; ++i) {
        const net::FieldRow& r = desc.rows[i];
        const void* fa = at(a, r.offset);
        const void* fb = at(b, r.offset);
        if (r.type == net::FieldType::CUSTOM) {
            if (!r.custom->equal(fa, fb)) {
                where = std::string(desc.name) + "." + r.name;
                return false;
            }
        } else if (r.type == net::FieldType::LIST) {
            if (std::memcmp(fa, fb, 2) != 0) {
                where = std::string(desc.name) + "." + r.name + ".count";
                return false;
            }
            for (std::uint16_t k = 0; k < r.capacity; ++k) {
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

bool equalDeep(const net::RecordDesc& desc, const void* a, const void* b) {
    std::string where;
    return equalDeep(desc, a, b, where);
}

namespace {

void fillEffect(XNetProto::RecordEffect& e, int base, bool full) {
    e.effect_kind = base;
    const int n = full ? 10 : 1;
    for (int k = 0; k < n; ++k) e.values.push_back(base * 10 + k);
    e.object_id = base + 1;
    e.action = 1;
}

void fillBuff(XNetProto::RecordBuff& b, int base, bool full) {
    b.buff_id = base;
    b.user_id = base + 1;
    b.user_pos = 3;
    b.target_id = base + 2;
    b.reserved = 9;
    b.hit = 6;
    b.attached = 1;
    b.detached = 0;
    b.activated = 1;
    b.deactivated = 1;
    const int n = full ? 4 : 1;
    for (int k = 0; k < n; ++k) fillEffect(*b.add_effect(), base + k, full);
}

void fillEntry(XNetProto::RecordEntry& e, int base, bool full) {
    e.kind = static_cast<std::int8_t>(base % 4);
    XNetProto::RecordSkill& s = e.skill_record;
    s.skill_id = base;
    s.user_id = base + 1;
    s.user_pos = 2;
    s.skill_extra = 0;
    s.sp_cost = 30;
    s.hp_cost = 5;
    s.main_target_id = base + 2;
    s.enemy_target_empty = 1;
    const int n = full ? 24 : 1;
    for (int k = 0; k < n; ++k) fillBuff(*s.add_entrybuff(), base + 100 * k, full);
    fillBuff(e.buff_record, base + 7, full);
    e.victim_id = base + 3;
    e.victim_camp = 1;
    e.victim_pos = 4;
}

void fillGroup(XNetProto::RecordGroup& g, int index, int base, bool full) {
    g.group_index = static_cast<std::int8_t>(index);
    const int batches = full ? 16 : 1;
    for (int b = 0; b < batches; ++b) {
        XNetProto::RecordBatch& batch = *g.add_batch_record();
        const int entries = full && b == 0 ? 64 : 1;
        // One entry of one batch is filled in depth. Item 0 gets 87 entries that way: 64 + 15 in
        // its first group, 6 in groups 1 to 6 and 2 in the other queues. Full lists everywhere
        // would make 3 * 7 * 16 * 64 = 21504.
        for (int k = 0; k < entries; ++k) fillEntry(*batch.add_entry(), base + k, full && b == 0 && k == 0);
    }
    const int victims = full ? 16 : 1;
    for (int k = 0; k < victims; ++k) *g.add_victim_list() = base + k;
}

void fillItem(XNetProto::StateChangeItem& it, int base, bool full) {
    // Keeps the id within 1 to 12: base 11 gives 12, and base 12 starts again at 1.
    it.state_id = static_cast<std::int8_t>(1 + base % 12);
    it.phase = 2;
    it.round = base;
    const int queues = full ? 3 : 1;
    for (int q = 0; q < queues; ++q) {
        XNetProto::RecordQueue& queue = *it.add_queue_record();
        queue.queue_id = base + q;
        const int groups = full && q == 0 ? 7 : 1;
        for (int g = 0; g < groups; ++g)
            fillGroup(*queue.add_group_record(), g, base + 1000 * g, full && q == 0 && g == 0);
    }
    const int updates = full ? 64 : 1;
    for (int u = 0; u < updates; ++u) {
        XNetProto::ObjectUpdate& up = *it.add_update_object();
        // Marks and data are added in pairs, so both lists get the same length. Data steps by 100
        // per update and k stays below 64, so no two pairs of an item share a value: with base 10,
        // update 2 and pair 5 give 215.
        const int pairs = full ? 64 : 2;
        for (int k = 0; k < pairs; ++k) {
            *up.add_mark() = static_cast<std::uint8_t>(k);
            *up.add_data() = base + u * 100 + k;
        }
    }
    it.freeze_masks.push_back(0x20);
    if (full) it.freeze_masks.push_back(0x40);
}

}  // namespace

void fillFullTree(XNetProto::SC_Combat_State_Changed& body) {
    for (int i = 0; i < 36; ++i) fillItem(*body.add_items(), 10 + i, i == 0);
}

}  // namespace nettest
