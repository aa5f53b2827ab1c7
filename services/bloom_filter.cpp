/*
 * Sizes a Bloom filter from the expected count and error rate, then runs it. The constructor turns
 * the parameters into a bit count and one salt per hash; insert and contains then walk the same
 * salts over the same table. Since both derive their bits alike, an inserted key is found again
 * until clear().
 */
#include "services/bloom_filter.h"

#include <algorithm>
#include <cmath>
#include <limits>

BloomParameters::Optimal BloomParameters::computeOptimal() const {
    const double n = static_cast<double>(projectedElementCount);
    const double p = falsePositiveProbability;
    double bestM = std::numeric_limits<double>::infinity();
    double bestK = 1;
    for (double k = 1; k < 1000; ++k) {
        const double m = -k * n / std::log(1.0 - std::pow(p, 1.0 / k));
        // The strict comparison keeps the smaller k on a tie. The default 10000 elements at
        // 1/10000 end at k = 13 with about 19.2 bits per element.
        if (m < bestM) {
            bestM = m;
            bestK = k;
        }
    }
    Optimal o;
    unsigned long long m = std::isfinite(bestM) ? static_cast<unsigned long long>(bestM) : maximumSize;
    // A size of 13 leaves 5 over, so 3 are added to make 16. The clamp comes afterwards, so a
    // bound that is no multiple of 8 wins over the rounding.
    m += (m % 8 != 0) ? 8 - m % 8 : 0;
    o.tableSize = std::clamp(m, minimumSize, maximumSize);
    o.hashes = std::clamp(static_cast<unsigned int>(bestK), minimumHashes, maximumHashes);
    return o;
}

namespace {

// A 64-bit mixer, to spread the seed into independent salts.
std::uint64_t mix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

BloomFilter::BloomFilter(const BloomParameters& parameters) {
    const BloomParameters::Optimal o = parameters.computeOptimal();
    // Must not be 0: insert and contains take the hash modulo this count.
    m_bits = std::max<unsigned long long>(o.tableSize, 1);
    // The salts depend on the seed alone, so filters with equal parameters set equal bits for a
    // key.
    std::uint64_t state = parameters.randomSeed;
    m_salts.resize(o.hashes);
    for (std::uint32_t& s : m_salts) s = static_cast<std::uint32_t>(mix(state));
    // Rounded up to whole bytes, as a clamped size may be uneven: 13 bits need (13 + 7) / 8 = 2
    // bytes.
    m_table.assign(static_cast<std::size_t>((m_bits + 7) / 8), 0);
}

void BloomFilter::clear() { std::fill(m_table.begin(), m_table.end(), 0); }

std::uint32_t BloomFilter::hash(const unsigned char* data, std::size_t length, std::uint32_t salt) const {
    // Bytes folded in alternately by two rotations-and-multiplies, seeded by
    // the salt, then finished so that nearby texts spread over the table.
    std::uint32_t h = salt ^ 0x811C9DC5u;
    for (std::size_t i = 0; i < length; ++i) {
        if (i & 1)
            h = ((h << 7) ^ data[i]) * 0x01000193u ^ (h >> 3);
        else
            h = ~(((h << 11) + data[i]) ^ (h >> 5));
    }
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

void BloomFilter::insert(const void* data, std::size_t length) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::uint32_t salt : m_salts) {
        const unsigned long long bit = hash(p, length, salt) % m_bits;
        // Bit 13 is bit 5 of byte 1. Setting a bit twice changes nothing, so inserting a key again
        // leaves the table as it was.
        m_table[static_cast<std::size_t>(bit / 8)] |= static_cast<unsigned char>(1u << (bit % 8));
    }
}

bool BloomFilter::contains(const void* data, std::size_t length) const {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::uint32_t salt : m_salts) {
        const unsigned long long bit = hash(p, length, salt) % m_bits;
        // One clear bit proves the key absent, as insert would have set it; set bits may stem from
        // other keys.
        if (!(m_table[static_cast<std::size_t>(bit / 8)] & (1u << (bit % 8)))) return false;
    }
    return true;
}
