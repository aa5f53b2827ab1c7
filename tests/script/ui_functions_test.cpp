/*
 * Runs small Lua snippets on the game's interpreter and checks from C++ what the window, widget,
 * text, list and Global functions did. The fixture writes layouts, skeletons and handler scripts
 * to a scratch folder, makes it the resource root, then starts the script system and the window
 * manager on a small ui table. A test lets a script leave its results in Lua globals, reads them
 * back as text, and compares them with the state of the C++ widget behind the script object. The
 * clock is manual, so animations and deferred releases advance with the frames a test pumps, and
 * captured message boxes reveal script errors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/app/game_wiring.h"
#include "core/events/game_event_system.h"
#include "core/states/script_system.h"
#include "core/tab/tab.h"
#include "engine/data/file_access.h"
#include "engine/loop/clock.h"
#include "engine/scene/action/action_runner.h"
#include "engine/scene/scene.h"
#include "engine/script/binding.h"
#include "engine/script/lua_api.h"
#include "engine/script/script_fn.h"
#include "engine/stage/engine.h"
#include "engine/testing/captures.h"
#include "engine/testing/frame_pump.h"
#include "engine/testing/input_injector.h"
#include "net/network_manager.h"
#include "script/core_access.h"
#include "ui/interface/ui_interface.h"
#include "ui/interface/ui_interface_manager.h"
#include "ui/layout/ui_data.h"
#include "ui/layout/ui_data_cache.h"
#include "ui/skeleton/skeleton_data_cache.h"
#include "ui/skeleton/skeleton_node_action.h"
#include "ui/skeleton/skeleton_sprite.h"
#include "ui/ui_window_manager.h"
#include "ui/label_nodes/text_field_dyn_bm_font.h"
#include "ui/widgets/text_field_adapters.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/spine/spine_node.h"
#include "core/resources/paths/res_path_manager.h"
#include "engine/scene/item_menu.h"
#include "engine/render/gl_backend.h"
#include "engine/render/renderer.h"
#include "ui/widgets/ui_button.h"
#include "ui/widgets/ui_effect.h"
#include "ui/widgets/ui_note_pads.h"
#include "ui/widgets/ui_slider_bar.h"
#include "ui/widgets/ui_texture.h"
#include "ui/widgets/ui_shader_widgets.h"
#include "ui/widgets/ui_skeleton.h"
#include "ui/widgets/ui_list.h"
#include "ui/widgets/ui_menu.h"
#include "ui/widgets/ui_text.h"

namespace {

// The first line gives the types of ten columns, so each row needs ten cells; the two tabs in a
// row keep the empty eighth one. Row 1 ties the layout A.uii to the script WinA, row 2 ties
// Kinds.uii to the script Kinds.
const char* const kTable =
    "INT\tSTRING\tSTRING\tSTRING\tINT\tINT\tINT\tSTRING\tINT\tINT\n"
    "1\tA.uii\tA.uii\tWinA\t10\t-1\t0\t\t0\t0\n"
    "2\tKinds.uii\tKinds.uii\tKinds\t10\t-1\t0\t\t0\t0\n";

// One widget of every kind, named after its kind, each at (10·kind, 20)
// and 40 by 30; two touch areas on top of each other for the priorities.
std::string everyKindLayout() {
    std::string out = "<UIWindow PlatformSize=\"w:1136 h:640\">";
    // The kind number fixes the place: UICustom is kind 0 and sits at x 0, UIText is kind 3 and
    // sits at x 30. Later tests expect exactly these positions, so a new order of the kinds
    // changes their numbers too.
    for (int kind = 0; kind < UI_NODE_TYPE_COUNT; ++kind)
        out += std::string("<UINode Type=\"") + UINodeTypeName[kind] + "\" Name=\"" + UINodeTypeName[kind] +
               "\"><Property Name=\"AbsolutePos\" Value=\"x:" + std::to_string(10 * kind) +
               " y:20\"/><Property Name=\"AbsoluteSize\" Value=\"w:40 h:30\"/></UINode>";
    // The twins share one rectangle from (500, 300) to (600, 400). The row of kinds ends near x
    // 210 and y 50, so a touch on the twins meets no other widget.
    out +=
        "<UINode Type=\"UICustom\" Name=\"under\"><Property Name=\"AbsolutePos\" Value=\"x:500 y:300\"/>"
        "<Property Name=\"AbsoluteSize\" Value=\"w:100 h:100\"/></UINode>"
        "<UINode Type=\"UICustom\" Name=\"over\"><Property Name=\"AbsolutePos\" Value=\"x:500 y:300\"/>"
        "<Property Name=\"AbsoluteSize\" Value=\"w:100 h:100\"/></UINode>";
    return out + "</UIWindow>";
}

// The window functions of Global and the window usertype on a real
// interpreter, with one window from a layout in a scratch folder.
struct UIScriptFunctions : ::testing::Test {
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<LoadTable> table;
    std::string dir;
    // The order counts: the files and the resource root must be in place before the script system
    // and the window manager start, because those load scripts and layouts from there. The ui
    // table is hooked in just before the window manager's Init, which needs it.
    void SetUp() override {
        eng::Engine::Options options;
        // With a manual clock, time moves only by what a test advances or pumps, so durations and
        // frame counts come out the same on every run.
        options.clock = std::make_unique<eng::ManualClock>();
        engine = std::make_unique<eng::Engine>(std::move(options));
        // mkdtemp writes the chosen name over the six X's, so this must be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/ui_script_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before anything reads it. The window holds a touch area, a distortion widget, a
        // skeleton, an editable text and a bitmap font text.
        std::ofstream(dir + "/A.uii")
            << "<UIWindow PlatformSize=\"w:100 h:100\"><UINode Type=\"UICustom\" Name=\"area\">"
               "<Property Name=\"AbsoluteSize\" Value=\"w:50 h:50\"/></UINode>"
               "<UINode Type=\"UIHeatDisturbSprite\" Name=\"heat\"/>"
               "<UINode Type=\"UISkeleton\" Name=\"dancer\"><Property Name=\"SkeletonFile\" Value=\"two.sdp\"/>"
               "</UINode><UINode Type=\"UIText\" Name=\"name\"><Property Name=\"ReadOnly\" Value=\"False\"/>"
               "<Property Name=\"AbsoluteSize\" Value=\"w:80 h:20\"/></UINode>"
               "<UINode Type=\"UIBMFont\" Name=\"score\"><Property Name=\"Text\" Value=\"12\"/></UINode>"
               "</UIWindow>";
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
        // One part and 30 frames at 30 a second: a file that lasts 1 second where two.sdp lasts 2,
        // so a test can tell by part count and length which of them is loaded.
        std::ofstream(dir + "/one.sdp") << "<SkeletonParts><SkeletonTree><NodeName Tag=\"0\" Name=\"a\" Type=\"0\"/>"
                                           "<NodeTier Tag=\"0\" ParentTag=\"-1\"/></SkeletonTree>"
                                           "<SkeletonAction TotalFrame=\"30\" Rate=\"30\"/></SkeletonParts>";
        std::ofstream(dir + "/Kinds.uii") << everyKindLayout();
        std::ofstream(dir + "/Kinds.lua") << "function Kinds_Init() end\nfunction Kinds_OnShow() end\n";
        // Each handler leaves a trace: inited tells that Init ran, shows counts the OnShow calls,
        // and heard keeps the name of the last event.
        std::ofstream(dir + "/WinA.lua") << "shows = 0\nfunction WinA_Init() inited = true end\n"
                                            "function WinA_OnShow() shows = shows + 1 end\n"
                                            "function WinA_OnEvent(name) heard = name end\n";
        eng::FileAccess::shared().setResourceRoot(dir);
        InstallGameWiring();
        CScriptSystem::SharedManager()->Init();
        CGameEventSystem* bus = CGameEventSystem::SharedManager();
        // The event system is not purged in TearDown, which only clears its callbacks. A known
        // event name therefore means that an earlier test has already registered the names, and
        // Init is skipped.
        if (bus->GetEventIDByName("GED_SHOW_MAIL") < 0) bus->Init();
        table = std::make_unique<LoadTable>();
        table->ReadFileFromText("ui", kTable, std::strlen(kTable));
        // The hook captures this fixture and hands out its table by pointer. Each SetUp sets it
        // again, so it points at the table of the test that is running.
        CUIWindowManager::hooks().uiTable = [this]() -> const LoadTable* { return table.get(); };
        CUIWindowManager::SharedManager()->Init();
    }
    // Taken down from the users to what they use: callbacks, windows, cached layouts and
    // skeletons, the interpreter, then the engine. The resource root is shared by all tests in the
    // program, so it is reset before the folder is deleted.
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
    // Gives DoString's result. A script that is meant to raise an error wraps the call in pcall,
    // so that run still succeeds and the message can be read from a global.
    bool run(const char* src) { return CScriptSystem::SharedManager()->DoString(src); }
    // The object a script global holds.
    template <class T>
    static T* object(const char* name) {
        lua_State* L = CScriptSystem::LuaState();
        lua_getglobal(L, name);
        // The void pointer was pushed as an eng::Object pointer, so it must first become that type
        // again; a direct cast to T would be off where T keeps its Object part at another offset.
        // The second cast is unchecked: the caller must name the right type.
        auto* p = static_cast<T*>(static_cast<eng::Object*>(tolua_tousertype(L, -1, nullptr)));
        lua_pop(L, 1);
        return p;
    }
    // A running scene holding the window manager's root layer, one frame in.
    void startSceneWithRootLayer() {
        eng::Scene* scene = eng::Scene::create();
        engine->stage().startScene(scene);
        eng::testing::FramePump(*engine).step();
        CUIWindowManager* wm = CUIWindowManager::SharedManager();
        wm->CreateUIRootLayer(scene);
        if (!wm->GetUIRootLayer()->parent()) scene->addChild(wm->GetUIRootLayer());  // made without a scene
    }
    // Two characters as the scripts' globals "gbk" and "utf8".
    static constexpr const char* kGbk = "\xC4\xE3\xBA\xC3";
    // Six bytes here against four in GBK, so a text that skipped the conversion can never compare
    // equal to the converted one.
    static constexpr const char* kUtf8 = "\xE4\xBD\xA0\xE5\xA5\xBD";
    static void setTextGlobals() {
        lua_State* L = CScriptSystem::LuaState();
        lua_pushstring(L, kGbk);
        lua_setglobal(L, "gbk");
        lua_pushstring(L, kUtf8);
        lua_setglobal(L, "utf8");
    }
    // Reads a script global as text so that a test can compare any result with a string. Numbers
    // come in Lua's own format, so 2.0 reads as "2" and a quarter as "0.25". The value is popped
    // again, so the stack is left as it was found.
    static std::string global(const char* name) {
        lua_State* L = CScriptSystem::LuaState();
        lua_getglobal(L, name);
        // Booleans are spelled out by hand because lua_tostring gives null for them. Null for
        // anything else, such as nil or a table, becomes "<nil>".
        std::string v = lua_isboolean(L, -1)  ? (lua_toboolean(L, -1) ? "true" : "false")
                        : lua_tostring(L, -1) ? lua_tostring(L, -1)
                                              : "<nil>";
        lua_pop(L, 1);
        return v;
    }
    // One argument-check case: a call, and the error it raises after
    // "ToLua Error ", or "" for a call that must pass.
    struct ArgCase {
        const char* call;
        const char* error;
    };
    // Runs each call on widgets that earlier scripts left in globals; the caller must set those
    // globals first. An empty error text turns the case round: the call then has to pass.
    template <std::size_t N>
    void expectArgCases(const ArgCase (&cases)[N]) {
        for (const ArgCase& k : cases) {
            // pcall keeps the error inside the script, so run has to succeed either way. Both
            // globals are assigned anew in each case, so a result from the case before cannot be
            // taken for this one.
            const std::string src = std::string("ok, err = pcall(function() ") + k.call + " end)";
            ASSERT_TRUE(run(src.c_str())) << k.call;
            if (!*k.error) {
                EXPECT_EQ(global("ok"), "true") << k.call << ": " << global("err");
                continue;
            }
            EXPECT_EQ(global("ok"), "false") << k.call;
            // Searched as a part of the message, since Lua may put the script's position in front
            // of it.
            EXPECT_NE(global("err").find(std::string("ToLua Error ") + k.error), std::string::npos)
                << k.call << ": " << global("err");
        }
    }
};

TEST_F(UIScriptFunctions, WindowsFromScripts) {
    eng::testing::BoxCapture boxes;
    // No script of this test has run yet. WinA_Init is the only code that sets inited, so SetUp
    // must already have called it.
    EXPECT_EQ(global("inited"), "true");
    // Two ways of not finding are told apart: an unknown window or widget name raises an error,
    // which pcall catches, while the distortion widget exists but reaches the script as nil. A
    // missing layout file also gives nil instead of an error.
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
    // Only the low 8 bits count: 300 is 256 + 44, so 44 is read back.
    EXPECT_EQ(global("opacity"), "44");
    EXPECT_EQ(global("level"), "3");
    EXPECT_EQ(global("locked"), "true");
    // CreateNewInterface builds another window from the layout and names it after the file without
    // its extension, here A.
    EXPECT_EQ(global("distinct"), "true");
    EXPECT_EQ(global("none"), "true");

    CUIWindowManager* wm = CUIWindowManager::SharedManager();
    ASSERT_TRUE(run("Global:UIShow(w); shown = Global:IsUIShow(w)"));
    EXPECT_EQ(global("shown"), "true");
    // Exactly one OnShow: a second call for the same show would give 2.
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
    // PushEvent only queues. Until the queue is processed here, heard is still nil.
    CGameEventSystem::SharedManager()->ProcessAllCommand();
    EXPECT_EQ(global("heard"), "GED_SHOW_MAIL");

    // A touch area's handler set from a script runs on the interpreter.
    ASSERT_TRUE(run("w:GetUINodeByName('area'):SetEvent('TouchEnd', 'hit = 7')"));
    auto* area =
        dynamic_cast<CUICustom*>(CUIInterfaceManager::sharedManager()->GetUIInterface("A")->GetUINodeByName("area"));
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->IsNodeInited());  // the first script use builds it
    // The handler is called directly, without a touch going through the scene, so this checks only
    // that the stored script text runs when the touch ends.
    area->ccTouchEnded(eng::Point(1, 1));
    EXPECT_EQ(global("hit"), "7");
    // An uncaught script error appears as a box titled "Lua Error". Only that title fails the
    // test; other boxes are let through.
    for (const auto& b : boxes.boxes()) EXPECT_NE(b.title, "Lua Error") << b.text;
}

// The skeleton widget's methods on a shown window: handed out as its own
// usertype (which takes the widget methods too), each acting on the sprite.
TEST_F(UIScriptFunctions, SkeletonWidgetFromScripts) {
    eng::testing::BoxCapture boxes;
    startSceneWithRootLayer();
    eng::testing::FramePump pump(*engine);
    auto* widget = dynamic_cast<CUISkeleton*>(
        CUIInterfaceManager::sharedManager()->GetUIInterface("A")->GetUINodeByName("dancer"));
    ASSERT_NE(widget, nullptr);
    eng::ActionRunner& runner = engine->stage().actionRunner();
    // Finds the running action of one part by its tag. The result is null when the sprite is not
    // built, the part does not exist or no action runs on it. The sprite is fetched anew on each
    // call, so a check made after a change sees the current one.
    auto actionOf = [&](std::size_t part) {
        CSkeletonSprite* s = widget->GetSkeletonSprite();
        return s && part < s->GetChildNodeNum() ? dynamic_cast<CSkeletonNodeAction*>(runner.findByTag(
                                                      CSkeletonNodeAction::ACTION_TAG, s->GetChildNodeByIndex(part)))
                                                : nullptr;
    };

    // The length is asked before the window is shown: 60 frames at 30 a second give 2 seconds. The
    // last call passes a touch area to a skeleton method, and the argument check has to name both
    // the method and the class it wanted.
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
    // The same pointer is used down to the end of the test, across the load of another file, so
    // InitWithFile must refill this sprite and not replace it.
    CSkeletonSprite* sprite = widget->GetSkeletonSprite();

    // Play with finish-clean; StopAction(false) pauses; StopAction() removes.
    ASSERT_TRUE(run("s:SetActionLoop(true); s:PlayAction(true)"));
    // Each part carries an action of its own, so both must have received the loop and finish-clean
    // settings.
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_NE(actionOf(i), nullptr) << i;
        EXPECT_TRUE(actionOf(i)->finishClean());
        EXPECT_TRUE(actionOf(i)->loop());
    }
    ASSERT_TRUE(run("s:StopAction(false)"));
    ASSERT_NE(actionOf(0), nullptr);
    // Paused means that the action is still found but its target stands still, unlike the removal
    // checked next.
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
    // The first part moves from x 0 to x 60 over 60 frames, one unit a frame, so frame 15 must put
    // it at x 15 at once, with no frame pumped.
    ASSERT_TRUE(run("s:SetCurrActionFrame(15)"));
    EXPECT_EQ(sprite->GetCurrActionFrame(), 15);
    EXPECT_FLOAT_EQ(sprite->GetChildNodeByIndex(0)->position().x, 15);
    // The second argument is the loop. The frame was 15 before the call, so reading 0 afterwards
    // shows that the action starts over.
    ASSERT_TRUE(run("s:ResetAction(false, true)"));
    EXPECT_TRUE(actionOf(0)->loop());
    EXPECT_EQ(sprite->GetCurrActionFrame(), 0);

    // The two calls use opposite pairs, so swapped arguments or a flip left over from the first
    // call would show.
    ASSERT_TRUE(run("s:SetFlip(true, false)"));
    EXPECT_TRUE(sprite->flipHorizontal());
    EXPECT_FALSE(sprite->flipVertical());
    ASSERT_TRUE(run("s:SetFlip(false, true)"));
    EXPECT_FALSE(sprite->flipHorizontal());
    EXPECT_TRUE(sprite->flipVertical());

    // InitWithFile loads another file without storing it.
    ASSERT_TRUE(run("s:InitWithFile('one.sdp'); maxTime = s:GetActionMaxTime()"));
    // The sprite now has the single part of one.sdp and lasts 30 / 30 = 1 second, while the widget
    // still reports the file named in its layout.
    EXPECT_EQ(sprite->GetChildNodeNum(), 1u);
    EXPECT_EQ(global("maxTime"), "1");
    EXPECT_EQ(widget->GetSkeletonFile(), "two.sdp");
    for (const auto& b : boxes.boxes()) EXPECT_NE(b.title, "Lua Error") << b.text;
}

// The text widgets' rows, in registration order as the scripts know them.
const char* const kTextRows[] = {"GetText",
                                 "SetText",
                                 "SetTextFont",
                                 "SetPlaceHolder",
                                 "SetColorPlaceHolder",
                                 "GetFont",
                                 "SetFont",
                                 "IsReadOnly",
                                 "SetReadOnly",
                                 "GetDockType",
                                 "SetDockType",
                                 "GetTextDockType",
                                 "SetTextDockType",
                                 "GetColor",
                                 "SetColor",
                                 "SetMultiLineEnable",
                                 "SetMultiTextWidth",
                                 "SetInputCountLimit",
                                 "SetIMEKeyBoardType",
                                 "SetBlinkLabelColor",
                                 "SetInputMask",
                                 "DetachWithIME",
                                 "SetDimensions",
                                 "AddScriptFunctionOnLength",
                                 "GetKeyBoardNotificationInfo"};
const char* const kBMFontRows[] = {"SetText", "GetText", "SetFont", "SetScaleSize", "SetKerning"};

// The functions a usertype's own table holds (inherited ones not), sorted
// and joined.
template <std::size_t N>
std::string joined(const char* const (&rows)[N]) {
    // Both sides are sorted, so only the set of names matters and not the order of registration. A
    // blank follows every name, the last one too, because the script's own() ends its list the
    // same way.
    std::vector<std::string> names(rows, rows + N);
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += n + " ";
    return out;
}

TEST_F(UIScriptFunctions, TextWidgetsHaveTheirRowsAndCheckArguments) {
    eng::testing::BoxCapture boxes;
    // own() keeps string keys that hold functions and skips names starting with an underscore or a
    // dot, which leaves out metamethods and tolua's internal entries. pairs does not look into the
    // parent class, so an inherited function would not hide a missing row.
    ASSERT_TRUE(
        run("function own(t) local n = {} for k, v in pairs(t) do"
            " if type(k) == 'string' and type(v) == 'function' and not k:find('^[_.]') then n[#n + 1] = k end end"
            " table.sort(n) return table.concat(n, ' ') .. ' ' end"
            "; textRows = own(CUIText); bmRows = own(CUIText_BMFont)"
            "; w = Global:GetUIInterface('A'); t = w:GetUINodeByName('name'); b = w:GetUINodeByName('score')"
            "; kinds = tostring(tolua.type(t)) .. ' ' .. tostring(tolua.type(b)) .. ' ' .. t:GetName()"));
    EXPECT_EQ(global("textRows"), joined(kTextRows));
    EXPECT_EQ(global("bmRows"), joined(kBMFontRows));
    EXPECT_EQ(global("kinds"), "CUIText CUIText_BMFont name");

    // Each call fails its argument check before any effect.
    const ArgCase cases[] = {
        {"t:SetText({})", "'CLuaUI_Text::SetText' Param 2 is not String."},
        {"t:SetText('x', 1)", ""},  // the flags are optional: a number is no flag
        {"t:SetFont('f', 'big')", "'CLuaUI_Text::SetFont' Param 3 is not Number."},
        {"t:SetTextFont({})", "'CLuaUI_Text::SetTextFont' Param 2 is not String."},
        {"t:SetInputMask(1)", "'CLuaUI_Text::SetInputMask' Param 2 is not Bool."},
        {"t:SetColor(1, 2)", "'CLuaUI_Text::SetColor' Param 4 is not Number."},
        {"t:SetColorPlaceHolder(5)", "'CLuaUI_Text::SetColorPlaceHolder' Param 2 is not Color3."},
        {"t:AddScriptFunctionOnLength(3, 'Insert')", "'CLuaUI_Text::AddScriptFunctionOnLength' Param 4 is not String."},
        {"t:SetDimensions(1)", "'CLuaUI_Text::SetDimensions' Param 3 is not Number."},
        {"CUIText.GetText(b)", "'CLuaUI_Text::GetText' Param 1 is not CUIText."},
        {"CUIText.GetText(w)", "'CLuaUI_Text::GetText' Param 1 is not CUIText."},
        {"CUIText_BMFont.GetText(t)", "'CLuaUI_BMFont::GetText' Param 1 is not CUIText_BMFont."},
        {"b:SetScaleSize('big')", "'CLuaUI_BMFont::SetScaleSize' Param 2 is not Number."},
        {"b:SetText({})", "'CLuaUI_BMFont::SetText' Param 2 is not String."},
    };
    // The numbers in the messages count the object itself as parameter 1. t:SetColor(1, 2)
    // therefore lacks parameter 4, the third colour value, and CUIText.GetText(b) fails on
    // parameter 1.
    expectArgCases(cases);
    auto* text =
        dynamic_cast<CUIText*>(CUIInterfaceManager::sharedManager()->GetUIInterface("A")->GetUINodeByName("name"));
    ASSERT_NE(text, nullptr);
    // SetInputMask(1) and SetFont('f', 'big') were refused above. The mask is still off and the
    // font is not "f", so nothing was changed before the check failed.
    EXPECT_FALSE(text->getInputMask());
    EXPECT_NE(text->GetFont(), "f");
    for (const auto& b : boxes.boxes()) EXPECT_NE(b.title, "Lua Error") << b.text;
}

// Script texts are GBK unless the script says UTF-8 with the boolean true;
// the widget always holds UTF-8.
TEST_F(UIScriptFunctions, TextWidgetConvertsScriptTexts) {
    eng::testing::BoxCapture boxes;
    const std::string gbk = "\xC4\xE3\xBA\xC3";           // two characters in GBK
    const std::string utf8 = "\xE4\xBD\xA0\xE5\xA5\xBD";  // the same in UTF-8
    // The bytes go in as globals, so the snippets below can use both encodings without escapes in
    // their source.
    lua_State* L = CScriptSystem::LuaState();
    lua_pushlstring(L, gbk.data(), gbk.size());
    lua_setglobal(L, "gbk");
    lua_pushlstring(L, utf8.data(), utf8.size());
    lua_setglobal(L, "utf8");
    ASSERT_TRUE(run("t = Global:GetUIInterface('A'):GetUINodeByName('name')"));
    auto* text =
        dynamic_cast<CUIText*>(CUIInterfaceManager::sharedManager()->GetUIInterface("A")->GetUINodeByName("name"));
    ASSERT_NE(text, nullptr);

    struct Case {
        const char* set;       // the script's call
        std::string expected;  // the widget's text after it
    };
    // The nil, true case shows that only the argument right after the text is the encoding flag; a
    // true in third place leaves the text GBK. Plain ASCII has the same bytes in both encodings,
    // so the last case passes through unchanged.
    const Case cases[] = {
        {"t:SetText(gbk)", utf8},
        {"t:SetText(utf8, true)", utf8},
        {"t:SetText(gbk, false)", utf8},
        {"t:SetText(gbk, 1)", utf8},  // only the boolean true says UTF-8
        {"t:SetText('A' .. gbk .. 'b', nil, true)", "A" + utf8 + "b"},
        {"t:SetText('plain', true)", "plain"},
    };
    for (const Case& k : cases) {
        // Every case expects a text other than "reset", so a call that does nothing cannot pass on
        // what the case before left behind.
        ASSERT_TRUE(run("t:SetText('reset', true)"));
        ASSERT_TRUE(run(k.set)) << k.set;
        EXPECT_EQ(text->GetText(), k.expected) << k.set;
    }
    // Read back: GBK by default, UTF-8 when asked with true.
    ASSERT_TRUE(
        run("t:SetText(utf8, true); asGbk = t:GetText(); asGbk2 = t:GetText(false); asUtf8 = t:GetText(true)"
            "; sameGbk = asGbk == gbk and asGbk2 == gbk; sameUtf8 = asUtf8 == utf8"));
    EXPECT_EQ(global("sameGbk"), "true");
    EXPECT_EQ(global("sameUtf8"), "true");
    // What the player typed reads back the same way.
    auto* field = dynamic_cast<UITextFieldDynBMFont*>(text->GetTextField());
    ASSERT_NE(field, nullptr);
    // Typed text is added after the text already there, so the field now holds the two characters
    // twice. It goes in as UTF-8, past the script conversion, which then applies only on reading
    // back.
    field->insertText(utf8);
    ASSERT_TRUE(run("typed = t:GetText(true); typedGbk = t:GetText() == gbk .. gbk"));
    EXPECT_EQ(global("typed"), utf8 + utf8);
    EXPECT_EQ(global("typedGbk"), "true");

    // The placeholder converts the same way.
    ASSERT_TRUE(run("t:SetText('', true); t:SetPlaceHolder(gbk)"));
    // The first call has to convert and the second must not. Both end at the same UTF-8 text, so
    // converting twice or not at all fails one of them.
    EXPECT_EQ(field->getPlaceHolder(), utf8);
    ASSERT_TRUE(run("t:SetPlaceHolder(utf8, true)"));
    EXPECT_EQ(field->getPlaceHolder(), utf8);
    for (const auto& b : boxes.boxes()) EXPECT_NE(b.title, "Lua Error") << b.text;
}

// Each row reaches its widget operation.
TEST_F(UIScriptFunctions, TextWidgetRowsReachTheWidget) {
    eng::testing::BoxCapture boxes;
    CUIInterface* window = CUIInterfaceManager::sharedManager()->GetUIInterface("A");
    auto* text = dynamic_cast<CUIText*>(window->GetUINodeByName("name"));
    auto* bm = dynamic_cast<CUIText_BMFont*>(window->GetUINodeByName("score"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(bm, nullptr);
    // Most setters are followed by their getter in the same script, so a value has to survive the
    // way in and out. The read-only flag is read before and after the change, since the layout
    // sets it to False.
    ASSERT_TRUE(
        run("w = Global:GetUIInterface('A'); t = w:GetUINodeByName('name'); b = w:GetUINodeByName('score')"
            "; t:SetTextFont('Serif'); font, size = t:GetFont()"
            "; t:SetFont('Mono', 18); font2, size2 = t:GetFont()"
            "; ro1 = t:IsReadOnly(); t:SetReadOnly(true); ro2 = t:IsReadOnly()"
            "; t:SetDockType(2); dock = t:GetDockType(); t:SetTextDockType(3); tdock = t:GetTextDockType()"
            "; t:SetColor(300, 20, 30); r, g, bl = t:GetColor()"
            "; t:SetMultiLineEnable(true); t:SetMultiTextWidth(999)"
            "; t:SetInputCountLimit(4); t:SetInputMask(true)"
            "; dur, height = t:GetKeyBoardNotificationInfo()"
            "; b:SetText('345'); bmText = b:GetText(); b:SetScaleSize(2); b:SetKerning(3); b:SetFont('x.bmf')"));
    EXPECT_EQ(global("font"), "Serif");
    EXPECT_EQ(global("size"), "0");  // no size given
    EXPECT_EQ(global("font2"), "Mono");
    EXPECT_EQ(global("size2"), "18");
    EXPECT_EQ(global("ro1"), "false");
    EXPECT_EQ(global("ro2"), "true");
    EXPECT_EQ(global("dock"), "2");
    EXPECT_EQ(global("tdock"), "3");
    EXPECT_EQ(global("r") + "," + global("g") + "," + global("bl"), "44,20,30");  // 300 & 0xff
    // Type 1 stands for several lines here and type 0 for one line; switching the mode off again
    // below must bring back 0.
    EXPECT_EQ(text->GetTextEditType(), 1);
    EXPECT_TRUE(text->getInputMask());
    // No on-screen keyboard has been reported in this test, so the duration and the height are
    // both 0.
    EXPECT_EQ(global("dur") + "," + global("height"), "0,0");
    EXPECT_EQ(global("bmText"), "345");
    EXPECT_EQ(bm->GetText(), "345");
    EXPECT_FLOAT_EQ(bm->GetScaleSize(), 2);
    EXPECT_FLOAT_EQ(bm->GetKerning(), 3);
    EXPECT_EQ(bm->GetFont(), "x.bmf");
    ASSERT_TRUE(run("t:SetMultiLineEnable(false)"));
    EXPECT_EQ(text->GetTextEditType(), 0);

    // The input limit and the length scripts act on typing; the masked
    // field holds the typed text and shows stars.
    ASSERT_TRUE(
        run("t:SetReadOnly(false); t:SetText('', true); t:SetInputCountLimit(3)"
            "; t:AddScriptFunctionOnLength(2, 'Insert', 'reached = 2')"
            "; t:AddScriptFunctionOnLength(1, 'Sideways', 'sideways = 1')"));
    auto* typing = dynamic_cast<UITextFieldDynBMFont*>(text->GetTextField());
    ASSERT_NE(typing, nullptr);
    // Two characters bring the length to 2, which runs the script registered for an insert at that
    // length. The mask is still on, yet GetText returns the letters as typed.
    typing->insertText(std::string("ab"));
    EXPECT_EQ(text->GetText(), "ab");
    EXPECT_EQ(global("reached"), "2");
    // "cd" would make four characters where three are allowed. The whole insert is dropped and not
    // cut down to "abc", as the single letter below shows by still fitting.
    typing->insertText(std::string("cd"));  // past the limit: refused
    EXPECT_EQ(text->GetText(), "ab");
    typing->insertText(std::string("c"));
    EXPECT_EQ(text->GetText(), "abc");
    EXPECT_EQ(global("sideways"), "<nil>");

    // Colours of the placeholder and the caret, the placeholder one from the
    // engine's colour usertype.
    static eng::Color3B green{0, 200, 0};
    lua_State* L = CScriptSystem::LuaState();
    // tolua keeps the address and not a copy, so the colour has to outlive the script global. That
    // is why it is static.
    tolua_pushusertype(L, &green, eng::usertype::kColor3);
    lua_setglobal(L, "green");
    ASSERT_TRUE(run("t:SetColorPlaceHolder(green); t:SetBlinkLabelColor(1, 2, 3); t:SetDimensions(120, 30)"));
    auto* field = dynamic_cast<UITextFieldDynBMFont*>(text->GetTextField());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getColorSpaceHolder().g, 200);
    EXPECT_EQ(field->getBlinkLabelColor().b, 3);
    ASSERT_TRUE(run("t:DetachWithIME()"));

    // A text widget whose label is not built yet gives no colour, and its
    // stored text still converts.
    CUIText* bare = CUIText::create();
    // create() hands back an object that only the release pool owns. The extra reference keeps it
    // alive while the script uses it and is given back at the end.
    bare->retain();
    // This entry is never registered or called; it exists only because a ScriptCall, which has
    // pushObject, needs an entry to be built from.
    eng::ScriptFn none{"", "", "", "", "X", nullptr};
    eng::ScriptCall push(L, &none);
    push.pushObject(static_cast<eng::Object*>(bare), "CUIText");
    lua_setglobal(L, "bare");
    // select with '#' counts the returned values, so it tells no value at all from a nil. Without
    // a label GetColor returns nothing, and the count is 0.
    ASSERT_TRUE(run("colours = select('#', bare:GetColor()); bare:SetText('x', true); bareText = bare:GetText(true)"));
    // Setting the text did not build a label: the text waits in StoredText, already in UTF-8, and
    // GetText converts from there.
    EXPECT_EQ(bare->GetTextField(), nullptr);
    EXPECT_EQ(global("colours"), "0");
    EXPECT_EQ(bare->StoredText(), "x");
    bare->release();
    for (const auto& b : boxes.boxes()) EXPECT_NE(b.title, "Lua Error") << b.text;
}

// The effect, map, shader and spine widgets: handed out under their own
// usertypes (the two distortion kinds not at all), with the rows the demo
// drives reaching the widgets.
TEST_F(UIScriptFunctions, EffectSpineAndFlowBallRows) {
    eng::testing::BoxCapture boxes;
    // The resource root is the scratch folder, so the demo files are copied there from the source
    // tree. A missing source file stops the test here with its name, before it could show up as a
    // puzzling widget failure.
    for (const char* f : {"demo/spine/DemoSpine.json", "demo/spine/DemoSpine.atlas", "demo/spine/DemoSpine.png",
                          "demo/showcase/flame.plist", "demo/showcase/spark.png"}) {
        eng::Bytes b = eng::FileAccess::shared().readFile(std::string(GAME_SOURCE_DIR) + "/" + f);
        ASSERT_FALSE(b.empty()) << f;
        // Only the part after the last slash is kept: demo/spine/DemoSpine.atlas becomes
        // DemoSpine.atlas. All files land side by side, so the names written in the layout need no
        // folder.
        const std::string name = std::string(f).substr(std::string(f).rfind('/') + 1);
        ASSERT_TRUE(eng::FileAccess::writeFile(dir + "/" + name, b.data(), b.size()));
    }
    std::ofstream(dir + "/E.uii")
        << "<UIWindow PlatformSize=\"w:100 h:100\">"
           "<UINode Type=\"UIEffect\" Name=\"fx\"><Property Name=\"EffectFile\" Value=\"flame.plist\"/></UINode>"
           "<UINode Type=\"UIMapLayer\" Name=\"map\"/><UINode Type=\"UIUVAnimation\" Name=\"uv\"/>"
           "<UINode Type=\"UISceneDisturbSprite\" Name=\"scene\"/><UINode Type=\"UIFlowBall\" Name=\"ball\"/>"
           "<UINode Type=\"UISpine\" Name=\"spine\"><Property Name=\"JosnFile\" Value=\"DemoSpine.json\"/>"
           "<Property Name=\"AtlasFile\" Value=\"DemoSpine.atlas\"/></UINode></UIWindow>";
    // The kinds are collected before the methods are called. createObj is tried with a skeleton
    // file, which gives a node, and with a .txt name, which gives nil. The last call passes the
    // effect to a spine method and must fail the argument check.
    ASSERT_TRUE(run(
        "e = CUIInterface:CreateNewInterface('E.uii'); Global:UIShow(e)"
        "; kinds = ''; for _, n in ipairs({'fx', 'map', 'uv', 'scene', 'ball', 'spine'}) do"
        "   local x = e:GetUINodeByName(n); kinds = kinds .. ' ' .. (x and tolua.type(x) or 'nil') end"
        "; e:GetUINodeByName('fx'):ResetSystem()"
        "; e:GetUINodeByName('ball'):SetProgress(0.3)"
        "; obj = tolua.type(e:GetUINodeByName('map'):createObj('two.sdp'))"
        "; noObj = e:GetUINodeByName('map'):createObj('DemoSpine.txt') == nil"
        "; s = e:GetUINodeByName('spine'); s:SetSkin('blue'); s:SetAnimation('wave', 2); s:AddAnimation('jump', 1, 0.5)"
        "; okWrong, wrong = pcall(function() CUISpine.SetAnimation(e:GetUINodeByName('fx'), 'wave', 1) end)"));
    EXPECT_EQ(global("kinds"), " CUIEffect CUIMapLayer CUIUVAnimation nil CUIFlowBall CUISpine");
    // The skeleton that createObj made is handed to scripts under the general node type, not as a
    // skeleton widget.
    EXPECT_EQ(global("obj"), "Node");
    EXPECT_EQ(global("noObj"), "true");
    EXPECT_EQ(global("okWrong"), "false");
    EXPECT_NE(global("wrong").find("ToLua Error 'CLuaUI_Spine::SetAnimation' Param 1 is not CUISpine."),
              std::string::npos)
        << global("wrong");
    auto* e = object<CUIInterface>("e");
    ASSERT_NE(e, nullptr);
    auto* fx = dynamic_cast<CUIEffect*>(e->GetUINodeByName("fx"));
    ASSERT_TRUE(fx && fx->GetEffect());
    EXPECT_TRUE(fx->GetEffect()->isActive());
    auto* ball = dynamic_cast<CUIFlowBall*>(e->GetUINodeByName("ball"));
    ASSERT_TRUE(ball && ball->GetSprite());
    // SetProgress(0.3) from the script leaves the ball moving, so the sprite is checked for a
    // running animation and not for a final level.
    EXPECT_TRUE(ball->GetSprite()->isAnimating());
    auto* spine = dynamic_cast<CUISpine*>(e->GetUINodeByName("spine"));
    ASSERT_TRUE(spine && spine->GetSpineNode());
    const eng::SpineNode* n = spine->GetSpineNode();
    EXPECT_EQ(n->skinName(), "blue");
    ASSERT_NE(n->current(0), nullptr);
    // Track 0 still plays "wave": "jump" was added after it and waits in the queue, which
    // therefore holds one entry.
    EXPECT_EQ(n->current(0)->animation, "wave");
    EXPECT_FALSE(n->current(0)->loop) << "only 1 loops";
    EXPECT_EQ(n->queued(0), 1u);
    for (const auto& b : boxes.boxes()) EXPECT_NE(b.title, "Lua Error") << b.text;
}

}  // namespace

namespace {

// The usertype scripts receive each kind under, by kind ("nil": none).
const char* const kKindTypes[UI_NODE_TYPE_COUNT] = {
    "CUICustom",    "CUITexture",  "CUISpriteButton", "CUIText",       "CUIList",     "CUISkeleton",    "CUIEffect",
    "CUIActionBtn", "CUINotePad",  "CUIFloatPad",     "CUISliderBar",  "CUIMapLayer", "CUIUVAnimation", "nil",
    "nil",          "CUIFlowBall", "CUISpine",        "CUIText_BMFont"};

// Looks the widget up in the shared "Kinds" window, the one scripts get from
// Global:GetUIInterface('Kinds'), so both sides work on the same object. Gives null when that
// window does not exist, which is why callers assert before using it.
CUINode* kindsNode(const char* name) {
    CUIInterface* w = CUIInterfaceManager::sharedManager()->GetUIInterface("Kinds");
    return w ? w->GetUINodeByName(name) : nullptr;
}

}  // namespace

// Guards against a kind handed out under the wrong usertype (or at all, for
// the two distortion kinds), and against a widget-base method that fails on
// some kind: every method runs on every kind handed out.
TEST_F(UIScriptFunctions, EveryKindUnderItsUsertypeTakesTheWidgetMethods) {
    eng::testing::BoxCapture boxes;
    // The names table is generated from UINodeTypeName with keys that start at 0, so the script's
    // index is the kind number. widgets collects only the kinds that came back as objects.
    std::string names = "names = {}; widgets = {}";
    for (int kind = 0; kind < UI_NODE_TYPE_COUNT; ++kind)
        names += "; names[" + std::to_string(kind) + "] = '" + UINodeTypeName[kind] + "'";
    ASSERT_TRUE(run(names.c_str()));
    // Kinds without a usertype are recorded as "nil" and left out of the method run. Each
    // remaining widget gets its own pcall and its failure is added to one text, so a single broken
    // kind does not hide the ones after it.
    ASSERT_TRUE(
        run("k = Global:GetUIInterface('Kinds'); kinds = {}; failures = ''"
            "; for i = 0, 17 do local n = k:GetUINodeByName(names[i]); kinds[#kinds + 1] = n and"
            " tolua.type(n) or 'nil'; if n then widgets[#widgets + 1] = n end end"
            "; kinds = table.concat(kinds, ' ')"
            "; for _, n in ipairs(widgets) do local ok, err = pcall(function()"
            " n:GetName(); n:IsEnable(); n:SetEnable(true); n:GetOriginPos(); n:SetOriginPos(1, 2)"
            "; n:GetSize(); n:SetSize(40, 30); n:SetEvent('TouchEnd', 'x = 1'); n:GetParentRelativePos(k)"
            "; n:SetOpacity(200); n:GetOpacity(); n:SetColor(1, 2, 3); n:SetPriority(-130)"
            "; n:RectContainsPoint(1, 1); n:CheckContainsByWorldPos(1, 1); n:SetDebugName('d')"
            "; n:GetDebugName(); n:SetViewCut(false); n:SetViewCutRect(0, 0, 5, 5); n:GetDeviceConvertPos(1, 1)"
            " end) if not ok then failures = failures .. tolua.type(n) .. ': ' .. tostring(err) .. '; ' end end"));
    // Joined by single blanks exactly as the script's table.concat does, so a wrong usertype shows
    // in the message at its kind's position.
    std::string want;
    for (const char* t : kKindTypes) want += std::string(want.empty() ? "" : " ") + t;
    EXPECT_EQ(global("kinds"), want);
    EXPECT_EQ(global("failures"), "");
    // Stricter than the tests above: here a box of any title fails the test, the guard's box
    // included.
    for (const auto& b : boxes.boxes()) ADD_FAILURE() << b.title << ": " << b.text;
}

// Guards against the widget-base methods' effects: record reads, moves,
// the low 8 bits of colours, enabling through Disable, the default hit
// flag, and the sums of GetParentRelativePos with its one box.
TEST_F(UIScriptFunctions, WidgetBaseMethodsActOnTheWidget) {
    eng::testing::BoxCapture boxes;
    // The order of the calls matters. The original position and size are read before anything
    // changes, the text's place is asked before and after its move, and the hit tests use the
    // point (15, 25), which lies inside the area's 40 by 30 box at (0, 20).
    ASSERT_TRUE(
        run("k = Global:GetUIInterface('Kinds'); c = k:GetUINodeByName('UICustom')"
            "; t = k:GetUINodeByName('UIText')"
            "; ox, oy = c:GetOriginPos(); sw, sh = c:GetSize(); c:SetColor(300, 0, 0); c:SetOpacity(257)"
            "; hitDefault = c:RectContainsPoint(15, 25); hitOne = c:RectContainsPoint(15, 25, 1)"
            "; hitZero = c:RectContainsPoint(15, 25, 0); miss = c:RectContainsPoint(900, 900, 0)"
            "; opacity = c:GetOpacity(); c:SetEnable(false); enabled = c:IsEnable()"
            "; px, py = t:GetParentRelativePos(k); t:SetOriginPos(70, 80); qx, qy = t:GetParentRelativePos(k)"
            "; c:SetSize(60, 50)"
            "; rx, ry = t:GetParentRelativePos(c)"));
    EXPECT_EQ(global("ox") + "," + global("oy"), "0,20");
    EXPECT_EQ(global("sw") + "," + global("sh"), "40,30");
    CUINode* custom = kindsNode("UICustom");
    CUINode* text = kindsNode("UIText");
    ASSERT_NE(custom, nullptr);
    ASSERT_NE(text, nullptr);
    // 300 keeps its low 8 bits, 44. In the same way the opacity 257 is read back as 1.
    EXPECT_EQ(custom->getColor().r, 44);
    EXPECT_EQ(global("opacity"), "1");
    EXPECT_EQ(global("enabled"), "false");
    EXPECT_FALSE(custom->IsEnable());
    // The window is the widgets' parent: their own positions come back.
    EXPECT_EQ(global("px") + "," + global("py"), "30,20");
    EXPECT_EQ(global("qx") + "," + global("qy"), "70,80");
    // SetOriginPos moves the node itself and not only the stored layout record.
    EXPECT_FLOAT_EQ(text->position().x, 70);
    // A touch area answers hits only when asked without the respond flag,
    // and the flag defaults to on.
    EXPECT_EQ(global("hitDefault"), "-1");
    EXPECT_EQ(global("hitOne"), "-1");
    // A hit is answered with the widget's tag and a miss with -1. The point is inside in all three
    // calls, so only the flag makes the difference.
    EXPECT_EQ(global("hitZero"), std::to_string(custom->tag()));
    EXPECT_EQ(global("miss"), "-1");
    EXPECT_FLOAT_EQ(custom->GetLayoutRect().size.width, 60);
    // Not an ancestor: one box, the sum up to the root.
    std::size_t noParent = 0;
    // The box for the missing parent is counted, and any other box is a failure, so the test pins
    // down both its text and its number.
    for (const auto& b : boxes.boxes()) {
        if (b.title == "GetParentRelativePos" && b.text == "No Found Parent!")
            ++noParent;
        else
            ADD_FAILURE() << b.title << ": " << b.text;
    }
    EXPECT_EQ(noParent, 1u);
    // The touch area is not above the text in the tree, so the walk goes on to the root. The
    // result equals the position relative to the window, which shows that the window adds nothing
    // here.
    EXPECT_EQ(global("rx") + "," + global("ry"), "70,80");
}

// Guards against a method running on a widget that is gone: a nil widget
// and one whose window died both give the guard's box and nothing else.
TEST_F(UIScriptFunctions, WidgetMethodsGuardAgainstGoneWidgets) {
    eng::testing::BoxCapture boxes;
    eng::testing::FramePump pump(*engine);
    // GetName is called on nil through the class table, since nil has no methods of its own.
    // Wrapping the results in a table and taking its length shows how many values came back.
    ASSERT_TRUE(
        run("copy = CUIInterface:CreateNewInterface('Kinds.uii'); kept = copy:GetUINodeByName('UICustom')"
            "; keptName = kept:GetName(); r1 = {CUINode.GetName(nil)}; n1 = #r1"));
    EXPECT_EQ(global("keptName"), "UICustom");
    EXPECT_EQ(global("n1"), "0");
    // The copy belongs to no one: the frame's release pool ends it.
    pump.step();
    // The script still holds both objects, but the window behind them is gone. The widget is tried
    // with a getter and a setter, the window with a getter; each has to return without touching
    // freed memory.
    ASSERT_TRUE(run("r2 = {kept:GetOpacity()}; n2 = #r2; kept:SetColor(1, 2, 3); r3 = {copy:GetName()}; n3 = #r3"));
    EXPECT_EQ(global("n2"), "0");
    EXPECT_EQ(global("n3"), "0");
    // One box each for GetName on nil, GetOpacity and SetColor. The call on the dead window
    // returns nothing as well but raises no box, so the count is three and not four.
    ASSERT_EQ(boxes.boxes().size(), 3u);
    for (const auto& b : boxes.boxes()) {
        EXPECT_EQ(b.title, "Assert error");
        EXPECT_EQ(b.text, "UIScriptInterface function:uiNodeCheck line:47");
    }
}

// Guards against a handler left at its old priority: a touch area moved in
// front by SetPriority takes the touch its twin took before.
TEST_F(UIScriptFunctions, SetPriorityMovesARegisteredTouchArea) {
    eng::Scene* scene = eng::Scene::create();
    engine->stage().setView(&engine->sharedView());
    // The frame has the size named in the layout, 1136 by 640, so a touch point needs no scaling.
    engine->sharedView().setFrameSize(1136, 640);
    engine->stage().startScene(scene);
    eng::testing::FramePump pump(*engine);
    pump.step();
    CUIWindowManager* wm = CUIWindowManager::SharedManager();
    wm->CreateUIRootLayer(scene);
    if (!wm->GetUIRootLayer()->parent()) scene->addChild(wm->GetUIRootLayer());
    ASSERT_TRUE(
        run("k = Global:GetUIInterface('Kinds'); over = k:GetUINodeByName('over')"
            "; under = k:GetUINodeByName('under'); over:SetEvent('TouchBegin', 'took = \"over\"')"
            "; under:SetEvent('TouchBegin', 'took = \"under\"'); Global:UIShow(k)"));
    pump.step();
    eng::testing::TouchInjector touch(*engine);
    CUINode* over = kindsNode("over");
    ASSERT_NE(over, nullptr);
    // (50, 50) is the middle of the 100 by 100 area. Both twins share the rectangle, so this one
    // point hits either of them.
    const eng::Point centre = over->convertToWorldSpace(eng::Point(50, 50));
    // Taps once and tells who took it. took is cleared first, so a tap that nobody takes reads as
    // "<nil>" and not as the last winner.
    auto tapped = [&] {
        run("took = nil");
        // Touches count y from the top and world points from the bottom, hence 640 - y: a world y
        // of 350 is touched at 290.
        touch.tap(0, centre.x, 640 - centre.y);
        pump.step();
        return global("took");
    };
    // Which twin is in front at the start is not laid down. The test takes either and then moves
    // the other one, so it does not depend on the order in which the window registered them.
    const std::string before = tapped();
    ASSERT_TRUE(before == "over" || before == "under") << before;
    const std::string other = before == "over" ? "under" : "over";
    // The window gave both priorities near -10000; this one goes in front.
    ASSERT_TRUE(run((other + ":SetPriority(-20000)").c_str()));
    // The lower number is served first: -20000 goes before values near -10000.
    EXPECT_EQ(tapped(), other);
}

// The system functions of Global: version, bits, calendar, clock, boxes
// only for true, the prompt flag, screen metrics, and the quit.
TEST_F(UIScriptFunctions, SystemFunctionsOfGlobal) {
    eng::testing::BoxCapture boxes;
    const char* tz = std::getenv("TZ");
    // Copied at once, because the pointer from getenv may stop being valid when setenv changes the
    // variable below.
    const std::string oldTz = tz ? tz : "";
    // The calendar functions use the local zone, so it is set to UTC for the fixed answers below;
    // tzset makes the C library take up the change.
    setenv("TZ", "UTC", 1);
    tzset();
    // 3.25 seconds on the clock split into 3 whole seconds and 250000 microseconds, and the run
    // time reports whole seconds, 3.
    engine->manualClock()->advance(3.25);
    ASSERT_TRUE(run(
        "ver = table.concat({Global:GetClientVer()}, ' ')"
        "; bits = Global:GetInt32Bit(2147483648, 31) .. Global:GetInt32Bit(-1, 32) .. Global:GetInt32Bit(-1, -1)"
        " .. Global:GetInt32Bit(5, 0) .. Global:GetInt32Bit(5, 1) .. Global:GetInt32Bit(-1, 31)"
        "; cal = table.concat({Global:GetLocalTime(0)}, ' '); later = table.concat({Global:GetLocalTime(86399)}, ' ')"
        "; sec, usec = Global:gettimeofday(); run = Global:GetGameRunTime()"
        "; flags = tostring(Global:IsDebugModel()) .. ' ' .. tostring(Global:IsResUpdataEnable())"
        "; Global:ShowMessageBox('a', 'b', 1); Global:ShowMessageBox('a', 'b')"
        "; Global:ShowMessageBox('\xC4\xE3', 'T', true)"
        "; Global:SetDisconnectPromptShow(1)"));
    // The zone is put back before the results are compared, so a failed check below does not carry
    // UTC into later tests. A variable that was not set before is removed, not left empty.
    if (tz)
        setenv("TZ", oldTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(global("ver"), "1 0 6 0 01 00 06 00");
    // One digit per call, in order. Bit 31 of 2147483648 is 1, positions 32 and -1 lie outside the
    // number and give 0, 5 is binary 101 so bit 0 is 1 and bit 1 is 0, and bit 31 of -1 is 1.
    EXPECT_EQ(global("bits"), "100101");
    EXPECT_EQ(global("cal"), "1970 1 1 0 0 0");
    // 86399 is the last second of the day that starts at 0, so a wrong zone or a slip by one would
    // change the date.
    EXPECT_EQ(global("later"), "1970 1 1 23 59 59");
    // The manual clock starts from a fixed wall time, to which the 3 seconds advanced above are
    // added.
    EXPECT_EQ(global("sec"), std::to_string(1767225600 + 3));
    EXPECT_EQ(global("usec"), "250000");
    EXPECT_EQ(global("run"), "3");
    EXPECT_EQ(global("flags"), "false true");
    // Three boxes were asked for, but only the call whose third argument is the boolean true shows
    // one; the number 1 and a missing argument do not. Its text arrived as two GBK bytes and is
    // shown as three UTF-8 bytes.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "\xE4\xBD\xA0");
    EXPECT_EQ(boxes.boxes()[0].title, "T");
    // The switch is a number and not a boolean: 1 turned the prompt on here, and the 2 given below
    // turns it off.
    EXPECT_TRUE(CNetworkManager::SharedManager()->IsDisconnectPromptShow());
    ASSERT_TRUE(
        run("Global:SetDisconnectPromptShow(2); resends = Global:GetResendCount()"
            "; need = Global:IsNeedResendMsg(); Global:SetFreeUnusedUIInterval(7)"));
    EXPECT_FALSE(CNetworkManager::SharedManager()->IsDisconnectPromptShow());
    EXPECT_EQ(global("resends"), "0");
    EXPECT_EQ(global("need"), "false");
    // This test uses the network manager, which TearDown does not purge, so its prompt flag is
    // dropped here before another test can see it.
    CNetworkManager::purgeShared();

    // Letterboxing: a 16:9 window fits the design exactly, a 4:3 one not.
    engine->stage().setView(&engine->sharedView());
    engine->sharedView().setFrameSize(1136, 640);
    ASSERT_TRUE(run("wide = Global:NeedShowBlackCurtain(); scale = Global:GetContentScaleFactor()"));
    // 1024 / 768 is 1.33 against 1.775 for the design, so bars are needed. The frame goes back to
    // 1136 by 640 afterwards because the screen rectangle below is worked out for that height.
    engine->sharedView().setFrameSize(1024, 768);
    ASSERT_TRUE(run("square = Global:NeedShowBlackCurtain()"));
    engine->sharedView().setFrameSize(1136, 640);
    EXPECT_EQ(global("wide"), "false");
    EXPECT_EQ(global("square"), "true");
    EXPECT_EQ(global("scale"), "1");

    // A widget's centre on the screen, origin top left, and its size.
    startSceneWithRootLayer();
    eng::testing::FramePump pump(*engine);
    CUIWindowManager* wm = CUIWindowManager::SharedManager();
    ASSERT_TRUE(
        run("k = Global:GetUIInterface('Kinds'); Global:UIShow(k); root = tolua.type(Global:GetUIRootLayer())"
            "; rect = table.concat({Global:GetUINodeScreenRect(k:GetUINodeByName('UITexture'))}, ' ')"
            "; none = #{Global:GetUINodeScreenRect(nil)}"));
    CUINode* texture = kindsNode("UITexture");
    ASSERT_NE(texture, nullptr);
    // (20, 15) is the middle of the 40 by 30 widget. The expected place comes from the node's own
    // transform, so the check holds wherever the window was put.
    const eng::Point centre = texture->convertToWorldSpace(eng::Point(20, 15));
    const float s = wm->GetUIRootLayer()->scale();
    // Prints a number as the script does for these values: 40 comes out as "40", where
    // std::to_string would give "40.000000".
    auto num = [](float v) {
        std::ostringstream os;
        os << v;
        return os.str();
    };
    // Four values: the centre with y counted from the top, then the width and height multiplied by
    // the root layer's scale.
    EXPECT_EQ(global("rect"), num(centre.x) + " " + num(640 - centre.y) + " " + num(40 * s) + " " + num(30 * s));
    EXPECT_EQ(global("root"), "Layer");
    EXPECT_EQ(global("none"), "0");

    // Comes last because it ends the stage. The request is followed by one frame, and only then is
    // the stage expected to have ended.
    ASSERT_TRUE(run("Global:GameQuit()"));
    pump.step();
    EXPECT_TRUE(engine->stage().ended());
}

// Guards against a row checking its arguments late or naming the wrong
// class: the last required parameter missing, or of the wrong kind.
TEST_F(UIScriptFunctions, WidgetAndSystemRowsCheckTheirArguments) {
    // As the colon call passes the object first, the first written argument is parameter 2.
    // c:SetViewCutRect(1, 2, 3) fills parameters 2 to 4 and fails on 5. Calls with a dot pass a
    // wrong object as parameter 1, such as the window k where a widget is wanted.
    const ArgCase cases[] = {
        {"c:SetEnable()", "'CLuaUI_Node::SetEnable' Param 2 is not Bool."},
        {"c:SetOriginPos(1)", "'CLuaUI_Node::SetOriginPos' Param 3 is not Number."},
        {"c:SetSize(1, {})", "'CLuaUI_Node::SetSize' Param 3 is not Number."},
        {"c:GetParentRelativePos(5)", "'CLuaUI_Node::GetParentRelativePos' Param 2 is not Node."},
        {"c:SetOpacity()", "'CLuaUI_Node::SetOpacity' Param 2 is not Number."},
        {"c:SetColor(1, 2)", "'CLuaUI_Node::SetColor' Param 4 is not Number."},
        {"c:SetPriority('x')", "'CLuaUI_Node::SetPriority' Param 2 is not Number."},
        {"c:RectContainsPoint(1)", "'CLuaUI_Node::RectContainsPoint' Param 3 is not Number."},
        {"c:CheckContainsByWorldPos(1)", "'CLuaUI_Node::CheckContainsByWorldPos' Param 3 is not Number."},
        {"c:SetViewCut(1)", "'CLuaUI_Node::SetViewCut' Param 2 is not Bool."},
        {"c:SetViewCutRect(1, 2, 3)", "'CLuaUI_Node::SetViewCutRect' Param 5 is not Number."},
        {"c:GetDeviceConvertPos(1)", "'CLuaUI_Node::GetDeviceConvertPos' Param 3 is not Number."},
        {"CUINode.IsEnable(k)", "'CLuaUI_Node::IsEnable' Param 1 is not CUINode."},
        {"CUINode.GetOriginPos({})", "'CLuaUI_Node::GetOriginPos' Param 1 is not CUINode."},
        {"CUICustom.GetTouchPos(t)", "'CLuaUI_Custom::GetTouchPos' Param 1 is not CUICustom."},
        {"Global:SetDisconnectPromptShow()", "'CGlobalScriptFunction::SetDisconnectPromptShow' Param 2 is not Number."},
        {"Global:ShowMessageBox('a', {})", "'CGlobalScriptFunction::ShowMessageBox' Param 3 is not String."},
        {"Global:GetInt32Bit(1)", "'CGlobalScriptFunction::GetInt32Bit' Param 3 is not Number."},
        {"Global:SetFreeUnusedUIInterval('x')",
         "'CGlobalScriptFunction::SetFreeUnusedUIInterval' Param 2 is not Number."},
        {"Global:GetUINodeScreenRect(k)", "'CGlobalScriptFunction::GetUINodeScreenRect' Param 2 is not CUINode."},
        {"Global.GetClientVer()", "'CGlobalScriptFunction::GetClientVer' Param 1 is not Global."},
        {"Global:UINodeFadeIn(c)", "'CGlobalScriptFunction::UINodeFadeIn' Param 3 is not Number."},
        {"Global:UINodeFadeOut(k, 1)", "'CGlobalScriptFunction::UINodeFadeOut' Param 2 is not CUINode."},
        {"Global:UIListFadeIn(c)", "'CGlobalScriptFunction::UIListFadeIn' Param 2 is not CUIList."},
        {"Global:UIListFadeOut({})", "'CGlobalScriptFunction::UIListFadeOut' Param 2 is not CUIList."},
        {"Global:UIListShiftIn(l)", "'CGlobalScriptFunction::UIListShiftIn' Param 3 is not Number."},
        {"Global:UIListShiftOut(l, 'x')", "'CGlobalScriptFunction::UIListShiftOut' Param 3 is not Number."},
        // No checks at all on these two.
        {"c:SetDebugName({}, {})", ""},
        {"CUINode.GetDebugName()", ""},
    };
    // The cases use these globals: k is the window, c a touch area, t a text and l a list.
    ASSERT_TRUE(
        run("k = Global:GetUIInterface('Kinds'); c = k:GetUINodeByName('UICustom')"
            "; t = k:GetUINodeByName('UIText'); l = k:GetUINodeByName('UIList')"));
    expectArgCases(cases);
}

// Guards against the stock slides starting from or going to the wrong
// place, ignoring the duration, or freeing textures mid-slide: every
// direction's start, its end after the duration, the opacity, the result.
TEST_F(UIScriptFunctions, WidgetSlidesInAndOut) {
    engine->stage().setView(&engine->sharedView());
    // The slides start and end at the edges of the window, so its size must be known before the
    // expected places below make sense.
    engine->sharedView().setFrameSize(1136, 640);
    startSceneWithRootLayer();
    eng::testing::FramePump pump(*engine);
    CUIWindowManager* wm = CUIWindowManager::SharedManager();
    // Direction 5 does not exist: the call returns no value. Without a duration the slide takes
    // 0.2 seconds and returns that number.
    ASSERT_TRUE(
        run("k = Global:GetUIInterface('Kinds'); Global:UIShow(k); n = k:GetUINodeByName('UICustom')"
            "; none = #{Global:UINodeFadeIn(n, 5)}; dflt = Global:UINodeFadeIn(n, 0)"));
    EXPECT_EQ(global("none"), "0");
    EXPECT_EQ(global("dflt"), "0.2");
    CUINode* node = kindsNode("UICustom");
    ASSERT_NE(node, nullptr);
    pump.run(8, 0.125);  // past the default slide
    // The widget rests at (0, 20), 40 by 30, in a 1136 by 640 window.
    struct Case {
        const char* fn;
        int direction;
        // Where the widget must stand right after the call, and where once the duration has
        // passed. In and out do not mirror each other vertically: the way in starts at y 660 or
        // -10, the way out ends at 680 or 10, so one list cannot be made from the other.
        eng::Point start, end;
        int startOpacity, endOpacity;
    } const cases[] = {
        {"UINodeFadeIn", 0, {1136, 20}, {0, 20}, 0, 255},  {"UINodeFadeIn", 1, {-40, 20}, {0, 20}, 0, 255},
        {"UINodeFadeIn", 2, {0, 660}, {0, 20}, 0, 255},    {"UINodeFadeIn", 3, {0, -10}, {0, 20}, 0, 255},
        {"UINodeFadeOut", 0, {0, 20}, {1136, 20}, 255, 0}, {"UINodeFadeOut", 1, {0, 20}, {-40, 20}, 255, 0},
        {"UINodeFadeOut", 2, {0, 20}, {0, 680}, 255, 0},   {"UINodeFadeOut", 3, {0, 20}, {0, 10}, 255, 0},
    };
    // The cases share one widget, and a slide out leaves it off its place with no opacity.
    // Stopping its actions and setting the position again gives every case the same start.
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.fn) + " " + std::to_string(k.direction));
        node->stopAllActions();
        node->setPosition(eng::Point(0, 20));
        const std::string src = std::string("got = Global:") + k.fn + "(n, " + std::to_string(k.direction) + ", 0.5)";
        ASSERT_TRUE(run(src.c_str()));
        EXPECT_EQ(global("got"), "0.5");
        // The window manager must not free unused textures while the slide runs. The value may be
        // larger than this slide's, since the manager keeps the longest time it was given.
        EXPECT_GE(wm->GetFreeUnusedSuspendTime(), 0.5f);
        // Checked before any frame is pumped, so the call itself has to put the widget at its
        // start and set the opacity; otherwise it would show for one frame at the wrong place.
        EXPECT_FLOAT_EQ(node->position().x, k.start.x);
        EXPECT_FLOAT_EQ(node->position().y, k.start.y);
        EXPECT_EQ(node->getOpacity(), k.startOpacity);
        // Four steps of 0.125 add up to the 0.5 seconds exactly. The extra step brings the action
        // past its end, so the end value does not hang on rounding.
        pump.run(4, 0.125);
        pump.run(1, 0.125);
        EXPECT_NEAR(node->position().x, k.end.x, 0.01);
        EXPECT_NEAR(node->position().y, k.end.y, 0.01);
        EXPECT_EQ(node->getOpacity(), k.endOpacity);
    }
    // Direction 4 scales: in from 0.7 to 1, out from 1 to 0.
    node->stopAllActions();
    ASSERT_TRUE(run("Global:UINodeFadeIn(n, 4, 0.5)"));
    EXPECT_FLOAT_EQ(node->scale(), 0.7f);
    // Five steps are 0.625 seconds, past the 0.5 asked for.
    pump.run(5, 0.125);
    EXPECT_FLOAT_EQ(node->scale(), 1.0f);
    ASSERT_TRUE(run("Global:UINodeFadeOut(n, 4, 0.5)"));
    EXPECT_FLOAT_EQ(node->scale(), 1.0f);
    pump.run(5, 0.125);
    EXPECT_FLOAT_EQ(node->scale(), 0.0f);
}

// The image, button, slider, action button, effect, shader, flow ball and
// spine rows on the widgets of the every-kind window: what each row reads
// back, the folder of SetTextrueNameWithPath holding for the call only and
// refused outside the resources, the selection reaching the button's item,
// and the spine's resources dropped.
TEST_F(UIScriptFunctions, ImageButtonSliderAndSpineRowsReachTheWidgets) {
    // Images are found through the current renderer's frame store.
    std::string error;
    // The recording backend is used in place of a window on the screen. The renderer is local to
    // this test and must be current before the first image is asked for.
    eng::Renderer renderer(eng::makeGlBackend("recording", 1136, 640, false, &error));
    renderer.makeCurrent();
    ASSERT_TRUE(renderer.init()) << error;
    eng::testing::BoxCapture boxes;
    eng::testing::LogCapture logs;
    eng::testing::FramePump pump(*engine);
    eng::FileAccess::makeDirs(dir + "/sub");
    // One picture is copied under several names, since the checks compare names and whether a
    // texture exists, never the pixels. q.png exists only in the sub folder, so it cannot be found
    // without the folder argument.
    for (auto [from, to] : {std::pair{"demo/spine/DemoSpine.png", "p.png"},
                            {"demo/spine/DemoSpine.png", "b.png"},
                            {"demo/spine/DemoSpine.png", "sub/q.png"},
                            {"demo/spine/DemoSpine.json", "DemoSpine.json"},
                            {"demo/spine/DemoSpine.atlas", "DemoSpine.atlas"},
                            {"demo/spine/DemoSpine.png", "DemoSpine.png"},
                            {"demo/showcase/flame.plist", "flame.plist"},
                            {"demo/showcase/spark.png", "spark.png"}}) {
        eng::Bytes b = eng::FileAccess::shared().readFile(std::string(GAME_SOURCE_DIR) + "/" + from);
        ASSERT_FALSE(b.empty()) << from;
        ASSERT_TRUE(eng::FileAccess::writeFile(dir + "/" + to, b.data(), b.size()));
    }
    // The widgets stay in script globals after this run, and the later snippets in this test use
    // them again. Odd spellings such as SetTextrueName and GetTounchPos are the registered names,
    // so scripts must write them that way.
    ASSERT_TRUE(
        run("k = Global:GetUIInterface('Kinds'); t = k:GetUINodeByName('UITexture')"
            "; timerBefore = t:GetProgressTimer() == nil"
            "; t:SetTextrueName('p.png'); texName = t:GetTextrueName()"
            "; t:SetProgress(0.25); progress = t:GetProgress(); t:SetFlipX(true); t:SetFlipY(false)"
            "; timer = t:CreateProgressTimer(); timerType = tolua.type(timer)"
            "; sameTimer = rawequal(timer, t:GetProgressTimer())"
            "; b = k:GetUINodeByName('UISpriteButton'); b:SetNormalImage('p.png'); b:SetSelectImage('b.png')"
            "; b:SetDisableImage('p.png')"
            "; names = b:GetNormalImageName() .. ' ' .. b:GetSelelctImageName() .. ' ' .. b:GetDisableImageName()"
            "; touches = select('#', b:GetTounchPos())"
            "; s = k:GetUINodeByName('UISliderBar'); s:SetCapTextureName('p.png'); s:SetBtnTextureName('b.png')"
            "; s:SetProgress(0.5); slider = s:GetCapTextureName() .. ' ' .. s:GetBtnTextureName() .. ' ' .."
            " s:GetProgress()"
            "; a = k:GetUINodeByName('UIActionBtn'); a:SetTexture('b.png'); a:SetDragEnable(true)"
            "; act = a:GetTextureName() .. ' ' .. tostring(a:IsDragEnable()) .. ' ' .. select('#', a:GetDragPos())"
            "; ball = k:GetUINodeByName('UIFlowBall'); ball:SetProgress(0.7); ballProgress = ball:GetProgress()"
            "; uv = k:GetUINodeByName('UIUVAnimation'); uv:SetTextrueName('p.png'); uv:SetMaskTextureName('b.png')"
            "; uv:SetFlipX(true); uvName = uv:GetTextrueName()"
            "; fx = k:GetUINodeByName('UIEffect'); fx:SetEffectByFile('flame.plist')"
            "; sp = k:GetUINodeByName('UISpine'); sp:SetSpineWithFile('DemoSpine.json', 'DemoSpine.atlas', 1)"
            "; sp:SetAnimation('wave', 2)"));
    pump.step();
    EXPECT_EQ(global("timerBefore"), "true");
    EXPECT_EQ(global("texName"), "p.png");
    EXPECT_EQ(global("progress"), "0.25");
    EXPECT_EQ(global("timerType"), "ProgressNode");
    // rawequal compares the script objects themselves, without any metamethod. The timer that was
    // created and the one read later must be the same object, not two wrappers of one node.
    EXPECT_EQ(global("sameTimer"), "true");
    EXPECT_EQ(global("names"), "p.png b.png p.png");
    // Touch and drag positions come back as two separate numbers, x and y, which is why select
    // counts 2 here and in the action button's text.
    EXPECT_EQ(global("touches"), "2");
    EXPECT_EQ(global("slider"), "p.png b.png 0.5");
    EXPECT_EQ(global("act"), "b.png true 2");
    EXPECT_EQ(global("ballProgress"), "0") << "the flow ball reports no progress";
    EXPECT_EQ(global("uvName"), "p.png");

    auto* t = dynamic_cast<CUITexture*>(kindsNode("UITexture"));
    ASSERT_TRUE(t && t->GetSprite());
    EXPECT_NE(t->GetSprite()->texture(), nullptr);
    // One flip is switched on and the other off, so a row that reaches the wrong axis fails.
    EXPECT_TRUE(t->GetSprite()->isFlipX());
    EXPECT_FALSE(t->GetSprite()->isFlipY());

    // The folder answers for the one call, whether or not the image is there.
    CCResPathManager* paths = CCResPathManager::sharedManager();
    // The image name is emptied first, so a texture found afterwards can only come from the call
    // with the folder. The path manager's folder has to be empty again as soon as the call
    // returns.
    ASSERT_TRUE(run("t:SetTextrueName(''); t:SetTextrueNameWithPath('q.png', 'sub/')"));
    EXPECT_EQ(paths->GetAbsoluteResPath(), "");
    pump.step();
    EXPECT_NE(t->GetSprite()->texture(), nullptr);
    ASSERT_TRUE(
        run("t:SetTextrueName(''); t:SetTextrueNameWithPath('none.png', 'sub/')"
            "; t:SetTextrueNameWithPathAsync('q.png', 'sub/')"));
    EXPECT_EQ(paths->GetAbsoluteResPath(), "");
    // Folders outside the resources: refused with a log line, no image.
    for (const std::string& folder : {std::string("../"), std::string("/etc/"), std::string("/usr/share/")}) {
        // Cleared for every folder, so each refusal must write a log line of its own.
        logs.clear();
        ASSERT_TRUE(run(("t:SetTextrueName(''); t:SetTextrueNameWithPath('q.png', '" + folder + "')").c_str()));
        pump.step();
        // The name was emptied before the call, so no older image is left to mistake for a loaded
        // one.
        EXPECT_EQ(t->GetSprite()->texture(), nullptr) << folder;
        EXPECT_TRUE(logs.contains("refused the resource folder")) << folder;
        EXPECT_EQ(paths->GetAbsoluteResPath(), "");
    }

    auto* b = dynamic_cast<CUISpriteButton*>(kindsNode("UISpriteButton"));
    ASSERT_TRUE(b && b->GetMenuItem());
    // The widget passes the selection on to its menu item, which is checked in both directions.
    ASSERT_TRUE(run("b:SetSelected(true)"));
    EXPECT_TRUE(b->GetMenuItem()->isSelected());
    ASSERT_TRUE(run("b:SetSelected(false)"));
    EXPECT_FALSE(b->GetMenuItem()->isSelected());

    auto* fx = dynamic_cast<CUIEffect*>(kindsNode("UIEffect"));
    ASSERT_TRUE(fx && fx->GetEffect());
    // Setting the effect file started the effect, so it is stopped first and then reset, to see
    // both changes.
    ASSERT_TRUE(run("fx:StopSystem()"));
    EXPECT_FALSE(fx->GetEffect()->isActive());
    ASSERT_TRUE(run("fx:ResetSystem()"));
    EXPECT_TRUE(fx->GetEffect()->isActive());

    auto* sp = dynamic_cast<CUISpine*>(kindsNode("UISpine"));
    ASSERT_TRUE(sp && sp->GetSpineNode());
    ASSERT_NE(sp->GetSpineNode()->current(0), nullptr);
    // The animation was started with 2 as its loop argument, and only 1 makes it loop.
    EXPECT_FALSE(sp->GetSpineNode()->current(0)->loop);
    ASSERT_TRUE(run("sp:ClearSkeletonAnimation()"));
    // The widget stays and only its spine node is dropped, so sp itself is still valid here while
    // the node fetched earlier is not.
    EXPECT_EQ(sp->GetSpineNode(), nullptr);

    // The rows on no widget: the guard's box, nothing else.
    ASSERT_TRUE(run("CUITexture.GetTextrueName(nil); CUISliderBar.SetProgress(nil, 1)"));
    // Two calls on nil must give exactly two guard boxes. Everything else collected since the
    // start of the test is a failure.
    std::size_t guards = 0;
    for (const auto& box : boxes.boxes()) {
        if (box.text.find("uiNodeCheck") != std::string::npos) {
            ++guards;
            continue;
        }
        ADD_FAILURE() << box.title << ": " << box.text;
    }
    EXPECT_EQ(guards, 2u);
    // The windows go before the renderer their images came from.
    CUIWindowManager::purgeShared();
    CUIInterfaceManager::purgeSharedManager();
}

namespace {

TEST_F(UIScriptFunctions, ListRowsFillAListAndReadItsLoadIndexes) {
    // The list is 60 high and each card 20. The files are written in the test body, which works
    // because a layout is read only when it is asked for.
    std::ofstream(dir + "/Lists.uii")
        << "<UIWindow PlatformSize=\"w:100 h:100\"><UINode Type=\"UIList\" Name=\"cards\">"
           "<Property Name=\"AbsoluteSize\" Value=\"w:100 h:60\"/></UINode></UIWindow>";
    std::ofstream(dir + "/Card.uii") << "<UIWindow PlatformSize=\"w:100 h:20\"><UINode Type=\"UICustom\" Name=\"c\">"
                                        "<Property Name=\"AbsoluteSize\" Value=\"w:100 h:20\"/></UINode></UIWindow>";
    eng::Scene* scene = eng::Scene::create();
    engine->stage().startScene(scene);
    eng::testing::FramePump pump(*engine);
    pump.step();
    // The new window belongs to no one, so no frame is pumped after this line: the release pool
    // would end the window and the list with it. Leaving out the last argument and passing -1 must
    // both add to the same place.
    ASSERT_TRUE(run(
        "w = CUIInterface:CreateNewInterface('Lists.uii'); l = w:GetUINodeByName('cards')"
        "; kind = tolua.type(l); t1 = l:AddListItemWithUIFile('Card.uii'); t2 = l:AddListItemWithUIFile('Card.uii', -1)"
        "; bad = l:AddListItemWithUIFile('Missing.uii')"));
    EXPECT_EQ(global("kind"), "CUIList");
    // Tags are handed out in sequence: the second card's tag is the first one's plus 1. A layout
    // that cannot be loaded gives -1 and no item.
    EXPECT_EQ(std::stoi(global("t2")), std::stoi(global("t1")) + 1);
    EXPECT_EQ(global("bad"), "-1");
    ASSERT_TRUE(
        run("l:SetEvent('OnLoadRight', 'loads = 1'); l:SetMaxLoadItemAndStep(50, 5); l:GenTagAndPosOnInit('Card.uii')"
            "; at = l:AddItemWithUIFileAt(3, 'Card.uii'); left = l:GetLoadLeft(); right = l:GetLoadRight()"));
    EXPECT_EQ(global("left"), "-1");
    EXPECT_EQ(global("right"), "-1");
    EXPECT_NE(global("at"), "<nil>");
    auto* widget = object<CUIList>("l");
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->GetItemNum(-1), 52);
    EXPECT_EQ(widget->GetUIMenu()->maxLoadItem, 50);
    EXPECT_TRUE(widget->GetUIMenu()->HasFlag(CUIMenu::kShared));
    // The handler is kept as the script text it was given, so it is read back word for word.
    EXPECT_EQ(widget->GetUIMenu()->getScriptFunctionOnLoadRight(), "loads = 1");
    // AddItemWithUIFileAt returns a tag, not an index, and the item must be found again under that
    // tag.
    EXPECT_NE(widget->GetItemByTag(std::stoi(global("at"))), nullptr);
}

}  // namespace

namespace {

// The note pads' rows, run in order on one pad of each kind: notes in GBK
// unless the flag says UTF-8, kept and read back as UTF-8; SetText replaces
// every note where AddNewNote keeps them; markup kept as text and never run;
// the font names converted to GBK on the way out; the settings read back.
TEST_F(UIScriptFunctions, NotePadAndFloatPadRows) {
    eng::testing::BoxCapture boxes;
    setTextGlobals();
    std::ofstream(dir + "/P.uii") << "<UIWindow PlatformSize=\"w:200 h:100\">"
                                     "<UINode Type=\"UINotePad\" Name=\"chat\">"
                                     "<Property Name=\"AbsoluteSize\" Value=\"w:200 h:60\"/></UINode>"
                                     "<UINode Type=\"UIFloatPad\" Name=\"strip\">"
                                     "<Property Name=\"AbsoluteSize\" Value=\"w:200 h:20\"/></UINode></UIWindow>";
    ASSERT_TRUE(
        run("p = CUIInterface:CreateNewInterface('P.uii'); Global:UIShow(p)"
            "; chat = p:GetUINodeByName('chat'); strip = p:GetUINodeByName('strip')"));
    auto* p = object<CUIInterface>("p");
    ASSERT_NE(p, nullptr);
    auto* chat = dynamic_cast<CUINotePad*>(p->GetUINodeByName("chat"));
    auto* strip = dynamic_cast<CUIFloatPad*>(p->GetUINodeByName("strip"));
    ASSERT_TRUE(chat && strip);
    // Switched off from C++ first, so that the script's SetOverDragEnable(0) later has a visible
    // effect: the flag must then be on.
    chat->SetOverDragEnable(false);

    struct Case {
        // The cases share both pads and run in order, so a case may build on the notes, fonts and
        // settings the ones before it left. Inserting or moving one can change what later cases
        // expect.
        const char* code;  // a function body; its results joined by blanks
        const char* want;
    } const cases[] = {
        {"return tolua.type(chat), tolua.type(strip)", "CUINotePad CUIFloatPad"},
        {"chat:SetText(gbk); chat:AddNewNote(utf8, true); chat:AddNewNote('#cFF0000x#E', false)"
         "; chat:AddNewNote('ran = true'); return chat:GetNoteNum(), tostring(ran)",
         "4 nil"},
        {"return chat:GetText() == utf8, chat:GetNote(0) == utf8, chat:GetNote(1) == utf8", "true true true"},
        {"return chat:GetNote(2), chat:GetNote(3)", "#cFF0000x#E ran = true"},
        {"return '[' .. chat:GetNote(4) .. '][' .. chat:GetNote(-1) .. ']'", "[][]"},
        {"chat:SetText(utf8, true); return chat:GetNoteNum(), chat:GetText() == utf8", "1 true"},
        {"chat:SetText(gbk, false); chat:AddNewNote('two'); return chat:GetNoteNum(), chat:GetNote(0) == utf8"
         ", chat:GetNote(1)",
         "2 true two"},
        {"chat:ClearAllNotes(); return chat:GetNoteNum(), '[' .. chat:GetText() .. ']'", "0 []"},
        {"chat:SetFont(utf8); return chat:GetFont() == gbk", "true"},
        {"chat:SetFontSize(18); chat:SetNoteOffset(4); return chat:GetFontSize(), chat:GetNoteOffset()", "18 4"},
        {"chat:SetTextAlignment(2); chat:SetTextAlignment(0, false); return 'ok'", "ok"},
        {"chat:SetOverDragEnable(0); chat:SetIndicatingDragThreshold(7); chat:SetIndicatingFreshThreshold(9)"
         "; chat:SetViewCut(false); chat:SetTextLineWidth(150); return 'ok'",
         "ok"},
        {"chat:SetFont('Arial'); chat:SetText('a'); chat:AddNewNote('b'); local n, w, h = chat:GetLineNumAndSize()"
         "; return n, w > 0, h > 0",
         "2 true true"},
        {"strip:SetFontName(utf8); return strip:GetFontName() == gbk", "true"},
        {"strip:SetFontSize(22); strip:SetNoteOffset(2); strip:SetFloatSpeed(40); strip:SetNoteInterval(0.25)"
         "; return strip:GetFontSize(), strip:GetNoteOffset(), strip:GetFloatSpeed(), strip:GetNoteInterval()",
         "22 2 40 0.25"},
        {"strip:SetFontName('Arial'); local before = strip:IsAbleToAddNewNote(); strip:AddNewNote(gbk)"
         "; return before, strip:IsAbleToAddNewNote()",
         "true false"},
        {"strip:ClearAllNotes(); return strip:IsAbleToAddNewNote()", "true"},
        {"strip:AddNewNote(utf8, true); return strip:IsAbleToAddNewNote()", "false"},
        {"local ok, e = pcall(function() CUIFloatPad.AddNewNote(chat, 'x') end); return ok, e:match('ToLua.*')",
         "false ToLua Error 'CLuaUI_FloatPad::AddNewNote' Param 1 is not CUIFloatPad."},
    };
    for (const Case& k : cases) {
        // The code becomes the body of a function whose results are collected in a table, turned
        // into text and joined by blanks. A nil among the results would leave a hole in that
        // table, so cases that expect one return tostring(...) instead.
        const std::string src = std::string("local r = {(function() ") + k.code +
                                " end)()} for i = 1, #r do r[i] = tostring(r[i]) end got = table.concat(r, ' ')";
        ASSERT_TRUE(run(src.c_str())) << k.code;
        EXPECT_EQ(global("got"), k.want) << k.code;
    }
    // The cases set the alignment to 2 and then to 0, and the last call counts.
    EXPECT_EQ(chat->GetTextAlignment(), 0);
    EXPECT_TRUE(chat->GetNoteLayer()->getOverDragEnable());  // 0 enables, as any number does
    EXPECT_FLOAT_EQ(chat->GetNoteLayer()->getIndicatingDragThreshold(), 7.0f);
    EXPECT_FLOAT_EQ(chat->GetNoteLayer()->getIndicatingFreshThreshold(), 9.0f);
    EXPECT_FALSE(chat->GetViewCut());
    // Read after all the cases, so the script's three numbers are compared with the widget's own
    // getters on the same final content.
    ASSERT_TRUE(run("lines, width, height = chat:GetLineNumAndSize(); notes = strip:GetNoteNum()"));
    EXPECT_EQ(std::stoi(global("lines")), chat->GetLineNum());
    EXPECT_FLOAT_EQ(std::stof(global("width")), chat->GetMaxLineWidth());
    EXPECT_FLOAT_EQ(std::stof(global("height")), chat->GetTotalLineHeight());
    EXPECT_EQ(global("notes"), std::to_string(strip->GetNoteNum()));
    // The last note was added as UTF-8 with the flag, and the label must hold it without another
    // conversion.
    EXPECT_EQ(strip->GetFloatLayer()->labelA()->getString(), std::string(kUtf8));
    for (const auto& b : boxes.boxes()) EXPECT_NE(b.title, "Lua Error") << b.text;
}

}  // namespace

// A list of 100 x 60 whose items are 20 high, so about three show at once.
struct UIListScripts : UIScriptFunctions {
    // The base goes first, since it makes the folder, the engine and the window manager used here.
    // The scene is only started at this point; the tests pump one frame before they build on it.
    void SetUp() override {
        UIScriptFunctions::SetUp();
        std::ofstream(dir + "/Lists.uii")
            << "<UIWindow PlatformSize=\"w:100 h:100\"><UINode Type=\"UIList\" Name=\"cards\">"
               "<Property Name=\"AbsoluteSize\" Value=\"w:100 h:60\"/></UINode></UIWindow>";
        std::ofstream(dir + "/Card.uii") << "<UIWindow PlatformSize=\"w:100 h:20\"><UINode Type=\"UICustom\" "
                                            "Name=\"c\"><Property Name=\"AbsoluteSize\" Value=\"w:100 h:20\"/>"
                                            "</UINode></UIWindow>";
        engine->stage().startScene(eng::Scene::create());
    }
    // Valid only after a script has stored the window as w and the list as l, and while that
    // window is alive.
    static CUIInterface* window() { return object<CUIInterface>("w"); }
    static CUIList* list() { return object<CUIList>("l"); }
    // The list's window, held here and in the scene, filled with n cards.
    eng::Ref<CUIInterface> held;
    // Fills a new list and puts its window into the running scene. The tags are left in the script
    // table tags, counted from 1. Gives false when the script fails, in which case held and the
    // scene are left alone.
    bool fill(int n) {
        const std::string src =
            "w = CUIInterface:CreateNewInterface('Lists.uii'); l = w:GetUINodeByName('cards')"
            "; tags = {}; for i = 1, " +
            std::to_string(n) + " do tags[i] = l:AddListItemWithUIFile('Card.uii') end";
        if (!run(src.c_str())) return false;
        // Taken before the next frame: until then only the release pool holds the new window, and
        // that frame would end it.
        held = window();
        engine->stage().runningScene()->addChild(held.get());
        return true;
    }
};

// Guards against list rows that read the wrong item, drop the group's
// default, or store what the scripts never saw stored.
TEST_F(UIListScripts, ListRowsFillReadFindAndEmptyTheList) {
    eng::testing::BoxCapture boxes;
    eng::testing::FramePump pump(*engine);
    pump.step();
    // The visible range is read while the list is still empty, which must give -1 for both ends.
    // Results go into the table got, to be compared by name further down.
    ASSERT_TRUE(
        run("w = CUIInterface:CreateNewInterface('Lists.uii'); l = w:GetUINodeByName('cards'); got = {}"
            "; got.emptyRange = table.concat({l:GetVisibleRang()}, ',')"));
    // Keeps the window alive over the frame that follows; no scene holds it in this test.
    const eng::Ref<CUIInterface> hold = window();
    pump.step();
    // Item indexes count from 0 and the script's tags from 1, so tags[3] sits at index 2. Removing
    // index 0 moves tags[2] to index 0. SetMenuPos(0, 500) pushes the menu away twice, once before
    // RecoverPos and once before UpdateAllItemPos, and both must bring it back to the same place.
    // An item and its widget are kept in globals before the list is emptied.
    ASSERT_TRUE(run(
        "tags = {}; for i = 1, 5 do tags[i] = l:AddListItemWithUIFile('Card.uii') end"
        "; got.total = l:GetListItemTotalNum(); got.count = l:GetItemCount(); got.column = l:GetListItemTotalNum(0)"
        "; got.byTag = tostring(l:GetItemByTag(tags[2]) == l:GetListItem(1)); got.index = l:GetItemIndexByTag(tags[3])"
        "; got.kind = tolua.type(l:GetListItem(0)); got.past = tostring(l:GetListItem(99))"
        "; got.noTag = tostring(l:GetItemByTag(-5)); got.menu = tolua.type(l:GetUIMenu())"
        "; l:SetListType(0); got.type = l:GetListType(); got.threshold = l:GetTurnPageThreShold('x')"
        "; l:SetTurnPageThreShold('Speed', 9); got.speed = l:GetTurnPageThreShold('Speed')"
        "; y0 = select(2, l:GetItemPosition(1)); l:SetItemDist(7); got.dist = l:GetItemDist()"
        "; got.unmoved = tostring(select(2, l:GetItemPosition(1)) == y0)"
        "; l:SetDockType(2.9); got.dock = l:GetDockType()"
        "; l:SetMenuPos(0, 500); l:RecoverPos(); rx, ry = l:GetMenuPos()"
        "; l:SetMenuPos(0, 500); l:UpdateAllItemPos(); ux, uy = l:GetMenuPos()"
        "; got.recovered = tostring(ux == rx and uy == ry and uy ~= 500)"
        "; l:RemoveItemByTag(tags[5]); got.afterTag = l:GetListItemTotalNum()"
        "; l:RemoveItem(0); got.afterIndex = l:GetListItemTotalNum(); got.first = l:GetItemIndexByTag(tags[2])"
        "; kept = l:GetListItem(0); keptWidget = kept:GetUINodeByName('c'); l:RemoveAllItem()"
        "; got.emptied = l:GetListItemTotalNum() .. ',' .. l:GetItemCount()"))
        << (boxes.boxes().empty() ? "" : boxes.boxes().back().text);
    // The removed items are really freed with this frame. Before it, the kept objects could still
    // answer.
    pump.step();
    ASSERT_TRUE(run("got.keptName = #{keptWidget:GetName()}; got.keptWindow = #{kept:GetName()}"));
    // Some answers are not what was put in: the type set to 0 reads 1, the dock type 2.9 reads 2,
    // column 0 counts no items although the list has five, and an unknown threshold name gives 0.
    // A new item distance is stored without moving the items already there.
    const std::pair<const char*, const char*> expected[] = {
        {"emptyRange", "-1,-1"},
        {"total", "5"},
        {"count", "5"},
        {"column", "0"},
        {"byTag", "true"},
        {"index", "2"},
        {"kind", "CUIInterface"},
        {"past", "nil"},
        {"noTag", "nil"},
        {"menu", "CUIMenu"},
        {"type", "1"},
        {"threshold", "0"},
        {"speed", "9"},
        {"dist", "7"},
        {"unmoved", "true"},
        {"dock", "2"},
        {"recovered", "true"},
        {"afterTag", "4"},
        {"afterIndex", "3"},
        {"first", "0"},
        {"emptied", "0,0"},
        {"keptName", "0"},
        {"keptWindow", "0"},
    };
    for (const auto& [name, value] : expected) {
        // tostring makes every kind of value comparable, and a name that the script never set
        // reads as "nil".
        const std::string src = std::string("v = tostring(got.") + name + ")";
        ASSERT_TRUE(run(src.c_str()));
        EXPECT_EQ(global("v"), value) << name;
    }
    // The widget of the freed item window gives the guard's box, and nothing
    // else is raised.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "UIScriptInterface function:uiNodeCheck line:47");
}

// Guards against shared items that leave the list without going back to the
// pool the next shared item is taken from, and against a script reaching a
// pooled window through what it kept.
TEST_F(UIListScripts, RemovedSharedItemsGoBackToThePool) {
    eng::testing::FramePump pump(*engine);
    pump.step();
    // Four shared cards are added at the places 0 to 3 after the load limits are set. The calls in
    // the next script then start from a list that is already in shared use.
    ASSERT_TRUE(
        run("w = CUIInterface:CreateNewInterface('Lists.uii')"
            "; l = w:GetUINodeByName('cards'); l:SetMaxLoadItemAndStep(50, 5)"
            "; for i = 0, 3 do l:AddSharedItemWithUIFile('Card.uii', i) end"));
    // Held because no scene owns the window.
    const eng::Ref<CUIInterface> hold = window();
    CUIList* w = list();
    ASSERT_NE(w, nullptr);
    // Both counts are taken relative to the state before the removal, so the test does not depend
    // on how many items or spares the list made for itself.
    const int before = w->GetItemNum(-1);
    const std::size_t pooled = w->GetUIMenu()->SharedPoolCount();
    // Created after the setup, so only boxes from the calls below are counted.
    eng::testing::BoxCapture boxes;
    ASSERT_TRUE(
        run("kept = l:GetListItem(0); keptWidget = kept:GetUINodeByName('c'); l:RemoveSharedItem(0)"
            "; n1 = #{kept:GetName()}; n2 = #{keptWidget:GetName()}"));
    EXPECT_EQ(w->GetItemNum(-1), before - 1);
    // The item leaves the list and the pool grows by one: the window was put back for reuse and
    // not freed.
    EXPECT_EQ(w->GetUIMenu()->SharedPoolCount(), pooled + 1);
    // The pooled window lives on, but what the script kept of it reads as
    // nothing: the window gives no name, its widget the guard's box.
    EXPECT_EQ(global("n1"), "0");
    EXPECT_EQ(global("n2"), "0");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "UIScriptInterface function:uiNodeCheck line:47");
}

// Guards against list animations that start items in the wrong place, end
// them elsewhere, answer the wrong time or leave shifted items on the screen.
TEST_F(UIListScripts, ListAnimationsSlideTheVisibleItems) {
    engine->stage().setView(&engine->sharedView());
    // A size of its own, unlike the layouts', with room for the list. The expected shifts are
    // measured in window widths, read back from the stage below and not assumed to be 400.
    engine->sharedView().setFrameSize(400, 300);
    eng::testing::FramePump pump(*engine);
    pump.step();
    // Six cards where about three fit, so some items stay outside the visible part. The animations
    // are expected to act on the visible ones.
    ASSERT_TRUE(fill(6));
    pump.step();
    CUIList* w = list();
    ASSERT_NE(w, nullptr);
    const float width = engine->stage().windowSize().width;
    ASSERT_GT(width, 0.0f);
    int first = -1, count = 0;
    // Lays the items out afresh, then asks which are in view; first and count are filled in by the
    // call. The fresh layout matters after a slide out, which leaves items two window widths away.
    // The references keep the items alive even if the list lets go of them.
    const auto visible = [&] {
        w->UpdateAllItemPos(-1);
        w->GetItemIndexInRegion(first, count);
        std::vector<std::pair<eng::Ref<CUIInterface>, eng::Point>> items;
        for (int i = 0; i < count; ++i)
            if (CUIInterface* item = w->GetItem(first + i, -1)) items.emplace_back(item, item->position());
        return items;
    };
    ASSERT_GT(visible().size(), 1u);
    // The fades start one after the other: every further visible item adds 0.05 seconds to the 0.1
    // of a single slide. Three visible items take 0.05 * 2 + 0.1 = 0.2 seconds.
    const double last = 0.05 * (count - 1) + 0.1;
    struct Case {
        const char* call;
        double result;
        // 1 is one window width to the right and -1 one to the left. A fade in therefore starts a
        // full width to the right and ends at 0, its laid-out place.
        float startDx, endDx;  // in window widths, from the laid-out place
    };
    const Case cases[] = {
        {"r = Global:UIListFadeIn(l)", last, 1, 0},
        {"r = Global:UIListFadeOut(l)", last, 0, 2},
        {"r = Global:UIListShiftIn(l, 0.5)", 0.2, 0.5f, 0},
        {"r = Global:UIListShiftIn(l, -1)", 0.2, -1, 0},
    };
    for (const Case& k : cases) {
        const auto items = visible();
        ASSERT_TRUE(run(k.call)) << k.call;
        EXPECT_NEAR(std::stod(global("r")), k.result, 1e-6) << k.call;
        // The manager keeps the longest suspend time it was given.
        EXPECT_GE(CUIWindowManager::SharedManager()->GetFreeUnusedSuspendTime(), k.result - 1e-6) << k.call;
        for (const auto& [item, at] : items) {
            // No frame has been pumped since the call, so the offset must already be in place. The
            // y is compared exactly, because the slides are purely horizontal.
            EXPECT_NEAR(item->position().x, at.x + k.startDx * width, 0.01) << k.call;
            EXPECT_EQ(item->position().y, at.y) << k.call;
        }
        // Runs a little past the time the call answered: 0.2 gives (0.2 + 0.05) * 60 = 15 frames,
        // plus one for rounding.
        pump.run(static_cast<int>((k.result + 0.05) * 60) + 1, 1.0 / 60);
        for (const auto& [item, at] : items) {
            EXPECT_NEAR(item->position().x, at.x + k.endDx * width, 0.01) << k.call;
            EXPECT_EQ(item->position().y, at.y) << k.call;
        }
    }

    // Shifted out: lifted to the list at the same place on the screen, then
    // gone once the slide ends; the answer is always 0.
    const auto items = visible();
    // Noted before the call, since the items are about to change parents and their local positions
    // with them.
    std::vector<eng::Point> world;
    for (const auto& [item, at] : items) world.push_back(item->parent()->convertToWorldSpace(at));
    ASSERT_TRUE(run("r = Global:UIListShiftOut(l, 1)"));
    EXPECT_EQ(global("r"), "0");
    // The call answers 0, yet the slide still asks the window manager to hold back freeing for its
    // 0.2 seconds.
    EXPECT_GE(CUIWindowManager::SharedManager()->GetFreeUnusedSuspendTime(), 0.2 - 1e-6);
    for (std::size_t i = 0; i < items.size(); ++i) {
        CUIInterface* item = items[i].first.get();
        // The items now hang on the list itself and not on their former parent. Their local
        // positions were converted, so the place on the screen must be the same as before.
        ASSERT_EQ(item->parent(), w);
        const eng::Point now = w->convertToWorldSpace(item->position());
        EXPECT_NEAR(now.x, world[i].x, 0.01);
        EXPECT_NEAR(now.y, world[i].y, 0.01);
    }
    pump.run(9, 1.0 / 60);  // 0.15 s
    // 0.15 seconds is short of the 0.2 the slide takes, so the items must still be there. Six more
    // frames bring it to 0.25, past the end, and they have no parent any more. The references in
    // items make that last check possible.
    for (const auto& entry : items) EXPECT_EQ(entry.first->parent(), w);
    pump.run(6, 1.0 / 60);  // 0.25 s
    for (const auto& entry : items) EXPECT_EQ(entry.first->parent(), nullptr);

    // No visible item: 0, and the suspend time is left alone.
    ASSERT_TRUE(run("l:RemoveAllItem()"));
    // Any value that the animation would not set itself will do; reading 7 back shows that an
    // empty list leaves the time untouched.
    CUIWindowManager::SharedManager()->setFreeUnusedSuspendTime(7);
    ASSERT_TRUE(run("r = Global:UIListFadeIn(l)"));
    EXPECT_EQ(global("r"), "0");
    EXPECT_EQ(CUIWindowManager::SharedManager()->GetFreeUnusedSuspendTime(), 7.0f);
}
