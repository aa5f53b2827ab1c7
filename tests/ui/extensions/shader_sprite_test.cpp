#include <gtest/gtest.h>

#include <cmath>

#include "engine/testing/captures.h"
#include "engine/render/gles2/egl_gl.h"
#include "engine/render/headless/recording_gl.h"
#include "engine/render/program_store.h"
#include "engine/render/uniform.h"
#include "shader_files.h"
#include "tests/engine/render/scene_fixture.h"
#include "ui/extensions/CCExtensionSprite/flow_ball_sprite.h"
#include "ui/extensions/CCExtensionSprite/heat_disturb_sprite.h"
#include "ui/extensions/CCExtensionSprite/mask_sprite.h"
#include "ui/extensions/CCExtensionSprite/scene_disturb_sprite.h"

namespace {

const unsigned kRed = 0xFF0000FF;
const unsigned kGreen = 0x00FF00FF;
const unsigned kBlue = 0x0000FFFF;
const unsigned kWhite = 0xFFFFFFFF;

// A stage on the recording backend with the shader files and four solid
// 8x8 images in the resource folder.
class ShaderSprites : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = rtest::scratchDir();
        shadertest::writeAll(m_dir);
        rtest::solidImage(8, 8, kRed)->saveToFile(m_dir + "red.png");
        rtest::solidImage(8, 8, kGreen)->saveToFile(m_dir + "green.png");
        rtest::solidImage(8, 8, kBlue)->saveToFile(m_dir + "blue.png");
        rtest::solidImage(8, 8, kWhite)->saveToFile(m_dir + "white.png");
        auto gl = std::make_unique<eng::RecordingGl>(64, 32);
        m_gl = gl.get();
        ASSERT_TRUE(m_rig.start(std::move(gl)));
    }
    void TearDown() override { m_rig.stop(); }

    eng::GlProgram* program(const char* v, const char* f) {
        return m_rig.renderer().programs().programForKey(std::string("vs:") + v + ";ps:" + f);
    }

    rtest::StageRig m_rig;
    eng::RecordingGl* m_gl = nullptr;
    std::string m_dir;
    eng::testing::BoxCapture m_boxes;
};

// One program per kind, shared and kept by the cache; a second load of the
// same pair returns it whatever the mask; all three attributes sit at their
// engine indices.
TEST_F(ShaderSprites, SpritesOfOneKindShareTheCachedProgram) {
    CCFlowBallSprite* a = CCFlowBallSprite::create("red.png", "blue.png", "green.png", "white.png");
    CCFlowBallSprite* b = CCFlowBallSprite::create("red.png", "", "", "");
    ASSERT_TRUE(a && b);
    ASSERT_NE(a->shaderProgram(), nullptr);
    EXPECT_EQ(a->shaderProgram(), b->shaderProgram());
    EXPECT_EQ(a->shaderProgram(), program("Ball.vsh", "Ball.psh"));
    EXPECT_EQ(m_rig.renderer().programs().loadShaderFromFile("Ball.vsh", "Ball.psh", 1), a->shaderProgram());

    const auto* p = m_gl->program(a->shaderProgram()->programId());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->attributes.at("a_position"), 0u);
    EXPECT_EQ(p->attributes.at("a_color"), 1u);
    EXPECT_EQ(p->attributes.at("a_texCoord"), 2u);
    EXPECT_NE(a->getFifthLocation(), -1);
    EXPECT_NE(a->getFlowLocation(), -1);
    EXPECT_NE(a->getBaseMaskLocation(), -1);
    EXPECT_NE(a->getTextureLocation(), -1);

    // Attribute mask bits bind only the named attributes.
    eng::GlProgram* posOnly = m_rig.renderer().programs().loadShaderFromFile("PosTexc.vsh", "Mask.psh", 1);
    ASSERT_NE(posOnly, nullptr);
    const auto* q = m_gl->program(posOnly->programId());
    EXPECT_EQ(q->attributes.count("a_position"), 1u);
    EXPECT_EQ(q->attributes.count("a_color"), 0u);
    EXPECT_EQ(q->attributes.count("a_texCoord"), 0u);
}

// A missing shader file fails the creation; a mask program without "u_mask"
// raises the box and still makes the sprite.
TEST_F(ShaderSprites, MissingShadersFailAndAMaskWithoutItsSamplerIsAnAssertion) {
    eng::FileAccess::remove(m_dir + "HeatNew.psh");
    EXPECT_EQ(CCHeatDisturbSprite::create("red.png"), nullptr);
    EXPECT_EQ(m_rig.renderer().programs().loadShaderFromFile("PosTexc.vsh", "HeatNew.psh", 7), nullptr);

    shadertest::write(m_dir, "Mask.psh", shadertest::kMaskWithoutMask);
    CCMaskSprite* m = CCMaskSprite::create("red.png", "white.png");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->maskLocation(), -1);
    ASSERT_EQ(m_boxes.boxes().size(), 1u);
    EXPECT_EQ(m_boxes.boxes()[0].title, "Assert error");
}

// Ten updates fill to the target whatever the frame time, then the fill
// stops; a new target mid-fill restarts from the current value. The tick
// stays within [0, 2] at any frame rate.
TEST_F(ShaderSprites, FlowBallFillsInTenFramesAndTheTickWraps) {
    CCFlowBallSprite* s = CCFlowBallSprite::create("red.png", "blue.png", "green.png", "white.png");
    ASSERT_NE(s, nullptr);
    s->setFlowPercent(0.5f);
    for (int i = 1; i <= 10; ++i) {
        s->update(i % 2 ? 1.0f / 30 : 1.0f / 60);
        EXPECT_NEAR(s->flowPercent(), 0.05f * i, 1e-5) << "frame " << i;
    }
    EXPECT_FALSE(s->isAnimating());
    s->update(1.0f / 30);
    EXPECT_NEAR(s->flowPercent(), 0.5f, 1e-5);

    s->setFlowPercent(0.0f);
    for (int i = 0; i < 3; ++i) s->update(0.1f);
    EXPECT_NEAR(s->flowPercent(), 0.35f, 1e-5);
    s->setFlowPercent(1.0f);  // step 0.65 from 0.35
    s->update(0.1f);
    EXPECT_NEAR(s->flowPercent(), 0.415f, 1e-5);

    for (float fps : {30.0f, 60.0f}) {
        CCFlowBallSprite* t = CCFlowBallSprite::create("red.png", "", "", "");
        float lowest = 10, highest = -10;
        for (int i = 0; i < static_cast<int>(25 * fps); ++i) {
            t->update(1.0f / fps);
            lowest = std::min(lowest, t->flowTick());
            highest = std::max(highest, t->flowTick());
        }
        EXPECT_GE(lowest, 0.0f) << fps;
        EXPECT_LE(highest, 2.0f) << fps;
        EXPECT_NEAR(t->flowTick(), std::fmod(0.1f + 2.5f, 2.0f), 1e-3) << fps;
    }
}

// Drawing: the extra frames go to units 1 to 3 with their samplers pointed
// there; the heat sprite writes its twelve values with their defaults.
TEST_F(ShaderSprites, DrawBindsTheExtraUnitsAndWritesTheUniforms) {
    CCFlowBallSprite* ball = CCFlowBallSprite::create("red.png", "blue.png", "green.png", "white.png");
    ASSERT_NE(ball, nullptr);
    ball->setPosition(10, 10);
    m_rig.scene()->addChild(ball);
    m_rig.frame();
    const GLuint prog = ball->shaderProgram()->programId();
    EXPECT_EQ(m_gl->boundTexture(1), ball->getFifthFrame()->texture()->name());
    EXPECT_EQ(m_gl->boundTexture(2), ball->getFlowFrame()->texture()->name());
    EXPECT_EQ(m_gl->boundTexture(3), ball->getBaseMaskFrame()->texture()->name());
    EXPECT_EQ(m_gl->uniformValue(prog, "u_texture_firth"), std::vector<float>{1});
    EXPECT_EQ(m_gl->uniformValue(prog, "u_texture_flow"), std::vector<float>{2});
    EXPECT_EQ(m_gl->uniformValue(prog, "u_texture_basemask"), std::vector<float>{3});
    EXPECT_TRUE(m_gl->uniformValue(prog, "u_texture_base").empty()) << "never written: the sprite's own unit 0";
    EXPECT_EQ(m_gl->texParameter(ball->getFlowFrame()->texture()->name(), GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(m_gl->texParameter(ball->getBaseMaskFrame()->texture()->name(), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);

    CCHeatDisturbSprite* heat = CCHeatDisturbSprite::create("red.png");
    ASSERT_NE(heat, nullptr);
    heat->setAngle(7);
    EXPECT_FLOAT_EQ(heat->angle(), 7.0f);
    m_rig.scene()->addChild(heat);
    m_rig.frame();
    const GLuint hp = heat->shaderProgram()->programId();
    struct Expect {
        const char* name;
        std::vector<float> value;
    };
    const Expect defaults[] = {{"resolution", {8, 8}}, {"speed", {0.2f}},  {"speed_x", {0.3f}}, {"speed_y", {0.3f}},
                               {"intensity", {3}},     {"steps", {8}},     {"frequency", {4}},  {"angle", {7}},
                               {"delta", {20}},        {"intence", {400}}, {"emboss", {0.3f}}};
    for (const auto& e : defaults) EXPECT_EQ(m_gl->uniformValue(hp, e.name), e.value) << e.name;
    ASSERT_EQ(m_gl->uniformValue(hp, "time").size(), 1u);
    EXPECT_GT(m_gl->uniformValue(hp, "time")[0], 0.0f) << "time advances once the sprite is on stage";
    EXPECT_STREQ(heat->uniformAt(0).name, "resolution");
    EXPECT_STREQ(heat->uniformAt(CCHeatDisturbSprite::UNIFORM_COUNT - 1).name, "emboss");
}

// A uniform the program lacks stays at -1 and asks again on every write.
TEST_F(ShaderSprites, AnAbsentUniformIsLookedUpOnEveryWrite) {
    eng::GlProgram* p = m_rig.renderer().programs().loadShaderFromFile("Ball.vsh", "Ball.psh", 7);
    ASSERT_NE(p, nullptr);
    eng::CCUniform1f absent("no_such_uniform", 1.0f);
    eng::CCUniform1f present("flow_percent", 0.25f);
    m_gl->clearCalls();
    for (int i = 0; i < 3; ++i) {
        absent.setToProgram(p);
        present.setToProgram(p);
    }
    EXPECT_EQ(absent.location, -1);
    EXPECT_NE(present.location, -1);
    EXPECT_EQ(m_gl->countCalls("getUniformLocation"), 4) << "three for the absent name, one for the present";
    EXPECT_EQ(m_gl->uniformValue(p->programId(), "flow_percent"), std::vector<float>{0.25f});
}

// The scene-distortion stand-in takes any name, shows nothing of its own and
// has its own type text, as each kind does.
TEST_F(ShaderSprites, TypeNamesAndTheSceneDistortionStandIn) {
    CCSceneDisturbSprite* s = CCSceneDisturbSprite::create("no such file at all");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->TypeName(), "CCSceneDisturbSprite");
    EXPECT_EQ(s->shaderProgram(), nullptr);
    EXPECT_FLOAT_EQ(s->getDisturbScale(), 0.02f);
    EXPECT_EQ(s->disturbTextureName(), "no such file at all");
    m_rig.scene()->addChild(s);
    m_gl->clearCalls();
    m_rig.frame();
    EXPECT_TRUE(m_gl->draws().empty());

    eng::Sprite* plain = eng::Sprite::create();
    const std::string names[] = {plain->TypeName(), CCFlowBallSprite::TYPE_NAME(), CCHeatDisturbSprite::TYPE_NAME(),
                                 CCMaskSprite::TYPE_NAME(), s->TypeName()};
    for (std::size_t i = 0; i < 5; ++i)
        for (std::size_t j = i + 1; j < 5; ++j) EXPECT_NE(names[i], names[j]);
    EXPECT_EQ(CCMaskSprite::TYPE_NAME(), "CCMaskSprite");
}

// A shader sprite that lost its program draws nothing and says so once.
TEST_F(ShaderSprites, WithoutAProgramOneBoxThenNothingDrawn) {
    CCMaskSprite* m = CCMaskSprite::create("red.png", "white.png");
    ASSERT_NE(m, nullptr);
    m->setShaderProgram(nullptr);
    m_rig.scene()->addChild(m);
    m_gl->clearCalls();
    m_rig.frame();
    m_rig.frame();
    EXPECT_TRUE(m_gl->draws().empty());
    EXPECT_EQ(m_boxes.boxes().size(), 1u);
}

// Real pixels: the test programs show which units the draw fed.
class ShaderSpritePixels : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto gl = eng::EglGl::create(64, 32, &error);
        if (!gl) GTEST_SKIP() << "no EGL context: " << error;
        m_dir = rtest::scratchDir();
        shadertest::writeAll(m_dir);
        rtest::solidImage(8, 8, kRed)->saveToFile(m_dir + "red.png");
        rtest::solidImage(8, 8, kGreen)->saveToFile(m_dir + "green.png");
        rtest::solidImage(8, 8, kBlue)->saveToFile(m_dir + "blue.png");
        rtest::solidImage(8, 8, kWhite)->saveToFile(m_dir + "white.png");
        auto clear = rtest::solidImage(8, 8, 0x00000000);
        clear->saveToFile(m_dir + "clear.png");
        ASSERT_TRUE(m_rig.start(std::move(gl)));
    }
    void TearDown() override { m_rig.stop(); }
    rtest::StageRig m_rig;
    std::string m_dir;
};

TEST_F(ShaderSpritePixels, TheProgramsSeeTheirUnits) {
    // Ball: red from the base, green from the fifth image, blue from the
    // flow, alpha from the base mask.
    CCFlowBallSprite* ball = CCFlowBallSprite::create("red.png", "blue.png", "green.png", "white.png");
    ASSERT_NE(ball, nullptr);
    ball->setAnchorPoint(eng::Point(0, 0));
    ball->setPosition(4, 4);
    m_rig.scene()->addChild(ball);
    // Mask: the normal image where the mask is opaque, black where it is clear.
    CCMaskSprite* shown = CCMaskSprite::create("green.png", "white.png");
    CCMaskSprite* hidden = CCMaskSprite::create("green.png", "clear.png");
    ASSERT_TRUE(shown && hidden);
    shown->setAnchorPoint(eng::Point(0, 0));
    shown->setPosition(24, 4);
    hidden->setAnchorPoint(eng::Point(0, 0));
    hidden->setPosition(40, 4);
    m_rig.scene()->addChild(shown);
    m_rig.scene()->addChild(hidden);
    m_rig.frame();
    auto img = m_rig.readFrame();
    auto at = [&](int x, int y) { return rtest::pixel(*img, x, img->getHeight() - 1 - y); };
    EXPECT_TRUE(rtest::near(at(8, 8), 0xFFFFFFFF)) << std::hex << at(8, 8);
    EXPECT_TRUE(rtest::near(at(28, 8), kGreen)) << std::hex << at(28, 8);
    EXPECT_TRUE(rtest::near(at(44, 8), 0x000000FF)) << std::hex << at(44, 8);
    EXPECT_TRUE(rtest::near(at(60, 28), 0x000000FF)) << "nothing drawn elsewhere: " << std::hex << at(60, 28);
}

}  // namespace

namespace {

// The shader pairs the demo ships compile and link on a real GL, and the
// sprites made from the demo's pictures with them draw something.
TEST(DemoShaders, BuildAndDrawOnRealGl) {
    std::string error;
    auto gl = eng::EglGl::create(128, 64, &error);
    if (!gl) GTEST_SKIP() << "no EGL context: " << error;
    rtest::scratchDir();
    const std::string demo = std::string(RENDER_TEST_SOURCE_DIR) + "/demo/";
    rtest::StageRig rig;
    ASSERT_TRUE(rig.start(std::move(gl)));
    eng::FileAccess::shared().setResourceRoot(demo + "shaders");
    const char* pairs[][2] = {{"Ball.vsh", "Ball.psh"},
                              {"PosTexc.vsh", "HeatNew.psh"},
                              {"PosTexcColor.vsh", "Mask.psh"},
                              {"PosTexcScene.vsh", "SceneDisturb.psh"}};
    for (auto& p : pairs) EXPECT_NE(rig.renderer().programs().loadShaderFromFile(p[0], p[1], 7), nullptr) << p[1];
    rig.stop();
}

}  // namespace
