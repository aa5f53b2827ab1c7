#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/app/game_wiring.h"
#include "core/events/game_event_system.h"
#include "core/states/game_state_manager.h"
#include "core/states/lua_error_manager.h"
#include "core/states/script_system.h"
#include "engine/data/file_access.h"
#include "engine/stage/engine.h"
#include "engine/script/lua_api.h"
#include "engine/testing/captures.h"

namespace {

std::string global(const char* name) {
    lua_State* L = CScriptSystem::LuaState();
    lua_getglobal(L, name);
    std::string v = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<nil>";
    lua_pop(L, 1);
    return v;
}

// The real start-up on a small resource folder: the logic scripts of table
// "logicScript" run with their _Init functions, one with a syntax error shows
// "Lua Error" without stopping the rest, and GED_APPLICATION_INITED is queued
// and delivered in the same frame after what the scripts queued. A script's
// state change then queues its event with the empty text.
TEST(StartUp, RealSequenceRunsTheLogicScriptsAndDeliversInited) {
    InstallGameWiring();
    eng::Engine engine;  // the start-up reads the settings store
    char tmpl[] = "/tmp/startup_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    auto write = [&](const std::string& name, const std::string& text) {
        ASSERT_TRUE(eng::FileAccess::writeFile(dir + "/" + name, text.data(), text.size()));
    };
    write("logicScript.tab", "INT\tSTRING\n1\tAlpha\n2\tBroken\n3\tOmega\n");
    write("Alpha.lua", "function Alpha_Init() Global:PushEvent('GED_SHOW_MAIL', 'from Alpha') end\n");
    write("Broken.lua", "function Broken_Init(\n");
    write("Omega.lua", "function Omega_Init() omega = GameState:GetGameState() end\n");
    eng::FileAccess::shared().setResourceRoot(dir);

    eng::testing::BoxCapture boxes;
    CGameStateManager* states = CGameStateManager::SharedManager();
    CGameEventSystem* events = CGameEventSystem::SharedManager();
    std::vector<std::string> delivered;
    events->SetDeliveryObserver([&](const sCommand& c) {
        std::string s = c.stub->name + "(";
        for (std::size_t i = 0; i < c.args.size(); ++i) s += (i ? "," : "") + ("'" + c.args[i] + "'");
        delivered.push_back(s + ")");
    });
    const float dt = 1.0f / 38;
    states->update(dt);  // no root layer, so no logo frame: the load runs now
    events->update(dt);
    EXPECT_EQ(delivered, (std::vector<std::string>{"GED_SHOW_MAIL('from Alpha')", "GED_APPLICATION_INITED()"}));
    EXPECT_EQ(global("omega"), "-1");
    bool brokenBox = false;
    for (const auto& b : boxes.boxes())
        if (b.title == "Lua Error" && b.text.find("Broken") != std::string::npos) brokenBox = true;
    EXPECT_TRUE(brokenBox);
    EXPECT_EQ(states->GetCurrentStateType(), -1);

    delivered.clear();
    ASSERT_TRUE(CScriptSystem::SharedManager()->DoString("GameState:StateChangeToRun()"));
    states->update(dt);
    events->update(dt);
    EXPECT_EQ(delivered, (std::vector<std::string>{"GED_GAME_STATE_RUN('')"}));
    EXPECT_EQ(states->GetCurrentStateType(), 2);

    CGameStateManager::purgeShared();
    eng::FileAccess::shared().setResourceRoot("");
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace
