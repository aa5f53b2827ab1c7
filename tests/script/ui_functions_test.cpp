#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "core/app/game_wiring.h"
#include "core/events/game_event_system.h"
#include "core/states/script_system.h"
#include "core/tab/tab.h"
#include "engine/data/file_access.h"
#include "engine/loop/clock.h"
#include "engine/script/lua_api.h"
#include "engine/stage/engine.h"
#include "engine/testing/captures.h"
#include "script/core_access.h"
#include "ui/interface/ui_interface.h"
#include "ui/interface/ui_interface_manager.h"
#include "ui/layout/ui_data_cache.h"
#include "ui/ui_window_manager.h"

namespace {

const char* const kTable =
    "INT\tSTRING\tSTRING\tSTRING\tINT\tINT\tINT\tSTRING\tINT\tINT\n"
    "1\tA.uii\tA.uii\tWinA\t10\t-1\t0\t\t0\t0\n";

// The window functions of Global and the window usertype on a real
// interpreter, with one window from a layout in a scratch folder.
struct UIScriptFunctions : ::testing::Test {
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<LoadTable> table;
    std::string dir;
    void SetUp() override {
        eng::Engine::Options options;
        options.clock = std::make_unique<eng::ManualClock>();
        engine = std::make_unique<eng::Engine>(std::move(options));
        char tmpl[] = "/tmp/ui_script_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::ofstream(dir + "/A.uii")
            << "<UIWindow PlatformSize=\"w:100 h:100\"><UINode Type=\"UICustom\" Name=\"area\">"
               "<Property Name=\"AbsoluteSize\" Value=\"w:50 h:50\"/></UINode>"
               "<UINode Type=\"UIHeatDisturbSprite\" Name=\"heat\"/></UIWindow>";
        std::ofstream(dir + "/WinA.lua") << "shows = 0\nfunction WinA_Init() inited = true end\n"
                                            "function WinA_OnShow() shows = shows + 1 end\n"
                                            "function WinA_OnEvent(name) heard = name end\n";
        eng::FileAccess::shared().setResourceRoot(dir);
        InstallGameWiring();
        CScriptSystem::SharedManager()->Init();
        CGameEventSystem* bus = CGameEventSystem::SharedManager();
        if (bus->GetEventIDByName("GED_SHOW_MAIL") < 0) bus->Init();
        table = std::make_unique<LoadTable>();
        table->ReadFileFromText("ui", kTable, std::strlen(kTable));
        CUIWindowManager::hooks().uiTable = [this]() -> const LoadTable* { return table.get(); };
        CUIWindowManager::SharedManager()->Init();
    }
    void TearDown() override {
        CGameEventSystem::SharedManager()->ClearCallBackList();
        CUIWindowManager::purgeShared();
        CUIInterfaceManager::purgeSharedManager();
        CUIDataCache::purgeSharedCache();
        CScriptSystem::purgeShared();
        engine.reset();
        eng::FileAccess::shared().setResourceRoot("");
        std::system(("rm -rf " + dir).c_str());
    }
    bool run(const char* src) { return CScriptSystem::SharedManager()->DoString(src); }
    static std::string global(const char* name) {
        lua_State* L = CScriptSystem::LuaState();
        lua_getglobal(L, name);
        std::string v = lua_isboolean(L, -1)  ? (lua_toboolean(L, -1) ? "true" : "false")
                        : lua_tostring(L, -1) ? lua_tostring(L, -1)
                                              : "<nil>";
        lua_pop(L, 1);
        return v;
    }
};

TEST_F(UIScriptFunctions, WindowsFromScripts) {
    eng::testing::BoxCapture boxes;
    EXPECT_EQ(global("inited"), "true");
    ASSERT_TRUE(
        run("w = Global:GetUIInterface('A'); name = w:GetName()"
            "; okMissing, missing = pcall(function() return Global:GetUIInterface('Nope') end)"
            "; heat = w:GetUINodeByName('heat'); heatType = type(heat)"
            "; okNode, noNode = pcall(function() return w:GetUINodeByName('zzz') end)"
            "; w:SetOpacity(300); opacity = w:GetOpacity()"
            "; w:SetExclusiveLevel(3); level = w:GetExclusiveLevel(); w:SetExclusiveLevel(0)"
            "; w:SetDragLock(true); locked = w:IsDragLocked()"
            "; copy = CUIInterface:CreateNewInterface('A.uii'); distinct = copy ~= nil and copy:GetName() == 'A'"
            "; none = CUIInterface:CreateNewInterface('Missing.uii') == nil"));
    EXPECT_EQ(global("name"), "A");
    EXPECT_EQ(global("okMissing"), "false");
    EXPECT_NE(global("missing").find("Not Found UIInterface = Nope"), std::string::npos);
    EXPECT_EQ(global("heatType"), "nil");
    EXPECT_EQ(global("okNode"), "false");
    EXPECT_NE(global("noNode").find("Not Found UI Node = zzz"), std::string::npos);
    EXPECT_EQ(global("opacity"), "44");
    EXPECT_EQ(global("level"), "3");
    EXPECT_EQ(global("locked"), "true");
    EXPECT_EQ(global("distinct"), "true");
    EXPECT_EQ(global("none"), "true");

    CUIWindowManager* wm = CUIWindowManager::SharedManager();
    ASSERT_TRUE(run("Global:UIShow(w); shown = Global:IsUIShow(w)"));
    EXPECT_EQ(global("shown"), "true");
    EXPECT_EQ(global("shows"), "1");
    // A boolean without a number: hidden at once, the delay time unchanged.
    ASSERT_TRUE(run("Global:UIHide(w, true); shown = Global:IsUIShow(w)"));
    EXPECT_EQ(global("shown"), "false");
    EXPECT_FLOAT_EQ(wm->GetUIActionDelayTime(), 0.0f);
    // false and 2: hidden at once, the delay time is 2 for later requests.
    ASSERT_TRUE(run("Global:UIShow(w); Global:UIHide(w, false, 2); shown = Global:IsUIShow(w)"));
    EXPECT_EQ(global("shown"), "false");
    EXPECT_FLOAT_EQ(wm->GetUIActionDelayTime(), 2.0f);
    ASSERT_TRUE(run("Global:SetUIActionDelayTime(0.5); Global:AllUIHide()"));
    EXPECT_FLOAT_EQ(wm->GetUIActionDelayTime(), 0.5f);

    // Subscribed events reach "<script>_OnEvent" with the event's name.
    ASSERT_TRUE(run("Global:UICommandRegister(w, 'GED_SHOW_MAIL'); Global:PushEvent('GED_SHOW_MAIL', 'x')"));
    CGameEventSystem::SharedManager()->ProcessAllCommand();
    EXPECT_EQ(global("heard"), "GED_SHOW_MAIL");

    // A touch area's handler set from a script runs on the interpreter.
    ASSERT_TRUE(run("w:GetUINodeByName('area'):SetEvent('TouchEnd', 'hit = 7')"));
    auto* area =
        dynamic_cast<CUICustom*>(CUIInterfaceManager::sharedManager()->GetUIInterface("A")->GetUINodeByName("area"));
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->IsNodeInited());  // the first script use builds it
    area->ccTouchEnded(eng::Point(1, 1));
    EXPECT_EQ(global("hit"), "7");
    for (const auto& b : boxes.boxes()) EXPECT_NE(b.title, "Lua Error") << b.text;
}

}  // namespace
