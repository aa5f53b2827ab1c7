/*
 * Turns a pending markup text into a timed action sequence on one of two reused labels. addNewNote
 * stores the text; resetAnoterLabel parses it, styles a label and passes it to addNewLabel, which
 * measures the result and builds the moves. Callbacks inside the sequence, onRight and onLeft,
 * start the next text or run the scripts. The pending text is the shared state: it is emptied when
 * consumed, so an empty string means nothing waits. Drawing is separate: visit brackets the
 * children with a scissor push and pop.
 */
#include "ui/label_nodes/float_layer.h"

#include <algorithm>

#include "engine/render/renderer.h"
#include "engine/scene/action/action.h"
#include "engine/script/lua_runtime.h"
#include "ui/label_nodes/label_dbf_string_parser.h"

namespace {

// Tolerance for "has left": the last move may leave a tiny rounding remainder instead of exactly
// 0.
constexpr float kOut = 0.000001f;

float contentScale() {
    eng::Renderer* r = eng::Renderer::current();
    return r ? r->contentScaleFactor() : 1.0f;
}

// Duration follows from distance and speed, so 100 points at speed 20 take 5 s. The speed must not
// be 0; addNewLabel replaces tiny values before calling.
eng::MoveByAction* moveLeft(float distance, float speed) {
    return eng::MoveByAction::create(distance / speed, eng::Point(-distance, 0));
}

}  // namespace

CCFloatLayer* CCFloatLayer::create(const eng::Size& size) {
    auto* l = new CCFloatLayer();
    l->setSelfSize(size);
    l->autorelease();
    return l;
}

void CCFloatLayer::setSelfSize(const eng::Size& size) {
    setContentSize(size);
    if (!isTouchEnabled()) setTouchEnabled(true);
}

// The tag doubles as the index into the slot array, so the two tag constants must stay 0 and 1.
// Existing labels are reused and only made visible again, as clearAllNotes hides them.
void CCFloatLayer::initLabels() {
    eng::Ref<CCLabelDynBMFont>* slots[] = {&m_labelA, &m_labelB};
    for (int tag = kLabelATag; tag <= kLabelBTag; ++tag) {
        eng::Ref<CCLabelDynBMFont>& slot = *slots[tag];
        if (!slot) {
            // Text, font and size here are placeholders; resetAnoterLabel sets the real ones
            // before a notice is shown.
            CCLabelDynBMFont* l = CCLabelDynBMFont::create("0", "Arial", 1);
            if (!l) continue;
            l->setAnchorPoint(eng::Point(1, 0));
            l->setPosition(0, 0);
            addChild(l, 0, tag);
            slot = l;
        }
        slot->setVisible(true);
    }
}

void CCFloatLayer::addNewNote(const std::string& utf8Markup) {
    initLabels();
    setDefaultTextInfo();
    m_floatText = utf8Markup;
    if (isAbleToAddNewNote()) resetAnoterLabel(1, true);
}

void CCFloatLayer::clearAllNotes() {
    m_floatText.clear();
    for (CCLabelDynBMFont* l : {m_labelA.get(), m_labelB.get()}) {
        if (!l) continue;
        l->stopAllActions();
        l->setVisible(false);
        // Position 0 counts as having left the strip, so the next addNewNote can start at once.
        l->setPosition(0, 0);
        l->clearAllRanges();
    }
}

bool CCFloatLayer::isAbleToAddNewNote() const {
    for (CCLabelDynBMFont* l : {m_labelA.get(), m_labelB.get()})
        if (l && l->position().x > kOut) return false;
    return true;
}

bool CCFloatLayer::resetAnoterLabel(int turn, bool flash) {
    if (m_floatText.empty()) return false;
    // The turn is the tag of the label that just entered, so the opposite label is chosen and the
    // running one is left alone.
    CCLabelDynBMFont* label = turn == 0 ? m_labelB.get() : m_labelA.get();
    CCLabelDynBMFont* other = turn == 0 ? m_labelA.get() : m_labelB.get();
    auto parser = eng::Ref<CCLabelDBFStringParser>::adopt(new CCLabelDBFStringParser());
    const bool parsed = parser->parseUTF8(m_floatText);
    // A notice that cannot be parsed can never be shown: it is dropped, so it
    // does not hold up the next one.
    m_floatText.clear();
    if (!parsed || !label) return parsed;
    label->setFontName(m_fontName);
    label->setFontSize(static_cast<int>(m_fontSize));
    label->setColor(m_defaultTextColor);
    label->setShadowColor(m_defaultShadowColor);
    label->setLineColor(m_defaultLineColor);
    // Applied after the defaults, so that the markup works on top of them.
    parser->applyTo(label);
    addNewLabel(label, other, flash);
    return true;
}

void CCFloatLayer::addNewLabel(CCLabelDynBMFont* label, CCLabelDynBMFont* other, bool flash) {
    if (!label) return;
    const float W = contentSize().width;
    // Measured only now, because the width depends on the font and text just applied.
    const float w = label->contentSize().width * label->scaleX();
    const float s = m_floatSpeed < 0.00001f ? 20.0f : m_floatSpeed;
    const float k = 5.0f * contentScale();
    const float offset = flash ? m_noteOffset : 0.0f;
    float startX = W + w + offset;
    label->setVisible(true);
    label->setAnchorPoint(eng::Point(1, 0));
    label->setPosition(startX, 0);
    label->stopAllActions();

    auto right = eng::CallAction::create([this, label](eng::Node*) { onRight(label); });
    auto left = eng::CallAction::create([this, label](eng::Node*) { onLeft(label); });
    eng::SequenceAction* seq = nullptr;
    if (flash) {
        label->setOpacity(0);
        const float in = offset + W - k;
        // The entry runs fifty times faster than the scroll: 395 points at speed 20 take 0.395 s.
        const float inTime = (in / s) / 50.0f;
        // With W = 400, k = 5 and no offset, a 100 wide label goes from x = 500 to 105, then 5 to
        // 100, then 100 to 0. One 600 wide stops at 605 and needs 205 to bring its right edge to
        // 400, where onRight is due.
        const float d2 = std::max(k, w - W + k);
        const float out = std::min(W, w);
        // The skews cancel out: 15 - 50 + 45 - 10 = 0, so the label rests upright.
        seq = eng::SequenceAction::create({
            eng::SkewToAction::create(0.01f, 15, 0),
            eng::SpawnAction::create(
                {eng::MoveByAction::create(inTime, eng::Point(-in, 0)), eng::FadeInAction::create(inTime)}),
            eng::SkewByAction::create(0.05f, -50, 0),
            eng::SkewByAction::create(0.1f, 45, 0),
            eng::SkewByAction::create(0.1f, -10, 0),
            eng::DelayAction::create(2.5f),
            moveLeft(d2, s),
            right,
            moveLeft(out, s),
            left,
        });
    } else {
        // A label cut short by clearAllNotes may still be faded or skewed.
        label->setOpacity(255);
        label->setSkewX(0);
        label->setSkewY(0);
        if (other && other->position().x > kOut) {
            // Behind the other: its left edge on the other's right edge, but
            // never inside the strip (a short notice has fully entered once
            // its left edge reaches the strip's left edge).
            startX = std::max(other->position().x + w, W + w);
            label->setPosition(startX, 0);
            seq = eng::SequenceAction::create({moveLeft(startX - W, s), right, moveLeft(W, s), left});
        } else {
            seq = eng::SequenceAction::create({moveLeft(w + offset, s), right, moveLeft(W, s), left});
        }
    }
    if (seq) label->runAction(seq);
}

void CCFloatLayer::onRight(CCLabelDynBMFont* label) {
    if (!label) return;
    // A true result means a waiting notice was consumed, so the right script is not asked for
    // more.
    if (resetAnoterLabel(label->tag(), false)) return;
    if (label != m_labelB.get() || !m_labelA) return;
    const float aRight = m_labelA->position().x + m_labelA->contentSize().width;
    if (!(aRight > kOut)) runScript(m_rightScript);
}

// Does nothing while the other label is still in the strip; that label's own onLeft comes later.
void CCFloatLayer::onLeft(CCLabelDynBMFont* label) {
    if (!label || !isAbleToAddNewNote()) return;
    // A notice that waited for the strip to empty flashes in now.
    if (!m_floatText.empty()) {
        resetAnoterLabel(1, true);
        return;
    }
    if (m_noteInterval < 0.000001f) {
        doLeft();
        return;
    }
    // The wait runs on the label, so stopping its actions, as clearAllNotes does, also cancels the
    // pending script.
    label->runAction(eng::SequenceAction::create(
        {eng::DelayAction::create(m_noteInterval), eng::CallAction::create([this](eng::Node*) { doLeft(); })}));
}

void CCFloatLayer::doLeft() { runScript(m_leftScript); }

void CCFloatLayer::runScript(const std::string& source) {
    if (source.empty()) return;
    if (eng::LuaRuntime* lua = eng::ScriptEngineSlot::current()) lua->runString(source.c_str());
}

void CCFloatLayer::beforeDraw() {
    m_scissorPushed = false;
    eng::Renderer* r = eng::Renderer::current();
    if (!r) return;
    const eng::Size size = contentSize();
    const eng::Rect box = nodeToWorldTransform().apply(eng::Rect(0, 0, size.width, size.height));
    const float k = contentScale();
    // The fraction is cut before scaling: 10.7 at scale 2 gives 20, not 21.
    auto px = [k](float v) { return static_cast<int>(static_cast<float>(static_cast<int>(v)) * k); };
    r->pushScissor(px(box.origin.x), px(box.origin.y), px(box.size.width), px(box.size.height));
    m_scissorPushed = true;
}

void CCFloatLayer::afterDraw() {
    // Pops only what beforeDraw pushed, keeping the scissor stack balanced when there was no
    // renderer.
    if (!m_scissorPushed) return;
    m_scissorPushed = false;
    if (eng::Renderer* r = eng::Renderer::current()) r->popScissor();
}

void CCFloatLayer::visit() {
    if (!isVisible()) return;
    beforeDraw();
    eng::Layer::visit();
    afterDraw();
}
