// The window manager: every row of table "ui" names one window (layout,
// script, priority, group, exclusive level, music, two freeing flags). At
// start-up it loads every window, registers it and runs the window scripts'
// `_Init`; then it shows and hides windows on request, optionally after a
// delay, keeps the touch router's exclusive level equal to the highest level
// among the shown windows (or blocking while the network waits for a reply),
// delivers bus events to the window scripts and frees the resources of
// hidden windows on a timer. It runs once a frame and owns the UI root layer.
//
// What it needs from the rest of the game (scripts, music, the network's
// waiting flag, the touch router, skeleton and font caches) comes through
// `UIWindowHooks`; an empty hook is skipped.
#pragma once

#include <cstdint>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "engine/scene/font_label.h"
#include "engine/scene/node.h"
#include "engine/scene/scene.h"

class CUIInterface;
class LoadTable;

// The columns of table "ui", in order.
enum UITableColumn : int {
    UI_COL_ID = 0,
    UI_COL_LAYOUT,
    UI_COL_LAYOUT16X9,
    UI_COL_SCRIPT,
    UI_COL_PRIORITY,
    UI_COL_GROUP,
    UI_COL_EXCLUSIVE_LEVEL,
    UI_COL_MUSIC,
    UI_COL_FREE_HIDDEN_ON_SHOW,
    UI_COL_PURGE_ON_HIDE
};

struct _TABLE_UI {
    int id = 0;
    std::string layout;
    std::string layout16x9;
    std::string script;
    int priority = 0;
    int group = -1;
    int exclusiveLevel = 0;
    std::string music;
    int freeHiddenOnShow = 0;
    int purgeOnHide = 0;
};

struct sUIWindowState {
    int tag = 0;
    int id = 0;
    int priority = 0;
    int group = -1;
    int exclusiveLevel = 0;
    bool shown = false;
    bool freeHiddenOnShow = false;
    bool purgeOnHide = false;
    std::string script;
    std::string interfaceName;
    std::string music;
    std::string baseName;
    std::string baseName16x9;
};

struct UIWindowHooks {
    // Table "ui" (table id 0); null when missing.
    std::function<const LoadTable*()> uiTable;
    // The script host: run a file, call a global function with text
    // arguments (passed as Lua strings, never pasted into source), collect.
    std::function<bool(const std::string& file)> doFile;
    std::function<bool(const std::string& function, const std::vector<std::string>& args)> callFunction;
    std::function<void()> collectMemory;
    // Starts a background music with a volume.
    std::function<void(const std::string& music, float volume)> setBackgroundMusic;
    // Whether the network manager waits for a reply.
    std::function<bool()> isAckWaiting;
    // The touch router's exclusive level.
    std::function<void(int level)> setExclusiveLevel;
    // Caches of other parts: unused skeleton data, unused bitmap-font configurations.
    std::function<void()> clearUnusedSkeletons;
    std::function<void()> removeUnusedFontConfs;
    // The network's byte counters, sent and received (the traffic labels).
    std::function<std::int64_t()> sentBytes;
    std::function<std::int64_t()> receivedBytes;
};

// The accelerometer entries of the root layer: one per axis and per pair of
// axes, and the three together (the only entry consulted).
enum EnumAccelerateAxis : int {
    ACCELERATE_AXIS_X = 0,
    ACCELERATE_AXIS_Y = 1,
    ACCELERATE_AXIS_Z = 2,
    ACCELERATE_AXIS_XY = 3,
    ACCELERATE_AXIS_XZ = 4,
    ACCELERATE_AXIS_YZ = 5,
    ACCELERATE_AXIS_XYZ = 6,
};

// The root of every shown window. Its accelerometer entry XYZ runs a Lua
// source when the acceleration exceeds the threshold.
class CUIRootLayer : public eng::Layer {
public:
    static constexpr int kAxes = 7;
    static CUIRootLayer* create();

    float getScaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(float k) { m_scaleFactor = k; }
    // An axis outside 0 to 6 (a script's number cast in) is ignored.
    void setThreshold(float value, EnumAccelerateAxis axis);
    void setScriptSource(const std::string& source, EnumAccelerateAxis axis);
    void onAcceleration(double x, double y, double z) override;
    void didAccelerate(double x, double y, double z) { onAcceleration(x, y, z); }

private:
    float m_scaleFactor = 1.0f;
    float m_thresholds[kAxes] = {};
    std::string m_sources[kAxes];
};

class CUIWindowManager : public eng::Node {
public:
    static constexpr int kUpdatePriority = -1022;
    static constexpr int kBlockAllTouches = 2147483647;

    static CUIWindowManager* SharedManager();
    static CUIWindowManager* existing();
    static void purgeShared();

    static UIWindowHooks& hooks();

    void update(float dt) override;

    // Debug labels. Nothing in the game creates them (the desktop host does
    // with --debug-labels). The traffic labels show the network's sent and
    // received byte counts at the bottom right; the memory and processor
    // labels are never made here.
    void CreateTrafficLabel(eng::Node* scene);
    void CreateMemoryLabel(eng::Node* scene) { (void)scene; }
    void CreateCpuUsageLabel(eng::Node* scene) { (void)scene; }
    void adjustDebugLabelsPosition();
    static float GetCpuUsage() { return 0.0f; }

    // Creates the root layer once, under `scene` or, without one, under the
    // running scene, and fits it to the window.
    void CreateUIRootLayer(eng::Scene* scene);
    // Scales and places the root layer at the interface rectangle of the window.
    void UpdateUIRootLayer();
    eng::Layer* GetUIRootLayer() const { return m_rootLayer.get(); }
    CUIRootLayer* GetRootLayer() const { return m_rootLayer.get(); }

    void Init();
    void RegisterUIWindow(CUIInterface* window, const _TABLE_UI& row);

    // ---- showing and hiding
    void UIShow(CUIInterface* window);
    void UIHide(CUIInterface* window, bool delayed);
    void AllUIHide(bool hideAll);
    void AddUI(CUIInterface* window);
    void RemoveUI(CUIInterface* window);
    bool IsUIShow(int tag) const;
    bool IsOnShowDelay(int tag) const { return m_showDelays.count(tag) != 0; }
    bool IsOnHideDelay(int tag) const { return m_hideDelays.count(tag) != 0; }
    bool AddShowDelay(int tag);
    bool AddHideDelay(int tag);
    void RemoveShowDelay(int tag) { m_showDelays.erase(tag); }
    void RemoveHideDelay(int tag) { m_hideDelays.erase(tag); }
    void RemoveShowDelayByGroup(int group);
    void RemoveHideDelayByGroup(int group);
    bool IsNeedDelayShow(int tag) const;
    void UpdateUIExclusive();
    int GetExclusiveLevel() const { return m_exclusiveLevel; }

    // ---- look-ups
    const sUIWindowState* GetUIWindowState(int tag) const;
    CUIInterface* GetUIInterfaceByTag(int tag) const;
    std::string GetUIInterfaceNameByBaseName(const std::string& name) const;
    std::vector<int> GetShownTags() const;

    // ---- scripts and events
    void DoOnShowScript(const std::string& script);
    void DoOnHideScript(const std::string& script);
    // The event bus handler: runs "<script>_OnEvent" of the window whose row
    // id is `tag` with the event's name as its one string argument.
    void OnUIWindowEvent(const std::string& event, int tag);

    // ---- resources
    void FreeUIWindowRes(const std::string& name);
    void FreeAllUIWindowRes();
    void FreeHidedWindowRes();
    void FreeUnusedUIRes();
    void ReleaseAllUIRes();
    void setFreeUnusedSuspendTime(float seconds);
    float GetFreeUnusedSuspendTime() const { return m_freeUnusedSuspendTime; }
    void SetFreeUnusedUIInterval(float seconds) { m_freeUnusedInterval = seconds; }
    void SetUIActionDelayTime(float seconds) { m_actionDelayTime = seconds; }
    float GetUIActionDelayTime() const { return m_actionDelayTime; }

    // ---- accelerometer
    void SetAccelerateEnable(bool on);
    void SetAccelerateThreshold(float value, EnumAccelerateAxis axis);
    void SetAccelerateScriptFunction(const std::string& source, EnumAccelerateAxis axis);

    // A window script name must be a Lua identifier to be called.
    static bool IsScriptName(const std::string& name);

    // Frees the skeleton data, then the sprite frames, then the textures
    // nothing holds any more.
    void dropUnusedCaches();

private:
    CUIWindowManager() = default;
    void callHook(const std::string& script, const char* suffix, const std::vector<std::string>& args = {});

    eng::Ref<CUIRootLayer> m_rootLayer;
    eng::Ref<eng::FontLabel> m_trafficLabels[2];
    eng::Ref<eng::FontLabel> m_memoryLabel, m_memoryLabel2, m_cpuLabel;
    void updateDebugLabels();
    std::map<int, sUIWindowState> m_windowStates;
    std::map<std::string, int> m_baseNameIndex;
    std::map<int, float> m_showDelays;
    std::map<int, float> m_hideDelays;
    float m_actionDelayTime = 0;
    float m_timeSinceShow = 0;
    float m_freeTimer = 0;
    float m_freeUnusedInterval = 60.0f;
    float m_freeUnusedSuspendTime = 0;
    int m_exclusiveLevel = 0;
};
