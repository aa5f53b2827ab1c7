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
#include "engine/scene/action/action_runner.h"
#include "engine/scene/scene.h"
#include "engine/script/lua_api.h"
#include "engine/stage/engine.h"
#include "engine/testing/captures.h"
#include "engine/testing/frame_pump.h"
#include "script/core_access.h"
#include "ui/interface/ui_interface.h"
#include "ui/interface/ui_interface_manager.h"
#include "ui/layout/ui_data_cache.h"
#include "ui/skeleton/skeleton_data_cache.h"
#include "ui/skeleton/skeleton_node_action.h"
#include "ui/skeleton/skeleton_sprite.h"
#include "ui/ui_window_manager.h"
#include "ui/widgets/ui_skeleton.h"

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
               "<UINode Type=\"UIHeatDisturbSprite\" Name=\"heat\"/>"
               "<UINode Type=\"UISkeleton\" Name=\"dancer\"><Property Name=\"SkeletonFile\" Value=\"two.sdp\"/>"
               "</UINode></UIWindow>";
        // Two parts over 60 frames at 30 a second; the first one's x is its
        // frame number. A second file with one part.
        std::ofstream(dir + "/two.sdp")
            << "<SkeletonParts><SkeletonTree><NodeName Tag=\"0\" Name=\"a\" Type=\"0\"/>"
               "<NodeName Tag=\"1\" Name=\"b\" Type=\"0\"/><NodeTier Tag=\"0\" ParentTag=\"-1\"/>"
               "<NodeTier Tag=\"1\" ParentTag=\"-1\"/></SkeletonTree>"
               "<SkeletonAction TotalFrame=\"60\" Rate=\"30\"><NodeData Tag=\"0\" AnchorX=\"0\" AnchorY=\"0\">"
               "<FrameData Frame=\"0\" PosX=\"0\" PosY=\"0\" ScaleX=\"1\" ScaleY=\"1\" Opacity=\"255\"/>"
               "<FrameData Frame=\"60\" PosX=\"60\" PosY=\"0\" ScaleX=\"1\" ScaleY=\"1\" Opacity=\"255\"/>"
               "</NodeData><NodeData Tag=\"1\" AnchorX=\"0\" AnchorY=\"0\">"
               "<FrameData Frame=\"0\" PosX=\"5\" PosY=\"5\" ScaleX=\"1\" ScaleY=\"1\" Opacity=\"255\"/>"
               "</NodeData></SkeletonAction></SkeletonParts>";
        std::ofstream(dir + "/one.sdp") << "<SkeletonParts><SkeletonTree><NodeName Tag=\"0\" Name=\"a\" Type=\"0\"/>"
                                           "<NodeTier Tag=\"0\" ParentTag=\"-1\"/></SkeletonTree>"
                                           "<SkeletonAction TotalFrame=\"30\" Rate=\"30\"/></SkeletonParts>";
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
        CSkeletonDataCache::purgeSharedCache();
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

// The skeleton widget's methods on a shown window: handed out as its own
// usertype (which takes the widget methods too), each acting on the sprite.
TEST_F(UIScriptFunctions, SkeletonWidgetFromScripts) {
    eng::testing::BoxCapture boxes;
    eng::Scene* scene = eng::Scene::create();
    engine->stage().startScene(scene);
    eng::testing::FramePump pump(*engine);
    pump.step();
    CUIWindowManager* wm = CUIWindowManager::SharedManager();
    wm->CreateUIRootLayer(scene);
    if (!wm->GetUIRootLayer()->parent()) scene->addChild(wm->GetUIRootLayer());  // made without a scene
    auto* widget = dynamic_cast<CUISkeleton*>(
        CUIInterfaceManager::sharedManager()->GetUIInterface("A")->GetUINodeByName("dancer"));
    ASSERT_NE(widget, nullptr);
    eng::ActionRunner& runner = engine->stage().actionRunner();
    auto actionOf = [&](std::size_t part) {
        CSkeletonSprite* s = widget->GetSkeletonSprite();
        return s && part < s->GetChildNodeNum() ? dynamic_cast<CSkeletonNodeAction*>(runner.findByTag(
                                                      CSkeletonNodeAction::ACTION_TAG, s->GetChildNodeByIndex(part)))
                                                : nullptr;
    };

    ASSERT_TRUE(
        run("w = Global:GetUIInterface('A'); s = w:GetUINodeByName('dancer'); sname = s:GetName()"
            "; maxTime = s:GetActionMaxTime(); Global:UIShow(w)"
            "; okWrong, wrong = pcall(function() CUISkeleton.PlayAction(w:GetUINodeByName('area'), true) end)"));
    EXPECT_EQ(global("sname"), "dancer");
    EXPECT_EQ(global("maxTime"), "2");
    EXPECT_EQ(global("okWrong"), "false");
    EXPECT_NE(global("wrong").find("ToLua Error 'CLuaUI_Skeleton::PlayAction' Param 1 is not CUISkeleton."),
              std::string::npos)
        << global("wrong");
    ASSERT_NE(widget->GetSkeletonSprite(), nullptr);
    ASSERT_EQ(widget->GetSkeletonSprite()->GetChildNodeNum(), 2u);
    CSkeletonSprite* sprite = widget->GetSkeletonSprite();

    // Play with finish-clean; StopAction(false) pauses; StopAction() removes.
    ASSERT_TRUE(run("s:SetActionLoop(true); s:PlayAction(true)"));
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_NE(actionOf(i), nullptr) << i;
        EXPECT_TRUE(actionOf(i)->finishClean());
        EXPECT_TRUE(actionOf(i)->loop());
    }
    ASSERT_TRUE(run("s:StopAction(false)"));
    ASSERT_NE(actionOf(0), nullptr);
    EXPECT_TRUE(runner.isTargetPaused(sprite->GetChildNodeByIndex(0)));
    ASSERT_TRUE(run("s:StopAction()"));
    EXPECT_EQ(actionOf(0), nullptr);
    EXPECT_EQ(actionOf(1), nullptr);

    // ResetAction without arguments: no finish-clean, no loop, frame 0.
    ASSERT_TRUE(run("s:ResetAction()"));
    ASSERT_NE(actionOf(0), nullptr);
    EXPECT_FALSE(actionOf(0)->finishClean());
    EXPECT_FALSE(actionOf(0)->loop());
    EXPECT_FALSE(runner.isTargetPaused(sprite->GetChildNodeByIndex(0)));
    ASSERT_TRUE(run("s:SetCurrActionFrame(15)"));
    EXPECT_EQ(sprite->GetCurrActionFrame(), 15);
    EXPECT_FLOAT_EQ(sprite->GetChildNodeByIndex(0)->position().x, 15);
    ASSERT_TRUE(run("s:ResetAction(false, true)"));
    EXPECT_TRUE(actionOf(0)->loop());
    EXPECT_EQ(sprite->GetCurrActionFrame(), 0);

    ASSERT_TRUE(run("s:SetFlip(true, false)"));
    EXPECT_TRUE(sprite->flipHorizontal());
    EXPECT_FALSE(sprite->flipVertical());
    ASSERT_TRUE(run("s:SetFlip(false, true)"));
    EXPECT_FALSE(sprite->flipHorizontal());
    EXPECT_TRUE(sprite->flipVertical());

    // InitWithFile loads another file without storing it.
    ASSERT_TRUE(run("s:InitWithFile('one.sdp'); maxTime = s:GetActionMaxTime()"));
    EXPECT_EQ(sprite->GetChildNodeNum(), 1u);
    EXPECT_EQ(global("maxTime"), "1");
    EXPECT_EQ(widget->GetSkeletonFile(), "two.sdp");
    for (const auto& b : boxes.boxes()) EXPECT_NE(b.title, "Lua Error") << b.text;
}

}  // namespace
