// Heap-held lists for the combat state-change tree.
//
// The state-change message is the one body too large to hold inline at full
// capacity (a single batch could hold 64 entries of some 5.6 KB each), so its
// lists grow on the heap and a copy of a record copies its whole tree.
//
// growlist<T, Cap>: a sequence of at most Cap elements. `add` appends one
// element with its defaults and returns it (null when the list is full); the
// count is always the number of stored elements. On the wire: u16 count, then
// the elements. Reading keeps at most Cap elements; a larger count leaves the
// rest unread, so the frame's length check refuses the message.
//
// farray<T, Cap>: a count and Cap values held inline, for the two short fixed
// arrays of the tree. Positions past the count are 0. The kept count is never
// larger than Cap, so a loop over the count stays inside the array.
//
// Both are described to the body codec by a custom row:
//   NET_GROW_FIELD(member) / NET_FARRAY_FIELD(member)
// inside a NET_RECORD_BEGIN table.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "net/codec.h"

namespace net {

template <class T>
constexpr T defaultScalar() {
    return std::is_signed<T>::value ? static_cast<T>(-1) : static_cast<T>(0);
}

template <class T, std::uint16_t Cap>
class growlist {
public:
    using value_type = T;
    static constexpr std::uint16_t kCapacity = Cap;
    static constexpr std::uint16_t capacity() { return Cap; }

    // Appends an element with its defaults; null when the list is full. The
    // pointer stays valid until the next add to (or clear of) this list.
    T* add() {
        if (m_items.size() >= Cap) return nullptr;
        if constexpr (std::is_integral<T>::value)
            m_items.push_back(defaultScalar<T>());
        else
            m_items.emplace_back();
        return &m_items.back();
    }
    // Appends a copy; false when the list is full.
    bool push_back(const T& v) {
        if (m_items.size() >= Cap) return false;
        m_items.push_back(v);
        return true;
    }
    // Drops the last element (a decode that found no bytes for it).
    void pop_back() {
        if (!m_items.empty()) m_items.pop_back();
    }
    // Empties the list and gives its memory back.
    void clear() { std::vector<T>().swap(m_items); }

    std::uint16_t size() const { return static_cast<std::uint16_t>(m_items.size()); }
    std::uint16_t count() const { return size(); }
    bool empty() const { return m_items.empty(); }
    T& operator[](std::size_t i) { return m_items[i]; }
    const T& operator[](std::size_t i) const { return m_items[i]; }
    T* begin() { return m_items.data(); }
    T* end() { return m_items.data() + m_items.size(); }
    const T* begin() const { return m_items.data(); }
    const T* end() const { return m_items.data() + m_items.size(); }

private:
    std::vector<T> m_items;
};

template <class T, std::uint16_t Cap>
struct farray {
    using value_type = T;
    static constexpr std::uint16_t kCapacity = Cap;
    static constexpr std::uint16_t capacity() { return Cap; }

    std::uint16_t count = 0;
    T values[Cap] = {};

    std::uint16_t size() const { return count < Cap ? count : Cap; }
    // Whether position i was sent.
    bool present(std::size_t i) const { return i < size(); }
    // The value at position i, 0 when it was not sent.
    T value(std::size_t i) const { return present(i) ? values[i] : T(0); }
    // Appends a value; false when the array is full.
    bool push_back(T v) {
        if (count >= Cap) return false;
        values[count++] = v;
        return true;
    }
    void clear() {
        count = 0;
        for (T& v : values) v = T(0);
    }
};

namespace detail {

inline int saturatedSum(long long v) { return v > INT_MAX ? INT_MAX : static_cast<int>(v); }

template <class T>
void describeScalar(T v, std::string& out) {
    char tmp[32];
    if (std::is_signed<T>::value)
        std::snprintf(tmp, sizeof tmp, "%lld", static_cast<long long>(v));
    else
        std::snprintf(tmp, sizeof tmp, "%llu", static_cast<unsigned long long>(v));
    out += tmp;
}

// One element of a growlist: an integer or a record with a row table.
template <class T, bool Integral = std::is_integral<T>::value>
struct ElementCodec;

template <class T>
struct ElementCodec<T, true> {
    static int size(const T&) { return sizeof(T); }
    static int max_size() { return sizeof(T); }
    static std::uint32_t encode(const T& v, ByteSink& out) { return putScalar(out, v); }
    static int decode(T& v, ByteSource& in) { return takeScalar(in, v) ? static_cast<int>(sizeof(T)) : 0; }
    static void describe(const T& v, std::string& out) { describeScalar(v, out); }
    static bool equal(const T& a, const T& b) { return a == b; }
};

template <class T>
struct ElementCodec<T, false> {
    static const RecordDesc& desc() { return netRecordDesc(static_cast<const T*>(nullptr)); }
    static int size(const T& v) { return bodySize(desc(), &v); }
    static int max_size() { return maxBodySize(desc()); }
    static std::uint32_t encode(const T& v, ByteSink& out) { return encodeBody(desc(), &v, out); }
    static int decode(T& v, ByteSource& in) { return decodeBody(desc(), &v, in); }
    static void describe(const T& v, std::string& out) {
        out += '{';
        describeBody(desc(), &v, out);
        out += '}';
    }
    static bool equal(const T& a, const T& b) { return equalBodies(desc(), &a, &b); }
};

}  // namespace detail

template <class List>
struct GrowCodec;

template <class T, std::uint16_t Cap>
struct GrowCodec<growlist<T, Cap>> {
    using List = growlist<T, Cap>;
    using E = detail::ElementCodec<T>;

    static int size(const void* f) {
        const List& l = *static_cast<const List*>(f);
        long long total = 2;
        for (const T& v : l) total += E::size(v);
        return detail::saturatedSum(total);
    }
    static int max_size() { return detail::saturatedSum(2 + static_cast<long long>(Cap) * E::max_size()); }
    static std::uint32_t encode(const void* f, ByteSink& out) {
        const List& l = *static_cast<const List*>(f);
        std::uint32_t w = putScalar<std::uint16_t>(out, l.size());
        for (const T& v : l) w += E::encode(v, out);
        return w;
    }
    // Replaces the list with what the bytes hold: at most Cap elements, and
    // no element for which not a single byte arrived.
    static int decode(void* f, ByteSource& in) {
        List& l = *static_cast<List*>(f);
        l.clear();
        std::uint16_t n = 0;
        if (!takeScalar(in, n)) return 0;
        int taken = 2;
        for (std::uint16_t k = 0; k < n; ++k) {
            T* e = l.add();
            if (!e) break;  // full: the rest stays unread
            const int got = E::decode(*e, in);
            if (got <= 0) {
                l.pop_back();
                in.markShort();
                break;
            }
            taken += got;
        }
        return taken;
    }
    static void reset(void* f) { static_cast<List*>(f)->clear(); }
    static void describe(const void* f, std::string& out) {
        const List& l = *static_cast<const List*>(f);
        out += '[';
        bool first = true;
        for (const T& v : l) {
            if (!first) out += ", ";
            first = false;
            E::describe(v, out);
        }
        out += ']';
    }
    static bool equal(const void* a, const void* b) {
        const List& x = *static_cast<const List*>(a);
        const List& y = *static_cast<const List*>(b);
        if (x.size() != y.size()) return false;
        for (std::uint16_t k = 0; k < x.size(); ++k)
            if (!E::equal(x[k], y[k])) return false;
        return true;
    }
    static constexpr CustomCodec codec{&size, &max_size, &encode, &decode, &reset, &describe, &equal};
};

template <class T, std::uint16_t Cap>
struct GrowCodec<farray<T, Cap>> {
    static_assert(std::is_integral<T>::value, "fixed arrays hold integers");
    using Array = farray<T, Cap>;

    static int size(const void* f) { return 2 + static_cast<const Array*>(f)->size() * static_cast<int>(sizeof(T)); }
    static int max_size() { return 2 + Cap * static_cast<int>(sizeof(T)); }
    static std::uint32_t encode(const void* f, ByteSink& out) {
        const Array& a = *static_cast<const Array*>(f);
        const std::uint16_t n = a.size();
        std::uint32_t w = putScalar(out, n);
        for (std::uint16_t k = 0; k < n; ++k) w += putScalar(out, a.values[k]);
        return w;
    }
    // The count kept is the number of values read, never above Cap; the
    // positions after it are 0.
    static int decode(void* f, ByteSource& in) {
        Array& a = *static_cast<Array*>(f);
        a.clear();
        std::uint16_t n = 0;
        if (!takeScalar(in, n)) return 0;
        if (n > Cap) n = Cap;
        int taken = 2;
        std::uint16_t kept = 0;
        for (; kept < n; ++kept) {
            if (!takeScalar(in, a.values[kept])) {
                in.markShort();
                break;
            }
            taken += static_cast<int>(sizeof(T));
        }
        a.count = kept;
        return taken;
    }
    static void reset(void* f) { static_cast<Array*>(f)->clear(); }
    static void describe(const void* f, std::string& out) {
        const Array& a = *static_cast<const Array*>(f);
        out += '[';
        for (std::uint16_t k = 0; k < a.size(); ++k) {
            if (k) out += ", ";
            detail::describeScalar(a.values[k], out);
        }
        out += ']';
    }
    static bool equal(const void* a, const void* b) {
        const Array& x = *static_cast<const Array*>(a);
        const Array& y = *static_cast<const Array*>(b);
        if (x.size() != y.size()) return false;
        for (std::uint16_t k = 0; k < x.size(); ++k)
            if (x.values[k] != y.values[k]) return false;
        return true;
    }
    static constexpr CustomCodec codec{&size, &max_size, &encode, &decode, &reset, &describe, &equal};
};

}  // namespace net

// Row of a growlist or farray member inside a NET_RECORD_BEGIN table.
#define NET_GROW_FIELD(member) NET_CUSTOM_FIELD(member, ::net::GrowCodec<decltype(NetSelf_::member)>::codec)
#define NET_FARRAY_FIELD(member) NET_GROW_FIELD(member)
