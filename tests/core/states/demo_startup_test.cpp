#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/app/game_wiring.h"
#include "core/events/game_event_system.h"
#include "core/resources/paths/res_file_access.h"
#include "core/states/game_state_manager.h"
#include "core/states/script_system.h"
#include "engine/data/file_access.h"
#include "engine/stage/engine.h"
#include "engine/testing/captures.h"

namespace {

// The bundled demo data through the real start-up and the game's own file
// reads (resource map, tables, logic scripts): both demo logic scripts run
// with their _Init functions and their events, GED_APPLICATION_INITED and the
// delayed event arrive in order; after a patch restart asked for by a script
// the start-up runs again in the same interpreter without complaints.
TEST(DemoStartUp, DemoLogicScriptsRunThroughTheRealStartUp) {
    InstallGameWiring();
    eng::Engine engine;  // the start-up reads the settings store
    const std::string source = GAME_SOURCE_DIR;
    char tmpl[] = "/tmp/demo_startup_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    ASSERT_EQ(std::system(("cp -r '" + source + "/demo/tables' '" + source + "/demo/scripts' '" + source +
                           "/demo/ui' '" + dir + "/'")
                              .c_str()),
              0);
    std::string map;
    for (const char* folder : {"tables", "scripts", "ui"})
        for (const std::string& f : eng::FileAccess::listDir(dir + "/" + folder)) map += f + "|" + folder + "/\n";
    ASSERT_TRUE(eng::FileAccess::writeFile(dir + "/resourceMap.txt", map.data(), map.size()));

    eng::FileAccess::shared().setResourceRoot(dir);
    ResFileAccess::install();
    eng::testing::BoxCapture boxes;
    CGameStateManager* states = CGameStateManager::SharedManager();
    CGameEventSystem* events = CGameEventSystem::SharedManager();
    std::vector<std::string> delivered;
    events->SetDeliveryObserver([&](const sCommand& c) {
        std::string s = c.stub->name;
        for (const auto& a : c.args) s += " " + a;
        delivered.push_back(s);
    });
    auto frame = [&] {
        states->update(0.25f);
        events->update(0.25f);
    };
    frame();
    const std::vector<std::string> first = {"DEMO_LOGIC_READY DemoMain 1", "DEMO_LOGIC_READY DemoHello",
                                            "GED_APPLICATION_INITED"};
    EXPECT_EQ(delivered, first);
    for (const auto& b : boxes.boxes()) EXPECT_NE(b.title, "Lua Error") << b.text;
    frame();
    frame();
    ASSERT_EQ(delivered.size(), 4u);
    EXPECT_EQ(delivered.back(), "DEMO_TICK half a second later");

    delivered.clear();
    boxes.clear();
    ASSERT_TRUE(CScriptSystem::SharedManager()->DoString("GameState:GameStateRelease()"));
    frame();  // the release, then the logo frame (without a root layer: the load)
    frame();
    EXPECT_EQ(delivered, (std::vector<std::string>{"DEMO_LOGIC_READY DemoMain 2", "DEMO_LOGIC_READY DemoHello",
                                                   "GED_APPLICATION_INITED"}));
    // The scripts registered their events once: no "is exist!" box, no script error.
    for (const auto& b : boxes.boxes()) {
        EXPECT_NE(b.title, "Lua Error") << b.text;
        EXPECT_NE(b.title, "New Event Register Error") << b.text;
    }

    events->SetDeliveryObserver(nullptr);
    CGameStateManager::purgeShared();
    eng::FileAccess::install(nullptr);
    eng::FileAccess::shared().setResourceRoot("");
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace
