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

int random_below(int n) {
    if (n <= 0) return 0;
    return static_cast<int>(random_next() % n);
}

long scripted_random::next() {
    if (m_values.empty()) return 0;
    if (m_at < m_values.size()) return m_values[m_at++];
    return m_values.back();
}

}  // namespace battle
