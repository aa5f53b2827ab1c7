#include <gtest/gtest.h>

#include <climits>

#include "engine/loop/view.h"
#include "engine/scene/quad_atlas.h"
#include "engine/stage/app.h"
#include "engine/testing/captures.h"
#include "scene_fixture.h"

namespace {

using eng::Point;
using eng::Quad;
using eng::QuadAtlas;
using eng::Sprite;

class SpriteRecording : public ::testing::Test {
protected:
    void SetUp() override {
        auto gl = std::make_unique<eng::RecordingGl>(64, 32);
        m_gl = gl.get();
        rtest::scratchDir();
        ASSERT_TRUE(m_rig.start(std::move(gl)));
    }
    eng::RecordingGl* m_gl = nullptr;
    rtest::StageRig m_rig;
};

// Children draw by z, equal z in arrival order, negative z before the
// parent's own picture; each draw carries its own sprite's texture.
TEST_F(SpriteRecording, DrawOrderFollowsZThenArrival) {
    eng::Texture* a = m_rig.texture(2, 2, 0xFF0000FF);
    eng::Texture* b = m_rig.texture(2, 2, 0x00FF00FF);
    eng::Texture* c = m_rig.texture(2, 2, 0x0000FFFF);
    eng::Texture* d = m_rig.texture(2, 2, 0xFFFFFFFF);
    Sprite* parent = m_rig.sprite(a, 10, 10, 0);
    Sprite* below = Sprite::createWithTexture(b);
    Sprite* above1 = Sprite::createWithTexture(c);
    Sprite* above2 = Sprite::createWithTexture(d);
    parent->addChild(above1, 1);
    parent->addChild(above2, 1);
    parent->addChild(below, -1);
    parent->setTag(1);
    below->setTag(2);
    above1->setTag(3);
    above2->setTag(4);
    m_gl->clearCalls();
    m_rig.renderer().drawLog().setEnabled(true);
    m_rig.frame();
    using Kind = eng::DrawLog::Kind;
    EXPECT_EQ(m_rig.renderer().drawLog().names(Kind::VISIT), (std::vector<std::string>{"-1", "1", "2", "3", "4"}));
    EXPECT_EQ(m_rig.renderer().drawLog().names(Kind::DRAW), (std::vector<std::string>{"2", "1", "3", "4"}));
    EXPECT_EQ(m_rig.renderer().drawLog().count(Kind::SWAP), 1);
    ASSERT_EQ(m_gl->draws().size(), 4u);
    EXPECT_EQ(m_gl->draws()[0].texture0, b->name());
    EXPECT_EQ(m_gl->draws()[1].texture0, a->name());
    EXPECT_EQ(m_gl->draws()[2].texture0, c->name());
    EXPECT_EQ(m_gl->draws()[3].texture0, d->name());
    EXPECT_EQ(m_gl->swapCount(), 1);
}

// The matrix a sprite draws with is projection x its world transform, so a
// child's quad corner lands at parent position + child offset.
TEST_F(SpriteRecording, MvpCarriesTheWorldTransform) {
    eng::Texture* t = m_rig.texture(4, 4, 0xFF0000FF);
    Sprite* parent = m_rig.sprite(t, 20, 10);
    parent->setAnchorPoint(Point(0, 0));
    Sprite* child = Sprite::createWithTexture(t);
    child->setAnchorPoint(Point(0, 0));
    child->setPosition(5, 3);
    parent->addChild(child);
    m_gl->clearCalls();
    m_rig.frame();
    ASSERT_EQ(m_gl->draws().size(), 2u);
    const auto& d = m_gl->draws()[1];
    ASSERT_EQ(d.mvp.size(), 16u);
    eng::Mat4 mvp;
    std::copy(d.mvp.begin(), d.mvp.end(), mvp.m);
    float x = 0, y = 0;
    mvp.apply(d.positions[0], d.positions[1], &x, &y);  // the first vertex drawn is top left
    float ex = 0, ey = 0;
    m_rig.renderer().projection().apply(25, 13 + 4, &ex, &ey);
    EXPECT_NEAR(x, ex, 1e-5);
    EXPECT_NEAR(y, ey, 1e-5);
}

// Without a texture there is nothing to draw: the rectangle is zero and
// no draw call is made. A display frame shows and is recognised.
TEST_F(SpriteRecording, TexturelessSpriteDrawsNothing) {
    eng::Texture* t = m_rig.texture(4, 2, 0xFF0000FF);
    Sprite* s = m_rig.sprite(t, 5, 5);
    s->setTexture(nullptr);
    EXPECT_EQ(s->textureRect(), eng::Rect());
    EXPECT_EQ(s->contentSize(), eng::Size());
    Sprite* empty = Sprite::create();
    ASSERT_NE(empty, nullptr);
    m_rig.scene()->addChild(empty);
    m_gl->clearCalls();
    m_rig.frame();
    EXPECT_TRUE(m_gl->draws().empty());

    eng::SpriteFrame* f = eng::SpriteFrame::createWhole(t);
    s->setDisplayFrame(f);
    EXPECT_TRUE(s->isFrameDisplayed(f));
    EXPECT_EQ(s->displayFrame(), f);
    EXPECT_EQ(s->contentSize(), eng::Size(4, 2));
    EXPECT_EQ(s->TypeName(), "Sprite");
    EXPECT_EQ(Sprite::createWithFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::create("no_such.png"), nullptr);
}

// Quad corners, texture coordinates (flips), and colour with opacity:
// premultiplied textures scale the colour by the opacity, straight ones not.
TEST_F(SpriteRecording, QuadGeometryFlipsAndColour) {
    eng::Texture* t = m_rig.texture(8, 4, 0xFF0000FF);
    Sprite* s = Sprite::createWithTexture(t, eng::Rect(2, 0, 4, 2));
    ASSERT_NE(s, nullptr);
    const Quad& q = s->quad();
    EXPECT_FLOAT_EQ(q.tr.x, 4);
    EXPECT_FLOAT_EQ(q.tr.y, 2);
    EXPECT_FLOAT_EQ(q.bl.u, 0.25f);
    EXPECT_FLOAT_EQ(q.br.u, 0.75f);
    EXPECT_FLOAT_EQ(q.tl.v, 0.0f);
    EXPECT_FLOAT_EQ(q.bl.v, 0.5f);
    s->setFlipX(true);
    s->setFlipY(true);
    EXPECT_FLOAT_EQ(s->quad().bl.u, 0.75f);
    EXPECT_FLOAT_EQ(s->quad().bl.v, 0.0f);

    s->setColor(eng::Color3B{200, 100, 0});
    s->setOpacity(128);
    EXPECT_FALSE(t->hasPremultipliedAlpha());
    EXPECT_EQ(s->quad().tl.color.r, 200);
    EXPECT_EQ(s->quad().tl.color.a, 128);
    EXPECT_EQ(s->blendSrc(), GLenum(GL_SRC_ALPHA));

    auto img = rtest::solidImage(1, 1, 0xFFFFFF80);
    std::vector<unsigned char> png;
    ASSERT_TRUE(img->encodePng(png));
    auto premul = eng::Ref<eng::Image>::adopt(new eng::Image());
    ASSERT_TRUE(premul->initWithData(png.data(), png.size()));
    ASSERT_TRUE(t->updateWithImage(premul.get()));
    s->setTexture(t);
    EXPECT_EQ(s->quad().tl.color.r, 100);  // 200 * 128 / 255
    EXPECT_EQ(s->blendSrc(), GLenum(GL_ONE));

    // The batch form: every corner through the given transform.
    Quad moved = s->quadIn(eng::AffineTransform::make(1, 0, 0, 1, 10, 20));
    EXPECT_FLOAT_EQ(moved.tr.x, s->quad().tr.x + 10);
    EXPECT_FLOAT_EQ(moved.bl.y, s->quad().bl.y + 20);
}

// The renderer-initialisation path: the first surface launches the
// application; a second one (the context was lost) launches nothing, rebuilds
// the textures in the new context and posts "event_come_to_foreground".
TEST_F(SpriteRecording, SecondSurfaceRestoresInsteadOfRelaunching) {
    struct Game : eng::App {
        int launches = 0;
        bool launch() override {
            ++launches;
            eng::engine().stage().setView(&eng::engine().sharedView());
            return true;
        }
        void enterBackground() override {}
        void enterForeground() override {}
    };
    Game game;
    eng::surfaceCreated(64, 32, [] { return nullptr; });
    EXPECT_EQ(game.launches, 1);
    eng::Texture* t = m_rig.texture(4, 4, 0xFF0000FF);
    m_rig.sprite(t, 10, 10);
    int posted = 0;
    eng::engine().notices().addObserver(this, eng::NOTICE_COME_TO_FOREGROUND, [&](eng::Object*) { ++posted; });

    auto fresh = std::make_unique<eng::RecordingGl>(64, 32);
    eng::RecordingGl* gl2 = fresh.get();
    m_rig.renderer().replaceGl(std::move(fresh));
    eng::surfaceCreated(64, 32, [] { return nullptr; });
    EXPECT_EQ(game.launches, 1);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(gl2->textureWidth(t->name()), 4);
    EXPECT_TRUE(gl2->isEnabled(GL_BLEND));  // GL defaults set again
    m_rig.frame();
    ASSERT_EQ(gl2->draws().size(), 1u);
    EXPECT_EQ(gl2->draws()[0].texture0, t->name());
    eng::engine().notices().removeAllObservers(this);
    eng::engine().stage().setView(nullptr);
}

// A sprite whose node says it may not draw this frame draws nothing.
TEST_F(SpriteRecording, CanDrawGatesTheDraw) {
    struct Hidden : Sprite {
        bool canDraw() const override { return false; }
    };
    eng::Texture* t = m_rig.texture(2, 2, 0xFF0000FF);
    auto* s = new Hidden();
    ASSERT_TRUE(s->initWithTexture(t, eng::Rect(0, 0, 2, 2)));
    m_rig.scene()->addChild(s);
    s->release();
    m_gl->clearCalls();
    m_rig.frame();
    EXPECT_TRUE(m_gl->draws().empty());
}

// A custom program replaces the default one for that sprite only.
TEST_F(SpriteRecording, ShaderProgramIsPerSprite) {
    eng::Texture* t = m_rig.texture(2, 2, 0xFF0000FF);
    Sprite* plain = m_rig.sprite(t, 5, 5);
    Sprite* custom = m_rig.sprite(t, 9, 9);
    eng::GlProgram* alpha =
        m_rig.renderer().programs().programForKey(eng::ProgramStore::POSITION_TEXTURE_COLOR_ALPHA_TEST);
    custom->setShaderProgram(alpha);
    m_gl->clearCalls();
    m_rig.frame();
    ASSERT_EQ(m_gl->draws().size(), 2u);
    EXPECT_EQ(m_gl->draws()[1].program, alpha->programId());
    EXPECT_NE(m_gl->draws()[0].program, alpha->programId());
    custom->setShaderProgram(nullptr);
    (void)plain;
}

// Atlas bookkeeping: inserts shift, removals close the gap, bad indices
// and counts above the capacity raise the assertion box and change nothing;
// a draw of many quads is one call over the used range.
TEST_F(SpriteRecording, QuadAtlasKeepsQuadsInOrder) {
    eng::Texture* t = m_rig.texture(2, 2, 0xFF0000FF);
    QuadAtlas* atlas = QuadAtlas::create(t, 2);
    auto quadX = [](float x) {
        Quad q;
        q.tl.x = x;
        return q;
    };
    atlas->updateQuad(quadX(1), 0);
    atlas->insertQuad(quadX(0), 0);
    atlas->insertQuad(quadX(2), 2);  // grows past the capacity
    ASSERT_EQ(atlas->totalQuads(), 3);
    EXPECT_GE(atlas->capacity(), 3);
    EXPECT_FLOAT_EQ(atlas->quads()[0].tl.x, 0);
    EXPECT_FLOAT_EQ(atlas->quads()[2].tl.x, 2);
    atlas->removeQuadAtIndex(0);
    EXPECT_FLOAT_EQ(atlas->quads()[0].tl.x, 1);
    EXPECT_EQ(atlas->totalQuads(), 2);

    eng::testing::BoxCapture boxes;
    atlas->removeQuadsAtIndex(1, 5);
    atlas->removeQuadsAtIndex(1, INT_MAX);  // index + amount would overflow
    atlas->updateQuad(quadX(9), 7);
    atlas->setTotalQuads(atlas->capacity() + 1);
    EXPECT_EQ(boxes.count(), 4u);
    EXPECT_EQ(atlas->totalQuads(), 2);
    atlas->setTotalQuads(1);
    EXPECT_EQ(atlas->totalQuads(), 1);
    EXPECT_FLOAT_EQ(atlas->quads()[1].tl.x, 2);  // memory kept

    atlas->setTotalQuads(2);
    m_gl->clearCalls();
    atlas->drawNumberOfQuads(10, 1);
    ASSERT_EQ(m_gl->draws().size(), 1u);
    EXPECT_EQ(m_gl->draws()[0].count, 6);
    EXPECT_EQ(m_gl->draws()[0].texture0, t->name());
    atlas->drawNumberOfQuads(1, 5);
    EXPECT_EQ(m_gl->draws().size(), 1u);
}

// The renderer draws in the stage's window space: the frame over the
// content scale, picked up at the head of each frame.
TEST_F(SpriteRecording, RendererFollowsTheStageWindow) {
    eng::View view;
    view.setFrameSize(64, 32);
    eng::engine().stage().setView(&view);
    eng::engine().stage().setContentScale(2);
    m_rig.frame();
    EXPECT_FLOAT_EQ(m_rig.renderer().designWidth(), 32);
    EXPECT_FLOAT_EQ(m_rig.renderer().designHeight(), 16);
    EXPECT_FLOAT_EQ(m_rig.renderer().contentScaleFactor(), 2);
    float x = 0, y = 0;
    m_rig.renderer().projection().apply(32, 16, &x, &y);
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FLOAT_EQ(y, 1);
    eng::engine().stage().setView(nullptr);
}

}  // namespace

namespace {

// A sprite made from a file goes through the installed look-up (the game's
// sprite sheets), so a frame inside a sheet is found by its file name; with
// the look-up removed, the file is a whole image again.
TEST_F(SpriteRecording, FileNamesGoThroughTheInstalledLookUp) {
    eng::Texture* t = m_rig.texture(8, 4, 0xFF0000FF);
    eng::Ref<eng::SpriteFrame> inSheet = eng::SpriteFrame::createWhole(t);
    std::vector<std::string> asked;
    eng::FrameStore::setFileLookup([&](eng::FrameStore&, eng::TextureStore&, const std::string& file) {
        asked.push_back(file);
        return file == "button.png" ? inSheet.get() : nullptr;
    });
    Sprite* s = Sprite::create("button.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->displayFrame(), inSheet.get());
    EXPECT_EQ(Sprite::create("other.png"), nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"button.png", "other.png"}));

    eng::FrameStore::setFileLookup(nullptr);
    EXPECT_EQ(Sprite::create("button.png"), nullptr) << "no such image file";
}

}  // namespace
