// A vector that holds one reference to each element.
//
// Adding retains, removing releases. Null pointers are never stored. Callers
// that must survive changes while they walk the elements (visit, enter/exit,
// cleanup) iterate over a copy, which holds its own references.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/base/object.h"

namespace eng {

template <class T>
class RefVec {
public:
    void add(T* item) {
        if (item) m_items.emplace_back(item);
    }
    void insert(std::size_t index, T* item) {
        if (!item) return;
        if (index > m_items.size()) index = m_items.size();
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), Ref<T>(item));
    }
    // Removes the first occurrence; false when absent.
    bool remove(T* item) {
        long i = indexOf(item);
        if (i < 0) return false;
        removeAt(static_cast<std::size_t>(i));
        return true;
    }
    void removeAt(std::size_t index) {
        if (index >= m_items.size()) return;
        Ref<T> keep = m_items[index];  // released after the vector is consistent
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    }
    void removeFirst() { removeAt(0); }
    // Sorts the elements from `sorted` on and merges them into the first
    // `sorted`, which are in order already; equal elements keep their places.
    template <class Less>
    void mergeTail(std::size_t sorted, Less less) {
        if (sorted >= m_items.size()) return;
        const auto mid = m_items.begin() + static_cast<std::ptrdiff_t>(sorted);
        std::stable_sort(mid, m_items.end(), less);
        std::inplace_merge(m_items.begin(), mid, m_items.end(), less);
    }
    void clear() {
        std::vector<Ref<T>> keep;
        keep.swap(m_items);
    }
    long indexOf(const T* item) const {
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].get() == item) return static_cast<long>(i);
        return -1;
    }
    bool contains(const T* item) const { return indexOf(item) >= 0; }
    std::size_t count() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    // Null outside 0 .. count-1.
    T* at(std::size_t index) const { return index < m_items.size() ? m_items[index].get() : nullptr; }

    typename std::vector<Ref<T>>::const_iterator begin() const { return m_items.begin(); }
    typename std::vector<Ref<T>>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<Ref<T>> m_items;
};

}  // namespace eng
