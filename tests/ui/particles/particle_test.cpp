/*
 * Writes small particle descriptions into a scratch directory, builds emitters from them and
 * checks caching, emission, motion, textures, the distortion flag and the cut on particle counts.
 * The fixture installs a file access object that counts reads and a GL object that records draws,
 * so its tests can look at both without a real context. Those installs are process-wide, so SetUp
 * makes them before an emitter is created and TearDown undoes them. The last test works without
 * the fixture and counts real pixels through EGL.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cmath>
#include <string>

#include "engine/testing/captures.h"
#include "engine/render/gles2/egl_gl.h"
#include "engine/render/headless/recording_gl.h"
#include "engine/scene/particle_emitter.h"
#include "tests/engine/render/scene_fixture.h"
#include "tests/ui/extensions/shader_files.h"
#include "ui/particle_data_cache.h"

namespace {

// A description with the keys a test changes, the rest typical values.
struct Description {
    // Emission rate is this number over the life span, so the defaults give 10 / 1 s = 10
    // particles a second.
    int maxParticles = 10;
    float lifespan = 1.0f;
    int emitterType = 0;
    // A value of -1 does not stop emission: the gravity test leaves it so, and its particle is
    // born after 2 s.
    float duration = -1;
    std::string texture = "dot.png";
    std::string embedded;
    bool disturb = false;
    float speed = 0;
    float gravityY = 0;
    float maxRadius = 0, minRadius = 0, rotatePerSecond = 0;

    std::string text() const {
        // std::to_string prints a float with six decimals, so 0.1f is written as 0.100000.
        auto real = [](const char* k, float v) {
            return std::string("<key>") + k + "</key><real>" + std::to_string(v) + "</real>\n";
        };
        std::string s = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>\n";
        s += "<key>maxParticles</key><integer>" + std::to_string(maxParticles) + "</integer>\n";
        // Size stays 4 and colour stays opaque white from birth to death, so tests can predict
        // quads and pixels. Keys left out here matter too: the first test relies on a missing one
        // reading as 0.
        s += real("particleLifespan", lifespan) + real("duration", duration) + real("speed", speed) +
             real("gravityy", gravityY) + real("maxRadius", maxRadius) + real("minRadius", minRadius) +
             real("rotatePerSecond", rotatePerSecond) + real("startParticleSize", 4) + real("finishParticleSize", 4) +
             real("startColorRed", 1) + real("startColorGreen", 1) + real("startColorBlue", 1) +
             real("startColorAlpha", 1) + real("finishColorRed", 1) + real("finishColorGreen", 1) +
             real("finishColorBlue", 1) + real("finishColorAlpha", 1);
        s += "<key>emitterType</key><integer>" + std::to_string(emitterType) + "</integer>\n";
        s += "<key>blendFuncSource</key><integer>1</integer><key>blendFuncDestination</key><integer>771</integer>\n";
        // An empty name leaves the key out altogether instead of writing an empty string, and the
        // embedded image below is treated the same way.
        if (!texture.empty()) s += "<key>textureFileName</key><string>" + texture + "</string>\n";
        if (!embedded.empty()) s += "<key>textureImageData</key><string>" + embedded + "</string>\n";
        s += std::string("<key>disturbScene</key>") + (disturb ? "<true/>" : "<false/>") + "\n";
        s += "</dict></plist>\n";
        return s;
    }
};

// Counts whole-file reads, so a test can see the cache at work.
class CountingFiles : public eng::FileAccess {
public:
    bool readFile(const std::string& name, const char* mode, bool terminate, eng::Bytes& out) override {
        // Counted before the base class reads, so a failed read counts as well. The key is the
        // name exactly as the caller passed it.
        ++reads[name];
        return eng::FileAccess::readFile(name, mode, terminate, out);
    }
    std::map<std::string, int> reads;
};

// Turns each three bytes into four characters and pads the rest with "=". One byte 0x4D becomes
// 0x4D0000, whose top two groups are 19 and 16, giving "TQ==".
std::string base64(const std::vector<unsigned char>& in) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // The test adds to i instead of subtracting from size(), which is unsigned and would wrap for
    // inputs shorter than two bytes.
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        for (int k = 18; k >= 0; k -= 6) out += a[(v >> k) & 63];
    }
    // The loop leaves 0, 1 or 2 bytes. With 0 left neither branch runs and no padding is written.
    if (i + 1 == in.size()) {
        unsigned v = in[i] << 16;
        out += a[(v >> 18) & 63];
        out += a[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        // Sixteen bits fill two characters and four bits of a third, whose low two bits stay zero:
        // 0x4D 0x61 gives "TWE=".
        unsigned v = (in[i] << 16) | (in[i + 1] << 8);
        out += a[(v >> 18) & 63];
        out += a[(v >> 12) & 63];
        out += a[(v >> 6) & 63];
        out += "=";
    }
    return out;
}

std::vector<unsigned char> gzip(const std::vector<unsigned char>& in) {
    z_stream z{};
    // Adding 16 to the 15 window bits makes zlib write a gzip header and trailer instead of its
    // own zlib wrapper.
    deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The spare 1024 bytes leave room for the wrapper and for a small image that does not shrink,
    // so a single Z_FINISH call can complete.
    std::vector<unsigned char> out(in.size() + 1024);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer to the bytes produced; otherwise the unused tail would be encoded along with
    // the image.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

class Particles : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, but googletest still calls TearDown, so the
    // teardown has to cope with a stage that did not start.
    void SetUp() override {
        m_dir = rtest::scratchDir();
        auto files = std::make_unique<CountingFiles>();
        // Taken before the move, which leaves files null. The same is done with the GL object
        // below.
        m_files = files.get();
        m_files->setResourceRoot(m_dir);
        // Hands back the file access object that was in place, kept so that TearDown can restore
        // it.
        m_previous = eng::FileAccess::install(std::move(files));
        // The default description names this image, so it must be on disk before a test creates an
        // emitter.
        rtest::solidImage(4, 4, 0xFF0000FF)->saveToFile(m_dir + "dot.png");
        auto gl = std::make_unique<eng::RecordingGl>(64, 32);
        m_gl = gl.get();
        ASSERT_TRUE(m_rig.start(std::move(gl)));
        CCParticleDataCache::installAsParticleSource();
    }
    // The stage stops while the test's file access is still installed. Purging then keeps
    // descriptions parsed from this scratch directory from reaching a later test, and m_files must
    // not be used once the previous object is back.
    void TearDown() override {
        m_rig.stop();
        CCParticleDataCache::purgeCacheData();
        eng::ParticleEmitter::setDescriptionSource(nullptr);
        eng::FileAccess::install(std::move(m_previous));
    }
    // The path is joined by plain concatenation, so m_dir has to end in a separator. Writing an
    // existing name replaces the file but does not touch a description already cached under it.
    void write(const std::string& name, const Description& d) {
        const std::string t = d.text();
        eng::FileAccess::writeFile(m_dir + name, t.data(), t.size());
    }

    rtest::StageRig m_rig;
    // Borrowed: ownership went to the stage rig in SetUp. m_files is borrowed in the same way from
    // the installed file access.
    eng::RecordingGl* m_gl = nullptr;
    CountingFiles* m_files = nullptr;
    std::unique_ptr<eng::FileAccess> m_previous;
    std::string m_dir;
    // Catches message boxes for the whole test, so a test can count the failures that raise one.
    eng::testing::BoxCapture m_boxes;
};

// Two systems from one file read it once; after the purge it is read again;
// an unreadable file is not remembered.
TEST_F(Particles, DescriptionsAreParsedOnceUntilThePurge) {
    write("fire.plist", Description{});
    ASSERT_NE(eng::ParticleEmitter::create("fire.plist"), nullptr);
    ASSERT_NE(eng::ParticleEmitter::create("fire.plist"), nullptr);
    EXPECT_EQ(m_files->reads["fire.plist"], 1);
    CCParticleDataCache::purgeCacheData();
    ASSERT_NE(eng::ParticleEmitter::create("fire.plist"), nullptr);
    EXPECT_EQ(m_files->reads["fire.plist"], 2);

    // Both ways in, the emitter and the cache itself, are tried before the file exists. Had either
    // stored the failure, the create after the write would still give null.
    EXPECT_EQ(eng::ParticleEmitter::create("later.plist"), nullptr);
    EXPECT_EQ(CCParticleDataCache::sharedCache()->getDataByName("later.plist"), nullptr);
    write("later.plist", Description{});
    EXPECT_NE(eng::ParticleEmitter::create("later.plist"), nullptr) << "a file that appears later is read";

    sParticleData* rec = CCParticleDataCache::sharedCache()->getDataByName("fire.plist");
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->maxParticles, 10);
    EXPECT_EQ(rec->textureFileName, "dot.png");
    // Description::text() does not write this key, so the value comes from the reader's default.
    EXPECT_EQ(rec->rotationEnd, 0) << "a missing key reads as 0";
}

// Emission runs at total / life span; the duration stops it; a life span of
// 0 emits nothing (and says so) instead of dividing by it.
TEST_F(Particles, EmissionFollowsTheRateAndDuration) {
    Description d;
    d.maxParticles = 10;
    d.lifespan = 2.0f;  // 5 a second
    d.duration = 1.0f;
    write("burst.plist", d);
    eng::ParticleEmitter* p = eng::ParticleEmitter::create("burst.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->emissionRate(), 5.0f);
    // Ten float steps of 0.1 add up to about 1 s, perhaps a hair to either side. Hence the
    // tolerance of one particle, and the check for the end of the duration waits for an eleventh
    // step.
    for (int i = 0; i < 10; ++i) p->update(0.1f);  // one second
    EXPECT_NEAR(p->particleCount(), 5, 1);
    p->update(0.1f);
    EXPECT_FALSE(p->isActive()) << "past its duration";
    const int alive = p->particleCount();
    // Three more seconds exceed the 2 s life span, so even the youngest particle has died by the
    // end.
    for (int i = 0; i < 30; ++i) p->update(0.1f);
    EXPECT_LT(p->particleCount(), alive);
    EXPECT_EQ(p->particleCount(), 0) << "every particle outlived its life";

    // Opened before the emitter is created, so the message is caught whether creation or an update
    // logs it.
    eng::testing::LogCapture log;
    Description dead;
    dead.lifespan = 0;
    write("dead.plist", dead);
    eng::ParticleEmitter* q = eng::ParticleEmitter::create("dead.plist");
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 20; ++i) q->update(0.1f);
    EXPECT_EQ(q->particleCount(), 0);
    EXPECT_TRUE(log.contains("life span of 0"));
}

// Gravity moves particles by speed and gravity; radius mode turns them on a
// shrinking circle; any other kind fails with the box.
TEST_F(Particles, GravityAndRadiusModesMoveParticles) {
    // One particle with a life of 2 s: the rate (1 / 2 s) brings it at 2 s.
    Description g;
    g.maxParticles = 1;
    g.lifespan = 2;
    g.gravityY = -10;
    write("fall.plist", g);
    eng::ParticleEmitter* p = eng::ParticleEmitter::create("fall.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mode(), eng::ParticleEmitter::GRAVITY);
    // Nineteen steps make 1.9 s, short of the 2 s a particle needs. The next step is 0.11 so that
    // the sum, 2.01 s, passes 2 s whatever the rounding.
    for (int i = 0; i < 19; ++i) p->update(0.1f);
    EXPECT_EQ(p->particleCount(), 0);
    p->update(0.11f);  // born
    ASSERT_EQ(p->particleCount(), 1);
    const float y0 = p->quads()[0].bl.y;
    for (int i = 0; i < 10; ++i) p->update(0.1f);
    // Speed is 0, so gravity alone moves it: a second at 10 units/s² covers about 5 units, and 4
    // leaves a margin for the stepping. The corner can stand for the position because the size
    // does not change.
    EXPECT_LT(p->quads()[0].bl.y, y0 - 4) << "falls under gravity";

    Description r;
    r.maxParticles = 1;
    r.lifespan = 2;
    r.emitterType = 1;
    r.maxRadius = 20;
    r.minRadius = 0;
    r.rotatePerSecond = 90;
    write("orbit.plist", r);
    eng::ParticleEmitter* o = eng::ParticleEmitter::create("orbit.plist");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->mode(), eng::ParticleEmitter::RADIUS);
    // Stops at the update that brings the particle. The bound of 20 steps makes a system that
    // emits nothing fail at the assertion below instead of looping forever.
    for (int i = 0; i < 20 && o->particleCount() == 0; ++i) o->update(0.1f);
    o->update(0.1f);
    ASSERT_EQ(o->particleCount(), 1);
    // Opposite corners average to the centre even when the quad is rotated. Both lambdas read the
    // quads anew on each call, so they follow the updates.
    auto centre = [&] { return (o->quads()[0].bl.x + o->quads()[0].tr.x) / 2; };
    auto middleY = [&] { return (o->quads()[0].bl.y + o->quads()[0].tr.y) / 2; };
    const float d0 = std::hypot(centre(), middleY());
    for (int i = 0; i < 9; ++i) o->update(0.1f);  // one second of its two
    const float d1 = std::hypot(centre(), middleY());
    // The radius shrinks from 20 to 0 over the 2 s life: 10 a second. The
    // particle is stepped in the update that makes it, so two steps in.
    EXPECT_NEAR(d0, 18, 0.01);
    // Nine more steps of 0.1 s at 10 units a second take 9 off the 18.
    EXPECT_NEAR(d1, 9, 0.01);

    Description bad;
    bad.emitterType = 3;
    write("bad.plist", bad);
    EXPECT_EQ(eng::ParticleEmitter::create("bad.plist"), nullptr);
    // Exactly one box also shows that the two valid emitters above raised none.
    EXPECT_EQ(m_boxes.count(), 1u);
}

// Textures: a file beside the description, an embedded gzip+base64 image,
// and neither when the name leaves the resource tree or the data is damaged.
TEST_F(Particles, TexturesByFileEmbeddedOrRefused) {
    eng::FileAccess::makeDirs(m_dir + "fx");
    rtest::solidImage(2, 2, 0x00FF00FF)->saveToFile(m_dir + "fx/spark.png");
    Description beside;
    // Named without its directory: the image is looked up beside the description, in fx. Its width
    // of 2 tells it from the 4-pixel dot.png in the root.
    beside.texture = "spark.png";
    write("fx/spark.plist", beside);
    eng::ParticleEmitter* a = eng::ParticleEmitter::create("fx/spark.plist");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->texture(), nullptr);
    EXPECT_EQ(a->texture()->pixelsWide(), 2);

    std::vector<unsigned char> png;
    rtest::solidImage(3, 3, 0x0000FFFF)->encodePng(png);
    Description embedded;
    // The default name must be cleared, or text() would write both texture keys.
    embedded.texture = "";
    embedded.embedded = base64(gzip(png));
    write("embedded.plist", embedded);
    eng::ParticleEmitter* b = eng::ParticleEmitter::create("embedded.plist");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->texture(), nullptr);
    EXPECT_EQ(b->texture()->pixelsWide(), 3);

    eng::testing::LogCapture log;
    struct Case {
        const char* name;
        std::string texture, embedded, expect;
    };
    // The last row is valid base64 but holds a bare PNG without the gzip layer, so it shows that
    // the layer is required.
    const Case cases[] = {
        {"outside.plist", "../outside.png", "", "leaves the resource tree"},
        {"absolute.plist", "/etc/passwd", "", "leaves the resource tree"},
        {"garbage.plist", "", "!!!not base64!!!", "embedded texture cannot be decoded"},
        {"notgzip.plist", "", base64(png), "embedded texture cannot be decoded"},
    };
    for (const Case& c : cases) {
        Description d;
        d.texture = c.texture;
        d.embedded = c.embedded;
        write(c.name, d);
        eng::ParticleEmitter* e = eng::ParticleEmitter::create(c.name);
        // A refused texture does not fail the creation: the emitter exists and its texture is
        // null, so callers must check for that.
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->texture(), nullptr) << c.name;
        EXPECT_TRUE(log.contains(c.expect)) << c.name;
    }
}

// The distortion flag: its program and uniform while set, the default
// program and no uniform after; a flagged system draws nothing.
TEST_F(Particles, SceneDistortionSwitchesProgramAndDrawsNothing) {
    // Both shader files must exist before the emitter is created, because the flag in its
    // description selects the program built from them.
    shadertest::write(m_dir, "PosTexcScene.vsh", shadertest::kVertex);
    shadertest::write(m_dir, "SceneDisturb.psh", shadertest::kMaskWithoutMask);
    Description d;
    d.disturb = true;
    d.lifespan = 5;
    write("haze.plist", d);
    eng::ParticleEmitter* p = eng::ParticleEmitter::create("haze.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->getDisturbScene());
    // The key spells out both file names. Comparing pointers shows that the emitter uses the
    // store's shared program, not one of its own.
    EXPECT_EQ(p->shaderProgram(), m_rig.renderer().programs().programForKey("vs:PosTexcScene.vsh;ps:SceneDisturb.psh"));
    ASSERT_NE(p->disturbScale(), nullptr);
    EXPECT_FLOAT_EQ(p->disturbScale()->v[0], 0.02f);
    m_rig.scene()->addChild(p);
    for (int i = 0; i < 40; ++i) m_rig.frame();
    // Live particles are needed for the next check to mean anything, since an emitter without
    // particles would also record no draw.
    EXPECT_GT(p->particleCount(), 0);
    EXPECT_TRUE(m_gl->draws().empty());
    p->setDisturbScene(false);
    EXPECT_EQ(p->disturbScale(), nullptr);
    EXPECT_EQ(p->shaderProgram(), m_rig.renderer().programs().programForKey(eng::ProgramStore::POSITION_TEXTURE_COLOR));
    m_rig.frame();
    // Nothing was recorded before the flag was cleared, so this one draw comes from the last frame
    // and covers the whole system.
    EXPECT_EQ(m_gl->draws().size(), 1u);
    const eng::Rect box = p->particleBounds();
    EXPECT_GT(box.size.width, 0);
}

// A hostile particle count is cut instead of allocated.
TEST_F(Particles, AHugeParticleCountIsCut) {
    Description d;
    // Still fits a 32-bit int, whose maximum is 2147483647, so the emitter's own limit is what
    // cuts it.
    d.maxParticles = 2000000000;
    write("huge.plist", d);
    eng::ParticleEmitter* p = eng::ParticleEmitter::create("huge.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->totalParticles(), eng::ParticleEmitter::MAX_PARTICLES);
}

// Real pixels: a system draws its particles; the same system flagged for
// the distortion pass leaves the frame as it was.
TEST(ParticlePixels, AFlaggedSystemLeavesTheFrameUnchanged) {
    std::string error;
    auto gl = eng::EglGl::create(64, 32, &error);
    // Returns from the test at once, so a null GL object does not reach the rig.
    if (!gl) GTEST_SKIP() << "no EGL context: " << error;
    const std::string dir = rtest::scratchDir();
    rtest::solidImage(4, 4, 0xFFFFFFFF)->saveToFile(dir + "dot.png");
    shadertest::write(dir, "PosTexcScene.vsh", shadertest::kVertex);
    shadertest::write(dir, "SceneDisturb.psh", shadertest::kMaskWithoutMask);
    rtest::StageRig rig;
    ASSERT_TRUE(rig.start(std::move(gl)));
    // The unflagged round goes first and proves that this setup lights pixels; without it, zero
    // lit pixels in the second round would prove nothing.
    for (bool disturb : {false, true}) {
        Description d;
        d.disturb = disturb;
        d.maxParticles = 20;
        d.lifespan = 5;
        const std::string t = d.text();
        // Both rounds reuse one file name. That works because this test does not install the
        // particle cache, which would hand the second round the first round's description.
        eng::FileAccess::writeFile(dir + "p.plist", t.data(), t.size());
        eng::ParticleEmitter* p = eng::ParticleEmitter::create("p.plist");
        ASSERT_NE(p, nullptr);
        // The middle of the 64 x 32 frame, so a 4 x 4 particle lies wholly inside it.
        p->setPosition(32, 16);
        rig.scene()->addChild(p);
        for (int i = 0; i < 40; ++i) rig.frame();
        auto img = rig.readFrame();
        // Counts pixels whose first channel is above 128, each comparison adding 0 or 1. One white
        // particle of 4 x 4 gives 16.
        int lit = 0;
        for (int y = 0; y < img->getHeight(); ++y)
            for (int x = 0; x < img->getWidth(); ++x) lit += img->pixelAt(x, y)[0] > 128;
        if (disturb)
            EXPECT_EQ(lit, 0) << "flagged for distortion";
        else
            EXPECT_GE(lit, 16) << "a particle of 4 x 4 at the centre";
        // Takes the first system off the stage, or its particles would light the frame of the
        // flagged round.
        p->removeFromParent();
    }
    rig.stop();
}

}  // namespace
