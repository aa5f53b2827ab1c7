#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/base/game_event_table.h"
#include "core/states/game_state_flow.h"
#include "core/states/lua_error_manager.h"

namespace {

using Names = std::vector<std::string>;

// A state machine whose every hook records its name; events are recorded as
// "EVENT_NAME(arg,...)".
struct Flow : ::testing::Test {
    std::unique_ptr<CGameStateFlow> flow;
    Names calls;
    bool installedPatch = false;
    bool combat = false, pvp = false;
    std::map<int, int> attrs;
    int now = 1000;

    void SetUp() override {
        CGameStateFlow::s_bPatchUpdate = false;
        makeFlow();
    }
    void makeFlow() {
        flow = std::make_unique<CGameStateFlow>();
        CGameStateHooks& h = flow->Hooks();
        h.forEachVoidHook([this](const char* name, std::function<void()>& hook) {
            std::string n = name;
            hook = [this, n] { calls.push_back(n); };
        });
        h.createLogo = [this] {
            calls.push_back("createLogo");
            return true;
        };
        h.pushEvent = [this](int id, const std::vector<std::string>& args) {
            std::string s = eventName(id) + "(";
            for (std::size_t i = 0; i < args.size(); ++i) s += (i ? "," : "") + args[i];
            calls.push_back(s + ")");
        };
        h.downloaderInstalledPatch = [this] { return installedPatch; };
        h.combatExists = [this] { return combat; };
        h.combatIsPvp = [this] { return pvp; };
        h.combatUpdate = [this](float) { calls.push_back("combatUpdate"); };
        h.setDisconnectPrompt = [this](bool on) { calls.push_back(on ? "promptOn" : "promptOff"); };
        h.playerCurTime = [this] { return now; };
        h.playerGetData = [this](int a) { return attrs[a]; };
        h.playerSetData = [this](int a, int v) { attrs[a] = v; };
        flow->Init();
    }
    void TearDown() override {
        flow.reset();
        CGameStateFlow::s_bPatchUpdate = false;
    }
    static std::string eventName(int id) {
        for (const auto& s : GetStandardCommandStub())
            if (s.id == id) return s.name;
        return std::to_string(id);
    }
    Names take() {
        Names out;
        out.swap(calls);
        return out;
    }
    // Runs the start-up to its end (logo frame, then the load).
    void startUp() {
        flow->CreateGameLogo();
        flow->Frame(0.025f);
        flow->Frame(0.025f);
        take();
    }
};

const Names kFirstStartUp = {"resPathInit",     "userDataInit",   "tablesInit",  "skillManagerInit",
                             "tablesAsyncInit", "dataPoolInit",   "networkInit", "eventsInit",
                             "scriptsInit",     "windowsInit",    "tablesWait",  "dataPoolInitAfter",
                             "audioInit",       "playerDataInit", "removeLogo",  "GED_APPLICATION_INITED()"};

// The logo frame runs only the resource configuration; the next frame the
// whole start-up in its order, ending with GED_APPLICATION_INITED; then
// nothing more, and no state is current.
TEST_F(Flow, StartUpRunsOnceInOrderAfterTheLogoFrame) {
    EXPECT_TRUE(flow->CreateGameLogo());
    take();
    flow->Frame(0.025f);
    EXPECT_EQ(take(), Names{"resModeConfig"});
    flow->Frame(0.025f);
    EXPECT_EQ(take(), kFirstStartUp);
    flow->Frame(0.025f);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(flow->GetCurrentStateType(), -1);
    EXPECT_EQ(flow->GetCurrGameState(), nullptr);

    // Without a logo (no root layer) the load runs in the first frame.
    CGameStateFlow::m_bGameInited = false;
    CGameStateFlow::m_bResModeInited = false;
    flow->Hooks().createLogo = [] { return false; };
    EXPECT_FALSE(flow->CreateGameLogo());
    flow->Frame(0.025f);
    EXPECT_EQ(take().size(), 1 + kFirstStartUp.size());
}

// A restart asked for while a battle runs ends the battle before the tables
// and the skill manager it uses are released.
TEST_F(Flow, PatchRestartDuringABattleEndsItFirst) {
    startUp();
    flow->ChangeGameState(GAME_STATE_RUN, "");
    combat = true;
    take();
    flow->RequestPatchRestart();
    take();
    flow->Frame(0.025f);
    const Names got = take();
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], "combatTerm");
    EXPECT_EQ(got[1], "resPathPurge");
}

// The patch restart asked for inside a handler tears nothing down at once;
// the next frame releases along the patch path and the frames after run the
// start-up again without rebuilding the registry, the event table or audio.
// Every later release, destruction included, keeps to the patch path.
TEST_F(Flow, PatchRestartRunsAtTheNextFrameInItsOrder) {
    startUp();
    flow->ChangeGameState(GAME_STATE_LOGIN, "");
    take();
    flow->RequestPatchRestart();
    EXPECT_EQ(take(), Names{"createLogo"});
    EXPECT_TRUE(CGameStateFlow::s_bPatchUpdate);
    EXPECT_TRUE(flow->IsReleasePending());
    EXPECT_TRUE(CGameStateFlow::m_bGameInited);

    flow->Frame(0.025f);
    const Names release = {"resPathPurge",  "userDataPurge", "tablesPurge",     "skillManagerPurge",
                           "dataPoolPurge", "scriptsPurge",  "interfacesPurge", "playerDataPurge"};
    Names want = release;
    want.push_back("resModeConfig");
    want.push_back("downloaderUpdate");  // the login state stays current and keeps running
    EXPECT_EQ(take(), want);

    flow->Frame(0.025f);
    const Names again = {"resPathInit",         "userDataInit",
                         "tablesInit",          "skillManagerInit",
                         "tablesAsyncInit",     "dataPoolInit",
                         "eventsClearHandlers", "scriptsInit",
                         "windowsInit",         "tablesWait",
                         "dataPoolInitAfter",   "playerDataInit",
                         "removeLogo",          "GED_APPLICATION_INITED()",
                         "downloaderUpdate"};
    EXPECT_EQ(take(), again);
    EXPECT_EQ(flow->GetCurrentStateType(), GAME_STATE_LOGIN);

    flow.reset();
    EXPECT_EQ(take(), release);

    // The switch ends with its application: one started later in the process
    // runs the first start-up, network registry and event table included.
    EXPECT_FALSE(CGameStateFlow::s_bPatchUpdate);
    makeFlow();
    flow->CreateGameLogo();
    flow->Frame(0.025f);
    take();
    flow->Frame(0.025f);
    EXPECT_EQ(take(), kFirstStartUp);
}

// The full release (no patch restart yet) purges everything in its order.
TEST_F(Flow, FullReleaseOrder) {
    startUp();
    flow.reset();
    EXPECT_EQ(take(),
              (Names{"resPathPurge", "userDataPurge", "tablesPurge", "skillManagerPurge", "dataPoolPurge",
                     "networkPurge", "eventsPurge", "scriptsPurge", "windowsPurge", "audioPurge", "playerDataPurge"}));
}

// State changes: the same state does nothing at all; leaving a state releases
// the windows' resources and resets the time scale; entering from no state
// does neither; each change to a state queues its event with the text.
TEST_F(Flow, ChangeGameState) {
    struct Step {
        int type;
        const char* text;
        Names calls;
        int current;
    };
    const Step steps[] = {
        {GAME_STATE_LOGIN, "", {"playerResetData", "GED_GAME_STATE_LOGIN()"}, 1},
        {GAME_STATE_LOGIN, "", {}, 1},
        {GAME_STATE_RUN, "", {"downloaderStop", "releaseAllUIRes", "resetTimeScale", "GED_GAME_STATE_RUN()"}, 2},
        {GAME_STATE_NONE, "", {"releaseAllUIRes", "resetTimeScale"}, -1},
        {GAME_STATE_NONE, "", {}, -1},
        {GAME_STATE_COMBAT, "Renew", {"GED_GAME_STATE_COMBAT(Renew)"}, 3},
        {GAME_STATE_DOWNLOAD,
         nullptr,
         {"promptOff", "releaseAllUIRes", "resetTimeScale", "downloaderStart", "GED_GAME_STATE_DOWNLOAD()"},
         0},
        {7, "", {"downloaderStop", "releaseAllUIRes", "resetTimeScale"}, 7},
        {GAME_STATE_RUN, "", {"GED_GAME_STATE_RUN()"}, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "to " << s.type);
        flow->ChangeGameState(s.type, s.text);
        EXPECT_EQ(take(), s.calls);
        EXPECT_EQ(flow->GetCurrentStateType(), s.current);
        EXPECT_EQ(flow->GetCurrGameState() != nullptr, s.current >= 0 && s.current <= 3);
    }
    EXPECT_EQ(flow->GetGameState(-1), nullptr);
    EXPECT_EQ(flow->GetGameState(4), nullptr);
}

// Only the first state of each type is kept.
TEST_F(Flow, RegisterKeepsTheFirstStateOfAType) {
    CGameStateBase* first = flow->GetGameState(GAME_STATE_RUN);
    flow->RegisterGameState(std::make_unique<CGameStateRun>(flow.get()));
    EXPECT_EQ(flow->GetGameState(GAME_STATE_RUN), first);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(flow->GetGameState(t)->GetType(), t);
}

// Leaving the download state restarts only when a patch was installed.
TEST_F(Flow, DownloadLeaveRestartsOnlyAfterAPatch) {
    startUp();
    for (bool patched : {false, true}) {
        SCOPED_TRACE(patched);
        installedPatch = patched;
        flow->ChangeGameState(GAME_STATE_DOWNLOAD, "");
        flow->ChangeGameState(GAME_STATE_LOGIN, "");
        EXPECT_EQ(flow->IsReleasePending(), patched);
        EXPECT_EQ(CGameStateFlow::s_bPatchUpdate, patched);
    }
}

// The combat state: no combat means no init and no prompt flag on entry;
// errors logged before entry raise nothing; several errors in one frame raise
// one GED_LUA_ERROR.
TEST_F(Flow, CombatStateErrorsAndPrompt) {
    CLuaErrorManager::getInstance()->AddErrorLog("before");
    flow->ChangeGameState(GAME_STATE_COMBAT, "");
    EXPECT_EQ(take(), Names{"GED_GAME_STATE_COMBAT()"});
    CGameStateFlow::m_bGameInited = true;  // skip the start-up in these frames
    CGameStateFlow::m_bResModeInited = true;
    flow->Frame(0.025f);
    EXPECT_TRUE(take().empty());
    CLuaErrorManager::getInstance()->AddErrorLog("one");
    CLuaErrorManager::getInstance()->AddErrorLog("two");
    flow->Frame(0.025f);
    EXPECT_EQ(take(), Names{"GED_LUA_ERROR()"});
    flow->Frame(0.025f);
    EXPECT_TRUE(take().empty());
    flow->ChangeGameState(GAME_STATE_RUN, "");
    EXPECT_EQ(take(), (Names{"promptOff", "releaseAllUIRes", "resetTimeScale", "GED_GAME_STATE_RUN()"}));

    combat = pvp = true;
    flow->ChangeGameState(GAME_STATE_COMBAT, "");
    EXPECT_EQ(take(),
              (Names{"releaseAllUIRes", "resetTimeScale", "combatInit", "promptOn", "GED_GAME_STATE_COMBAT()"}));
    flow->Frame(0.025f);
    EXPECT_EQ(take(), Names{"combatUpdate"});
    flow->ChangeGameState(GAME_STATE_RUN, "");
    EXPECT_EQ(take(), (Names{"combatTerm", "clearCombatCopyId", "promptOff", "releaseAllUIRes", "resetTimeScale",
                             "GED_GAME_STATE_RUN()"}));
    CGameStateFlow::m_bGameInited = false;
}

// The login countdown fires once when its time is reached; armed with 0 or
// less it never fires.
TEST_F(Flow, LoginCountdown) {
    auto* login = static_cast<CGameStateLogin*>(flow->GetGameState(GAME_STATE_LOGIN));
    struct Case {
        float seconds;
        int fireAt;
    };
    for (const Case c : {Case{1.0f, 4}, Case{0.0f, -1}, Case{-2.0f, -1}}) {
        SCOPED_TRACE(c.seconds);
        login->RequestLoginScheduling(c.seconds);
        int fired = -1, count = 0;
        for (int i = 1; i <= 10; ++i) {
            take();
            login->Update(0.25f);
            for (const auto& n : calls)
                if (n == "GED_LOGIN_SCHEDULING()") {
                    ++count;
                    if (fired < 0) fired = i;
                }
        }
        EXPECT_EQ(fired, c.fireAt);
        EXPECT_LE(count, 1);
    }
}

// The per-second tick and the stamina regeneration of the run state.
TEST_F(Flow, RunStateTickAndStrength) {
    auto* run = static_cast<CGameStateRun*>(flow->GetGameState(GAME_STATE_RUN));
    run->TickPerSecond(2.5f);  // at most one event per call
    run->TickPerSecond(-10.0f);
    EXPECT_EQ(run->getSecondSum(), 0.0f);
    EXPECT_EQ(take(), Names{"GED_UPDATE_SECOND()"});

    attrs = {{31, 100}, {4, 10}, {33, 60}, {34, 5}};
    flow->ChangeGameState(GAME_STATE_RUN, "");
    take();
    now += 130;  // two steps of 60 s, 10 s left over
    run->UpdateStrengh();
    EXPECT_EQ(attrs[4], 20);
    EXPECT_EQ(take(), Names{"GED_UPDATE_STRENG()"});
    now += 50;  // 10 + 50 = one more step
    run->UpdateStrengh();
    EXPECT_EQ(attrs[4], 25);
    now += 100000;  // capped at the maximum
    run->UpdateStrengh();
    EXPECT_EQ(attrs[4], 100);
    take();
    // At the maximum the accumulated seconds restart from zero.
    now += 59;
    run->UpdateStrengh();
    attrs[4] = 50;
    now += 30;
    run->UpdateStrengh();
    EXPECT_EQ(attrs[4], 50);
    EXPECT_TRUE(take().empty());
}

}  // namespace
