// The shader widgets: the shader sprites in layouts and scripts. Each holds
// one sprite (its content node) and the values that feed it, in the order
// the layout record lists them.
//
// A setter stores its value; with delayed update on it marks the widget for
// its next visit (where `updateUI` hands every stored value over at once),
// otherwise it hands the value to the sprite now. The setters of the main
// images then fit the sprite to the widget's size. `FreeRes` leaves the
// sprite without images or program; `ReCreateRes` gives them back.
#pragma once

#include <string>

#include "engine/base/object.h"
#include "ui/extensions/CCExtensionSprite/flow_ball_sprite.h"
#include "ui/extensions/CCExtensionSprite/heat_disturb_sprite.h"
#include "ui/extensions/CCExtensionSprite/mask_sprite.h"
#include "ui/extensions/CCExtensionSprite/scene_disturb_sprite.h"
#include "ui/widgets/ui_node.h"

// What the four share: the sprite, its creation and the deferred rule.
template <class SpriteT, int Kind>
class CUIShaderWidget : public CUINode {
public:
    int GetType() const override { return Kind; }
    void CreateNode() override {
        if (!deferred()) _CreateNode();
    }
    void UpdateUISize() override {
        if (m_sprite) TransformNodeSize(m_sprite.get());
    }
    void updateOpacity() override {
        if (m_sprite) m_sprite->setOpacity(m_opacity);
    }
    void updateColor() override {
        if (m_sprite) m_sprite->setColor(m_color);
    }
    SpriteT* GetSprite() const { return m_sprite.get(); }
    virtual void _CreateNode() {
        if (m_sprite) return;
        m_sprite = eng::Ref<SpriteT>::adopt(new SpriteT());
        initSprite(*m_sprite);
        SetUINode(m_sprite.get());
    }

protected:
    virtual void initSprite(SpriteT& s) { s.init(); }
    // With delayed update on: marks the widget for its next visit and says
    // so; the caller then leaves the sprite alone.
    bool deferred() {
        if (!getDelayUpdateEnabled()) return false;
        markPendingUpdate();
        needTravel();
        return true;
    }
    // The sprite when a value may go to it now.
    SpriteT* now() { return deferred() ? nullptr : m_sprite.get(); }
    bool applies() const { return m_sprite || getDelayUpdateEnabled(); }
    bool recordMatches() const { return m_layoutData && m_layoutData->GetType() == Kind; }
    void fit() {
        if (m_sprite) TransformNodeSize(m_sprite.get());
    }

    eng::Ref<SpriteT> m_sprite;
};

class CUIUVAnimation : public CUIShaderWidget<CCMaskSprite, UI_NODE_UV_ANIMATION> {
public:
    static CUIUVAnimation* create();
    void updateUI() override;
    void InitNode(bool createNow) override;
    void FreeRes() override;
    void ReCreateRes() override;
    void CopyNodeData(CUIBaseData* record) override;

    const std::string& getTextureName() const { return m_textureName; }
    void setTextureName(const std::string& name);
    const std::string& getMaskTextureName() const { return m_maskTextureName; }
    void setMaskTextureName(const std::string& name);
    float getUSpeed() const { return m_uSpeed; }
    void setUSpeed(float v);
    float getVSpeed() const { return m_vSpeed; }
    void setVSpeed(float v);
    bool getFlipX() const { return m_flipX; }
    void setFlipX(bool flip);
    // Under the scripts' names.
    const std::string& GetTextrueName() const { return getTextureName(); }
    void SetTextrueName(const std::string& name) { setTextureName(name); }
    void SetMaskTextureName(const std::string& name) { setMaskTextureName(name); }
    void SetFlipX(bool flip) { setFlipX(flip); }

private:
    std::string m_textureName, m_maskTextureName;
    float m_uSpeed = 0.2f, m_vSpeed = 0.2f;
    bool m_flipX = false;
};

class CUIHeatDisturbSprite : public CUIShaderWidget<CCHeatDisturbSprite, UI_NODE_HEAT_DISTURB_SPRITE> {
public:
    static CUIHeatDisturbSprite* create();
    void updateUI() override;
    void InitNode(bool createNow) override;
    void FreeRes() override;
    void ReCreateRes() override;
    void CopyNodeData(CUIBaseData* record) override;

    const std::string& getTextureName() const { return m_textureName; }
    void setTextureName(const std::string& name);
    bool getFlipX() const { return m_flipX; }
    void setFlipX(bool flip);
    float getSpeed() const { return m_speed; }
    void setSpeed(float v);
    float getSpeedX() const { return m_speedX; }
    void setSpeedX(float v);
    float getSpeedY() const { return m_speedY; }
    void setSpeedY(float v);
    float getIntensity() const { return m_intensity; }
    void setIntensity(float v);
    int getSteps() const { return m_steps; }
    void setSteps(int v);
    float getFrequency() const { return m_frequency; }
    void setFrequency(float v);
    int getAngle() const { return m_angle; }
    void setAngle(int v);
    float getDelta() const { return m_delta; }
    void setDelta(float v);
    float getIntence() const { return m_intence; }
    void setIntence(float v);
    float getEmboss() const { return m_emboss; }
    void setEmboss(float v);
    // Under the scripts' names.
    const std::string& GetTextrueName() const { return getTextureName(); }
    void SetTextrueName(const std::string& name) { setTextureName(name); }
    void SetFlipX(bool flip) { setFlipX(flip); }

private:
    void applyTuning(CCHeatDisturbSprite& s) const;
    std::string m_textureName;
    bool m_flipX = false;
    float m_speed = 0.2f, m_speedX = 0.3f, m_speedY = 0.3f, m_intensity = 3.0f;
    int m_steps = 8;
    float m_frequency = 4.0f;
    int m_angle = 7;
    float m_delta = 20.0f, m_intence = 400.0f, m_emboss = 0.3f;
};

class CUISceneDisturbSprite : public CUIShaderWidget<CCSceneDisturbSprite, UI_NODE_SCENE_DISTURB_SPRITE> {
public:
    static CUISceneDisturbSprite* create();
    void updateUI() override;
    void InitNode(bool createNow) override;
    void FreeRes() override;
    void ReCreateRes() override;
    void CopyNodeData(CUIBaseData* record) override;

    const std::string& getDisturbTextureName() const { return m_disturbTextureName; }
    void setDisturbTextureName(const std::string& name);
    float getDisturbScale() const { return m_disturbScale; }
    void setDisturbScale(float v);

protected:
    void initSprite(CCSceneDisturbSprite& s) override { s.initWithShader(""); }

private:
    std::string m_disturbTextureName;
    float m_disturbScale = 0.02f;
};

class CUIFlowBall : public CUIShaderWidget<CCFlowBallSprite, UI_NODE_FLOW_BALL> {
public:
    static CUIFlowBall* create();
    void updateUI() override;
    void InitNode(bool createNow) override;
    void FreeRes() override;
    void ReCreateRes() override;
    void CopyNodeData(CUIBaseData* record) override;

    const std::string& getBaseTextureName() const { return m_baseTextureName; }
    void setBaseTextureName(const std::string& name);
    const std::string& getFlowTextureName() const { return m_flowTextureName; }
    void setFlowTextureName(const std::string& name);
    const std::string& getFifthTextureName() const { return m_fifthTextureName; }
    void setFifthTextureName(const std::string& name);
    const std::string& getBaseMaskTextureName() const { return m_baseMaskTextureName; }
    void setBaseMaskTextureName(const std::string& name);
    float getFlowPercent() const { return m_flowPercent; }
    // Only stores: the fill shown is set by `SetProgress`.
    void setFlowPercent(float p) { m_flowPercent = p; }
    // The sprite's fill, when there is a sprite; nothing is stored.
    void SetProgress(float p);

private:
    std::string m_baseTextureName, m_flowTextureName, m_fifthTextureName, m_baseMaskTextureName;
    float m_flowPercent = 1.0f;
};
