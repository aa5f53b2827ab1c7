/*
 * Writes repeatable pseudo-random sample values straight into a record body, at the offsets its
 * descriptor's rows give. fillSample walks the rows and expands lists; fillValue writes one value
 * and calls back into fillSample for a nested record. The seed advances with each value, so the
 * same descriptor, seed and flag write the same values again.
 */
#include "tests/net/test_util.h"

#include <cstring>

namespace nettest {
namespace {

void fillValue(net::FieldType t, net::DescFn sub, void* p, unsigned& seed, bool full) {
    seed = seed * 1103515245u + 12345u;
    const std::uint64_t v = (std::uint64_t(seed) << 32) | (seed ^ 0x5a5a5a5au);
    switch (t) {
    case net::FieldType::I8:
    case net::FieldType::U8: std::memcpy(p, &v, 1); break;
    case net::FieldType::I16:
    case net::FieldType::U16: std::memcpy(p, &v, 2); break;
    case net::FieldType::I32:
    case net::FieldType::U32: std::memcpy(p, &v, 4); break;
    case net::FieldType::I64: std::memcpy(p, &v, 8); break;
    case net::FieldType::TEXT: {
        auto& s = *static_cast<xstring*>(p);
        // Short texts are 1 to 20 characters long, so a filled text is not empty.
        const std::size_t n = full ? 511 : 1 + seed % 20;
        std::string t2(n, 'a');
        for (std::size_t i = 0; i < n; ++i) t2[i] = static_cast<char>('a' + (seed + i) % 26);
        s.copy_from(t2.c_str());
        break;
    }
    case net::FieldType::SESSION: {
        auto& s = *static_cast<XNetProto::session_t*>(p);
        s.user_id = static_cast<std::int64_t>(v);
        s.session_key = static_cast<std::int32_t>(seed);
        break;
    }
    // The nested call takes the seed by value: its steps do not move the outer sequence.
    case net::FieldType::RECORD: fillSample(sub(), p, seed, full); break;
    default: break;
    }
}

}  // namespace

void fillSample(const net::RecordDesc& desc, void* body, unsigned seed, bool full) {
    for (std::size_t i = 0; i < desc.count; ++i) {
        const net::FieldRow& r = desc.rows[i];
        auto* f = static_cast<std::uint8_t*>(body) + r.offset;
        if (r.type == net::FieldType::LIST) {
            // A list of capacity 2 gets 2 items, one of capacity 100 gets 3, or 100 when full.
            const std::uint16_t n = full ? r.capacity : static_cast<std::uint16_t>(r.capacity < 3 ? r.capacity : 3);
            std::memcpy(f, &n, 2);
            for (std::uint16_t k = 0; k < n; ++k) fillValue(r.item_type, r.sub, f + r.items_offset + k * r.stride, seed, full);
        } else if (r.type != net::FieldType::CUSTOM) {
            fillValue(r.type, r.sub, f, seed, full);
        }
    }
}

}  // namespace nettest
