#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/testing/captures.h"
#include "render_fixture.h"

namespace {

using eng::GlProgram;
using eng::ProgramStore;
using eng::Ref;

const char* const kVsh =
    "attribute vec4 a_position;\nattribute vec2 a_texCoord;\nuniform mat4 u_mvp;\nvarying vec2 v_uv;\n"
    "void main() { gl_Position = u_mvp * a_position; v_uv = a_texCoord; }\n";
const char* const kFsh =
    "varying vec2 v_uv;\nuniform sampler2D u_texture;\nuniform float flow_percent;\nuniform vec2 uv_speed;\n"
    "void main() { gl_FragColor = texture2D(u_texture, v_uv) * flow_percent + vec4(uv_speed, 0.0, 0.0); }\n";

using ProgramRecording = rtest::RecordingTest;

// Attribute locations only take effect at link time: every default program
// must bind its attributes (0, 1, 2 by name) before it is linked.
TEST_F(ProgramRecording, DefaultProgramsBindAttributesBeforeLink) {
    const char* keys[] = {ProgramStore::POSITION_COLOR, ProgramStore::POSITION_TEXTURE,
                          ProgramStore::POSITION_TEXTURE_COLOR, ProgramStore::POSITION_TEXTURE_COLOR_ALPHA_TEST};
    for (const char* key : keys) {
        GlProgram* p = m_renderer->programs().programForKey(key);
        ASSERT_NE(p, nullptr) << key;
        EXPECT_TRUE(p->isLinked()) << key;
        const eng::RecordingGl::Program* rec = m_gl->program(p->programId());
        ASSERT_NE(rec, nullptr);
        EXPECT_TRUE(rec->linked);
        EXPECT_EQ(rec->attributes.at("a_position"), 0u) << key;
        if (rec->attributes.count("a_color")) {
            EXPECT_EQ(rec->attributes.at("a_color"), 1u);
        }
        if (rec->attributes.count("a_texCoord")) {
            EXPECT_EQ(rec->attributes.at("a_texCoord"), 2u);
        }
        EXPECT_NE(p->mvpLocation(), -1) << key;
    }
    // In the call log, each bindAttribLocation of a program precedes its link.
    const auto& calls = m_gl->calls();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].name != "bindAttribLocation") continue;
        std::string program = calls[i].args.substr(0, calls[i].args.find(','));
        bool linkedBefore = false;
        for (size_t j = 0; j < i; ++j) linkedBefore |= calls[j].name == "linkProgram" && calls[j].args == program;
        EXPECT_FALSE(linkedBefore) << "attribute bound after link of program " << program;
    }
}

// Sources without a precision statement must compile on GLES; the
// statement goes after "#version" (which must stay first) and is never
// doubled.
TEST(ProgramSource, PrecisionStatementAddedWhenMissing) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"void main(){}", "precision mediump float;\nvoid main(){}"},
        {"#version 100\nvoid main(){}", "#version 100\nprecision mediump float;\nvoid main(){}"},
        {"precision highp float;\nvoid main(){}", "precision highp float;\nvoid main(){}"},
        {"#version 100", "#version 100\nprecision mediump float;\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(GlProgram::withPrecision(c.in), c.out) << c.in;
}

// Uniform writes: an absent name is -1 and writing it makes no GL call; a
// present one is written once per distinct value, into this program even
// when another program is in use.
TEST_F(ProgramRecording, UniformLocationsAndValues) {
    Ref<GlProgram> p = Ref<GlProgram>::adopt(new GlProgram());
    ASSERT_TRUE(p->initWithSources(kVsh, kFsh));
    p->bindAttribute(GlProgram::ATTRIB_NAME_POSITION, GlProgram::ATTRIB_POSITION);
    p->bindAttribute(GlProgram::ATTRIB_NAME_TEXCOORD, GlProgram::ATTRIB_TEXCOORD);
    ASSERT_TRUE(p->link());
    p->updateUniforms();

    EXPECT_EQ(p->uniformLocation("u_texture_firth"), -1);
    m_gl->clearCalls();
    p->setUniformLocationWith1f(-1, 3.0f);
    p->setUniformLocationWith2i(-1, 1, 2);
    EXPECT_EQ(m_gl->countCalls("uniform1f") + m_gl->countCalls("uniform2i"), 0);

    GLint flow = p->uniformLocation("flow_percent");
    GLint speed = p->uniformLocation("uv_speed");
    ASSERT_NE(flow, -1);
    ASSERT_NE(speed, -1);
    m_renderer->programs().programForKey(ProgramStore::POSITION_COLOR)->use();
    p->setUniformLocationWith1f(flow, 0.25f);
    p->setUniformLocationWith1f(flow, 0.25f);
    p->setUniformLocationWith2f(speed, 1.0f, 0.5f);
    EXPECT_EQ(m_gl->countCalls("uniform1f"), 1);
    EXPECT_EQ(m_gl->uniformValue(p->programId(), "flow_percent"), std::vector<float>{0.25f});
    EXPECT_EQ(m_gl->uniformValue(p->programId(), "uv_speed"), (std::vector<float>{1.0f, 0.5f}));
    p->setUniformLocationWith1f(flow, 0.5f);
    EXPECT_EQ(m_gl->uniformValue(p->programId(), "flow_percent"), std::vector<float>{0.5f});

    // The built-in matrix is the renderer's projection x model-view.
    p->use();
    m_renderer->pushMatrix();
    m_renderer->multMatrix(eng::Mat4::translation(10, 0, 0));
    p->setUniformsForBuiltins();
    m_renderer->popMatrix();
    std::vector<float> mvp = m_gl->uniformValue(p->programId(), "u_mvp");
    ASSERT_EQ(mvp.size(), 16u);
    eng::Mat4 expect = m_renderer->projection() * eng::Mat4::translation(10, 0, 0);
    EXPECT_FLOAT_EQ(mvp[12], expect.m[12]);
}

// A shader that fails to compile or link, or a source file that cannot be
// read, gives false with a log line; nothing is left half-built.
TEST_F(ProgramRecording, FailuresAreReported) {
    eng::testing::LogCapture log;
    m_gl->setFailCompile(true);
    Ref<GlProgram> a = Ref<GlProgram>::adopt(new GlProgram());
    EXPECT_FALSE(a->initWithSources(kVsh, kFsh));
    EXPECT_TRUE(log.contains("Failed to compile"));
    EXPECT_EQ(a->programId(), 0u);
    m_gl->setFailCompile(false);

    m_gl->setFailLink(true);
    Ref<GlProgram> b = Ref<GlProgram>::adopt(new GlProgram());
    ASSERT_TRUE(b->initWithSources(kVsh, kFsh));
    EXPECT_FALSE(b->link());
    EXPECT_TRUE(log.contains("Failed to link"));
    EXPECT_EQ(b->uniformLocation("flow_percent"), -1);
    m_gl->setFailLink(false);

    Ref<GlProgram> c = Ref<GlProgram>::adopt(new GlProgram());
    EXPECT_FALSE(c->initWithFiles("missing.vsh", "missing.psh"));
    EXPECT_TRUE(log.contains("missing.vsh"));
}

// Shader sources are read through the file utilities by resource name.
TEST_F(ProgramRecording, SourcesLoadThroughFileAccess) {
    ASSERT_TRUE(eng::FileAccess::writeFile(m_dir + "Ball.vsh", kVsh, strlen(kVsh)));
    ASSERT_TRUE(eng::FileAccess::writeFile(m_dir + "Ball.psh", kFsh, strlen(kFsh)));
    Ref<GlProgram> p = Ref<GlProgram>::adopt(new GlProgram());
    ASSERT_TRUE(p->initWithFiles("Ball.vsh", "Ball.psh"));
    ASSERT_TRUE(p->link());
    EXPECT_NE(p->uniformLocation("flow_percent"), -1);
}

// The store keeps programs by key and, once the maker drops its own
// reference, is their only holder; they live as long as the store.
TEST_F(ProgramRecording, StoreHoldsProgramsByKey) {
    auto* p = new GlProgram();
    ASSERT_TRUE(p->initWithSources(kVsh, kFsh));
    m_renderer->programs().add(p, "vs:Ball.vsh;ps:Ball.psh");
    p->release();
    EXPECT_EQ(p->refCount(), 1);
    EXPECT_EQ(m_renderer->programs().programForKey("vs:Ball.vsh;ps:Ball.psh"), p);
    EXPECT_EQ(m_renderer->programs().programForKey("vs:other"), nullptr);
    m_renderer->programs().add(nullptr, "null");
    EXPECT_EQ(m_renderer->programs().programForKey("null"), nullptr);
}

}  // namespace
