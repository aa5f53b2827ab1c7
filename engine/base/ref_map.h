// A dictionary that holds one reference to each value and iterates in the
// order the keys were first inserted (int or string keys).
//
// Setting an existing key replaces its value in place (the key keeps its
// place). Null values are never stored. Callers that change the map while
// they walk it iterate over `snapshot()`, which holds its own references.
#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <utility>
#include <vector>

#include "engine/base/object.h"

namespace eng {

template <class K, class T>
class RefMap {
public:
    using Entry = std::pair<K, Ref<T>>;

    RefMap() = default;
    RefMap(const RefMap&) = delete;
    RefMap& operator=(const RefMap&) = delete;

    void set(const K& key, T* value) {
        if (!value) return;
        auto it = m_index.find(key);
        if (it != m_index.end()) {
            Ref<T> old = it->second->second;  // released after the map is consistent
            it->second->second = Ref<T>(value);
            return;
        }
        m_items.emplace_back(key, Ref<T>(value));
        m_index.emplace(key, std::prev(m_items.end()));
    }
    // False when absent.
    bool remove(const K& key) {
        auto it = m_index.find(key);
        if (it == m_index.end()) return false;
        Ref<T> keep = it->second->second;
        m_items.erase(it->second);
        m_index.erase(it);
        return true;
    }
    void clear() {
        std::list<Entry> keep;
        keep.swap(m_items);
        m_index.clear();
    }
    // Null when absent.
    T* get(const K& key) const {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : it->second->second.get();
    }
    bool contains(const K& key) const { return m_index.count(key) != 0; }
    std::size_t count() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }

    typename std::list<Entry>::const_iterator begin() const { return m_items.begin(); }
    typename std::list<Entry>::const_iterator end() const { return m_items.end(); }
    std::vector<Entry> snapshot() const { return std::vector<Entry>(m_items.begin(), m_items.end()); }

private:
    std::list<Entry> m_items;
    std::map<K, typename std::list<Entry>::iterator> m_index;
};

}  // namespace eng
