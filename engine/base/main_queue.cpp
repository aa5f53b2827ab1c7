/*
 * Runs functions on whichever thread drains the queue, and launches background work whose results
 * can come back that way. One mutex guards the list shared by posters and the drainer. An atomic
 * mode decides whether a launched body gets a detached thread or goes into the same queue.
 */
#include "engine/base/main_queue.h"

#include <atomic>
#include <system_error>
#include <thread>

namespace eng {

MainQueue& MainQueue::shared() {
    static MainQueue queue;
    return queue;
}

void MainQueue::post(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items.push_back(std::move(fn));
}

std::size_t MainQueue::drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapping under the lock and calling outside it lets a function call post() without
        // deadlocking on the non-recursive mutex.
        batch.swap(m_items);
    }
    for (auto& fn : batch) fn();
    return batch.size();
}

std::size_t MainQueue::pending() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_items.size();
}

void MainQueue::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items.clear();
}

namespace {
std::atomic<ThreadLauncher::Mode> g_mode{ThreadLauncher::Mode::THREADS};
}

void ThreadLauncher::setMode(Mode mode) { g_mode = mode; }
ThreadLauncher::Mode ThreadLauncher::mode() { return g_mode; }

bool ThreadLauncher::start(std::function<void()> body) {
    if (g_mode == Mode::MAIN_QUEUE) {
        MainQueue::shared().post(std::move(body));
        return true;
    }
    try {
        std::thread(std::move(body)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace eng
