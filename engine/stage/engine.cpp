#include "engine/stage/engine.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/audio/sdl/sdl_audio.h"
#include "engine/base/diagnostics.h"
#include "engine/base/object.h"

namespace eng {

namespace {
// Live engines, newest last; the newest is the current one. Engines need not
// die in the reverse order of their making.
std::vector<Engine*>& liveEngines() {
    static std::vector<Engine*> engines;
    return engines;
}
Engine* g_current = nullptr;

// The audio backend of that name; the recording one when the name is unknown
// or the device cannot be had, each said in the log.
std::unique_ptr<AudioBackend> makeAudioBackend(const std::string& name, std::string& chosen) {
    chosen = "recording";
    if (name == "sdl") {
        std::string error;
        if (std::unique_ptr<SdlAudio> sdl = SdlAudio::open(&error)) {
            chosen = name;
            return sdl;
        }
        logLine("[audio] no sound through SDL (%s); the audio calls are recorded instead", error.c_str());
    } else if (name != "recording") {
        logLine("[audio] no audio backend named '%s'; the audio calls are recorded instead", name.c_str());
    }
    return std::make_unique<RecordingAudio>();
}
}  // namespace

// The lower layers reach the facilities of the current engine.
void installFacilities(Engine* e) {
    g_current = e;
    SceneContext::install(e ? e->m_stage.get() : nullptr);
    AudioEngine::installShared(e ? &e->m_audio : nullptr);
    ScriptEngineSlot::installOwner(e ? &e->m_script : nullptr);
    FileAccess::installOwner(e ? &e->m_files : nullptr);
    GlyphRenderer::installCurrent(e ? e->m_glyphs.get() : nullptr);
    if (e && e->m_renderer) e->m_renderer->makeCurrent();
}

Engine::Engine() : Engine(Options{}) {}

Engine::Engine(Options options) : m_clock(std::move(options.clock)), m_store(std::move(options.store)) {
    if (!m_clock) m_clock = std::make_unique<SystemClock>();
    if (!m_store) m_store = std::make_unique<KeyValueStore>();
    m_glyphs = createGlyphRenderer(options.glyphs);
    if (!m_glyphs) {
        logLine("[stage] no glyph renderer named '%s'; text uses fixed metrics", options.glyphs.c_str());
        m_glyphs = createGlyphRenderer("fake");
    }
    m_audio.setBackend(makeAudioBackend(options.audio, m_audioName));
    m_stage = std::make_unique<Stage>(*m_clock, m_store.get());
    MainQueue::shared().clear();
    liveEngines().push_back(this);
    installFacilities(this);
}

Engine::~Engine() {
    // Nodes torn down with the stage may still reach engine(); it stays this
    // one until the stage is gone.
    m_stage->shutdown();
    // The stage drains the release pool after every frame; when the last
    // engine goes there is no next frame, so what is still pending is
    // released here, while the stage it may reach still stands. With other
    // engines alive the pool keeps their frame's objects for them.
    if (liveEngines().size() == 1 && liveEngines().back() == this) ReleasePool::drainCurrent();
    m_stage.reset();
    // The interpreter, the renderer and the file access go while this
    // engine's slots are still the installed ones.
    m_script.reset();
    // The device closes with the engine; what the game had playing stops.
    m_audio.setBackend(nullptr);
    m_stageRenderer.reset();
    m_renderer.reset();
    m_store->flush();
    m_files.reset();
    MainQueue::shared().clear();
    auto& live = liveEngines();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    installFacilities(live.empty() ? nullptr : live.back());
}

Engine* Engine::current() { return g_current; }

bool Engine::setGlyphs(const std::string& name) {
    auto glyphs = createGlyphRenderer(name);
    if (!glyphs) return false;
    m_glyphs = std::move(glyphs);
    if (g_current == this) GlyphRenderer::installCurrent(m_glyphs.get());
    return true;
}

void Engine::setRenderer(std::unique_ptr<Renderer> renderer) {
    m_stage->setRenderer(nullptr);
    m_stageRenderer.reset();
    m_renderer = std::move(renderer);
    if (!m_renderer) return;
    if (g_current == this) m_renderer->makeCurrent();
    m_stageRenderer = std::make_unique<StageRenderer>(*m_renderer);
    m_stage->setRenderer(m_stageRenderer.get());
}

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
