#include "engine/stage/engine.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/base/diagnostics.h"

namespace eng {

namespace {
// Live engines, newest last; the newest is the current one. Engines need not
// die in the reverse order of their making.
std::vector<Engine*>& liveEngines() {
    static std::vector<Engine*> engines;
    return engines;
}
Engine* g_current = nullptr;

// The scene graph runs on the stage of the current engine.
void makeCurrent(Engine* e) {
    g_current = e;
    SceneContext::install(e ? &e->stage() : nullptr);
}
}  // namespace

Engine::Engine() : Engine(Options{}) {}

Engine::Engine(Options options) : m_clock(std::move(options.clock)), m_store(std::move(options.store)) {
    if (!m_clock) m_clock = std::make_unique<SystemClock>();
    if (!m_store) m_store = std::make_unique<KeyValueStore>();
    m_stage = std::make_unique<Stage>(*m_clock, m_store.get());
    liveEngines().push_back(this);
    makeCurrent(this);
}

Engine::~Engine() {
    // Nodes torn down with the stage may still reach engine(); it stays this
    // one until the stage is gone.
    m_stage->shutdown();
    m_stage.reset();
    m_store->flush();
    auto& live = liveEngines();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    makeCurrent(live.empty() ? nullptr : live.back());
}

Engine* Engine::current() { return g_current; }

Engine& engine() {
    if (!g_current) {
        // A programming error: whoever runs the game (host, fixture) builds
        // the engine first. There is nothing sound to hand back.
        logLine("[stage] The engine was reached before one was built.");
        assertBox(__FILE__, __func__, __LINE__);
        std::abort();
    }
    return *g_current;
}

}  // namespace eng
