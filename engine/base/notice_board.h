// The notification centre: named notices posted to the observers of a name.
//
// Observers are identified by an owner pointer, so an owner can leave all its
// names at once (a dying node does so from its destructor). A post walks a
// snapshot of the observers and checks before each call that the observer is
// still registered, so an observer may remove itself or another one from its
// handler. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Object;

class NoticeBoard {
public:
    using Handler = std::function<void(Object* object)>;

    // A second registration of the same owner and name replaces the handler.
    void addObserver(const void* owner, const std::string& name, Handler handler);
    void removeObserver(const void* owner, const std::string& name);
    void removeAllObservers(const void* owner);
    // Calls every observer of `name` in registration order; returns how many ran.
    std::size_t post(const std::string& name, Object* object = nullptr);
    std::size_t observerCount(const std::string& name) const;

private:
    struct Entry {
        std::uint64_t id;
        const void* owner;
        std::string name;
        Handler handler;
    };
    const Entry* find(std::uint64_t id) const;

    std::vector<Entry> m_entries;
    std::uint64_t m_nextId = 1;
};

}  // namespace eng
