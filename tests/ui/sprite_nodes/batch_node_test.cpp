#include <gtest/gtest.h>

#include "engine/testing/captures.h"
#include "engine/render/gles2/egl_gl.h"
#include "engine/render/headless/recording_gl.h"
#include "tests/engine/render/scene_fixture.h"
#include "ui/sprite_nodes/font_batch_node.h"
#include "ui/sprite_nodes/light_weight_batch_node.h"

namespace {

// Quads marked by their left edge, so a quad can be followed through moves.
eng::Quad quadAt(float left, float width = 4, float height = 4) {
    eng::Quad q;
    q.tl = {left, height, 0, {}, 0, 0};
    q.bl = {left, 0, 0, {}, 0, 1};
    q.tr = {left + width, height, 0, {}, 1, 0};
    q.br = {left + width, 0, 0, {}, 1, 1};
    return q;
}

class BatchNodes : public ::testing::Test {
protected:
    void SetUp() override {
        rtest::scratchDir();
        auto gl = std::make_unique<eng::RecordingGl>(64, 32);
        m_gl = gl.get();
        ASSERT_TRUE(m_rig.start(std::move(gl)));
        m_page = m_rig.texture(64, 32, 0xFFFFFFFF);
    }
    void TearDown() override { m_rig.stop(); }

    // The left edges of the quads drawn by the last frame, in drawing order.
    std::vector<float> drawnLefts() const {
        std::vector<float> out;
        for (const auto& d : m_gl->draws())
            // Six vertices (two triangles) of two floats per quad, the first its top left.
            for (std::size_t i = 0; i + 1 < d.positions.size(); i += 12) out.push_back(d.positions[i]);
        return out;
    }
    // Quad index -> left edge in the atlas as it stands.
    static std::vector<float> atlasLefts(CCLightWeightBatchNode* n) {
        std::vector<float> out;
        for (int i = 0; i < n->quadCount(); ++i) out.push_back(n->getQuad(i)->bl.x);
        return out;
    }

    rtest::StageRig m_rig;
    eng::RecordingGl* m_gl = nullptr;
    eng::Texture* m_page = nullptr;
    eng::testing::BoxCapture m_boxes;
};

// Shadows always end up in front of the glyphs in the atlas, so the one
// draw puts glyphs on top: added after the glyphs, removed, replaced in the
// same frame, or added after an earlier move.
TEST_F(BatchNodes, ShadowQuadsMoveInFrontOfTheGlyphs) {
    CCFontBatchNode* n = CCFontBatchNode::create(m_page, 30);
    ASSERT_NE(n, nullptr);
    m_rig.scene()->addChild(n);
    for (int tag = 0; tag < 3; ++tag) n->addFontQuad(tag, eng::Rect(0, 0, 4, 4));
    for (int tag = 0; tag < 3; ++tag) n->setQuadPosition(tag, eng::Point(10.0f * tag + 2, 2));  // lefts 0, 10, 20
    n->addShadowQuad(quadAt(100));
    n->addShadowQuad(quadAt(110));
    EXPECT_EQ(n->getQuadIndexByTag(-1), 3);
    EXPECT_EQ(n->getQuadIndexByTag(-2), 4);
    m_rig.frame();
    EXPECT_EQ(atlasLefts(n), (std::vector<float>{100, 110, 0, 10, 20}));
    EXPECT_EQ(n->getQuadIndexByTag(-1), 0);
    EXPECT_EQ(n->getQuadIndexByTag(-2), 1);
    for (int tag = 0; tag < 3; ++tag) EXPECT_EQ(n->getQuadIndexByTag(tag), tag + 2);
    EXPECT_EQ(drawnLefts(), (std::vector<float>{100, 110, 0, 10, 20}));

    // A shadow added after that move still goes underneath.
    n->addShadowQuad(quadAt(120));
    m_rig.frame();
    EXPECT_EQ(atlasLefts(n), (std::vector<float>{100, 110, 120, 0, 10, 20}));

    // Removed and replaced in one frame: one move, the stale ones gone.
    n->removeAllShadowQuads();
    n->addShadowQuad(quadAt(200));
    m_rig.frame();
    EXPECT_EQ(atlasLefts(n), (std::vector<float>{200, 0, 10, 20}));
    EXPECT_EQ(n->getQuadIndexByTag(-1), 0);

    // Removed alone: the glyphs close up from index 0.
    n->removeAllShadowQuads();
    m_rig.frame();
    EXPECT_EQ(atlasLefts(n), (std::vector<float>{0, 10, 20}));
    EXPECT_EQ(n->quadCount(), 3);
    EXPECT_FALSE(n->needsMove());
    EXPECT_EQ(m_boxes.count(), 0u);
}

// Draw ranges pick quads and their order; without ranges all are drawn in
// one call.
TEST_F(BatchNodes, DrawRangesChooseWhatIsDrawn) {
    CCLightWeightBatchNode* n = CCLightWeightBatchNode::create(m_page);
    ASSERT_NE(n, nullptr);
    m_rig.scene()->addChild(n);
    for (int i = 0; i < 5; ++i) n->addQuad(quadAt(10.0f * i));
    m_rig.frame();
    EXPECT_EQ(m_gl->draws().size(), 1u);
    EXPECT_EQ(drawnLefts(), (std::vector<float>{0, 10, 20, 30, 40}));
    n->setDrawRanges({{3, 2}, {0, 1}, {4, 9}});
    m_gl->clearCalls();
    m_rig.frame();
    EXPECT_EQ(drawnLefts(), (std::vector<float>{30, 40, 0, 40}));
    // Nothing at all to draw: no call.
    CCLightWeightBatchNode* empty = CCLightWeightBatchNode::create(m_page);
    n->removeFromParent();
    m_rig.scene()->addChild(empty);
    m_gl->clearCalls();
    m_rig.frame();
    EXPECT_TRUE(m_gl->draws().empty());
}

// The atlas grows by a third when full (31st quad of 30: 41 slots) and says so.
TEST_F(BatchNodes, AppendingPastTheCapacityGrowsByAThird) {
    eng::testing::LogCapture log;
    CCLightWeightBatchNode* n = CCLightWeightBatchNode::create(m_page);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(n->addQuad(quadAt(float(i))), i);
    EXPECT_EQ(n->atlas()->capacity(), 30);
    EXPECT_EQ(n->addQuad(quadAt(30)), 30);
    EXPECT_EQ(n->atlas()->capacity(), 41);
    EXPECT_TRUE(log.contains("CCLightWeightBatchNode: resizing TextureAtlas capacity from [30] to [41]."));
    EXPECT_EQ(n->getQuad(30)->bl.x, 30);
    EXPECT_EQ(n->getQuad(0)->bl.x, 0);
}

// A quad from a page rectangle: centred, texture coordinates in pixels of
// the page; position and size read back; colours premultiplied only for
// premultiplied pages.
TEST_F(BatchNodes, QuadsFromRectanglesAndTheirGeometryAndColour) {
    CCLightWeightBatchNode* n = CCLightWeightBatchNode::create(m_page);  // 64 x 32 page
    const int i = n->addQuad(eng::Point(10, 20), eng::Rect(16, 8, 8, 4));
    const eng::Quad* q = n->getQuad(i);
    EXPECT_FLOAT_EQ(q->tl.x, 6);
    EXPECT_FLOAT_EQ(q->tl.y, 22);
    EXPECT_FLOAT_EQ(q->br.x, 14);
    EXPECT_FLOAT_EQ(q->br.y, 18);
    EXPECT_FLOAT_EQ(q->tl.u, 0.25f);
    EXPECT_FLOAT_EQ(q->tl.v, 0.25f);
    EXPECT_FLOAT_EQ(q->br.u, 0.375f);
    EXPECT_FLOAT_EQ(q->br.v, 0.375f);
    EXPECT_EQ(q->bl.color.a, 255);
    EXPECT_FLOAT_EQ(n->getQuadPosition(i).x, 10);
    EXPECT_FLOAT_EQ(n->getQuadPosition(i).y, 20);
    EXPECT_FLOAT_EQ(n->getQuadSize(i).width, 8);
    EXPECT_FLOAT_EQ(n->getQuadSize(i).height, 4);
    n->setQuadPosition(i, eng::Point(0, 0));
    EXPECT_FLOAT_EQ(n->getQuad(i)->bl.x, -4);
    EXPECT_FLOAT_EQ(n->getQuad(i)->tr.y, 2);

    n->setQuadColor(i, eng::Color3B{200, 100, 50}, 128);
    EXPECT_EQ(n->getQuad(i)->tr.color.r, 200) << "straight alpha page";
    EXPECT_EQ(n->getQuad(i)->tr.color.a, 128);
    EXPECT_EQ(n->blendSrc(), static_cast<GLenum>(GL_SRC_ALPHA));

    auto img = eng::Ref<eng::Image>::adopt(new eng::Image());
    std::vector<unsigned char> px(4 * 4 * 4, 255);
    img->initWithRawData(px.data(), 4, 4, true);
    auto pre = eng::Ref<eng::Texture>::adopt(new eng::Texture());
    ASSERT_TRUE(pre->initWithImage(img.get()));
    CCLightWeightBatchNode* p = CCLightWeightBatchNode::create(pre.get());
    EXPECT_EQ(p->blendSrc(), static_cast<GLenum>(GL_ONE));
    p->addQuad(quadAt(0));
    p->setQuadColor(0, eng::Color3B{200, 100, 50}, 128);
    EXPECT_EQ(p->getQuad(0)->bl.color.r, 100);  // 200 * 128 / 255 = 100.39
    EXPECT_EQ(p->getQuad(0)->bl.color.g, 50);
    EXPECT_EQ(p->getQuad(0)->bl.color.b, 25);
}

// The local bounds are the union of every quad with a size.
TEST_F(BatchNodes, BoundsAreTheUnionOfQuadsWithASize) {
    CCLightWeightBatchNode* n = CCLightWeightBatchNode::create(m_page);
    n->_updateBoundingBox();
    EXPECT_FLOAT_EQ(n->quadBounds().size.width, 0);
    n->addQuad(quadAt(10, 4, 4));
    n->addQuad(quadAt(-5, 0, 30));  // no width: skipped
    n->addQuad(quadAt(30, 2, 8));
    n->_updateBoundingBox();
    EXPECT_FLOAT_EQ(n->quadBounds().origin.x, 10);
    EXPECT_FLOAT_EQ(n->quadBounds().size.width, 22);
    EXPECT_FLOAT_EQ(n->quadBounds().size.height, 8);
}

// Misuse raises the assertion box and changes nothing.
TEST_F(BatchNodes, MisuseIsAnAssertionAndChangesNothing) {
    EXPECT_EQ(CCLightWeightBatchNode::create(nullptr), nullptr);
    EXPECT_EQ(m_boxes.count(), 1u);
    CCFontBatchNode* n = CCFontBatchNode::create(m_page, 4);
    EXPECT_FALSE(n->init(m_page, 4)) << "a second init";
    n->addQuad(quadAt(0));
    n->addQuad(quadAt(10));
    struct Op {
        const char* name;
        std::function<void()> run;
    };
    const Op ops[] = {
        {"getQuad past the end", [&] { EXPECT_EQ(n->getQuad(2), nullptr); }},
        {"removeQuad below 0", [&] { n->removeQuad(-1); }},
        {"removeQuad past the end", [&] { n->removeQuad(2); }},
        {"removeQuadsFrom past the end", [&] { n->removeQuadsFrom(3); }},
        {"setQuadColor past the end", [&] { n->setQuadColor(5, eng::Color3B{}, 0); }},
        {"negative glyph tag", [&] { EXPECT_EQ(n->addFontQuad(-3, eng::Rect(0, 0, 1, 1)), -1); }},
        {"unknown tag", [&] { EXPECT_EQ(n->getQuadIndexByTag(7), -1); }},
    };
    for (const Op& op : ops) {
        const std::size_t before = m_boxes.count();
        op.run();
        EXPECT_EQ(m_boxes.count(), before + 1) << op.name;
        EXPECT_EQ(n->quadCount(), 2) << op.name;
    }
    n->removeQuadsFrom(2);  // from the end: nothing to remove, no box
    n->removeQuadsFrom(1);
    EXPECT_EQ(n->quadCount(), 1);
    n->removeQuad(0);
    EXPECT_EQ(n->quadCount(), 0);
    n->addChild(eng::Node::create(), 0, 1);
    EXPECT_EQ(n->childCount(), 0u) << "the node takes no children";
}

}  // namespace

namespace {

// Real pixels: on a premultiplied glyph page a glyph draws over its shadow,
// even when the shadow was added after the glyph.
TEST(BatchNodePixels, AGlyphCoversItsShadow) {
    std::string error;
    auto gl = eng::EglGl::create(64, 32, &error);
    if (!gl) GTEST_SKIP() << "no EGL context: " << error;
    rtest::scratchDir();
    rtest::StageRig rig;
    ASSERT_TRUE(rig.start(std::move(gl)));
    {
        // A 16 x 16 page, opaque white, premultiplied like a glyph page.
        std::vector<unsigned char> px(16 * 16 * 4, 255);
        auto img = eng::Ref<eng::Image>::adopt(new eng::Image());
        ASSERT_TRUE(img->initWithRawData(px.data(), 16, 16, true));
        auto page = eng::Ref<eng::Texture>::adopt(new eng::Texture());
        ASSERT_TRUE(page->initWithImage(img.get()));
        CCFontBatchNode* n = CCFontBatchNode::create(page.get(), 4);
        n->addFontQuad(0, eng::Rect(0, 0, 16, 16));  // centred on the node: (12..28, 8..24) at (20, 16)
        n->setFontColor(eng::Color3B{255, 0, 0}, 255);
        eng::Quad shadow = *n->getQuad(0);
        for (eng::QuadVertex* v : {&shadow.tl, &shadow.bl, &shadow.tr, &shadow.br}) {
            v->x += 6;
            v->y -= 6;
        }
        n->addShadowQuad(shadow);
        n->setShadowColor(eng::Color3B{0, 0, 255}, 255);
        n->setPosition(20, 16);
        rig.scene()->addChild(n);
        rig.frame();
        auto frame = rig.readFrame();
        auto at = [&](int x, int y) { return rtest::pixel(*frame, x, frame->getHeight() - 1 - y); };
        EXPECT_TRUE(rtest::near(at(20, 16), 0xFF0000FF)) << "the glyph on top: " << std::hex << at(20, 16);
        EXPECT_TRUE(rtest::near(at(31, 6), 0x0000FFFF)) << "the shadow beside it: " << std::hex << at(31, 6);
        EXPECT_TRUE(rtest::near(at(2, 2), 0x000000FF)) << "nothing elsewhere";
    }
    rig.stop();
}

}  // namespace
