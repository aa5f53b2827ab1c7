// A particle system drawn as quads of one texture.
//
// Its settings come from a description (a property list: emission, colours,
// sizes, spin, the gravity or radius movement, the texture by file or
// embedded), read through a process-wide source that the game points at its
// parse-once cache; without one the file is read each time. Particles move
// in the emitter's space, or stay where they were born when the position
// type is free or relative. Draws are random through the emitter's own
// seeded generator, so a run repeats exactly.
//
// The scene-distortion flag marks a system whose drawing belongs to a
// distortion pass: such a system emits and moves but draws nothing itself.
#pragma once

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/uniform.h"
#include "engine/scene/node.h"
#include "engine/scene/quad_atlas.h"

namespace eng {

class GlProgram;
class PlistValue;
class Texture;

// A particle description, as its keys name the values.
struct ParticleConfig {
    int maxParticles = 0;
    float angle = 0, angleVariance = 0, duration = 0;
    int blendFuncSource = 0, blendFuncDestination = 0;
    Color4F startColor{0, 0, 0, 0}, startColorVariance{0, 0, 0, 0};
    Color4F finishColor{0, 0, 0, 0}, finishColorVariance{0, 0, 0, 0};
    float startParticleSize = 0, startParticleSizeVariance = 0, finishParticleSize = 0, finishParticleSizeVariance = 0;
    Point sourcePosition, sourcePositionVariance;
    float rotationStart = 0, rotationStartVariance = 0, rotationEnd = 0, rotationEndVariance = 0;
    int emitterType = 0;
    Point gravity;
    float speed = 0, speedVariance = 0, radialAcceleration = 0, radialAccelVariance = 0, tangentialAcceleration = 0,
          tangentialAccelVariance = 0;
    float maxRadius = 0, maxRadiusVariance = 0, minRadius = 0;
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;
    float particleLifespan = 0, particleLifespanVariance = 0;
    std::string textureFileName, textureImageData;
    bool disturbScene = false;
    int positionType = 0;

    // Fills every value from a description dictionary; a missing key reads
    // as 0, false or the empty text.
    void readFrom(const PlistValue& dict);
};

class ParticleEmitter : public Node {
public:
    enum PositionType { FREE = 0, RELATIVE = 1, GROUPED = 2 };
    enum Mode { GRAVITY = 0, RADIUS = 1 };
    static constexpr float DURATION_INFINITY = -1;
    // A description may ask for any number of particles; more than this is
    // cut (and logged) rather than allocated.
    static constexpr int MAX_PARTICLES = 20000;

    // Where descriptions come from: the settings for a file, or null.
    using DescriptionSource = std::function<const ParticleConfig*(const std::string& file)>;
    // Process-wide; an empty function restores reading the file each time.
    static void setDescriptionSource(DescriptionSource source);
    // Reads a description file into `out` through the file access (no cache).
    static bool readDescription(const std::string& file, ParticleConfig& out);

    // An autoreleased system from a description file, or null.
    static ParticleEmitter* create(const std::string& file);
    ~ParticleEmitter() override;

    bool initWithFile(const std::string& file);
    // Applies settings; `file` locates a texture named relative to it.
    bool initWithConfig(const ParticleConfig& config, const std::string& file);

    void update(float dt) override;
    void draw() override;
    void onEnter() override;
    void onExit() override;

    void stopSystem();
    void resetSystem();
    bool isActive() const { return m_active; }
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    int totalParticles() const { return m_total; }
    float emissionRate() const { return m_emissionRate; }
    Mode mode() const { return m_mode; }
    PositionType positionType() const { return m_positionType; }
    void setPositionType(PositionType t) { m_positionType = t; }

    void setTexture(Texture* texture);
    Texture* texture() const;
    void setBlendFunc(GLenum src, GLenum dst) {
        m_blendSrc = src;
        m_blendDst = dst;
    }
    GLenum blendSrc() const { return m_blendSrc; }
    GLenum blendDst() const { return m_blendDst; }
    void setShaderProgram(GlProgram* program);
    GlProgram* shaderProgram() const { return m_program.get(); }
    // On: the distortion program ("PosTexcScene.vsh", "SceneDisturb.psh")
    // when it loads, additive-premultiplied blending and a "disturbScale"
    // uniform (0.02) owned by the system; off: the default program, the
    // uniform gone.
    void setDisturbScene(bool on);
    bool getDisturbScene() const { return m_disturbScene; }
    CCUniform1f* disturbScale() const { return m_disturbScale.get(); }

    // The box the live particles' quads cover, in the emitter's space.
    Rect particleBounds() const;
    const Quad* quads() const { return m_atlas ? m_atlas->quads() : nullptr; }
    void seed(unsigned s) { m_random.seed(s); }

private:
    struct Particle {
        Point pos, startPos;
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        // gravity mode
        Point dir;
        float radialAccel = 0, tangentialAccel = 0;
        // radius mode
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };
    float randomMinus1To1();
    void addParticle();
    void buildQuads();

    ParticleConfig m_config;
    Mode m_mode = GRAVITY;
    PositionType m_positionType = FREE;
    int m_total = 0;
    float m_emissionRate = 0;
    float m_emitCounter = 0;
    float m_elapsed = 0;
    bool m_active = false;
    bool m_disturbScene = false;
    std::vector<Particle> m_particles;
    Ref<QuadAtlas> m_atlas;
    Ref<GlProgram> m_program;
    std::unique_ptr<CCUniform1f> m_disturbScale;
    GLenum m_blendSrc = GL_ONE;
    GLenum m_blendDst = GL_ONE_MINUS_SRC_ALPHA;
    std::minstd_rand m_random{1};
};

}  // namespace eng
