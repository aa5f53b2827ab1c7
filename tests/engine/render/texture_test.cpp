#include <gtest/gtest.h>

#include "engine/base/main_queue.h"
#include "engine/testing/captures.h"
#include "render_fixture.h"

namespace {

using eng::Ref;
using eng::Texture;

using TextureRecording = rtest::RecordingTest;

struct Target : eng::Object {
    explicit Target(int* deaths) : m_deaths(deaths) {}
    ~Target() override { ++*m_deaths; }
    int* m_deaths;
};

// One texture per file: the relative name and its full path share an
// entry, and the second load makes no new GL texture.
TEST_F(TextureRecording, StoreLoadsOncePerPath) {
    ASSERT_TRUE(rtest::writePng(m_dir + "a.png", *rtest::solidImage(4, 2, 0xFF0000FF)));
    Texture* t = m_renderer->textures().load("a.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pixelsWide(), 4);
    EXPECT_EQ(t->pixelsHigh(), 2);
    EXPECT_EQ(m_gl->textureWidth(t->name()), 4);
    int gens = m_gl->countCalls("genTextures");
    EXPECT_EQ(m_renderer->textures().load(m_dir + "a.png"), t);
    EXPECT_EQ(m_gl->countCalls("genTextures"), gens);

    eng::testing::LogCapture log;
    EXPECT_EQ(m_renderer->textures().load("missing.png"), nullptr);
    EXPECT_EQ(m_renderer->textures().load(""), nullptr);
    EXPECT_TRUE(log.contains("missing.png"));
}

// "Unused" means held by the store alone: a texture someone else holds
// stays, and a dropped texture's GL name is deleted.
TEST_F(TextureRecording, DropUnusedKeepsHeldTextures) {
    ASSERT_TRUE(rtest::writePng(m_dir + "a.png", *rtest::solidImage(2, 2, 0xFF0000FF)));
    ASSERT_TRUE(rtest::writePng(m_dir + "b.png", *rtest::solidImage(2, 2, 0x00FF00FF)));
    Ref<Texture> held = m_renderer->textures().load("a.png");
    ASSERT_TRUE(held);
    ASSERT_NE(m_renderer->textures().load("b.png"), nullptr);
    int live = m_gl->liveTextures();
    EXPECT_EQ(m_renderer->textures().dropUnused(), 1);
    EXPECT_EQ(m_renderer->textures().find("a.png"), held.get());
    EXPECT_EQ(m_renderer->textures().find("b.png"), nullptr);
    EXPECT_EQ(m_gl->liveTextures(), live - 1);
    m_renderer->textures().remove(held.get());
    EXPECT_EQ(m_renderer->textures().count(), 0u);
    EXPECT_EQ(held->refCount(), 1);
}

// Parameters reach GL; an update re-uploads into the same name with the
// filter given and clamp-to-edge, and takes the image's alpha flag.
TEST_F(TextureRecording, ParamsAndWholeImageUpdate) {
    Ref<Texture> t = Ref<Texture>::adopt(new Texture());
    ASSERT_TRUE(t->initWithImage(rtest::solidImage(2, 2, 0xFFFFFFFF).get()));
    GLuint name = t->name();
    eng::TexParams p;
    p.minFilter = p.magFilter = GL_NEAREST;
    p.wrapS = p.wrapT = GL_REPEAT;
    t->setParams(p);
    EXPECT_EQ(m_gl->texParameter(name, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(m_gl->texParameter(name, GL_TEXTURE_MAG_FILTER), GL_NEAREST);

    Ref<eng::Image> bigger = rtest::solidImage(8, 4, 0x00000000);
    ASSERT_TRUE(t->updateWithImage(bigger.get(), GL_NEAREST));
    EXPECT_EQ(t->name(), name);
    EXPECT_EQ(t->pixelsWide(), 8);
    EXPECT_EQ(m_gl->textureWidth(name), 8);
    EXPECT_EQ(m_gl->texParameter(name, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(m_gl->texParameter(name, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_FALSE(t->hasPremultipliedAlpha());

    // Without a GL texture there is nothing to update: assertion box, false.
    eng::testing::BoxCapture boxes;
    Ref<Texture> empty = Ref<Texture>::adopt(new Texture());
    EXPECT_FALSE(empty->updateWithImage(bigger.get()));
    EXPECT_TRUE(boxes.hasTitle("Assert error"));
    EXPECT_FALSE(t->updateWithImage(nullptr));
}

// Background loads: the target stays alive until the callback runs on the
// main thread, and the texture lands in the store. A failed load still
// calls back (with null) and still releases the target.
TEST_F(TextureRecording, AsyncLoadRetainsTargetUntilCallback) {
    ASSERT_TRUE(rtest::writePng(m_dir + "a.png", *rtest::solidImage(2, 2, 0xFF0000FF)));
    eng::ThreadLauncher::setMode(eng::ThreadLauncher::Mode::MAIN_QUEUE);
    int deaths = 0;
    auto* target = new Target(&deaths);
    Texture* got = nullptr;
    int calls = 0;
    m_renderer->textures().loadAsync("a.png", target, [&](eng::Object* t, Texture* tex) {
        EXPECT_EQ(t, target);
        got = tex;
        ++calls;
    });
    target->release();  // the caller's reference goes; the load keeps its own
    EXPECT_EQ(deaths, 0);
    while (eng::MainQueue::shared().pending()) eng::MainQueue::shared().drain();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(deaths, 1);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(m_renderer->textures().find("a.png"), got);

    eng::testing::LogCapture log;
    m_renderer->textures().loadAsync("gone.png", nullptr, [&](eng::Object*, Texture* tex) {
        EXPECT_EQ(tex, nullptr);
        ++calls;
    });
    while (eng::MainQueue::shared().pending()) eng::MainQueue::shared().drain();
    EXPECT_EQ(calls, 2);
    eng::ThreadLauncher::setMode(eng::ThreadLauncher::Mode::THREADS);
}

// Whole-image frames cover the texture and are kept under the file name;
// unused frames can be dropped.
TEST_F(TextureRecording, WholeImageFrames) {
    ASSERT_TRUE(rtest::writePng(m_dir + "logo.png", *rtest::solidImage(6, 3, 0xFF0000FF)));
    eng::SpriteFrame* f = m_renderer->frames().frameForImage("logo.png");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->rect(), (eng::FrameRect{0, 0, 6, 3}));
    EXPECT_EQ(f->originalWidth(), 6);
    EXPECT_EQ(m_renderer->frames().frameForImage("logo.png"), f);
    EXPECT_EQ(m_renderer->frames().find("logo.png"), f);
    EXPECT_EQ(m_renderer->frames().frameForImage("none.png"), nullptr);
    EXPECT_EQ(m_renderer->frames().dropUnused(), 1);
    EXPECT_EQ(m_renderer->frames().find("logo.png"), nullptr);
}

// After a lost context every live texture (from a file or from an image in
// memory) gets a new name in the new context with its size and parameters;
// programs are linked again with their attributes; a texture whose file
// vanished is reported, not fatal.
TEST_F(TextureRecording, ContextLossRebuildsTexturesAndPrograms) {
    ASSERT_TRUE(rtest::writePng(m_dir + "a.png", *rtest::solidImage(4, 4, 0xFF0000FF)));
    ASSERT_TRUE(rtest::writePng(m_dir + "b.png", *rtest::solidImage(2, 2, 0xFF0000FF)));
    Texture* fromFile = m_renderer->textures().load("a.png");
    ASSERT_NE(fromFile, nullptr);
    eng::TexParams p;
    p.wrapS = GL_REPEAT;
    fromFile->setParams(p);
    Ref<Texture> fromImage = Ref<Texture>::adopt(new Texture());
    ASSERT_TRUE(fromImage->initWithImage(rtest::solidImage(3, 1, 0x00FF00FF).get()));
    ASSERT_NE(m_renderer->textures().load("b.png"), nullptr);
    eng::FileAccess::remove(m_dir + "b.png");

    auto fresh = std::make_unique<eng::RecordingGl>(64, 32);
    eng::RecordingGl* gl2 = fresh.get();
    unsigned oldContext = m_renderer->contextId();
    m_renderer->replaceGl(std::move(fresh));
    m_gl = nullptr;  // gone with the old context
    EXPECT_NE(m_renderer->contextId(), oldContext);
    eng::testing::LogCapture log;
    EXPECT_EQ(m_renderer->restoreContext(), 1);
    EXPECT_TRUE(log.contains("b.png"));

    EXPECT_EQ(gl2->textureWidth(fromFile->name()), 4);
    EXPECT_EQ(gl2->texParameter(fromFile->name(), GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(gl2->textureWidth(fromImage->name()), 3);
    eng::GlProgram* ptc = m_renderer->programs().programForKey(eng::ProgramStore::POSITION_TEXTURE_COLOR);
    const eng::RecordingGl::Program* rec = gl2->program(ptc->programId());
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->linked);
    EXPECT_EQ(rec->attributes.at("a_texCoord"), 2u);
    EXPECT_NE(ptc->mvpLocation(), -1);
}

}  // namespace
