// A scrollable log of notes: every note is parsed for effect markup and
// appended as new lines of one multi-line dynamic bitmap-font label; other
// nodes can be stacked under it. The layer clips its content to its own
// rectangle, scrolls vertically with the finger and coasts afterwards, may be
// dragged past its ends and then runs "pull" script texts, each once per drag.
//
// The content sits in a container whose y runs from -T to 0 (T the total
// height); where the container rests follows the push alignment. A parent that
// is a widget is told the scroll offset and content length for its side bar.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/color.h"
#include "engine/scene/scene.h"
#include "ui/label_nodes/scroll_constants.h"

class CCLabelDynBMFont;

class CCNoteLayer : public eng::Layer {
public:
    enum PushAlignment { PushUp = 0, PushCenter = 1, PushDown = 2 };
    static constexpr int TOUCH_PRIORITY = -1;
    static constexpr int LABEL_TAG = 1;

    CCNoteLayer();
    static CCNoteLayer* create(const eng::Size& size);

    // Sizes the layer (the label wraps at its width) and switches touch on.
    void setSelfSize(const eng::Size& size);

    // Appends a note (UTF-8 with markup) to the label.
    void addNewNote(const std::string& utf8);
    // Stacks a node under the content; a null node does nothing.
    void addNote(eng::Node* node);
    // Empties the label; nodes stacked with `addNote` stay.
    void clearAllNotes();
    // Lays the stacked nodes out again from the top.
    void updateAllItemPos();

    void setFontName(const char* name);
    const std::string& getFontName() const { return m_fontName; }
    void setFontSize(float size);
    float getFontSize() const { return m_fontSize; }
    void setNoteOffset(float offset);
    float getNoteOffset() const { return m_noteOffset; }
    // The flag is accepted for the callers' sake and not used.
    void setTextAlignment(int alignment, bool flag = true);
    int getTextAlignment() const { return m_textAlignment; }
    void setPushAlignment(int alignment);
    int getPushAlignment() const { return m_pushAlignment; }
    void SetItemDockType(int) {}

    void setRealLineWidth(float width);
    float getRealLineWidth() const { return m_realLineWidth; }
    void setDefaultLineWidth(float width) { m_defaultLineWidth = width; }
    float getDefaultLineWidth() const { return m_defaultLineWidth; }
    void setDefaultTextColor(const eng::Color3B& c);
    void setDefaultShadowColor(const eng::Color3B& c);
    void setDefaultLineColor(const eng::Color3B& c);
    const eng::Color3B& getDefaultTextColor() const { return m_textColor; }
    const eng::Color3B& getDefaultShadowColor() const { return m_shadowColor; }
    const eng::Color3B& getDefaultLineColor() const { return m_lineColor; }

    int getNoteCount() const { return m_lineCount; }
    int getLineNum() const { return m_lineCount; }
    float getMaxLineWidth() const { return m_maxLineWidth; }
    float getTotalHeight() const { return m_totalHeight; }
    void setViewCut(bool on) { m_viewCut = on; }
    bool getViewCut() const { return m_viewCut; }
    void setNeedViewCut(bool on) { m_needViewCut = on; }
    bool getNeedViewCut() const { return m_needViewCut; }
    void setOverDragEnable(bool on) { m_overDrag = on; }
    bool getOverDragEnable() const { return m_overDrag; }
    void setIndicatingDragThreshold(float d) { m_dragThreshold = d; }
    float getIndicatingDragThreshold() const { return m_dragThreshold; }
    void setIndicatingFreshThreshold(float d) { m_freshThreshold = d; }
    float getIndicatingFreshThreshold() const { return m_freshThreshold; }

    // Script texts run as chunks. They come from layout files and scripts:
    // never build one from server or player text.
    void setScriptFunctionOnDownDragIndicating(const std::string& s) { m_onDownIndicating = s; }
    void setScriptFunctionOnDownDragFresh(const std::string& s) { m_onDownFresh = s; }
    void setScriptFunctionOnUpDragIndicating(const std::string& s) { m_onUpIndicating = s; }
    void setScriptFunctionOnUpDragFresh(const std::string& s) { m_onUpFresh = s; }
    void setScriptFunctionOnEndDrag(const std::string& s) { m_onEndDrag = s; }
    const std::string& getScriptFunctionOnDownDragIndicating() const { return m_onDownIndicating; }
    const std::string& getScriptFunctionOnDownDragFresh() const { return m_onDownFresh; }
    const std::string& getScriptFunctionOnUpDragIndicating() const { return m_onUpIndicating; }
    const std::string& getScriptFunctionOnUpDragFresh() const { return m_onUpFresh; }
    const std::string& getScriptFunctionOnEndDrag() const { return m_onEndDrag; }

    // Geometry (H the layer height, T the total height, in container y).
    float getTextAlignmentX(eng::Node* node) const;
    float getPushAlignmentY() const;
    float getCeilY() const;
    float getBottomY() const;

    eng::Node* container() const { return m_container; }
    CCLabelDynBMFont* label() const { return m_label; }
    float scrollSpeed() const { return m_speed; }
    float scrollDirection() const { return m_direction; }
    bool isCoasting() const { return m_coasting; }
    // One step of the inertia, `dt` seconds after the last.
    void updateSelfPos(float dt);

    // Targeted at priority -1, swallowing.
    void registerWithRouter() override;
    void registerWithTouchDispatcher() { registerWithRouter(); }
    void unregisterWithTouchDispatcher() { unregisterWithRouter(); }
    bool touchBegan(eng::Touch& touch) override;
    void touchMoved(eng::Touch& touch) override;
    void touchEnded(eng::Touch& touch) override;
    void touchCancelled(eng::Touch& touch) override;

    // Once-per-drag texts.
    void OnDownDragIndicating();
    void OnDownDragFresh();
    void OnUpDragIndicating();
    void OnUpDragFresh();
    void OnEndDrag();

    void visit() override;

private:
    void ensureContent();
    void moveContainerTo(float y);
    void feedSideBar(float offset, float total);
    void stopCoasting();
    void beforeDraw();
    void afterDraw();
    static void run(const std::string& text);

    std::string m_onDownIndicating, m_onDownFresh, m_onUpIndicating, m_onUpFresh, m_onEndDrag;
    std::string m_fontName = "Arial";
    int m_lineCount = 0;
    float m_maxLineWidth = 0;
    float m_totalHeight = 0;
    float m_fontSize = 30;
    eng::Node* m_container = nullptr;  // child, held through the child list
    CCLabelDynBMFont* m_label = nullptr;
    int m_pushAlignment = PushDown;
    int m_textAlignment = 1;
    float m_noteOffset = 0;
    float m_realLineWidth = 2.0f;
    float m_defaultLineWidth = 0;
    eng::Color3B m_textColor{255, 255, 255}, m_shadowColor{0, 0, 0}, m_lineColor{0, 0, 0};
    bool m_viewCut = true;
    bool m_needViewCut = false;
    bool m_overDrag = false;
    float m_dragThreshold = 5.0f;
    float m_freshThreshold = 10.0f;
    bool m_downIndicated = false, m_downFreshed = false, m_upIndicated = false, m_upFreshed = false;
    float m_speed = 0;
    float m_direction = 1.0f;
    bool m_coasting = false;
    bool m_scissorPushed = false;
};
