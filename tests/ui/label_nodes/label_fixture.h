// Glyph-page fonts and labels on a stage: the recording backend (or a real
// EGL one) with the fixed-metric glyphs unless a test picks FreeType. After
// each test every label is gone, so no cell may still be referenced.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/diagnostics.h"
#include "engine/render/headless/recording_gl.h"
#include "engine/stage/engine.h"
#include "engine/testing/captures.h"
#include "engine/text/headless/fake_glyphs.h"
#include "tests/engine/render/scene_fixture.h"
#include "ui/label_nodes/dyn_bm_font_conf.h"
#include "ui/label_nodes/label_dyn_bm_font.h"
#include "ui/sprite_nodes/font_batch_node.h"

namespace ltest {

class LabelRig : public ::testing::Test {
protected:
    void SetUp() override {
        rtest::scratchDir();
        ASSERT_TRUE(m_rig.start(makeGl()));
        ASSERT_TRUE(eng::engine().setGlyphs(glyphs()));
        m_fake = dynamic_cast<eng::FakeGlyphs*>(&eng::engine().glyphs());
    }
    void TearDown() override {
        m_rig.scene()->removeAllChildren(true);
        eng::ReleasePool::drainCurrent();
        std::vector<std::string> lines;
        auto old = eng::setLogSink([&lines](const std::string& l) { lines.push_back(l); });
        const bool leaked = dumpFontRectRefCounts(true);
        eng::setLogSink(old);
        EXPECT_FALSE(leaked) << "a cell is still referenced after every label went";
        EXPECT_GE(lines.size(), 2u);
        if (lines.size() >= 2) {
            EXPECT_EQ(lines[lines.size() - 2], "Congratulations!! NO non-zero ref count found.");
        }
        removeDynBMFontConfCache();
        m_rig.stop();
    }
    virtual std::unique_ptr<eng::GlApi> makeGl() { return std::make_unique<eng::RecordingGl>(128, 64); }
    virtual const char* glyphs() const { return "fake"; }

    // A label added to the scene (so it is visited each frame).
    CCLabelDynBMFont* label(const char* text, int size = 20, bool multiLine = false, float width = -1) {
        CCLabelDynBMFont* l = CCLabelDynBMFont::create(text, "Arial", size, width, -1);
        l->setMultiLineEnabled(multiLine);
        m_rig.scene()->addChild(l);
        return l;
    }
    // The glyph quad of glyph `g` of a label: its batch and index.
    static eng::Quad glyphQuad(CCLabelDynBMFont* l, int g) {
        for (const auto& child : l->children())
            if (auto* b = dynamic_cast<CCFontBatchNode*>(child.get()))
                if (b->tags().count(g)) return *b->getQuad(b->tags().at(g));
        ADD_FAILURE() << "no quad for glyph " << g;
        return {};
    }
    static eng::Point centre(const eng::Quad& q) { return eng::Point((q.bl.x + q.br.x) / 2, (q.tl.y + q.bl.y) / 2); }
    static CCFontBatchNode* batch(CCLabelDynBMFont* l, int page = 0) { return l->getFontBatchNode(page); }

    rtest::StageRig m_rig;
    eng::FakeGlyphs* m_fake = nullptr;
    eng::testing::BoxCapture m_boxes;
};

}  // namespace ltest
