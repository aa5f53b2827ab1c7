/*
 * Shows text and nodes inside one container whose y position is the scroll state. Text is appended
 * to a single label, other nodes are placed at ever lower negative y, and the push alignment picks
 * where the container rests. Touches move it between getBottomY and getCeilY, and a scheduled step
 * then carries on at the last finger speed. Text layout, dragging and coasting all report to the
 * side bar through feedSideBar. Layout also leaves m_needViewCut behind, which drawing reads to
 * decide whether to clip.
 */
#include "ui/label_nodes/note_layer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/renderer.h"
#include "engine/scene/scene_context.h"
#include "ui/label_nodes/label_dbf_string_parser.h"
#include "ui/label_nodes/label_dyn_bm_font.h"
#include "ui/widgets/ui_node.h"

namespace {
// Key of the scheduled coasting step. touchEnded and stopCoasting must pass the same one, or the
// step would go on running after a stop.
const char* const kCoast = "CCNoteLayer::updateSelfPos";
}

CCNoteLayer::CCNoteLayer() { ensureContent(); }

CCNoteLayer* CCNoteLayer::create(const eng::Size& size) {
    auto* layer = new CCNoteLayer();
    layer->autorelease();
    layer->setSelfSize(size);
    return layer;
}

// Makes whatever is still absent, so repeated calls are harmless. The label may fail to be
// created, which is why its users test it for null; setSelfSize tries again.
void CCNoteLayer::ensureContent() {
    if (!m_container) {
        m_container = eng::Node::create();
        addChild(m_container);
    }
    if (!m_label) {
        m_label = CCLabelDynBMFont::create("", m_fontName.c_str(), static_cast<int>(m_fontSize));
        if (!m_label) return;
        // With the anchor at the lower left corner, a y of minus the label's height puts its top
        // edge on the container's origin.
        m_label->setAnchorPoint(eng::Point(0, 0));
        m_label->setMultiLineEnabled(true);
        m_container->addChild(m_label, 0, LABEL_TAG);
    }
}

// The content size has to be set first, because the alignment and push formulas used by
// updateAllItemPos read it.
void CCNoteLayer::setSelfSize(const eng::Size& size) {
    setContentSize(size);
    setTouchEnabled(true);
    ensureContent();
    if (m_label) m_label->setDimensions(size);
    updateAllItemPos();
}

// ---- geometry -------------------------------------------------------------------------

float CCNoteLayer::getTextAlignmentX(eng::Node* node) const {
    const float W = contentSize().width;
    const float w = node ? node->contentSize().width : 0;
    if (m_textAlignment == 1) return (W - w) * 0.5f;
    if (m_textAlignment == 2) return W - w;
    return 0;
}

// Resting y of the container. Since content hangs below the container's origin, y = H puts its top
// at the layer's top, and y = T puts its bottom at the layer's bottom, so the last lines show. The
// middle of both centres it.
float CCNoteLayer::getPushAlignmentY() const {
    const float H = contentSize().height, T = m_totalHeight;
    switch (m_pushAlignment) {
        case PushUp: return T;
        case PushCenter: return (H + T) * 0.5f;
        case PushDown: return H;
        default: return 0;
    }
}

// Highest y a scroll may reach, where the end of the content meets the layer's bottom. With
// PushDown, H = 100 and T = 300 it is 300, against a bottom of 100, which leaves 200 points of
// travel.
float CCNoteLayer::getCeilY() const {
    const float H = contentSize().height, T = m_totalHeight;
    switch (m_pushAlignment) {
        case PushUp: return T;
        case PushCenter: return T > H ? T : (T + H) * 0.5f;
        case PushDown: return T < H ? H : T;
        default: return 0;
    }
}

// Lowest y a scroll may reach. Content shorter than the layer gets the same value here as in
// getCeilY, so it cannot move: PushCenter with H = 100 and T = 60 gives 80 from both.
float CCNoteLayer::getBottomY() const {
    const float H = contentSize().height, T = m_totalHeight;
    switch (m_pushAlignment) {
        case PushUp: return H > T ? T : H;
        case PushCenter: return (H + T) * 0.5f > H ? H : (H + T) * 0.5f;
        case PushDown: return H;
        default: return 0;
    }
}

// ---- notes ----------------------------------------------------------------------------

void CCNoteLayer::addNewNote(const std::string& utf8) {
    if (!m_label) return;
    CCLabelDBFStringParser parser;
    // If parsing fails nothing is appended, but the label is still measured and placed again
    // below.
    if (parser.parseUTF8(utf8)) parser.appendApplyTo(m_label);
    m_totalHeight = m_label->contentSize().height;
    m_label->setPosition(getTextAlignmentX(m_label), -m_totalHeight);
    // Must follow the new total height, which the PushUp and PushCenter positions depend on.
    m_container->setPosition(0, getPushAlignmentY());
    m_lineCount = m_label->calLineNumber();
    m_maxLineWidth = std::max(m_maxLineWidth, m_label->contentSize().width);
    const eng::Size s = contentSize();
    // The flag is only raised here; updateAllItemPos works it out afresh and clearAllNotes lowers
    // it.
    if (m_container->position().y > s.height || m_totalHeight > s.height || m_maxLineWidth > s.width)
        m_needViewCut = true;
    const float H = s.height, T = m_totalHeight;
    // The offset matches the y - H that dragging reports. PushUp rests at T, so H = 100 and T =
    // 300 give 200, scrolled to the end; content that fits gives 0 instead of a negative offset.
    if (m_pushAlignment == PushUp)
        feedSideBar(std::max(T, H) - H, T);
    else
        feedSideBar(0, T);
}

void CCNoteLayer::addNote(eng::Node* node) {
    if (!node || !m_container) return;
    const eng::Size n = node->contentSize();
    // The height is added before placing, because the node's y is its lower edge. The gap is added
    // last, so that it separates this node from the next one.
    m_totalHeight += n.height;
    node->setAnchorPoint(eng::Point(0, 0));
    node->setPosition(getTextAlignmentX(node), -m_totalHeight);
    m_container->addChild(node);
    m_container->setPosition(0, getPushAlignmentY());
    m_lineCount += 1;
    m_maxLineWidth = std::max(m_maxLineWidth, n.width);
    m_totalHeight += m_noteOffset;
}

void CCNoteLayer::clearAllNotes() {
    if (m_label) {
        m_label->setString(std::string());
        m_label->clearAllRanges();
    }
    if (m_container) m_container->setPosition(0, getPushAlignmentY());
    m_lineCount = 0;
    m_maxLineWidth = 0;
    m_totalHeight = 0;
    m_needViewCut = false;
    feedSideBar(0, 0);
}

// Restacks the container's children in list order and measures them again, so a changed font or
// size takes effect. With next to no height recorded there is nothing to lay out and it returns at
// once.
void CCNoteLayer::updateAllItemPos() {
    if (!m_container || m_totalHeight < 0.00001f) return;
    m_totalHeight = 0;
    for (const auto& child : m_container->children()) {
        m_totalHeight += child->contentSize().height;
        child->setPosition(getTextAlignmentX(child.get()), -m_totalHeight);
        // Done before the gap is added, so the last pass uses the final height. Children of 20 and
        // 30 with a gap of 5 land at -20 and -55; the total reaches 60 and drops to 55 below.
        m_container->setPosition(0, getPushAlignmentY());
        m_totalHeight += m_noteOffset;
    }
    if (m_totalHeight > 0) m_totalHeight -= m_noteOffset;
    const eng::Size s = contentSize();
    setNeedViewCut(m_container->position().y > s.height || m_totalHeight > s.height || m_maxLineWidth > s.width);
    const float H = s.height, T = m_totalHeight;
    if (m_pushAlignment == PushUp)
        feedSideBar(std::max(T, H) - H, T);
    else
        feedSideBar(0, T);
}

void CCNoteLayer::feedSideBar(float offset, float total) {
    // The cast yields null for an absent parent as well as for one of another type, and then
    // nothing is reported.
    if (auto* owner = dynamic_cast<CUINode*>(parent())) owner->UpdateSideBar(offset, total);
}

// ---- settings -------------------------------------------------------------------------

void CCNoteLayer::setFontName(const char* name) {
    if (name) {
        m_fontName = name;
        if (m_label) m_label->setFontName(m_fontName);
    }
    updateAllItemPos();
}

void CCNoteLayer::setFontSize(float size) {
    m_fontSize = size;
    // The label gets whole sizes only: 12.7 is passed on as 12, while getFontSize still returns
    // 12.7.
    if (m_label) m_label->setFontSize(static_cast<int>(size));
    updateAllItemPos();
}

void CCNoteLayer::setNoteOffset(float offset) {
    m_noteOffset = offset;
    // The same offset serves twice: cut to a whole number as the label's line margin, and
    // unrounded as the gap between stacked children.
    if (m_label) m_label->setLineMargin(static_cast<std::int16_t>(offset));
    updateAllItemPos();
}

void CCNoteLayer::setTextAlignment(int alignment, bool) {
    m_textAlignment = alignment;
    if (m_label) m_label->setAlignment(alignment);
    updateAllItemPos();
}

void CCNoteLayer::setPushAlignment(int alignment) {
    m_pushAlignment = alignment;
    updateAllItemPos();
}

void CCNoteLayer::setRealLineWidth(float width) {
    m_realLineWidth = width;
    if (m_label) m_label->setLineWidth(width);
}

void CCNoteLayer::setDefaultTextColor(const eng::Color3B& c) {
    m_textColor = c;
    if (m_label) m_label->setColor(c);
}

void CCNoteLayer::setDefaultShadowColor(const eng::Color3B& c) {
    m_shadowColor = c;
    if (m_label) m_label->setShadowColor(c);
}

void CCNoteLayer::setDefaultLineColor(const eng::Color3B& c) {
    m_lineColor = c;
    if (m_label) m_label->setLineColor(c);
}

// ---- touch ----------------------------------------------------------------------------

void CCNoteLayer::registerWithRouter() {
    if (eng::TouchRouter* r = router()) r->addTargeted(this, TOUCH_PRIORITY, true);
}

bool CCNoteLayer::touchBegan(eng::Touch& touch) {
    const eng::Size s = contentSize();
    // The layer's rectangle is taken to world space, where the touch location is compared with it.
    // A touch outside is declined and leaves any coasting alone.
    const eng::Rect box = nodeToWorldTransform().apply(eng::Rect(0, 0, s.width, s.height));
    if (!box.containsPoint(touch.location)) return false;
    // Without this, a finger that lands and lifts without moving would make touchEnded coast on at
    // the speed of an earlier drag.
    m_speed = 0;
    stopCoasting();
    return true;
}

void CCNoteLayer::touchMoved(eng::Touch& touch) {
    if (!m_container) return;
    float dy = touch.location.y - touch.previousLocation.y;
    // A move without vertical change keeps the previous speed and direction, so the last real
    // movement decides the coasting.
    if (std::fabs(dy) > 0.00001f) {
        m_direction = dy > 0 ? 1.0f : -1.0f;
        m_speed = std::min(std::fabs(dy), s_fListMoveMaxSpeed);
    }
    const float y = m_container->position().y;
    const float bottom = getBottomY(), ceil = getCeilY();
    float to;
    if (m_overDrag) {
        // Resistance depends on where the container was before this move. From y = 100 at a bottom
        // of 100, a move of -20 goes the full way to 80; the next -20 counts as -7 and gives 73.
        if (y < bottom || y > ceil) dy *= 0.35f;
        to = y + dy;
        moveContainerTo(to);
        if (to < bottom) {
            const float d = bottom - to;
            // The larger default threshold is tested first. A quick pull that passes both at once
            // therefore runs just the fresh text, which also marks the indicating one as done.
            if (d >= m_freshThreshold)
                OnDownDragFresh();
            else if (d >= m_dragThreshold)
                OnDownDragIndicating();
        } else if (to > ceil) {
            const float d = to - ceil;
            if (d >= m_freshThreshold)
                OnUpDragFresh();
            else if (d >= m_dragThreshold)
                OnUpDragIndicating();
        }
    } else {
        moveContainerTo(std::min(std::max(y + dy, bottom), ceil));
    }
    if (m_container) feedSideBar(m_container->position().y - contentSize().height, m_totalHeight);
}

void CCNoteLayer::touchEnded(eng::Touch&) {
    // The coasting flag keeps the step from being scheduled twice. A cancelled touch ends the drag
    // without coasting.
    if (m_speed > 0.00001f && !m_coasting) {
        m_coasting = true;
        schedule(kCoast, [this](float dt) { updateSelfPos(dt); });
    }
    OnEndDrag();
}

void CCNoteLayer::touchCancelled(eng::Touch&) { OnEndDrag(); }

void CCNoteLayer::stopCoasting() {
    if (!m_coasting) return;
    m_coasting = false;
    unschedule(kCoast);
}

void CCNoteLayer::moveContainerTo(float y) { m_container->setPosition(m_container->position().x, y); }

// Speed is in points per call and is not scaled by dt; only its decay is. From the top speed of
// 35, losing 5 a second, coasting lasts about seven seconds unless an end is reached first.
void CCNoteLayer::updateSelfPos(float dt) {
    if (m_speed <= 0 || !m_container) {
        stopCoasting();
        return;
    }
    float y = m_container->position().y + m_speed * m_direction;
    const float ceil = getCeilY(), bottom = getBottomY();
    // Reaching an end stops the coasting, but the clamped position is still applied and reported
    // below. A container dragged past an end is brought back to it in this one step.
    if (y >= ceil) {
        y = ceil;
        stopCoasting();
    } else if (y <= bottom) {
        y = bottom;
        stopCoasting();
    }
    moveContainerTo(y);
    feedSideBar(y - contentSize().height, m_totalHeight);
    m_speed -= dt * s_fListMoveDecelerate;
}

// ---- pull texts -----------------------------------------------------------------------

void CCNoteLayer::run(const std::string& text) {
    if (!text.empty() && eng::SceneContext::installed()) eng::SceneContext::current().runScript(text);
}

void CCNoteLayer::OnDownDragIndicating() {
    if (m_downIndicated) return;
    // Set before the script runs, so a script that comes back here cannot start it again.
    m_downIndicated = true;
    run(m_onDownIndicating);
}

void CCNoteLayer::OnDownDragFresh() {
    if (m_downFreshed) return;
    m_downFreshed = true;
    m_downIndicated = true;
    run(m_onDownFresh);
}

void CCNoteLayer::OnUpDragIndicating() {
    if (m_upIndicated) return;
    m_upIndicated = true;
    run(m_onUpIndicating);
}

void CCNoteLayer::OnUpDragFresh() {
    if (m_upFreshed) return;
    m_upFreshed = true;
    m_upIndicated = true;
    run(m_onUpFresh);
}

// Clears the marks so the next drag can run its texts again. The end text runs after every ended
// or cancelled touch, even one that pulled past no end.
void CCNoteLayer::OnEndDrag() {
    m_downIndicated = m_downFreshed = m_upIndicated = m_upFreshed = false;
    run(m_onEndDrag);
}

// ---- clipping -------------------------------------------------------------------------

// Each component is truncated, scaled to pixels and truncated again; the box
// is intersected with any enclosing clip, which is back in force after.
void CCNoteLayer::beforeDraw() {
    // Remembers whether this draw pushed a clip, so that afterDraw pops exactly when there is one
    // to pop.
    m_scissorPushed = false;
    if (!m_viewCut || !m_needViewCut) return;
    eng::Renderer* r = eng::Renderer::current();
    if (!r) return;
    const eng::Size s = contentSize();
    const eng::Rect box = nodeToWorldTransform().apply(eng::Rect(0, 0, s.width, s.height));
    const float k = r->contentScaleFactor();
    // At a scale of 1.5, 11.9 becomes 11, then 16.5, then 16.
    auto px = [k](float v) { return static_cast<int>(static_cast<float>(static_cast<int>(v)) * k); };
    r->pushScissor(px(box.origin.x), px(box.origin.y), px(box.size.width), px(box.size.height));
    m_scissorPushed = true;
}

void CCNoteLayer::afterDraw() {
    if (!m_scissorPushed) return;
    m_scissorPushed = false;
    if (eng::Renderer* r = eng::Renderer::current()) r->popScissor();
}

void CCNoteLayer::visit() {
    // Leaves before beforeDraw, so a hidden layer pushes no clip; otherwise the push and pop must
    // enclose the whole drawing of the children.
    if (!isVisible()) return;
    beforeDraw();
    eng::Layer::visit();
    afterDraw();
}
