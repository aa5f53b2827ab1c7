// The points where the game states and the start-up reach managers of other
// parts of the game.
//
// Each hook is one call the start-up sequence, the release or a game state
// makes, in the words of the manager it reaches. The game state manager
// installs the calls of every manager that is built; a hook left empty is
// skipped (a manager whose part is not in the game yet). Tests replace hooks
// with recorders to check the order of the sequence.
#pragma once

#include <functional>
#include <string>
#include <vector>

// X(name) for every hook taking no argument and returning nothing, in the
// order the start-up and the release run them.
#define GAME_STATE_VOID_HOOKS(X)                                                                                \
    /* resource configuration (once) */                                                                         \
    X(resModeConfig)                                                                                            \
    /* game resources */                                                                                        \
    X(resPathInit)                                                                                              \
    X(userDataInit)                                                                                             \
    X(tablesInit) X(skillManagerInit) X(tablesAsyncInit) X(dataPoolInit) X(networkInit) X(eventsInit)           \
        X(eventsClearHandlers) X(scriptsInit) X(windowsInit) X(tablesWait) X(dataPoolInitAfter) X(audioInit)    \
            X(playerDataInit) X(removeLogo) /* release */                                                       \
        X(resPathPurge) X(userDataPurge) X(tablesPurge) X(skillManagerPurge) X(dataPoolPurge) X(networkPurge)   \
            X(eventsPurge) X(scriptsPurge) X(interfacesPurge) X(windowsPurge) X(audioPurge)                     \
                X(playerDataPurge)                                     /* state changes */                      \
        X(releaseAllUIRes) X(resetTimeScale) X(networkEnterBackground) /* the states' services */               \
        X(downloaderStart) X(downloaderStop) X(downloaderUpdate) X(playerResetData) X(combatInit) X(combatTerm) \
            X(clearCombatCopyId)

struct CGameStateHooks {
#define GAME_STATE_HOOK_FIELD(name) std::function<void()> name;
    GAME_STATE_VOID_HOOKS(GAME_STATE_HOOK_FIELD)
#undef GAME_STATE_HOOK_FIELD

    // Puts the start logo up; false when there is no root layer or no image.
    std::function<bool()> createLogo;
    // Queues an event on the bus by id.
    std::function<void(int id, const std::vector<std::string>& args)> pushEvent;
    // Whether the downloader installed a new patch package in this run.
    std::function<bool()> downloaderInstalledPatch;
    // The combat instance: exists, is server-driven, one update step.
    std::function<bool()> combatExists;
    std::function<bool()> combatIsPvp;
    std::function<void(float dt)> combatUpdate;
    // The network manager's disconnect-prompt flag.
    std::function<void(bool on)> setDisconnectPrompt;
    // Player model: server time in seconds, attribute read and write.
    std::function<int()> playerCurTime;
    std::function<int(int attr)> playerGetData;
    std::function<void(int attr, int value)> playerSetData;

    // Calls `fn(name, hook)` for every argument-less hook.
    template <class Fn>
    void forEachVoidHook(Fn fn) {
#define GAME_STATE_HOOK_VISIT(name) fn(#name, name);
        GAME_STATE_VOID_HOOKS(GAME_STATE_HOOK_VISIT)
#undef GAME_STATE_HOOK_VISIT
    }

    static void call(const std::function<void()>& hook) {
        if (hook) hook();
    }
};
