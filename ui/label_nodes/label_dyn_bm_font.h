// The label almost every text of the interface uses: a UTF-16 text drawn
// with a glyph-page font as quads of one batch node per glyph page, laid out
// on one or several lines, aligned left, centred or right, with colour,
// shadow and stroke ranges over glyph indices. Glyph indices count the
// characters that are not newlines; a range of start -1 and count -1 is the
// global range and covers every glyph. Shadows and strokes are tinted,
// offset copies of a glyph's quad drawn beneath it.
//
// Layout works in the font's pixels and places quads in points. Ranges are
// applied at the next visit, once per frame at most.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/scene/node.h"
#include "engine/scene/rgba_protocol.h"
#include "engine/scene/sprite.h"
#include "ui/label_nodes/dyn_bm_font_conf.h"

class CCFontBatchNode;

class CCLabelDynBMFont : public eng::Node, public eng::OpacityHolder {
public:
    struct EffectRange {
        int start = -1;
        int count = -1;
        eng::Color3B color{0, 0, 0};
        bool isGlobal() const { return start == -1 && count == -1; }
        bool contains(int g) const { return g >= start && g < start + count; }
        bool operator==(const EffectRange& o) const { return start == o.start && count == o.count && color == o.color; }
    };
    using RangeList = std::vector<EffectRange>;

    static CCLabelDynBMFont* create();
    // Null when initialisation fails. Alignment and offset are not used.
    static CCLabelDynBMFont* create(const char* text, const char* fontName, int fontSize, float width = -1,
                                    float height = -1, int alignment = 0, const eng::Point& offset = {});
    ~CCLabelDynBMFont() override;

    // Text and font name both given or both null (the assertion box otherwise).
    bool initWithString(const char* text, const char* fontName, int fontSize, float width, float height, int alignment,
                        const eng::Point& offset);
    virtual bool initWithString(const char* text, const eng::Size& dimensions, int hAlign, int vAlign,
                                const char* fontName, float fontSize);

    // --- text
    // False, changing nothing, when the text equals the current one.
    virtual bool setString(const std::u16string& text);
    virtual bool setString(const std::string& utf8);
    virtual bool setCString(const char* utf8) { return setString(std::string(utf8 ? utf8 : "")); }
    virtual void updateString();
    // The text in UTF-8, in one buffer shared by every label: valid until
    // the next call on any label.
    virtual const char* getString() const;
    const std::u16string& text() const { return m_text; }
    bool hasText() const { return m_hasText; }

    // --- font
    virtual const std::string& getFontName() const;
    virtual float getFontSize() const;
    void setFontName(const std::string& name);
    void setFontSize(int size);
    CCDynBMFontConf* fontConf() const { return m_conf.get(); }

    // --- layout
    virtual void setDimensions(const eng::Size& size);
    eng::Size dimensions() const { return eng::Size(m_dimWidth, m_dimHeight); }
    virtual bool getMultiLineEnabled() const { return m_multiLine; }
    virtual void setMultiLineEnabled(bool on);
    virtual void setAlignment(int alignment);
    int getAlignment() const { return m_alignment; }
    virtual std::int16_t getLineMargin() const { return m_lineMargin; }
    virtual void setLineMargin(std::int16_t margin);
    virtual void setLineBreakWithoutSpace(bool) {}
    void setScale(float s);
    void setScaleX(float s);
    void setScaleY(float s);
    void setAnchorPoint(const eng::Point& p);
    virtual void updateLabel();

    // --- colour
    std::uint8_t getOpacity() const override { return m_opacity; }
    void setOpacity(std::uint8_t opacity) override;
    virtual const eng::Color3B& getColor() const { return m_color; }
    virtual void setColor(const eng::Color3B& color);
    virtual bool isOpacityModifyRGB() const { return false; }
    virtual void setOpacityModifyRGB(bool) {}

    // --- ranges
    virtual const RangeList& getColorRanges() const { return m_colorRanges; }
    virtual void setColorRanges(const RangeList& ranges);
    virtual const RangeList& getLineStrokeRanges() const { return m_strokeRanges; }
    virtual void setLineStrokeRanges(const RangeList& ranges);
    virtual const RangeList& getShadowRanges() const { return m_shadowRanges; }
    virtual void setShadowRanges(const RangeList& ranges);
    void clearAllRanges();
    virtual bool getColorDirty() const { return m_colorDirty; }
    virtual void setColorDirty(bool d) { m_colorDirty = d; }
    virtual bool getShadowDirty() const { return m_shadowDirty; }
    virtual void setShadowDirty(bool d) { m_shadowDirty = d; }

    virtual void setLineWidth(float w);
    virtual void setLineColor(const eng::Color3B& c);
    virtual void setShadowWidth(float w);
    virtual void setShadowAngle(float degrees);
    virtual void setShadowColor(const eng::Color3B& c);
    void setShadow(float width, const eng::Color3B& color, int type, float angle);
    void setLineStroke(float width, const eng::Color3B& color);
    float getShadowWidth() const;
    float getLineWidth() const;
    eng::Color3B getShadowColor() const;
    eng::Color3B getLineColor() const;
    float getShadowAngle() const { return m_shadowAngle - 180.0f; }
    float effectWidth() const { return m_effectWidth; }

    // --- positions, in the font's pixels unless said
    int calLineNumber() const;
    bool calCharIntPos(int n, int& x, int& y) const;
    // Points: where `c` stands at pen x and line y (pixels).
    eng::Point calCharSpritePos(std::uint16_t c, float penX, float lineY) const;
    eng::Point calFirstPosForChar(std::uint16_t c) const;
    eng::Point calLastPosForChar(std::uint16_t c) const;
    virtual CCDynChar* createDynChar(std::uint16_t c, CCDynBMFontConf::FontDef** def = nullptr);
    virtual CCDynChar* createDynChar(std::uint16_t c, float penX, float lineY,
                                     CCDynBMFontConf::FontDef** def = nullptr);

    // --- batch nodes
    virtual CCFontBatchNode* getFontBatchNode(int page) const;
    virtual CCFontBatchNode* createFontBatchNode(int page, eng::Texture* texture);

    void visit() override;

    // Drops every cached glyph-page font (the stage's purge runs it).
    static void purgeCachedData();

protected:
    // The quad of glyph `g`: its index in `*batch`, or -1 (batch null) when
    // the glyph draws nothing.
    int glyphQuad(int g, CCFontBatchNode** batch) const;
    int glyphCount() const { return static_cast<int>(m_glyphs.size()); }
    virtual void createFontChars();
    virtual void destroyFontChars();

private:
    struct Glyph {
        std::uint16_t c = 0;
        int page = -1;  // -1: the font could not give the glyph, nothing drawn
        int cell = -1;
        CCDynBMFontConf::FontDef* def = nullptr;
    };
    using Line = std::vector<std::uint16_t>;
    int toMultiLines(std::vector<Line>& lines) const;
    void leftAlignChars(const std::vector<Line>& lines);
    void applyColorRanges();
    void applyEffectRanges(const RangeList& ranges, bool stroke);
    void setGlobalColor(RangeList& list, const eng::Color3B& c);
    void setEffectWidth(RangeList& list, float w);

    std::uint8_t m_opacity = 255;
    eng::Color3B m_color;
    std::u16string m_text;
    bool m_hasText = false;
    std::int16_t m_dimWidth = -1;
    std::int16_t m_dimHeight = -1;
    eng::Ref<CCDynBMFontConf> m_conf;
    bool m_multiLine = false;
    int m_alignment = 0;
    float m_effectWidth = 0;
    float m_shadowAngle = 135.0f;
    RangeList m_colorRanges;
    RangeList m_strokeRanges;
    RangeList m_shadowRanges;
    bool m_colorDirty = false;
    bool m_shadowDirty = false;
    std::int16_t m_lineMargin = 0;
    std::vector<Glyph> m_glyphs;  // by glyph index
};

// Range searches: the first (or, reversed, the last) range that is global or
// holds `g`; false when none does.
bool findInRange(int g, const CCLabelDynBMFont::RangeList& list, CCLabelDynBMFont::EffectRange* out);
bool reverseFindInRange(int g, const CCLabelDynBMFont::RangeList& list, CCLabelDynBMFont::EffectRange* out);
bool findGlobalRange(const CCLabelDynBMFont::RangeList& list, CCLabelDynBMFont::EffectRange* out);
void removeGlobalRange(CCLabelDynBMFont::RangeList& list);
