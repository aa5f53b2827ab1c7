// The engine context: owns every facility the game reaches "through the
// engine": clock, stage, shared view, notification centre, user-default
// store, audio engine, script interpreter, the file access the game installs
// and (once the host hands one over) the renderer. The host or a test fixture builds one with its backends; the
// newest live Engine is the one `eng::engine()` returns, and its facilities
// are the ones the lower layers' accessors (`AudioEngine::shared()`,
// `ScriptEngineSlot`, `Renderer::current()`, the scene's context) reach.
// Tests build a fresh Engine for each test; what it owns dies with it.
//
// The main-thread queue stays the process's own: detached worker threads may
// post to it after an engine is gone. An engine drops what is still queued
// when it is built and when it dies, so no work crosses from one to the next.
#pragma once

#include <memory>

#include "engine/audio/audio_engine.h"
#include "engine/base/main_queue.h"
#include "engine/base/notice_board.h"
#include "engine/data/file_access.h"
#include "engine/data/key_value_store.h"
#include "engine/loop/clock.h"
#include "engine/loop/view.h"
#include "engine/render/renderer.h"
#include "engine/script/lua_runtime.h"
#include "engine/stage/stage.h"
#include "engine/stage/stage_renderer.h"
#include "engine/text/glyph_renderer.h"

namespace eng {

class Engine {
public:
    struct Options {
        std::unique_ptr<Clock> clock;          // default: SystemClock
        std::unique_ptr<KeyValueStore> store;  // default: memory only
        std::string glyphs = "freetype";       // the glyph renderer by name
        // The audio backend by name: "recording" keeps the calls and plays
        // nothing; "sdl" plays through the default audio device, and falls
        // back to recording (with a log line) when there is none.
        std::string audio = "recording";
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
    AudioEngine& audio() { return m_audio; }
    // The name of the audio backend in use ("recording", "sdl").
    const std::string& audioBackendName() const { return m_audioName; }
    // The file access in use: the one installed while this engine lives
    // (the game's, at launch), else the one in use before.
    FileAccess& files() { return FileAccess::shared(); }
    MainQueue& mainQueue() { return MainQueue::shared(); }
    // The glyph renderer text is drawn with.
    GlyphRenderer& glyphs() { return *m_glyphs; }
    // Replaces it by name ("freetype", "fake"); false (and no change) for
    // another name.
    bool setGlyphs(const std::string& name);
    // The interpreter (null until the game's script host makes one).
    LuaRuntime* script() { return m_script.get(); }

    // Takes the renderer (null removes it): it becomes current and draws the
    // stage's frames. It outlives the stage, so the scene's textures release
    // their GL names in its context.
    void setRenderer(std::unique_ptr<Renderer> renderer);
    Renderer* renderer() { return m_renderer.get(); }

    static Engine* current();

private:
    friend void installFacilities(Engine* engine);

    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<KeyValueStore> m_store;
    View m_view;
    NoticeBoard m_notices;
    std::unique_ptr<FileAccess> m_files;
    AudioEngine m_audio;
    std::string m_audioName;
    std::unique_ptr<LuaRuntime> m_script;
    std::unique_ptr<GlyphRenderer> m_glyphs;
    std::unique_ptr<Renderer> m_renderer;
    std::unique_ptr<StageRenderer> m_stageRenderer;
    std::unique_ptr<Stage> m_stage;
};

// The current engine. Reaching it before one was built is a programming
// error: the assertion box is raised and the program stops.
Engine& engine();

}  // namespace eng
