// The text of a layout (kind 3): a label that can also be an input box. It
// always draws through a glyph-page text field; a read-only text is a plain
// label, an editable one opens the keyboard when tapped.
//
// With deferred updates on, setters only record their values and the next
// visit builds a fresh field from them; the keyboard type, caret colour and
// placeholder colour live only in the field and are lost by a rebuild.
#pragma once

#include <memory>
#include <string>

#include "engine/input/text_input_router.h"
#include "engine/scene/atlas_font_label.h"
#include "engine/scene/text_field_delegate.h"
#include "ui/widgets/text_field_adapters.h"
#include "ui/widgets/ui_node.h"

class CUIText : public CUINode, public eng::TextFieldDelegate, public CUITouchTarget, public eng::TextInputClient {
public:
    static constexpr int kTouchPriority = -128;

    static CUIText* create();
    ~CUIText() override;

    // ---- widget operations
    void onEnter() override;
    void onExit() override;
    void updateUI() override;
    void CreateNode() override;
    void InitNode(bool load) override;
    void ResetNode() override {}
    int GetType() const override { return UI_NODE_TEXT; }
    void UpdateUISize() override;
    bool IsRespond() const override { return !m_readOnly; }
    void OnActivate() override;
    void SetFocus() override {}
    void SetScriptFunction(const std::string& name, const std::string& source) override;
    void FreeRes() override;
    void ReCreateRes() override;
    void updateOpacity() override;
    void updateColor() override;
    void UpdateUIExclusiveFlag() override;
    bool IsCanTounch() const override;
    bool RegisterTouch() override;
    bool UnregisterTouch() override;
    void CopyNodeData(CUIBaseData* record) override;

    virtual void _CreateNode();
    virtual void destroyNode();
    virtual void _InitNode(bool load);
    virtual void UpdateUIShodawSize();
    bool ccTouchBegan(const eng::Point& glLocation) override;
    void ccTouchEnded(const eng::Point& glLocation) override;
    int TouchExclusiveLevel() const override { return m_exclusiveLevel; }
    virtual void LostFocus();
    void keyboardWillShow(const eng::KeyboardInfo& info) override;
    void keyboardWillHide(const eng::KeyboardInfo& info) override;
    const std::string& getScriptFunctionAttach() const { return m_scriptFunctionAttach; }
    void setScriptFunctionAttach(const std::string& s) { m_scriptFunctionAttach = s; }
    const std::string& getScriptFunctionDetach() const { return m_scriptFunctionDetach; }
    void setScriptFunctionDetach(const std::string& s) { m_scriptFunctionDetach = s; }

    // ---- the widget's own operations
    void SetText(const std::string& text, bool load);
    // The field's content; empty without a field.
    std::string GetText() const;
    void SetFont(const std::string& name, float size);
    const std::string& GetFont() const { return m_fontName; }
    float GetFontSize() const { return m_fontSize; }
    void SetPlaceHolder(const std::string& text);
    void SetColorPlaceHolder(const eng::Color3B& c);
    void SetReadOnly(bool on);
    bool IsReadOnly() const { return m_readOnly; }
    void SetTextDockType(int type);
    int GetTextDockType() const { return m_textDockType; }
    void SetTextEditType(int type);
    int GetTextEditType() const { return m_editType; }
    void SetDimensions(float w, float h);
    void SetInputCountLimit(int limit, bool isCharacterCount);
    void setInputMask(bool on);
    bool getInputMask() const { return m_inputMask; }
    void SetIMEKeyBoardType(int kind);
    void SetBlinkLabelColor(const eng::Color3B& c);
    void AttachWithIME();
    void DetachWithIME();
    void AddScriptFunctionOnLength(int length, const std::string& event, const std::string& script);

    // The stored text (script newlines turned into line breaks).
    const std::string& StoredText() const { return m_text; }
    UITextFieldProtocol* GetTextField() const { return m_textField; }
    const eng::KeyboardInfo& KeyboardNotification() const { return m_keyboard; }

private:
    struct TempData {
        std::string placeHolder;
        int insertLength = -1;
        std::string insertScript;
        int deleteLength = -1;
        std::string deleteScript;
    };
    TempData& pending();
    void markPending() { markPendingUpdate(); }
    void initField(const std::string& text);
    void applyRimAndShadow();

    int m_exclusiveLevel = 0;
    std::string m_scriptFunctionAttach;
    std::string m_scriptFunctionDetach;
    std::string m_fontName;
    float m_fontSize = 0;
    std::string m_text;
    eng::Size m_dimensions;
    UITextFieldProtocol* m_textField = nullptr;  // the content node, owned as a child
    bool m_readOnly = true;
    int m_editType = UI_TEXT_EDIT_SINGLE_LINE;
    int m_textDockType = TEXT_DOCK_CENTER;
    int m_inputCountLimit = 0;
    bool m_isCharacterCount = false;
    bool m_inputMask = false;
    std::unique_ptr<TempData> m_pendingData;
    eng::KeyboardInfo m_keyboard;
};

// A fixed text in a bitmap font file (kind 17), drawn by the engine's
// bitmap-font label; it takes no touches. Its text colour is the node colour.
// The text shows only after the visit that follows `InitNode`.
class CUIText_BMFont : public CUINode {
public:
    static CUIText_BMFont* create();

    void updateUI() override;
    void CreateNode() override;
    void InitNode(bool load) override;
    void ResetNode() override {}
    int GetType() const override { return UI_NODE_BMFONT; }
    void UpdateUISize() override;
    void FreeRes() override;
    void ReCreateRes() override;
    void updateOpacity() override;
    void updateColor() override;
    void CopyNodeData(CUIBaseData* record) override;
    virtual void _CreateNode();
    virtual void destroyNode();

    void SetText(const std::string& text, bool load);
    const std::string& GetText() const { return m_text; }
    void SetFont(const char* file);
    const std::string& GetFont() const { return m_fontFile; }
    void SetScaleSize(float scale);
    float GetScaleSize() const { return m_scaleSize; }
    void SetKerning(float kerning);
    float GetKerning() const { return m_kerning; }
    void SetTextDockType(int type);
    int GetTextDockType() const { return m_textDockType; }

    eng::AtlasFontLabel* GetLabel() const { return m_label; }

private:
    void placeLabel();
    void showText();

    std::string m_text;
    std::string m_fontFile;
    float m_scaleSize = 1.0f;
    eng::AtlasFontLabel* m_label = nullptr;  // the content node, owned as a child
    int m_textDockType = TEXT_DOCK_CENTER;
    float m_kerning = 0;
};
