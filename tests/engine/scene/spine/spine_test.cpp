/*
 * Checks the skeleton reader, the atlas reader, the animator and the drawn result of a SpineNode,
 * from parsing up to pixels. The reader tests work on text in memory and compare the parsed
 * fields, or the refusal reason and the emptied output. The animator tests build a node without
 * textures, step it with advance() and compare bones, slots and track entries with values worked
 * out by hand. The last group copies files to a scratch folder, loads them through createWithFile
 * on a real GL context, and looks at log lines, quads and pixels. Nodes are held as plain pointers
 * and are not deleted by the tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/data/file_access.h"
#include "engine/render/gles2/egl_gl.h"
#include "engine/scene/spine/spine_data.h"
#include "engine/scene/spine/spine_node.h"
#include "engine/testing/captures.h"
#include "tests/engine/render/scene_fixture.h"

namespace {

// Takes a path relative to GAME_SOURCE_DIR, which the build has to define as a string literal. The
// bytes are copied into a string unchanged, so the readers see the file exactly as it is on disk.
std::string sourceFile(const std::string& rel) {
    eng::Bytes b = eng::FileAccess::shared().readFile(std::string(GAME_SOURCE_DIR) + "/" + rel);
    return std::string(b.begin(), b.end());
}

const std::string& demoJson() {
    // The static is filled at the first call and shared by the later tests, so the file is read
    // once per process. Callers get a const reference and cannot alter it for each other.
    static const std::string s = sourceFile("demo/spine/DemoSpine.json");
    return s;
}
const std::string& demoAtlas() {
    static const std::string s = sourceFile("demo/spine/DemoSpine.atlas");
    return s;
}

// Argument order differs from readSpineSkeleton, which takes the scale before the output. Here the
// scale comes last, so that most callers can leave out both the reason and the scale.
eng::Result readSkeleton(const std::string& text, eng::SpineSkeletonData& out, std::string* why = nullptr,
                         float scale = 1.0f) {
    return eng::readSpineSkeleton(text.data(), text.size(), scale, out, why);
}

// The demo skeleton with its atlas and no page textures (the pose and the
// quads do not need them; quads need a texture, see `withPages`).
eng::SpineNode* demoNode(float scale = 1.0f) {
    eng::SpineSkeletonData data;
    eng::SpineAtlas atlas;
    // EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in
    // a function that returns a pointer. After a failed read the node is still built from whatever
    // the reader left.
    EXPECT_EQ(readSkeleton(demoJson(), data, nullptr, scale), eng::Result::OK);
    EXPECT_EQ(eng::readSpineAtlas(demoAtlas().data(), demoAtlas().size(), atlas), eng::Result::OK);
    // Both structures are moved into the call, so data and atlas must not be used after this line.
    return eng::SpineNode::createWithData(std::move(data), std::move(atlas), {});
}

class SpineReader : public ::testing::Test {
protected:
    // Runs after each test of the group, so objects waiting in the release pool are let go before
    // the next test begins. Node pointers obtained in a test must not outlive it.
    void TearDown() override { eng::ReleasePool::drainCurrent(); }
};

TEST_F(SpineReader, ReadsTheDemoSkeletonAndAtlas) {
    eng::SpineSkeletonData d;
    ASSERT_EQ(readSkeleton(demoJson(), d), eng::Result::OK);
    ASSERT_EQ(d.bones.size(), 3u);
    EXPECT_EQ(d.bones[2].name, "hand");
    // A parent is an index into the bones list, so 1 stands for bones[1], the arm. It must point
    // to an earlier bone, as the refusal cases further down show.
    EXPECT_EQ(d.bones[2].parent, 1);
    EXPECT_FLOAT_EQ(d.bones[1].rotation, 90);
    EXPECT_FLOAT_EQ(d.bones[2].x, 40);
    ASSERT_EQ(d.slots.size(), 3u);
    EXPECT_EQ(d.slots[2].attachment, "hand");
    ASSERT_NE(d.findSkin("blue"), nullptr);
    ASSERT_NE(d.findSkin("red"), nullptr);
    // The lookup takes a slot index and an attachment name. The attachment is called "arm" but its
    // region is "blue", so the name used for the lookup and the image drawn are separate things.
    const eng::SpineRegionAttachment* arm = d.findSkin("blue")->find(1, "arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->region, "blue");
    EXPECT_FLOAT_EQ(arm->width, 40);
    ASSERT_NE(d.findAnimation("wave"), nullptr);
    EXPECT_FLOAT_EQ(d.findAnimation("wave")->duration, 1.0f);
    EXPECT_FLOAT_EQ(d.findAnimation("jump")->duration, 0.5f);

    eng::SpineAtlas a;
    ASSERT_EQ(eng::readSpineAtlas(demoAtlas().data(), demoAtlas().size(), a), eng::Result::OK);
    ASSERT_EQ(a.pages.size(), 1u);
    EXPECT_EQ(a.pages[0].image, "DemoSpine.png");
    EXPECT_EQ(a.pages[0].width, 64);
    const eng::SpineAtlasRegion* blue = a.find("blue");
    ASSERT_NE(blue, nullptr);
    // The atlas places the blue square at x 16 on a page 64 wide. The skin test relies on these
    // numbers when it expects a left texture edge of 16 / 64 = 0.25.
    EXPECT_EQ(blue->x, 16);
    EXPECT_EQ(blue->width, 16);
    EXPECT_EQ(blue->origHeight, 16);
}

TEST_F(SpineReader, ScaleMultipliesLengthsPositionsAndSizes) {
    eng::SpineSkeletonData d;
    ASSERT_EQ(readSkeleton(demoJson(), d, nullptr, 2.0f), eng::Result::OK);
    EXPECT_FLOAT_EQ(d.bones[2].x, 80);
    EXPECT_FLOAT_EQ(d.bones[1].length, 80);
    EXPECT_FLOAT_EQ(d.bones[1].rotation, 90) << "angles are not scaled";
    EXPECT_FLOAT_EQ(d.findSkin("blue")->find(1, "arm")->width, 80);
    eng::SpineNode* n = demoNode(2.0f);
    // The hand sits 40 along the arm, doubled to 80 by the scale. The arm is turned by 90 degrees,
    // so its local x axis points up in the world and the 80 shows up as worldY.
    EXPECT_NEAR(n->bone(2).worldY, 80, 1e-4);
}

// Damaged files: each is refused with its reason, and nothing is kept.
TEST_F(SpineReader, DamagedSkeletonsAreRefused) {
    struct Case {
        const char* name;
        std::string text;
        // Looked for as a part of the reader's message, so rewording a message in the reader means
        // changing it here too.
        const char* reason;
    };
    std::string manyBones = "{\"bones\":[{\"name\":\"b0\"}";
    // Together with b0 this makes 4097 bones, b0 to b4096. Names are distinct and the parent is
    // known, so the count is the only reason left for refusing the file.
    for (int i = 1; i <= 4096; ++i) manyBones += ",{\"name\":\"b" + std::to_string(i) + "\",\"parent\":\"b0\"}";
    manyBones += "]}";
    std::string manySlots = "{\"bones\":[{\"name\":\"b\"}],\"slots\":[{\"name\":\"s0\",\"bone\":\"b\"}";
    // 4097 slots on a single bone, again with distinct names, so that the refusal is about the
    // count of slots and not about a name or a bone.
    for (int i = 1; i <= 4096; ++i) manySlots += ",{\"name\":\"s" + std::to_string(i) + "\",\"bone\":\"b\"}";
    manySlots += "]}";
    std::string manyKeys = "{\"bones\":[{\"name\":\"b\"}],\"animations\":{\"a\":{\"bones\":{\"b\":{\"rotate\":[";
    // The loop includes 65536 and so writes 65537 keys. Their times rise from 0 and each key has
    // one, which keeps the missing or negative time check from firing first.
    for (int i = 0; i <= 65536; ++i) manyKeys += (i ? ",{\"time\":" : "{\"time\":") + std::to_string(i) + "}";
    manyKeys += "]}}}}}";
    const std::string dir = "tests/engine/scene/spine/data/";
    // Parents have to be listed before their children, so a cycle or a bone that is its own parent
    // fails the same check as an unknown name. The value 1e300 is valid JSON but beyond the range
    // of a float, and is refused in the same words as a string in a number's place.
    const Case cases[] = {
        {"missing bones", sourceFile(dir + "missing_bones.json"), "no \"bones\""},
        {"unknown parent", sourceFile(dir + "unknown_parent.json"), "parent \"elbow\" unknown or later"},
        {"parent cycle", sourceFile(dir + "parent_cycle.json"), "parent \"hand\" unknown or later"},
        {"self parent", R"({"bones":[{"name":"a","parent":"a"}]})", "unknown or later"},
        {"too many bones", manyBones, "more bones"},
        {"too many slots", manySlots, "more slots"},
        {"too many keys", manyKeys, "more keys"},
        {"not json", "{\"bones\": [", ""},
        {"not a table", "[1, 2]", "not a table"},
        {"no bones at all", R"({"bones":[]})", "no bones"},
        {"bones not a list", R"({"bones":{"a":1}})", "not a list"},
        {"nameless bone", R"({"bones":[{"x":1}]})", "without a name"},
        {"string number", R"({"bones":[{"name":"a","x":"1"}]})", "not a number"},
        {"huge number", R"({"bones":[{"name":"a","x":1e300}]})", "not a number"},
        {"slot on unknown bone", R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"z"}]})", "unknown bone"},
        {"bad colour", R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"a","color":"ffzz00ff"}]})", "colour"},
        {"skin on unknown slot", R"({"bones":[{"name":"a"}],"skins":{"default":{"s":{}}}})", "unknown slot"},
        {"key without time", R"({"bones":[{"name":"a"}],"animations":{"x":{"bones":{"a":{"rotate":[{"angle":1}]}}}}})",
         "without a time"},
        {"negative time", R"({"bones":[{"name":"a"}],"animations":{"x":{"bones":{"a":{"rotate":[{"time":-1}]}}}}})",
         "without a time"},
        {"timeline of unknown bone", R"({"bones":[{"name":"a"}],"animations":{"x":{"bones":{"q":{"rotate":[]}}}}})",
         "unknown bone"},
        {"duplicate bone", R"({"bones":[{"name":"a"},{"name":"a"}]})", "named twice"},
    };
    for (const Case& c : cases) {
        // A fresh structure for each case, so the emptiness check below speaks of this read alone
        // and not of leftovers from an earlier one.
        eng::SpineSkeletonData d;
        std::string why;
        EXPECT_EQ(readSkeleton(c.text, d, &why), eng::Result::BAD_INPUT) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
        EXPECT_TRUE(d.bones.empty() && d.slots.empty() && d.animations.empty()) << c.name;
    }
}

TEST_F(SpineReader, DamagedAtlasesAreRefused) {
    struct Case {
        const char* name;
        const char* text;
        const char* reason;
    };
    // Numbers must fill their place completely: "1, 2x" is refused although it begins with a good
    // pair, and a lone "1" is not read as a pair with a default. A page width of 0 is refused as
    // well as one that is too large.
    const Case cases[] = {
        {"region before page", "  xy: 1, 2\n", "before any page"},
        {"page without size", "\np.png\nformat: RGBA8888\nr\n  xy: 0, 0\n", "no size"},
        {"bad size", "\np.png\nsize: 0,4\n", "page size"},
        {"bad pair", "\np.png\nsize: 4,4\nr\n  xy: 1\n", "\"xy\""},
        {"negative region size", "\np.png\nsize: 4,4\nr\n  size: -1, 2\n", "negative"},
        {"pair with junk", "\np.png\nsize: 4,4\nr\n  xy: 1, 2x\n", "\"xy\""},
        {"out of range", "\np.png\nsize: 99999999,4\n", "page size"},
    };
    for (const Case& c : cases) {
        eng::SpineAtlas a;
        std::string why;
        EXPECT_EQ(eng::readSpineAtlas(c.text, std::strlen(c.text), a, &why), eng::Result::BAD_INPUT) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
        EXPECT_TRUE(a.pages.empty() && a.regions.empty()) << c.name;
    }
    // Rotation, whitespace trim and two pages.
    const char* two =
        "p1.png\nsize: 8,8\nr1\n  rotate: true\n  xy: 1, 2\n  size: 3, 4\n  orig: 5, 6\n"
        "  offset: 1, 1\n\np2.png\nsize: 4,4\nr2\n  xy: 0, 0\n  size: 2, 2\n";
    eng::SpineAtlas a;
    ASSERT_EQ(eng::readSpineAtlas(two, std::strlen(two), a), eng::Result::OK);
    // The blank line after r1 ends the first page, so p2.png is read as a page name and not as
    // another region.
    ASSERT_EQ(a.pages.size(), 2u);
    const eng::SpineAtlasRegion* r1 = a.find("r1");
    ASSERT_NE(r1, nullptr);
    EXPECT_TRUE(r1->rotated);
    // The original size, 5 by 6, is kept apart from the packed size, 3 by 4. The offset line gives
    // 1, 1.
    EXPECT_EQ(r1->origWidth, 5);
    EXPECT_EQ(r1->offsetY, 1);
    // Regions of all pages share one list and name their page by index, so the region of p2.png
    // has page 1.
    EXPECT_EQ(a.find("r2")->page, 1);
    EXPECT_EQ(a.find("r2")->origWidth, 2) << "orig defaults to the size";
}

// ---- the animator -----------------------------------------------------------------------------

class SpineAnimator : public ::testing::Test {
protected:
    void TearDown() override { eng::ReleasePool::drainCurrent(); }
};

// World transforms of the root, arm, hand chain while "wave" turns the arm
// from its setup 90 degrees by a further quarter over one second.
TEST_F(SpineAnimator, ChainWorldTransformsFollowTheKeys) {
    eng::SpineNode* n = demoNode();
    const eng::SpineTrackEntry* e = n->setAnimation(0, "wave", false);
    ASSERT_NE(e, nullptr);
    struct Case {
        float t;
        float armRotation, handX, handY;
    };
    // At a quarter of a second the arm has done a quarter of its 90 degree turn: 90 + 22.5 = 112.5
    // degrees. With the hand 40 out along the arm this puts it at about (-15.3, 37.0).
    const double r = 112.5 * 3.14159265358979 / 180;
    const Case cases[] = {
        {0, 90, 0, 40},
        {0.25f, 112.5f, static_cast<float>(40 * std::cos(r)), static_cast<float>(40 * std::sin(r))},
        {1.0f, 180, -40, 0},
        {3.0f, 180, -40, 0},  // a one-shot holds its last pose
    };
    float now = 0;
    for (const Case& c : cases) {
        // The table holds absolute times while advance() takes a step, so the difference is
        // passed: 0, 0.25, 0.75 and 2. The rows must therefore stay in rising order of time. The
        // first step of 0 checks the pose at the very start.
        n->advance(c.t - now);
        now = c.t;
        EXPECT_NEAR(n->bone(0).worldX, 0, 1e-4) << c.t;
        EXPECT_NEAR(n->bone(1).rotation, c.armRotation, 1e-3) << c.t;
        // Half a turn can be written as 180 or as -180 degrees. Only the size of the angle is
        // compared, so that both spellings of the same direction pass.
        EXPECT_NEAR(std::fabs(n->bone(2).worldRotation()), c.armRotation, 1e-3) << c.t;
        EXPECT_NEAR(n->bone(2).worldX, c.handX, 1e-3) << c.t;
        EXPECT_NEAR(n->bone(2).worldY, c.handY, 1e-3) << c.t;
    }
}

// Follows "jump", in which the root's height changes in steps while the hand slot's green and
// alpha fall evenly from 1 to 0 over half a second. At 0.2 s they stand at 1 - 0.2 / 0.5 = 0.6,
// and the root has not moved yet because its next key is at 0.25 s.
TEST_F(SpineAnimator, SteppedColourAndAttachmentKeys) {
    eng::SpineNode* n = demoNode();
    ASSERT_NE(n->setAnimation(0, "jump", false), nullptr);
    struct Case {
        float t;
        float rootY;
        float g, a;
    };
    // The stepped keys hold until the next key; the colour key is linear.
    const Case cases[] = {
        {0, 0, 1, 1}, {0.2f, 0, 0.6f, 0.6f}, {0.25f, 20, 0.5f, 0.5f}, {0.45f, 20, 0.1f, 0.1f}, {0.5f, 0, 0, 0}};
    float now = 0;
    for (const Case& c : cases) {
        n->advance(c.t - now);
        now = c.t;
        EXPECT_NEAR(n->bone(0).worldY, c.rootY, 1e-4) << c.t;
        EXPECT_NEAR(n->slot(2).color.r, 1, 1e-4) << c.t;
        EXPECT_NEAR(n->slot(2).color.g, c.g, 1e-4) << c.t;
        EXPECT_NEAR(n->slot(2).color.a, c.a, 1e-4) << c.t;
    }

    // The slot's colour is read right after this call without an advance(), so setAnimation has to
    // apply the new pose itself. Alpha was 0 at the end of "jump" and must not carry over.
    ASSERT_NE(n->setAnimation(0, "wave", true), nullptr);
    EXPECT_NEAR(n->slot(2).color.a, 1, 1e-6) << "a new animation starts from the setup pose";
    n->advance(0.49f);
    EXPECT_EQ(n->slot(2).attachment, "hand");
    // The steps add up to 0.5 s, the time of the key that swaps the attachment. The new name takes
    // effect on reaching the key, with no blending between the two.
    n->advance(0.01f);
    EXPECT_EQ(n->slot(2).attachment, "hand2");
    n->advance(0.5f);  // wraps to 0: the first key again
    EXPECT_EQ(n->slot(2).attachment, "hand");
}

TEST_F(SpineAnimator, EntriesAndTheirEndTimes) {
    eng::SpineNode* n = demoNode();
    const eng::SpineTrackEntry* wave = n->setAnimation(0, "wave", true);
    ASSERT_NE(wave, nullptr);
    EXPECT_FLOAT_EQ(wave->endTime, 1.0f);
    // Null is the only sign of failure. The entry that was playing stays current and keeps its
    // address, which the next line compares.
    EXPECT_EQ(n->setAnimation(0, "fly", true), nullptr);
    EXPECT_EQ(n->current(0), wave) << "an unknown name leaves the track";
    // Track numbers run from 0 to MAX_TRACKS - 1, so the count itself is already out of range, as
    // is -1.
    EXPECT_EQ(n->setAnimation(eng::SpineNode::MAX_TRACKS, "wave", true), nullptr);
    EXPECT_EQ(n->setAnimation(-1, "wave", true), nullptr);
    EXPECT_EQ(n->addAnimation(0, "fly", true, 0), nullptr);

    // After a looping entry with delay 0: at the end of its first loop.
    const eng::SpineTrackEntry* jump = n->addAnimation(0, "jump", false, 0);
    ASSERT_NE(jump, nullptr);
    EXPECT_FLOAT_EQ(jump->endTime, 0.5f);
    // The stored delay is counted from the start of the entry before it. A requested delay of 0 is
    // turned into that entry's end time, here the 1.0 s of one "wave" loop.
    EXPECT_FLOAT_EQ(jump->delay, 1.0f);
    // After the queued one-shot with a delay: 0.2 s into it.
    const eng::SpineTrackEntry* wave2 = n->addAnimation(0, "wave", false, 0.2f);
    ASSERT_NE(wave2, nullptr);
    // A positive delay is stored as given, so this entry starts 0.2 s into "jump" and cuts off the
    // rest of its 0.5 s.
    EXPECT_FLOAT_EQ(wave2->delay, 0.2f);
    // The playing entry is not counted: "wave" is current, and "jump" and the second "wave" wait
    // behind it.
    EXPECT_EQ(n->queued(0), 2u);
    n->advance(0.9f);
    EXPECT_EQ(n->current(0)->animation, "wave");
    // The total is now 1.1 s. "jump" was due at 1.0 s, and the 0.1 s beyond that is credited to
    // it, so switching loses no time however coarse the steps are.
    n->advance(0.2f);
    ASSERT_EQ(n->current(0)->animation, "jump");
    EXPECT_NEAR(n->current(0)->time, 0.1f, 1e-5);
    // This brings "jump" to 0.25 s. The next entry was due at 0.2 s, so it becomes current with
    // the remaining 0.05 s.
    n->advance(0.15f);
    ASSERT_EQ(n->current(0)->animation, "wave");
    EXPECT_NEAR(n->current(0)->time, 0.05f, 1e-5);
    EXPECT_EQ(n->queued(0), 0u);

    // A negative delay counts back from the end of a one-shot.
    ASSERT_NE(n->setAnimation(0, "jump", false), nullptr);
    // "jump" lasts 0.5 s, so a delay of -0.1 gives 0.5 - 0.1 = 0.4 s from its start.
    EXPECT_FLOAT_EQ(n->addAnimation(0, "wave", true, -0.1f)->delay, 0.4f);
    // On an empty track an added entry waits its delay from now.
    const eng::SpineTrackEntry* late = n->addAnimation(1, "jump", false, 0.3f);
    ASSERT_NE(late, nullptr);
    // With nothing before it the entry becomes current at once, although its animation only begins
    // when the delay has run out.
    EXPECT_EQ(n->current(1), late);
    // The first 0.3 s use up the delay and the other 0.25 s play the animation, just reaching the
    // key that lifts the root by 20.
    n->advance(0.3f + 0.25f);
    EXPECT_NEAR(n->current(1)->time, 0.25f, 1e-5);
    EXPECT_NEAR(n->bone(0).worldY, 20, 1e-4) << "track 1 jumps on its stepped key";
    // Adding NaN to a running time would leave it NaN for good, so the step has to be dropped
    // before it reaches the tracks.
    n->advance(std::nanf(""));
    EXPECT_NEAR(n->current(1)->time, 0.25f, 1e-5) << "a bad time step counts as none";
}

// ---- through the files and on real GL -----------------------------------------------------------

const unsigned kBlue = 0x0000FFFF;
// Colours are packed with red in the top byte, then green, blue and alpha in the lowest, the order
// in which at() results are compared.
const unsigned kGreen = 0x00FF00FF;
const unsigned kWhite = 0xFFFFFFFF;
const unsigned kBlack = 0x000000FF;

class SpineFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto gl = eng::EglGl::create(128, 128, &error);
        // A fatal failure in SetUp makes gtest skip the test body, so on a machine without EGL the
        // tests fail here and do not go on to use a rig that never started.
        ASSERT_TRUE(gl) << "no EGL context: " << error;
        m_dir = rtest::scratchDir();
        // The folder path is joined to names without a separator, so scratchDir() is expected to
        // end in a slash.
        eng::FileAccess::makeDirs(m_dir + "spine");
        for (const char* f : {"DemoSpine.json", "DemoSpine.atlas", "DemoSpine.png"}) copy("demo/spine/", f, "spine/");
        for (const char* f : {"missing_bones.json", "page_outside.atlas", "missing_region.atlas"})
            copy("tests/engine/scene/spine/data/", f, "spine/");
        // The GL object is handed over to the rig, and gl is empty from here on.
        ASSERT_TRUE(m_rig.start(std::move(gl)));
        m_rig.frame();
    }
    void TearDown() override { m_rig.stop(); }
    void copy(const std::string& from, const std::string& name, const std::string& to) {
        eng::Bytes b = eng::FileAccess::shared().readFile(std::string(GAME_SOURCE_DIR) + "/" + from + name);
        // A failed ASSERT leaves only this helper and SetUp carries on, but gtest still counts it
        // as fatal and skips the test body.
        ASSERT_FALSE(b.empty()) << name;
        ASSERT_TRUE(eng::FileAccess::writeFile(m_dir + to + name, b.data(), b.size()));
    }
    unsigned at(int x, int y) {
        auto img = m_rig.readFrame();
        // Callers count y upwards from the bottom as the scene does, while image rows count down
        // from the top. In the 128 high frame y 32 becomes row 128 - 1 - 32 = 95. Each call reads
        // the frame back again.
        return rtest::pixel(*img, x, img->getHeight() - 1 - y);
    }

    rtest::StageRig m_rig;
    std::string m_dir;
};

TEST_F(SpineFiles, MissingUnreadableAndInvalidFilesGiveNull) {
    eng::testing::LogCapture log;
    struct Case {
        const char* json;
        const char* atlas;
        const char* logged;
    };
    const Case cases[] = {
        {"spine/nothing.json", "spine/DemoSpine.atlas", "missing or empty"},
        {"spine/DemoSpine.json", "spine/nothing.atlas", "missing or empty"},
        {"spine/missing_bones.json", "spine/DemoSpine.atlas", "no \"bones\""},
        {"spine/DemoSpine.json", "spine/page_outside.atlas", "leaves the resource folders"},
        {"../spine/DemoSpine.json", "spine/DemoSpine.atlas", "leaves the resource folders"},
        {"spine/DemoSpine.json", "/etc/passwd", "leaves the resource folders"},
        {"spine/DemoSpine.json", "", "leaves the resource folders"},
    };
    for (const Case& c : cases) {
        // Several cases expect the same words, so without clearing, a line logged by an earlier
        // case could satisfy a later one.
        log.clear();
        EXPECT_EQ(eng::SpineNode::createWithFile(c.json, c.atlas, 1.0f), nullptr) << c.json << " " << c.atlas;
        EXPECT_TRUE(log.contains(c.logged)) << c.json << " " << c.atlas;
    }
    // A region the atlas lacks draws nothing and is logged once.
    log.clear();
    eng::SpineNode* n = eng::SpineNode::createWithFile("spine/DemoSpine.json", "spine/missing_region.atlas", 1.0f);
    ASSERT_NE(n, nullptr);
    n->setSkin("blue");
    // Posing again gives the node another chance to report the missing region, which is what makes
    // the count of one line below meaningful.
    n->advance(0.1f);
    EXPECT_EQ(n->quads().size(), 2u) << "body and arm; the hand's region is missing";
    int lines = 0;
    // The comparison adds 1 for each line that has the text and 0 for the others.
    for (const std::string& l : log.lines()) lines += l.find("'green' is not in the atlas") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

// The demo skeleton in skin "blue" at (64, 32): the blue body square round
// the root, the blue arm bar up the arm bone, the green hand square at the
// arm's end; then the arm turned by "wave" and the root lifted by "jump".
TEST_F(SpineFiles, RegionsDrawAtTheirKeyedPlaces) {
    eng::SpineNode* n = eng::SpineNode::createWithFile("spine/DemoSpine.json", "spine/DemoSpine.atlas", 1.0f);
    ASSERT_NE(n, nullptr);
    ASSERT_TRUE(n->setSkin("blue"));
    n->setPosition(64, 32);
    m_rig.scene()->addChild(n);
    ASSERT_NE(n->setAnimation(0, "wave", false), nullptr);
    m_rig.frame();
    n->setAnimation(0, "wave", false);  // the frame's own step is not part of the test
    // Brings the bones to the start of "wave" without letting time pass, since the track was just
    // set back to 0.
    n->pose();
    m_rig.frame();
    // t = 0: arm straight up (bar 8 wide from y 32 to 72), hand at (64, 72).
    EXPECT_TRUE(rtest::near(at(56, 32), kBlue)) << std::hex << at(56, 32);
    EXPECT_TRUE(rtest::near(at(64, 55), kBlue)) << std::hex << at(64, 55);
    EXPECT_TRUE(rtest::near(at(64, 72), kGreen)) << std::hex << at(64, 72);
    EXPECT_TRUE(rtest::near(at(90, 32), kBlack)) << std::hex << at(90, 32);

    // t = 0.5: the arm at 135 degrees, the hand switched to white.
    n->advance(0.5f);
    m_rig.frame();
    // Halfway through "wave" the arm stands at 90 + 45 = 135 degrees. The hand is then 40 * cos
    // 135 = -28.3 and 40 * sin 135 = 28.3 from the root, at about (35.7, 60.3).
    const float hx = 64 + 40 * std::cos(135 * 3.14159265f / 180), hy = 32 + 40 * std::sin(135 * 3.14159265f / 180);
    EXPECT_TRUE(rtest::near(at(static_cast<int>(hx), static_cast<int>(hy)), kWhite))
        << std::hex << at(static_cast<int>(hx), static_cast<int>(hy));
    EXPECT_TRUE(rtest::near(at(64, 72), kBlack)) << "the hand left: " << std::hex << at(64, 72);

    // "jump" at 0.3: the root 20 higher, the arm back at its setup angle.
    n->setAnimation(0, "jump", false);
    n->advance(0.3f);
    m_rig.frame();
    EXPECT_TRUE(rtest::near(at(56, 52), kBlue)) << std::hex << at(56, 52);
    EXPECT_TRUE(rtest::near(at(64, 24), kBlack)) << "the body left its old place: " << std::hex << at(64, 24);
    // Takes out the green byte. At 0.3 s the slot's green and alpha are both near 1 - 0.3 / 0.5 =
    // 0.4, so the pixel is neither black nor full green. The wide band leaves room for blending
    // and for the frame's own time step. The hand is at y 32 + 20 + 40 = 92.
    const unsigned hand = (at(64, 92) >> 16) & 0xFF;
    EXPECT_GT(hand, 0x10u) << "the hand, fading: " << std::hex << at(64, 92);
    EXPECT_LT(hand, 0xF0u) << "the hand, fading: " << std::hex << at(64, 92);
}

TEST_F(SpineFiles, SkinsChooseTheRegions) {
    eng::SpineNode* n = eng::SpineNode::createWithFile("spine/DemoSpine.json", "spine/DemoSpine.atlas", 1.0f);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->quads().size(), 1u) << "without a skin only \"default\" answers: the hand";
    ASSERT_TRUE(n->setSkin("red"));
    ASSERT_EQ(n->quads().size(), 3u);
    // Copied out before the skin changes, because the quads are read again for "blue" below. Quad
    // 0 belongs to the body, and quad 2 to the hand.
    const float redU = n->quads()[0].tl.u;
    EXPECT_FALSE(n->setSkin("green"));
    EXPECT_EQ(n->skinName(), "red") << "an unknown skin changes nothing";
    ASSERT_TRUE(n->setSkin("blue"));
    EXPECT_FLOAT_EQ(redU, 0.0f);
    EXPECT_FLOAT_EQ(n->quads()[0].tl.u, 0.25f) << "the blue square is the page's second";
    EXPECT_FLOAT_EQ(n->quads()[2].tl.u, 0.5f) << "the hand stays green from \"default\"";
}

}  // namespace
