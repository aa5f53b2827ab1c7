/*
 * Runs the game's real start-up in this process and checks what its Lua script functions do,
 * through their results, the events they deliver, the requests a local test server decodes and the
 * Java calls recorded. The fixture builds a throwaway resource folder, a renderer, an engine and
 * the application, and it notes delivered events in one shared list. A test first steps frames
 * until the start-up's script cases have run, because the Harness table and the loaded tables
 * exist only from then on. After that it feeds the models or the server, runs script text and
 * compares. Much of the state is process-wide, so tests put back or purge what they changed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "combat/combat.h"
#include "combat/skill_manager.h"
#include "core/app/game_application.h"
#include "core/events/game_event_system.h"
#include "core/states/game_state_manager.h"
#include "core/states/script_system.h"
#include "core/tab/game_table_manager.h"
#include "engine/testing/captures.h"
#include "engine/data/file_access.h"
#include "engine/stage/engine.h"
#include "engine/testing/frame_pump.h"
#include "engine/render/gl_backend.h"
#include "engine/render/renderer.h"
#include "engine/stage/stage_renderer.h"
#include "engine/script/lua_api.h"
#include "script/script_constants.h"
#include "player/player_card_data.h"
#include "services/res_downloader.h"
#include "engine/base/diagnostics.h"
#include "core/resources/paths/res_path_manager.h"
#include "services/user_data.h"
#include "services/sdk_bridge.h"
#include "platform/jni/desktop/desktop_java.h"
#include "platform/device/device.h"
#include "platform/device/analytics.h"
#include "table_fixtures.h"
#include "net/network_manager.h"
#include "player/player_data.h"
#include "tools/test_server/test_server.h"
#include <chrono>
#include <thread>

namespace {

// The script cases of tests/script/harness, named in its "logicScript"
// table, run by the real start-up of the game in this process, drawing on
// the recording GL backend, with the demo's other tables.
struct ScriptHarness : ::testing::Test {
    // The resource root of this one test: SetUp makes and fills it, TearDown deletes it.
    std::string dir;
    // Declared before the stage renderer, which is built on a reference to it. Members are
    // destroyed in reverse order, so the renderer outlives its user.
    std::unique_ptr<eng::Renderer> renderer;
    std::unique_ptr<eng::StageRenderer> stageRenderer;
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<eng::testing::FramePump> pump;
    // One line per delivered event: the name, then a blank and the text for each argument. An
    // event with a single empty argument therefore ends in a blank, as in "GED_GAME_STATE_LOGIN ",
    // while one without arguments does not.
    std::vector<std::string> delivered;

    void SetUp() override {
        const std::string source = GAME_SOURCE_DIR;
        // mkdtemp writes the chosen name over the six X, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/script_harness_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // The harness files are copied after the demo's, so on an equal name the harness file
        // wins. The stars stand outside the quotes because the shell would not expand them inside.
        // The parts are joined by &&, so a failed step gives a non-zero result and stops SetUp.
        const std::string copy = "cp '" + source + "/demo/tables/'*.tab '" + source + "/demo/logo.png' '" + source +
                                 "/demo/MultilingualConfig.txt' '" + source + "/demo/TextureFilterNearest.txt' '" +
                                 dir + "/' && cp '" + source + "/tests/script/harness/'* '" + dir + "/' && touch '" +
                                 dir + "/resourceMap.txt'";
        ASSERT_EQ(std::system(copy.c_str()), 0);
        ASSERT_TRUE(script_testing::writeFixtures(dir, script_testing::scriptFixtures()));
        eng::FileAccess::shared().setResourceRoot(dir);

        std::string error;
        // The size is the one given to nativeInit below, so the drawing surface and the
        // application agree on 1136 by 640.
        renderer = std::make_unique<eng::Renderer>(eng::makeGlBackend("recording", 1136, 640, false, &error));
        renderer->makeCurrent();
        ASSERT_TRUE(renderer->init()) << error;
        stageRenderer = std::make_unique<eng::StageRenderer>(*renderer);
        eng::Engine::Options options;
        options.clock = std::make_unique<eng::ManualClock>();
        engine = std::make_unique<eng::Engine>(std::move(options));
        engine->stage().setRenderer(stageRenderer.get());
        pump = std::make_unique<eng::testing::FramePump>(*engine);
        game_testing::ResetSchedulerPriority();
        // Set before the start-up, so that events delivered during it are noted too. The lambda
        // holds this fixture's address, which is why TearDown removes it before the fixture goes.
        CGameEventSystem::SharedManager()->SetDeliveryObserver([this](const sCommand& c) {
            std::string s = c.stub->name;
            for (const auto& a : c.args) s += " " + a;
            delivered.push_back(s);
        });
        // The start-up is entered by a direct call, with null for the Java environment and class.
        // The resource root, engine and stage renderer have to be in place by now, and the
        // application must exist afterwards.
        Java_org_gamecore_lib_GameRenderer_nativeInit(nullptr, nullptr, 1136, 640);
        ASSERT_NE(eng::App::shared(), nullptr);
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when an assertion ended SetUp early, so the event system
        // and the engine are tested for null here, and the delete below accepts a null
        // application.
        if (CGameEventSystem::existing()) CGameEventSystem::existing()->SetDeliveryObserver(nullptr);
        delete eng::App::shared();
        // The stage is given a null renderer before the renderers are destroyed with the fixture.
        // The pump refers to the engine and so is reset ahead of it.
        if (engine) engine->stage().setRenderer(nullptr);
        pump.reset();
        engine.reset();
        eng::FileAccess::shared().setResourceRoot("");
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // Asked for at each use instead of being kept, so no interpreter pointer is carried across a
    // patch restart.
    static lua_State* L() { return CScriptSystem::LuaState(); }
    // Harness.<field> pushed onto the stack.
    static void harnessField(const char* field) {
        // The table is removed from beneath its field, which leaves the stack one value higher.
        // The caller pops that one value.
        lua_getglobal(L(), "Harness");
        lua_getfield(L(), -1, field);
        lua_remove(L(), -2);
    }
    // How many times the start-up's cases have run. It is 0 while there is no interpreter, and
    // also while the field is nil, since lua_tonumber turns nil into 0. That lets runUntilRound
    // poll it from the very first frame.
    static int round() {
        if (!L()) return 0;
        harnessField("round");
        const int r = static_cast<int>(lua_tonumber(L(), -1));
        lua_pop(L(), 1);
        return r;
    }
    // Steps at most 20 frames until round n is reached. Running out of frames is not reported
    // here; checkRound finds it by comparing the round. The step after the loop leaves a frame for
    // events the cases have queued, which checkRound expects to be delivered.
    void runUntilRound(int n) {
        for (int i = 0; i < 20 && round() < n; ++i) pump->step();
        pump->step();
        // The table cases read every table: they run once the loader joined.
        CGameTableManager::SharedManager()->WaitTablesLoaded();
        ASSERT_TRUE(CScriptSystem::SharedManager()->DoString("TableCases_Run()"));
    }

    // Every case result of the last round passes; every box was named by a
    // case.
    void checkRound(int n, eng::testing::BoxCapture& boxes) {
        // A failed ASSERT leaves this helper alone, and the calling test goes on with its next
        // statement.
        ASSERT_EQ(round(), n);
        harnessField("results");
        ASSERT_TRUE(lua_istable(L(), -1));
        const int count = static_cast<int>(lua_objlen(L(), -1));
        std::set<std::string> suites;
        // Lua arrays start at 1. With the row on top, each push moves it one place down, hence the
        // indexes -1, -2 and -3. The name then stands at -3, the pass flag at -2 and the detail at
        // -1, and the four pops also take the row.
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(L(), -1, i);
            lua_getfield(L(), -1, "name");
            lua_getfield(L(), -2, "pass");
            lua_getfield(L(), -3, "detail");
            const std::string name = lua_tostring(L(), -3);
            // The suite is the part before the slash, so "combat/x" gives "combat". A name without
            // a slash counts as a suite of its own.
            suites.insert(name.substr(0, name.find('/')));
            EXPECT_TRUE(lua_toboolean(L(), -2)) << name << ": " << lua_tostring(L(), -1);
            lua_pop(L(), 4);
        }
        // Compared as a whole set, so a suite that did not run fails here although none of its
        // cases could report it. A new suite in the scripts has to be added to this list.
        EXPECT_EQ(suites, (std::set<std::string>{"combat", "constants", "frame", "gamestate", "names", "signatures",
                                                 "tables"}));
        lua_pop(L(), 1);
        // A multiset, because two cases may name the same text and then two boxes have to show. A
        // box found removes one entry by its iterator; erasing by text would remove both and let a
        // missing second box pass.
        std::multiset<std::string> named;
        harnessField("boxes");
        for (int i = 1; i <= static_cast<int>(lua_objlen(L(), -1)); ++i) {
            lua_rawgeti(L(), -1, i);
            named.insert(lua_tostring(L(), -1));
            lua_pop(L(), 1);
        }
        lua_pop(L(), 1);
        for (const eng::BoxRecord& b : boxes.boxes()) {
            auto it = named.find(b.text);
            EXPECT_NE(it, named.end()) << "a box no case names: " << b.title << ": " << b.text;
            if (it != named.end()) named.erase(it);
        }
        // What remains was named but not matched by a box.
        for (const std::string& missing : named) ADD_FAILURE() << "a box a case names did not show: " << missing;
        // The next round counts from nothing, so boxes of round 1 cannot satisfy names of round 2.
        boxes.clear();
        // The list ending at nil queued the event with the one text "a".
        int lists = 0;
        for (const std::string& d : delivered)
            if (d.rfind("HARNESS_LIST", 0) == 0) {
                EXPECT_EQ(d, "HARNESS_LIST a");
                ++lists;
            }
        EXPECT_EQ(lists, 1);
        // Without this the second round would find two HARNESS_LIST events and fail the count of
        // one.
        delivered.clear();
    }

    // The state changes through the script table, each followed by a frame:
    // the state current afterwards and the game-state events (and the one the
    // run change names) delivered in that frame, an event's texts after its
    // name.
    void checkStateChanges(eng::testing::BoxCapture& boxes) {
        // Runs one function of GameStateSteps and returns "state events". The list is cleared
        // first, the script's answer is read, and the frame after it delivers the events. With
        // nothing delivered the result still has the joining blank, as in "-1 ".
        auto step = [this](const char* name) {
            delivered.clear();
            std::string state = "<error>";
            // tostring makes a number and nil alike into a text, so the lua_tostring below has a
            // string to give.
            const std::string code = std::string("Harness.out = tostring(GameStateSteps.") + name + "())";
            if (CScriptSystem::SharedManager()->DoString(code.c_str())) {
                harnessField("out");
                state = lua_tostring(L(), -1);
                lua_pop(L(), 1);
            }
            pump->step();
            std::string events;
            // Events with other names may arrive in the same frame, so they are left out of the
            // comparison.
            for (const std::string& d : delivered)
                if (d.rfind("GED_GAME_STATE_", 0) == 0 || d.rfind("GED_SHOW_MAINFACE", 0) == 0) events += "[" + d + "]";
            return state + " " + events;
        };
        // The steps build on one another: no state, then 1, then 2, then none again. They can't be
        // reordered or run singly with these expected values.
        EXPECT_EQ(step("current"), "-1 ");
        EXPECT_EQ(step("loginTwice"), "1 [GED_GAME_STATE_LOGIN ]");
        // The brackets follow the order of delivery, so this also requires the state event to come
        // before the one named in the change.
        EXPECT_EQ(step("runWithEvent"), "2 [GED_GAME_STATE_RUN ][GED_SHOW_MAINFACE]");
        EXPECT_EQ(step("toNull"), "-1 ");
        for (const eng::BoxRecord& b : boxes.boxes()) ADD_FAILURE() << b.title << ": " << b.text;
        delivered.clear();
    }
    // A test game server on a scenario, the game's network pointed at it.
    static std::unique_ptr<testserver::TestGameServer> serve(const std::string& text) {
        // The caller has to keep the returned pointer as long as it needs the server, since
        // nothing else owns it. The checks are EXPECT because ASSERT needs a function that returns
        // void.
        testserver::Scenario scenario;
        std::string error;
        EXPECT_TRUE(testserver::parseScenario(text, scenario, error)) << error;
        auto server = std::make_unique<testserver::TestGameServer>(scenario);
        EXPECT_TRUE(server->start(error)) << error;
        // The port is read after the start and handed to the game, so no fixed port number is
        // needed here.
        CNetworkManager::SharedManager()->SetServerAddress("127.0.0.1", std::to_string(server->port()));
        return server;
    }
    // Frames (a millisecond apart) until `done` holds, at most 3000.
    void pumpUntil(const std::function<bool()>& done) {
        // Gives up without a failure after 3000 frames, so the caller must check its condition
        // again afterwards. The sleep is in real time: the server's answers come over a socket and
        // need time that stepping frames alone does not give.
        for (int i = 0; i < 3000 && !done(); ++i) {
            pump->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The card requests of the scripts as the test game server decodes them
    // (the session header comes first in each).
    void checkCardRequests() {
        auto served = serve("limit time 20\n");
        testserver::TestGameServer& server = *served;
        ASSERT_TRUE(CScriptSystem::SharedManager()->DoString(
            "Global:SendMsgDecompose(1, 9) Global:SendMsgSmileRecommendCardGroup(8) "
            "Global:SendMsgSaveRecommendCardGroup(8) Global:SendMsgGm('add gold 100')"));
        // Waiting for at least four, followed by a check for exactly four, lets a surplus request
        // that has already arrived fail the test.
        pumpUntil([&] { return server.requests().size() >= 4; });
        const auto got = server.requests();
        ASSERT_EQ(got.size(), 4u);
        // In the order of sending, which is also the order in which the server is expected to see
        // them.
        const struct {
            int id;
            const char* fields;
        } want[] = {
            {29, "mode=1, card_id=9"}, {203, "group_id=8"}, {205, "group_id=8"}, {0, "command=\"add gold 100\""}};
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].id, want[i].id);
            const std::string& f = got[i].fields;
            // Only the end of the decoded fields is compared, because the session header stands in
            // front. For "group_id=8" n is 10, so the last ten characters count. Fields shorter
            // than n are compared whole, as the subtraction would wrap around and substr would
            // throw.
            const std::size_t n = std::string(want[i].fields).size();
            EXPECT_EQ(f.size() >= n ? f.substr(f.size() - n) : f, want[i].fields) << got[i].name << " {" << f << "}";
        }
        EXPECT_TRUE(server.problems().empty());
    }
};

// Goes through the start-up twice in one process, to show that registering the script functions
// again after a release gives the same results, boxes and events as the first time.
TEST_F(ScriptHarness, CasesPassAfterTheFirstAndSecondRegistration) {
    eng::testing::BoxCapture boxes;
    runUntilRound(1);
    checkRound(1, boxes);

    // The constants are registered in the order the case file lists them.
    lua_getglobal(L(), "ExpectedConstants");
    // Checked with ASSERT before the loop, since the loop uses the count of the C++ table to index
    // the Lua one.
    ASSERT_EQ(static_cast<std::size_t>(lua_objlen(L(), -1)), script::kScriptConstantCount);
    for (std::size_t i = 0; i < script::kScriptConstantCount; ++i) {
        // Entry i here is row i + 1 in Lua, and a row is a name followed by its value. After both
        // pushes the name is at -2 and the value at -1; three pops take them and the row.
        lua_rawgeti(L(), -1, static_cast<int>(i + 1));
        lua_rawgeti(L(), -1, 1);
        lua_rawgeti(L(), -2, 2);
        EXPECT_STREQ(script::kScriptConstants[i].name, lua_tostring(L(), -2)) << i;
        EXPECT_EQ(script::kScriptConstants[i].value, lua_tonumber(L(), -1)) << i;
        lua_pop(L(), 3);
    }
    lua_pop(L(), 1);

    // A patch restart registers everything again and runs the cases again.
    ASSERT_TRUE(CScriptSystem::SharedManager()->DoString("GameState:GameStateRelease()"));
    // The release is carried out in a later frame, so the round still reads 1 at this point and
    // the loop steps through both the release and the new start-up.
    runUntilRound(2);
    checkRound(2, boxes);
}

// A handler that asks for the patch restart during a local battle: the
// battle and everything it uses live on to the end of that frame; the next
// frame ends the battle before the tables and the skill manager are freed,
// and the start-up runs again with the cases passing as before.
TEST_F(ScriptHarness, GameStateReleaseFromAHandlerDuringALocalBattle) {
    // Made before the first frame, because checkRound compares it with the boxes shown during the
    // start-up.
    eng::testing::BoxCapture boxes;
    runUntilRound(1);
    checkRound(1, boxes);
    // The type has to be set before the state changes, since the change creates the battle. Type 0
    // gives one for which is_pve() holds; once the battle has ended the type reads -1 again.
    battle::combat::s_type = 0;
    ASSERT_TRUE(CScriptSystem::SharedManager()->DoString("GameState:StateChangeToCombat()"));
    ASSERT_NE(battle::combat::current(), nullptr);
    ASSERT_TRUE(battle::combat::current()->is_pve());
    ASSERT_EQ(CGameStateManager::SharedManager()->GetCurrentStateType(), GAME_STATE_COMBAT);
    // A frame without a release comes first. If the battle survives it, its later end can be put
    // down to the release.
    pump->step();
    ASSERT_NE(battle::combat::current(), nullptr) << "the battle ended on its own";

    // The handler keeps references to these two locals, so HARNESS_RELEASE must not be delivered
    // once the test body has ended.
    int handled = 0;
    bool battleAfterRelease = false;
    ASSERT_TRUE(CScriptSystem::SharedManager()->DoString("Global:NewCommandRegister('HARNESS_RELEASE')"));
    CGameEventSystem::SharedManager()->CommandRegisterHandler(
        "HARNESS_RELEASE",
        [&](const sCommand&, int) {
            ++handled;
            EXPECT_TRUE(CScriptSystem::SharedManager()->DoString("GameState:GameStateRelease()"));
            // Read right after the script call and still inside the handler: the call has merely
            // asked for the release, so the battle must be there.
            battleAfterRelease = battle::combat::current() != nullptr;
        },
        0);
    ASSERT_TRUE(CScriptSystem::SharedManager()->DoString("Global:PushEvent('HARNESS_RELEASE')"));
    pump->step();
    ASSERT_EQ(handled, 1);
    EXPECT_TRUE(battleAfterRelease);
    // The whole frame has passed and the release is still waiting, with the battle untouched. Code
    // that runs later in the handler's frame may therefore go on using it.
    EXPECT_TRUE(CGameStateManager::SharedManager()->IsReleasePending());
    EXPECT_NE(battle::combat::current(), nullptr);

    // The release ends the battle while the tables and the skill manager it
    // uses are still there.
    CGameStateHooks& hooks = CGameStateManager::SharedManager()->Hooks();
    // A copy of the real hook, taken before it is replaced. The wrapper looks at the state and
    // then calls this copy, so the battle ends just as it would without the test.
    const std::function<void()> term = hooks.combatTerm;
    int runningAtTerm = 0;
    bool storesAtTerm = false;
    hooks.combatTerm = [&] {
        // The hook may also be called with no battle running, and such a call is not counted.
        // After the real hook has ended the battle a further call finds none, so the expected
        // count is 1.
        if (battle::combat::current()) {
            ++runningAtTerm;
            // Has to be read before term() runs: it records that the skill manager and table 1 are
            // both present at the moment the battle is about to end.
            storesAtTerm = battle::skill_manager::_instance && CGameTableManager::SharedManager()->GetTableData(1);
        }
        term();
    };
    pump->step();
    // The wrapper refers to locals of this test and must not stay installed when they go.
    hooks.combatTerm = term;
    EXPECT_EQ(runningAtTerm, 1);
    EXPECT_TRUE(storesAtTerm);
    EXPECT_FALSE(CGameStateManager::SharedManager()->IsReleasePending());
    EXPECT_EQ(battle::combat::current(), nullptr);
    EXPECT_EQ(battle::combat::s_type, -1);
    // The combat state stays current through the restart; the start-up's
    // cases expect none, so it is left (with no battle to end) before they run.
    EXPECT_EQ(CGameStateManager::SharedManager()->GetCurrentStateType(), GAME_STATE_COMBAT);
    CGameStateManager::SharedManager()->ChangeGameState(-1, "");
    runUntilRound(2);
    checkRound(2, boxes);
    // The restart has not delivered the event a second time.
    EXPECT_EQ(handled, 1);
}

// Each test has its own application, whichever test ran before it in the
// process (one that restarted, above).
TEST_F(ScriptHarness, StateChangesAndTheirEvents) {
    runUntilRound(1);
    // The start-up's cases have shown their boxes; the state changes show none.
    eng::testing::BoxCapture boxes;
    checkStateChanges(boxes);
}

TEST_F(ScriptHarness, CardRequestsReachTheGameServer) {
    runUntilRound(1);
    checkCardRequests();
}

// Sets the downloader's states by hand and looks at the outcome right after each script call. No
// frame is stepped in between, so what is checked comes from the call and not from the downloader
// moving on.
TEST_F(ScriptHarness, DownloaderFunctionsDriveTheDownloader) {
    eng::testing::BoxCapture boxes;
    runUntilRound(1);
    CResDownloader* d = CResDownloader::shared();
    auto run = [](const char* code) { return CScriptSystem::SharedManager()->DoString(code); };

    ASSERT_TRUE(run("GameState:InitDownloader('http://127.0.0.1:9/res/')"));
    EXPECT_EQ(d->GetBaseUrl(), "http://127.0.0.1:9/res/");
    // A nil address leaves the earlier one in place instead of clearing it.
    ASSERT_TRUE(run("GameState:InitDownloader(nil)"));
    EXPECT_EQ(d->GetBaseUrl(), "http://127.0.0.1:9/res/");

    // Agreement counts only while the downloader waits for it.
    for (int state : {0, 1, 3, 4, 5, 6}) {
        d->SetResDownloadState(state);
        // The next state is made equal to the current one, so a change made by ResDownloadAgreed
        // would show. Outside CHECK_VERSION it has to leave the value as it was.
        d->SetResDownloadNextState(state);
        ASSERT_TRUE(run("GameState:ResDownloadAgreed()"));
        EXPECT_EQ(d->GetNextState(), state) << state;
    }
    d->SetResDownloadState(CResDownloader::CHECK_VERSION);
    ASSERT_TRUE(run("GameState:ResDownloadAgreed()"));
    EXPECT_EQ(d->GetNextState(), CResDownloader::REQUEST_PATCH);

    // Starting from idle chooses the next state, and stopping brings the state back to idle, so
    // the downloader can be started again.
    d->SetResDownloadState(CResDownloader::IDLE);
    ASSERT_TRUE(run("GameState:StartDownloader()"));
    EXPECT_TRUE(d->IsRunning());
    EXPECT_EQ(d->GetNextState(), CResDownloader::REQUEST_VERSION);
    ASSERT_TRUE(run("GameState:StopDownloader()"));
    EXPECT_FALSE(d->IsRunning());
    EXPECT_EQ(d->GetState(), CResDownloader::IDLE);

    // A key without a text comes back unchanged, so the script has something to show.
    d->SetError("no such text key");
    ASSERT_TRUE(run("Harness.err = GameState:GetDownloadError()"));
    lua_getglobal(L(), "Harness");
    lua_getfield(L(), -1, "err");
    EXPECT_STREQ(lua_tostring(L(), -1), "no such text key");
    lua_pop(L(), 2);
    // The downloader is shared by the process. Freeing it keeps these states out of the next test,
    // and d must not be used after this.
    CResDownloader::purge();
}

// The results of a script expression, each shown by tostring and joined by
// blanks (nil as "nil").
std::string results(const std::string& expr) {
    // select('#', ...) counts trailing nils, which the length of a table would lose: two nils give
    // "nil nil". The extra parentheses cut select down to one value. No result and one empty
    // string both read "". In an expression "f() or g()", a setter without a result counts as nil,
    // so g is called and just its first value is kept.
    const std::string code =
        "local function show(...) local out = {} for i = 1, select('#', ...) do "
        "out[#out + 1] = tostring((select(i, ...))) end return table.concat(out, ' ') end "
        "Harness.out = show(" +
        expr + ")";
    // An error in the script becomes a text of its own, so the comparison in the caller fails and
    // shows the expression.
    if (!CScriptSystem::SharedManager()->DoString(code.c_str())) return "<error>";
    lua_State* L = CScriptSystem::LuaState();
    lua_getglobal(L, "Harness");
    lua_getfield(L, -1, "out");
    // The text is copied before the pop, because Lua may free a string that is no longer on the
    // stack.
    std::string out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<none>";
    lua_pop(L, 2);
    return out;
}

TEST_F(ScriptHarness, OwnedCardsLotteryAndRecommendedDecks) {
    eng::testing::BoxCapture boxes;
    runUntilRound(1);
    CPlayerCardData* cards = CPlayerCardData::Shared();
    // Owned cards name rows of the generated card table (ids row * 1000).
    cards->AddCard(1, 1000, 3, 0, 0);
    // With counts 3 and 4 the two readings of GetCardCount differ: mode 0 gives the sum 7 and mode
    // 1 the two entries.
    cards->AddCard(1, 2000, 4, 0, 0);
    cards->AddCard(2, 777, 1, 0, 0);
    // The key holds the first number in the upper half and the second in the lower 16 bits: 3 *
    // 65536 + 25 = 196633, which GetLottery returns whole in mode 0 and split as "3 25" in mode 1.
    // The keys keep the order of adding, so index 2 gives "2 7".
    cards->AddLottery(CPlayerCardData::MakeItemKey(3, 25));
    cards->AddLottery(CPlayerCardData::MakeItemKey(1, 1000));
    cards->AddLottery(CPlayerCardData::MakeItemKey(2, 7));
    cards->SetSmileRecommendCardGroup(5, sRecommendCardGroup{1, 12});

    // Index 1 of kind 1 is card 2000, so its cells come from row 2, such as 2004 for column 4. An
    // unknown or wrongly typed part name does not fail alike: {} gives the base values, while
    // 'skill' gives none. Indexes outside the list answer with -1 or with nothing, depending on
    // the function.
    const struct {
        const char* expr;
        const char* want;
    } cases[] = {
        {"Global:GetCardCount(9, 0)", "-1"},
        {"Global:GetCardCount(1, 0)", "7"},
        {"Global:GetCardCount(1, 1)", "2"},
        {"Global:GetCardIndexById(1, 2000)", "1"},
        {"Global:GetCardIndexById(1, 5)", "-1"},
        {"Global:GetLotteryNum()", "3"},
        {"Global:GetLottery(-1, 0)", ""},
        {"Global:GetLottery(0, 0)", "196633"},
        {"Global:GetLottery(0, 1)", "3 25"},
        {"Global:GetLottery(2, 1)", "2 7"},
        {"Global:GetLottery(5, 0)", "-1"},
        {"Global:GetLottery(5, 1)", "-1 -1"},
        {"Global:GetCardInfo(1, 0, 'doc')", "r1c32 r1c33 r1c34"},
        {"Global:GetCardInfo(1, 0, 'skill')", ""},
        {"Global:GetCardInfo(1, 1)", "r2c1 2004 2005 2006 2007 2008 2009 2010 r2c28"},
        {"Global:GetCardInfo(1, 1, 'base')", "r2c1 2004 2005 2006 2007 2008 2009 2010 r2c28"},
        {"Global:GetCardInfo(1, 1, {})", "r2c1 2004 2005 2006 2007 2008 2009 2010 r2c28"},
        {"Global:GetCardInfo(1, 1, 'frame')", "r2c27"},
        {"Global:GetCardInfo(1, 1, 'frame2')", "r2c29"},
        {"Global:GetCardInfo(1, 1, 'tip')", "r2c35"},
        {"Global:GetCardInfo(1, 2, 'doc')", ""},
        {"Global:GetCardInfo(2, 0, 'doc')", ""},
        {"Global:GetSmileRecommendCardGroupById(5)", "true 12"},
        {"Global:GetSmileRecommendCardGroupById(6)", "false 0"},
        {"Global:SendMsgLottery(3)", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(results(c.expr), c.want) << c.expr;
    // pcall returns false and the message, and select takes the message. gsub strips the leading
    // chunk name and line number, so the expectation does not depend on them; the outer
    // parentheses drop its second result. Global itself counts as Param 1, which makes 'x' Param
    // 2.
    EXPECT_EQ(results("((select(2, pcall(Global.GetCardInfo, Global, 'x', 0))):gsub('^.-:%d+: ', ''))"),
              "ToLua Error 'CGlobalScriptFunction::GetCardInfo' Param 2 is not Number.");
    EXPECT_EQ(results("Global:RemoveAllLottery()"), "");
    EXPECT_EQ(results("Global:GetLotteryNum()"), "0");
    // The card data is shared by the process and would otherwise carry these cards into the next
    // test.
    CPlayerCardData::PurgeShared();
}

// The player-data functions over the real models, fed directly: each case
// is an expression and its results. The generated tables give the rows
// (integer cell row * 1000 + column, text cell "r<row>c<col>").
TEST_F(ScriptHarness, PlayerDataFunctionsReadAndChangeTheModels) {
    eng::testing::BoxCapture boxes;
    runUntilRound(1);
    CPlayerData* p = CPlayerData::SharedData();
    CPlayerCardData* cards = CPlayerCardData::Shared();
    // 2^53 + 1 = 9007199254740993 is the first whole number a double can't hold. As a Lua number
    // it would become ...992, the value of big - 1. The cases pass both as texts and expect to
    // find the first and not the second, so an id that went through a number on its way would
    // fail.
    const std::int64_t big = (std::int64_t{1} << 53) + 1;

    p->PushTask(sTaskInfoList{1000, 1, 11, 2, 5, 1});
    p->PushTask(sTaskInfoList{7, 0, 0, 0, 0, 0});  // no "taskmain" row
    p->PushDaily(sDailyInfo{2000, {0, 0, 1, 0}});
    p->PushActivity(3, sActivity{1000, {4, 5, 6}});
    // The lower half 0xFFFF is read back as a signed 16-bit number, so the award answers "3 -1 4".
    // The mail item below does the same with "2 -1 3".
    p->GetAwardData().keys[0] = CPlayerCardData::MakeItemKey(3, 0xFFFF);
    p->GetAwardData().counts[0] = 4;
    // The number of awards is kept apart from the arrays. With 1, index 0 answers and index 1
    // gives nothing.
    p->GetAwardData().number = 1;
    cards->SetCardGroupInfo(0, "Deck");
    cards->AddCardIntoGroup(0, sCardInfo{1000, 2, 0, 0});
    // It stays in the deck although it has no row: GetCardInfoInCardGroup(0, 1) answers "5 3".
    cards->AddCardIntoGroup(0, sCardInfo{5, 3, 0, 0});  // no "card" row
    cards->AddSkillIntoGroup(4, sCardInfo{1000, 1, 0, 0});
    p->PushFriendData(FriendData{big, "Ann", {1, 2, 3, 4, 5, 6}});
    p->PushFirendMessage(FriendMessage{1, "a", "b", 7, 8});
    // This id needs more than 32 bits but lies below 2^53, so a script may pass it as a number and
    // still hit the right message.
    p->PushFirendMessage(FriendMessage{100000000000001, "c", "d", 9, 10});
    sMailData mail;
    mail.refId = 77;
    mail.text1 = "t1";
    mail.affix.items.push_back(sCardInfo{CPlayerCardData::MakeItemKey(2, 0xFFFF), 3, 0, 0});
    p->SetMailInfoToMap(1, big, mail);
    // A negative id checks two things: the mails are ordered by signed value, so -5 comes before
    // big, and the id is shown to the script as an unsigned number.
    p->SetMailInfoToMap(1, -5, sMailData{});
    CBullHall& hall = p->GetBullHall();
    hall.pools[0] = {7, 8, 9};
    hall.pools[1] = {1, 2, 3};
    // Eleven entries, one more than the function accepts: index 9 answers "5 0 0" and index 10
    // answers -1, though the vector has an element there.
    hall.pools[2] = std::vector<std::int32_t>(11, 5);
    sShopGoodsInfo goods;
    goods.goods.push_back(sSellItem{1000, 9});
    p->AddShopInfo(0, goods);

    CRankData ranked;
    // Six different values make the order visible. The script receives 10 11 12 15 first and 13 14
    // at the end, which equal values would hide.
    for (int i = 0; i < 6; ++i) ranked.values[i] = 10 + i;
    ranked.flag = true;
    ranked.id = big;
    ranked.name = "Top";
    p->GetPVPRank().AddRankScoreToPage(0, ranked);
    p->GetPVPRank().ownWin[0] = 3;
    p->GetPVPRank().ownWin[1] = 4;
    sChampionShip ship;
    ship.base1 = 1;
    ship.base2 = 2;
    for (int i = 0; i < 6; ++i) ship.stars[6].values[i] = 60 + i;
    p->AddChampionShipInfo(ship);
    // big - 1 is 2^53, which a double holds exactly. tostring shortens it to 9.007199254741e+15,
    // and the string.format case shows that the full value did arrive.
    p->SetMatchBaseInfo(sMatchBaseInfo{9, 1, 3, 4, big - 1, 6, 7, 2});
    // The round has to be set up before a match is pushed into round 0.
    p->InitMatchRound(1);
    p->PushMatchInfo(0, sMatchInfoEachRound{sMatchPlayerInfo{"Me", 5, 12, true, false},
                                            sMatchPlayerInfo{"You", 6, 13, false, true}});
    const std::string bigText = std::to_string(big);
    // Minus five seen as an unsigned 64-bit number is 2^64 - 5, the text expected from
    // GetMailIdByIndex.
    const std::string negText = std::to_string(static_cast<std::uint64_t>(std::int64_t{-5}));
    // The cases run from top to bottom and some change the models, so the order matters.
    // SetAllTaskNewFlagFalse turns the fourteenth value of GetTaskInfo(0) from 1 to 0, and
    // removing the message with the long id leaves message 1 at index 0. GetComGroupId(2, 1) is 1
    // * 65536 + 2 = 65538, and of 65537 just the lower 16 bits count, giving 1.
    const struct {
        std::string expr;
        std::string want;
    } cases[] = {
        // login, account and attributes
        {"Global:GetPlayerData(35)", "-1"},
        {"Global:GetPlayerData(-1)", "-1"},
        {"Global:SetPlayerData(35, 9)", ""},
        {"Global:SetPlayerData(3, 9.7)", ""},
        {"Global:GetPlayerData(3), Global:GetCurSystemSetting(3)", "9 9"},
        {"Global:SetPlayerName('\xc4\xe3') or Global:GetPlayerName()", "\xe4\xbd\xa0"},
        {"Global:SetLanguageID(2) or Global:SetLanguageID(10) or Global:GetLanguageID()", "2"},
        {"Global:SetMoneyType(4) or Global:SetMoneyType() or Global:GetMoneyType()", "0"},
        {"Global:SetSession('kept-session') or Global:SetSession() or Global:GetSession()", "kept-session"},
        {"Global:GetHaveSensitiveWords('hello')", "false "},
        {"Global:CheckSpecialChar('ab')", "true 2"},
        // tasks, dailies and activities
        {"Global:GetTaskSize()", "2"},
        {"Global:GetTaskInfo(0)", "1000 true 2 5 r1c1 r1c3 1005 1012 1014 1016 1017 1 11 1"},
        {"Global:GetTaskInfo(1)", ""},
        {"Global:GetTaskInfo(2)", ""},
        {"Global:GetTableTaskReward(2000)",
         "2002 2003 2004 2005 2006 2007 2008 2009 2010 2011 2012 2013 2014 2015 2016 2017"},
        {"Global:GetTableTaskReward(5)", ""},
        {"Global:GetDailyInfo('base', 0)", "2000 true r2c1 r2c3 2005 2012 2014 2016 2017"},
        {"Global:GetDailyInfo('reward', 0)", "2002 2003 2012 2014 2015 2016 2017"},
        {"Global:GetDailyInfo('other', 0)", ""},
        {"Global:GetActivityInfo(3, 0)", "1000 4 5 6 r1c19 r1c20 r1c21 r1c22 r1c11 r1c12 r1c13 r1c14 r1c15"},
        {"Global:GetActivityInfo(3, 1)", ""},
        {"Global:SetAllTaskNewFlagFalse()", ""},
        {"select(14, Global:GetTaskInfo(0))", "0"},
        {"Global:SendMsgDaily({}, nil, 'x')", ""},
        // dungeon copies and stages
        {"Global:GetComGroupId(2, 1)", "65538"},
        {"Global:GetComGroupId(65537, 0)", "1"},
        {"Global:GetCopyEnemy('enemy', 0, -5)", ""},
        {"Global:GetCopyInfo(0, 0, 3)", ""},
        {"Global:GetCopyAward('item', 0)", "3 -1 4"},
        {"Global:GetCopyAward('item', 1)", ""},
        {"Global:GetCopyAward('other')", ""},
        {"(function() Global:ClearCopyAward() return Global:GetCopyAward('base') end)()", "0 0 0 0 0"},
        {"Global:SetLastJoinCopy(12) or Global:GetCurJoinCopy()", "12"},
        // cards, decks and skill groups
        {"Global:GetCardNumByID(1, 555)", "0 0 555 0"},
        {"Global:GetCardGroupInfo(0)", ""},
        {"Global:GetCardGroupDetail(0)", "Deck 2 2016"},
        {"Global:GetCardInfoInCardGroup(0, 1)", "5 3"},
        {"Global:GetCardInfoInCardGroup(0, 2)", ""},
        {"Global:GetSkillIDInGroup(4, 0), Global:GetSkillIDInGroup(4, 1)", "1000 -1"},
        {"Global:GetSkillGroupInfo(4)", " 1 1002"},
        {"Global:GetSkillGroupInfo(99)", " 0 0"},
        {"Global:GetCardIdByChipId(7.9)", "7"},
        // combat queue, ranking, arena and tournaments
        {"Global:GetRankCountInPage(2, 0)", "-1"},
        {"Global:SetArenaHallData('SelSkl', 3, 9) or Global:GetArenaHallData('SelSkl', 3)", "-1"},
        {"Global:SetArenaHallData('SelCrd', 4) or Global:GetArenaHallData('SelCrd', 0)", "4"},
        {"(function() Global:SetArenaHallData('base', 5, -2) return Global:GetArenaHallData('base') end)()", "0 5 0"},
        {"Global:GetChampionShipInfo('starlevel', 7)", ""},
        {"Global:GetChampionShipInfo('starlevel', 6)", "60 61 64 65 63 62"},
        {"Global:GetChampionShipInfo('base')", "1 2"},
        {"Global:GetRankCountInPage(0, 0), Global:GetRankCountInPage(0, 1)", "1 -1"},
        {"Global:GetRankDataInPage(0, 0, 0)", bigText + " 10 11 12 15 true Top 13 14"},
        {"Global:GetRankDataInPage(1, 0, 0)", ""},
        {"Global:GetRankDataByID(0, '" + bigText + "')", bigText + " 10 11 12 15 true Top"},
        {"Global:GetMyRankData(1)", "3 4"},
        {"Global:GetMatchInfo(0, 0)", "12 Me 5 true false 13 You 6 false true"},
        {"Global:GetMatchInfo(0, 1)", ""},
        {"Global:GetMatchBaseInfo()", "9 9.007199254741e+15 4 6 1 7 3 2"},
        {"string.format('%.0f', (select(2, Global:GetMatchBaseInfo())))", "9007199254740992"},
        {"type(Global:GetMatchBaseInfo())", "number"},
        {"Global:GetMyRankData(2)", ""},
        // draft hall
        {"(function() Global:AddBullHallPoolCrd(1, 2, 33, 44, true) return Global:GetBullHallPoolCrd(0, 2) end)()",
         "9 44 1"},
        {"Global:GetBullHallPoolCrd(1, 2)", "33 44 1"},
        {"Global:GetBullHallPoolCrd(3, 0)", "-1"},
        {"Global:GetBullHallPoolCrd(0, -1)", "-1"},
        {"Global:GetBullHallPoolCrd(2, 9)", "5 0 0"},
        {"Global:GetBullHallPoolCrd(2, 10)", "-1"},
        {"Global:AddBullHallPoolCrd(2, 10, 1, 1, true) or Global:GetBullHallPoolCrd(2, 10)", "-1"},
        {"(function() Global:SetBullHallBase(2, 3, false) return select(5, Global:GetBullHallBase()) end)()", "0 0"},
        {"(function() Global:ClearBullHall(0) return Global:GetBullHallBase1() end)()", "0 0 0 0 1"},
        {"Global:GetBullHallMySkl(0), Global:GetBullHallMySkl(2), Global:GetBullHallMySkl(3)", "-1 -1 -1"},
        // friends
        {"Global:GetFriendInfoByGuid('" + bigText + "')", bigText + " Ann 3 1 2 4 5 6"},
        {"Global:GetFriendInfoByGuid('" + std::to_string(big - 1) + "')", ""},
        {"Global:GetFriendDataByGuid('" + bigText + "')", "Ann 3 1 2"},
        {"Global:CheckIsMyFriendByGuid('x')", "false"},
        {"Global:IsMyFriend('Bob')", "0"},
        {"Global:GetFriendMessage(2)", ""},
        {"Global:RemoveFriendMsgByID(100000000000001) or Global:GetFriendMessageNumber()", "1"},
        {"Global:GetFriendMessage(0)", "1 a b 7 8"},
        {"Global:RemoveFriendMsgByID('1') or Global:GetFriendMessageNumber()", "0"},
        // mail
        {"Global:GetMailListCount(1)", "2"},
        {"Global:GetMailIdByIndex(1, 0), Global:GetMailIdByIndex(1, 1)", negText + " " + bigText},
        {"Global:GetMailIdByIndex(1, 2), Global:GetMailIdByIndex(5, 0)", "-1 -1"},
        {"Global:GetMailInfoByMailId(1, Global:GetMailIdByIndex(1, 1))", "77 t1   0 0 1 0 0 0 0 0 0 1"},
        {"select('#', Global:GetMailInfoByMailId(1, Global:GetMailIdByIndex(1, 0)))", "14"},
        {"Global:GetSystemMailAffixItem(1, '" + bigText + "', 0)", "2 -1 3"},
        {"Global:GetSystemMailAffixItem(1, '" + bigText + "', 1)", ""},
        // sign-in and shops
        {"Global:GetSigninInfo(2)", ""},
        {"Global:GetShopBuyTimes(-1, 1000)", ""},
        {"Global:GetShopBuyTimes(0, 1000), Global:GetShopBuyTimes(0, 5)", "9 0"},
        {"Global:GetShopItemInfoByIndex(0, 0, 0)", "1003 1004 1006 r1c5 1008 1007 9"},
        {"Global:GetShopItemInfoByIndex(0, 2, 0)", ""},
        {"Global:GetShopRefreshInfo(0)", ""},
        {"Global:SendMsgShopSell(1, 2, 3, 4, 5, 6)", ""},
        // settings, dialogues and tutorial
        {"Global:ClearDialogueGroup(4)", ""},
        {"Global:GetBackGroudIdByGroup(5)", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(results(c.expr), c.want) << c.expr;

    // Arguments some parts need are checked when those parts are asked for.
    const struct {
        // The function, its table and its arguments, put as they stand between the brackets of
        // pcall. The table is Param 1, so 'SelCrd' alone leaves Param 3 missing.
        const char* call;
        const char* error;
    } errors[] = {
        {"Global.GetArenaHallData, Global, 'SelCrd'", "GetArenaHallData' Param 3 is not Number."},
        {"Global.SetArenaHallData, Global, 'base', 1", "SetArenaHallData' Param 4 is not Number."},
        {"Global.GetChampionShipInfo, Global, 'starlevel'", "GetChampionShipInfo' Param 3 is not Number."},
        {"Global.GetCopyAward, Global, 'item'", "GetCopyAward' Param 3 is not Number."},
        {"Global.SendMsgShopSell, Global, 1, 2, 3, 4, 5", "SendMsgShopSell' Param 7 is not Number."},
    };
    for (const auto& e : errors)
        EXPECT_EQ(results(std::string("((select(2, pcall(") + e.call + "))):gsub('^.-:%d+: ', ''))"),
                  std::string("ToLua Error 'CScriptFunctionPlayerData::") + e.error)
            << e.call;

    // The tutorial counter: the same step keeps it, another resets it.
    EXPECT_EQ(results("Global:FinishBeginnerGuid(4) or Global:sendBeginnerGuidBuriedPoint('p') or "
                      "Global:FinishBeginnerGuid(4) or Global:getBeginnerGuidBuriedPoint()"),
              "5");
    // In the chain above, sending a point raised the counter from 4 to 5 and finishing step 4
    // again kept the 5. Step 6 is a different one, so the counter starts anew at 6.
    EXPECT_EQ(results("Global:FinishBeginnerGuid(6) or Global:getBeginnerGuidBuriedPoint()"), "6");
    CPlayerCardData::PurgeShared();
    // The player data is shared as well; here it is emptied in place rather than freed.
    p->ResetData();
}

// The account, server and platform functions, and the SDK and analytics
// tables: what each leaves in the settings, the device, the Java calls and
// the analytics recorder.
TEST_F(ScriptHarness, AccountPlatformSdkAndAnalyticsFunctions) {
    eng::testing::BoxCapture boxes;
    runUntilRound(1);
    CUserData* user = CUserData::shared();
    std::vector<std::string> java;
    auto* desktop = dynamic_cast<plat::DesktopJava*>(&plat::JavaBridge::shared());
    ASSERT_NE(desktop, nullptr);
    // The observer writes into the local list, so it is removed again before this test ends. A
    // line is the class, a dot, the method and its arguments.
    desktop->setCallObserver([&java](const std::string& cls, const std::string& method, const plat::JavaArgs& args) {
        std::string line = cls + "." + method;
        for (const plat::JavaArg& a : args) {
            // Numbers stand bare and texts in quotes, so the expected pieces below check kinds as
            // well as order. An argument that is neither leaves no trace in the line.
            if (const int* n = std::get_if<int>(&a))
                line += " " + std::to_string(*n);
            else if (const std::string* t = std::get_if<std::string>(&a))
                line += " '" + *t + "'";
        }
        java.push_back(line);
    });
    // The two Java methods the payment rows reach, as a device has them.
    const char* const paySig =
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;IIILjava/lang/String;Ljava/lang/String;IILjava/"
        "lang/String;Ljava/lang/String;)V";
    // In JNI notation this is two texts, an int and two texts, returning nothing. The amount is an
    // int here, so the 6.5 of the charge request reaches Java as 6.
    const char* const onPaySig = "(Ljava/lang/String;Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;)V";
    desktop->define(kGameSdkClass, "pay", paySig, [](const plat::JavaArgs&) { return plat::JavaAnswer{}; });
    desktop->define(kAdTrackingClass, "onPay", onPaySig, [](const plat::JavaArgs&) { return plat::JavaAnswer{}; });
    plat::RecordingAnalytics& reports = plat::analyticsRecorder();
    // The recorder, the device and the SDK state are shared by the process, so what earlier tests
    // left is dropped before the lists are compared.
    reports.clear();
    plat::Device::shared().reset();
    sdk_testing::Reset();
    // Makes this test's folder the external storage, where the user-info file is written further
    // down.
    setExternalStorageDirectory(dir);

    // Later rows rely on earlier ones. SetLoginInfo stores five values, which GetLoginInfo returns
    // with the last two swapped. Neither nil nor a table changes the server address, while the
    // number 7 becomes the text "7". The record 6 is 4 + 2 in binary, so 4 counts as finished and
    // 1 does not. SetOnline cuts 0.5 to 0, and -1 counts as online.
    const struct {
        const char* expr;
        const char* want;
    } cases[] = {
        {"Global:SetLoginInfo('A', 'B', 'C', 'D', 'E') or Global:GetLoginInfo()", "A"},
        {"Global:GetLoginInfo()", "A B C E D"},
        {"Global:GetUin(), Global:GetServerIP()", "C A"},
        {"Global:SetServerIP(nil) or Global:GetServerIP()", "A"},
        {"Global:SetServerIP({}) or Global:GetServerIP()", "A"},
        {"Global:SetServerIP(7) or Global:GetServerIP()", "7"},
        {"Global:SaveNewPlayerRecord(6) or Global:FinishNewPlayerRecord(4)", "true"},
        {"Global:FinishNewPlayerRecord(1)", "false"},
        {"Global:SetOnline(0.5) or Global:IsOnline()", "0"},
        {"Global:SetOnline(-1) or Global:IsOnline()", "1"},
        {"Global:GetProductsNum(), Global:GetProductInfo(0)", "0"},
        {"Global:GetGameUrlByKey('GameUrl_1')", ""},
        {"Global:GetAppID(), Global:GetGameID(), Global:GetChannelID()", "34882 311 538639282"},
        {"Global:GetStrByDic('no such key')", "nil nil"},
        {"Global:GetStrByDic('no such key', true)", " nil"},
        {"Global:GetStrFontByAlias('no such alias')", ""},
        {"Global:OpenURL('file:///etc/passwd') or Global:OpenURL('javascript:x()')", "nil"},
        {"Global:OpenURL('HTTPS://127.0.0.1/a')", ""},
        {"Global:SetAbsoluteResPath('/etc')", ""},
        {"Global:SetAbsoluteResPath('../up')", ""},
        // SDK and analytics
        {"ZunSdk:ZunSdk_GetUserInfo()", ""},
        {"ZunSdk:ZunSdk_Bind(3), ZunSdk:ZunSdk_CheckOngoingPurchases(1, {})", "nil"},
        {"ZunSdk:ZunSdk_Pay('a', 'b', 'c', 3.7, -2.5, 1, 'd', 'e', 4, 5, 'f', 'g')", ""},
        {"TalkingData:CustomEvent('ev', 'k', 'v')", ""},
        {"Global:SetUin('uin-1') or TalkingData:ChargeRequest('o1', 'gem', 6.5, 'CNY', 60, 'card')", "nil"},
        {"TalkingData:AccountInfo('acc', 2.9, 'name')", ""},
        {"TalkingData:Purchase('gem', 3.9, 1.25)", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(results(c.expr), c.want) << c.expr;
    EXPECT_EQ(user->GetPassWd(), "E");
    EXPECT_EQ(user->GetDomainStr(), "D");
    // Of the three addresses, the one with the upper-case HTTPS scheme is opened; the file and
    // javascript ones leave no entry.
    EXPECT_EQ(plat::Device::shared().openedUrls(), (std::vector<std::string>{"HTTPS://127.0.0.1/a"}));
    // Neither the absolute path outside the folder nor the one climbing with ".." was taken over.
    // A path below the test's folder is, as the next lines show.
    EXPECT_EQ(CCResPathManager::sharedManager()->GetAbsoluteResPath(), "");
    EXPECT_EQ(results("Global:SetAbsoluteResPath('" + dir + "/sub') or 1"), "1");
    EXPECT_EQ(CCResPathManager::sharedManager()->GetAbsoluteResPath(), dir + "/sub");
    // The path manager outlives this test, and the folder does not.
    CCResPathManager::sharedManager()->SetAbsoluteResPath("");
    // The record is in the store at once.
    EXPECT_EQ(eng::engine().userDefaults().getInt("NewPlayerRecord", 0), 6);

    // In the order of the script calls. The account type 2.9 and the count 3.9 are cut to 2 and 3,
    // while the prices 6.5 and 1.25 keep their fractions.
    EXPECT_EQ(
        reports.reports(),
        (std::vector<std::string>{"onEvent(\"ev\", {\"k\": \"v\"})",
                                  "onChargeRequest(\"o1\", \"gem\", 6.5, \"CNY\", 60, \"card\")", "setAccount(\"acc\")",
                                  "setAccountType(2)", "setAccountName(\"name\")", "onPurchase(\"gem\", 3, 1.25)"}));
    std::string pays, onPay;
    for (const std::string& j : java) {
        // The dot before and the blank after the name keep ".pay " from matching the onPay line.
        // If a method was called several times, the last call is kept.
        if (j.find(".pay ") != std::string::npos) pays = j;
        if (j.find(".onPay ") != std::string::npos) onPay = j;
    }
    // 3.7 and -2.5 are cut towards zero, to 3 and -2.
    EXPECT_NE(pays.find(" 'c' 3 -2 1 'd'"), std::string::npos) << pays;
    EXPECT_NE(onPay.find("'uin-1' 'o1' 6 'CNY' 'card'"), std::string::npos) << onPay;

    // Eleven values fail at the twelfth and call nothing.
    java.clear();
    // The table counts as Param 1, so twelve values fill Params 2 to 13. With eleven the last one
    // is missing, and the error comes before Java is reached, which the empty list below confirms.
    EXPECT_EQ(results("((select(2, pcall(ZunSdk.ZunSdk_Pay, ZunSdk, 'a', 'b', 'c', 1, 2, 3, 'd', 'e', 4, 5, "
                      "'f'))):gsub('^.-:%d+: ', ''))"),
              "ToLua Error 'GameScriptFunctionZunSdk::ZunSdk_Pay' Param 13 is not String.");
    EXPECT_EQ(results("((select(2, pcall(TalkingData.MissionFailed, TalkingData, 'm', {}))):gsub('^.-:%d+: ', ''))"),
              "ToLua Error 'GameScriptFunctionTalkingData::MissionFailed' Param 3 is not String.");
    EXPECT_TRUE(java.empty());

    // The user-info file, once written, is what the SDK table answers.
    ASSERT_TRUE(eng::FileAccess::makeDirs(dir + "/.qvsdk/.userinfo"));
    // Returned to the script as the whole file text, and afterwards masked as a whole when it
    // occurs in a line passed to withoutSecrets.
    const std::string info = "{\"token\":\"user-info-secret\"}";
    ASSERT_TRUE(eng::FileAccess::writeFile(dir + "/" + kSdkUserInfoFile, info.data(), info.size()));
    EXPECT_EQ(results("ZunSdk:ZunSdk_GetUserInfo()"), info);
    EXPECT_EQ(eng::withoutSecrets("x " + info), "x ***");

    desktop->setCallObserver(nullptr);
    // A method is removed under the same class, name and signature it was defined with, so later
    // tests find the bridge without it.
    desktop->undefine(kGameSdkClass, "pay", paySig);
    desktop->undefine(kAdTrackingClass, "onPay", onPaySig);
    sdk_testing::Reset();
    reports.clear();
}

}  // namespace

// The Combat rows over a local battle the scripts set up and begin: camps,
// commanders, stubs and the deployment rows, a refused move saying where.
TEST_F(ScriptHarness, CombatRowsOverALocalBattle) {
    eng::testing::BoxCapture boxes;
    runUntilRound(1);
    // The order within this chunk matters: the type comes before the state change that creates the
    // battle, and the cards and both camps' round settings come before Begin.
    ASSERT_TRUE(CScriptSystem::SharedManager()->DoString(
        "Combat:SetCombatType(0) GameState:StateChangeToCombat() Combat:AddInitCard(0, 1001) "
        "Combat:InitRoundConfig(0, 1) Combat:InitRoundConfig(1, 2) Combat:Begin()"));
    ASSERT_NE(battle::combat::current(), nullptr);
    // Objects 1 and 2 belong to camps 0 and 1. An unknown object is answered differently by
    // function: type 0 from GetObjectType, but no value from GetCardTabID. GetDeployCard lists
    // pairs of a card and a position, here 0 for each of the positions 1 to 6.
    const struct {
        const char* expr;
        const char* want;
    } cases[] = {
        {"Combat:GetCombatType()", "0"},
        {"Combat:GetHostCamp(), Combat:GetEnemyCamp()", "0 1"},
        {"Combat:GetCmdHP(1)", "30 30"},
        {"Combat:GetCmdSP(256)", "0 0"},
        {"Combat:GetObjectType(1), Combat:GetObjectType(2), Combat:GetObjectType(99999)", "2 2 0"},
        {"Combat:GetObjectCamp(1), Combat:GetObjectCamp(2)", "0 1"},
        {"Combat:GetCardTabID(1)", "-1"},
        {"Combat:GetCardTabID(99999)", ""},
        {"Combat:GetStubObjByCampPos(0, 7), Combat:GetStubObjByCampPos(2, 1)", "-1 -1"},
        {"Combat:GetObjectType(Combat:GetStubObjByCampPos(1, 3))", "3"},
        {"Combat:GetObjectPos(Combat:GetStubObjByCampPos(1, 3))", "3"},
        {"Combat:GetDeployCard(0)", "0 1 0 2 0 3 0 4 0 5 0 6"},
        {"Combat:GetCombatSkins(-1)", "1 0"},
        {"Combat:IsEnd(), Combat:GetCombatResult()", "0 0"},
        {"Combat:GetNPCID()", "-1"},
        {"select('#', Combat:GetRecordQueueIdList())", "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(results(c.expr), c.want) << c.expr;
    {
        // A block of its own, so the capture covers the two refused moves and ends before the
        // battle does.
        eng::testing::LogCapture log;
        EXPECT_EQ(results("Combat:DeployCard(0, 100, 9)"), "false");
        EXPECT_TRUE(log.contains("DeployCard refused at position 9")) << log.lines().size();
        EXPECT_EQ(results("Combat:CancelDeployCard(0, 4)"), "false");
        EXPECT_TRUE(log.contains("CancelDeployCard refused at position 4"));
    }
    // Leaving the combat state ends the battle. The functions must still answer without one:
    // ended, and type -1.
    CGameStateManager::SharedManager()->ChangeGameState(-1, "");
    EXPECT_EQ(battle::combat::current(), nullptr);
    EXPECT_EQ(results("Combat:IsEnd(), Combat:GetCombatType()"), "1 -1");
}

// An event armed for the last awaited reply is queued once the reply the
// server holds back arrives, with its texts; armed with no reply awaited it
// is cleared and never queued.
TEST_F(ScriptHarness, AckFinishEventWaitsForTheHeldReply) {
    runUntilRound(1);
    // Request 203 gets its reply after a delay, which leaves frames in which the reply is still
    // awaited.
    auto served = serve("limit time 20\non 203 after 150 reply 204 result=0 group_id=8\n");
    testserver::TestGameServer& server = *served;
    CNetworkManager* net = CNetworkManager::SharedManager();
    auto deliveredMail = [this] {
        int n = 0;
        for (const std::string& d : delivered)
            if (d.rfind("GED_SHOW_MAIL", 0) == 0) {
                EXPECT_EQ(d, "GED_SHOW_MAIL a b");
                ++n;
            }
        return n;
    };
    // Drops what the start-up delivered, so the counts start at 0.
    delivered.clear();
    ASSERT_TRUE(CScriptSystem::SharedManager()->DoString("Global:SetAckFinishEvent('GED_SHOW_MAIL', 'a', 'b')"));
    EXPECT_EQ(net->AckFinishEvent(), -1);
    // Both calls are in one chunk, so no frame passes between them. The request has to come first:
    // armed before it, the event would find no reply awaited and be cleared as above.
    ASSERT_TRUE(CScriptSystem::SharedManager()->DoString(
        "Global:SendMsgSmileRecommendCardGroup(8) Global:SetAckFinishEvent('GED_SHOW_MAIL', 'a', 'b')"));
    EXPECT_TRUE(net->IsWaitingAckMsg());
    // One frame while the reply is held back: the event must not come early.
    pump->step();
    EXPECT_EQ(deliveredMail(), 0);
    pumpUntil([&] { return !net->IsWaitingAckMsg(); });
    // The end of the wait queues the event, and this frame delivers it. A count of exactly 1 also
    // shows that the event cleared at the start did not come after all.
    pump->step();
    EXPECT_FALSE(net->IsWaitingAckMsg());
    EXPECT_EQ(deliveredMail(), 1);
    EXPECT_TRUE(server.problems().empty());
}

// The snapshot request needs no battle: round and state id -1.
TEST_F(ScriptHarness, CombatSnapshotRequestReachesTheGameServer) {
    runUntilRound(1);
    // The server is told to leave request 115 unanswered, as the test looks at the request alone.
    auto served = serve("limit time 20\non 115 silence\n");
    testserver::TestGameServer& server = *served;
    ASSERT_TRUE(CScriptSystem::SharedManager()->DoString("Combat:SendMsgCombatReqAllInfo()"));
    pumpUntil([&] {
        return !server.requests().empty(); });
    const auto got = server.requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "PktCS_Combat_All_Info");
    const std::string tail = "round=-1, state_id=-1";
    // Guards the subtraction below, which would wrap around for a shorter text. As with the card
    // requests, just the end is compared.
    ASSERT_GE(got[0].fields.size(), tail.size());
    EXPECT_EQ(got[0].fields.substr(got[0].fields.size() - tail.size()), tail);
    EXPECT_TRUE(server.problems().empty());
}
