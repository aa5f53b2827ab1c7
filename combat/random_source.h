// Every random choice of the combat rules takes a 31-bit number from the
// current source modulo the number of choices. The default source is the
// C library's lrand48, never seeded by the rules; tests install a scripted
// source to choose the rolls.
#pragma once

#include <cstdint>
#include <vector>

namespace battle {

class random_source {
public:
    virtual ~random_source() = default;
    // A non-negative 31-bit number.
    virtual long next() = 0;
};

// Installs a source (not owned; null restores lrand48). Returns the previous one.
random_source* set_random_source(random_source* source);
long random_next();
// random_next() % n; 0 when n is not above 0.
int random_below(int n);

// Returns the given numbers in turn, then repeats the last one (0 when empty).
class scripted_random : public random_source {
public:
    explicit scripted_random(std::vector<long> values) : m_values(std::move(values)) {}
    long next() override;

private:
    std::vector<long> m_values;
    std::size_t m_at = 0;
};

// The 48-bit linear congruential recurrence of the C library's drand48
// family, seeded as srand48 seeds it, kept in the source itself so a seeded
// battle draws the same numbers on every machine and never touches the
// process-wide generator.
class seeded_random : public random_source {
public:
    explicit seeded_random(long seed) { reseed(seed); }
    void reseed(long seed);
    long next() override;

private:
    uint64_t m_state = 0;
};

}  // namespace battle
