/*
 * Starts the engine with a manual clock and a recording GL backend, builds a UI root layer and
 * counts the logo nodes on it while restarts are requested and the logo is removed. The root layer
 * has to exist before the logo is created, since the count is taken from its children.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/app/game_wiring.h"
#include "core/states/game_state_manager.h"
#include "engine/data/file_access.h"
#include "engine/loop/clock.h"
#include "engine/render/headless/recording_gl.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene.h"
#include "engine/stage/engine.h"
#include "engine/testing/captures.h"
#include "ui/ui_window_manager.h"

namespace {

constexpr int kLogoTag = 199999;

// Looks at direct children only; a logo nested deeper would not be counted.
int logosOn(eng::Node* root) {
    int n = 0;
    for (std::size_t i = 0; i < root->childCount(); ++i)
        if (root->childAt(i)->tag() == kLogoTag) ++n;
    return n;
}

// Two restarts asked for in one frame (two windows both calling
// GameStateRelease) must not stack two logos: the start-up removes the logo
// by its tag once, and a second one would stay over the game for good.
TEST(StartLogo, PutUpOnceAndRemovedByTheStartUp) {
    InstallGameWiring();
    eng::Engine::Options options;
    options.clock = std::make_unique<eng::ManualClock>();
    eng::Engine engine(std::move(options));
    eng::ReleasePoolScope pool;
    auto renderer = std::make_unique<eng::Renderer>(std::make_unique<eng::RecordingGl>(64, 32));
    renderer->makeCurrent();
    ASSERT_TRUE(renderer->init());

    const std::string source = GAME_SOURCE_DIR;
    eng::FileAccess::shared().setResourceRoot(source + "/demo");

    eng::Scene* scene = eng::Scene::create();
    CUIWindowManager::SharedManager()->CreateUIRootLayer(scene);
    eng::Layer* root = CUIWindowManager::SharedManager()->GetUIRootLayer();
    ASSERT_NE(root, nullptr);

    eng::testing::BoxCapture boxes;
    CGameStateManager* states = CGameStateManager::SharedManager();
    ASSERT_TRUE(states->CreateGameLogo());
    // Confirms that the tag matches the logo's, so the later counts mean something.
    ASSERT_EQ(logosOn(root), 1);
    states->RequestPatchRestart();
    states->RequestPatchRestart();
    EXPECT_EQ(logosOn(root), 1);
    EXPECT_TRUE(CGameStateFlow::m_bLogoShowFlag);

    states->RemoveGameLogo();
    EXPECT_EQ(logosOn(root), 0);

    CGameStateManager::purgeShared();
    CUIWindowManager::purgeShared();
    // Drained by hand because the renderer is declared after the pool and is therefore destroyed
    // before the pool's scope ends.
    eng::ReleasePool::drainCurrent();
    eng::FileAccess::shared().setResourceRoot("");
}

}  // namespace
