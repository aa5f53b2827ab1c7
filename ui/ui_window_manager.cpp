#include "ui/ui_window_manager.h"

#include "core/base/game_device_config.h"
#include "engine/stage/engine.h"

namespace {
CUIWindowManager* g_windows = nullptr;
}

CUIWindowManager* CUIWindowManager::SharedManager() {
    if (!g_windows) g_windows = new CUIWindowManager();
    return g_windows;
}

CUIWindowManager* CUIWindowManager::existing() { return g_windows; }

void CUIWindowManager::purgeShared() {
    CUIWindowManager* w = g_windows;
    g_windows = nullptr;
    if (w) w->release();
}

void CUIWindowManager::update(float) {}

void CUIWindowManager::CreateUIRootLayer(eng::Scene* scene) {
    if (m_rootLayer) return;
    if (!scene) scene = eng::engine().stage().runningScene();
    m_rootLayer = eng::Ref<eng::Layer>(eng::Layer::create());
    if (scene) scene->addChild(m_rootLayer.get());
    UpdateUIRootLayer();
}

void CUIWindowManager::UpdateUIRootLayer() {
    if (!m_rootLayer) return;
    float x = 0, y = 0, scale = 1;
    CGameDeviceConfig::GetUIWindowRect(x, y, scale);
    m_rootLayer->setScale(scale);
    m_rootLayer->setPosition(x, y);
    m_rootLayer->setAnchorPoint(eng::Point(0, 0));
}
