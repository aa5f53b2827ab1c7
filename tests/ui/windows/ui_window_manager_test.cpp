#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/tab/tab.h"
#include "engine/script/lua_runtime.h"
#include "engine/testing/captures.h"
#include "tests/ui/windows/ui_fixture.h"

namespace {

// Rows: two windows of group 3, two of no group, a modal one, one with music
// and purge-on-hide, one whose script cell is no Lua name.
const char* const kTable =
    "INT\tSTRING\tSTRING\tSTRING\tINT\tINT\tINT\tSTRING\tINT\tINT\n"
    "1\tA.uii\tA.uii\tWinA\t10\t3\t0\t\t0\t0\n"
    "2\tB.uii\tB.uii\tWinB\t11\t3\t0\tb.mp3\t0\t1\n"
    "3\tC.uii\tC.uii\tWinC\t12\t-1\t0\t\t0\t0\n"
    "4\tD.uii\tD.uii\tWinD\t13\t-1\t0\t\t1\t0\n"
    "5\tM.uii\tM.uii\tWinM\t30\t-1\t5\t\t0\t0\n"
    "6\tE.uii\tE.uii\tos.exit()--\t5\t-1\t0\t\t0\t0\n";

class UIWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_stage.start());
        for (const char* n : {"A", "B", "C", "D", "M", "E"})
            m_stage.write(std::string(n) + ".uii", uitest::layoutXml(uitest::node("UICustom", "area")));
        load(kTable);
        UIWindowHooks& h = CUIWindowManager::hooks();
        h.uiTable = [this]() -> const LoadTable* { return m_table.get(); };
        h.doFile = [this](const std::string& f) {
            m_calls.push_back("file " + f);
            return true;
        };
        h.callFunction = [this](const std::string& fn, const std::vector<std::string>& args) {
            std::string s = fn;
            for (const auto& a : args) s += "|" + a;
            m_calls.push_back(s);
            auto it = m_scripts.find(fn);
            if (it != m_scripts.end()) it->second();
            return true;
        };
        h.setExclusiveLevel = [this](int level) { m_level = level; };
        h.isAckWaiting = [this] { return m_waiting; };
        h.setBackgroundMusic = [this](const std::string& m, float v) {
            m_calls.push_back("music " + m + " " + std::to_string(v).substr(0, 3));
        };
        h.removeUnusedFontConfs = [this] { ++m_freed; };
        m_wm = CUIWindowManager::SharedManager();
        m_wm->CreateUIRootLayer(m_stage.scene());
        m_wm->Init();
    }
    void load(const char* text) {
        m_table = std::make_unique<LoadTable>();
        m_table->ReadFileFromText("ui", text, std::strlen(text));
    }
    CUIInterface* win(int tag) { return m_wm->GetUIInterfaceByTag(tag); }
    void frame(float dt) {
        m_wm->update(dt);
        m_stage.rig().frame();
    }
    std::vector<int> shown() { return m_wm->GetShownTags(); }
    std::vector<int> onRoot() {
        std::vector<int> tags;
        for (const auto& c : m_wm->GetUIRootLayer()->children()) tags.push_back(c->tag());
        return tags;
    }

    uitest::UIStage m_stage;
    std::unique_ptr<LoadTable> m_table;
    CUIWindowManager* m_wm = nullptr;
    std::vector<std::string> m_calls;
    std::map<std::string, std::function<void()>> m_scripts;
    int m_level = -1;
    bool m_waiting = false;
    int m_freed = 0;
};

TEST_F(UIWindows, InitLoadsEveryWindowBeforeAnyScript) {
    EXPECT_EQ(m_calls, (std::vector<std::string>{"file WinA", "WinA_Init", "file WinB", "WinB_Init", "file WinC",
                                                 "WinC_Init", "file WinD", "WinD_Init", "file WinM", "WinM_Init"}));
    for (int tag = 1; tag <= 6; ++tag) ASSERT_NE(win(tag), nullptr) << tag;
    EXPECT_EQ(win(5)->GetExclusiveLevel(), 5);
    EXPECT_EQ(win(5)->GetPriorityBase(), -30000);
    EXPECT_TRUE(win(2)->IsPurgeOnHide());
    EXPECT_EQ(m_wm->GetUIInterfaceNameByBaseName("A"), "A");
    EXPECT_EQ(m_wm->GetUIInterfaceNameByBaseName("Nothing"), "Nothing");
    EXPECT_TRUE(CUIInterfaceManager::sharedManager()->IsUIInterfaceInited());
}

TEST_F(UIWindows, ShowAndHideWithGroupsAndDelays) {
    m_calls.clear();
    // Without a delay time every show and hide is at once, delayed or not.
    m_wm->UIShow(win(1));
    EXPECT_EQ(shown(), (std::vector<int>{1}));
    m_wm->UIHide(win(1), true);
    EXPECT_EQ(shown(), (std::vector<int>{}));
    // Showing B while A of its group is shown runs A's close hook (which
    // hides A) and shows B at once.
    m_scripts["WinA_OnClose"] = [this] { m_wm->UIHide(win(1), false); };
    m_wm->UIShow(win(1));
    m_wm->UIShow(win(2));
    EXPECT_EQ(shown(), (std::vector<int>{2}));
    EXPECT_EQ(onRoot(), (std::vector<int>{2}));
    EXPECT_EQ(m_calls, (std::vector<std::string>{"WinA_OnShow", "WinA_OnShow", "WinA_OnClose", "music b.mp3 0.8",
                                                 "WinB_OnShow"}));
    // A delayed hide of B makes a show of A (same group) wait as long.
    m_wm->SetUIActionDelayTime(0.5f);
    m_wm->UIHide(win(2), true);
    m_wm->UIShow(win(1));
    EXPECT_TRUE(m_wm->IsOnShowDelay(1));
    m_wm->UIHide(win(2), true);  // a second delayed hide keeps the first time
    frame(0.3f);
    EXPECT_EQ(shown(), (std::vector<int>{2}));
    m_wm->UIShow(win(2));  // shown already: nothing, the hide still happens
    frame(0.2f);
    EXPECT_EQ(shown(), (std::vector<int>{1}));
    EXPECT_FALSE(m_wm->IsOnHideDelay(2));
    // Two windows without a group: a pending hide of one delays the other.
    m_wm->SetUIActionDelayTime(0);
    m_wm->UIShow(win(3));
    m_wm->SetUIActionDelayTime(0.25f);
    m_wm->UIHide(win(3), true);
    m_wm->UIShow(win(4));
    EXPECT_TRUE(m_wm->IsOnShowDelay(4));
    m_wm->UIHide(win(3), false);  // an immediate hide removes at once
    EXPECT_FALSE(m_wm->IsUIShow(3));
    frame(0.25f);
    EXPECT_TRUE(m_wm->IsUIShow(4));
}

TEST_F(UIWindows, ExclusiveLevelFollowsShownWindowsAndTheWaitingFlag) {
    m_wm->UIShow(win(3));
    EXPECT_EQ(m_level, 0);
    m_wm->UIShow(win(5));
    EXPECT_EQ(m_level, 5);
    m_waiting = true;
    frame(0.01f);
    EXPECT_EQ(m_level, 2147483647);
    m_waiting = false;
    frame(0.01f);
    EXPECT_EQ(m_level, 5);
    m_wm->UIHide(win(5), false);
    EXPECT_EQ(m_level, 0);
}

TEST_F(UIWindows, TimedFreeing) {
    m_wm->SetFreeUnusedUIInterval(2.0f);
    m_wm->UIShow(win(3));
    frame(1.5f);
    m_wm->UIShow(win(1));
    frame(0.6f);  // the interval has passed, but a show was less than 1 s ago
    EXPECT_EQ(m_freed, 0);
    frame(0.5f);
    EXPECT_EQ(m_freed, 1);
    m_wm->setFreeUnusedSuspendTime(1.5f);
    m_wm->setFreeUnusedSuspendTime(0.5f);     // never lowers it
    for (int i = 0; i < 5; ++i) frame(0.5f);  // 2.5 s: suspended for the first 1.5
    EXPECT_EQ(m_freed, 2);
    // The showing window frees the hidden ones when its row says so.
    CUIInterface* a = win(1);
    m_wm->UIShow(a);
    m_wm->UIHide(a, false);
    m_wm->UIShow(win(4));
    for (const auto& e : a->Nodes()) EXPECT_TRUE(e.second->IsResFreed());
}

TEST_F(UIWindows, EventNamesArriveAsOneStringAndBadScriptNamesAreNeverCalled) {
    eng::testing::LogCapture log;
    m_calls.clear();
    const std::string nasty = "x\")os.exit(1)--\"'[[";
    m_wm->OnUIWindowEvent(nasty, 3);
    m_wm->OnUIWindowEvent("E", 6);
    m_wm->OnUIWindowEvent("E", 99);
    m_wm->UIShow(win(6));
    EXPECT_EQ(m_calls, (std::vector<std::string>{"WinC_OnEvent|" + nasty}));
    EXPECT_TRUE(m_wm->IsUIShow(6));
    EXPECT_TRUE(log.contains("is not a Lua name"));
}

TEST_F(UIWindows, AllUIHideWalksASnapshot) {
    m_wm->UIShow(win(3));
    m_wm->UIShow(win(4));
    m_wm->UIShow(win(1));
    // Root order is A, C, D. C's close hides C and D and shows B (whose group
    // closes A again); D, gone from the root, is skipped; B is not walked.
    m_scripts["WinC_OnClose"] = [this] {
        m_wm->UIHide(win(3), false);
        m_wm->UIHide(win(4), false);
        m_wm->UIShow(win(2));
    };
    m_calls.clear();
    m_wm->AllUIHide(false);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"WinA_OnClose", "WinC_OnClose", "WinA_OnClose", "music b.mp3 0.8",
                                                 "WinB_OnShow"}));
    m_wm->ReleaseAllUIRes();
    EXPECT_TRUE(shown().empty());
    EXPECT_TRUE(onRoot().empty());
}

TEST_F(UIWindows, PatchRestartTakesTheNewRows) {
    m_wm->UIShow(win(1));
    // What the patch restart does: hide, purge the registry and layouts, load again.
    m_wm->AllUIHide(true);
    CUIInterfaceManager::purgeSharedManager();
    CUIDataCache::sharedDataCache()->RemoveAllData();
    m_stage.write("A2.uii", uitest::layoutXml(uitest::node("UICustom", "area") + uitest::node("UICustom", "more")));
    load(
        "INT\tSTRING\tSTRING\tSTRING\tINT\tINT\tINT\tSTRING\tINT\tINT\n"
        "1\tA2.uii\tA2.uii\tWinA2\t40\t7\t2\tnew.mp3\t0\t0\n");
    m_calls.clear();
    m_wm->Init();
    const sUIWindowState* s = m_wm->GetUIWindowState(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->priority, 40);
    EXPECT_EQ(s->group, 7);
    EXPECT_EQ(s->exclusiveLevel, 2);
    EXPECT_EQ(s->script, "WinA2");
    EXPECT_EQ(s->interfaceName, "A2");
    EXPECT_FALSE(s->shown);
    EXPECT_TRUE(onRoot().empty());
    m_wm->UIShow(win(1));
    EXPECT_EQ(onRoot(), (std::vector<int>{1}));
    EXPECT_EQ(win(1)->GetUINodeNum(), 2u);
    EXPECT_EQ(m_level, 2);
    EXPECT_EQ(m_calls.back(), "WinA2_OnShow");
}

// Only the three axes together (XYZ) decide: its source runs once the
// acceleration passes its threshold over the scale factor; the single-axis
// entries are kept and never run; an axis past 6 is ignored.
TEST_F(UIWindows, AccelerationRunsTheXyzEntryPastItsThreshold) {
    eng::ScriptEngineSlot::set(eng::LuaRuntime::create({}));
    eng::LuaRuntime* lua = eng::ScriptEngineSlot::current();
    lua->runString("hits = 0; wrong = 0");
    m_wm->SetAccelerateThreshold(2.0f, ACCELERATE_AXIS_XYZ);
    m_wm->SetAccelerateScriptFunction("hits = hits + 1", ACCELERATE_AXIS_XYZ);
    m_wm->SetAccelerateThreshold(0.1f, ACCELERATE_AXIS_X);
    m_wm->SetAccelerateScriptFunction("wrong = wrong + 1", ACCELERATE_AXIS_X);
    m_wm->SetAccelerateScriptFunction("wrong = wrong + 1", static_cast<EnumAccelerateAxis>(7));
    CUIRootLayer* root = m_wm->GetRootLayer();
    ASSERT_NE(root, nullptr);
    root->setScaleFactor(2.0f);          // the threshold becomes 1
    root->didAccelerate(0.5, 0.5, 0.5);  // 0.75 <= 1: nothing
    root->didAccelerate(1.0, 0.5, 0.0);  // 1.25 > 1
    eng::testing::BoxCapture boxes;
    lua->runString("assert(hits == 1 and wrong == 0)");
    EXPECT_EQ(boxes.count(), 0u);
    eng::ScriptEngineSlot::purge();
}

}  // namespace
