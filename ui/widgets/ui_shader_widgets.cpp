/*
 * Moves the stored values of four shader widgets between the layout record, the widget's members
 * and the sprite that draws them. InitNode reads a matching record through the setters, and
 * CopyNodeData writes the members back under the same keys. A setter feeds the sprite at once or,
 * with delayed update on, leaves that to updateUI, which creates the sprite if needed. The members
 * outlive FreeRes, so ReCreateRes can pass them through the setters again. With delayed update
 * off, CreateNode has to come before InitNode, or the record is not read here.
 */
#include "ui/widgets/ui_shader_widgets.h"

namespace {

// The object belongs to the autorelease pool, so a caller that keeps it must retain it. It has no
// sprite until CreateNode or updateUI makes one.
template <class W>
W* make() {
    auto* w = new W();
    w->autorelease();
    return w;
}

// Names stay in the members as they were given and are converted only on the way to a sprite, so
// CopyNodeData writes back what InitNode read.
std::string file(const std::string& stored) { return UIToUtf8(stored); }

}  // namespace

// ---- uv scroll ------------------------------------------------------------------------------------

CUIUVAnimation* CUIUVAnimation::create() { return make<CUIUVAnimation>(); }

void CUIUVAnimation::updateUI() {
    // The sprite may still be missing, since CreateNode only marks the widget while delayed update
    // is on. If it exists, this call changes nothing.
    _CreateNode();
    if (CCMaskSprite* s = m_sprite.get()) {
        // The sprite is fed directly because the widget's own setters, with delayed update on,
        // would mark the widget again and leave the sprite unchanged.
        s->setShaders();
        s->setNormalImage(file(m_textureName));
        s->setMaskImage(file(m_maskTextureName));
        s->setUSpeed(m_uSpeed);
        s->setVSpeed(m_vSpeed);
        s->setFlipX(m_flipX);
    }
    CUINode::updateUI();
}

void CUIUVAnimation::InitNode(bool createNow) {
    // Holds with a sprite to feed or with delayed update on. In the second case a record speed of
    // 0.5 lands in m_uSpeed and reaches the sprite in updateUI.
    if (applies()) {
        // With no record, or one of another kind, the members keep their values, such as the
        // default speeds of 0.2; the visit is still requested below.
        if (recordMatches()) {
            setTextureName(m_layoutData->GetString(UIA_Image));
            setMaskTextureName(m_layoutData->GetString(UIA_MaskImage));
            if (m_sprite) m_sprite->setShaders();
            setUSpeed(m_layoutData->GetFloat(UIA_SpeedU));
            setVSpeed(m_layoutData->GetFloat(UIA_SpeedV));
        }
        needTravel();
    }
    CUINode::InitNode(createNow);
}

void CUIUVAnimation::FreeRes() {
    if (!m_sprite) return;
    m_sprite->setNormalImage("");
    m_sprite->setMaskFrame(nullptr);
    m_sprite->setShaderProgram(nullptr);
}

void CUIUVAnimation::ReCreateRes() {
    // FreeRes took the program away, so it is put back first. With delayed update on, the setters
    // below only mark the widget and the images return in updateUI.
    if (m_sprite) m_sprite->setShaders();
    setTextureName(m_textureName);
    setMaskTextureName(m_maskTextureName);
    setUSpeed(m_uSpeed);
    setVSpeed(m_vSpeed);
}

void CUIUVAnimation::CopyNodeData(CUIBaseData* record) {
    CUINode::CopyNodeData(record);
    // The base class gets the record whatever its kind; the keys below go only into one of this
    // widget's kind. The flip is not among them.
    if (!record || record->GetType() != GetType()) return;
    record->SetString(UIA_Image, m_textureName);
    record->SetString(UIA_MaskImage, m_maskTextureName);
    record->SetFloat(UIA_SpeedU, m_uSpeed);
    record->SetFloat(UIA_SpeedV, m_vSpeed);
}

void CUIUVAnimation::setTextureName(const std::string& name) {
    m_textureName = name;
    if (CCMaskSprite* s = now()) s->setNormalImage(file(name));
    // Runs even when the image was deferred: an existing sprite is fitted now, before updateUI
    // hands it the new image.
    fit();
}

void CUIUVAnimation::setMaskTextureName(const std::string& name) {
    m_maskTextureName = name;
    if (CCMaskSprite* s = now()) s->setMaskImage(file(name));
}

void CUIUVAnimation::setUSpeed(float v) {
    m_uSpeed = v;
    if (CCMaskSprite* s = now()) s->setUSpeed(v);
}

void CUIUVAnimation::setVSpeed(float v) {
    m_vSpeed = v;
    if (CCMaskSprite* s = now()) s->setVSpeed(v);
}

void CUIUVAnimation::setFlipX(bool flip) {
    m_flipX = flip;
    if (CCMaskSprite* s = now()) s->setFlipX(flip);
}

// ---- heat haze ------------------------------------------------------------------------------------

CUIHeatDisturbSprite* CUIHeatDisturbSprite::create() { return make<CUIHeatDisturbSprite>(); }

// Calls the sprite's setters without asking now(), so updateUI can use it while delayed update is
// on. A new tuning value must be added here as well as to the setters, or deferred changes to it
// never arrive.
void CUIHeatDisturbSprite::applyTuning(CCHeatDisturbSprite& s) const {
    s.setSpeed(m_speed);
    s.setSpeedX(m_speedX);
    s.setSpeedY(m_speedY);
    s.setIntensity(m_intensity);
    s.setSteps(m_steps);
    s.setFrequency(m_frequency);
    s.setAngle(m_angle);
    s.setDelta(m_delta);
    s.setIntence(m_intence);
    s.setEmboss(m_emboss);
}

void CUIHeatDisturbSprite::updateUI() {
    _CreateNode();
    if (CCHeatDisturbSprite* s = m_sprite.get()) {
        s->setImage(file(m_textureName));
        s->setShaders();
        s->setFlipX(m_flipX);
        applyTuning(*s);
    }
    CUINode::updateUI();
}

void CUIHeatDisturbSprite::InitNode(bool createNow) {
    if (applies()) {
        if (recordMatches()) {
            const CUIBaseData& r = *m_layoutData;
            setTextureName(r.GetString(UIA_Image));
            if (m_sprite) m_sprite->setShaders();
            setSpeed(r.GetFloat(UIA_FloatSpeed));
            setSpeedX(r.GetFloat(UIA_SpeedX));
            setSpeedY(r.GetFloat(UIA_SpeedY));
            setIntensity(r.GetFloat(UIA_Intensity));
            setSteps(r.GetInt(UIA_Steps));
            setFrequency(r.GetFloat(UIA_Frequency));
            setAngle(r.GetInt(UIA_Angle));
            setDelta(r.GetFloat(UIA_Delta));
            setIntence(r.GetFloat(UIA_Intence));
            setEmboss(r.GetFloat(UIA_Emboss));
        }
        needTravel();
    }
    CUINode::InitNode(createNow);
}

void CUIHeatDisturbSprite::FreeRes() {
    if (!m_sprite) return;
    m_sprite->setImage("");
    m_sprite->setShaderProgram(nullptr);
}

void CUIHeatDisturbSprite::ReCreateRes() {
    if (m_sprite) m_sprite->setShaders();
    setTextureName(m_textureName);
    setSpeed(m_speed);
}

void CUIHeatDisturbSprite::CopyNodeData(CUIBaseData* record) {
    CUINode::CopyNodeData(record);
    if (!record || record->GetType() != GetType()) return;
    record->SetString(UIA_Image, m_textureName);
    record->SetFloat(UIA_FloatSpeed, m_speed);
    record->SetFloat(UIA_SpeedX, m_speedX);
    record->SetFloat(UIA_SpeedY, m_speedY);
    record->SetFloat(UIA_Intensity, m_intensity);
    record->SetInt(UIA_Steps, m_steps);
    record->SetFloat(UIA_Frequency, m_frequency);
    record->SetInt(UIA_Angle, m_angle);
    record->SetFloat(UIA_Delta, m_delta);
    record->SetFloat(UIA_Intence, m_intence);
    record->SetFloat(UIA_Emboss, m_emboss);
}

void CUIHeatDisturbSprite::setTextureName(const std::string& name) {
    m_textureName = name;
    if (CCHeatDisturbSprite* s = now()) s->setImage(file(name));
    fit();
}

void CUIHeatDisturbSprite::setFlipX(bool flip) {
    m_flipX = flip;
    if (CCHeatDisturbSprite* s = now()) s->setFlipX(flip);
}

// Stores before asking now() for the sprite, so the value survives when there is none or the
// update is deferred. With delayed update on, setSteps(12) makes m_steps 12 at once, but the
// sprite is told only when updateUI runs applyTuning.
#define HEAT_SETTER(Name, member, Type, op)           \
    void CUIHeatDisturbSprite::Name(Type v) {         \
        member = v;                                   \
        if (CCHeatDisturbSprite* s = now()) s->op(v); \
    }
HEAT_SETTER(setSpeed, m_speed, float, setSpeed)
HEAT_SETTER(setSpeedX, m_speedX, float, setSpeedX)
HEAT_SETTER(setSpeedY, m_speedY, float, setSpeedY)
HEAT_SETTER(setIntensity, m_intensity, float, setIntensity)
HEAT_SETTER(setSteps, m_steps, int, setSteps)
HEAT_SETTER(setFrequency, m_frequency, float, setFrequency)
HEAT_SETTER(setAngle, m_angle, int, setAngle)
HEAT_SETTER(setDelta, m_delta, float, setDelta)
HEAT_SETTER(setIntence, m_intence, float, setIntence)
HEAT_SETTER(setEmboss, m_emboss, float, setEmboss)
#undef HEAT_SETTER

// ---- scene distortion -----------------------------------------------------------------------------

CUISceneDisturbSprite* CUISceneDisturbSprite::create() { return make<CUISceneDisturbSprite>(); }

void CUISceneDisturbSprite::updateUI() {
    _CreateNode();
    if (CCSceneDisturbSprite* s = m_sprite.get()) {
        // Goes through the same initialiser as initSprite, this time with the stored name. The
        // scale follows it, so initialising again cannot override the stored scale.
        s->initWithShader(file(m_disturbTextureName));
        s->setDisturbScale(m_disturbScale);
    }
    CUINode::updateUI();
}

void CUISceneDisturbSprite::InitNode(bool createNow) {
    if (applies()) {
        if (recordMatches()) {
            setDisturbTextureName(m_layoutData->GetString(UIA_Image));
            setDisturbScale(m_layoutData->GetFloat(UIA_DisturbScale));
            if (m_sprite) m_sprite->setShaders();
        }
        needTravel();
    }
    CUINode::InitNode(createNow);
}

void CUISceneDisturbSprite::FreeRes() {
    if (!m_sprite) return;
    m_sprite->setShaderProgram(nullptr);
    m_sprite->setDisturbTextureName("");
}

void CUISceneDisturbSprite::ReCreateRes() {
    if (m_sprite) m_sprite->setShaders();
    setDisturbTextureName(m_disturbTextureName);
    setDisturbScale(m_disturbScale);
}

void CUISceneDisturbSprite::CopyNodeData(CUIBaseData* record) {
    CUINode::CopyNodeData(record);
    if (!record || record->GetType() != GetType()) return;
    record->SetString(UIA_Image, m_disturbTextureName);
    record->SetFloat(UIA_DisturbScale, m_disturbScale);
}

void CUISceneDisturbSprite::setDisturbTextureName(const std::string& name) {
    m_disturbTextureName = name;
    if (CCSceneDisturbSprite* s = now()) s->setDisturbTextureName(file(name));
    fit();
}

void CUISceneDisturbSprite::setDisturbScale(float v) {
    m_disturbScale = v;
    if (CCSceneDisturbSprite* s = now()) s->setDisturbScale(v);
}

// ---- flow ball ------------------------------------------------------------------------------------

CUIFlowBall* CUIFlowBall::create() { return make<CUIFlowBall>(); }

void CUIFlowBall::updateUI() {
    _CreateNode();
    // m_flowPercent is not handed over here; this widget changes the sprite's fill only in
    // SetProgress.
    if (CCFlowBallSprite* s = m_sprite.get()) {
        s->setShaders();
        s->setBaseImage(file(m_baseTextureName));
        s->setFlowImage(file(m_flowTextureName));
        s->setFifthImage(file(m_fifthTextureName));
        s->setBaseMaskImage(file(m_baseMaskTextureName));
    }
    CUINode::updateUI();
}

void CUIFlowBall::InitNode(bool createNow) {
    // No needTravel follows, unlike in the other three widgets: with delayed update on, the image
    // setters request the visit themselves through deferred().
    if (applies() && recordMatches()) {
        const CUIBaseData& r = *m_layoutData;
        setBaseTextureName(r.GetString(UIA_BaseImage));
        setFlowTextureName(r.GetString(UIA_FlowImage));
        setFifthTextureName(r.GetString(UIA_FifthImage));
        setBaseMaskTextureName(r.GetString(UIA_BaseMaskImage));
        if (m_sprite) m_sprite->setShaders();
        setFlowPercent(r.GetFloat(UIA_FlowBallFactor));
    }
    CUINode::InitNode(createNow);
}

void CUIFlowBall::FreeRes() {
    if (!m_sprite) return;
    m_sprite->setBaseImage("");
    m_sprite->setFlowFrame(nullptr);
    m_sprite->setFifthFrame(nullptr);
    m_sprite->setBaseMaskFrame(nullptr);
    m_sprite->setShaderProgram(nullptr);
}

void CUIFlowBall::ReCreateRes() {
    if (m_sprite) m_sprite->setShaders();
    setBaseTextureName(m_baseTextureName);
    setFlowTextureName(m_flowTextureName);
    setFifthTextureName(m_fifthTextureName);
    setBaseMaskTextureName(m_baseMaskTextureName);
    setFlowPercent(m_flowPercent);
}

void CUIFlowBall::CopyNodeData(CUIBaseData* record) {
    CUINode::CopyNodeData(record);
    if (!record || record->GetType() != GetType()) return;
    record->SetString(UIA_BaseImage, m_baseTextureName);
    record->SetString(UIA_FlowImage, m_flowTextureName);
    record->SetString(UIA_FifthImage, m_fifthTextureName);
    record->SetString(UIA_BaseMaskImage, m_baseMaskTextureName);
    // Writes the stored value, not the fill last shown: after SetProgress(0.4f) on a new widget
    // the record still gets the default 1.0.
    record->SetFloat(UIA_FlowBallFactor, m_flowPercent);
}

// Each of the four images refits the sprite, the mask included, so reading a matching record into
// an existing sprite fits it four times.
#define BALL_IMAGE_SETTER(Name, member, op)                 \
    void CUIFlowBall::Name(const std::string& name) {       \
        member = name;                                      \
        if (CCFlowBallSprite* s = now()) s->op(file(name)); \
        fit();                                              \
    }
BALL_IMAGE_SETTER(setBaseTextureName, m_baseTextureName, setBaseImage)
BALL_IMAGE_SETTER(setFlowTextureName, m_flowTextureName, setFlowImage)
BALL_IMAGE_SETTER(setFifthTextureName, m_fifthTextureName, setFifthImage)
BALL_IMAGE_SETTER(setBaseMaskTextureName, m_baseMaskTextureName, setBaseMaskImage)
#undef BALL_IMAGE_SETTER

void CUIFlowBall::SetProgress(float p) {
    // Does not ask now(), so it acts at once even with delayed update on. Without a sprite the
    // value is dropped, and the call has to be repeated once there is one.
    if (m_sprite) m_sprite->setFlowPercent(p);
}
