// The engine context: owns every facility the game reaches "through the
// engine" (clock, stage, shared view, notification centre, user-default
// store). The host or a test fixture builds one with its backends; the newest
// live Engine is the one `eng::engine()` returns. Tests build a fresh Engine
// for each test.
#pragma once

#include <memory>

#include "engine/base/notice_board.h"
#include "engine/data/key_value_store.h"
#include "engine/loop/clock.h"
#include "engine/loop/view.h"
#include "engine/stage/stage.h"

namespace eng {

class Engine {
public:
    struct Options {
        std::unique_ptr<Clock> clock;          // default: SystemClock
        std::unique_ptr<KeyValueStore> store;  // default: memory only
    };
    Engine();
    explicit Engine(Options options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Clock& clock() { return *m_clock; }
    // The clock as a ManualClock, or null when the engine runs on another.
    ManualClock* manualClock() { return dynamic_cast<ManualClock*>(m_clock.get()); }
    Stage& stage() { return *m_stage; }
    View& sharedView() { return m_view; }
    NoticeBoard& notices() { return m_notices; }
    KeyValueStore& userDefaults() { return *m_store; }

    static Engine* current();

private:
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<KeyValueStore> m_store;
    View m_view;
    NoticeBoard m_notices;
    std::unique_ptr<Stage> m_stage;
};

// The current engine. Reaching it before one was built is a programming
// error: the assertion box is raised and the program stops.
Engine& engine();

}  // namespace eng
