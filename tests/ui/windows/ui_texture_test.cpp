// The image widget on the recording backend: names, both update modes,
// progress rectangles, the progress timer and asynchronous loads.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "core/resources/paths/res_path_manager.h"
#include "engine/render/frame_store.h"
#include "engine/render/renderer.h"
#include "tests/ui/windows/ui_buttons_fixture.h"
#include "ui/widgets/ui_texture.h"

namespace {

class UITextures : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.start());
        w.pump().step();
        w.image("a.png", 100, 20, 0xFF0000FF);
        w.image("b.png", 50, 10, 0x00FF00FF);
    }
    CUITexture* texture(bool deferred, const char* image = "a.png") {
        static std::string name;
        name = image;
        return w.widget<CUITexture>(UI_NODE_TEXTURE, eng::Rect(10, 10, 100, 20), deferred,
                                    [](CUIBaseData* r) { r->SetString(UIA_Image, name); });
    }
    // Pumps frames until the loader thread's delivery has come.
    void deliver() {
        for (int i = 0; i < 200; ++i) {
            w.pump().step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    uitest::WidgetWindow w;
};

TEST_F(UITextures, BothModesAndNames) {
    for (bool deferred : {false, true}) {
        SCOPED_TRACE(deferred);
        CUITexture* t = texture(deferred);
        if (deferred) {
            EXPECT_EQ(t->GetSprite(), nullptr);
            w.pump().step();
        }
        ASSERT_NE(t->GetSprite(), nullptr);
        EXPECT_EQ(t->GetTextrueName(), "a.png");
        EXPECT_NE(t->GetSprite()->texture(), nullptr);
        EXPECT_EQ(t->GetSprite()->boundingBox().size, eng::Size(100, 20));
        // A missing image or one outside the resources leaves the image (a
        // deferred update records the name as given).
        eng::SpriteFrame* shown = t->GetSprite()->displayFrame();
        for (const char* bad : {"missing.png", "../a.png", "/etc/passwd"}) {
            t->SetTextrue(bad, true, false);
            w.pump().step();
            EXPECT_EQ(t->GetSprite()->displayFrame(), shown) << bad;
            EXPECT_EQ(t->GetTextrueName(), deferred ? bad : "a.png") << bad;
        }
        t->SetTextrue("", true, false);
        w.pump().step();
        EXPECT_EQ(t->GetTextrueName(), "");
        EXPECT_EQ(t->GetSprite()->texture(), nullptr);
        t->removeFromParent(true);
    }
    CUITexture* t = texture(false);
    t->SetFlipX(true);
    EXPECT_TRUE(t->GetSprite()->isFlipX());
    t->SetUseShaderProgram(nullptr);
    EXPECT_EQ(t->GetShaderName(), "");
    t->SetUseShaderProgram("ShaderPositionTextureColor");
    EXPECT_NE(t->GetSprite()->shaderProgram(), nullptr);
    t->SetUseShaderProgram("");
    EXPECT_EQ(t->GetSprite()->shaderProgram(), nullptr);
    t->FreeRes();
    EXPECT_EQ(t->GetSprite()->texture(), nullptr);
    t->ReCreateRes();
    EXPECT_NE(t->GetSprite()->texture(), nullptr);
    CUIBaseData* rec = CUIDataCache::CreateUIDataByType(UI_NODE_TEXTURE);
    t->CopyNodeData(rec);
    EXPECT_EQ(rec->GetString(UIA_Image), "a.png");
    EXPECT_TRUE(rec->GetBool(UIA_FlipX));
}

// Progress rectangles lie inside the image's frame, also for a frame that
// does not start at the texture's origin.
TEST_F(UITextures, ProgressRectangles) {
    CUITexture* t = texture(false);
    t->SetProgress(0.5f);  // no mode yet: two-sided
    EXPECT_EQ(t->GetProgressType(), CUITexture::PROGRESS_TWO_SIDED);
    EXPECT_EQ(t->GetSprite()->textureRect(), eng::Rect(0, 0, 25, 20));
    ASSERT_NE(t->GetRightSprite(), nullptr);
    EXPECT_EQ(t->GetRightSprite()->textureRect(), eng::Rect(75, 0, 25, 20));
    EXPECT_FLOAT_EQ(t->GetRightSprite()->position().x, 25);
    t->SetProgressType(CUITexture::PROGRESS_CROPPED);
    t->SetProgress(0.25f);
    EXPECT_EQ(t->GetSprite()->textureRect(), eng::Rect(0, 0, 25, 20));

    // A frame cut from the middle of its texture.
    eng::Renderer* r = eng::Renderer::current();
    eng::SpriteFrame* whole = r->frames().frameByFile("a.png");
    ASSERT_NE(whole, nullptr);
    auto part =
        eng::Ref<eng::SpriteFrame>::adopt(new eng::SpriteFrame(whole->texture(), eng::FrameRect{40, 4, 40, 10}));
    r->frames().add("part.png", part.get());
    CUITexture* p = texture(false, "part.png");
    p->SetProgressType(CUITexture::PROGRESS_CROPPED);
    p->SetProgress(0.5f);
    EXPECT_EQ(p->GetSprite()->textureRect(), eng::Rect(40, 4, 20, 10));
}

TEST_F(UITextures, ProgressTimer) {
    CUITexture* t = texture(false);
    eng::ProgressNode* timer = t->CreateProgressTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->sprite(), t->GetSprite());
    EXPECT_EQ(t->GetSprite()->parent(), nullptr);  // only the timer draws it
    EXPECT_EQ(t->CreateProgressTimer(), timer);
    t->SetTextrue("b.png", true, false);
    EXPECT_EQ(t->GetProgressTimer()->sprite(), t->GetSprite());
    t->DeleteProgressTimer();
    EXPECT_EQ(t->GetProgressTimer(), nullptr);
    EXPECT_EQ(t->GetSprite()->parent(), t);
    EXPECT_EQ(t->GetInnerNode(), t->GetSprite());
}

// "SetTextrueNameAsync" loads through the deferred update; the widget is held
// until delivery; a name set meanwhile or freed resources win.
TEST_F(UITextures, AsynchronousLoads) {
    struct Case {
        const char* name;
        std::function<void(CUITexture*)> meanwhile;
        const char* shows;  // the image name the sprite ends on, "" none
    };
    const Case cases[] = {
        {"done", [](CUITexture*) {}, "a.png"},
        {"renamed", [](CUITexture* t) { t->SetTextrue("b.png", true, false); }, "b.png"},
        {"freed", [](CUITexture* t) { t->FreeRes(); }, ""},
        {"removed", [](CUITexture* t) { t->removeFromParent(true); }, "a.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUITexture* t = texture(true, "");
        w.pump().step();
        eng::Ref<CUITexture> keep(t);
        t->SetTextrue("a.png", false, true);
        w.pump().step();  // the deferred update starts the load
        EXPECT_EQ(t->GetTextrueName(), "a.png");
        EXPECT_EQ(t->GetSprite()->texture(), nullptr);
        EXPECT_GE(t->refCount(), 3);  // the window, this test and the loader
        t->setDelayUpdateEnabled(false);
        c.meanwhile(t);
        deliver();
        eng::Renderer* r = eng::Renderer::current();
        eng::SpriteFrame* want = *c.shows ? r->frames().frameByFile(c.shows) : nullptr;
        if (want)
            EXPECT_TRUE(t->GetSprite()->isFrameDisplayed(want));
        else
            EXPECT_EQ(t->GetSprite()->texture(), nullptr);
        if (t->parent()) t->removeFromParent(true);
    }
    // Outside the resources nothing is asked of the loader.
    CUITexture* t = texture(true, "");
    w.pump().step();
    t->SetTextrue("../a.png", false, true);
    w.pump().step();
    deliver();
    EXPECT_EQ(t->GetSprite()->texture(), nullptr);
}

}  // namespace

namespace {

// The folder holds for the call only; the path it gave is kept for the
// deferred and the asynchronous load; foreign folders and names leaving
// their folder are refused.
TEST_F(UITextures, WithPath) {
    eng::FileAccess::makeDirs(w.stage().dir() + "sub");
    w.image("sub/p.png", 30, 10, 0x0000FFFF);
    CCResPathManager* paths = CCResPathManager::sharedManager();
    for (bool deferred : {false, true}) {
        SCOPED_TRACE(deferred);
        CUITexture* t = texture(deferred, "");
        w.pump().step();
        t->SetTextrueWithPath("sub/", "p.png", true, false);
        EXPECT_EQ(paths->GetAbsoluteResPath(), "");
        w.pump().step();
        EXPECT_EQ(t->GetTextrueName(), "p.png");
        ASSERT_NE(t->GetSprite()->texture(), nullptr);
        EXPECT_EQ(t->GetSprite()->textureRect().size, eng::Size(30, 10));
        t->SetTextrue("", true, false);
        for (auto [folder, name] : {std::pair{"../", "p.png"}, {"/etc/", "p.png"}, {"sub/", "../a.png"}}) {
            t->SetTextrueWithPath(folder, name, true, false);
            w.pump().step();
            EXPECT_EQ(t->GetSprite()->texture(), nullptr) << folder << name;
        }
        t->removeFromParent(true);
    }
    CUITexture* t = texture(true, "");
    w.pump().step();
    t->SetTextrueWithPath("sub/", "p.png", false, true);
    w.pump().step();
    deliver();
    ASSERT_NE(t->GetSprite()->texture(), nullptr);
    EXPECT_EQ(t->GetSprite()->textureRect().size, eng::Size(30, 10));
}

}  // namespace
