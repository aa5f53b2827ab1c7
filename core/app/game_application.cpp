/*
 * Carries the game from start to quit: the renderer entry gives the engine a factory for the
 * application, `launch` sets up the stage and schedules five managers for updates, and the
 * destructor undoes this. Release at quit is split between the destructor's purge list and hooks
 * that `launch` registers with the stage. The managers must leave the scheduler before they are
 * purged, since their update callbacks hold plain pointers. Going to the background stops the loop
 * and sound, and coming back restarts the loop and whichever sound is enabled.
 */
#include "core/app/game_application.h"

#include "core/app/game_wiring.h"
#include "core/audio/game_audio_manager.h"
#include "core/base/game_device_config.h"
#include "core/events/game_event_system.h"
#include "core/resources/paths/res_file_access.h"
#include "core/resources/paths/res_path_manager.h"
#include "core/resources/paths/sprite_frame_lookup.h"
#include "core/resources/paths/texture_set_manager.h"
#include "core/states/game_state_manager.h"
#include "core/tab/game_table_manager.h"
#include "engine/audio/audio_engine.h"
#include "engine/base/diagnostics.h"
#include "engine/render/frame_store.h"
#include "engine/scene/scene.h"
#include "engine/script/lua_runtime.h"
#include "engine/stage/engine.h"
#include "net/network_debug.h"
#include "net/network_manager.h"
#include "services/account_manager.h"
#include "services/client_url_request.h"
#include "services/res_downloader.h"
#include "services/thread_pool.h"
#include "services/user_document.h"
#include "services/word_filter_manager.h"
#include "ui/interface/ui_interface_manager.h"
#include "ui/label_nodes/label_dyn_bm_font.h"
#include "ui/layout/ui_data_cache.h"
#include "ui/particle_data_cache.h"
#include "ui/skeleton/skeleton_data_cache.h"
#include "ui/ui_window_manager.h"

namespace {

constexpr int FIRST_SCHEDULER_PRIORITY = -1024;
// Shared by all pushes and only ever counted up: `RemoveScheduler` does not give a number back, so
// a second launch in one process carries on from where the first stopped unless the counter is
// reset.
int g_schedulerPriority = FIRST_SCHEDULER_PRIORITY;

eng::WallTime g_startMark;

// The observer sits in a function-local static, so it is built on first use and does not depend on
// the order in which globals are initialised.
std::function<void(const char*)>& shutdownObserver() {
    static std::function<void(const char*)> observer;
    return observer;
}

// The purge list calls each entry without an object, while `end` needs the shared engine, hence
// this wrapper.
void endAudioEngine() { eng::AudioEngine::shared().end(); }
void purgeScriptEngine() { eng::ScriptEngineSlot::purge(); }

// The game's own releases in the director's teardown at quit, after the
// engine's configuration is purged: the texture sets, the resource paths,
// the layouts, the window registry, the layout reader, the particle
// descriptions. (The skeleton cache takes its place here with its subsystem.)
void releaseAtQuit() {
    // The calls run from top to bottom. The resource paths go after the texture sets and the UI
    // caches, and the skeleton cache goes last although its serializer goes first.
    CSkeletonDataSerializerImpl::purgeSharedImpl();
    CCTextrueSetManager::purgeManager();
    CUIDataCache::purgeSharedCache();
    CUIInterfaceManager::purgeSharedManager();
    CUIDataSerializerImpl::purgeSharedImpl();
    CCResPathManager::purgeManager();
    CCParticleDataCache::purgeCacheData();
    CSkeletonDataCache::purgeSharedCache();
}

}  // namespace

void PushScheduler(eng::Node* node) {
    if (!node) return;
    // The callback keeps the bare node pointer and does not own the node, so whoever destroys a
    // node must first pass it to `RemoveScheduler`.
    eng::engine().stage().scheduler().scheduleUpdate(node, g_schedulerPriority, false,
                                                     [node](float dt) { node->update(dt); });
    ++g_schedulerPriority;
}

void RemoveScheduler(eng::Node* node) {
    if (node) eng::engine().stage().scheduler().unscheduleUpdate(node);
}

void recordGameStartTime() { g_startMark = eng::engine().clock().wall(); }

void recordGameStartFinishTime() {
    const eng::WallTime now = eng::engine().clock().wall();
    // Seconds and microseconds are subtracted separately and joined as milliseconds: from 10 s
    // 200000 us to 12 s 700000 us is 2000 + 500 = 2500 ms.
    const double ms = static_cast<double>(now.seconds - g_startMark.seconds) * 1000.0 +
                      static_cast<double>(now.micros - g_startMark.micros) / 1000.0;
    eng::logLine("game start using %f ms", ms);
}

namespace game_testing {
// Tells which priority the next push will get without using it up.
int NextSchedulerPriority() { return g_schedulerPriority; }
// Moves only the counter; the scheduler itself is not touched, so nodes already pushed are not
// unscheduled.
void ResetSchedulerPriority() { g_schedulerPriority = FIRST_SCHEDULER_PRIORITY; }
}  // namespace game_testing

// ---------------------------------------------------------------- entries

void RendererInit(int width, int height) {
    // Passes a factory instead of an object, leaving it to the engine to create the application.
    eng::surfaceCreated(width, height, [] { return new CGameApplication(); });
}

// The exported name spells out the Java package, class and method by the JNI naming rule. Renaming
// or moving either side alone breaks the link between them.
extern "C" JNIEXPORT void JNICALL Java_org_gamecore_lib_GameRenderer_nativeInit(JNIEnv* /*env*/, jobject /*renderer*/,
                                                                                jint width, jint height) {
    RendererInit(static_cast<int>(width), static_cast<int>(height));
}

// ---------------------------------------------------------------- callbacks

bool CGameApplication::launch() {
    InstallGameWiring();
    // Every engine loader reads through the game's file access from here on:
    // resource names resolve through the resource paths and the packages.
    if (!ResFileAccess::current()) ResFileAccess::install();
    // Sprites made from a file find their frame inside the texture sets.
    eng::FrameStore::setFileLookup(spriteFrameByFile);

    eng::Engine& e = eng::engine();
    eng::Stage& stage = e.stage();
    stage.setView(&e.sharedView());
    stage.setDisplayStats(CGameDeviceConfig::IsDisplayFPS());
    // The interval is in seconds per frame: 30 frames per second gives about 0.033.
    stage.setAnimationInterval(1.0 / static_cast<double>(CGameDeviceConfig::GetFPS()));
    stage.enableHighResolution(CGameDeviceConfig::EnableRetinaDisplay());
    stage.setDelayUpdateDefault(true);
    stage.setPartlyDrawEnabled(false);

    eng::Scene* scene = eng::Scene::create();
    // The scene is created and started before the window manager hangs its root layer on it
    // further down.
    stage.startScene(scene);
    // Hooks run at the named point of the stage's teardown, not in the order they are added here;
    // the request pool below is tied to a different point.
    stage.addTeardownHook(eng::Stage::TeardownPoint::AFTER_CONFIGURATION_PURGED, &releaseAtQuit);
    // The request pool goes after the user-default store: a transfer still
    // running is cut short and its worker waited for.
    stage.addTeardownHook(eng::Stage::TeardownPoint::BEFORE_VIEW_ENDS, &CThreadPool::purge);
    CCParticleDataCache::installAsParticleSource();
    // The particle cache is emptied from two places: here whenever the stage purges its caches,
    // and once more in `releaseAtQuit`. Its purge therefore has to cope with being called
    // repeatedly.
    stage.addPurgeCachesHook(&CCParticleDataCache::purgeCacheData);
    stage.addPurgeCachesHook(&CCLabelDynBMFont::purgeCachedData);
    CUIWindowManager::SharedManager()->CreateUIRootLayer(scene);
    CGameStateManager::SharedManager()->CreateGameLogo();

    // The order of these calls sets the priorities. On a first launch with no earlier pushes, the
    // network manager gets -1024, then states -1023, windows -1022, events -1021 and audio -1020.
    // A manager added here also needs its `RemoveScheduler` call in the destructor.
    PushScheduler(CNetworkManager::SharedManager());
    PushScheduler(CGameStateManager::SharedManager());
    PushScheduler(CUIWindowManager::SharedManager());
    PushScheduler(CGameEventSystem::SharedManager());
    PushScheduler(CGameAudioManager::SharedManager());
    return true;
}

void CGameApplication::enterBackground() {
    eng::engine().stage().stopLoop();
    eng::AudioEngine::shared().pauseBackgroundMusic();
    eng::AudioEngine::shared().pauseAllEffects();
    CGameStateManager::SharedManager()->AppEnterBackground();
}

void CGameApplication::enterForeground() {
    CGameAudioManager* audio = CGameAudioManager::SharedManager();
    // Music and effects are resumed separately, each only if its setting is on, so sound the
    // player has switched off stays silent after a return to the game.
    if (audio->IsBackgroundMusicEnable()) eng::AudioEngine::shared().resumeBackgroundMusic();
    if (audio->IsEffectEnable()) eng::AudioEngine::shared().resumeAllEffects();
    eng::Stage& stage = eng::engine().stage();
    stage.startLoop();
    CGameStateManager::SharedManager()->AppEnterForeground();
    CUIWindowManager::SharedManager()->UpdateUIRootLayer();
    // With partial drawing on, the whole window is marked dirty so that everything is drawn again.
    // `launch` turns this mode off, so the line matters only if it was enabled later.
    if (stage.partlyDrawEnabled()) stage.addDirtyRect(eng::Rect(eng::Point(0, 0), stage.windowSize()), 2);
}

// ---------------------------------------------------------------- shutdown

const std::vector<CGameApplication::PurgeStep>& CGameApplication::ShutdownPurges() {
    // Built once and run from first to last by the destructor, so a row's position is its place in
    // the shutdown. The names serve only as reports to the observer.
    static const std::vector<PurgeStep> steps = {
        {"CUIWindowManager::purgeShared", &CUIWindowManager::purgeShared},
        {"CGameStateManager::purgeShared", &CGameStateManager::purgeShared},
        {"CNetworkManager::purgeShared", &CNetworkManager::purgeShared},
        {"CGameEventSystem::purgeShared", &CGameEventSystem::purgeShared},
        {"CGameAudioManager::PurgeShared", &CGameAudioManager::PurgeShared},
        {"QVAccountManager::purge", &QVAccountManager::purge},
        {"CQVExchangeRateList::purgeList", &CQVExchangeRateList::purgeList},
        {"CQVUrlRequestManager::PurgeRequestManager", &CQVUrlRequestManager::PurgeRequestManager},
        {"CResDownloader::purge", &CResDownloader::purge},
        {"CNetworkDebug::Purge", &CNetworkDebug::Purge},
        {"CUserDocument::Purge", &CUserDocument::Purge},
        {"ScriptEngineSlot::purge", &purgeScriptEngine},
        {"CWordFilterManager::purgeShared", &CWordFilterManager::purgeShared},
        {"AudioEngine::end", &endAudioEngine},
    };
    return steps;
}

// Replaces any earlier observer; an empty function turns the reports off, as the destructor tests
// it before each call.
void CGameApplication::SetShutdownObserver(std::function<void(const char*)> observer) {
    shutdownObserver() = std::move(observer);
}

CGameApplication::~CGameApplication() {
    // All five managers are unscheduled before the first purge, so no update callback is left
    // pointing at a released one. A manager that does not exist comes back as null, which
    // `RemoveScheduler` ignores.
    RemoveScheduler(CNetworkManager::existing());
    RemoveScheduler(CGameStateManager::existing());
    RemoveScheduler(CUIWindowManager::existing());
    RemoveScheduler(CGameEventSystem::existing());
    RemoveScheduler(CGameAudioManager::existing());
    for (const PurgeStep& step : ShutdownPurges()) {
        step.purge();
        // The report follows the purge, so a name reaching the observer means that step has
        // returned.
        if (shutdownObserver()) shutdownObserver()(step.name);
    }
    // The table names the scripts added belong to this run of the game.
    CGameTableManager::ForgetAddedTables();
}
