// The application object: the game's entry into the engine's loop.
//
// Launch configures the director (frame interval 1/38 s, statistics, high
// resolution and partial redraw off, delayed updates on), runs a scene with
// the UI root layer in it, creates the game state manager with its start logo
// and schedules the five per-frame managers at the priorities -1024 ... -1020
// (network, game states, windows, events, audio), so each frame runs them in
// that order before any other update. Everything else starts inside the game
// state manager's update. Background and foreground pause and resume the
// loop, the audio and the current state; destruction unschedules the
// managers and releases the process-wide singletons in a fixed order.
#pragma once

#include <functional>
#include <vector>

#include "engine/stage/app.h"
#include "platform/jni/native_entries.h"

namespace eng {
class Node;
}

class CGameApplication : public eng::App {
public:
    CGameApplication() = default;
    ~CGameApplication() override;

    bool launch() override;
    void enterBackground() override;
    void enterForeground() override;

    // One release step of the shutdown, in order; `name` is the singleton's
    // purge as the game names it.
    struct PurgeStep {
        const char* name;
        void (*purge)();
    };
    static const std::vector<PurgeStep>& ShutdownPurges();
    // Called after each shutdown step with its name (diagnostics and tests).
    static void SetShutdownObserver(std::function<void(const char* name)> observer);
};

// The renderer-initialisation entry: the platform calls it whenever the
// drawing surface is created. The first call makes and launches the
// application; later calls (a lost graphics context) only restore the
// graphics and post "event_come_to_foreground".
void RendererInit(int width, int height);

// The same entry as the engine's Java renderer calls it by name
// (GameRenderer.nativeInit(int width, int height)): a thin adapter over
// RendererInit.
extern "C" JNIEXPORT void JNICALL Java_org_gamecore_lib_GameRenderer_nativeInit(JNIEnv* env, jobject renderer,
                                                                                jint width, jint height);

// Schedules the node's per-frame update at the next priority of the
// process-wide counter (from -1024, never reset), not paused.
void PushScheduler(eng::Node* node);
void RemoveScheduler(eng::Node* node);

// A measuring aid for builds that want the start-up time: the second call
// logs "game start using %f ms" since the first.
void recordGameStartTime();
void recordGameStartFinishTime();

namespace game_testing {
// The counter's next value, and a reset for tests that launch more than once
// in one process.
int NextSchedulerPriority();
void ResetSchedulerPriority();
}  // namespace game_testing
