// The marquee: one-line notices with effect markup sliding from right to
// left through a clipped strip. Two labels take turns (label A tag 0, label
// B tag 1, both anchored at their bottom right, so a label's x is its right
// edge), so that the next notice follows the current one without a gap.
//
// A notice added while the strip is idle flashes in on label A: it shoots in
// skewing and fading until its left edge is 5 points (times the content
// scale) from the strip's left edge, wobbles, rests 2.5 s, then scrolls out.
// A notice added while a label is still in the strip waits; it starts right
// behind the label that next fully enters, or with a flash once both labels
// have left, so a running notice is never cut.
//
// Two script texts ask the scripts for more: the left script runs the note
// interval after both labels have left the strip; the right script runs when
// label B has fully entered with nothing waiting and label A's right edge is
// at or left of the strip's left edge. Both come from the scripts, never
// from the notices, which are markup only and never run.
//
// The strip clips its labels with a scissor box nested in any box in force.
#pragma once

#include <string>

#include "engine/base/geometry.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "ui/label_nodes/label_dyn_bm_font.h"

class CCFloatLayer : public eng::Layer {
public:
    static constexpr int kLabelATag = 0;
    static constexpr int kLabelBTag = 1;

    static CCFloatLayer* create(const eng::Size& size);

    // Content size := size; touches are switched on when they were off.
    void setSelfSize(const eng::Size& size);

    // Shows the notice now when the strip is idle; otherwise it waits for
    // the next turn (a later notice replaces a waiting one).
    void addNewNote(const std::string& utf8Markup);
    // Stops both labels, hides them at (0, 0) without ranges and drops a
    // waiting notice.
    void clearAllNotes();
    void initLabels();
    void setDefaultTextInfo() { m_currentTextColor = 0xFFFFFF; }
    // True when each label has left the strip (x at most 0.000001).
    bool isAbleToAddNewNote() const;
    int getNoteCount() const { return static_cast<int>(childCount()); }
    void cleanUsedNotes() {}

    // Turn 0 starts the waiting notice on label B, turn 1 on label A. False
    // when nothing waits or the markup did not parse.
    bool resetAnoterLabel(int turn, bool flash);
    void addNewLabel(CCLabelDynBMFont* label, CCLabelDynBMFont* other, bool flash);
    void onRight(CCLabelDynBMFont* label);
    void onLeft(CCLabelDynBMFont* label);
    void doLeft();

    // ---- settings
    void setFontName(const std::string& name) {
        if (!name.empty()) m_fontName = name;
    }
    const std::string& getFontName() const { return m_fontName; }
    void setFontSize(float s) { m_fontSize = s; }
    float getFontSize() const { return m_fontSize; }
    void setNoteOffset(float d) { m_noteOffset = d; }
    float getNoteOffset() const { return m_noteOffset; }
    void setFloatSpeed(float s) { m_floatSpeed = s; }
    float getFloatSpeed() const { return m_floatSpeed; }
    void setNoteInterval(float s) { m_noteInterval = s; }
    float getNoteInterval() const { return m_noteInterval; }
    void setRealLineWidth(float w) { m_realLineWidth = w; }
    float getRealLineWidth() const { return m_realLineWidth; }
    void setDefaultLineWidth(float w) { m_defaultLineWidth = w; }
    float getDefaultLineWidth() const { return m_defaultLineWidth; }
    void setDefaultTextColor(const eng::Color3B& c) { m_defaultTextColor = c; }
    const eng::Color3B& getDefaultTextColor() const { return m_defaultTextColor; }
    void setDefaultShadowColor(const eng::Color3B& c) { m_defaultShadowColor = c; }
    const eng::Color3B& getDefaultShadowColor() const { return m_defaultShadowColor; }
    void setDefaultLineColor(const eng::Color3B& c) { m_defaultLineColor = c; }
    const eng::Color3B& getDefaultLineColor() const { return m_defaultLineColor; }
    void setCurrentTextColor(int c) { m_currentTextColor = c; }
    int getCurrentTextColor() const { return m_currentTextColor; }
    void setCurrentShadowColor(int c) { m_currentShadowColor = c; }
    int getCurrentShadowColor() const { return m_currentShadowColor; }
    void setCurrentLineColor(int c) { m_currentLineColor = c; }
    int getCurrentLineColor() const { return m_currentLineColor; }
    void setScriptFunctionOnLeft(const std::string& s) { m_leftScript = s; }
    const std::string& getScriptFunctionOnLeft() const { return m_leftScript; }
    void setScriptFunctionOnRight(const std::string& s) { m_rightScript = s; }
    const std::string& getScriptFunctionOnRight() const { return m_rightScript; }
    void setFloatText(const std::string& s) { m_floatText = s; }
    const std::string& getFloatText() const { return m_floatText; }

    CCLabelDynBMFont* labelA() const { return m_labelA.get(); }
    CCLabelDynBMFont* labelB() const { return m_labelB.get(); }

    void visit() override;
    void beforeDraw();
    void afterDraw();

private:
    CCFloatLayer() = default;
    static void runScript(const std::string& source);

    std::string m_leftScript, m_rightScript;
    std::string m_floatText;
    std::string m_fontName = "Arial";
    float m_noteOffset = 0;
    float m_floatSpeed = 20.0f;
    float m_noteInterval = 1.0f;
    float m_fontSize = 30.0f;
    eng::Ref<CCLabelDynBMFont> m_labelA, m_labelB;
    float m_realLineWidth = 2.0f;
    float m_defaultLineWidth = 0;
    eng::Color3B m_defaultTextColor{255, 255, 255};
    eng::Color3B m_defaultShadowColor{0, 0, 0};
    eng::Color3B m_defaultLineColor{0, 0, 0};
    int m_currentTextColor = 0xFFFFFF;
    int m_currentShadowColor = 0;
    int m_currentLineColor = 0;
    bool m_scissorPushed = false;
};
