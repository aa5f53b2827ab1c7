/*
 * Tests the widgets that show pictures and effects: particle effects, spine skeletons, map layers
 * and the four shader widgets, plus the grey copy of a sprite. The first fixture builds each
 * widget from a property record on a recording stage and runs every test twice, with updates
 * applied directly or deferred, checking stored values, child nodes and log lines. The second
 * fixture draws on a real GL surface and compares pixels read back from the frame. Both write the
 * files they need into the stage's resource folder first, since the widgets load by bare file
 * name, and both empty the shared skeleton cache afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/render/gles2/egl_gl.h"
#include "engine/scene/gray_sprite.h"
#include "engine/scene/particle_emitter.h"
#include "engine/scene/spine/spine_node.h"
#include "engine/testing/captures.h"
#include "tests/ui/extensions/shader_files.h"
#include "tests/ui/windows/ui_fixture.h"
#include "ui/layout/ui_data_cache.h"
#include "ui/skeleton/skeleton_data_cache.h"
#include "ui/skeleton/skeleton_sprite.h"
#include "ui/widgets/ui_effect.h"
#include "ui/widgets/ui_shader_widgets.h"

namespace {

// Colours are packed as red, green, blue, alpha from the highest byte down, so 0x00FF00FF is
// opaque green. The pixel checks compare in this layout.
const unsigned kRed = 0xFF0000FF;
const unsigned kGreen = 0x00FF00FF;
const unsigned kBlue = 0x0000FFFF;
const unsigned kWhite = 0xFFFFFFFF;
const unsigned kBlack = 0x000000FF;

// The texture named here is white.png, so a fixture that loads this effect has to write that image
// into the same folder.
const char* kEffect =
    "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n"
    "<key>maxParticles</key><integer>20</integer>\n"
    "<key>particleLifespan</key><real>1</real><key>duration</key><real>-1</real>\n"
    "<key>speed</key><real>40</real><key>angle</key><real>90</real><key>angleVariance</key><real>30</real>\n"
    "<key>startParticleSize</key><real>6</real><key>finishParticleSize</key><real>2</real>\n"
    "<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.8</real>"
    "<key>startColorBlue</key><real>0.2</real><key>startColorAlpha</key><real>1</real>\n"
    "<key>finishColorRed</key><real>1</real><key>finishColorAlpha</key><real>0.5</real>\n"
    "<key>emitterType</key><integer>0</integer>\n"
    "<key>blendFuncSource</key><integer>1</integer><key>blendFuncDestination</key><integer>771</integer>\n"
    "<key>textureFileName</key><string>white.png</string>\n"
    "</dict></plist>\n";

// Copies one file from the source tree into the test's folder. An empty read counts as a failure,
// so a missing source is reported by its path here and not later as a widget that will not load.
// The fatal assertions leave only this helper; the calling SetUp carries on.
void copySource(const std::string& from, const std::string& to) {
    eng::Bytes b = eng::FileAccess::shared().readFile(std::string(GAME_SOURCE_DIR) + "/" + from);
    ASSERT_FALSE(b.empty()) << from;
    ASSERT_TRUE(eng::FileAccess::writeFile(to, b.data(), b.size()));
}

// A widget of `type` built as the factory builds it, from `record`.
template <class W>
W* build(int type, CUIBaseData* record, bool load, bool delayed = false) {
    // The function returns a value, and gtest's fatal assertions work only in void functions. A
    // wrong type is therefore recorded with EXPECT and handed back as null, which a caller would
    // have to check itself.
    auto* w = dynamic_cast<W*>(CreateUINodeOfType(type));
    EXPECT_NE(w, nullptr) << type;
    if (!w) return nullptr;
    // The update mode is chosen before any data goes in, so the values from the record already
    // follow the direct or the deferred rule. InitNode comes last because its flag decides about
    // loading resources for the names InitData has stored.
    w->setDelayUpdateEnabled(delayed);
    w->InitData(record);
    w->CreateNode();
    w->InitNode(load);
    return w;
}

// Gives a fresh record holding the defaults for the type. The tests either fill it and build a
// widget from it, or pass it empty to CopyNodeData to see what a widget writes back. build takes a
// bare pointer, so the returned Ref has to be held while it runs.
eng::Ref<CUIBaseData> record(int type) { return eng::Ref<CUIBaseData>::adopt(CUIDataCache::NewUIDataByType(type)); }

// A recording stage with the widgets' files in its resource folder: the
// demo skeleton animation, a particle effect, a keyframe skeleton, the
// shader pairs and four solid images.
class PictureWidgets : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_stage.start());
        // The folder exists only once the stage has started. Its path is used as a plain prefix,
        // so it must end with a separator.
        const std::string& d = m_stage.dir();
        for (const char* f : {"DemoSpine.json", "DemoSpine.atlas", "DemoSpine.png"})
            copySource(std::string("demo/spine/") + f, d + f);
        copySource("tests/ui/skeleton/data/pair.sdp", d + "pair.sdp");
        shadertest::writeAll(d);
        rtest::solidImage(8, 8, kRed)->saveToFile(d + "red.png");
        rtest::solidImage(8, 8, kGreen)->saveToFile(d + "green.png");
        rtest::solidImage(8, 8, kBlue)->saveToFile(d + "blue.png");
        rtest::solidImage(8, 8, kWhite)->saveToFile(d + "white.png");
        m_stage.write("fire.plist", kEffect);
        // Cut off after a key with no value and with its elements left open, to stand for a file
        // that exists but cannot be used. The file that does not exist at all is a separate case
        // in the tests.
        m_stage.write("broken.plist", "<plist><dict><key>maxParticles</key>");
        m_stage.write("map.uii", uitest::layoutXml(uitest::node("UITexture", "pic"), "w:40 h:20"));
    }
    // The cache is shared by the whole process and would carry skeletons from one test's folder
    // into the next. TearDown runs before the fixture's members are destroyed, so the purge
    // happens while the stage is still there.
    void TearDown() override { CSkeletonDataCache::purgeSharedCache(); }
    bool delayed() const { return GetParam(); }

    uitest::UIStage m_stage;
};

// Bool() yields false and true, so each test of this fixture appears once as Direct and once as
// Delayed. A new TEST_P must hold in both modes, or branch on delayed().
INSTANTIATE_TEST_SUITE_P(DelayedUpdate, PictureWidgets, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Delayed" : "Direct"; });

// Follows one effect widget through load, start, stop, free and rebuild, then through names it
// must refuse. The stored name and the emitter are separate states: the name can outlive the
// emitter, and several checks below depend on that.
TEST_P(PictureWidgets, EffectLoadsStoppedKeepsItsNameAndRebuilds) {
    eng::testing::LogCapture log;
    auto rec = record(UI_NODE_EFFECT);
    rec->SetString(UIA_EffectFile, "fire.plist");
    // Without the load flag only the name is kept.
    CUIEffect* later = build<CUIEffect>(UI_NODE_EFFECT, rec.get(), false, delayed());
    EXPECT_EQ(later->GetEffect(), nullptr);
    EXPECT_EQ(later->GetEffectName(), "fire.plist");

    CUIEffect* w = build<CUIEffect>(UI_NODE_EFFECT, rec.get(), true, delayed());
    m_stage.scene()->addChild(w);
    eng::ParticleEmitter* fx = w->GetEffect();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->parent(), w);
    EXPECT_FALSE(fx->isActive()) << "stopped until \"ResetSystem\"";
    EXPECT_EQ(fx->anchorPoint(), eng::Point(0, 0));
    EXPECT_EQ(fx->position(), eng::Point(0, 0));
    w->ResetSystem();
    EXPECT_TRUE(fx->isActive());
    w->StopSystem();
    EXPECT_FALSE(fx->isActive());

    w->SetEffectByFile("fire.plist", true);
    EXPECT_EQ(w->GetEffect(), fx) << "the current name does nothing";
    // Freeing drops the emitter but keeps the name. SetEffectByFile compares against that name, so
    // asking for the same file again still does nothing, and ReCreateRes is the call that brings
    // the emitter back, stopped as after the first load.
    w->FreeRes();
    EXPECT_EQ(w->GetEffect(), nullptr);
    EXPECT_EQ(w->GetEffectName(), "fire.plist");
    w->SetEffectByFile("fire.plist", true);
    EXPECT_EQ(w->GetEffect(), nullptr) << "not even after FreeRes";
    w->ReCreateRes();
    ASSERT_NE(w->GetEffect(), nullptr);
    EXPECT_FALSE(w->GetEffect()->isActive());

    struct Case {
        const char* file;
        const char* logged;
    };
    // An empty second field means the row asks for no particular message. Only the path that
    // climbs out of the folder has a text to match.
    const Case refused[] = {{"broken.plist", ""}, {"none.plist", ""}, {"../fire.plist", "leaves the resource folders"}};
    for (const Case& c : refused) {
        // Cleared for each row, so a message from an earlier row cannot satisfy this one.
        log.clear();
        w->SetEffectByFile(c.file, true);
        // The first row starts with a live emitter, so it shows that a refused file also removes
        // the effect in use. The name does not follow: it stays at the last file that loaded, and
        // that is what CopyNodeData writes out below.
        EXPECT_EQ(w->GetEffect(), nullptr) << c.file;
        EXPECT_EQ(w->GetEffectName(), "fire.plist") << c.file << ": the old name stays";
        EXPECT_TRUE(log.contains(c.logged)) << c.file;
    }
    auto out = record(UI_NODE_EFFECT);
    w->CopyNodeData(out.get());
    EXPECT_EQ(out->GetString(UIA_EffectFile), "fire.plist");
    w->removeFromParent(true);
}

// Unlike the particle effect, the spine widget builds its node even with the load flag off. The
// test then checks when the node disappears (leaving the scene, FreeRes, a failed load) and what
// brings it back.
TEST_P(PictureWidgets, SpineBuildsWhateverTheLoadFlagAndDropsItsNodeOnExit) {
    eng::testing::LogCapture log;
    auto rec = record(UI_NODE_SPINE);
    rec->SetString(UIA_JosnFile, "DemoSpine.json");
    rec->SetString(UIA_AtlasFile, "DemoSpine.atlas");
    CUISpine* w = build<CUISpine>(UI_NODE_SPINE, rec.get(), false, delayed());
    ASSERT_NE(w->GetSpineNode(), nullptr) << "built at scale 1 though loaded without resources";
    EXPECT_FLOAT_EQ(w->GetSpineScale(), 1.0f);
    EXPECT_EQ(w->GetSpineNode()->parent(), w);
    // The returned number doubles as the success sign: above zero for an animation the skeleton
    // has, and 0 for an unknown name or, further down, when there is no skeleton.
    EXPECT_FLOAT_EQ(w->SetAnimation(0, "wave", true), 1.0f);
    EXPECT_FLOAT_EQ(w->SetAnimation(0, "fly", true), 0.0f) << "an unknown name";
    EXPECT_FLOAT_EQ(w->AddAnimation(0, "jump", false, 0), 0.5f);
    EXPECT_TRUE(w->SetSkin("blue"));
    EXPECT_FALSE(w->SetSkin("green"));
    EXPECT_EQ(w->GetSpineNode()->skinName(), "blue");

    eng::Ref<CUISpine> keep(w);  // the scene's hold goes with the removal
    m_stage.scene()->addChild(w);
    m_stage.rig().frame();
    ASSERT_NE(w->GetSpineNode(), nullptr);
    // Nothing frees the node explicitly here; removal from the scene alone does it. The widget
    // itself lives on through the extra reference, so its calls can be tested without a skeleton.
    w->removeFromParent(false);
    EXPECT_EQ(w->GetSpineNode(), nullptr) << "leaving the scene drops the skeleton";
    EXPECT_FLOAT_EQ(w->SetAnimation(0, "wave", true), 0.0f) << "no skeleton: nothing";
    EXPECT_FALSE(w->SetSkin("blue"));
    w->ReCreateRes();
    ASSERT_NE(w->GetSpineNode(), nullptr);
    // The skin chosen earlier was state of the old skeleton and is not stored in the widget, so a
    // caller who wants it must set it again after a rebuild.
    EXPECT_EQ(w->GetSpineNode()->skinName(), "") << "a new skeleton, from the setup pose";
    w->FreeRes();
    EXPECT_EQ(w->GetSpineNode(), nullptr);
    w->SetSpineWithFile(nullptr, nullptr, 2.0f, true);
    ASSERT_NE(w->GetSpineNode(), nullptr) << "null names keep the stored ones";
    // A bone's world position is read, not GetSpineScale, because it shows that the scale reached
    // the skeleton itself and not only the widget's field.
    EXPECT_NEAR(w->GetSpineNode()->bone(2).worldY, 80, 1e-3) << "at scale 2";

    auto out = record(UI_NODE_SPINE);
    w->CopyNodeData(out.get());
    EXPECT_EQ(out->GetString(UIA_JosnFile), "DemoSpine.json");
    EXPECT_EQ(out->GetString(UIA_AtlasFile), "DemoSpine.atlas");

    // Missing files leave the widget empty with one line; names leaving the
    // folders are refused before anything is read.
    struct Case {
        const char* json;
        const char* atlas;
        const char* logged;
    };
    const Case cases[] = {{"gone.json", "DemoSpine.atlas", "gone.json"},
                          {"DemoSpine.json", "gone.atlas", "gone.atlas"},
                          {"../DemoSpine.json", "DemoSpine.atlas", "leaves the resource folders"},
                          {"DemoSpine.json", "/tmp/DemoSpine.atlas", "leaves the resource folders"}};
    // The skeleton built at scale 2 is still present when the first row runs, so that row also
    // shows that a failed load drops the previous one. Exactly one line is expected for each row:
    // the failure is reported, and reported once.
    for (const Case& c : cases) {
        log.clear();
        w->SetSpineWithFile(c.json, c.atlas, 1.0f, true);
        EXPECT_EQ(w->GetSpineNode(), nullptr) << c.json;
        ASSERT_EQ(log.lines().size(), 1u) << c.json;
        EXPECT_TRUE(log.contains(c.logged)) << c.json;
    }
    // The rows above have replaced the names, so both are given again. These files would load,
    // which means the node stays null only because of the flag.
    w->SetSpineWithFile("DemoSpine.json", "DemoSpine.atlas", 1.0f, false);
    EXPECT_EQ(w->GetSpineNode(), nullptr) << "without the flag the names are only stored";
    // Null and empty differ: a null name means keep what is stored, as in the scale 2 call, while
    // an empty skeleton name means there is nothing to show.
    w->SetSpineWithFile("", nullptr, 1.0f, true);
    EXPECT_EQ(w->GetSpineNode(), nullptr) << "an empty skeleton name frees";
}

// createObj picks the kind of child from the text of the name and adds it to the map itself. On
// failure it returns null and must leave the child list untouched, which the count taken before
// each call verifies.
TEST_P(PictureWidgets, MapLayerBuildsChildrenByWhatTheNameContains) {
    eng::testing::LogCapture log;
    auto rec = record(UI_NODE_MAP_LAYER);
    CUIMapLayer* map = build<CUIMapLayer>(UI_NODE_MAP_LAYER, rec.get(), true, delayed());
    m_stage.scene()->addChild(map);
    struct Case {
        const char* name;
        const char* kind;  // "" for none
    };
    // The rows without a kind fail for different reasons: a known ending whose file is missing or
    // damaged, an ending that matches no kind, and paths that leave the resource folder.
    const Case cases[] = {
        {"red.png", "sprite"},    {"pair.sdp.png", "sprite"},  // ".png" is tested first: a missing image, so none
        {"pair.sdp", "skeleton"}, {"fire.plist", "effect"},   {"map.uii", "window"},
        {"missing.png", ""},      {"broken.plist", ""},       {"nothing.uii", ""},
        {"notes.txt", ""},        {"../red.png", ""},         {"/abs/red.png", ""},
    };
    for (const Case& c : cases) {
        const std::size_t before = map->childCount();
        eng::Node* n = map->createObj(c.name);
        const std::string kind(c.kind);
        // pair.sdp.png is singled out because it takes the sprite branch and yet yields nothing.
        // Had the .sdp test come first, the name would have gone to the skeleton branch instead.
        if (kind.empty() || std::string(c.name) == "pair.sdp.png") {
            EXPECT_EQ(n, nullptr) << c.name;
            EXPECT_EQ(map->childCount(), before) << c.name << ": nothing added";
            continue;
        }
        ASSERT_NE(n, nullptr) << c.name;
        EXPECT_EQ(n->parent(), map) << c.name;
        if (kind == "sprite") {
            EXPECT_NE(dynamic_cast<eng::Sprite*>(n), nullptr) << c.name;
        }
        if (kind == "skeleton") {
            auto* s = dynamic_cast<CSkeletonSprite*>(n);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->GetChildNodeNum(), 3u);
            // The skeleton is already playing when it is returned; the caller does not have to
            // start it.
            EXPECT_TRUE(s->playing());
        }
        if (kind == "effect") {
            auto* e = dynamic_cast<eng::ParticleEmitter*>(n);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->positionType(), eng::ParticleEmitter::RELATIVE);
        }
        if (kind == "window") {
            EXPECT_NE(dynamic_cast<CUIInterface*>(n), nullptr);
        }
    }
    // The log is not cleared inside the loop, so this one check after it covers the whole run of
    // names.
    EXPECT_TRUE(log.contains("leaves the resource folders"));
    map->removeFromParent(true);
}

// ---- shader widgets ------------------------------------------------------------------------------

TEST_P(PictureWidgets, ShaderWidgetDefaultsInCodeAndFromRecords) {
    CUIUVAnimation* uv = CUIUVAnimation::create();
    EXPECT_FLOAT_EQ(uv->getUSpeed(), 0.2f);
    EXPECT_FLOAT_EQ(uv->getVSpeed(), 0.2f);
    EXPECT_FALSE(uv->getFlipX());
    CUIHeatDisturbSprite* heat = CUIHeatDisturbSprite::create();
    EXPECT_FLOAT_EQ(heat->getSpeed(), 0.2f);
    EXPECT_FLOAT_EQ(heat->getIntensity(), 3.0f);
    EXPECT_EQ(heat->getSteps(), 8);
    EXPECT_EQ(heat->getAngle(), 7);
    EXPECT_FLOAT_EQ(heat->getIntence(), 400.0f);
    EXPECT_FLOAT_EQ(CUISceneDisturbSprite::create()->getDisturbScale(), 0.02f);
    EXPECT_FLOAT_EQ(CUIFlowBall::create()->getFlowPercent(), 1.0f);

    // From a record of defaults: the uv speeds become 0, the rest match.
    auto uvRec = record(UI_NODE_UV_ANIMATION);
    auto* uvw = build<CUIUVAnimation>(UI_NODE_UV_ANIMATION, uvRec.get(), true, delayed());
    EXPECT_FLOAT_EQ(uvw->getUSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(uvw->getVSpeed(), 0.0f);
    auto heatRec = record(UI_NODE_HEAT_DISTURB_SPRITE);
    auto* hw = build<CUIHeatDisturbSprite>(UI_NODE_HEAT_DISTURB_SPRITE, heatRec.get(), true, delayed());
    EXPECT_FLOAT_EQ(hw->getSpeedX(), 0.3f);
    EXPECT_FLOAT_EQ(hw->getDelta(), 20.0f);
    EXPECT_FLOAT_EQ(hw->getEmboss(), 0.3f);
    auto ballRec = record(UI_NODE_FLOW_BALL);
    auto* ball = build<CUIFlowBall>(UI_NODE_FLOW_BALL, ballRec.get(), true, delayed());
    EXPECT_FLOAT_EQ(ball->getFlowPercent(), 1.0f) << "no layout property sets the percentage";
}

// The values reach the sprite at once, or (delayed) only at the next visit.
TEST_P(PictureWidgets, ShaderWidgetSettersReachTheSpriteByTheDeferredRule) {
    auto rec = record(UI_NODE_UV_ANIMATION);
    rec->SetString(UIA_Image, "green.png");
    rec->SetString(UIA_MaskImage, "white.png");
    rec->SetFloat(UIA_SpeedU, 0.5f);
    rec->rect = eng::Rect(0, 0, 16, 16);
    auto* uv = build<CUIUVAnimation>(UI_NODE_UV_ANIMATION, rec.get(), true, delayed());
    m_stage.scene()->addChild(uv);
    // In deferred mode the setters only mark the widget as pending, and the sprite does not exist
    // until a frame visits it. Code that needs GetSprite() in that mode has to let a frame pass
    // first.
    if (delayed()) {
        EXPECT_EQ(uv->GetSprite(), nullptr) << "created by the deferred update";
        EXPECT_TRUE(uv->IsUpdatePending());
        m_stage.rig().frame();
    }
    CCMaskSprite* s = uv->GetSprite();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->parent(), uv);
    EXPECT_FLOAT_EQ(s->getUSpeed(), 0.5f);
    ASSERT_NE(s->getMaskFrame(), nullptr);
    ASSERT_NE(s->shaderProgram(), nullptr);
    ASSERT_NE(s->texture(), nullptr);
    // The image is 8 wide and the widget 16, so the sprite has to be scaled by 2: 8 * 2 = 16.
    EXPECT_FLOAT_EQ(s->contentSize().width * s->scaleX(), 16) << "fitted to the widget";

    uv->setUSpeed(0.9f);
    uv->setFlipX(true);
    // Read before the next frame. Direct mode already shows 0.9 and the flip; deferred mode still
    // shows the old 0.5 and no flip, until the frame below brings both modes to the same state.
    EXPECT_FLOAT_EQ(s->getUSpeed(), delayed() ? 0.5f : 0.9f);
    EXPECT_EQ(s->isFlipX(), !delayed());
    m_stage.rig().frame();
    EXPECT_FLOAT_EQ(s->getUSpeed(), 0.9f);
    EXPECT_TRUE(s->isFlipX());

    // Freeing takes effect at once in both modes, with no frame in between. The sprite object
    // survives and loses only its texture, mask and program, which is why the same pointer is used
    // again after ReCreateRes.
    uv->FreeRes();
    EXPECT_EQ(s->texture(), nullptr);
    EXPECT_EQ(s->getMaskFrame(), nullptr);
    EXPECT_EQ(s->shaderProgram(), nullptr);
    EXPECT_EQ(uv->getTextureName(), "green.png") << "stored values stay";
    uv->ReCreateRes();
    m_stage.rig().frame();
    EXPECT_NE(s->texture(), nullptr);
    EXPECT_NE(s->getMaskFrame(), nullptr);
    EXPECT_NE(s->shaderProgram(), nullptr);

    // The flow ball's percentage is only stored; SetProgress fills.
    auto ballRec = record(UI_NODE_FLOW_BALL);
    ballRec->SetString(UIA_BaseImage, "red.png");
    ballRec->SetString(UIA_FlowImage, "blue.png");
    ballRec->SetString(UIA_FifthImage, "green.png");
    ballRec->SetString(UIA_BaseMaskImage, "white.png");
    auto* ball = build<CUIFlowBall>(UI_NODE_FLOW_BALL, ballRec.get(), true, delayed());
    m_stage.scene()->addChild(ball);
    m_stage.rig().frame();
    CCFlowBallSprite* bs = ball->GetSprite();
    ASSERT_NE(bs, nullptr);
    ASSERT_NE(bs->getFlowFrame(), nullptr);
    // Two percentages exist side by side: the one stored in the widget and the one the sprite
    // shows. This call changes the first and SetProgress the second, so the test ends with 0.4
    // stored and 0.3 on the sprite.
    ball->setFlowPercent(0.4f);
    EXPECT_FLOAT_EQ(ball->getFlowPercent(), 0.4f);
    EXPECT_FALSE(bs->isAnimating()) << "setFlowPercent reaches no sprite";
    ball->SetProgress(0.3f);
    EXPECT_TRUE(bs->isAnimating());
    // SetProgress starts an animation, not a jump, so the sprite needs several frames to arrive at
    // 0.3.
    for (int i = 0; i < 12; ++i) m_stage.rig().frame();
    EXPECT_NEAR(bs->flowPercent(), 0.3f, 1e-4);
    EXPECT_FLOAT_EQ(ball->getFlowPercent(), 0.4f) << "SetProgress stores nothing";
    ball->FreeRes();
    EXPECT_EQ(bs->getFlowFrame(), nullptr);
    EXPECT_EQ(bs->shaderProgram(), nullptr);

    // The scene stand-in keeps its distortion name and scale.
    auto sceneRec = record(UI_NODE_SCENE_DISTURB_SPRITE);
    sceneRec->SetString(UIA_Image, "blue.png");
    sceneRec->SetFloat(UIA_DisturbScale, 0.05f);
    auto* scene = build<CUISceneDisturbSprite>(UI_NODE_SCENE_DISTURB_SPRITE, sceneRec.get(), true, delayed());
    m_stage.scene()->addChild(scene);
    m_stage.rig().frame();
    ASSERT_NE(scene->GetSprite(), nullptr);
    EXPECT_EQ(scene->GetSprite()->disturbTextureName(), "blue.png");
    EXPECT_FLOAT_EQ(scene->GetSprite()->getDisturbScale(), 0.05f);
    scene->FreeRes();
    EXPECT_EQ(scene->GetSprite()->disturbTextureName(), "");
    scene->ReCreateRes();
    // The frame is needed for the deferred run, where the recreated name reaches the sprite only
    // at the next visit.
    m_stage.rig().frame();
    EXPECT_EQ(scene->GetSprite()->disturbTextureName(), "blue.png");

    // The heat haze takes its tuning values.
    auto heatRec = record(UI_NODE_HEAT_DISTURB_SPRITE);
    heatRec->SetString(UIA_Image, "red.png");
    heatRec->SetInt(UIA_Angle, 30);
    auto* heat = build<CUIHeatDisturbSprite>(UI_NODE_HEAT_DISTURB_SPRITE, heatRec.get(), true, delayed());
    m_stage.scene()->addChild(heat);
    m_stage.rig().frame();
    ASSERT_NE(heat->GetSprite(), nullptr);
    EXPECT_FLOAT_EQ(heat->GetSprite()->angle(), 30.0f);
    EXPECT_NE(heat->GetSprite()->shaderProgram(), nullptr);
    heat->FreeRes();
    EXPECT_EQ(heat->GetSprite()->texture(), nullptr);
    EXPECT_EQ(heat->GetSprite()->shaderProgram(), nullptr);
    // The list names the base type explicitly, because the four pointers have different types and
    // none could be deduced for the loop.
    for (CUINode* n : std::initializer_list<CUINode*>{uv, ball, scene, heat}) n->removeFromParent(true);
}

// Every kind of this family writes back what it was built from.
TEST_P(PictureWidgets, RecordRoundTrip) {
    struct Case {
        int type;
        std::vector<std::pair<int, std::string>> texts;
        std::vector<std::pair<int, float>> numbers;
    };
    // The numbers differ from the defaults checked earlier, so a property that is dropped on the
    // way shows up: a disturb scale of 0.0625 cannot be mistaken for the default 0.02.
    const Case cases[] = {
        {UI_NODE_EFFECT, {{UIA_EffectFile, "fire.plist"}}, {}},
        {UI_NODE_MAP_LAYER, {}, {}},
        {UI_NODE_UV_ANIMATION,
         {{UIA_Image, "red.png"}, {UIA_MaskImage, "white.png"}},
         {{UIA_SpeedU, 0.5f}, {UIA_SpeedV, 0.25f}}},
        {UI_NODE_HEAT_DISTURB_SPRITE,
         {{UIA_Image, "red.png"}},
         {{UIA_FloatSpeed, 0.7f}, {UIA_Intensity, 2.5f}, {UIA_Delta, 12}, {UIA_Intence, 300}, {UIA_Emboss, 0.125f}}},
        {UI_NODE_SCENE_DISTURB_SPRITE, {{UIA_Image, "blue.png"}}, {{UIA_DisturbScale, 0.0625f}}},
        {UI_NODE_FLOW_BALL,
         {{UIA_BaseImage, "red.png"},
          {UIA_FlowImage, "blue.png"},
          {UIA_FifthImage, "green.png"},
          {UIA_BaseMaskImage, "white.png"}},
         {{UIA_FlowBallFactor, 0.75f}}},
        {UI_NODE_SPINE, {{UIA_JosnFile, "DemoSpine.json"}, {UIA_AtlasFile, "DemoSpine.atlas"}}, {}},
    };
    for (const Case& c : cases) {
        auto in = record(c.type);
        in->name = "w";
        in->rect = eng::Rect(3, 4, 20, 10);
        for (const auto& t : c.texts) in->SetString(t.first, t.second);
        for (const auto& n : c.numbers) in->SetFloat(n.first, n.second);
        // These two are integer properties and cannot go through the float table. With 5 and 11
        // against the code defaults of 8 and 7, a widget that ignored the record would be caught.
        if (c.type == UI_NODE_HEAT_DISTURB_SPRITE) in->SetInt(UIA_Steps, 5), in->SetInt(UIA_Angle, 11);
        // Built through the base type so that one loop serves every kind; the GetType check
        // confirms that the factory made the right one.
        CUINode* w = build<CUINode>(c.type, in.get(), true, delayed());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetType(), c.type);
        auto out = record(c.type);
        w->CopyNodeData(out.get());
        for (const auto& t : c.texts) EXPECT_EQ(out->GetString(t.first), t.second) << c.type << " " << t.first;
        for (const auto& n : c.numbers) EXPECT_FLOAT_EQ(out->GetFloat(n.first), n.second) << c.type << " " << n.first;
        if (c.type == UI_NODE_HEAT_DISTURB_SPRITE) {
            EXPECT_EQ(out->GetInt(UIA_Steps), 5);
            EXPECT_EQ(out->GetInt(UIA_Angle), 11);
        }
        EXPECT_EQ(out->name, "w");
        EXPECT_EQ(out->rect, in->rect) << c.type;
    }
}

// ---- real GL ---------------------------------------------------------------------------------------

class PictureWidgetPixels : public ::testing::Test {
protected:
    // Needs a working EGL context. Without one the test fails here with the reason, before the
    // stage is started on it.
    void SetUp() override {
        std::string error;
        auto gl = eng::EglGl::create(128, 64, &error);
        ASSERT_TRUE(gl) << "no EGL context: " << error;
        ASSERT_TRUE(m_stage.start(std::move(gl)));
        const std::string& d = m_stage.dir();
        copySource("tests/ui/skeleton/data/pair.sdp", d + "pair.sdp");
        shadertest::writeAll(d);
        rtest::solidImage(8, 8, kRed)->saveToFile(d + "red.png");
        rtest::solidImage(8, 8, kGreen)->saveToFile(d + "green.png");
        rtest::solidImage(8, 8, kBlue)->saveToFile(d + "blue.png");
        rtest::solidImage(8, 8, kWhite)->saveToFile(d + "white.png");
        m_stage.write("map.uii", uitest::layoutXml(uitest::node("UITexture", "pic",
                                                                "<Property Name=\"Image\" Value=\"blue.png\"/>"
                                                                "<Property Name=\"AbsoluteSize\" Value=\"w:8 h:8\"/>"),
                                                   "w:8 h:8"));
        m_window = CUIInterface::create();
        // The design size equals the surface size, 128 by 64, so a widget rectangle can be read
        // directly as pixels in the checks.
        m_window->SetDesignSize(eng::Size(128, 64));
        m_stage.scene()->addChild(m_window);
        m_stage.rig().frame();
    }
    void TearDown() override { CSkeletonDataCache::purgeSharedCache(); }
    // Takes coordinates with y pointing up, as the widgets use them, and flips them for the image,
    // whose rows run from the top: on the 64 high surface y = 12 is row 51. It only reads back, so
    // a test must draw a frame after a change before calling it.
    unsigned at(int x, int y) {
        auto img = m_stage.rig().readFrame();
        return rtest::pixel(*img, x, img->getHeight() - 1 - y);
    }
    uitest::UIStage m_stage;
    CUIInterface* m_window = nullptr;
};

// Each shader widget draws through its program: the test programs paint
// what their inputs carry (the ball: red base, green fifth, blue flow; the
// mask: the normal image where the mask is opaque), the scene stand-in as a
// plain sprite draws nothing of its distortion.
TEST_F(PictureWidgetPixels, ShaderWidgetsDrawThroughTheirPrograms) {
    eng::testing::BoxCapture boxes;  // a freed sprite's one box
    auto* ball =
        dynamic_cast<CUIFlowBall*>(uitest::addWidget(m_window, UI_NODE_FLOW_BALL, -1, eng::Rect(4, 4, 16, 16)));
    ASSERT_NE(ball, nullptr);
    ball->setBaseTextureName("red.png");
    ball->setFlowTextureName("blue.png");
    ball->setFifthTextureName("green.png");
    ball->setBaseMaskTextureName("white.png");
    // The textures and the shader setup may come in either order: the ball gets its textures
    // first, the uv widget below its shaders first. GetSprite() is used straight after addWidget,
    // so these widgets must already have their sprites by then.
    ball->GetSprite()->setShaders();
    auto* uv =
        dynamic_cast<CUIUVAnimation*>(uitest::addWidget(m_window, UI_NODE_UV_ANIMATION, -1, eng::Rect(30, 4, 16, 16)));
    ASSERT_NE(uv, nullptr);
    uv->GetSprite()->setShaders();
    uv->setTextureName("green.png");
    uv->setMaskTextureName("white.png");
    auto* heat = dynamic_cast<CUIHeatDisturbSprite*>(
        uitest::addWidget(m_window, UI_NODE_HEAT_DISTURB_SPRITE, -1, eng::Rect(56, 4, 16, 16)));
    ASSERT_NE(heat, nullptr);
    heat->setTextureName("red.png");
    heat->GetSprite()->setShaders();
    m_stage.rig().frame();
    // Each probe is the middle of a widget: the ball covers 4 to 20 both ways, so its centre is
    // (12, 12). White means red, green and blue all arrived; one missing input would leave another
    // colour. The heat widget is only required to differ from the background.
    EXPECT_TRUE(rtest::near(at(12, 12), kWhite)) << "ball: " << std::hex << at(12, 12);
    EXPECT_TRUE(rtest::near(at(38, 12), kGreen)) << "uv: " << std::hex << at(38, 12);
    EXPECT_NE(at(64, 12), kBlack) << "heat draws: " << std::hex << at(64, 12);
    // This point lies outside all three widgets, so it shows that the background is black and that
    // the checks above did not pass on a flooded surface.
    EXPECT_TRUE(rtest::near(at(100, 40), kBlack)) << std::hex << at(100, 40);
    ball->FreeRes();
    uv->FreeRes();
    m_stage.rig().frame();
    EXPECT_TRUE(rtest::near(at(12, 12), kBlack)) << "freed: " << std::hex << at(12, 12);
    EXPECT_TRUE(rtest::near(at(38, 12), kBlack)) << "freed: " << std::hex << at(38, 12);
}

// Places one child of each of three kinds and checks that each one draws where it was put.
TEST_F(PictureWidgetPixels, MapLayerObjectsAtTheirPositions) {
    auto* map =
        dynamic_cast<CUIMapLayer*>(uitest::addWidget(m_window, UI_NODE_MAP_LAYER, -1, eng::Rect(0, 0, 128, 64)));
    ASSERT_NE(map, nullptr);
    eng::Node* sprite = map->createObj("red.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(10, 10);
    eng::Node* skeleton = map->createObj("pair.sdp");
    ASSERT_NE(skeleton, nullptr);
    skeleton->setPosition(40, 20);
    eng::Node* window = map->createObj("map.uii");
    ASSERT_NE(window, nullptr);
    window->setPosition(100, 40);
    m_stage.rig().frame();
    EXPECT_TRUE(rtest::near(at(10, 10), kRed)) << std::hex << at(10, 10);
    // The window is 8 by 8 with its corner at (100, 40), so (104, 44) is its middle.
    EXPECT_TRUE(rtest::near(at(104, 44), kBlue)) << std::hex << at(104, 44);
    // The keyframe skeleton draws its parts somewhere round its position.
    auto img = m_stage.rig().readFrame();
    rtest::Coverage red = rtest::coverageOf(*img, kRed, rtest::Box{30, 10, 90, 40});
    rtest::Coverage green = rtest::coverageOf(*img, kGreen, rtest::Box{30, 10, 90, 40});
    // Red and green are added up because either colour is enough to show that the skeleton drew
    // something.
    EXPECT_GT(red.inside + green.inside, 0);
    // Only green can be checked outside the box: nothing else in this scene is green, whereas the
    // sprite at (10, 10) is red and lies outside it.
    EXPECT_EQ(green.outside, 0);
}

// The grey copy of opaque pixels: grey = (0.3 B + 0.4 G) + 0.2 R, truncated.
TEST_F(PictureWidgetPixels, GreyCopyOfOpaquePixels) {
    struct Case {
        unsigned rgba;
        int grey;
    };
    // White gives 76.5 + 102 + 51 = 229.5, kept as 229, and blue alone gives 76.5, kept as 76.
    // These rows would differ by one if the result were rounded up.
    const Case cases[] = {{0xFFFFFFFF, 229}, {0xFF0000FF, 51},  {0x00FF00FF, 102},
                          {0x0000FFFF, 76},  {0x808080FF, 115}, {0x000000FF, 0}};
    // Sprites are 8 wide and stand 12 apart, which leaves a gap of 4 pixels, so no sprite can
    // colour its neighbour's probe.
    float x = 4;
    std::vector<eng::Sprite*> sprites;
    for (const Case& c : cases) {
        eng::Sprite* s = m_stage.rig().sprite(m_stage.rig().texture(8, 8, c.rgba), x, 30);
        // Set explicitly so that there is a known value to compare after the call, which must
        // leave anchor and position as it found them.
        s->setAnchorPoint(eng::Point(0.5f, 0.5f));
        eng::SetGraySprite(s);
        EXPECT_EQ(s->anchorPoint(), eng::Point(0.5f, 0.5f)) << "restored";
        EXPECT_EQ(s->position(), eng::Point(x, 30)) << "restored";
        EXPECT_EQ(s->contentSize().width, 8);
        sprites.push_back(s);
        x += 12;
    }
    m_stage.rig().frame();
    // Starts again from the first sprite; this loop must step exactly as the one above, or the
    // probes miss their sprites.
    x = 4;
    for (const Case& c : cases) {
        // Repeats the grey in all three colour bytes with full alpha: 229 is 0xE5, so white is
        // expected as 0xE5E5E5FF. The tolerance of 0 below is what makes the truncation visible.
        const unsigned want = (unsigned(c.grey) << 24) | (unsigned(c.grey) << 16) | (unsigned(c.grey) << 8) | 0xFF;
        EXPECT_TRUE(rtest::near(at(static_cast<int>(x), 30), want, 0))
            << std::hex << c.rgba << " -> " << at(static_cast<int>(x), 30);
        x += 12;
    }
    eng::SetGraySprite(nullptr);  // nothing
}

}  // namespace
