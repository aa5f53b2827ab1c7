/*
 * Supplies the combat rolls through one process-wide source pointer, which random_next asks for
 * each number, falling back to lrand48 while it is null.
 */
#include "combat/random_source.h"

#include <cstdlib>

namespace battle {

namespace {

random_source*& current() {
    static random_source* source = nullptr;
    return source;
}

}  // namespace

random_source* set_random_source(random_source* source) {
    random_source* old = current();
    current() = source;
    return old;
}

long random_next() {
    random_source* s = current();
    return s ? s->next() : lrand48();
}

// The early return also avoids a division by zero. A draw of 20 with n = 6 gives 2.
int random_below(int n) {
    if (n <= 0) return 0;
    return static_cast<int>(random_next() % n);
}

long scripted_random::next() {
    if (m_values.empty()) return 0;
    if (m_at < m_values.size()) return m_values[m_at++];
    return m_values.back();
}

namespace {
constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kIncrement = 0xBULL;
constexpr uint64_t kMask = (1ULL << 48) - 1;
}  // namespace

void seeded_random::reseed(long seed) {
    // The seed's low 32 bits become the high bits; the low 16 are fixed.
    m_state = ((static_cast<uint64_t>(static_cast<uint32_t>(seed)) << 16) | 0x330EULL) & kMask;
}

long seeded_random::next() {
    m_state = (kMultiplier * m_state + kIncrement) & kMask;
    // Dropping 17 of the 48 bits leaves the upper 31, so the result is never negative.
    return static_cast<long>(m_state >> 17);
}

}  // namespace battle
