// Hand-off of results from worker threads to the main thread.
//
// Workers `post` a function; the stage drains the queue at the head of each
// frame, on the main thread, in posting order. Functions posted while
// draining run in the next drain.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class MainQueue {
public:
    static MainQueue& shared();

    void post(std::function<void()> fn);
    // Runs what was queued before the call; returns how many ran.
    std::size_t drain();
    std::size_t pending() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_items;
};

// Starts every background thread of the game (connects, table loading, image
// decoding, HTTP). Threads are detached. Tests can switch the launcher to
// queue each body on the MainQueue instead, to choose the frame its result
// lands in.
class ThreadLauncher {
public:
    enum class Mode { THREADS, MAIN_QUEUE };
    static void setMode(Mode mode);
    static Mode mode();
    // Returns false when the thread could not be started.
    static bool start(std::function<void()> body);
};

}  // namespace eng
