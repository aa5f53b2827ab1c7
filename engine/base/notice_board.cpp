/*
 * Keeps a flat list of handlers keyed by owner and name, and calls those matching a posted name.
 * Registration appends, so list order is call order. Each entry has an id that is not reused,
 * which lets a post find its observers again after handlers have changed the list.
 */
#include "engine/base/notice_board.h"

#include <algorithm>

namespace eng {

void NoticeBoard::addObserver(const void* owner, const std::string& name, Handler handler) {
    for (Entry& e : m_entries) {
        if (e.owner == owner && e.name == name) {
            // The entry keeps its id and place, so a post already under way calls the new handler.
            e.handler = std::move(handler);
            return;
        }
    }
    m_entries.push_back(Entry{m_nextId++, owner, name, std::move(handler)});
}

void NoticeBoard::removeObserver(const void* owner, const std::string& name) {
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry& e) { return e.owner == owner && e.name == name; }),
                    m_entries.end());
}

void NoticeBoard::removeAllObservers(const void* owner) {
    m_entries.erase(
        std::remove_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.owner == owner; }),
        m_entries.end());
}

const NoticeBoard::Entry* NoticeBoard::find(std::uint64_t id) const {
    for (const Entry& e : m_entries)
        if (e.id == id) return &e;
    return nullptr;
}

std::size_t NoticeBoard::post(const std::string& name, Object* object) {
    // Ids survive a reallocation of m_entries; pointers would not. With observers 1, 2 and 3, if 1
    // removes 2, find(2) gives null and post returns 2.
    std::vector<std::uint64_t> ids;
    for (const Entry& e : m_entries)
        if (e.name == name) ids.push_back(e.id);
    std::size_t ran = 0;
    for (std::uint64_t id : ids) {
        const Entry* e = find(id);
        if (!e || !e->handler) continue;
        Handler h = e->handler;  // the entry may go away while it runs
        h(object);
        ++ran;
    }
    return ran;
}

std::size_t NoticeBoard::observerCount(const std::string& name) const {
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.name == name; }));
}

}  // namespace eng
