/*
 * Shows a bar cropped to the current progress with a knob centred on the crop's right end, and
 * turns drags of that knob into progress. Setters and drags both end in SetProgress, which derives
 * the crop, the knob's position and its touch rectangle from m_progress together. The crop relies
 * on the frame rectangle and full width that SetCapTextrue saves when an image loads. A drag
 * starts in ccTouchBegan, only inside the knob's rectangle, and lasts until the touch ends or is
 * cancelled.
 */
#include "ui/widgets/ui_slider_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/script/lua_runtime.h"
#include "ui/widgets/ui_button.h"

CUISliderBar* CUISliderBar::create() {
    auto* s = new CUISliderBar();
    s->autorelease();
    return s;
}

void CUISliderBar::CreateNode() {
    if (!m_capSprite) {
        m_capSprite = eng::Sprite::create();
        SetUINode(m_capSprite.get());
    }
    if (!m_btnSprite) {
        m_btnSprite = eng::Sprite::create();
        addChild(m_btnSprite.get());
    }
}

void CUISliderBar::InitNode(bool load) {
    // CreateNode must have made both sprites; until then the base initialisation is skipped as
    // well.
    if (!m_capSprite || !m_btnSprite) return;
    if (m_layoutData && m_layoutData->GetType() == UI_NODE_SLIDER_BAR) {
        CUIBaseData* r = m_layoutData.get();
        SetCapTextrue(UIToUtf8(r->GetString(UIA_CapImage)), load);
        SetBtnTextrue(UIToUtf8(r->GetString(UIA_BtnImage)), load);
        SetBtnWidthInPixels(r->GetFloat(UIA_BtnWidth));
        SetBtnHeightInPixels(r->GetFloat(UIA_BtnHeight));
        SetProgress(r->GetFloat(UIA_Progress));
    }
    CUINode::InitNode(load);
}

void CUISliderBar::SetProgress(float p) {
    // Stored as given: the clamp to 0 and 1 is applied to drags in UpdateProgress, not here.
    m_progress = p;
    if (m_capSprite && m_capSprite->texture()) {
        // The left part p of the bar's frame, inside the frame's rectangle.
        m_capSprite->setTextureRect(eng::Rect(m_capFrameRect.origin.x, m_capFrameRect.origin.y, p * m_capFullWidth,
                                              m_capSprite->contentSize().height));
    }
    if (m_btnSprite) {
        // With a frame 100 wide in a widget 200 wide and 40 high, p = 0.25 crops 25 units, drawn
        // 50 wide at scale 2. The knob's centre lands at (50, 20), and a 50 by 50 knob is
        // touchable from (25, -5).
        const eng::Point at(p * m_layoutRect.size.width, m_layoutRect.size.height / 2);
        m_btnSprite->setPosition(at);
        m_btnRect = eng::Rect(at.x - m_btnWidth / 2, at.y - m_btnHeight / 2, m_btnWidth, m_btnHeight);
    }
}

// Stretches the bar to the widget. The x scale divides by the width saved at load: dividing by a
// cropped width would stretch any progress across the whole widget.
void CUISliderBar::UpdateCapImage() {
    if (!m_capSprite) return;
    // Without a bar image there is no width to scale by: the bar stays empty.
    if (m_capFullWidth > 0) m_capSprite->setScaleX(m_layoutRect.size.width / m_capFullWidth);
    const float h = m_capSprite->contentSize().height;
    if (h > 0) m_capSprite->setScaleY(m_layoutRect.size.height / h);
    // Anchored at its left edge, the bar grows to the right as the crop widens.
    m_capSprite->setAnchorPoint(eng::Point(0, 0));
    m_capSprite->setPosition(0, 0);
}

void CUISliderBar::UpdateBtnImage() {
    if (!m_btnSprite) return;
    const eng::Size s = m_btnSprite->contentSize();
    if (s.width > 0) m_btnSprite->setScaleX(m_btnWidth / s.width);
    if (s.height > 0) m_btnSprite->setScaleY(m_btnHeight / s.height);
    m_btnSprite->setAnchorPoint(eng::Point(0.5f, 0.5f));
    // The touch rectangle depends on the knob's size and the widget's size, so both are worked out
    // again after a change of either.
    SetProgress(m_progress);
}

void CUISliderBar::UpdateUISize() {
    UpdateCapImage();
    UpdateBtnImage();
}

// The shared part of both image setters: true when `sprite` now shows the
// frame of `name`. An empty name clears the picture and keeps the stored
// name; without the load flag only the name is stored.
bool CUISliderBar::setImage(eng::Sprite* sprite, std::string& stored, const std::string& name, bool load) {
    if (!sprite) return false;
    if (name.empty()) {
        sprite->setTexture(nullptr);
        sprite->setTextureRect(eng::Rect());
        return false;
    }
    if (!load) {
        stored = uiimage::bareName(name);
        return false;
    }
    eng::SpriteFrame* frame = uiimage::frameFor(name);
    // An image that cannot be found leaves the old picture and the old name in place.
    if (!frame) return false;
    stored = uiimage::bareName(name);
    sprite->initWithFrame(frame);
    // The widget's own tint is applied again, whatever state initWithFrame leaves the sprite in.
    sprite->setColor(m_color);
    sprite->setOpacity(m_opacity);
    return true;
}

void CUISliderBar::SetCapTextrue(const std::string& name, bool load) {
    if (!setImage(m_capSprite.get(), m_capImageName, name, load)) return;
    // The rectangle and width have to be read here, while the sprite still shows the whole frame;
    // SetProgress crops it two steps later.
    const eng::FrameRect& fr = m_capSprite->displayFrame()->rect();
    m_capFrameRect = eng::Rect(fr.x, fr.y, fr.w, fr.h);
    m_capFullWidth = m_capSprite->contentSize().width;
    UpdateCapImage();
    SetProgress(m_progress);
}

void CUISliderBar::SetBtnTextrue(const std::string& name, bool load) {
    if (setImage(m_btnSprite.get(), m_btnImageName, name, load)) UpdateBtnImage();
}

void CUISliderBar::SetBtnWidthInPixels(float w) {
    m_btnWidth = w;
    UpdateBtnImage();
}

void CUISliderBar::SetBtnHeightInPixels(float h) {
    m_btnHeight = h;
    UpdateBtnImage();
}

void CUISliderBar::SetScriptFunction(const std::string& event, const std::string& script) {
    if (event == "OnProgress") m_scriptOnProgress = script;
}

// Only the pictures go. Names, sizes and progress stay for ReCreateRes, and SetProgress skips the
// crop while the bar has no texture.
void CUISliderBar::FreeRes() {
    for (eng::Sprite* s : {m_capSprite.get(), m_btnSprite.get()})
        if (s) {
            s->setTexture(nullptr);
            s->setTextureRect(eng::Rect());
        }
}

void CUISliderBar::ReCreateRes() {
    SetCapTextrue(m_capImageName, true);
    SetBtnTextrue(m_btnImageName, true);
    SetBtnWidthInPixels(m_btnWidth);
    SetBtnHeightInPixels(m_btnHeight);
    SetProgress(m_progress);
}

void CUISliderBar::updateColor() {
    for (eng::Sprite* s : {m_capSprite.get(), m_btnSprite.get()})
        if (s) s->setColor(m_color);
}

void CUISliderBar::updateOpacity() {
    for (eng::Sprite* s : {m_capSprite.get(), m_btnSprite.get()})
        if (s) s->setOpacity(m_opacity);
}

void CUISliderBar::CopyNodeData(CUIBaseData* record) {
    CUINode::CopyNodeData(record);
    if (!record || record->GetType() != UI_NODE_SLIDER_BAR) return;
    record->SetString(UIA_CapImage, m_capImageName);
    record->SetString(UIA_BtnImage, m_btnImageName);
    record->SetFloat(UIA_BtnWidth, m_btnWidth);
    record->SetFloat(UIA_BtnHeight, m_btnHeight);
    record->SetFloat(UIA_Progress, m_progress);
}

bool CUISliderBar::ccTouchBegan(const eng::Point& glLocation) {
    // m_btnRect is kept in the widget's own coordinates, so the touch is converted before the
    // test.
    const eng::Point p = convertToNodeSpace(glLocation);
    if (!m_btnRect.containsPoint(p)) return false;
    m_dragging = true;
    m_lastDragPos = p;
    return true;
}

void CUISliderBar::ccTouchMoved(const eng::Point& glLocation) {
    if (m_dragging) UpdateProgress(convertToNodeSpace(glLocation));
}

void CUISliderBar::UpdateProgress(const eng::Point& pos) {
    const float w = m_layoutRect.size.width;
    if (w <= 0) return;  // no width to measure a drag by
    const float d = (pos.x - m_lastDragPos.x) / w;
    // m_lastDragPos does not move on this return, which is how small moves add up. At width 200 a
    // move of 1.5 gives 0.0075 and is ignored; another 1.5 gives 0.015 and counts.
    if (std::fabs(d) < 0.01f) return;
    // At an end, pushing further outward leaves m_lastDragPos alone, so the knob moves back only
    // once the finger has returned past that point. If it was set at x = 200 with progress 1, a
    // trip to 260 and back to 190 gives -0.05 and progress 0.95.
    if ((m_progress <= 0 && d < 0) || (m_progress >= 1 && d > 0)) return;
    const float next = std::clamp(m_progress + d, 0.0f, 1.0f);
    m_lastDragPos = pos;
    SetProgress(next);
    // Runs after SetProgress, so the script sees the new value. Without a script engine the change
    // still stands.
    if (!m_scriptOnProgress.empty())
        if (eng::LuaRuntime* lua = eng::ScriptEngineSlot::current()) lua->runString(m_scriptOnProgress.c_str());
}

void CUISliderBar::ccTouchEnded(const eng::Point&) { m_dragging = false; }
void CUISliderBar::ccTouchCancelled(const eng::Point&) { m_dragging = false; }
