/*
 * Turns a particle description into running state: initWithConfig validates and copies the
 * settings, sizes the particle list and the quad atlas to the same limit, and picks the program,
 * blending and texture. Each update then emits by accumulated time, ages and moves the live
 * particles, drops the expired ones and rewrites the atlas from those that are left. draw only
 * submits the quads that the last update built, so a change to the particles shows after the next
 * update. Settings are read either from a process-wide source or straight from the file.
 */
#include "engine/scene/particle_emitter.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"
#include "engine/data/plist.h"
#include "engine/render/gl_program.h"
#include "engine/render/image.h"
#include "engine/render/program_store.h"
#include "engine/render/texture.h"
#include "engine/render/texture_store.h"

namespace eng {

namespace {

// The function-local static is built on first use, so a source may be set even while other static
// objects are still being constructed.
ParticleEmitter::DescriptionSource& source() {
    static ParticleEmitter::DescriptionSource s;
    return s;
}

Color4F colorAt(const PlistValue& d, const std::string& prefix) {
    return Color4F{d.floatAt(prefix + "Red"), d.floatAt(prefix + "Green"), d.floatAt(prefix + "Blue"),
                   d.floatAt(prefix + "Alpha")};
}

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// Stops at the first '=' and skips spaces, tabs and line breaks; any other character outside the
// alphabet fails the whole text. Empty output counts as failure too.
bool base64Decode(const std::string& in, std::vector<unsigned char>& out) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    out.clear();
    unsigned buffer = 0;
    int bits = 0;
    for (char c : in) {
        if (c == '=') break;
        if (c == '\n' || c == '\r' || c == ' ' || c == '\t') continue;
        const auto pos = alphabet.find(c);
        if (pos == std::string::npos) return false;
        // Each character adds six bits at the low end and a byte leaves once eight are waiting.
        // For "TW" the values 19 and 22 give 1238 with 12 bits held; shifting right by 4 yields
        // 77, the letter M, and 4 bits wait for the next character. Old bits running off the top
        // do no harm, since the mask keeps only the byte wanted.
        buffer = (buffer << 6) | static_cast<unsigned>(pos);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>((buffer >> bits) & 0xFF));
        }
    }
    return !out.empty();
}

// Inflates gzip (or zlib) data; refuses output past `limit` bytes.
bool inflateAll(const std::vector<unsigned char>& in, std::vector<unsigned char>& out, std::size_t limit) {
    z_stream z{};
    // Window bits of 15 plus 32 make zlib detect a gzip or zlib header by itself.
    if (inflateInit2(&z, 15 + 32) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    out.clear();
    unsigned char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
        // Checked after each chunk, so memory use passes the limit by at most one 16384-byte chunk
        // before the data is refused.
        if (out.size() > limit) {
            rc = Z_MEM_ERROR;
            break;
        }
        // Input is used up and the chunk has room left, so no more output can come. rc is still
        // Z_OK here, which makes the result false.
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;  // truncated
    }
    // Every path after a successful init comes through here, so zlib's own state is freed on
    // failure as well.
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

// Keeps the trailing slash so that a file name can be appended directly: "fx/fire.plist" gives
// "fx/", and a name without a slash gives the empty text.
std::string folderOf(const std::string& file) {
    const auto slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

}  // namespace

// Values are taken as they stand. The limits on particle count, emitter type and position type are
// applied later, in initWithConfig.
void ParticleConfig::readFrom(const PlistValue& d) {
    maxParticles = d.intAt("maxParticles");
    angle = d.floatAt("angle");
    angleVariance = d.floatAt("angleVariance");
    duration = d.floatAt("duration");
    blendFuncSource = d.intAt("blendFuncSource");
    blendFuncDestination = d.intAt("blendFuncDestination");
    startColor = colorAt(d, "startColor");
    startColorVariance = colorAt(d, "startColorVariance");
    finishColor = colorAt(d, "finishColor");
    finishColorVariance = colorAt(d, "finishColorVariance");
    startParticleSize = d.floatAt("startParticleSize");
    startParticleSizeVariance = d.floatAt("startParticleSizeVariance");
    finishParticleSize = d.floatAt("finishParticleSize");
    finishParticleSizeVariance = d.floatAt("finishParticleSizeVariance");
    sourcePosition = Point(d.floatAt("sourcePositionx"), d.floatAt("sourcePositiony"));
    sourcePositionVariance = Point(d.floatAt("sourcePositionVariancex"), d.floatAt("sourcePositionVariancey"));
    rotationStart = d.floatAt("rotationStart");
    rotationStartVariance = d.floatAt("rotationStartVariance");
    rotationEnd = d.floatAt("rotationEnd");
    rotationEndVariance = d.floatAt("rotationEndVariance");
    emitterType = d.intAt("emitterType");
    gravity = Point(d.floatAt("gravityx"), d.floatAt("gravityy"));
    speed = d.floatAt("speed");
    speedVariance = d.floatAt("speedVariance");
    radialAcceleration = d.floatAt("radialAcceleration");
    radialAccelVariance = d.floatAt("radialAccelVariance");
    tangentialAcceleration = d.floatAt("tangentialAcceleration");
    tangentialAccelVariance = d.floatAt("tangentialAccelVariance");
    maxRadius = d.floatAt("maxRadius");
    maxRadiusVariance = d.floatAt("maxRadiusVariance");
    minRadius = d.floatAt("minRadius");
    rotatePerSecond = d.floatAt("rotatePerSecond");
    rotatePerSecondVariance = d.floatAt("rotatePerSecondVariance");
    particleLifespan = d.floatAt("particleLifespan");
    particleLifespanVariance = d.floatAt("particleLifespanVariance");
    textureFileName = d.stringAt("textureFileName");
    textureImageData = d.stringAt("textureImageData");
    disturbScene = d.boolAt("disturbScene");
    positionType = d.intAt("positionType");
}

void ParticleEmitter::setDescriptionSource(DescriptionSource s) { source() = std::move(s); }

bool ParticleEmitter::readDescription(const std::string& file, ParticleConfig& out) {
    Bytes bytes;
    if (!FileAccess::shared().readFile(file, "rb", false, bytes)) return false;
    PlistValue dict;
    if (!PlistValue::parse(bytes.data(), bytes.size(), dict) || !dict.isDict()) return false;
    // Reset only after the parse succeeds, so a failed read leaves the caller's settings
    // untouched.
    out = ParticleConfig{};
    out.readFrom(dict);
    return true;
}

ParticleEmitter* ParticleEmitter::create(const std::string& file) {
    auto* p = new ParticleEmitter();
    if (!p->initWithFile(file)) {
        // The new object is still owned here, so a failed init must release it; on success that
        // ownership passes to the autorelease pool.
        p->release();
        return nullptr;
    }
    p->autorelease();
    return p;
}

ParticleEmitter::~ParticleEmitter() = default;

bool ParticleEmitter::initWithFile(const std::string& file) {
    // Once a source is set it is the sole authority: a null from it is a failure, with no fallback
    // to reading the file. The pointer need only stay valid for this call, because initWithConfig
    // copies the settings.
    if (source()) {
        const ParticleConfig* c = source()(file);
        if (!c) {
            logLine("[scene] particle description %s cannot be read", file.c_str());
            return false;
        }
        return initWithConfig(*c, file);
    }
    ParticleConfig c;
    if (!readDescription(file, c)) {
        logLine("[scene] particle description %s cannot be read", file.c_str());
        return false;
    }
    return initWithConfig(c, file);
}

bool ParticleEmitter::initWithConfig(const ParticleConfig& config, const std::string& file) {
    // Tested before any member changes, so a refused description leaves the emitter as it was. It
    // also makes the cast to Mode below valid.
    if (config.emitterType != GRAVITY && config.emitterType != RADIUS) {
        assertBox(__FILE__, __func__, __LINE__);
        return false;
    }
    m_config = config;
    m_mode = static_cast<Mode>(config.emitterType);
    m_total = std::max(0, config.maxParticles);
    if (m_total > MAX_PARTICLES) {
        logLine("[scene] particle description %s asks for %d particles; %d are kept", file.c_str(), m_total,
                MAX_PARTICLES);
        m_total = MAX_PARTICLES;
    }
    if (config.particleLifespan <= 0) {
        // The rate would divide by the life span: such a system emits nothing.
        logLine("[scene] particle description %s has a life span of %g: nothing is emitted", file.c_str(),
                config.particleLifespan);
        m_emissionRate = 0;
    } else {
        // Spreads the full count over one mean life span, so births replace deaths once the system
        // is full: 100 particles living 2 seconds give 50 a second.
        m_emissionRate = m_total / config.particleLifespan;
    }
    m_particles.clear();
    m_particles.reserve(static_cast<std::size_t>(m_total));
    // The atlas gets room for at least one quad even when the particle count is 0.
    m_atlas = Ref<QuadAtlas>::adopt(new QuadAtlas(nullptr, std::max(1, m_total)));
    m_blendSrc = static_cast<GLenum>(config.blendFuncSource);
    m_blendDst = static_cast<GLenum>(config.blendFuncDestination);
    // Zero is GL_ZERO, so a pair of zeros, as missing keys give, would write black whatever the
    // texture holds. Premultiplied blending takes its place.
    if (m_blendSrc == 0 && m_blendDst == 0) {
        m_blendSrc = GL_ONE;
        m_blendDst = GL_ONE_MINUS_SRC_ALPHA;
    }

    Renderer* r = Renderer::current();
    if (r) m_program = r->programs().programForKey(ProgramStore::POSITION_TEXTURE_COLOR);

    // The texture: a file beside the description, else the embedded image.
    Texture* tex = nullptr;
    if (!config.textureFileName.empty()) {
        if (!FileAccess::isContainedPath(config.textureFileName)) {
            logLine("[scene] particle texture %s leaves the resource tree; not loaded", config.textureFileName.c_str());
        } else if (r) {
            tex = r->textures().load(folderOf(file) + config.textureFileName);
        }
    }
    // Reached when no file is named, when its path was refused or when loading gave nothing. The
    // steps run in order and stop at the first failure: base64 text, then inflation to at most 64
    // MiB, then the image decoder.
    if (!tex && !config.textureImageData.empty() && r) {
        std::vector<unsigned char> packed, plain;
        auto img = Ref<Image>::adopt(new Image());
        if (base64Decode(config.textureImageData, packed) && inflateAll(packed, plain, 64u * 1024 * 1024) &&
            img->initWithData(plain.data(), plain.size())) {
            tex = r->textures().addImage(img.get(), file + "#embedded");
        } else {
            logLine("[scene] particle description %s: the embedded texture cannot be decoded", file.c_str());
        }
    }
    m_atlas->setTexture(tex);
    // Comes after the program and blending are chosen, because switching the flag on replaces
    // both.
    setDisturbScene(config.disturbScene);
    // Out-of-range values go to the nearest end: -3 becomes FREE and 7 becomes GROUPED.
    m_positionType = static_cast<PositionType>(std::clamp(config.positionType, 0, 2));
    m_elapsed = 0;
    m_emitCounter = 0;
    m_active = true;
    return true;
}

// The atlas holds the texture, so a call before initWithConfig has no effect.
void ParticleEmitter::setTexture(Texture* texture) {
    if (m_atlas) m_atlas->setTexture(texture);
}

Texture* ParticleEmitter::texture() const { return m_atlas ? m_atlas->texture() : nullptr; }

void ParticleEmitter::setShaderProgram(GlProgram* program) { m_program = program; }

// The flag is set even when the distortion program cannot be loaded. The program, blending and
// uniform then stay as they were, and draw still submits nothing.
void ParticleEmitter::setDisturbScene(bool on) {
    m_disturbScene = on;
    Renderer* r = Renderer::current();
    if (on) {
        GlProgram* p = r ? r->programs().loadShaderFromFile(
                               "PosTexcScene.vsh", "SceneDisturb.psh",
                               ProgramStore::MASK_POSITION | ProgramStore::MASK_COLOR | ProgramStore::MASK_TEXCOORD)
                         : nullptr;
        if (p) {
            m_program = p;
            m_blendSrc = GL_ONE;
            m_blendDst = GL_ONE_MINUS_SRC_ALPHA;
            // An existing uniform is kept, so switching on again does not put a changed scale back
            // to 0.02.
            if (!m_disturbScale) m_disturbScale = std::make_unique<CCUniform1f>("disturbScale", 0.02f);
        }
        return;
    }
    if (r)
        if (GlProgram* p = r->programs().programForKey(ProgramStore::POSITION_TEXTURE_COLOR)) m_program = p;
    m_disturbScale.reset();
}

void ParticleEmitter::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleEmitter::onExit() {
    // Particles and the elapsed time are kept, so a node that enters again resumes where it
    // stopped.
    unscheduleUpdate();
    Node::onExit();
}

// Ends emission only. Live particles keep moving in update until their time runs out.
void ParticleEmitter::stopSystem() {
    m_active = false;
    m_elapsed = m_config.duration;
    m_emitCounter = 0;
}

// The random generator is not rewound, so a restart gives different particles unless seed is
// called first.
void ParticleEmitter::resetSystem() {
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    m_particles.clear();
    if (m_atlas) m_atlas->removeAllQuads();
}

// Maps the generator's whole range onto -1 to 1, both ends included. Each call advances the
// generator, so adding, dropping or reordering calls changes every later particle of a seeded run.
float ParticleEmitter::randomMinus1To1() {
    return static_cast<float>(m_random() - m_random.min()) / static_cast<float>(m_random.max() - m_random.min()) *
               2.0f -
           1.0f;
}

void ParticleEmitter::addParticle() {
    const ParticleConfig& c = m_config;
    Particle p;
    p.timeToLive = std::max(0.0f, c.particleLifespan + c.particleLifespanVariance * randomMinus1To1());
    // Draws happen one statement at a time: the order of a call's arguments
    // is the compiler's choice, and a seeded run must give the same
    // particles whatever the compiler.
    const float rx = randomMinus1To1();
    const float ry = randomMinus1To1();
    p.pos = Point(c.sourcePosition.x + c.sourcePositionVariance.x * rx,
                  c.sourcePosition.y + c.sourcePositionVariance.y * ry);
    // Elements of a braced list are evaluated left to right, so these four draws have a fixed
    // order; parentheses would lose that guarantee.
    Color4F start{clamp01(c.startColor.r + c.startColorVariance.r * randomMinus1To1()),
                  clamp01(c.startColor.g + c.startColorVariance.g * randomMinus1To1()),
                  clamp01(c.startColor.b + c.startColorVariance.b * randomMinus1To1()),
                  clamp01(c.startColor.a + c.startColorVariance.a * randomMinus1To1())};
    Color4F end{clamp01(c.finishColor.r + c.finishColorVariance.r * randomMinus1To1()),
                clamp01(c.finishColor.g + c.finishColorVariance.g * randomMinus1To1()),
                clamp01(c.finishColor.b + c.finishColorVariance.b * randomMinus1To1()),
                clamp01(c.finishColor.a + c.finishColorVariance.a * randomMinus1To1())};
    const float life = p.timeToLive > 0 ? p.timeToLive : 1.0f;
    p.color = start;
    // Rates are per second: red going from 1 to 0 over a 2 second life gives -0.5.
    p.deltaColor =
        Color4F{(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life, (end.a - start.a) / life};
    p.size = std::max(0.0f, c.startParticleSize + c.startParticleSizeVariance * randomMinus1To1());
    // A finishing size of -1 keeps the starting size.
    const float endSize = c.finishParticleSize == -1
                              ? p.size
                              : std::max(0.0f, c.finishParticleSize + c.finishParticleSizeVariance * randomMinus1To1());
    p.deltaSize = (endSize - p.size) / life;
    p.rotation = c.rotationStart + c.rotationStartVariance * randomMinus1To1();
    const float endRotation = c.rotationEnd + c.rotationEndVariance * randomMinus1To1();
    p.deltaRotation = (endRotation - p.rotation) / life;
    if (m_positionType == FREE)
        p.startPos = convertToWorldSpace(Point(0, 0));
    else if (m_positionType == RELATIVE)
        p.startPos = position();
    // Converted to radians once here. In gravity mode it is the launch direction, in radius mode
    // the starting angle on the circle.
    const float a = (c.angle + c.angleVariance * randomMinus1To1()) * static_cast<float>(M_PI) / 180.0f;
    if (m_mode == GRAVITY) {
        const float s = c.speed + c.speedVariance * randomMinus1To1();
        p.dir = Point(std::cos(a) * s, std::sin(a) * s);
        p.radialAccel = c.radialAcceleration + c.radialAccelVariance * randomMinus1To1();
        p.tangentialAccel = c.tangentialAcceleration + c.tangentialAccelVariance * randomMinus1To1();
    } else {
        // The end radius has no variance in these descriptions.
        p.radius = c.maxRadius + c.maxRadiusVariance * randomMinus1To1();
        // Chosen so that the radius arrives at minRadius just as the life ends: 100 down to 20
        // over 4 seconds is -20 a second.
        p.deltaRadius = (c.minRadius - p.radius) / life;
        p.angle = a;
        // The stored value is in radians per second, to match p.angle, which update advances with
        // it.
        p.degreesPerSecond =
            (c.rotatePerSecond + c.rotatePerSecondVariance * randomMinus1To1()) * static_cast<float>(M_PI) / 180.0f;
    }
    m_particles.push_back(p);
}

void ParticleEmitter::update(float dt) {
    needTravel();
    if (m_active && m_emissionRate > 0) {
        const float rate = 1.0f / m_emissionRate;
        // A full system gathers no time, so it does not release a burst of particles once places
        // come free.
        if (particleCount() < m_total) m_emitCounter += dt;
        // One long frame can emit several particles, and the remainder carries over. At 50 a
        // second the interval is 0.02, so a dt of 0.05 emits two and leaves 0.01.
        while (particleCount() < m_total && m_emitCounter > rate) {
            addParticle();
            m_emitCounter -= rate;
        }
        m_elapsed += dt;
        // A duration of -1 never ends. A duration of 0 stops after the first update with a
        // positive dt, which may already have emitted.
        if (m_config.duration != DURATION_INFINITY && m_config.duration < m_elapsed) stopSystem();
    }
    for (std::size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, which avoids shifting the list but changes the
            // drawing order. The index stays put so that the moved particle is still aged in this
            // pass.
            m_particles[i] = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        if (m_mode == GRAVITY) {
            Point radial;
            const float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
            // A particle exactly on the origin has no outward direction, and dividing by its
            // length of 0 would spoil its position for good.
            if (len > 0) radial = Point(p.pos.x / len, p.pos.y / len);
            // The outward direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
            Point tangential(-radial.y, radial.x);
            const Point accel(radial.x * p.radialAccel + tangential.x * p.tangentialAccel + m_config.gravity.x,
                              radial.y * p.radialAccel + tangential.y * p.tangentialAccel + m_config.gravity.y);
            // Velocity changes first and the position then uses the new velocity; swapping the two
            // lines would alter every path.
            p.dir = Point(p.dir.x + accel.x * dt, p.dir.y + accel.y * dt);
            p.pos = Point(p.pos.x + p.dir.x * dt, p.pos.y + p.dir.y * dt);
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // Rebuilt from angle and radius alone, so the source position drawn at birth has no
            // effect in this mode. Angle 0 with radius 50 lies at (-50, 0), on the left.
            p.pos = Point(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color = Color4F{p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                          p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt};
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
    buildQuads();
}

// Rewrites the quads from the particle list, in list order, and must run after any change to that
// list. FREE measures the emitter's movement in world space; RELATIVE measures it by the node's
// own position, so particles still follow a moving parent.
void ParticleEmitter::buildQuads() {
    if (!m_atlas) return;
    const bool premultiplied = texture() && texture()->hasPremultipliedAlpha();
    Point now;
    if (m_positionType == FREE)
        now = convertToWorldSpace(Point(0, 0));
    else if (m_positionType == RELATIVE)
        now = position();
    int n = 0;
    for (const Particle& p : m_particles) {
        Point at = p.pos;
        // Takes back the emitter's movement since birth so that the particle stays behind. Born at
        // emitter x 100 with its own x at 5, it is placed at -25 once the emitter reaches 130,
        // which is still 105 outside.
        if (m_positionType != GROUPED) at = Point(p.pos.x - (now.x - p.startPos.x), p.pos.y - (now.y - p.startPos.y));
        const float h = p.size / 2;
        // The minus sign makes a positive rotation turn clockwise, with y pointing up.
        const float rad = -p.rotation * static_cast<float>(M_PI) / 180.0f;
        const float cr = std::cos(rad), sr = std::sin(rad);
        auto corner = [&](float x, float y) { return Point(at.x + x * cr - y * sr, at.y + x * sr + y * cr); };
        // Clamps before converting, since colours can drift slightly past 0 or 1 as the rates add
        // up. The fraction is dropped: 0.5 gives 127.
        auto byte = [](float v) { return static_cast<std::uint8_t>(clamp01(v) * 255.0f); };
        const float a = clamp01(p.color.a);
        // Premultiplied texels already carry their alpha, so the tint must carry its own as well.
        // Otherwise fading particles would lose alpha but keep their brightness.
        const Color4B color{byte(premultiplied ? p.color.r * a : p.color.r),
                            byte(premultiplied ? p.color.g * a : p.color.g),
                            byte(premultiplied ? p.color.b * a : p.color.b), byte(a)};
        Quad q;
        const Point tl = corner(-h, h), bl = corner(-h, -h), tr = corner(h, h), br = corner(h, -h);
        q.tl = {tl.x, tl.y, 0, color, 0, 0};
        q.bl = {bl.x, bl.y, 0, color, 0, 1};
        q.tr = {tr.x, tr.y, 0, color, 1, 0};
        q.br = {br.x, br.y, 0, color, 1, 1};
        // Emission stops at m_total, the size the atlas was made with, so the index stays within
        // it.
        m_atlas->updateQuad(q, n++);
    }
    // Cuts off quads left over from an earlier update that had more particles.
    m_atlas->setTotalQuads(n);
}

Rect ParticleEmitter::particleBounds() const {
    if (!m_atlas || m_atlas->totalQuads() == 0) return Rect();
    // The extremes start inverted so that the first corner replaces all four.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (int i = 0; i < m_atlas->totalQuads(); ++i) {
        const Quad& q = m_atlas->quads()[i];
        for (const QuadVertex* v : {&q.tl, &q.bl, &q.tr, &q.br}) {
            x0 = std::min(x0, v->x);
            y0 = std::min(y0, v->y);
            x1 = std::max(x1, v->x);
            y1 = std::max(y1, v->y);
        }
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void ParticleEmitter::draw() {
    // A system meant for the distortion pass draws nothing of its own.
    if (m_disturbScene || !canDraw() || !m_atlas || m_atlas->totalQuads() == 0 || !texture() || !m_program) return;
    Renderer* r = Renderer::current();
    if (!r) return;
    // GL sets uniforms on the program in use, so this must precede the uniform call.
    m_program->use();
    m_program->setUniformsForBuiltins();
    r->blendFunc(m_blendSrc, m_blendDst);
    m_atlas->drawQuads();
}

}  // namespace eng
