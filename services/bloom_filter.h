// A Bloom filter: k salted hashes set and test k bits of an m-bit table.
// It may report a member that was never inserted (a false positive), never
// miss one that was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct BloomParameters {
    unsigned long long projectedElementCount = 10000;
    double falsePositiveProbability = 1.0 / 10000;
    unsigned long long randomSeed = 1;
    unsigned long long minimumSize = 1;
    unsigned long long maximumSize = ~0ULL;
    unsigned int minimumHashes = 1;
    unsigned int maximumHashes = ~0U;

    // The k (1 to 999) that needs the smallest table for the projected count
    // at the probability, m = -k*n / ln(1 - p^(1/k)); m rounded up to a
    // multiple of 8, both then clamped to the bounds.
    struct Optimal {
        unsigned int hashes = 0;
        unsigned long long tableSize = 0;
    };
    Optimal computeOptimal() const;
};

class BloomFilter {
public:
    explicit BloomFilter(const BloomParameters& parameters);

    void clear();
    void insert(const void* data, std::size_t length);
    bool contains(const void* data, std::size_t length) const;

    unsigned int hashCount() const { return static_cast<unsigned int>(m_salts.size()); }
    unsigned long long tableSize() const { return m_bits; }

private:
    std::uint32_t hash(const unsigned char* data, std::size_t length, std::uint32_t salt) const;

    std::vector<std::uint32_t> m_salts;
    std::vector<unsigned char> m_table;
    unsigned long long m_bits = 0;
};
